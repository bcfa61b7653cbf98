// The outdoor detailed calculation over generated lines of 100, 1 000 and 10 000 segments on the shipped
// catalogue: the city 广东 广州中心城区 (formula chosen by P and t, its parameters evaluated for P),
// three materials in turn. Reported per segment against one mode-2 calculation, and the long lines per
// segment against the short one (the cost must grow linearly with the line).
#include "Ratios.h"

#include "catalogue/StormCatalogue.h"
#include "detailcalc/DetailCalc.h"
#include "storage/Resources.h"
#include "storage/TempDatabase.h"
#include "text/NumberFormat.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ombrix;

/// The shipped catalogue opened once for all sizes.
struct ShippedCity
{
    ShippedCity() : file(FindResource("STORM"))
    {
        catalogue = std::make_unique<StormCatalogue>(file.Path(), std::string(), false);
        catalogue->LoadCatalogue();
        set = catalogue->LoadCityFormulaSet("广东", "广州中心城区", false);
        autoChoice = catalogue->AutomaticChoice({"广东", "广州中心城区"});
        materials = catalogue->Pipes().MaterialNames();
    }
    TempDatabaseFile file;
    std::unique_ptr<StormCatalogue> catalogue;
    CityFormulaSet set;
    std::optional<AutoChoiceRow> autoChoice;
    std::vector<std::string> materials;
};

ShippedCity& City()
{
    static ShippedCity city;
    return city;
}

/// A line of `count` segments of 20 to 45 m, 0.002 to 0.005 ha each, slopes 3 to 4 ‰ with every tenth
/// blank (the default slope), an additional flow on every fiftieth, materials cycling through the HDPE
/// inner-diameter series, reinforced concrete and PVC-U SN8 pipes.
SegmentTable GeneratedLine(int count, const std::vector<std::string>& materials)
{
    const std::string lineMaterials[] = {materials.at(7), materials.at(8), materials.at(4)};
    SegmentTable table;
    for (int i = 0; i < count; ++i) {
        SegmentEntry entry;
        entry.length = 20 + (i * 7) % 26;
        entry.area = 0.002 + 0.001 * (i % 4);
        entry.areaInSquareMetres = false;
        entry.returnPeriod = 3;
        entry.runoffCoefficient = 0.5 + 0.05 * (i % 5);
        entry.slope = 3 + (i % 2);
        entry.additionalFlow = i % 50 == 49 ? 2.0 : 0.0;
        entry.material = lineMaterials[(i / 10) % 3];
        const int row = table.Add(entry);
        if (i % 10 == 9)
            table.SetCell(row, SegmentColumn::Slope, "");
    }
    return table;
}

void DetailCalcLine(benchmark::State& state)
{
    ShippedCity& city = City();
    const SegmentTable line = GeneratedLine(static_cast<int>(state.range(0)), city.materials);
    SegmentFormulaSource source;
    source.formulas = city.set.CityFormulas;
    source.autoChoice = city.autoChoice;
    source.lookup = city.catalogue->TableLookup();
    DetailCalcSettings settings;
    TAllData data;
    TFormulaObject work;
    for (auto _ : state) {
        state.PauseTiming();
        SegmentTable table = line;
        state.ResumeTiming();
        const DetailCalcOutcome outcome = DetailCalc(table, settings, source, city.catalogue->Pipes(), data, work);
        if (outcome.stop != DetailCalcStop::None) {
            state.SkipWithError(outcome.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(table.Rows().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DetailCalcLine)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A segment does what a mode-2 run does without its text, riser and hanging pipe, plus a dozen cells
// formatted and read back: about one mode-2 calculation, and the city's evaluated parameters cost more.
const ombrix::bench::ReportRatio SegmentRatio("DetailCalcLine/100", "MainCalculationMode2", 3, 100);
// Linear growth: a segment of a 10 000-segment line costs no more than one of a 100-segment line.
const ombrix::bench::ReportRatio LinearRatio1000("DetailCalcLine/1000", "DetailCalcLine/100", 1.5, 1000, 100);
const ombrix::bench::ReportRatio LinearRatio10000("DetailCalcLine/10000", "DetailCalcLine/100", 1.5, 10000, 100);

} // namespace
