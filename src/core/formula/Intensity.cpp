// Storm intensity of a formula for P and t, the flows derived from it, and its block of the calculation text.
#include "formula/Intensity.h"

#include "Error.h"
#include "formula/UnitFormula.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <cmath>

namespace ombrix {

namespace {

using namespace FormulaTypeBits;

/// dividend / divisor, except that a zero divisor throws "Floating point division by zero" ("Invalid
/// floating point operation" for 0/0 and NaN/0) instead of giving an infinity or NaN.
double DivideChecked(double dividend, double divisor)
{
    if (divisor == 0.0)
        throw Error(dividend == 0.0 || std::isnan(dividend) ? "Invalid floating point operation"
                                                            : "Floating point division by zero");
    return dividend / divisor;
}

} // namespace

std::string FormulaSourceText(const TFormulaObject& formula)
{
    return "公式“" + (formula.A_显示公式.empty() ? formula.A_title : formula.A_显示公式) + "”";
}

void CheckIntensity(double q, const std::string& source, double P, double t)
{
    if (std::isfinite(q) && q > 0.0)
        return;
    throw IntensityNotPositive(source + "在重现期P=" + FormatGeneral(P) + "年、降雨历时t=" + FormatGeneral(t) +
                                   "分钟时算出的暴雨强度为" + FormatGeneral(q) + "，不是正数，无法计算。",
                               q);
}

void ConvertIntensityUnits(double& lsHa, double& mmMin, double& mmH)
{
    if (lsHa != 0.0) {
        mmMin = lsHa / 10000 * 60;
        mmH = mmMin * 60;
    } else if (mmMin != 0.0) {
        lsHa = mmMin / 60 * 10000;
        mmH = mmMin * 60;
    } else if (mmH != 0.0) {
        lsHa = mmH / 60 / 60 * 10000;
        mmMin = mmH / 60;
    }
}

void ConvertFlowUnits(double& ls, double& m3s, double& m3h)
{
    if (ls != 0.0) {
        m3h = ls * 3600 / 1000;
        m3s = ls / 1000;
    } else if (m3h != 0.0) {
        ls = m3h * 1000 / 3600;
        m3s = m3h / 3600;
    } else if (m3s != 0.0) {
        ls = m3s * 1000;
        m3h = m3s * 3600;
    }
}

void StoreIntensityAndFlows(TAllData& data, double value, std::int32_t formulaType, bool detailedMode)
{
    if ((formulaType & UnitMmH) == UnitMmH) {
        data.A_暴雨强度_MmH = value;
        data.A_暴雨强度_MmMin = 0.0;
        data.A_暴雨强度_LSha = 0.0;
    } else if (formulaType & UnitMmMin) {
        data.A_暴雨强度_MmMin = value;
        data.A_暴雨强度_MmH = 0.0;
        data.A_暴雨强度_LSha = 0.0;
    } else if (formulaType & UnitLsHa) {
        data.A_暴雨强度_LSha = value;
        data.A_暴雨强度_MmMin = 0.0;
        data.A_暴雨强度_MmH = 0.0;
    }
    ConvertIntensityUnits(data.A_暴雨强度_LSha, data.A_暴雨强度_MmMin, data.A_暴雨强度_MmH);

    const long double unitFlow =
        static_cast<long double>(data.A_流量校正系数) * data.A_综合径流系数 * data.A_暴雨强度_LSha;
    data.A_单位雨水流量_ls = static_cast<double>(unitFlow);
    data.A_总雨水流量_ls = data.A_单位雨水流量_ls * data.A_汇水面积 / 10000; // F in m², one hectare = 10000 m²
    data.A_总雨水流量_m3s = 0.0;
    data.A_总雨水流量_m3h = 0.0;
    ConvertFlowUnits(data.A_总雨水流量_ls, data.A_总雨水流量_m3s, data.A_总雨水流量_m3h);

    // The detailed calculation reads the totals of each segment and writes its own text.
    if (detailedMode)
        return;
    data.A_雨水流量_ls = DivideChecked(data.A_总雨水流量_ls, data.A_管道数量);
    data.A_雨水流量_m3s = 0.0;
    data.A_雨水流量_m3h = 0.0;
    ConvertFlowUnits(data.A_雨水流量_ls, data.A_雨水流量_m3s, data.A_雨水流量_m3h);
}

void AppendFormulaBlock(const TFormulaObject& formula, std::string& calcProcessText)
{
    calcProcessText += "暴雨强度公式：";
    calcProcessText += CrLf;
    calcProcessText += "      " + formula.A_显示公式 + CrLf;
    if (!Trim(formula.A_source).empty())
        calcProcessText += "      公式出处：" + formula.A_source + CrLf;
    if (!Trim(formula.A_Area).empty())
        calcProcessText += "      适用地区：" + formula.A_Area + CrLf;
    // The title is what reads as the applicable condition; A_condition is the machine-readable list.
    if (!Trim(formula.A_condition).empty())
        calcProcessText += "      适用条件：" + formula.A_title + CrLf;
}

void CalcIntensity(TFormulaObject& formula, TAllData& data, std::string& calcProcessText, bool detailedMode)
{
    std::string text = ReplaceAllIgnoreCase(formula.A_计算公式, "T", FormatGeneral(data.A_降雨历时));
    text = ReplaceAllIgnoreCase(text, "P", FormatGeneral(data.A_重现期));
    formula.A_计算公式 = text;

    const double value = TFormula().Calc(text);
    CheckIntensity(value, FormulaSourceText(formula), data.A_重现期, data.A_降雨历时);

    StoreIntensityAndFlows(data, value, formula.Formula_Type, detailedMode);
    if (detailedMode)
        return;
    AppendFormulaBlock(formula, calcProcessText);
}

std::string EvalIntervalExpression(const std::string& parameterText, double P, double t, std::string& calcProcessText)
{
    std::string text = UpperAscii(parameterText);
    text = ReplaceAll(text, "LN", "*eg");
    text = ReplaceAll(text, "LG", "*10g");
    // P before T here; the formula text itself takes T first. Number texts hold neither letter.
    text = ReplaceAll(text, "P", FormatGeneral(P));
    text = ReplaceAll(text, "T", FormatGeneral(t));
    const std::string value = FormatParameter(TFormula().Calc(text));
    calcProcessText += value + CrLf;
    return value;
}

TFormulaObject& CalcIntervalVariables(TFormulaObject& current, TFormulaObject& work, double P, double t,
                                      std::string& calcProcessText)
{
    // A formula given whole ("@") holds its numerator and denominator in c and a1c: they contain P and t
    // by nature and are computed as the formula itself, never as parameters ("@" is no number).
    if (Trim(current.a1) == "@")
        return current;
    const std::string* const parameters[] = {&current.a1, &current.c, &current.a1c, &current.b, &current.n};
    bool dependsOnPOrT = false;
    for (const std::string* parameter : parameters)
        if (Contains(UpperAscii(*parameter), "P") || Contains(UpperAscii(*parameter), "T"))
            dependsOnPOrT = true;
    if (!dependsOnPOrT)
        return current;

    // Copy through a temporary: `current` may be `work` itself.
    TFormulaObject copy;
    copy.Formula_Type = current.Formula_Type;
    copy.a1 = current.a1;
    copy.c = current.c;
    copy.a1c = current.a1c;
    copy.b = current.b;
    copy.n = current.n;
    copy.A_title = current.A_title;
    copy.A_source = current.A_source;
    copy.A_Area = current.A_Area;
    copy.A_condition = current.A_condition;
    work = std::move(copy);

    calcProcessText += "区间变量计算：";
    calcProcessText += CrLf;
    struct Parameter
    {
        std::string* text;
        const char* label;
    } const labelled[] = {
        {&work.a1, "      167A = "}, {&work.c, "      c = "}, {&work.a1c, "      Ac = "},
        {&work.b, "      b = "},     {&work.n, "      n = "},
    };
    for (const Parameter& parameter : labelled) {
        std::string& text = *parameter.text;
        if (Trim(text).empty())
            continue;
        if (parameter.text == &work.c && Trim(text) == "0")
            continue; // no log term: nothing to evaluate
        calcProcessText += parameter.label + text + " = ";
        text = EvalIntervalExpression(text, P, t, calcProcessText);
    }
    return work;
}

} // namespace ombrix
