// One whole mode-2 calculation as after a key press: inputs read, formula shown and computed, riser,
// hanging and outlet pipe sized, the calculation text written with its padded columns. Reported
// against one evaluation of the intensity text (the Evaluator benchmark).
#include "MainCalculationFixtures.h"
#include "Ratios.h"
#include "hydraulics/MainCalculation.h"
#include "hydraulics/MemoryPipeCatalogue.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace ombrix;

void MainCalculationMode2(benchmark::State& state)
{
    const MemoryPipeCatalogue catalogue = fixtures::ReferenceCatalogue();
    std::vector<TFormulaObject> formulas{fixtures::SampleFormula()};

    MainInputs inputs;
    inputs.mode = CalculationMode::RoofMultipleBuckets;
    inputs.fields = {
        {InputField::ReturnPeriod, "5"},     {InputField::Duration, "5"},
        {InputField::CatchmentArea, "1200"}, {InputField::RunoffCoefficient, "1.00"},
        {InputField::PipeCount, "1"},        {InputField::FlowCorrection, "1.0"},
        {InputField::OutletSlope, "10.0"},   {InputField::HangingSlope, "10.0"},
    };
    inputs.province = "示例省";
    inputs.city = "示例市";
    inputs.material = fixtures::PvcU;

    TAllData data;
    TFormulaObject work;
    for (auto _ : state) {
        FormulaSource source;
        source.formulas = formulas;
        source.listed = &formulas[0];
        MainCalculationResult result = CalculateMain(inputs, source, catalogue, FixedWidthMeasure, data, work);
        if (result.inputFailure)
            state.SkipWithError("inputs did not read");
        benchmark::DoNotOptimize(result.calcProcessText.data());
        data = std::move(result.data);
    }
}
BENCHMARK(MainCalculationMode2);

// A whole run does one evaluation, two diameter searches, a riser lookup and about two dozen
// formatted and padded pieces of text. 200 evaluations (about 100 µs here) is the generous bound.
const ombrix::bench::ReportRatio MainCalculationRatio("MainCalculationMode2", "Evaluator", 200);

} // namespace
