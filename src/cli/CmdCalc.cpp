// ombrix-cli calc: the main window's calculation of a roof or outdoor-estimate job and its text.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliOutput.h"
#include "Json.h"

#include "Error.h"
#include "hydraulics/MainCalculation.h"
#include "hydraulics/ModeDefaults.h"
#include "text/DisplayCells.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#ifdef OMBRIX_HAVE_PDF
#include "CalcSheetPdf.h"
#include "PdfSession.h"
#endif

#include <algorithm>
#include <map>

namespace ombrix::cli {

namespace {

CalculationMode ModeOption(const CliArgs& args)
{
    const std::optional<std::string> text = args.Value("--mode");
    if (!text)
        throw UsageError("calc 需要计算类型 --mode 1|2|3");
    const std::string_view mode = Trim(*text);
    if (mode == "1")
        return CalculationMode::RoofSingleBucket;
    if (mode == "2")
        return CalculationMode::RoofMultipleBuckets;
    if (mode == "3")
        return CalculationMode::OutdoorEstimate;
    throw UsageError("--mode 只能是 1（屋面单斗重力流）、2（屋面多斗重力流）或 3（室外估算），不是 " +
                     QuoteForMessage(*text));
}

/// The material the run uses: --pipe as a listed name (whole text, Latin letters without regard to
/// case) or as a 0-based index into the list; without it, the mode's default index.
std::string MaterialOption(const CliArgs& args, const std::vector<std::string>& materials, std::size_t defaultIndex)
{
    const std::optional<std::string> typed = args.Value("--pipe");
    if (!typed) {
        if (defaultIndex >= materials.size())
            throw Error("管道材质列表只有" + std::to_string(materials.size()) + "项，没有默认的第" +
                        std::to_string(defaultIndex) + "项，请用 --pipe 指定：" + PipeMaterialListing(materials));
        return materials[defaultIndex];
    }
    return ResolvePipeMaterial(materials, *typed);
}

void WriteAllData(JsonWriter& json, const TAllData& d)
{
    json.Member("Province", d.Province)
        .Member("City", d.City)
        .Member("A_重现期", d.A_重现期)
        .Member("A_降雨历时", d.A_降雨历时)
        .Member("A_地面集水时间t1", d.A_地面集水时间t1)
        .Member("A_流量校正系数", d.A_流量校正系数)
        .Member("A_汇水面积", d.A_汇水面积)
        .Member("A_综合径流系数", d.A_综合径流系数)
        .Member("A_管道数量", d.A_管道数量)
        .Member("A_管道材质", d.A_管道材质)
        .Member("A_按内径计算", d.A_按内径计算)
        .Member("A_暴雨强度_LSha", d.A_暴雨强度_LSha)
        .Member("A_暴雨强度_MmMin", d.A_暴雨强度_MmMin)
        .Member("A_暴雨强度_MmH", d.A_暴雨强度_MmH)
        .Member("A_单位雨水流量_ls", d.A_单位雨水流量_ls)
        .Member("A_单位雨水流量_m3s", d.A_单位雨水流量_m3s)
        .Member("A_单位雨水流量_m3h", d.A_单位雨水流量_m3h)
        .Member("A_总雨水流量_ls", d.A_总雨水流量_ls)
        .Member("A_总雨水流量_m3s", d.A_总雨水流量_m3s)
        .Member("A_总雨水流量_m3h", d.A_总雨水流量_m3h)
        .Member("A_雨水流量_ls", d.A_雨水流量_ls)
        .Member("A_雨水流量_m3s", d.A_雨水流量_m3s)
        .Member("A_雨水流量_m3h", d.A_雨水流量_m3h)
        .Member("A_横管状态", d.A_横管状态)
        .Member("A_横管坡度", d.A_横管坡度)
        .Member("A_横管流速_ms", d.A_横管流速_ms)
        .Member("A_横管排水能力_ls", d.A_横管排水能力_ls)
        .Member("A_横管排水能力_m3s", d.A_横管排水能力_m3s)
        .Member("A_横管排水能力_m3h", d.A_横管排水能力_m3h)
        .Member("A_横管管径", d.A_横管管径)
        .Member("A_横管计算管径", d.A_横管计算管径)
        .Member("A_横管管径前缀", d.A_横管管径前缀)
        .Member("A_悬吊管状态", d.A_悬吊管状态)
        .Member("A_悬吊管坡度", d.A_悬吊管坡度)
        .Member("A_悬吊管流速_ms", d.A_悬吊管流速_ms)
        .Member("A_悬吊管排水能力_ls", d.A_悬吊管排水能力_ls)
        .Member("A_悬吊管排水能力_m3s", d.A_悬吊管排水能力_m3s)
        .Member("A_悬吊管排水能力_m3h", d.A_悬吊管排水能力_m3h)
        .Member("A_悬吊管管径", d.A_悬吊管管径)
        .Member("A_悬吊管计算管径", d.A_悬吊管计算管径)
        .Member("A_悬吊管管径前缀", d.A_悬吊管管径前缀)
        .Member("A_立管管径", d.A_立管管径)
        .Member("A_立管排水能力_ls", d.A_立管排水能力_ls)
        .Member("A_是复算", d.A_是复算);
}

/// The calculation text as a PDF calculation sheet. The text is computed again with the padding of the
/// sheet's fixed-width font, from the same inputs, so that its columns line up on paper.
void WriteCalcPdf(const std::string& path, const MainInputs& inputs, const FormulaSource& source,
                  const PipeCatalogue& pipes, const std::string& region, const char* modeName)
{
#ifdef OMBRIX_HAVE_PDF
    TFormulaObject workFormula;
    const MainCalculationResult run = CalculateMain(inputs, source, pipes, MonospaceMeasure, TAllData(), workFormula);
    const PdfSession session;
    WriteCalcTextPdf({region, modeName, run.calcProcessText}, path);
#else
    (void)inputs, (void)source, (void)pipes, (void)region, (void)modeName;
    throw Error("这个版本的命令行不能输出PDF（构建时没有Qt），无法写出“" + path + "”");
#endif
}

} // namespace

int CmdCalc(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(
        words,
        {"--mode", "-P", "-t", "-F", "--psi", "-k", "--slope", "--hang-slope", "-n", "--pipe", "--formula", "--pdf"},
        {"--inner", "--json"});
    if (args.Positional().size() != 2)
        throw UsageError("calc 需要省份和城市");
    const CalculationMode mode = ModeOption(args);
    // A value the mode does not read would be dropped without a word; say so instead.
    if (mode == CalculationMode::OutdoorEstimate && args.Value("-k"))
        throw UsageError("流量校正系数 -k 只用于 --mode 1 和 2");
    if (mode != CalculationMode::RoofMultipleBuckets && args.Value("--hang-slope"))
        throw UsageError("悬吊管坡度 --hang-slope 只用于 --mode 2");
    const std::optional<int> formulaNumber = FormulaNumberOption(args);
    if (const std::optional<std::string> pdf = args.Value("--pdf"))
        RefuseProgramFile(context, "--pdf", *pdf);

    CliCatalogue catalogue(context);
    StormCatalogue& storm = catalogue.Catalogue();
    const std::string province = catalogue.ResolveProvince(args.Positional()[0]);
    const std::string city = catalogue.ResolveCity(province, args.Positional()[1]);
    const ModeDefaults& defaults = DefaultsOfMode(static_cast<int>(mode));
    // A field the mode does not read has no default; its text is never asked for.
    const auto orDefault = [&args](const char* option, const char* fallback) {
        return args.Value(option).value_or(fallback ? fallback : "");
    };

    MainInputs inputs;
    inputs.mode = mode;
    inputs.fields = {
        {InputField::ReturnPeriod, orDefault("-P", defaults.P)},
        {InputField::Duration, orDefault("-t", defaults.t)},
        {InputField::CatchmentArea, orDefault("-F", StartFlowAreaText)},
        {InputField::RunoffCoefficient, orDefault("--psi", defaults.psi)},
        {InputField::FlowCorrection, orDefault("-k", defaults.k)},
        {InputField::OutletSlope, orDefault("--slope", defaults.slope)},
        {InputField::HangingSlope, orDefault("--hang-slope", defaults.hangSlope)},
        {InputField::PipeCount, orDefault("-n", defaults.pipes)},
    };
    inputs.province = province;
    inputs.city = city;
    inputs.material = MaterialOption(args, storm.Pipes().MaterialNames(), defaults.material);
    inputs.byInner = args.Flag("--inner");

    CityFormulaChoice choice = ChooseCityFormula(storm, province, city, formulaNumber);
    std::vector<TFormulaObject>& formulas = choice.set.CityFormulas;
    FormulaSource source;
    source.formulas = formulas;
    source.autoChoice = choice.autoChoice;
    source.listed = choice.listedIndex >= 0 ? &formulas[static_cast<std::size_t>(choice.listedIndex)] : nullptr;
    source.lookup = storm.TableLookup();

    TFormulaObject workFormula;
    const MainCalculationResult run =
        CalculateMain(inputs, source, storm.Pipes(), FixedWidthMeasure, TAllData(), workFormula);
    if (run.inputFailure) {
        context.err << run.inputFailure->message << '\n';
        return 1;
    }
    const FormulaChoiceResult& result = run.choice;
    const TAllData& data = run.data;
    const std::string& calcProcessText = run.calcProcessText;
    if (!result.intensityComputed) {
        context.err << NotComputedMessage(result.kind, province, city, data.A_重现期, data.A_降雨历时) << '\n';
        return 1;
    }

    if (const std::optional<std::string> pdf = args.Value("--pdf"))
        WriteCalcPdf(*pdf, inputs, source, storm.Pipes(), province + "-" + city, defaults.name);

    const bool fromTable = result.kind == FormulaChoiceKind::TableLookup;
    // A pipe the search could not size (no diameter carries the flow, or the material's data are wrong) is marked "×"
    // in the text; a script must not take such a run for a finished design.
    std::vector<std::string> unsized;
    if (!fromTable) {
        const bool roof = mode != CalculationMode::OutdoorEstimate;
        if (mode == CalculationMode::RoofMultipleBuckets && !data.A_悬吊管状态)
            unsized.push_back("悬吊管");
        if (roof && data.A_立管管径.empty())
            unsized.push_back("立管");
        if (!data.A_横管状态)
            unsized.push_back(roof ? "排出管" : "管道");
    }
    const auto reportUnsized = [&] {
        if (unsized.empty())
            return 0;
        std::string names;
        for (const std::string& name : unsized)
            names += (names.empty() ? "" : "、") + name;
        context.err << "出错：" << names << "未能选出管径（原因见计算过程中的“×”行）\n";
        return 1;
    };

    if (!args.Flag("--json")) {
        context.out << TerminalLines(calcProcessText);
        return reportUnsized();
    }
    JsonWriter json(context.out);
    json.BeginObject().Member("mode", static_cast<int>(mode)).Member("modeName", defaults.name);
    WriteAllData(json, data);
    json.Member("choice", FormulaChoiceKindName(result.kind))
        .Member("choiceText", FormulaChoiceKindText(result.kind))
        .Member("display", result.texts && !fromTable ? result.texts->display : std::string())
        .Member("text", TerminalLines(calcProcessText))
        .EndObject()
        .Finish();
    return reportUnsized();
}

} // namespace ombrix::cli
