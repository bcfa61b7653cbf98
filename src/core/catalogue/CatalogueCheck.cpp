// The catalogue check: formulas evaluated as the program uses them, automatic choices, pipe tables.
#include "catalogue/CatalogueCheck.h"

#include "Error.h"
#include "catalogue/CityFormulaSet.h"
#include "catalogue/FormulaDatabase.h"
#include "catalogue/NameIndex.h"
#include "formula/Intensity.h"
#include "hydraulics/CataloguePipeCatalogue.h"
#include "storage/Database.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string_view>

namespace ombrix {

namespace {

// Two intensities closer than this (relative) are taken as equal: the evaluator's rounding of e and of
// formatted interval parameters must not turn a flat stretch into a "rise".
constexpr double RelativeTolerance = 1e-9;

constexpr std::string_view PipeCategories[] = {"塑料管", "钢管", "铸铁管"};
constexpr double SmallestRoughness = 0.008;
constexpr double LargestRoughness = 0.02;

std::string Place(const CatalogueCity& city)
{
    return city.province + "/" + city.city;
}

std::string Number(double value)
{
    return FormatGeneral(value);
}

// ---- conditions as ranges ------------------------------------------------------------------------

/// What the conditions of one formula say about one variable: the bounds it may not pass and the
/// values it must equal. A missing bound is infinite.
struct VariableRange
{
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    std::vector<double> equals;
};

struct ConditionRanges
{
    VariableRange P;
    VariableRange t;
};

/// The ranges a condition list states, read as the choice reads it. Operators it does not know bound
/// nothing (they never hold; the choice and the formula checks report what that does). Throws
/// ombrix::Error for a number that does not read.
ConditionRanges RangesOf(const std::string& conditionList)
{
    ConditionRanges ranges;
    for (const ConditionReading& condition : ReadConditions(conditionList)) {
        for (const auto& [comparison, range] :
             {std::pair{condition.onP, &ranges.P}, std::pair{condition.onT, &ranges.t}}) {
            if (!comparison)
                continue;
            const double value = condition.limit;
            switch (*comparison) {
            case Comparison::Equal:
                range->equals.push_back(value);
                range->lowest = std::max(range->lowest, value);
                range->highest = std::min(range->highest, value);
                break;
            case Comparison::Greater:
            case Comparison::GreaterOrEqual:
                range->lowest = std::max(range->lowest, value);
                break;
            case Comparison::Less:
            case Comparison::LessOrEqual:
                range->highest = std::min(range->highest, value);
                break;
            }
        }
    }
    return ranges;
}

// ---- evaluation ----------------------------------------------------------------------------------

struct Evaluation
{
    bool computed = false; ///< false: no formula applies (or the evaluation failed)
    double q = 0.0;        ///< L/s·ha
    std::string formulaId; ///< the formula computed with; "插值" for an interpolated one
    std::string error;     ///< the evaluator's message when it failed
    FormulaChoiceKind kind = FormulaChoiceKind::None;
};

/// The program's own choice and computation for one city (or one formula), point by point.
class ChoiceRunner
{
public:
    ChoiceRunner(const CatalogueCity& city, std::vector<TFormulaObject> formulas, std::optional<AutoChoiceRow> row,
                 const TableLookupFunction& lookup)
        : city_(city), formulas_(std::move(formulas)), row_(row), lookup_(lookup)
    {
    }

