// Field reading of the hydraulic tools.
#include "tools/ToolInput.h"

#include "formula/Intensity.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <cmath>

namespace ombrix {

const std::vector<std::string>& FlowUnitTexts()
{
    static const std::vector<std::string> texts{"L/s", "m3/s", "m3/h"};
    return texts;
}

std::optional<FlowUnit> FlowUnitFromText(std::string_view text)
{
    const std::string unit = UpperAscii(ReplaceAll(Trim(text), "³", "3"));
    if (unit == "L/S")
        return FlowUnit::LitresPerSecond;
    if (unit == "M3/S")
        return FlowUnit::CubicMetresPerSecond;
    if (unit == "M3/H")
        return FlowUnit::CubicMetresPerHour;
    return std::nullopt;
}

double FlowToCubicMetresPerSecond(double value, FlowUnit unit)
{
    double ls = 0.0;
    double m3s = 0.0;
    double m3h = 0.0;
    switch (unit) {
    case FlowUnit::LitresPerSecond:
        ls = value;
        break;
    case FlowUnit::CubicMetresPerSecond:
        return value;
    case FlowUnit::CubicMetresPerHour:
        m3h = value;
        break;
    }
    ConvertFlowUnits(ls, m3s, m3h);
    return m3s;
}

std::optional<double> ReadPositiveNumber(std::string_view text)
{
    const std::optional<double> value = ParseNumber(text);
    if (!value || !std::isfinite(*value) || !(*value > 0.0))
        return std::nullopt;
    return value;
}

} // namespace ombrix
