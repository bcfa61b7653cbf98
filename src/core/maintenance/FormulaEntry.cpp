// A typed formula: type word, custom line, checks and preview intensities.
#include "maintenance/FormulaEntry.h"

#include "Error.h"
#include "catalogue/CustomFormulaFile.h"
#include "formula/FormulaText.h"
#include "formula/Intensity.h"
#include "formula/UnitFormula.h"
#include "hydraulics/AllData.h"
#include "text/Codec.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <cmath>
#include <cstdio>
#include <span>

namespace ombrix {

namespace {

using namespace FormulaTypeBits;

std::string Trimmed(const std::string& text)
{
    return std::string(Trim(text));
}

bool MentionsPOrT(const std::string& text)
{
    const std::string upper = UpperAscii(text);
    return Contains(upper, "P") || Contains(upper, "T");
}

/// The value of one coefficient text at P and t, read the way a calculation reads a parameter. `hasOwnSign`
/// lets the text begin with its own sign, as b of style one may.
double CoefficientValue(const std::string& text, double P, double t, bool hasOwnSign)
{
    std::string expression = UpperAscii(Trim(text));
    if (hasOwnSign && (expression.starts_with('-') || expression.starts_with('+')))
        expression.insert(0, "0");
    expression = ReplaceAll(expression, "LN", "*eg");
    expression = ReplaceAll(expression, "LG", "*10g");
    expression = ReplaceAll(expression, "P", FormatGeneral(P));
    expression = ReplaceAll(expression, "T", FormatGeneral(t));
    return TFormula().Calc(expression);
}

std::string At(double P, double t)
{
    return "P=" + FormatGeneral(P) + "年、t=" + FormatGeneral(t) + "分钟时";
}

/// The coefficient that makes the formula fail at P and t. Each coefficient is looked at alone, in the
/// order a1, log coefficient, b; what none of them explains is put on n (an exponent too large, say).
EntryProblem BlameCoefficient(const TFormulaObject& formula, double P, double t, const std::string& what)
{
    const bool styleTwo = (formula.Formula_Type & StyleMask) == StyleTwo;
    const std::string& logCoefficient = styleTwo ? formula.a1c : formula.c;
    struct Coefficient
    {
        EntryField field;
        const std::string* text;
    } const coefficients[] = {
        {EntryField::A1, &formula.a1},
        {EntryField::C, &logCoefficient},
        {EntryField::B, &formula.b},
        {EntryField::N, &formula.n},
    };
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        try {
            const bool hasOwnSign = coefficients[i].field == EntryField::B && !styleTwo;
            values[i] = CoefficientValue(*coefficients[i].text, P, t, hasOwnSign);
        } catch (const Error& error) {
            return {coefficients[i].field, false, "“" + Trimmed(*coefficients[i].text) + "”无法计算：" + error.what()};
        }
    }
    const double logP = (formula.Formula_Type & LogMask) == LogNatural ? std::log(P) : std::log10(P);
    const std::string reason = At(P, t) + what;
    if (!std::isfinite(values[0]) || (!styleTwo && values[0] <= 0.0))
        return {EntryField::A1, false, reason};
    const double numerator = styleTwo ? values[0] + values[1] * logP : 1.0 + values[1] * logP;
    if (!std::isfinite(values[1]) || numerator <= 0.0)
        return {EntryField::C, false, reason};
    if (!std::isfinite(values[2]) || t + values[2] <= 0.0)
        return {EntryField::B, false, reason};
    return {EntryField::N, false, reason};
}

/// Return periods and durations the check computes. For plain-number coefficients the intensity is
/// monotonic in P and in t, so the corners decide; coefficients that depend on P or t get a grid.
constexpr double CornerYears[] = {1, 100};
constexpr double CornerMinutes[] = {5, 180};
constexpr double GridYears[] = {1, 2, 3, 5, 10, 20, 30, 50, 100};
constexpr double GridMinutes[] = {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};

std::optional<EntryProblem> CheckAt(const TFormulaObject& formula, double P, double t)
{
    try {
        const IntensitySample sample = ComputeIntensitySample(formula, P, t);
        if (!std::isfinite(sample.value))
            return BlameCoefficient(formula, P, t, "暴雨强度不是有限的数");
        if (sample.value <= 0.0)
            return BlameCoefficient(formula, P, t, "暴雨强度为" + FormatGeneral(sample.value) + "，不是正数");
    } catch (const Error& error) {
        return BlameCoefficient(formula, P, t, std::string("无法计算：") + error.what());
    }
    return std::nullopt;
}

bool HoldsLineBreak(const std::string& text)
{
    return text.find('\r') != std::string::npos || text.find('\n') != std::string::npos;
}

} // namespace

std::int32_t FormulaTypeWord(int unit, int style, int log)
{
    static constexpr std::int32_t units[] = {SymbolQ | UnitLsHa, SymbolI | UnitMmMin, SymbolI | UnitMmH};
    static constexpr std::int32_t styles[] = {StyleOne, StyleTwo};
    static constexpr std::int32_t logs[] = {LogCommon, LogNatural};
    if (unit < 0 || unit > 2 || style < 0 || style > 1 || log < 0 || log > 1)
        throw Error("公式类型的选择无效");
    return units[unit] + styles[style] + logs[log];
}

