// Rectangular open ditch by Manning's formula, and the ditch tool's calculation.
#include "tools/DitchTool.h"

#include "hydraulics/MainCalculation.h"
#include "text/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace ombrix {

namespace {

constexpr double GravityAcceleration = 9.81;
/// The depth grid of the search: 1 mm.
constexpr std::int64_t StepsPerMetre = 1000;
constexpr std::int64_t MaxDepthSteps = static_cast<std::int64_t>(MaxDitchDepth) * StepsPerMetre;

bool Store(long double value, double& target) noexcept
{
    if (!std::isfinite(value) || std::fabs(value) > static_cast<long double>(std::numeric_limits<double>::max()))
        return false;
    target = static_cast<double>(value);
    return true;
}

double DepthOfSteps(std::int64_t steps)
{
    return static_cast<double>(static_cast<long double>(steps) / static_cast<long double>(StepsPerMetre));
}

/// Whether the ditch carries `flow` at `steps` millimetres of water. A capacity that does not fit a
/// double is larger than any flow.
bool Carries(double width, double roughness, double gradient, double flow, std::int64_t steps)
{
    DitchSection section;
    if (!DitchFlow(width, DepthOfSteps(steps), roughness, gradient, section))
        return true;
    return section.flow >= flow;
}

/// The pattern filled in whole: "%.2f" of a large value runs to hundreds of digits, which a fixed buffer
/// would cut off mid-number.
template <typename... Values> std::string Printf(const char* pattern, Values... values)
{
    const int size = std::snprintf(nullptr, 0, pattern, values...);
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, values...);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

std::string RegimeLine(double velocity, double froude)
{
    return "流速：" + FormatDecimals(2, velocity) + " m/s  弗劳德数：" + FormatDecimals(2, froude) + "（" +
           FlowRegimeName(froude) + "）";
}

} // namespace

bool DitchFlow(double width, double depth, double roughness, double gradient, DitchSection& section) noexcept
{
    const long double b = width;
    const long double h = depth;
    const long double area = b * h;
    const long double perimeter = b + 2.0L * h;
    if (!Store(area, section.area) || !Store(perimeter, section.wettedPerimeter))
        return false;
    if (perimeter == 0.0L)
        return false;
    const long double radius = area / perimeter;
    if (!Store(radius, section.hydraulicRadius))
        return false;
    if (radius < 0.0L || !(gradient >= 0.0) || !(roughness > 0.0))
        return false;
    const long double velocity = std::pow(radius, 2.0L / 3.0L) *
                                 std::pow(static_cast<long double>(gradient), 1.0L / 2.0L) /
                                 static_cast<long double>(roughness);
    if (!Store(velocity, section.velocity))
        return false;
    return Store(area * velocity, section.flow);
}

double FroudeNumber(double velocity, double depth)
{
    return velocity / std::sqrt(GravityAcceleration * depth);
}

const char* FlowRegimeName(double froude)
{
    if (froude > 1.0)
        return "急流";
    if (froude < 1.0)
        return "缓流";
    return "临界流";
}

std::optional<double> DitchDepthForFlow(double width, double roughness, double gradient, double flow)
{
    if (!Carries(width, roughness, gradient, flow, MaxDepthSteps))
        return std::nullopt;
    // Bracket: `low` does not carry the flow (0 mm carries nothing), `high` does.
    std::int64_t low = 0;
    std::int64_t high = 1;
    while (high < MaxDepthSteps && !Carries(width, roughness, gradient, flow, high)) {
        low = high;
        high = std::min(high * 2, MaxDepthSteps);
    }
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        if (Carries(width, roughness, gradient, flow, middle))
            high = middle;
        else
            low = middle;
    }
    return DepthOfSteps(high);
}

const char* DitchFieldCaption(DitchToolField field)
{
    switch (field) {
    case DitchToolField::Width:
        return "[沟宽]";
    case DitchToolField::Roughness:
        return "[粗糙系数]";
    case DitchToolField::Gradient:
        return "[水力坡降]";
    case DitchToolField::Depth:
        return "[沟深]";
    case DitchToolField::Flow:
        return "[流量]";
    }
    return "";
}

DitchToolOutcome DitchToolCalc(const DitchToolInputs& inputs)
{
    DitchToolOutcome outcome;
    double value[5] = {};
    const std::pair<DitchToolField, const std::string*> fields[] = {
        {DitchToolField::Width, &inputs.widthText},
        {DitchToolField::Roughness, &inputs.roughnessText},
        {DitchToolField::Gradient, &inputs.gradientText},
        {inputs.knownDepth ? DitchToolField::Depth : DitchToolField::Flow,
         inputs.knownDepth ? &inputs.depthText : &inputs.flowText},
    };
    for (const auto& [field, text] : fields) {
        const std::optional<double> number = ReadPositiveNumber(*text);
        if (!number) {
            outcome.kind = DitchToolOutcome::Kind::InputError;
            outcome.field = field;
            outcome.message = InputErrorMessage(DitchFieldCaption(field));
            return outcome;
        }
        value[static_cast<int>(field)] = *number;
    }
    const double width = value[static_cast<int>(DitchToolField::Width)];
    const double roughness = value[static_cast<int>(DitchToolField::Roughness)];
    const double gradient = value[static_cast<int>(DitchToolField::Gradient)];

    if (inputs.knownDepth) {
        outcome.depth = value[static_cast<int>(DitchToolField::Depth)];
    } else {
        const double flow = FlowToCubicMetresPerSecond(value[static_cast<int>(DitchToolField::Flow)], inputs.flowUnit);
        const std::optional<double> depth = DitchDepthForFlow(width, roughness, gradient, flow);
        if (!depth) {
            outcome.message =
                "流量太大：水深超过" + FormatGeneral(MaxDitchDepth) + " m仍不能排除该流量，请加大沟宽或水力坡降";
            return outcome;
        }
        outcome.depth = *depth;
    }
    const bool computed = DitchFlow(width, outcome.depth, roughness, gradient, outcome.section);
    const double ls = outcome.section.flow * 1000;
    const double m3h = outcome.section.flow * 3600;
    outcome.froude = FroudeNumber(outcome.section.velocity, outcome.depth);
    // Only absurd inputs (a roughness of 1e-300, a width of 1e300) leave the double range; no line then
    // shows an infinity or a NaN.
    if (!computed || !std::isfinite(ls) || !std::isfinite(m3h) || !std::isfinite(outcome.froude)) {
        outcome.message = "计算溢出：数值超出计算范围，请检查输入的数值";
        return outcome;
    }
    outcome.resultLine = inputs.knownDepth ? Printf("矩形明沟的最大流量：%.2f L/s (%.2f m3/h)", ls, m3h)
                                           : Printf("矩形明沟的水深：%.3f m", outcome.depth);
    outcome.regimeLine = RegimeLine(outcome.section.velocity, outcome.froude);
    outcome.kind = DitchToolOutcome::Kind::Success;
    return outcome;
}

} // namespace ombrix
