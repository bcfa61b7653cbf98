// What the rainfall subcommands share.
#include "CliRainfall.h"

#include "Error.h"
#include "hydraulics/MainCalculation.h"
#include "text/Utf8.h"

namespace ombrix::cli {

RainfallSource RainfallSourceOf(CliCatalogue& catalogue, const CliArgs& args)
{
    if (args.Positional().size() != 2)
        throw UsageError("需要省份和城市");
    StormCatalogue& storm = catalogue.Catalogue();
    RainfallSource source;
    source.province = catalogue.ResolveProvince(args.Positional()[0]);
    source.city = catalogue.ResolveCity(source.province, args.Positional()[1]);
    CityFormulaChoice choice = ChooseCityFormula(storm, source.province, source.city, FormulaNumberOption(args));
    if (choice.set.CityFormulas.empty())
        throw Error(source.Where() + "：没有可用的公式");
    source.formulas = std::move(choice.set.CityFormulas);
    source.row = choice.autoChoice;
    source.listedIndex = choice.listedIndex < 0 ? 0 : choice.listedIndex;
    source.lookup = storm.TableLookup();
    return source;
}

double ReadFieldNumber(const std::string& text, const std::string& caption, const std::string& city)
{
    const InputReading reading = ReadInputValue(text, caption, city);
    if (!reading.value)
        throw Error(reading.message + "（" + text + "）");
    return *reading.value;
}

std::vector<double> ReadFieldList(const std::string& text, const std::string& caption, const std::string& city)
{
    std::vector<double> values;
    for (const std::string& entry : Split(text, ","))
        values.push_back(ReadFieldNumber(std::string(Trim(entry)), caption, city));
    return values;
}

IntensityUnit UnitOption(const std::optional<std::string>& text)
{
    if (!text)
        return IntensityUnit::LsHa;
    const std::string unit = UpperAscii(Trim(*text));
    if (unit == "L/S.HA" || unit == "L/S·HA" || unit == "LSHA")
        return IntensityUnit::LsHa;
    if (unit == "MM/MIN" || unit == "MMMIN")
        return IntensityUnit::MmMin;
    if (unit == "MM/H" || unit == "MMH")
        return IntensityUnit::MmH;
    throw UsageError("--unit 只能是 L/s.ha、mm/min 或 mm/h（当前为" + *text + "）");
}

std::string AlignRight(const std::string& text, std::size_t width)
{
    std::size_t shown = 0;
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80) // count code points, two columns for anything beyond ASCII
            shown += ch >= 0x80 ? 2 : 1;
    return std::string(shown < width ? width - shown : 0, ' ') + text;
}

std::optional<std::string> EitherValue(const CliArgs& args, const char* shortName, const char* longName)
{
    std::optional<std::string> value = args.Value(shortName);
    if (!value)
        value = args.Value(longName);
    return value;
}

} // namespace ombrix::cli
