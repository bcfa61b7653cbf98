// Choice of a city's formula by return period P and duration t.
#include "catalogue/FormulaChoice.h"

#include "Error.h"
#include "formula/Intensity.h"
#include "text/DelimitedFields.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <climits>
#include <cmath>

namespace ombrix {

namespace {

struct Operator
{
    const char* text;
    Comparison comparison;
};

// Tested in this order; the first one a condition contains decides.
const Operator ReturnPeriodOperators[] = {
    {"P=", Comparison::Equal}, {"P>", Comparison::Greater},          {"P\u2265", Comparison::GreaterOrEqual},
    {"P<", Comparison::Less},  {"P\u2264", Comparison::LessOrEqual},
};
const Operator DurationOperators[] = {
    {"T=", Comparison::Equal}, {"T>", Comparison::Greater},          {"T\u2265", Comparison::GreaterOrEqual},
    {"T<", Comparison::Less},  {"T\u2264", Comparison::LessOrEqual},
};

bool Compare(Comparison comparison, double value, double limit)
{
    switch (comparison) {
    case Comparison::Equal:
        return value == limit;
    case Comparison::Greater:
        return value > limit;
    case Comparison::GreaterOrEqual:
        return value >= limit;
    case Comparison::Less:
        return value < limit;
    case Comparison::LessOrEqual:
        return value <= limit;
    }
    return false;
}

/// The first of `operators` the condition contains: the one that decides.
std::optional<Comparison> FirstOperator(const std::string& condition, const Operator (&operators)[5])
{
    for (const Operator& op : operators)
        if (condition.find(op.text) != std::string::npos)
            return op.comparison;
    return std::nullopt;
}

/// Whole years or minutes as the table keys them: truncated toward zero; nothing outside int range.
std::optional<int> TruncateToWhole(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    if (whole < static_cast<double>(INT_MIN) || whole > static_cast<double>(INT_MAX))
        return std::nullopt;
    return static_cast<int>(whole);
}

/// The storm value of a table row in L/s·ha: 1 mm/min = 1/0.006 L/s·ha.
double TableValueInLsHa(const TableIntensity& row)
{
    switch (row.type & FormulaTypeBits::UnitMmH) {
    case FormulaTypeBits::UnitMmH:
        return row.storm / 0.006 / 60;
    case FormulaTypeBits::UnitMmMin:
        return row.storm / 0.006;
    default:
        return row.storm;
    }
}

double PlainParameter(const std::string& text, const char* name, const TFormulaObject& formula)
{
    const std::optional<double> value = ParseNumber(text);
    if (!value)
        throw Error("插值法公式“" + QuoteForMessage(formula.A_title) + "”的参数" + name + "“" + QuoteForMessage(text) +
                    "”不是数值，无法插值");
    return *value;
}

std::string Pad(const CalculationContext& context, const std::string& text, int widthPixels)
{
    return context.padToWidth ? context.padToWidth(text, widthPixels) : text;
}

/// ShowFormula and CalcIntensity on the chosen formula; the result says what to show.
void ShowAndCompute(TFormulaObject& formula, CalculationContext& context, FormulaChoiceResult& result)
{
    result.currentFormula = &formula;
    result.texts = ShowFormula(formula);
    CalcIntensity(formula, context.data, context.calcProcessText, context.detailedMode);
    result.intensityComputed = true;
}

/// Nothing applies: the automatic entry and the panel say so, and the calculation text is emptied so
/// that the result box stays empty.
void NoFormulaOutcome(CalculationContext& context, FormulaChoiceResult& result)
{
    result.kind = FormulaChoiceKind::NoFormula;
    result.currentFormula = nullptr;
    result.selectedIndex = -1;
    result.selectAutomaticEntry = true;
    result.automaticEntryText = ChoiceTexts::NoFormula;
    result.hideFormulaLabels = true;
    result.panelCaption = ChoiceTexts::NoFormula;
    result.texts.reset();
    result.intensityComputed = false;
    context.calcProcessText.clear();
}

/// The conditions choice followed by ShowFormula and CalcIntensity; false when no formula holds.
bool ChooseShowAndCompute(std::span<TFormulaObject> formulas, CalculationContext& context, FormulaChoiceResult& result)
{
    const ConditionChoice choice = ChooseFormulaByCondition(formulas, context);
    if (!choice.formula)
        return false;
    result.kind = FormulaChoiceKind::ByCondition;
    result.selectedIndex = choice.index;
    ShowAndCompute(*choice.formula, context, result);
    return true;
}

std::string LookupQueryLine(const TAllData& data)
{
    return "依据重现期P=" + FormatGeneral(data.A_重现期) + "年，降雨历时t=" + FormatGeneral(data.A_降雨历时) +
           "分钟进行数据库查询……" + CrLf;
}

} // namespace

std::string InterpolatedEntryText(double P)
{
    return "插值法公式 P=" + FormatGeneral(P);
}

double ConditionNumber(std::string_view condition)
{
    const std::string_view trimmed = Trim(condition);
    const std::string_view numberText = Trim(DropChars(trimmed, 2));
    const std::optional<double> value = ParseNumber(numberText);
    if (!value)
        throw Error("适用条件“" + QuoteForMessage(trimmed) + "”有误：“" + QuoteForMessage(numberText) + "”不是数值");
    return *value;
}

std::vector<std::string> SplitConditions(std::string_view conditionList)
{
    if (Trim(conditionList).empty())
        return {};
    return SplitFields(conditionList);
}

std::vector<ConditionReading> ReadConditions(std::string_view conditionList)
{
    std::vector<ConditionReading> readings;
    for (const std::string& field : SplitConditions(conditionList)) {
        ConditionReading reading;
        reading.text = UpperAscii(Trim(field));
        reading.limit = ConditionNumber(reading.text);
        reading.onP = FirstOperator(reading.text, ReturnPeriodOperators);
        reading.onT = FirstOperator(reading.text, DurationOperators);
        readings.push_back(std::move(reading));
    }
    return readings;
}

bool ConditionsHold(std::string_view conditionList, double P, double t)
{
    const std::vector<ConditionReading> conditions = ReadConditions(conditionList);
    std::size_t holding = 0;
    for (const ConditionReading& condition : conditions) {
        holding += condition.onP && Compare(*condition.onP, P, condition.limit) ? 1 : 0;
        holding += condition.onT && Compare(*condition.onT, t, condition.limit) ? 1 : 0;
    }
    return holding == conditions.size();
}

int FindFormulaByCondition(std::span<const TFormulaObject> formulas, double P, double t)
{
    for (std::size_t i = 0; i < formulas.size(); ++i)
        if (ConditionsHold(formulas[i].A_condition, P, t))
            return static_cast<int>(i);
    return -1;
}

ConditionChoice ChooseFormulaByCondition(std::span<TFormulaObject> formulas, CalculationContext& context)
{
    ConditionChoice choice;
    const double P = context.data.A_重现期;
    const double t = context.data.A_降雨历时;
    choice.index = FindFormulaByCondition(formulas, P, t);
    if (choice.index >= 0)
        choice.formula =
            &CalcIntervalVariables(formulas[choice.index], context.workFormula, P, t, context.calcProcessText);
    return choice;
}

FormulaChoiceResult ChooseFormulaByPT(std::span<TFormulaObject> formulas, CalculationContext& context)
{
    FormulaChoiceResult result;
    if (!ChooseShowAndCompute(formulas, context, result))
        NoFormulaOutcome(context, result);
    return result;
}

FormulaChoiceResult LookupIntensityTable(std::span<TFormulaObject> formulas, const AutoChoiceRow& row,
                                         const TableLookupFunction& lookup, CalculationContext& context)
{
    FormulaChoiceResult result;
    TAllData& data = context.data;
    std::optional<TableIntensity> found;
    const std::optional<int> years = TruncateToWhole(data.A_重现期);
    const std::optional<int> minutes = TruncateToWhole(data.A_降雨历时);
    if (lookup && years && minutes)
        found = lookup(row.autocityid, *years, *minutes);

    std::string& log = context.calcProcessText;
    if (!found) {
        log += LookupQueryLine(data);
        log += "没有在数据库中查询到" + data.Province + "-" + data.City + "对应暴雨强度,按公式计算" + CrLf;
        if (!ChooseShowAndCompute(formulas, context, result))
            NoFormulaOutcome(context, result);
        return result;
    }

    const double q = TableValueInLsHa(*found);
    CheckIntensity(q, "数据库中" + data.Province + "-" + data.City + "的暴雨强度表值", data.A_重现期, data.A_降雨历时);
    log += LookupQueryLine(data);
    log += "在数据库中查询到" + data.Province + "-" + data.City + "暴雨强度：" + FormatGeneral(q) + " (L/s.ha)" + CrLf;
    // The first formula of the list names where the city's figures come from.
    TFormulaObject* first = formulas.empty() ? nullptr : &formulas[0];
    if (first) {
        const std::string_view source = Trim(first->A_source);
        const std::string_view area = Trim(first->A_Area);
        if (!source.empty())
            log += "数据出处：" + std::string(source) + CrLf;
        if (!area.empty())
            log += "适用地区：" + std::string(area) + CrLf;
    }
    WriteLookupFlowLog(q, context);

    result.kind = FormulaChoiceKind::TableLookup;
    result.currentFormula = first;
    result.selectAutomaticEntry = true;
    result.automaticEntryText = ChoiceTexts::TableLookup;
    result.hideFormulaLabels = true;
    result.panelCaption = "q = " + FormatGeneral(q) + " (L/s.ha)";
    result.intensityComputed = true;
    return result;
}

void InterpolateFormula(const TFormulaObject& lower, const TFormulaObject& upper, double P, TFormulaObject& work)
{
    const double P1 = ConditionNumber(lower.A_condition);
    const double P2 = ConditionNumber(upper.A_condition);
    if (P1 == P2)
        throw Error("插值法的两个公式重现期相同(P=" + FormatGeneral(P1) + ")，无法插值");

    auto interpolate = [&](const std::string TFormulaObject::*parameter, const char* name) {
        const double x1 = PlainParameter(lower.*parameter, name, lower);
        const double x2 = PlainParameter(upper.*parameter, name, upper);
        return FormatParameter(x1 + (x2 - x1) / (P2 - P1) * (P - P1));
    };
    const std::string a1 = interpolate(&TFormulaObject::a1, "a1");
    const std::string b = interpolate(&TFormulaObject::b, "b");
    const std::string n = interpolate(&TFormulaObject::n, "n");

    TFormulaObject filled;
    filled.Formula_Type = lower.Formula_Type;
    filled.a1 = a1;
    filled.c = lower.c; // C is not interpolated: the lower neighbour's value stands
    filled.a1c = lower.a1c;
    filled.b = b;
    filled.n = n;
    filled.A_source = lower.A_source;
    filled.A_Area = lower.A_Area;
    filled.A_title = "P=" + FormatGeneral(P);
    filled.A_condition = filled.A_title;
    work = std::move(filled);
}

FormulaChoiceResult ChooseFormulaByInterpolation(std::span<TFormulaObject> formulas, CalculationContext& context)
{
    FormulaChoiceResult result;
    if (ChooseShowAndCompute(formulas, context, result))
        return result;

    const double P = context.data.A_重现期;
    context.calcProcessText += std::string("公式重现期没有符合要求的，用插值法确定公式") + CrLf;
    if (formulas.size() < 2)
        throw Error("该城市按插值法选择公式，至少需要两个公式，现有" + std::to_string(formulas.size()) + "个");

    std::vector<double> periods;
    for (const TFormulaObject& formula : formulas)
        periods.push_back(ConditionNumber(formula.A_condition));

    std::optional<std::size_t> lower;
    for (std::size_t i = 0; i + 1 < formulas.size() && !lower; ++i)
        if (periods[i] < P && P < periods[i + 1])
            lower = i;
    if (!lower) {
        if (P < periods.front())
            lower = 0; // extrapolated along the first segment
        else if (P > periods.back())
            lower = formulas.size() - 2; // extrapolated along the last segment
    }
    if (!lower) {
        NoFormulaOutcome(context, result);
        return result;
    }

    InterpolateFormula(formulas[*lower], formulas[*lower + 1], P, context.workFormula);
    result.kind = FormulaChoiceKind::Interpolated;
    result.selectAutomaticEntry = true;
    result.automaticEntryText = InterpolatedEntryText(P);
    ShowAndCompute(context.workFormula, context, result);
    return result;
}

void WriteLookupFlowLog(double q, CalculationContext& context)
{
    TAllData& data = context.data;
    StoreIntensityAndFlows(data, q, FormulaTypeBits::UnitLsHa, context.detailedMode);

    const double P = data.A_重现期;
    const double t = data.A_降雨历时;
    const double k = data.A_流量校正系数;
    const double psi = data.A_综合径流系数;
    const double F = data.A_汇水面积;
    // The flow is written from the rounded intensity, so that the line can be checked by hand.
    const double q3 = RoundDecimals(3, q);
    const double flow = RoundDecimals(2, k * psi * q3 * F / 10000);

    std::string& log = context.calcProcessText;
    log += std::string("其中：") + CrLf;
    log += Pad(context, "      重现期         P = " + FormatGeneral(P) + "年", 220) +
           "  降雨历时 t = " + FormatGeneral(t) + "分钟" + CrLf;
    log += Pad(context, "      流量校正系数k = " + FormatGeneral(k), 220) + "汇水面积 F = " + FormatGeneral(F) + "m2 " +
           CrLf;
    log += "      综合径流系数ψ = " + FormatGeneral(psi) + " " + CrLf;
    log += std::string("计算 ： ") + CrLf;
    log += "      暴雨强度q = " + FormatGeneral(q3) + "(L/S.ha)" + CrLf;
    log += std::string("      雨水流量Q = K*ψ*q*F/10000") + CrLf;
    log += "      =" + FormatGeneral(k) + "*" + FormatGeneral(psi) + "*" + FormatGeneral(q3) + "*" + FormatGeneral(F) +
           "/10000" + CrLf;
    log += "      =" + FormatGeneral(flow) + "(L/s)" + CrLf;
}

FormulaChoiceResult ChooseAndCalculate(std::span<TFormulaObject> formulas, const std::optional<AutoChoiceRow>& row,
                                       TFormulaObject* listed, const TableLookupFunction& lookup,
                                       CalculationContext& context)
{
    if (!row) {
        FormulaChoiceResult result;
        if (listed) {
            result.kind = FormulaChoiceKind::Listed;
            ShowAndCompute(*listed, context, result);
        }
        return result;
    }
    switch (row->calc_type) {
    case 1:
        return ChooseFormulaByInterpolation(formulas, context);
    case 2:
    case 4:
        return ChooseFormulaByPT(formulas, context);
    case 3:
        return LookupIntensityTable(formulas, *row, lookup, context);
    default:
        return {};
    }
}

const char* FormulaChoiceKindText(FormulaChoiceKind kind)
{
    switch (kind) {
    case FormulaChoiceKind::Listed:
        return "所选公式";
    case FormulaChoiceKind::ByCondition:
        return "按条件选择";
    case FormulaChoiceKind::Interpolated:
        return "插值法";
    case FormulaChoiceKind::TableLookup:
        return "直接查表";
    case FormulaChoiceKind::NoFormula:
        return "没有对应的公式";
    case FormulaChoiceKind::None:
        break;
    }
    return "未选择";
}

TAllData IntensityOnlyData(const std::string& province, const std::string& city, double P, double t)
{
    TAllData data;
    data.Province = province;
    data.City = city;
    data.A_重现期 = P;
    data.A_降雨历时 = t;
    data.A_流量校正系数 = 1.0;
    data.A_综合径流系数 = 1.0;
    data.A_汇水面积 = 10000.0;
    data.A_管道数量 = 1.0;
    return data;
}

IntensityAnswer ComputeIntensity(const IntensityRequest& request)
{
    TAllData data;
    data.Province = request.province;
    data.City = request.city;
    data.A_重现期 = request.P;
    data.A_降雨历时 = request.t;
    data.A_流量校正系数 = request.k;
    data.A_综合径流系数 = request.psi;
    data.A_汇水面积 = request.F;
    data.A_管道数量 = request.pipes;

    std::vector<TFormulaObject> formulas = request.formulas;
    TFormulaObject* listed = nullptr;
    if (!request.row && !formulas.empty()) {
        if (request.listedIndex < 0 || request.listedIndex >= static_cast<int>(formulas.size()))
            throw Error("没有第" + std::to_string(request.listedIndex + 1) + "个公式：该城市共有" +
                        std::to_string(formulas.size()) + "个公式");
        listed = &formulas[request.listedIndex];
    }

    IntensityAnswer answer;
    answer.calcProcessText = std::string("计算过程：") + CrLf;
    TFormulaObject work;
    CalculationContext context{data, answer.calcProcessText, work, false, request.padToWidth};
    const FormulaChoiceResult result = ChooseAndCalculate(formulas, request.row, listed, request.lookup, context);

    answer.kind = result.kind;
    answer.computed = result.intensityComputed;
    answer.selectedIndex = result.kind == FormulaChoiceKind::Listed ? request.listedIndex : result.selectedIndex;
    answer.selectAutomaticEntry = result.selectAutomaticEntry;
    answer.panelCaption = result.panelCaption;
    answer.entryText = !result.automaticEntryText.empty() ? result.automaticEntryText : result.panelCaption;
    if (result.texts) {
        answer.displayText = result.texts->display;
        answer.formula = *result.currentFormula;
    }
    if (answer.computed) {
        answer.qLsHa = data.A_暴雨强度_LSha;
        answer.qMmMin = data.A_暴雨强度_MmMin;
        answer.qMmH = data.A_暴雨强度_MmH;
        answer.flowLs = data.A_总雨水流量_ls;
    }
    return answer;
}

std::string NotComputedMessage(FormulaChoiceKind kind, const std::string& province, const std::string& city, double P,
                               double t)
{
    const std::string where = province + "-" + city + "：";
    if (kind == FormulaChoiceKind::NoFormula)
        return where + "P=" + FormatGeneral(P) + "年、t=" + FormatGeneral(t) + "分钟" + ChoiceTexts::NoFormula;
    return where + "没有可用的公式";
}

} // namespace ombrix
