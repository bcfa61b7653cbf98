// The main calculation: inputs, formula step, pipe sizing and the calculation text.
#include "hydraulics/MainCalculation.h"

#include "formula/Intensity.h"
#include "hydraulics/PipeSearch.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ombrix {

namespace {

constexpr const char* StormTimeCaption = "[降雨历时t(分钟)：]";
constexpr const char* SlopeCaptionRoof = "[排出管坡度(‰)：]";

/// Input rows in reading order; captions by mode 1–4, nullptr where the mode does not read the row.
/// The duration and slope captions are those of the fields' name buttons in each mode.
const MainInputRow InputRows[] = {
    {InputField::Duration,
     &TAllData::A_地面集水时间t1,
     {StormTimeCaption, StormTimeCaption, StormTimeCaption, "[地面集水t1(分钟)]"}},
    {InputField::OutletSlope,
     &TAllData::A_横管坡度,
     {SlopeCaptionRoof, SlopeCaptionRoof, "[管道坡度(‰)]", "[默认坡度(‰)：]"}},
    {InputField::ReturnPeriod,
     &TAllData::A_重现期,
     {ReturnPeriodCaption, ReturnPeriodCaption, ReturnPeriodCaption, nullptr}},
    {InputField::CatchmentArea, &TAllData::A_汇水面积, {"[汇水面积F]", "[汇水面积F]", "[汇水面积F]", nullptr}},
    {InputField::Duration, &TAllData::A_降雨历时, {StormTimeCaption, StormTimeCaption, StormTimeCaption, nullptr}},
    {InputField::RunoffCoefficient,
     &TAllData::A_综合径流系数,
     {"[综合径流系数ψ]", "[综合径流系数ψ]", "[综合径流系数ψ]", nullptr}},
    {InputField::PipeCount, &TAllData::A_管道数量, {PipeCountCaption, PipeCountCaption, PipeCountCaption, nullptr}},
    {InputField::HangingSlope, &TAllData::A_悬吊管坡度, {nullptr, "[悬吊管坡度]", nullptr, nullptr}},
    {InputField::FlowCorrection, &TAllData::A_流量校正系数, {"[流量校正系数k]", "[流量校正系数k]", nullptr, nullptr}},
};

bool IsRoofMode(CalculationMode mode)
{
    return mode == CalculationMode::RoofSingleBucket || mode == CalculationMode::RoofMultipleBuckets;
}

bool SizesPipes(CalculationMode mode)
{
    return IsRoofMode(mode) || mode == CalculationMode::OutdoorEstimate;
}

/// The general number format of the calculation text.
std::string General(double value)
{
    return FormatGeneral(value);
}

/// Where the record keeps one pipe found by a search.
struct StoredPipe
{
    bool* found;
    double* capacityLs;
    double* capacityM3s;
    double* capacityM3h;
    double* nominalDiameter;
    double* calcDiameter;
    double* velocity;
    std::string* symbol;
};

/// Stores a search's result. The capacity in L/s and m³/h is derived only on success; after a failure
/// they keep their old values and only the state flag tells.
void StorePipe(const PipeSearchResult& result, const StoredPipe& pipe)
{
    *pipe.found = result.success;
    *pipe.capacityM3s = result.capacity;
    *pipe.nominalDiameter = result.nominalDiameter;
    *pipe.calcDiameter = result.calcDiameter;
    *pipe.velocity = result.velocity;
    *pipe.symbol = result.symbol;
    if (result.success) {
        *pipe.capacityLs = 0.0;
        *pipe.capacityM3h = 0.0;
        ConvertFlowUnits(*pipe.capacityLs, *pipe.capacityM3s, *pipe.capacityM3h);
    }
}

/// The record's fields of the outlet pipe (in the estimate: the pipe).
StoredPipe OutletFields(TAllData& data)
{
    return {&data.A_横管状态, &data.A_横管排水能力_ls, &data.A_横管排水能力_m3s, &data.A_横管排水能力_m3h,
            &data.A_横管管径, &data.A_横管计算管径,    &data.A_横管流速_ms,      &data.A_横管管径前缀};
}

/// The record's fields of the hanging pipe.
StoredPipe HangingFields(TAllData& data)
{
    return {&data.A_悬吊管状态, &data.A_悬吊管排水能力_ls, &data.A_悬吊管排水能力_m3s, &data.A_悬吊管排水能力_m3h,
            &data.A_悬吊管管径, &data.A_悬吊管计算管径,    &data.A_悬吊管流速_ms,      &data.A_悬吊管管径前缀};
}

const char* const OverflowAdvice = "  × 请增加管道数量或减少汇水面积";

/// The line of a pipe found: diameter, capacity and velocity, the first two padded to 145 px.
void AppendFoundPipe(const StoredPipe& pipe, const TextMeasure& measure, std::string& text)
{
    text += PadToWidth("  最小管径 = " + *pipe.symbol + General(*pipe.nominalDiameter), 145, " ", measure);
    text += PadToWidth("排水能力 = " + General(RoundDecimals(2, *pipe.capacityLs)) + "(L/s)", 145, " ", measure);
    text += "流速 = " + General(RoundDecimals(2, *pipe.velocity)) + "(m/s)";
    text += CrLf;
    text += CrLf;
}

void AppendOverflow(const char* firstLine, std::string& text)
{
    text += firstLine;
    text += CrLf;
    text += OverflowAdvice;
    text += CrLf;
    text += CrLf;
}

/// A pipe that was not found: the flow is too large for the material, or (`problem` not empty) the
/// material's data is at fault, which more pipes or a smaller area would not mend.
void AppendNotFound(const char* overflowLine, const std::string& problem, std::string& text)
{
    if (problem.empty()) {
        AppendOverflow(overflowLine, text);
        return;
    }
    text += "  × " + problem + "！";
    text += CrLf;
    text += "  × 请在管道参数中改正该管材的数据";
    text += CrLf;
    text += CrLf;
}

/// Why the searches of a run failed, when the material's data is at fault.
struct PipeProblems
{
    std::string outlet;
    std::string hanging;
};

void AppendPipeText(CalculationMode mode, const TextMeasure& measure, TAllData& data, const PipeProblems& problems,
                    std::string& text)
{
    const auto pad = [&](const std::string& piece, int width) { return PadToWidth(piece, width, " ", measure); };
    const bool estimate = mode == CalculationMode::OutdoorEstimate;

    text += "其中：";
    text += CrLf;
    text += pad("         重现期 P = " + General(data.A_重现期) + "年", 180) +
            "      降雨历时 t = " + General(data.A_降雨历时) + "分钟" + CrLf;
    text += pad("      汇水面积 F = " + General(data.A_汇水面积) + "m2 ", 180) +
            "综合径流系数ψ = " + General(data.A_综合径流系数) + " " + CrLf;
    text += pad((estimate ? "        管道坡度 = " : "     排出管坡度 = ") + General(data.A_横管坡度) + "‰", 180) +
            "      管道数量 n = " + General(data.A_管道数量) + CrLf;
    text += pad(std::string("     按内径计算 = ") + (data.A_按内径计算 ? "是" : "否"), 180) + CrLf;
    text += "        管道材质 = " + data.A_管道材质;
    if (IsRoofMode(mode)) {
        text += CrLf;
        text += pad("流量校正系数 k = " + General(data.A_流量校正系数), 180);
    }
    if (mode == CalculationMode::RoofMultipleBuckets)
        text += "      悬吊管坡度 = " + General(data.A_悬吊管坡度) + "‰";
    text += CrLf;

    const double q3 = RoundDecimals(3, data.A_暴雨强度_LSha);
    const double total2 = RoundDecimals(2, data.A_总雨水流量_ls);
    text += "[流量计算]";
    text += CrLf;
    text += "        暴雨强度 q = " + General(q3) + "(L/S.ha) = " + General(RoundDecimals(0, data.A_暴雨强度_MmH)) +
            "(mm/H)" + CrLf;
    text += "      总雨水流量Q = K*ψ*q*F/10000";
    text += CrLf;
    text += "      = " + General(data.A_流量校正系数) + "*" + General(data.A_综合径流系数) + "*" + General(q3) + "*" +
            General(data.A_汇水面积) + "/10000" + " = " + General(total2) + "(L/s)" + CrLf;
    text += "      单根雨水管流量 = Q/n = " + General(total2) + "/" + General(data.A_管道数量) + " = " +
            General(RoundDecimals(2, data.A_雨水流量_ls)) + "(L/s)" + CrLf + CrLf;

    if (mode == CalculationMode::RoofMultipleBuckets) {
        text += "[悬吊管计算(充满度0.8)]";
        text += CrLf;
        if (data.A_悬吊管状态)
            AppendFoundPipe(HangingFields(data), measure, text);
        else
            AppendNotFound("  × 雨水流量超出该管材最大管径排水能力！", problems.hanging, text);
    }

    if (IsRoofMode(mode)) {
        text += "[立管计算]";
        text += CrLf;
        if (!Trim(data.A_立管管径).empty()) {
            text += pad("  最小管径 = " + data.A_立管管径, 145) +
                    "排水能力 = " + General(RoundDecimals(2, data.A_立管排水能力_ls)) + "(L/s)" + CrLf + CrLf;
        } else {
            AppendOverflow("  × 雨水流量超出立管最大管径排水能力！！", text);
        }
    }

    text += estimate ? "[管道计算(充满度1.0)]" : "[排出管计算(充满度1.0)]";
    text += CrLf;
    if (data.A_横管状态)
        AppendFoundPipe(OutletFields(data), measure, text);
    else
        AppendNotFound("  × 雨水流量超出该管材最大管径排水能力！！", problems.outlet, text);
}

} // namespace

