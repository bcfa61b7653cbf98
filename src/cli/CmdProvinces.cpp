// ombrix-cli provinces: the province picker's items, optionally narrowed by typed initials.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliOutput.h"

namespace ombrix::cli {

int CmdProvinces(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {"--search"}, {"--json"});
    if (!args.Positional().empty())
        throw UsageError("provinces 不需要其他参数");
    CliCatalogue catalogue(context);
    PrintPickerNames(catalogue.Catalogue().ProvinceIndex(), args, "provinces", std::nullopt, context);
    return 0;
}

} // namespace ombrix::cli
