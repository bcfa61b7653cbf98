// The rainfall charts' core computations as the window runs them on every change of a field: the IDF
// table of 7 return periods × 176 durations and a one-minute Chicago storm of 1 440 steps. Reported
// against the same number of plain C++ evaluations of the formula (the work a hand-written loop does).
#include "Ratios.h"
#include "rainfall/ChicagoStorm.h"
#include "rainfall/IdfTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace ombrix;

/// q = 2011(1+0.811 lg P)/(t+8)^0.711 L/s·ha, one listed formula.
RainfallSource SampleSource()
{
    TFormulaObject formula;
    formula.Formula_Type = 0x1111;
    formula.a1 = "2011";
    formula.c = "0.811";
    formula.b = "8";
    formula.n = "0.711";
    formula.A_title = "示例公式";
    RainfallSource source;
    source.province = "示例省";
    source.city = "示例市";
    source.formulas = {formula};
    return source;
}

double PlainQ(double P, double t)
{
    return 2011.0 * (1.0 + 0.811 * std::log10(P)) / std::pow(t + 8.0, 0.711);
}

void PlainIdf(benchmark::State& state)
{
    const std::vector<double> durations = StandardDurations();
    for (auto _ : state) {
        double sum = 0;
        for (double P : StandardReturnPeriods())
            for (double t : durations)
                sum += PlainQ(P, t);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(PlainIdf);

void IdfTable7x176(benchmark::State& state)
{
    const RainfallSource source = SampleSource();
    const std::vector<double> durations = StandardDurations();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeIdfTable(source, StandardReturnPeriods(), durations));
}
BENCHMARK(IdfTable7x176);
const ombrix::bench::ReportRatio IdfRatio("IdfTable7x176", "PlainIdf", 60);

void PlainStorm(benchmark::State& state)
{
    // The storm evaluates the formula once per step boundary.
    for (auto _ : state) {
        double sum = 0;
        for (int k = 1; k <= 1440; ++k)
            sum += PlainQ(5, k * 0.5) * k;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(PlainStorm);

void ChicagoStorm1440(benchmark::State& state)
{
    const RainfallSource source = SampleSource();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeChicagoStorm(source, {5, 1440, 1, 0.4}));
}
BENCHMARK(ChicagoStorm1440);
const ombrix::bench::ReportRatio StormRatio("ChicagoStorm1440", "PlainStorm", 60);

} // namespace
