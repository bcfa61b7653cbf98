// Runs the benchmarks and prints each declared ratio of a candidate to its baseline.
#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace ombrix::bench {

std::vector<RatioPair>& RatioPairs()
{
    static std::vector<RatioPair> pairs;
    return pairs;
}

namespace {
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                // In seconds: the benchmarks report in different units.
                cpuTimes_[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        std::printf("\n%-48s %10s %8s\n", "ratio", "measured", "goal");
        for (const auto& pair : RatioPairs()) {
            const auto candidate = cpuTimes_.find(pair.candidate);
            const auto baseline = cpuTimes_.find(pair.baseline);
            if (candidate == cpuTimes_.end() || baseline == cpuTimes_.end() || baseline->second <= 0)
                continue;
            const double ratio = (candidate->second / pair.candidateItems) / (baseline->second / pair.baselineItems);
            std::printf("%-48s %9.2fx %7.1fx %s\n", (pair.candidate + " / " + pair.baseline).c_str(), ratio, pair.goal,
                        ratio < pair.goal ? "ok" : "ABOVE GOAL");
        }
    }

private:
    std::map<std::string, double> cpuTimes_;
};
} // namespace

} // namespace ombrix::bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ombrix::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
