// ombrix-cli cities: the city picker's items of one province, optionally narrowed by typed initials.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliOutput.h"

namespace ombrix::cli {

int CmdCities(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {"--search"}, {"--json"});
    if (args.Positional().size() != 1)
        throw UsageError("cities 需要一个省份");
    CliCatalogue catalogue(context);
    const std::string province = catalogue.ResolveProvince(args.Positional()[0]);
    PrintPickerNames(catalogue.Catalogue().LoadCityList(province), args, "cities", province, context);
    return 0;
}

} // namespace ombrix::cli
