// What the two hydraulic tools read from their fields: positive numbers and a flow in one of three units.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// The units of the tools' flow lists, in list order.
enum class FlowUnit {
    LitresPerSecond,
    CubicMetresPerSecond,
    CubicMetresPerHour,
};

/// The list items: "L/s", "m3/s", "m3/h".
const std::vector<std::string>& FlowUnitTexts();

/// The unit of a list item or a command-line word ("L/s", "m3/s", "m3/h"; Latin letters without regard
/// to case, "m³" for "m3"); none for anything else.
std::optional<FlowUnit> FlowUnitFromText(std::string_view text);

/// A flow in `unit` as m³/s (1 m³/s = 1000 L/s = 3600 m³/h).
double FlowToCubicMetresPerSecond(double value, FlowUnit unit);

/// A field's number when it is one and above 0 (finite: ParseNumber reads neither "inf" nor "nan"
/// and refuses what leaves the double range); none otherwise.
std::optional<double> ReadPositiveNumber(std::string_view text);

} // namespace ombrix
