// The rectangular open ditch: flow at a water depth, water depth for a flow, by Manning's formula.
#pragma once

#include "tools/ToolInput.h"

#include <optional>
#include <string>

namespace ombrix {

/// The hydraulic section of a rectangular ditch at one water depth.
struct DitchSection
{
    double area = 0.0;            ///< m²
    double wettedPerimeter = 0.0; ///< bottom and both walls, m
    double hydraulicRadius = 0.0; ///< m
    double velocity = 0.0;        ///< m/s
    double flow = 0.0;            ///< m³/s
};

/// Manning's formula for an open rectangular channel (GB 50014-2021 5.2.1 / 5.2.2):
/// A = B·h, P = B + 2h, R = A/P, V = R^(2/3)·i^(1/2)/n, Q = A·V.
/// Inputs: width B (m), depth h (m), roughness n, hydraulic gradient i as a plain ratio (0.005 = 5‰).
/// Computed in long double and stored as doubles. False when a step fails (a width or depth whose
/// perimeter is 0, a negative radius or gradient, a roughness that is not positive, a result out of
/// the double range); the fields not reached keep their values. Never throws.
bool DitchFlow(double width, double depth, double roughness, double gradient, DitchSection& section) noexcept;

/// The Froude number V/√(g·h) of a rectangular ditch running at depth h (the hydraulic depth of a
/// rectangle is its water depth), g = 9.81 m/s².
double FroudeNumber(double velocity, double depth);

/// The water depth the depth search gives up at, m: no rectangular ditch is built deeper.
inline constexpr double MaxDitchDepth = 100.0;

/// The smallest multiple of 0.001 m, from 0.001 m up to MaxDitchDepth, at which the ditch carries
/// `flow` (m³/s): its capacity is at least the flow. None when even MaxDitchDepth does not carry it.
/// The capacity grows with the depth, so the depth is bracketed by doubling the number of steps and
/// then bisected on the same 0.001 m grid: at most some 35 evaluations for any input. A depth whose
/// capacity leaves the double range counts as carrying the flow (it carries more than any flow).
std::optional<double> DitchDepthForFlow(double width, double roughness, double gradient, double flow);

/// The fields of the ditch tool, in reading order.
enum class DitchToolField {
    Width,
    Roughness,
    Gradient,
    Depth,
    Flow,
};

/// The balloon caption of a field: "[沟宽]", "[粗糙系数]", "[水力坡降]", "[沟深]", "[流量]".
const char* DitchFieldCaption(DitchToolField field);

struct DitchToolInputs
{
    std::string widthText;
    std::string roughnessText;
    std::string gradientText;
    bool knownDepth = true; ///< known depth → flow; otherwise known flow → depth
    std::string depthText;
    std::string flowText;
    FlowUnit flowUnit = FlowUnit::LitresPerSecond;
};

/// What the ditch tool shows after a calculation.
struct DitchToolOutcome
{
    enum class Kind {
        InputError, ///< `field` does not read: balloon `message` at it
        Failure,    ///< message box "出错" with `message`
        Success,
    };
    Kind kind = Kind::Failure;
    DitchToolField field = DitchToolField::Width;
    std::string message;

    double depth = 0.0;   ///< m: the given depth, or the one found
    DitchSection section; ///< at that depth
    double froude = 0.0;  ///< at that depth
    std::string resultLine; ///< "矩形明沟的最大流量：109.56 L/s (394.43 m3/h)" or "矩形明沟的水深：0.187 m"
    std::string regimeLine; ///< "流速：1.22 m/s  弗劳德数：0.87（缓流）"
};

/// The flow regime of a Froude number: "急流" above 1, "缓流" below 1, "临界流" at exactly 1.
const char* FlowRegimeName(double froude);

/// Reads width, roughness, gradient and then the depth or the flow (each a number above 0; the first
/// that is not ends the run with its balloon), and computes the flow at the depth or the depth for
/// the flow.
DitchToolOutcome DitchToolCalc(const DitchToolInputs& inputs);

} // namespace ombrix
