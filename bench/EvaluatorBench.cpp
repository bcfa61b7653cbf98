// The evaluator on a storm-intensity text, against the same formula written as plain C++.
// The ratios are what to watch, not the absolute times: a formula read once into a program and run for
// each P and t (goal: below 10), and the whole text read at every evaluation (goal: below 30).
#include "Ratios.h"
#include "formula/UnitFormula.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

const std::string IntensityText = "2011*(1+0.811*(10g5))/(10+8)^(0.711)";

void PlainCpp(benchmark::State& state)
{
    volatile double p = 5.0;
    volatile double t = 10.0;
    for (auto _ : state) {
        const double q = 2011.0 * (1.0 + 0.811 * (std::log(p) / std::log(10.0))) / std::pow(t + 8.0, 0.711);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(PlainCpp);

void Evaluator(benchmark::State& state)
{
    for (auto _ : state) {
        const ombrix::TFormula formula; // one evaluator per evaluation, as the calculation does
        benchmark::DoNotOptimize(formula.Calc(IntensityText));
    }
}
BENCHMARK(Evaluator);
const ombrix::bench::ReportRatio EvaluatorRatio("Evaluator", "PlainCpp", 30);

/// The same formula with P and t left as letters, read once; what a sweep over P and t runs.
void Program(benchmark::State& state)
{
    const ombrix::FormulaProgram program("2011*(1+0.811*(10gP))/(t+8)^(0.711)", true);
    volatile double p = 5.0;
    volatile double t = 10.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(program.Run(p, t));
}
BENCHMARK(Program);
const ombrix::bench::ReportRatio ProgramRatio("Program", "PlainCpp", 10);

} // namespace
