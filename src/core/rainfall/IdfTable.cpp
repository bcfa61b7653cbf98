// Intensity–duration–frequency table of a city.
#include "rainfall/IdfTable.h"

#include "Error.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ombrix {

namespace {

constexpr std::array<double, 7> StandardPeriods = {2, 3, 5, 10, 20, 50, 100};

std::vector<double> SortedPositive(std::span<const double> values, const char* what, const char* unit)
{
    if (values.empty())
        throw Error(std::string("没有给出") + what);
    std::vector<double> sorted(values.begin(), values.end());
    for (double value : sorted)
        if (!std::isfinite(value) || value <= 0.0)
            throw Error(std::string(what) + "应为正数（" + FormatGeneral(value) + unit + "）");
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

/// The return periods of an interpolation city's formulas (their conditions "P=value").
std::vector<double> FormulaReturnPeriods(const RainfallSource& source)
{
    std::vector<double> periods;
    for (const TFormulaObject& formula : source.formulas)
        for (const std::string& condition : Split(formula.A_condition, "|"))
            if (UpperAscii(condition).rfind("P=", 0) == 0)
                if (const std::optional<double> value = ParseNumber(DropChars(condition, 2)))
                    periods.push_back(*value);
    std::sort(periods.begin(), periods.end());
    return periods;
}

} // namespace

bool IdfTable::FormulaChanges() const
{
    return std::any_of(series.begin(), series.end(), [](const IdfSeries& each) { return !each.changes.empty(); });
}

std::span<const double> StandardReturnPeriods()
{
    return StandardPeriods;
}

std::vector<double> StandardDurations()
{
    std::vector<double> durations;
    for (int t = 5; t <= 180; ++t)
        durations.push_back(t);
    return durations;
}

std::vector<double> DefaultReturnPeriods(const RainfallSource& source, std::span<const double> durations)
{
    std::vector<double> periods;
    std::vector<double> formulaPeriods;
    if (source.row && source.row->calc_type == 1)
        formulaPeriods = FormulaReturnPeriods(source);
    for (double P : StandardPeriods) {
        if (!formulaPeriods.empty() && (P < formulaPeriods.front() || P > formulaPeriods.back()))
            continue;
        try {
            IntensityCurve curve(source, P);
            for (double t : durations)
                curve.At(t);
            periods.push_back(P);
        } catch (const Error&) {
            // not served at some duration: left out of the defaults
        }
    }
    return periods;
}

IdfTable ComputeIdfTable(const RainfallSource& source, std::span<const double> returnPeriods,
                         std::span<const double> durations)
{
    IdfTable table;
    table.where = source.Where();
    table.durations = SortedPositive(durations, "降雨历时", "分钟");
    const std::vector<double> periods = SortedPositive(returnPeriods, "重现期", "年");
    table.series.reserve(periods.size());
    for (double P : periods) {
        IntensityCurve curve(source, P);
        IdfSeries series;
        series.P = P;
        series.q.reserve(table.durations.size());
        std::size_t formula = 0;
        std::size_t previous = 0;
        for (std::size_t i = 0; i < table.durations.size(); ++i) {
            const double t = table.durations[i];
            series.q.push_back(curve.At(t, &formula));
            const std::string& name = curve.FormulaName(formula);
            if (i == 0 || formula != previous) {
                if (std::find(series.formulas.begin(), series.formulas.end(), name) == series.formulas.end())
                    series.formulas.push_back(name);
                if (i > 0)
                    series.changes.push_back({table.durations[i - 1], t, curve.FormulaName(previous), name});
            }
            previous = formula;
        }
        table.series.push_back(std::move(series));
    }
    return table;
}

} // namespace ombrix
