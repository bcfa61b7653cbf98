// ombrix-cli idf: the intensity–duration–frequency table of a city.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliRainfall.h"
#include "Json.h"

#include "Error.h"
#include "hydraulics/MainCalculation.h"
#include "rainfall/IdfTable.h"
#include "rainfall/RainfallExport.h"
#include "text/NumberFormat.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace ombrix::cli {

int CmdIdf(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {"-P", "--P", "-t", "--t", "--unit", "--formula"}, {"--csv", "--json"});
    if (args.Flag("--csv") && args.Flag("--json"))
        throw UsageError("--csv 与 --json 只能选一个");
    const IntensityUnit unit = UnitOption(args.Value("--unit"));

    CliCatalogue catalogue(context);
    const RainfallSource source = RainfallSourceOf(catalogue, args);

    const std::optional<std::string> tText = EitherValue(args, "-t", "--t");
    const std::vector<double> durations =
        tText ? ReadFieldList(*tText, "[降雨历时t(分钟)：]", source.city) : StandardDurations();
    const std::optional<std::string> PText = EitherValue(args, "-P", "--P");
    const std::vector<double> periods =
        PText ? ReadFieldList(*PText, ReturnPeriodCaption, source.city) : DefaultReturnPeriods(source, durations);
    if (periods.empty())
        throw Error(source.Where() + "：标准重现期（2、3、5、10、20、50、100年）都不在公式的适用范围内，请用 -P 指定");

    const IdfTable table = ComputeIdfTable(source, periods, durations);

    if (args.Flag("--csv")) {
        context.out << IdfCsv(table, unit);
        return 0;
    }
    if (args.Flag("--json")) {
        JsonWriter json(context.out);
        json.BeginObject()
            .Member("province", source.province)
            .Member("city", source.city)
            .Member("unit", IntensityUnitText(unit))
            .Key("durations")
            .BeginArray();
        for (double t : table.durations)
            json.Number(t);
        json.EndArray().Key("series").BeginArray();
        for (const IdfSeries& series : table.series) {
            json.BeginObject().Member("P", series.P).Key("q").BeginArray();
            for (const IntensityValue& q : series.q)
                json.Number(InUnit(q, unit));
            json.EndArray().Key("qLsHa").BeginArray();
            for (const IntensityValue& q : series.q)
                json.Number(q.lsHa);
            json.EndArray().Member("formulas", series.formulas).Key("changes").BeginArray();
            for (const FormulaChange& change : series.changes)
                json.BeginObject()
                    .Member("fromT", change.fromT)
                    .Member("toT", change.toT)
                    .Member("before", change.before)
                    .Member("after", change.after)
                    .Member("text", FormulaChangeText(change))
                    .EndObject();
            json.EndArray().EndObject();
        }
        json.EndArray().EndObject().Finish();
        return 0;
    }

    const int digits = ShownDecimals(unit);
    context.out << table.where << " 暴雨强度 q (" << IntensityUnitText(unit) << ")\n";
    constexpr std::size_t width = 12;
    context.out << AlignRight("t(min)", 8);
    for (const IdfSeries& series : table.series)
        context.out << AlignRight("P=" + FormatGeneral(series.P) + "年", width);
    context.out << '\n';
    for (std::size_t i = 0; i < table.durations.size(); ++i) {
        context.out << AlignRight(FormatGeneral(table.durations[i]), 8);
        for (const IdfSeries& series : table.series)
            context.out << AlignRight(FormatDecimals(digits, InUnit(series.q[i], unit)), width);
        context.out << '\n';
    }
    for (const IdfSeries& series : table.series) {
        context.out << "公式 P=" << FormatGeneral(series.P) << "年：";
        for (std::size_t i = 0; i < series.formulas.size(); ++i)
            context.out << (i ? "；" : "") << series.formulas[i];
        context.out << '\n';
    }
    for (const IdfSeries& series : table.series)
        for (const FormulaChange& change : series.changes)
            context.out << "注意 P=" << FormatGeneral(series.P) << "年：" << FormulaChangeText(change) << '\n';
    return 0;
}

} // namespace ombrix::cli
