// The Chicago design storm (芝加哥雨型) of a city's formulas: a hyetograph whose every window centred on
// the peak holds the depth the formula gives for that duration.
#pragma once

#include "rainfall/IntensityCurve.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ombrix {

struct DesignStormRequest
{
    double P = 5.0;          ///< return period, years
    double duration = 120.0; ///< storm duration T, minutes
    double step = 5.0;       ///< time step Δt, minutes; must divide T
    double r = 0.4;          ///< peak position coefficient: the peak lies at r·T
};

struct StormStep
{
    double start = 0.0;        ///< minutes from the start of the storm
    double end = 0.0;          ///< minutes
    double depth = 0.0;        ///< rainfall depth of the step, mm
    double intensityMmH = 0.0; ///< mean intensity over the step, mm/h
    double cumulative = 0.0;   ///< depth from the start of the storm to the end of the step, mm
};

struct DesignStorm
{
    std::string where; ///< "<province>-<city>"
    DesignStormRequest request;
    std::vector<StormStep> steps;
    double peakTime = 0.0;              ///< r·T, minutes
    std::size_t peakStep = 0;           ///< the step of the greatest depth (the first of equal ones)
    double totalDepth = 0.0;            ///< mm, the cumulative depth at the end of the storm
    double formulaDepth = 0.0;          ///< mm, i(T)·T of the formula for the whole duration
    std::vector<std::string> formulas;  ///< the formulas used, from the shortest duration up
    std::vector<FormulaChange> changes; ///< durations where the chosen formula changes
};

/// Checks a request without computing anything; throws ombrix::Error with the message the user is
/// shown: T and Δt positive, Δt dividing T, r in [0, 1], at most 100 000 steps.
void CheckDesignStormRequest(const DesignStormRequest& request);

/// The depth fallen from the start of a Chicago storm to the time s (0 ≤ s ≤ T), for the depth–
/// duration function H(t) = i(t)·t of the formula (mm, H(0) = 0) and the peak at tp = r·T:
///   s ≤ tp:  D(s) = r·[H(T) − H((tp − s)/r)]
///   s ≥ tp:  D(s) = r·H(T) + (1 − r)·H((s − tp)/(1 − r))
/// Every window [tp − r·t, tp + (1 − r)·t] thus holds D = H(t), the whole storm H(T); r = 0 rises at
/// once and falls only, r = 1 rises only.
double ChicagoCumulativeDepth(const std::function<double(double)>& depthOfDuration, double duration, double r,
                              double s);

/// The Chicago hyetograph for the request: per-step depths are differences of the cumulative depth
/// at the step boundaries, so the total and every centred window whose ends fall on step boundaries
/// keep the formula's depth exactly (up to rounding). The formula for each duration is chosen as a
/// calculation chooses it. Throws ombrix::Error for a bad request, a P the formulas do not serve, or
/// a formula whose depth shrinks as the duration grows (no storm can be built from it).
DesignStorm ComputeChicagoStorm(const RainfallSource& source, const DesignStormRequest& request);

} // namespace ombrix
