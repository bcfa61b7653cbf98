// ombrix-cli design-storm: the Chicago design storm of a city, as a table, CSV, JSON or model series.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliRainfall.h"
#include "Json.h"

#include "Error.h"
#include "hydraulics/MainCalculation.h"
#include "rainfall/ChicagoStorm.h"
#include "rainfall/RainfallExport.h"
#include "text/NumberFormat.h"

namespace ombrix::cli {

namespace {

double NumberOption(const CliArgs& args, const char* name, double fallback)
{
    const std::optional<std::string> text = args.Value(name);
    if (!text)
        return fallback;
    const std::optional<double> value = ParseNumber(*text);
    if (!value)
        throw Error(std::string("选项 ") + name + " 的数值有误：" + *text);
    return *value;
}

} // namespace

int CmdDesignStorm(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {"-P", "--P", "--duration", "--step", "--r", "--formula", "--swmm"},
                       {"--csv", "--json", "--series"});
    int outputs = 0;
    for (const char* flag : {"--csv", "--json", "--series"})
        outputs += args.Flag(flag) ? 1 : 0;
    if (args.Value("--swmm"))
        ++outputs;
    if (outputs > 1)
        throw UsageError("--csv、--json、--swmm 与 --series 只能选一个");
    const std::optional<std::string> PText = EitherValue(args, "-P", "--P");
    if (!PText)
        throw UsageError("design-storm 需要重现期 -P");

    CliCatalogue catalogue(context);
    const RainfallSource source = RainfallSourceOf(catalogue, args);
    DesignStormRequest request;
    request.P = ReadFieldNumber(*PText, ReturnPeriodCaption, source.city);
    request.duration = NumberOption(args, "--duration", request.duration);
    request.step = NumberOption(args, "--step", request.step);
    request.r = NumberOption(args, "--r", request.r);
    if (const std::optional<std::string> name = args.Value("--swmm"))
        CheckSeriesName(*name); // before the computation: a bad name is a bad command line

    const DesignStorm storm = ComputeChicagoStorm(source, request);

    if (const std::optional<std::string> name = args.Value("--swmm")) {
        context.out << SwmmTimeseriesSection(storm, *name);
        return 0;
    }
    if (args.Flag("--series")) {
        context.out << SwmmTimeseriesFile(storm);
        return 0;
    }
    if (args.Flag("--csv")) {
        context.out << DesignStormCsv(storm);
        return 0;
    }
    if (args.Flag("--json")) {
        JsonWriter json(context.out);
        json.BeginObject()
            .Member("province", source.province)
            .Member("city", source.city)
            .Member("P", request.P)
            .Member("duration", request.duration)
            .Member("step", request.step)
            .Member("r", request.r)
            .Member("peakTime", storm.peakTime)
            .Member("peakStep", storm.peakStep + 1)
            .Member("totalDepth", storm.totalDepth)
            .Member("formulaDepth", storm.formulaDepth)
            .Member("formulas", storm.formulas)
            .Key("changes")
            .BeginArray();
        for (const FormulaChange& change : storm.changes)
            json.String(FormulaChangeText(change));
        json.EndArray().Key("steps").BeginArray();
        for (const StormStep& step : storm.steps)
            json.BeginObject()
                .Member("start", step.start)
                .Member("end", step.end)
                .Member("intensityMmH", step.intensityMmH)
                .Member("depth", step.depth)
                .Member("cumulative", step.cumulative)
                .EndObject();
        json.EndArray().EndObject().Finish();
        return 0;
    }

    context.out << storm.where << " 芝加哥雨型：P=" << FormatGeneral(request.P)
                << "年，T=" << FormatGeneral(request.duration) << "分钟，Δt=" << FormatGeneral(request.step)
                << "分钟，r=" << FormatGeneral(request.r) << '\n';
    context.out << "雨峰时刻 " << FormatGeneral(RoundDecimals(3, storm.peakTime)) << "分钟（第" << storm.peakStep + 1
                << "时段），总雨量 " << FormatDecimals(3, storm.totalDepth) << "mm\n";
    for (const std::string& formula : storm.formulas)
        context.out << "公式：" << formula << '\n';
    for (const FormulaChange& change : storm.changes)
        context.out << "注意：" << FormulaChangeText(change) << '\n';
    const char* const headings[] = {"时段", "开始(min)", "结束(min)", "雨强(mm/h)", "时段雨量(mm)", "累计雨量(mm)"};
    for (const char* heading : headings)
        context.out << AlignRight(heading, 14);
    context.out << '\n';
    for (std::size_t k = 0; k < storm.steps.size(); ++k) {
        const StormStep& step = storm.steps[k];
        for (const std::string& cell :
             {std::to_string(k + 1), FormatGeneral(step.start), FormatGeneral(step.end),
              FormatDecimals(3, step.intensityMmH), FormatDecimals(4, step.depth), FormatDecimals(4, step.cumulative)})
            context.out << AlignRight(cell, 14);
        context.out << '\n';
    }
    return 0;
}

} // namespace ombrix::cli
