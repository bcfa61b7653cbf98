// One whole mode-2 calculation as after a key press: inputs read, formula shown and computed, riser,
// hanging and outlet pipe sized, the calculation text written with its padded columns. Reported
// against one evaluation of the intensity text (the Evaluator benchmark).
#include "Ratios.h"
#include "hydraulics/MainCalculation.h"
#include "hydraulics/MemoryPipeCatalogue.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace ombrix;

const std::string PvcU = "PVC-U建筑排水管（GB/T 5836.1）";

MemoryPipeCatalogue Catalogue()
{
    MemoryPipeCatalogue catalogue;
    catalogue.AddDatabaseMaterial({PvcU,
                                   {"75", "90", "110", "125", "160", "200", "250", "315"},
                                   {"70.4", "84.0", "103.6", "118.6", "152.0", "190.2", "237.6", "299.6"},
                                   "dn",
                                   0.009,
                                   "塑料管"});
    const struct
    {
        const char* diameter;
        double capacity;
    } risers[] = {{"75x2.3", 4.5},    {"90x3.2", 7.4},    {"110x3.2", 12.8}, {"125x3.2", 18.3}, {"125x3.7", 18.0},
                  {"160x4.0", 35.5},  {"160x4.7", 34.7},  {"200x4.9", 64.6}, {"200x5.9", 62.8}, {"250x6.2", 117.0},
                  {"250x7.3", 114.1}, {"315x7.7", 217.0}, {"315x9.2", 211.0}};
    for (const auto& riser : risers)
        catalogue.AddRiser({"塑料管", "dn", riser.diameter, riser.capacity});
    return catalogue;
}

void MainCalculationMode2(benchmark::State& state)
{
    const MemoryPipeCatalogue catalogue = Catalogue();
    TFormulaObject formula;
    formula.a1 = "2011";
    formula.c = "0.811";
    formula.b = "8";
    formula.n = "0.711";
    formula.Formula_Type = 0x1111;
    formula.A_source = "示例出处";
    formula.A_Area = "示例城区";
    std::vector<TFormulaObject> formulas{formula};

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
    inputs.material = PvcU;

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
