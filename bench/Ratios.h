// Pairs of benchmarks reported as a ratio: a candidate against its baseline from the same run.
#pragma once

#include <string>
#include <vector>

namespace ombrix::bench {

struct RatioPair
{
    std::string candidate;
    std::string baseline;
    double goal; ///< the ratio to stay below
    /// Items one iteration handles: the times are compared per item (1: per iteration).
    double candidateItems = 1.0;
    double baselineItems = 1.0;
};

std::vector<RatioPair>& RatioPairs();

/// Declares at namespace scope that `candidate` is to be reported against `baseline`.
struct ReportRatio
{
    ReportRatio(std::string candidate, std::string baseline, double goal, double candidateItems = 1.0,
                double baselineItems = 1.0)
    {
        RatioPairs().push_back({std::move(candidate), std::move(baseline), goal, candidateItems, baselineItems});
    }
};

} // namespace ombrix::bench
