// ombrix-cli pipe-size and ditch: the rain pipe tool and the rectangular ditch tool, headless.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "Json.h"

#include "hydraulics/MainCalculation.h"
#include "text/NumberFormat.h"
#include "tools/DitchTool.h"
#include "tools/PipeTool.h"

namespace ombrix::cli {

namespace {

/// A number option the tools need above 0; the window's balloon text as a usage error otherwise.
std::string PositiveNumberText(const CliArgs& args, const std::string& option, const char* caption)
{
    const std::optional<std::string> text = args.Value(option);
    if (!text)
        throw UsageError("缺少 " + option);
    if (!ReadPositiveNumber(*text))
        throw UsageError(InputErrorMessage(caption) + "（" + option + " " + *text + "：须为大于0的数）");
    return *text;
}

FlowUnit UnitOption(const CliArgs& args)
{
    const std::optional<std::string> text = args.Value("--unit");
    if (!text)
        return FlowUnit::LitresPerSecond;
    if (const auto unit = FlowUnitFromText(*text))
        return *unit;
    throw UsageError("--unit 只能是 L/s、m3/s 或 m3/h，不是 " + *text);
}

void FlowMembers(JsonWriter& json, const char* key, double m3s)
{
    json.Key(key).BeginObject().Member("ls", m3s * 1000).Member("m3s", m3s).Member("m3h", m3s * 3600).EndObject();
}

std::string FlowText(double m3s)
{
    return FormatGeneral(RoundDecimals(4, m3s * 1000)) + " L/s（" + FormatGeneral(m3s) + " m3/s，" +
           FormatGeneral(RoundDecimals(4, m3s * 3600)) + " m3/h）";
}

} // namespace

int CmdPipeSize(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {"--flow", "--unit", "--material", "--slope", "--diameter"}, {"--by-inner", "--json"});
    if (!args.Positional().empty())
        throw UsageError("pipe-size 不需要位置参数：" + args.Positional().front());
    const std::optional<std::string> materialText = args.Value("--material");
    if (!materialText)
        throw UsageError("缺少 --material（ombrix-cli pipes 列出管道材质）");
    const bool knownSlope = args.Value("--slope").has_value();
    if (knownSlope == args.Value("--diameter").has_value())
        throw UsageError("请给出 --slope（求管径）或 --diameter（求坡度）之一");

    PipeToolInputs inputs;
    inputs.flowText = PositiveNumberText(args, "--flow", PipeToolTexts::FlowCaption);
    inputs.flowUnit = UnitOption(args);
    inputs.byInner = args.Flag("--by-inner");
    inputs.knownSlope = knownSlope;
    double wantedDiameter = 0.0;
    if (knownSlope)
        inputs.slopeText = PositiveNumberText(args, "--slope", PipeToolTexts::SlopeCaption);
    else
        wantedDiameter = *ReadPositiveNumber(PositiveNumberText(args, "--diameter", PipeToolTexts::DiameterCaption));

    CliCatalogue catalogue(context);
    CataloguePipeCatalogue& pipes = catalogue.Catalogue().Pipes();
    const std::string name = ResolvePipeMaterial(pipes.MaterialNames(), *materialText);
    const PipeMaterialData material = PipeToolMaterial(pipes, name, pipes.CustomPipeFile());
    if (!knownSlope) {
        inputs.diameterIndex = FindDiameterIndex(material, wantedDiameter);
        if (!inputs.diameterIndex) {
            std::string items;
            for (const std::string& item : PipeToolDiameterItems(material))
                items += (items.empty() ? "" : "、") + item;
            throw UsageError("管道材质“" + name + "”没有管径" + FormatGeneral(wantedDiameter) + "。可选：" +
                             (items.empty() ? "（无）" : items));
        }
    }

    const PipeToolOutcome outcome = PipeToolCalc(material, inputs);
    if (outcome.kind == PipeToolOutcome::Kind::InputError)
        throw UsageError(outcome.message);
    if (outcome.kind == PipeToolOutcome::Kind::Failure) {
        context.err << PipeToolTexts::FailureTitle << "：" << outcome.message << '\n';
        return 1;
    }
    const PipeSearchResult& pipe = outcome.search;
    const std::string diameterText = pipe.symbol + FormatGeneral(pipe.nominalDiameter);
    const std::string slopeText = knownSlope ? FormatGeneral(pipe.slope) : outcome.slopeText;