const char* MainInputRow::Caption(CalculationMode mode) const
{
    const int index = static_cast<int>(mode) - 1;
    if (index < 0 || index >= static_cast<int>(captionByMode.size()))
        return nullptr;
    return captionByMode[static_cast<std::size_t>(index)];
}

std::span<const MainInputRow> MainInputTable()
{
    return InputRows;
}

std::string InputErrorMessage(std::string_view caption)
{
    return "出错：" + std::string(caption) + "数值有误，请检查！";
}

InputReading ReadInputValue(std::string_view text, std::string_view caption,
                            const std::optional<std::string>& selectedCity)
{
    InputReading reading;
    // Only what the field lets through its key filter: digits and ".". A sign or an exponent could only
    // come in by pasting or from a script, and a negative area or slope would size pipes silently wrong.
    const std::string_view trimmed = Trim(text);
    const bool fieldCharacters =
        std::all_of(trimmed.begin(), trimmed.end(), [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.'; });
    const std::optional<double> value = fieldCharacters ? ParseNumber(trimmed) : std::nullopt;
    bool valid = value.has_value() && selectedCity.has_value();
    if (valid && caption == ReturnPeriodCaption) {
        // The formulas take lg P and ln P; those of 成都 and 广汉 also (lg P)^−0.017, which has no real
        // value below P = 1. P = 1 itself is let through: lg 1 = 0 is where the power's range begins.
        valid = *value > 0.0;
        if (valid && (*selectedCity == "成都" || *selectedCity == "广汉"))
            valid = *value >= 1.0;
    }
    // The flow is shared among whole pipes: 0 would divide by zero, 1.5 pipes do not exist.
    if (valid && caption == PipeCountCaption)
        valid = *value >= 1.0 && std::floor(*value) == *value;
    if (valid)
        reading.value = value;
    else
        reading.message = InputErrorMessage(caption);
    return reading;
}

InputsRead ReadMainInputs(const MainInputs& inputs, TAllData record)
{
    InputsRead read{std::move(record), std::nullopt};
    TAllData& data = read.data;
    data.A_管道数量 = 1;
    data.A_流量校正系数 = 1;
    for (const MainInputRow& row : MainInputTable()) {
        const char* caption = row.Caption(inputs.mode);
        if (!caption)
            continue;
        const auto text = inputs.fields.find(row.field);
        const InputReading reading =
            ReadInputValue(text == inputs.fields.end() ? std::string_view() : text->second, caption, inputs.city);
        if (!reading.value) {
            read.failure = InputFailure{row.field, reading.message};
            return read;
        }
        data.*row.target = *reading.value;
    }
    if (SizesPipes(inputs.mode))
        data.A_管道材质 = inputs.material;
    data.A_按内径计算 = inputs.byInner;
    data.Province = inputs.province.value_or(std::string());
    data.City = inputs.city.value_or(std::string());
    return read;
}

void CalcPipes(CalculationMode mode, const PipeCatalogue& pipes, const TextMeasure& measure, TAllData& data,
               std::string& calcProcessText)
{
    if (!SizesPipes(mode))
        return;
    const TextMeasure widthOf = measure ? measure : TextMeasure(FixedWidthMeasure);

    if (IsRoofMode(mode)) {
        const std::optional<RiserSize> riser = pipes.RiserFor(data.A_管道材质, data.A_雨水流量_ls);
        data.A_立管管径 = riser ? riser->text : std::string();
        data.A_立管排水能力_ls = riser ? riser->capacityLs : 0.0;
    }

    const PipeMaterialData material = pipes.MaterialData(data.A_管道材质);
    PipeProblems problems;
    const PipeSearchResult outlet =
        FindPipeForFlow(material, data.A_按内径计算, data.A_雨水流量_m3s, 1.0, data.A_横管坡度);
    StorePipe(outlet, OutletFields(data));
    problems.outlet = outlet.problem;
    if (mode == CalculationMode::RoofMultipleBuckets) {
        const PipeSearchResult hanging =
            FindPipeForFlow(material, data.A_按内径计算, data.A_雨水流量_m3s, 0.8, data.A_悬吊管坡度);
        StorePipe(hanging, HangingFields(data));
        problems.hanging = hanging.problem;
    }

    AppendPipeText(mode, widthOf, data, problems, calcProcessText);
}

MainCalculationResult RunMainCalculation(CalculationMode mode, const FormulaSource& source, const PipeCatalogue& pipes,
                                         const TextMeasure& measure, TAllData record, TFormulaObject& workFormula)
{
    MainCalculationResult result;
    result.data = std::move(record);
    TAllData& data = result.data;
    std::string& calcProcessText = result.calcProcessText;
    // Fields the mode does not ask for count as 1, whatever an earlier mode left.
    if (mode == CalculationMode::OutdoorEstimate || mode == CalculationMode::OutdoorDetailed)
        data.A_流量校正系数 = 1;
    if (mode == CalculationMode::OutdoorDetailed)
        data.A_管道数量 = 1;

    const TextMeasure widthOf = measure ? measure : TextMeasure(FixedWidthMeasure);
    calcProcessText = "计算过程：";
    calcProcessText += CrLf;
    CalculationContext context{
        data, calcProcessText, workFormula, mode == CalculationMode::OutdoorDetailed,
        [&widthOf](const std::string& text, int width) { return PadToWidth(text, width, " ", widthOf); }};
    result.choice = ChooseAndCalculate(source.formulas, source.autoChoice, source.listed, source.lookup, context);

    const bool fromFormula = result.choice.intensityComputed && result.choice.kind != FormulaChoiceKind::TableLookup;
    if (fromFormula && SizesPipes(mode))
        CalcPipes(mode, pipes, widthOf, data, calcProcessText);
    return result;
}

MainCalculationResult CalculateMain(const MainInputs& inputs, const FormulaSource& source, const PipeCatalogue& pipes,
                                    const TextMeasure& measure, TAllData record, TFormulaObject& workFormula)
{
    InputsRead read = ReadMainInputs(inputs, std::move(record));
    if (read.failure) {
        MainCalculationResult result;
        result.inputFailure = std::move(read.failure);
        result.data = std::move(read.data);
        return result;
    }
    return RunMainCalculation(inputs.mode, source, pipes, measure, std::move(read.data), workFormula);
}

} // namespace ombrix