EntryChoicesOfType ChoicesFromFormulaType(std::int32_t type)
{
    EntryChoicesOfType choices;
    if (type & StyleOne)
        choices.style = FormulaEntryChoices::StyleOne;
    else if (type & StyleTwo)
        choices.style = FormulaEntryChoices::StyleTwo;
    if ((type & SymbolI) && (type & UnitMmH) == UnitMmH)
        choices.unit = FormulaEntryChoices::UnitMmH;
    else if ((type & SymbolI) && (type & UnitMmMin))
        choices.unit = FormulaEntryChoices::UnitMmMin;
    else if ((type & SymbolQ) && (type & UnitLsHa))
        choices.unit = FormulaEntryChoices::UnitLsHa;
    if (type & LogCommon)
        choices.log = FormulaEntryChoices::LogCommon;
    else if (type & LogNatural)
        choices.log = FormulaEntryChoices::LogNatural;
    return choices;
}

FormulaEntry EntryFromFormula(const TFormulaObject& formula)
{
    const EntryChoicesOfType choices = ChoicesFromFormulaType(formula.Formula_Type);
    FormulaEntry entry;
    entry.unit = choices.unit.value_or(0);
    entry.style = choices.style.value_or(0);
    entry.log = choices.log.value_or(0);
    entry.a1 = formula.a1;
    entry.c = (formula.Formula_Type & StyleTwo) ? formula.a1c : formula.c;
    entry.b = formula.b;
    entry.n = formula.n;
    return entry;
}

TFormulaObject FormulaFromEntry(const FormulaEntry& entry, const std::string& id)
{
    TFormulaObject formula;
    formula.id = id;
    formula.Formula_Type = FormulaTypeWord(entry.unit, entry.style, entry.log);
    formula.a1 = Trimmed(entry.a1);
    if (entry.style == FormulaEntryChoices::StyleTwo)
        formula.a1c = Trimmed(entry.c);
    else
        formula.c = Trimmed(entry.c);
    formula.b = Trimmed(entry.b);
    formula.n = Trimmed(entry.n);
    formula.A_title = CustomFormulaTitle;
    return formula;
}

std::string BuildCustomFormulaLine(std::int32_t id, const FormulaEntry& entry)
{
    const TFormulaObject formula = FormulaFromEntry(entry);
    std::string line = std::to_string(id) + "|" + Trimmed(entry.province) + "|" + Trimmed(entry.city) + "|" +
                       std::to_string(formula.Formula_Type) + "|" + formula.a1 + "|" + formula.c + "|" + formula.a1c +
                       "|" + formula.b + "|" + formula.n;
    if (!Trim(entry.title).empty() || !Trim(entry.source).empty())
        line += "|" + Trimmed(entry.title) + "|" + Trimmed(entry.source);
    return line;
}

std::optional<EntryProblem> CheckFormulaEntry(const FormulaEntry& entry)
{
    struct Field
    {
        EntryField field;
        const std::string* text;
        bool required;
    } const fields[] = {
        {EntryField::Province, &entry.province, true},
        {EntryField::City, &entry.city, true},
        {EntryField::A1, &entry.a1, true},
        {EntryField::C, &entry.c, true},
        {EntryField::B, &entry.b, true},
        {EntryField::N, &entry.n, true},
        {EntryField::Title, &entry.title, false},
        {EntryField::Source, &entry.source, false},
    };
    for (const Field& field : fields)
        if (field.required && Trim(*field.text).empty())
            return EntryProblem{field.field, true, {}};
    for (const Field& field : fields) {
        const std::string text = Trimmed(*field.text);
        if (Contains(text, "|"))
            return EntryProblem{field.field, false, "不能含有“|”（它是自定义公式文件的分隔符）"};
        if (HoldsLineBreak(text))
            return EntryProblem{field.field, false, "不能含有换行"};
        if (text.starts_with('"'))
            return EntryProblem{field.field, false, "不能以双引号开头"};
        try {
            Utf8ToGbk(text);
        } catch (const Error&) {
            return EntryProblem{field.field, false, "含有GBK编码无法保存的字符"};
        }
    }
    if (entry.unit < 0 || entry.unit > 2 || entry.style < 0 || entry.style > 1 || entry.log < 0 || entry.log > 1)
        throw Error("公式类型的选择无效");
    if (Trim(entry.a1) == "@")
        return EntryProblem{EntryField::A1, false, "“@”（整式公式）不能在此输入"};
    return CheckFormulaComputes(FormulaFromEntry(entry));
}

std::optional<EntryProblem> CheckFormulaComputes(const TFormulaObject& formula)
{
    const bool variable = MentionsPOrT(formula.a1) || MentionsPOrT(formula.c) || MentionsPOrT(formula.a1c) ||
                          MentionsPOrT(formula.b) || MentionsPOrT(formula.n);
    const std::span<const double> years = variable ? std::span<const double>(GridYears) : CornerYears;
    const std::span<const double> minutes = variable ? std::span<const double>(GridMinutes) : CornerMinutes;
    for (const double P : years)
        for (const double t : minutes)
            if (std::optional<EntryProblem> problem = CheckAt(formula, P, t))
                return problem;
    return std::nullopt;
}

