// Intensity–duration–frequency table of a city: q for a set of return periods over a set of durations.
#pragma once

#include "rainfall/IntensityCurve.h"

#include <span>
#include <string>
#include <vector>

namespace ombrix {

/// One return period's row of curves.
struct IdfSeries
{
    double P = 0.0;
    std::vector<IntensityValue> q;      ///< one value per duration of the table
    std::vector<std::string> formulas;  ///< the formulas used, in the order of first use
    std::vector<FormulaChange> changes; ///< where the chosen formula changes between two durations
};

struct IdfTable
{
    std::string where;             ///< "<province>-<city>"
    std::vector<double> durations; ///< minutes, ascending
    std::vector<IdfSeries> series; ///< one per return period, ascending

    /// Some return period uses more than one formula over the durations.
    bool FormulaChanges() const;
};

/// The return periods drawn when the user names none: 2, 3, 5, 10, 20, 50 and 100 years.
std::span<const double> StandardReturnPeriods();

/// The durations drawn when the user names none: 5 to 180 minutes by whole minutes.
std::vector<double> StandardDurations();

/// The standard return periods that the city's formulas serve over all of `durations`: for a
/// choice by conditions (or a listed formula with conditions on P) those for which a formula holds
/// at every duration; for interpolation those within the return periods of the city's formulas
/// (no extrapolation by default).
std::vector<double> DefaultReturnPeriods(const RainfallSource& source, std::span<const double> durations);

/// q for every return period and duration, each value as a calculation with that P and t gives it.
/// Both lists are sorted and freed of repeats. Throws ombrix::Error for an empty list, a P or t that is
/// no positive number, or a pair (P, t) that no formula serves (the message names it).
IdfTable ComputeIdfTable(const RainfallSource& source, std::span<const double> returnPeriods,
                         std::span<const double> durations);

} // namespace ombrix
