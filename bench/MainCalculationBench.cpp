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
    inputs.fieldText = [](InputField field) -> std::string {
        switch (field) {
        case InputField::EditFlowArea:
            return "1200";
        case InputField::EditRunoffCoefficient:
            return "1.00";
        case InputField::EditPipeNum:
            return "1";
        case InputField::EditFlowK:
            return "1.0";
        case InputField::EditHengGuanPoDu:
        case InputField::EditXuanDiaoGuanPoDu:
            return "10.0";
        default:
            return "5";
        }
    };
    inputs.province = "示例省";
    inputs.city = "示例市";
    inputs.material = fixtures::PvcU;

    TAllData data;
    TFormulaObject work;
    std::string text;
    for (auto _ : state) {
        if (ReadMainInputs(inputs, data))
            state.SkipWithError("inputs did not read");
        FormulaSource source;
        source.formulas = formulas;
        source.listed = &formulas[0];
        RunMainCalculation(inputs.mode, source, catalogue, FixedWidthMeasure, data, text, work);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(MainCalculationMode2);

// A whole run does one evaluation, two diameter searches, a riser lookup and about two dozen
// formatted and padded pieces of text. 200 evaluations (about 100 µs here) is the generous bound.
const ombrix::bench::ReportRatio MainCalculationRatio("MainCalculationMode2", "Evaluator", 200);

} // namespace