IntensitySample ComputeIntensitySample(const TFormulaObject& formula, double P, double t)
{
    TFormulaObject current = formula;
    TFormulaObject work;
    std::string log;
    TFormulaObject& used = CalcIntervalVariables(current, work, P, t, log);
    ShowFormula(used);
    TAllData data;
    data.A_重现期 = P;
    data.A_降雨历时 = t;
    std::string text = ReplaceAllIgnoreCase(used.A_计算公式, "T", FormatGeneral(t));
    text = ReplaceAllIgnoreCase(text, "P", FormatGeneral(P));
    IntensitySample sample;
    sample.P = P;
    sample.t = t;
    sample.value = TFormula().Calc(text);
    double lsHa = 0.0, mmMin = 0.0, mmH = 0.0;
    switch (used.Formula_Type & UnitMask) {
    case UnitMmH:
        mmH = sample.value;
        break;
    case UnitMmMin:
        mmMin = sample.value;
        break;
    default:
        lsHa = sample.value;
        break;
    }
    ConvertIntensityUnits(lsHa, mmMin, mmH);
    sample.lsHa = lsHa;
    return sample;
}

const char* UnitText(int unit)
{
    switch (unit) {
    case FormulaEntryChoices::UnitMmMin:
        return "mm/min";
    case FormulaEntryChoices::UnitMmH:
        return "mm/h";
    default:
        return "L/s·ha";
    }
}

std::string FormulaPreviewText(const FormulaEntry& entry)
{
    FormulaEntry formulaOnly = entry;
    // The preview is about the formula: a missing province or city must not hide it.
    if (Trim(formulaOnly.province).empty())
        formulaOnly.province = "-";
    if (Trim(formulaOnly.city).empty())
        formulaOnly.city = "-";
    if (std::optional<EntryProblem> problem = CheckFormulaEntry(formulaOnly)) {
        if (problem->empty)
            return {};
        return problem->reason;
    }
    const TFormulaObject formula = FormulaFromEntry(formulaOnly);
    static constexpr double years[] = {2, 5, 10};
    static constexpr double minutes[] = {5, 10, 60};
    std::string text =
        std::string(entry.unit == FormulaEntryChoices::UnitLsHa ? "q" : "i") + " (" + UnitText(entry.unit) + ")";
    for (const double t : minutes) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "%12s", ("t=" + FormatGeneral(t)).c_str());
        text += cell;
    }
    for (const double P : years) {
        text += "\nP=" + FormatGeneral(P) + "年";
        const int padding = P < 10 ? 5 : 4;
        text += std::string(static_cast<std::size_t>(padding), ' ');
        for (const double t : minutes) {
            char cell[32];
            std::snprintf(cell, sizeof cell, "%12s",
                          FormatDecimals(2, ComputeIntensitySample(formula, P, t).value).c_str());
            text += cell;
        }
    }
    return text;
}

std::vector<EntryField> ImplicitProductFields(const FormulaEntry& entry)
{
    const std::pair<EntryField, const std::string*> coefficients[] = {
        {EntryField::A1, &entry.a1}, {EntryField::C, &entry.c}, {EntryField::B, &entry.b}, {EntryField::N, &entry.n}};
    bool variable = false;
    for (const auto& [field, text] : coefficients)
        variable = variable || MentionsPOrT(*text);
    std::vector<EntryField> fields;
    if (!variable)
        return fields;
    const auto isNumberEnd = [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.' || ch == ')'; };
    const auto isNumberStart = [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.' || ch == '('; };
    const auto isVariable = [](char ch) { return ch == 'P' || ch == 'T'; };
    for (const auto& [field, text] : coefficients) {
        // As the interval evaluation reads it: a logarithm's letters become an operator and its base.
        const std::string read = ReplaceAll(ReplaceAll(UpperAscii(Trimmed(*text)), "LN", "*EG"), "LG", "*10G");
        bool glued = false;
        for (std::size_t i = 0; i < read.size() && !glued; ++i) {
            const char ch = read[i];
            const char before = i > 0 ? read[i - 1] : ' ';
            const char after = i + 1 < read.size() ? read[i + 1] : ' ';
            if (isVariable(ch))
                glued = isNumberEnd(before) || isVariable(before) || isNumberStart(after) || isVariable(after);
            else if (ch == '(')
                glued = isNumberEnd(before);
        }
        if (glued)
            fields.push_back(field);
    }
    return fields;
}

std::string ImplicitProductWarning(const std::string& fieldName)
{
    return "注意：" + fieldName +
           "中数字与P、t或括号直接相连，计算区间变量时不作乘法（P的数字直接接在后面，如2000P在P=2时为20002），"
           "乘法请写出“*”，如2000*P";
}

} // namespace ombrix