    /// q for P and t with k = ψ = 1 on one hectare: without a row the first formula as it stands, with
    /// one the choice of its calculation type.
    Evaluation operator()(double P, double t) const
    {
        TAllData data = IntensityOnlyData(city_.province, city_.city, P, t);
        // A fresh copy per point, as the window's list keeps its texts as loaded between calculations.
        std::vector<TFormulaObject> formulas = formulas_;
        std::string calcProcessText;
        TFormulaObject work;
        CalculationContext context{data, calcProcessText, work, false, {}};
        Evaluation evaluation;
        try {
            TFormulaObject* listed = !row_ && !formulas.empty() ? &formulas.front() : nullptr;
            const FormulaChoiceResult result = ChooseAndCalculate(formulas, row_, listed, lookup_, context);
            evaluation.kind = result.kind;
            evaluation.computed = result.intensityComputed;
            evaluation.q = data.A_暴雨强度_LSha;
            if (listed)
                evaluation.formulaId = formulas_.front().id;
            else if (result.selectedIndex >= 0 && result.selectedIndex < static_cast<int>(formulas_.size()))
                evaluation.formulaId = formulas_[result.selectedIndex].id;
            else if (result.kind == FormulaChoiceKind::Interpolated)
                evaluation.formulaId = "插值";
        } catch (const IntensityNotPositive& e) {
            // Every calculation stops here; the check reports it as the fault it is, with the value.
            evaluation.computed = true;
            evaluation.q = e.Value();
            if (!row_ && !formulas_.empty())
                evaluation.formulaId = formulas_.front().id;
        } catch (const std::exception& e) {
            evaluation.error = e.what();
        }
        return evaluation;
    }

private:
    const CatalogueCity& city_;
    std::vector<TFormulaObject> formulas_;
    std::optional<AutoChoiceRow> row_;
    const TableLookupFunction& lookup_;
};

// ---- collecting findings -------------------------------------------------------------------------

/// Gathers the occurrences of one kind of fault and reports the first with the number of the others,
/// so that a formula that rises with t everywhere makes one line, not hundreds.
class FaultTally
{
public:
    void Add(const std::string& formulaId, double P, double t, std::string message)
    {
        if (count_++ == 0)
            first_ = CatalogueFinding{{}, formulaId, P, t, std::move(message)};
    }

