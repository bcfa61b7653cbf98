// Intensity of a formula for P and t, the flows, the unit conversions and the interval variables.
#include "formula/Intensity.h"
#include "Error.h"
#include "FormulaFixtures.h"
#include "formula/FormulaText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrix;

namespace {

using fixtures::Formula;

/// A whole formula given with "@" whose value is just `value`: (value)/(1).
TFormulaObject Constant(std::int32_t type, const std::string& value)
{
    return Formula(type, "@", value, "1", "", "");
}

TAllData Inputs(double P, double t, double k, double psi, double F, double pipes)
{
    TAllData data;
    data.A_重现期 = P;
    data.A_降雨历时 = t;
    data.A_流量校正系数 = k;
    data.A_综合径流系数 = psi;
    data.A_汇水面积 = F;
    data.A_管道数量 = pipes;
    return data;
}

std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST(Intensity, RecordStartsEmpty)
{
    const TAllData data;
    EXPECT_TRUE(data.Province.empty());
    EXPECT_EQ(data.A_重现期, 0.0);
    EXPECT_EQ(data.A_暴雨强度_LSha, 0.0);
    EXPECT_EQ(data.A_总雨水流量_m3h, 0.0);
    EXPECT_FALSE(data.A_按内径计算);
    EXPECT_FALSE(data.A_是复算);
    EXPECT_TRUE(data.A_立管管径.empty());
}

TEST(Intensity, IntensityUnitsConvertFromTheFirstNonZero)
{
    // 1 mm/min = 10000/60 L/s·ha: 250 L/s·ha = 1.5 mm/min = 90 mm/h.
    struct Case
    {
        double lsHa, mmMin, mmH;
        double expLsHa, expMmMin, expMmH;
    } cases[] = {
        {250, 0, 0, 250, 1.5, 90}, {0, 1.5, 0, 250, 1.5, 90},
        {0, 0, 90, 250, 1.5, 90},  {100, 5, 7, 100, 0.6, 36}, // L/s·ha wins; the others are overwritten
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double lsHa = c.lsHa, mmMin = c.mmMin, mmH = c.mmH;
        ConvertIntensityUnits(lsHa, mmMin, mmH);
        EXPECT_DOUBLE_EQ(lsHa, c.expLsHa);
        EXPECT_DOUBLE_EQ(mmMin, c.expMmMin);
        EXPECT_DOUBLE_EQ(mmH, c.expMmH);
    }
}

TEST(Intensity, FlowUnitsConvertFromTheFirstNonZero)
{
    // 100 L/s = 0.1 m³/s = 360 m³/h.
    struct Case
    {
        double ls, m3s, m3h;
        double expLs, expM3s, expM3h;
    } cases[] = {
        {100, 0, 0, 100, 0.1, 360}, {0, 0, 360, 100, 0.1, 360},
        {0, 0.1, 0, 100, 0.1, 360}, {0, 0.2, 360, 100, 0.1, 360}, // m³/h is tried before m³/s
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double ls = c.ls, m3s = c.m3s, m3h = c.m3h;
        ConvertFlowUnits(ls, m3s, m3h);
        EXPECT_DOUBLE_EQ(ls, c.expLs);
        EXPECT_DOUBLE_EQ(m3s, c.expM3s);
        EXPECT_DOUBLE_EQ(m3h, c.expM3h);
    }
}

TEST(Intensity, WorkedFormulaIntensityFlowsAndBlock)
{
    // q = 2011(1 + 0.811 lg P)/(t + 8)^0.711 at P = 2, t = 10, by hand:
    //   lg 2 = 0.30103; 1 + 0.811 × 0.30103 = 1.244135; × 2011 = 2501.956
    //   (10 + 8)^0.711 = e^(0.711 × ln 18) = e^(0.711 × 2.890372) = e^2.055054 = 7.807262
    //   q = 2501.956 / 7.807262 = 320.4652 L/s·ha; × 60/10000 = 1.922791 mm/min; × 60 = 115.3675 mm/h
    //   k·ψ·q = 1 × 0.9 × 320.4652 = 288.4187; × 5000 m² / 10000 = 144.2094 L/s; / 2 pipes = 72.1047 L/s
    TFormulaObject formula = Formula(0x1111, "2011", "0.811", "", "8", "0.711");
    formula.A_source = "某市暴雨强度公式(2015)";
    formula.A_Area = "  ";
    formula.A_condition = "P≤10";
    formula.A_title = "P≤10年";
    ShowFormula(formula);
    TAllData data = Inputs(2, 10, 1, 0.9, 5000, 2);
    std::string log = "计算过程：\r\n";

    CalcIntensity(formula, data, log, false);

    EXPECT_NEAR(data.A_暴雨强度_LSha, 320.4652, 1e-4);
    EXPECT_NEAR(data.A_暴雨强度_MmMin, 1.922791, 1e-6);
    EXPECT_NEAR(data.A_暴雨强度_MmH, 115.3675, 1e-4);
    EXPECT_NEAR(data.A_单位雨水流量_ls, 288.4187, 1e-4);
    EXPECT_NEAR(data.A_总雨水流量_ls, 144.2094, 1e-4);
    EXPECT_NEAR(data.A_总雨水流量_m3s, 0.1442094, 1e-7);
    EXPECT_NEAR(data.A_总雨水流量_m3h, 519.1538, 1e-4);
    EXPECT_NEAR(data.A_雨水流量_ls, 72.1047, 1e-4);
    EXPECT_NEAR(data.A_雨水流量_m3h, 259.5769, 1e-4);
    EXPECT_EQ(data.A_单位雨水流量_m3s, 0.0);
    EXPECT_EQ(formula.A_计算公式, "2011*(1+0.811*(10g2))/(10+8)^(0.711)");
    EXPECT_EQ(log, "计算过程：\r\n"
                   "暴雨强度公式：\r\n"
                   "      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n"
                   "      公式出处：某市暴雨强度公式(2015)\r\n"
                   "      适用条件：P≤10年\r\n");
}

TEST(Intensity, UnitFieldDecidesWhereTheValueGoes)
{
    struct Case
    {
        std::int32_t type;
        const char* value;
        double lsHa, mmMin, mmH;
    } cases[] = {
        {0x11, "250", 250, 1.5, 90},
        {0x22, "1.5", 250, 1.5, 90},
        {0x32, "90", 250, 1.5, 90}, // mm/h: q = 90 / 3600 × 10000
    };
    for (const Case& c : cases) {
        TFormulaObject formula = Constant(c.type, c.value);
        ShowFormula(formula);
        TAllData data = Inputs(2, 10, 1, 1, 10000, 1);
        data.A_暴雨强度_LSha = 7; // an older result must not leak into the conversion
        std::string log;
        CalcIntensity(formula, data, log, false);
        EXPECT_DOUBLE_EQ(data.A_暴雨强度_LSha, c.lsHa) << c.type;
        EXPECT_DOUBLE_EQ(data.A_暴雨强度_MmMin, c.mmMin) << c.type;
        EXPECT_DOUBLE_EQ(data.A_暴雨强度_MmH, c.mmH) << c.type;
        EXPECT_DOUBLE_EQ(data.A_总雨水流量_ls, c.lsHa) << c.type; // F = 1 ha, k = ψ = 1
    }

    // Natural logarithm in mm/h: 50(1 + 0.9 ln 2)/(10 + 12)^0.8 with ln read as ln P / ln 2.71828
    // (the evaluator's constant e): 6.848149 mm/h = 19.02264 L/s·ha (computed separately).
    TFormulaObject ln = Formula(0x2132, "50", "0.9", "", "12", "0.8");
    ShowFormula(ln);
    TAllData data = Inputs(2, 10, 1, 1, 10000, 1);
    std::string log;
    CalcIntensity(ln, data, log, false);
    EXPECT_NEAR(data.A_暴雨强度_MmH, 6.848149, 1e-6);
    EXPECT_NEAR(data.A_暴雨强度_LSha, 19.02264, 1e-5);
}

TEST(Intensity, FormulaWithoutUnitKeepsThePreviousIntensity)
{
    TFormulaObject formula = Constant(0x01, "999");
    ShowFormula(formula);
    TAllData data = Inputs(2, 10, 1, 0.5, 20000, 1);
    data.A_暴雨强度_LSha = 200;
    data.A_暴雨强度_MmMin = 1.2;
    data.A_暴雨强度_MmH = 72;
    std::string log;
    CalcIntensity(formula, data, log, false);
    EXPECT_EQ(data.A_暴雨强度_LSha, 200);
    EXPECT_EQ(data.A_总雨水流量_ls, 200); // 0.5 × 200 × 2 ha
}

TEST(Intensity, SecondRunWithoutShowFormulaEvaluatesTheOldNumbers)
{
    TFormulaObject formula = Formula(0x1111, "2011", "0.811", "", "8", "0.711");
    ShowFormula(formula);
    TAllData data = Inputs(2, 10, 1, 1, 10000, 1);
    std::string log;
    CalcIntensity(formula, data, log, false);
    const double first = data.A_暴雨强度_LSha;
    data.A_重现期 = 50;
    CalcIntensity(formula, data, log, false);
    EXPECT_EQ(data.A_暴雨强度_LSha, first);
    ShowFormula(formula);
    CalcIntensity(formula, data, log, false);
    EXPECT_GT(data.A_暴雨强度_LSha, first);
}

TEST(Intensity, ErrorsAndTheDetailedMode)
{
    TFormulaObject formula = Constant(0x11, "250");
    TAllData data = Inputs(2, 10, 1, 1, 10000, 0);
    std::string log = "计算过程：\r\n";

    // n = 0 pipes: the per-pipe division fails with an error instead of giving an infinity (0/0: NaN).
    ShowFormula(formula);
    EXPECT_EQ(ErrorOf([&] { CalcIntensity(formula, data, log, false); }), "Floating point division by zero");
    EXPECT_EQ(data.A_总雨水流量_ls, 250); // stored before the division
    data.A_汇水面积 = 0;
    ShowFormula(formula);
    EXPECT_EQ(ErrorOf([&] { CalcIntensity(formula, data, log, false); }), "Invalid floating point operation");
    EXPECT_EQ(log, "计算过程：\r\n");

    // The detailed mode stops after the total flow: no per-pipe flow, no text.
    data = Inputs(2, 10, 1, 1, 10000, 0);
    data.A_雨水流量_ls = 3;
    ShowFormula(formula);
    CalcIntensity(formula, data, log, true);
    EXPECT_EQ(data.A_总雨水流量_ls, 250);
    EXPECT_EQ(data.A_雨水流量_ls, 3);
    EXPECT_EQ(log, "计算过程：\r\n");

    // An evaluation error leaves the record untouched and writes nothing.
    struct Message
    {
        TFormulaObject formula;
        const char* message;
    } messages[] = {
        {Formula(0x1111, "abc", "0.811", "", "8", "0.711"), "无法识别的数值!"},
        {Formula(0x11, "2011", "0.811", "", "8", "0.711"), "无效的表达式"}, // no style: nothing to compute
        {Constant(0x11, "10g0"), "Floating point division by zero"},
        {Constant(0x11, "10g(0-1)"), "Invalid floating point operation"},
    };
    for (Message& m : messages) {
        data = Inputs(2, 10, 1, 1, 10000, 1);
        data.A_暴雨强度_LSha = 123;
        ShowFormula(m.formula);
        EXPECT_EQ(ErrorOf([&] { CalcIntensity(m.formula, data, log, false); }), m.message);
        EXPECT_EQ(data.A_暴雨强度_LSha, 123);
        EXPECT_EQ(data.A_总雨水流量_ls, 0);
        EXPECT_EQ(log, "计算过程：\r\n");
    }
}

TEST(Intensity, IntervalExpressions)
{
    struct Case
    {
        const char* text;
        double P, t;
        const char* value;
    } cases[] = {
        {"0.5LGP+T", 5, 10, "10.34949"},                     // 0.5 × lg 5 + 10 = 10.349485
        {"0.5lgp+t", 5, 10, "10.34949"},                     // either case
        {"10LNP", 2, 10, "6.93148"},                         // 10 × ln 2 / ln 2.71828 = 6.9314765
        {"56.414+21.398LG(P-0.509)", 2.509, 10, "62.85544"}, // 56.414 + 21.398 × lg 2 = 62.855438
        {"2011", 2, 10, "2011"},
        {"0.71000", 2, 10, "0.71"},
    };
    for (const Case& c : cases) {
        std::string log = "x = ";
        EXPECT_EQ(EvalIntervalExpression(c.text, c.P, c.t, log), c.value) << c.text;
        EXPECT_EQ(log, std::string("x = ") + c.value + "\r\n");
    }
    std::string log;
    // Upper-casing makes the constant e an unknown "E".
    EXPECT_EQ(ErrorOf([&] { EvalIntervalExpression("eg2", 2, 10, log); }), "无法识别的数值!");
    // The coefficient stands directly before LG: "LG" already brings its own "*".
    EXPECT_EQ(ErrorOf([&] { EvalIntervalExpression("2*LGP", 2, 10, log); }), "Unbalanced stack or queue operation");
    EXPECT_EQ(log, "");
}

TEST(Intensity, IntervalVariablesWorkOnACopy)
{
    TFormulaObject current = Formula(0x1111, "2011", "0.811", "", "0.5LGP+T", "0.71000");
    current.id = "101";
    current.A_title = "总公式";
    current.A_source = "出处";
    current.A_condition = "P≥2";
    TFormulaObject work;
    std::string log;

    TFormulaObject& used = CalcIntervalVariables(current, work, 5, 10, log);

    EXPECT_EQ(&used, &work);
    EXPECT_EQ(log, "区间变量计算：\r\n"
                   "      167A = 2011 = 2011\r\n"
                   "      c = 0.811 = 0.811\r\n"
                   "      b = 0.5LGP+T = 10.34949\r\n"
                   "      n = 0.71000 = 0.71\r\n");
    EXPECT_EQ(work.b, "10.34949");
    EXPECT_EQ(work.n, "0.71");
    EXPECT_EQ(work.a1c, "");
    EXPECT_EQ(work.A_title, "总公式");
    EXPECT_EQ(work.A_condition, "P≥2");
    EXPECT_EQ(work.Formula_Type, 0x1111);
    EXPECT_EQ(current.b, "0.5LGP+T"); // the city's list keeps its texts for the next calculation

    // The computed copy is what gets typeset and computed.
    ShowFormula(work);
    EXPECT_EQ(work.A_显示公式, "q=2011(1+0.811lgP)/(t+10.34949)^0.71 (L/s.ha)");
}

TEST(Intensity, IntervalVariablesLeaveOtherFormulasAlone)
{
    std::string log;
    TFormulaObject work;
    work.a1 = "stale";

    // No P or T in any parameter: used as it stands, nothing written.
    TFormulaObject plain = Formula(0x1111, "2011", "0.811", "", "8", "0.711");
    EXPECT_EQ(&CalcIntervalVariables(plain, work, 5, 10, log), &plain);
    EXPECT_EQ(log, "");
    EXPECT_EQ(work.a1, "stale");

    // A whole formula given with "@" has P and t in its halves; "@" is no parameter to evaluate.
    TFormulaObject whole = Formula(0x1111, "@", "167*9.58*(1+0.846*lgP)", "(t+7)^0.656", "", "");
    EXPECT_EQ(&CalcIntervalVariables(whole, work, 5, 10, log), &whole);
    EXPECT_EQ(log, "");

    // c of "0" is neither logged nor evaluated; blank parameters are skipped.
    TFormulaObject zeroC = Formula(0x1111, "100LGP", "0", " ", "8", "0.7");
    TFormulaObject& used = CalcIntervalVariables(zeroC, work, 10, 10, log);
    EXPECT_EQ(&used, &work);
    EXPECT_EQ(log, "区间变量计算：\r\n"
                   "      167A = 100LGP = 100\r\n"
                   "      b = 8 = 8\r\n"
                   "      n = 0.7 = 0.7\r\n");
    EXPECT_EQ(work.c, "0");
    EXPECT_EQ(work.a1c, " ");
}

TEST(Intensity, AnIntensityThatIsNoPositiveNumberStopsTheCalculation)
{
    // A sign typed into a1 ("0-2011") turns q negative (-403.594 at P = 5, t = 10: the worked formula's
    // value with its sign changed); b = -10 at t = 10 makes the denominator 0, which the evaluator
    // divides into 0. Neither may size a pipe: the run stops naming formula, P, t and the value.
    struct Case
    {
        TFormulaObject formula;
        double P, t;
        std::vector<std::string> parts;
    } cases[] = {
        {Formula(0x1111, "0-2011", "0.811", "", "8", "0.711"),
         5,
         10,
         {"公式“q=0-2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)”", "P=5年", "t=10分钟", "暴雨强度为-403.594",
          "不是正数，无法计算"}},
        {Formula(0x1111, "2011", "0.811", "", "-10", "0.711"),
         2,
         10,
         {"公式“q=2011(1+0.811lgP)/(t-10)^0.711 (L/s.ha)”", "P=2年", "t=10分钟", "暴雨强度为0，"}},
        {Constant(0x22, "0"), 3, 20, {"公式“i=0/1 (mm/min)”", "P=3年", "t=20分钟", "暴雨强度为0，"}},
    };
    for (Case& c : cases) {
        TAllData data = Inputs(c.P, c.t, 1, 1, 10000, 1);
        data.A_暴雨强度_LSha = 123;
        std::string log = "计算过程：\r\n";
        ShowFormula(c.formula);
        const std::string message = ErrorOf([&] { CalcIntensity(c.formula, data, log, false); });
        for (const std::string& part : c.parts)
            EXPECT_NE(message.find(part), std::string::npos) << message << " lacks " << part;
        EXPECT_EQ(data.A_暴雨强度_LSha, 123);
        EXPECT_EQ(data.A_总雨水流量_ls, 0);
        EXPECT_EQ(log, "计算过程：\r\n");
    }
}