    if (!args.Flag("--json")) {
        context.out << "管道材质：" << name << "（" << (material.category.empty() ? "无类别" : material.category)
                    << "）\n"
                    << "雨水流量：" << FlowText(outcome.flowM3s) << '\n'
                    << "管道坡度：" << slopeText << "‰" << (knownSlope ? "" : "（所需最小坡度）") << '\n'
                    << "雨水管径：" << diameterText << "（" << (inputs.byInner ? "计算内径 " : "按公称直径 ")
                    << FormatGeneral(pipe.calcDiameter) << " mm）\n"
                    << "满流流速：" << FormatDecimals(2, pipe.velocity) << " m/s\n"
                    << outcome.resultLine << '\n';
        return 0;
    }
    JsonWriter json(context.out);
    json.BeginObject()
        .Member("material", name)
        .Member("category", material.category)
        .Member("byInner", inputs.byInner)
        .Member("known", knownSlope ? "slope" : "diameter");
    FlowMembers(json, "flow", outcome.flowM3s);
    json.Member("slope", pipe.slope)
        .Member("diameter", diameterText)
        .Member("nominalDiameter", pipe.nominalDiameter)
        .Member("calcDiameter", pipe.calcDiameter)
        .Member("velocity", pipe.velocity);
    FlowMembers(json, "capacity", pipe.capacity);
    json.Member("resultLine", outcome.resultLine).EndObject().Finish();
    return 0;
}

int CmdDitch(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {"--width", "--n", "--gradient", "--depth", "--flow", "--unit"}, {"--json"});
    if (!args.Positional().empty())
        throw UsageError("ditch 不需要位置参数：" + args.Positional().front());
    const bool knownDepth = args.Value("--depth").has_value();
    if (knownDepth == args.Value("--flow").has_value())
        throw UsageError("请给出 --depth（求流量）或 --flow（求水深）之一");
    if (knownDepth && args.Value("--unit"))
        throw UsageError("--unit 只用于 --flow");

    DitchToolInputs inputs;
    inputs.widthText = PositiveNumberText(args, "--width", DitchFieldCaption(DitchToolField::Width));
    inputs.roughnessText = PositiveNumberText(args, "--n", DitchFieldCaption(DitchToolField::Roughness));
    inputs.gradientText = PositiveNumberText(args, "--gradient", DitchFieldCaption(DitchToolField::Gradient));
    inputs.knownDepth = knownDepth;
    if (knownDepth)
        inputs.depthText = PositiveNumberText(args, "--depth", DitchFieldCaption(DitchToolField::Depth));
    else
        inputs.flowText = PositiveNumberText(args, "--flow", DitchFieldCaption(DitchToolField::Flow));
    inputs.flowUnit = UnitOption(args);

    const DitchToolOutcome outcome = DitchToolCalc(inputs);
    if (outcome.kind == DitchToolOutcome::Kind::InputError)
        throw UsageError(outcome.message);
    if (outcome.kind == DitchToolOutcome::Kind::Failure) {
        context.err << "出错：" << outcome.message << '\n';
        return 1;
    }
    if (!args.Flag("--json")) {
        context.out << outcome.resultLine << '\n' << outcome.regimeLine << '\n';
        return 0;
    }
    const DitchSection& section = outcome.section;
    JsonWriter json(context.out);
    json.BeginObject()
        .Member("known", knownDepth ? "depth" : "flow")
        .Member("width", *ReadPositiveNumber(inputs.widthText))
        .Member("roughness", *ReadPositiveNumber(inputs.roughnessText))
        .Member("gradient", *ReadPositiveNumber(inputs.gradientText))
        .Member("depth", outcome.depth);
    FlowMembers(json, "flow", section.flow);
    json.Member("area", section.area)
        .Member("wettedPerimeter", section.wettedPerimeter)
        .Member("hydraulicRadius", section.hydraulicRadius)
        .Member("velocity", section.velocity)
        .Member("froude", outcome.froude)
        .Member("regime", FlowRegimeName(outcome.froude))
        .Member("resultLine", outcome.resultLine)
        .Member("regimeLine", outcome.regimeLine)
        .EndObject()
        .Finish();
    return 0;
}

} // namespace ombrix::cli