    void Report(const std::string& place, std::vector<CatalogueFinding>& findings)
    {
        if (count_ == 0)
            return;
        first_.place = place;
        if (count_ > 1)
            first_.message += "（同类共" + std::to_string(count_) + "处）";
        findings.push_back(std::move(first_));
        count_ = 0;
    }

private:
    int count_ = 0;
    CatalogueFinding first_;
};

struct GridValue
{
    double q = 0.0;
    std::string formulaId;
};

/// Intensities over a grid of return periods (rows, ascending) and durations (columns, ascending);
/// a missing value is a point where nothing was computed.
using Grid = std::map<double, std::map<double, GridValue>>;

/// The four tallies of the trend checks: within one formula (problems) and across two formulas of a
/// city, where a piece or a return period ends and the next begins (notices: the published pieces of a
/// city are fitted separately and may meet with a step).
struct TrendTallies
{
    FaultTally risesWithT, fallsWithP, stepUpWithT, stepDownWithP;
};

std::string Between(const std::string& fromId, const std::string& toId)
{
    return fromId != toId ? "（公式" + fromId + "→" + toId + "）" : std::string();
}

/// Falls with t at every P and rises with P at every t, comparing neighbouring points that both have a
/// value. `what` names the evaluation in the messages.
void CheckTrends(const Grid& grid, const std::string& what, TrendTallies& tallies)
{
    for (const auto& [P, row] : grid) {
        const std::pair<const double, GridValue>* previous = nullptr;
        for (const auto& point : row) {
            if (previous && point.second.q > previous->second.q * (1 + RelativeTolerance)) {
                const bool step = previous->second.formulaId != point.second.formulaId;
                (step ? tallies.stepUpWithT : tallies.risesWithT)
                    .Add(point.second.formulaId, P, point.first,
                         what + "q随t增大而增大：q(t=" + Number(previous->first) + ")=" + Number(previous->second.q) +
                             "，q(t=" + Number(point.first) + ")=" + Number(point.second.q) + " L/s·ha" +
                             Between(previous->second.formulaId, point.second.formulaId));
            }
            previous = &point;
        }
    }
    std::set<double> durations;
    for (const auto& [P, row] : grid)
        for (const auto& [t, value] : row)
            durations.insert(t);
    for (const double t : durations) {
        const GridValue* previous = nullptr;
        double previousP = 0.0;
        for (const auto& [P, row] : grid) {
            const auto found = row.find(t);
            if (found == row.end())
                continue;
            const GridValue& value = found->second;
            if (previous && value.q < previous->q * (1 - RelativeTolerance)) {
                const bool step = previous->formulaId != value.formulaId;
                (step ? tallies.stepDownWithP : tallies.fallsWithP)
                    .Add(value.formulaId, P, t,
                         what + "q随P增大而减小：q(P=" + Number(previousP) + ")=" + Number(previous->q) +
                             "，q(P=" + Number(P) + ")=" + Number(value.q) + " L/s·ha" +
                             Between(previous->formulaId, value.formulaId));
            }
            previous = &value;
            previousP = P;
        }
    }
}

bool Within(const VariableRange& range, double value)
{
    return value >= range.lowest && value <= range.highest;
}

/// The durations tried within a range: every minute from 5 to 180, and for a range that reaches beyond
/// 180 minutes to a stated end (a long-duration formula), the minute after 180, every ten minutes up to
/// the end, and the end itself.
std::vector<double> DurationsWithin(const VariableRange& range)
{
    std::set<double> durations;
    for (int minute = CheckFirstMinute; minute <= CheckLastMinute; ++minute)
        durations.insert(minute);
    if (range.highest > CheckLastMinute && std::isfinite(range.highest)) {
        durations.insert(CheckLastMinute + 1);
        for (double minute = CheckLastMinute + 10; minute < range.highest; minute += 10)
            durations.insert(minute);
        durations.insert(range.highest);
    }
    std::vector<double> result;
    for (const double t : durations)
        if (Within(range, t))
            result.push_back(t);
    return result;
}

/// The return periods a formula is tried at: the check's periods and its own "P=" values.
std::vector<double> PeriodsFor(const ConditionRanges& ranges)
{
    std::set<double> periods(std::begin(CheckReturnPeriods), std::end(CheckReturnPeriods));
    periods.insert(ranges.P.equals.begin(), ranges.P.equals.end());
    return {periods.begin(), periods.end()};
}

/// One formula on its own over the points its conditions admit: computed as it stands (`asListed`) or
/// as the conditions choice computes it, with its interval parameters evaluated.
void CheckFormula(const CatalogueCity& city, const TFormulaObject& formula, bool asListed, const std::string& what,
                  const TableLookupFunction& lookup, std::vector<CatalogueFinding>& findings)
{
    const std::string place = Place(city);
    ConditionRanges ranges;
    try {
        ranges = RangesOf(formula.A_condition);
        (void)ConditionsHold(formula.A_condition, 1, 1);
    } catch (const std::exception& e) {
        findings.push_back({place, formula.id, {}, {}, what + "条件无法读取：" + e.what()});
        return;
    }
    // A one-formula set chosen by its conditions evaluates the interval parameters as the program does.
    const ChoiceRunner evaluate(city, {formula},
                                asListed ? std::nullopt : std::optional<AutoChoiceRow>(AutoChoiceRow{2, 0}), lookup);

    FaultTally errors, notPositive;
    TrendTallies trends;
    Grid grid;
    bool anyPoint = false;
    for (const double P : PeriodsFor(ranges)) {
        for (const double t : DurationsWithin(ranges.t)) {
            if (!ConditionsHold(formula.A_condition, P, t))
                continue;
            anyPoint = true;
            const Evaluation evaluation = evaluate(P, t);
            if (!evaluation.error.empty()) {
                errors.Add(formula.id, P, t, what + "计算出错：" + evaluation.error);
                continue;
            }
            if (!evaluation.computed) {
                errors.Add(formula.id, P, t, what + "条件成立却没有算出暴雨强度");
                continue;
            }
            if (!std::isfinite(evaluation.q) || evaluation.q <= 0) {
                notPositive.Add(formula.id, P, t, what + "暴雨强度不是有限正数：q=" + Number(evaluation.q));
                continue;
            }
            grid[P][t] = GridValue{evaluation.q, formula.id};
        }
    }
    if (!anyPoint)
        findings.push_back({place, formula.id, {}, {}, what + "条件在所查的P与t上从不成立，无法检查"});
    CheckTrends(grid, what, trends);
    for (FaultTally* tally : {&errors, &notPositive, &trends.risesWithT, &trends.fallsWithP})
        tally->Report(place, findings);
}

// ---- the automatic choice of a city --------------------------------------------------------------

/// The hull of the ranges the city's formulas state: the smallest lower and the largest upper bound of
/// each variable (a formula without a bound makes the hull unbounded on that side).
ConditionRanges Hull(const std::vector<TFormulaObject>& formulas)
{
    ConditionRanges hull;
    hull.P.lowest = hull.t.lowest = std::numeric_limits<double>::infinity();
    hull.P.highest = hull.t.highest = -std::numeric_limits<double>::infinity();
    for (const auto& formula : formulas) {
        const ConditionRanges ranges = RangesOf(formula.A_condition);
        for (auto [into, from] : {std::pair{&hull.P, &ranges.P}, std::pair{&hull.t, &ranges.t}}) {
            into->lowest = std::min(into->lowest, from->lowest);
            into->highest = std::max(into->highest, from->highest);
            into->equals.insert(into->equals.end(), from->equals.begin(), from->equals.end());
        }
    }
    return hull;
}

/// "5～17、40～180" for a sorted list of whole minutes.
std::string MinuteRanges(const std::vector<double>& minutes)
{
    std::string text;
    for (std::size_t i = 0; i < minutes.size();) {
        std::size_t j = i;
        while (j + 1 < minutes.size() && minutes[j + 1] == minutes[j] + 1)
            ++j;
        if (!text.empty())
            text += "、";
        text += Number(minutes[i]);
        if (j > i)
            text += "～" + Number(minutes[j]);
        i = j + 1;
    }
    return text;
}

/// Interpolation (type 1) and the list of return periods (type 4) read each formula as one return
/// period: exactly one condition "P=…", ascending in list order; interpolation mixes the parameters of
/// two neighbours, which only the style A1(1+C·lgP)/(t+b)^n has in a form that can be mixed.
void CheckReturnPeriodList(const CatalogueCity& city, std::vector<CatalogueFinding>& findings)
{
    const std::string place = Place(city);
    const int calcType = city.autoChoice->calc_type;
    const std::string what = calcType == 1 ? "自动选择（插值法）：" : "自动选择（按重现期列表）：";
    std::optional<double> previous;
    for (const TFormulaObject& formula : city.formulas) {
        const std::vector<ConditionReading> conditions = ReadConditions(formula.A_condition);
        const bool onePeriod = conditions.size() == 1 && conditions[0].onP == Comparison::Equal && !conditions[0].onT;
        if (!onePeriod) {
            findings.push_back({place,
                                formula.id,
                                {},
                                {},
                                what + "每个公式须恰有一个条件P=重现期，现为“" + formula.A_condition + "”"});
            continue;
        }
        const double period = conditions[0].limit;
        if (previous && !(period > *previous))
            findings.push_back({place,
                                formula.id,
                                period,
                                {},
                                what + "重现期P=" + Number(period) + "排在P=" + Number(*previous) +
                                    "之后，公式须按重现期从小到大排列"});
        previous = period;
        if (calcType == 1 && ((formula.Formula_Type & FormulaTypeBits::StyleMask) != FormulaTypeBits::StyleOne ||
                              Trim(formula.a1) == "@"))
            findings.push_back(
                {place, formula.id, {}, {}, what + "只有A1(1+C·lgP)/(t+b)^n形式（类型0x100）的公式可以插值"});
    }
}

void CheckAutomaticChoice(const CatalogueCity& city, const TableLookupFunction& lookup,
                          std::vector<CatalogueFinding>& findings, std::vector<CatalogueFinding>& notices)
{
    const std::string place = Place(city);
    const int calcType = city.autoChoice->calc_type;
    if (calcType < 1 || calcType > 4) {
        findings.push_back(
            {place, {}, {}, {}, "自动选择的计算类型" + std::to_string(calcType) + "不存在，程序不会算出暴雨强度"});
        return;
    }
    ConditionRanges hull;
    try {
        hull = Hull(city.formulas);
    } catch (const std::exception& e) {
        findings.push_back({place, {}, {}, {}, std::string("自动选择：条件无法读取：") + e.what()});
        return;
    }
    if (calcType == 1 || calcType == 4)
        CheckReturnPeriodList(city, findings);

    // Points: the check's return periods within the stated range; interpolation cities also every
    // return period of their formulas and the middle between neighbours; a list city (type 4) only the
    // return periods of its list.
    std::set<double> formulaPeriods(hull.P.equals.begin(), hull.P.equals.end());
    std::set<double> periods;
    std::vector<std::pair<double, double>> neighbours; // (lower, upper) around each middle point
    if (calcType == 4) {
        periods = formulaPeriods;
    } else {
        for (const double P : CheckReturnPeriods)
            if (calcType == 1 || Within(hull.P, P))
                periods.insert(P);
    }
    if (calcType == 1) {
        periods.insert(formulaPeriods.begin(), formulaPeriods.end());
        for (auto it = formulaPeriods.begin(); it != formulaPeriods.end() && std::next(it) != formulaPeriods.end();
             ++it) {
            const double middle = (*it + *std::next(it)) / 2;
            periods.insert(middle);
            neighbours.emplace_back(*it, *std::next(it));
        }
    }
    const std::vector<double> durations = DurationsWithin(hull.t);

    const ChoiceRunner evaluate(city, city.formulas, city.autoChoice, lookup);
    FaultTally errors, notPositive, notBetween;
    TrendTallies trends;
    std::map<double, std::vector<double>> holes;
    Grid grid;
    const std::string what = "自动选择：";
    for (const double P : periods) {
        for (const double t : durations) {
            const Evaluation evaluation = evaluate(P, t);
            if (!evaluation.error.empty()) {
                errors.Add(evaluation.formulaId, P, t, what + "计算出错：" + evaluation.error);
                continue;
            }
            if (!evaluation.computed) {
                holes[P].push_back(t);
                continue;
            }
            if (!std::isfinite(evaluation.q) || evaluation.q <= 0) {
                notPositive.Add(evaluation.formulaId, P, t, what + "暴雨强度不是有限正数：q=" + Number(evaluation.q));
                continue;
            }
            grid[P][t] = GridValue{evaluation.q, evaluation.formulaId};
        }
    }
    for (const auto& [P, minutes] : holes)
        findings.push_back(
            {place, {}, P, {}, what + "t=" + MinuteRanges(minutes) + "min没有对应的公式（在公式条件所述范围之内）"});
    CheckTrends(grid, what, trends);

    // Interpolated intensities lie between those of the neighbouring return periods.
    for (const auto& [lower, upper] : neighbours) {
        const double middle = (lower + upper) / 2;
        const auto low = grid.find(lower), mid = grid.find(middle), high = grid.find(upper);
        if (low == grid.end() || mid == grid.end() || high == grid.end())
            continue;
        for (const auto& [t, value] : mid->second) {
            const auto a = low->second.find(t), b = high->second.find(t);
            if (a == low->second.end() || b == high->second.end())
                continue;
            const double smallest = std::min(a->second.q, b->second.q) * (1 - RelativeTolerance);
            const double largest = std::max(a->second.q, b->second.q) * (1 + RelativeTolerance);
            if (value.q < smallest || value.q > largest)
                notBetween.Add(value.formulaId, middle, t,
                               what + "插值结果q=" + Number(value.q) + "不在相邻重现期P=" + Number(lower) +
                                   "（q=" + Number(a->second.q) + "）与P=" + Number(upper) +
                                   "（q=" + Number(b->second.q) + "）之间");
        }
    }
    for (FaultTally* tally : {&errors, &notPositive, &trends.risesWithT, &trends.fallsWithP, &notBetween})
        tally->Report(place, findings);
    for (FaultTally* tally : {&trends.stepUpWithT, &trends.stepDownWithP})
        tally->Report(place, notices);
}

// ---- pipes ---------------------------------------------------------------------------------------

bool IsPipeCategory(std::string_view text)
{
    return std::find(std::begin(PipeCategories), std::end(PipeCategories), text) != std::end(PipeCategories);
}

/// The numbers of a "|"-separated diameter list; a finding for each piece that is not a positive
/// number or does not rise.
std::vector<double> DiameterList(const std::string& place, const std::string& what, const std::string& text,
                                 std::vector<CatalogueFinding>& findings)
{
    std::vector<double> values;
    for (const std::string& piece : SplitPipeList(text)) {
        const auto value = ParseNumber(piece);
        if (!value || !std::isfinite(*value) || *value <= 0) {
            findings.push_back({place, {}, {}, {}, what + "“" + std::string(piece) + "”不是正数"});
            continue;
        }
        if (!values.empty() && *value <= values.back())
            findings.push_back(
                {place, {}, {}, {}, what + Number(*value) + "排在" + Number(values.back()) + "之后，没有逐个增大"});
        values.push_back(*value);
    }
    return values;
}

void CheckPipes(const CatalogueSnapshot& snapshot, std::vector<CatalogueFinding>& findings)
{
    std::set<std::string> names;
    for (const PipeTableRow& pipe : snapshot.pipes) {
        const std::string place = "pipe/" + pipe.PipeName;
        if (!names.insert(pipe.PipeName).second)
            findings.push_back({place, {}, {}, {}, "管材名称重复"});
        if (!IsPipeCategory(pipe.PipeType))
            findings.push_back({place, {}, {}, {}, "管材类别“" + pipe.PipeType + "”不是塑料管、钢管或铸铁管"});
        const auto nominal = DiameterList(place, "公称直径", pipe.Diamter, findings);
        const auto inner = DiameterList(place, "计算内径", pipe.InnerDiamter, findings);
        if (nominal.size() != inner.size())
            findings.push_back(
                {place,
                 {},
                 {},
                 {},
                 std::to_string(nominal.size()) + "个公称直径对应" + std::to_string(inner.size()) + "个计算内径"});
        if (!(pipe.CrudeRadio >= SmallestRoughness && pipe.CrudeRadio <= LargestRoughness))
            findings.push_back({place,
                                {},
                                {},
                                {},
                                "粗糙系数" + Number(pipe.CrudeRadio) + "不在" + Number(SmallestRoughness) + "～" +
                                    Number(LargestRoughness) + "之间"});
    }
    for (const RiserRow& riser : snapshot.risers) {
        const std::string place = "Table_G/" + riser.category + " " + riser.prefix + riser.diameter;
        if (!IsPipeCategory(riser.category))
            findings.push_back({place, {}, {}, {}, "立管类别“" + riser.category + "”不是塑料管、钢管或铸铁管"});
        if (!(std::isfinite(riser.flow) && riser.flow > 0))
            findings.push_back({place, {}, {}, {}, "泄流量" + Number(riser.flow) + "不是正数"});
    }
}

} // namespace

CatalogueSnapshot LoadCatalogueSnapshot(Database& db, std::span<const std::string> customLines)
{
    FormulaDatabase catalogue(db);
    CatalogueSnapshot snapshot;
    const std::vector<std::string> databaseProvinces = catalogue.Provinces();
    for (const std::string& province : BuildProvinceIndex(databaseProvinces, customLines).Names()) {
        for (const std::string& cityName :
             BuildCityIndex(province, catalogue.CityIdPairs(province), customLines).Names()) {
            CatalogueCity city;
            city.province = province;
            city.city = cityName;
            city.autoChoice = catalogue.AutomaticChoice({province, cityName});
            CityFormulaSetInput input;
            input.province = province;
            input.city = cityName;
            input.databaseFormulas = catalogue.Formulas(cityName, province);
            input.customLines = customLines;
            input.automaticChoice = city.autoChoice;
            CityFormulaSet set;
            try {
                set = BuildCityFormulaSet(input);
            } catch (const Error& e) {
                // The window refuses the city; the check reports why and still looks at its formulas.
                city.loadError = e.what();
                CityFormulaSetInput plain = input;
                plain.automaticChoice.reset();
                set = BuildCityFormulaSet(plain);
                set.calcType = 0;
            }
            city.formulas = std::move(set.CityFormulas);
            if (set.calcType == 2 || set.calcType == 3) {
                input.mainFormulaOnly = true;
                const CityFormulaSet narrowed = BuildCityFormulaSet(input);
                if (!narrowed.narrowedToEmpty && !narrowed.mainFormulaOnlySwitchedOff)
                    for (const FormulaListItem& item : narrowed.items)
                        if (!item.IsAutomaticEntry())
                            city.mainFormulasOnly.push_back(narrowed.CityFormulas[item.formulaIndex]);
            }
            snapshot.cities.push_back(std::move(city));
        }
    }
    snapshot.pipes = catalogue.PipeRows();
    snapshot.risers = catalogue.Risers();
    snapshot.lookup = [&db](int autocityid, int years, int minutes) -> std::optional<TableIntensity> {
        FormulaDatabase tables(db);
        if (const auto row = tables.TableIntensity(autocityid, years, minutes))
            return TableIntensity{row->type, row->storm};
        return std::nullopt;
    };
    return snapshot;
}

CatalogueCheckReport CheckCatalogue(const CatalogueSnapshot& snapshot)
{
    CatalogueCheckReport report;
    std::set<std::string> provinces;
    for (const auto& city : snapshot.cities) {
        provinces.insert(city.province);
        ++report.cities;
        report.formulas += static_cast<int>(city.formulas.size());
        if (!city.loadError.empty())
            report.findings.push_back({Place(city), {}, {}, {}, "公式列表无法载入：" + city.loadError});
        const bool automatic = city.autoChoice.has_value();
        for (const auto& formula : city.formulas)
            CheckFormula(city, formula, !automatic, {}, snapshot.lookup, report.findings);
        if (!automatic)
            continue;
        CheckAutomaticChoice(city, snapshot.lookup, report.findings, report.notices);
        const int calcType = city.autoChoice->calc_type;
        if (calcType == 2 || calcType == 3)
            for (const auto& formula : city.mainFormulasOnly)
                CheckFormula(city, formula, true, "总公式优先（按列表公式原样计算）：", snapshot.lookup,
                             report.findings);
    }
    report.provinces = static_cast<int>(provinces.size());
    CheckPipes(snapshot, report.findings);
    return report;
}

std::string CatalogueCheckSummary(const CatalogueCheckReport& report)
{
    return std::to_string(report.formulas) + " formulas, " + std::to_string(report.cities) + " cities, " +
           std::to_string(report.provinces) + " provinces, " + std::to_string(report.findings.size()) + " problems";
}

std::string FormatFinding(const CatalogueFinding& finding)
{
    std::string line = "[" + finding.place + "]";
    if (!finding.formulaId.empty())
        line += " 公式" + finding.formulaId;
    if (finding.P)
        line += " P=" + Number(*finding.P);
    if (finding.t)
        line += " t=" + Number(*finding.t);
    return line + "：" + finding.message;
}

} // namespace ombrix
