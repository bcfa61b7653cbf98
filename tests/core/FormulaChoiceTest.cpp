// Choice of a city's formula by P and t: conditions, table lookup with fall-back, interpolation.
#include "catalogue/FormulaChoice.h"
#include "Error.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace ombrix;

namespace {

/// A style-one formula in L/s·ha with the common logarithm.
TFormulaObject Styled(std::string condition, std::string a1, std::string c, std::string b, std::string n)
{
    TFormulaObject formula;
    formula.Formula_Type = 0x1111;
    formula.A_title = condition.empty() ? "总公式" : condition;
    formula.A_condition = std::move(condition);
    formula.a1 = std::move(a1);
    formula.c = std::move(c);
    formula.b = std::move(b);
    formula.n = std::move(n);
    formula.A_source = "出处";
    return formula;
}

/// Formulas for P = 2, 3, 5 and 10 in ascending order, as interpolation cities publish them.
std::vector<TFormulaObject> ReturnPeriodSet()
{
    return {
        Styled("P=2", "1000", "0.1", "5", "0.6"),
        Styled("P=3", "1100", "0.2", "6", "0.62"),
        Styled("P=5", "1300", "0.3", "8", "0.66"),
        Styled("P=10", "1600", "0.4", "10", "0.70"),
    };
}

template <typename Action> std::string ErrorOf(Action action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

class FormulaChoiceTest : public ::testing::Test
{
protected:
    FormulaChoiceTest()
    {
        data.Province = "湖南";
        data.City = "测试市";
        data.A_流量校正系数 = 1;
        data.A_综合径流系数 = 0.9;
        data.A_汇水面积 = 2000;
        data.A_管道数量 = 1;
    }

    void SetPT(double P, double t)
    {
        data.A_重现期 = P;
        data.A_降雨历时 = t;
    }

    TAllData data;
    std::string log = "计算过程：\r\n";
    TFormulaObject work;
    // Marks where the two-column lines are padded and to which width.
    CalculationContext context{data, log, work, false, [](const std::string& text, int width) {
                                   return text + "<" + std::to_string(width) + ">";
                               }};
};

} // namespace

TEST(FormulaConditions, OperatorsLettersAndLists)
{
    struct Case
    {
        const char* conditions;
        double P, t;
        bool holds;
    } cases[] = {
        {"P≤10", 10, 60, true},
        {"P≤10", 10.5, 60, false},
        {"P>10", 10, 60, false},
        {"P>10", 10.5, 60, true},
        {"P≥2", 2, 60, true},
        {"P≥2", 1.99, 60, false},
        {"P<10", 9.99, 60, true},
        {"P<10", 10, 60, false},
        {"P=5", 5.0, 60, true},
        {"P=5.0", 5, 60, true},
        {"P=5", 5.5, 60, false},
        {"T=10", 2, 10, true},
        {"T>10", 2, 10, false},
        {"T≥10", 2, 10, true},
        {"T<5", 2, 4, true},
        {"T≤120", 2, 120.5, false},
        {"P≥2|T≤120", 2, 120, true},  // both hold
        {"P≥2|T≤120", 2, 121, false}, // only one holds
        {"P≥2|T≤120", 1, 60, false},
        {"p=5", 5, 60, true},
        {"t<5", 2, 4, true},
        {" p≥2 | t≤120 ", 3, 60, true}, // either case, blanks
        {"", 1, 1, true},
        {"   ", 1, 1, true},  // no conditions always hold
        {"X=5", 5, 5, false}, // no known operator
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConditionsHold(c.conditions, c.P, c.t), c.holds) << c.conditions << " P=" << c.P << " t=" << c.t;
}

TEST(FormulaConditions, ANumberThatDoesNotReadIsAnError)
{
    for (const char* conditions : {"P=abc", "P≥", "P=5|", "P=5|T<1,5"}) {
        const std::string message = ErrorOf([&] { ConditionsHold(conditions, 5, 10); });
        EXPECT_NE(message.find("不是数值"), std::string::npos) << conditions << ": " << message;
    }
    EXPECT_EQ(ConditionNumber("P≥2.5"), 2.5);
    EXPECT_EQ(ConditionNumber("t≤120"), 120);
}

TEST(FormulaConditions, FirstFormulaWhoseConditionsHoldWins)
{
    std::vector<TFormulaObject> formulas = {Styled("P≤10", "2000", "0.5", "8", "0.7"),
                                            Styled("P>10", "3000", "0.5", "8", "0.7")};
    EXPECT_EQ(FindFormulaByCondition(formulas, 10, 60), 0);
    EXPECT_EQ(FindFormulaByCondition(formulas, 10.5, 60), 1);

    // An empty condition list wins wherever it stands first.
    formulas.insert(formulas.begin() + 1, Styled("", "2500", "0.5", "8", "0.7"));
    EXPECT_EQ(FindFormulaByCondition(formulas, 10.5, 60), 1);
    EXPECT_EQ(FindFormulaByCondition(formulas, 5, 60), 0);

    const std::vector<TFormulaObject> none = {Styled("P≥2|T≤120", "2000", "0.5", "8", "0.7")};
    EXPECT_EQ(FindFormulaByCondition(none, 2, 121), -1);
    EXPECT_EQ(FindFormulaByCondition({}, 2, 10), -1);
}

TEST_F(FormulaChoiceTest, ByConditionShowsAndComputesTheChosenFormula)
{
    std::vector<TFormulaObject> formulas = {Styled("P≤10", "2000", "0", "8", "0.7"),
                                            Styled("P>10", "3000", "0", "8", "0.7")};
    SetPT(10.5, 10);
    const FormulaChoiceResult result = ChooseAndCalculate(formulas, AutoChoiceRow{2, 0}, nullptr, {}, context);

    EXPECT_EQ(result.kind, FormulaChoiceKind::ByCondition);
    EXPECT_EQ(result.selectedIndex, 1);
    EXPECT_FALSE(result.selectAutomaticEntry);
    EXPECT_TRUE(result.automaticEntryText.empty()); // the entry keeps its text
    EXPECT_EQ(result.currentFormula, &formulas[1]);
    ASSERT_TRUE(result.texts);
    EXPECT_EQ(result.texts->numerator, "3000");
    EXPECT_FALSE(result.hideFormulaLabels);
    EXPECT_TRUE(result.intensityComputed);
    // 3000/(10+8)^0.7 = 3000/7.562942 = 396.6711 (18^0.7 = e^(0.7 × 2.890372) = e^2.023260 = 7.562942)
    EXPECT_NEAR(data.A_暴雨强度_LSha, 3000 / 7.562942, 1e-3);
    EXPECT_EQ(log, "计算过程：\r\n"
                   "暴雨强度公式：\r\n"
                   "      q=3000/(t+8)^0.7 (L/s.ha)\r\n"
                   "      公式出处：出处\r\n"
                   "      适用条件：P>10\r\n");
}

TEST_F(FormulaChoiceTest, ByConditionEvaluatesIntervalVariablesIntoTheWorkFormula)
{
    std::vector<TFormulaObject> formulas = {Styled("P≥2|T≤120", "2011", "0.811", "0.5LGP+T", "0.711")};
    SetPT(5, 10);
    const FormulaChoiceResult result = ChooseAndCalculate(formulas, AutoChoiceRow{4, 0}, nullptr, {}, context);

    EXPECT_EQ(result.selectedIndex, 0);
    EXPECT_EQ(result.currentFormula, &work);
    EXPECT_EQ(work.b, "10.34949");
    EXPECT_EQ(formulas[0].b, "0.5LGP+T");
    EXPECT_EQ(log.find("计算过程：\r\n区间变量计算：\r\n"), 0u);
    EXPECT_NE(log.find("      b = 0.5LGP+T = 10.34949\r\n      n = 0.711 = 0.711\r\n暴雨强度公式：\r\n"
                       "      q=2011(1+0.811lgP)/(t+10.34949)^0.711 (L/s.ha)\r\n"),
              std::string::npos);
}

TEST_F(FormulaChoiceTest, NoFormulaEmptiesTheTextAndSaysSo)
{
    std::vector<TFormulaObject> formulas = {Styled("P≥2|T≤120", "2000", "0", "8", "0.7")};
    SetPT(2, 121);
    data.A_暴雨强度_LSha = 55;
    const FormulaChoiceResult result = ChooseAndCalculate(formulas, AutoChoiceRow{2, 0}, nullptr, {}, context);

    EXPECT_EQ(result.kind, FormulaChoiceKind::NoFormula);
    EXPECT_EQ(result.currentFormula, nullptr);
    EXPECT_TRUE(result.selectAutomaticEntry);
    EXPECT_EQ(result.automaticEntryText, "没有对应的公式");
    EXPECT_TRUE(result.hideFormulaLabels);
    EXPECT_EQ(result.panelCaption, "没有对应的公式");
    EXPECT_FALSE(result.intensityComputed);
    EXPECT_EQ(log, "");
    EXPECT_EQ(data.A_暴雨强度_LSha, 55);
}

TEST_F(FormulaChoiceTest, TableLookupTruncatesPAndTAndConvertsTheUnit)
{
    std::vector<TFormulaObject> formulas = {Styled("P≤10", "2000", "0", "8", "0.7")};
    formulas[0].A_source = " 某市暴雨强度表 ";
    formulas[0].A_Area = "市区";
    std::vector<std::tuple<int, int, int>> queries;
    const TableLookupFunction lookup = [&](int id, int years, int minutes) -> std::optional<TableIntensity> {
        queries.emplace_back(id, years, minutes);
        return TableIntensity{0x22, 1.5}; // mm/min
    };
    SetPT(2.9, 10.5);
    const FormulaChoiceResult result = ChooseAndCalculate(formulas, AutoChoiceRow{3, 7}, nullptr, lookup, context);

    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0], std::make_tuple(7, 2, 10));
    // 1.5 mm/min ÷ 0.006 = 250 L/s·ha; Q = 1 × 0.9 × 250 × 2000 / 10000 = 45 L/s
    EXPECT_EQ(result.kind, FormulaChoiceKind::TableLookup);
    EXPECT_DOUBLE_EQ(data.A_暴雨强度_LSha, 250);
    EXPECT_DOUBLE_EQ(data.A_暴雨强度_MmMin, 1.5);
    EXPECT_DOUBLE_EQ(data.A_暴雨强度_MmH, 90);
    EXPECT_DOUBLE_EQ(data.A_总雨水流量_ls, 45);
    EXPECT_DOUBLE_EQ(data.A_雨水流量_ls, 45);
    EXPECT_EQ(result.currentFormula, &formulas[0]);
    EXPECT_TRUE(result.selectAutomaticEntry);
    EXPECT_EQ(result.automaticEntryText, "直接查表");
    EXPECT_TRUE(result.hideFormulaLabels);
    EXPECT_EQ(result.panelCaption, "q = 250 (L/s.ha)");
    EXPECT_FALSE(result.texts);
    EXPECT_EQ(log, "计算过程：\r\n"
                   "依据重现期P=2.9年，降雨历时t=10.5分钟进行数据库查询……\r\n"
                   "在数据库中查询到湖南-测试市暴雨强度：250 (L/s.ha)\r\n"
                   "数据出处：某市暴雨强度表\r\n"
                   "适用地区：市区\r\n"
                   "其中：\r\n"
                   "      重现期         P = 2.9年<220>  降雨历时 t = 10.5分钟\r\n"
                   "      流量校正系数k = 1<220>汇水面积 F = 2000m2 \r\n"
                   "      综合径流系数ψ = 0.9 \r\n"
                   "计算 ： \r\n"
                   "      暴雨强度q = 250(L/S.ha)\r\n"
                   "      雨水流量Q = K*ψ*q*F/10000\r\n"
                   "      =1*0.9*250*2000/10000\r\n"
                   "      =45(L/s)\r\n");
}

TEST_F(FormulaChoiceTest, TableUnitsAndRoundedFlowLine)
{
    struct Case
    {
        int type;
        double storm;
        double q;
    } cases[] = {
        {0x30, 90, 250},            // mm/h: 90 ÷ 0.006 ÷ 60
        {0x32, 90, 250},            // only the unit bits count
        {0x10, 187.3456, 187.3456}, // L/s·ha as it is
        {0x00, 187.3456, 187.3456}, // no unit bits: as it is
    };
    for (const Case& c : cases) {
        log.clear();
        SetPT(5, 10);
        const TableLookupFunction lookup = [&](int, int, int) {
            return std::optional<TableIntensity>({c.type, c.storm});
        };
        std::vector<TFormulaObject> none;
        LookupIntensityTable(none, AutoChoiceRow{3, 1}, lookup, context);
        EXPECT_NEAR(data.A_暴雨强度_LSha, c.q, 1e-9) << c.type;
    }
    // q is written rounded to 3 decimals and Q computed from the rounded q:
    // 0.9 × 187.346 × 2000 / 10000 = 33.72228 → 33.72. Without formulas there is no source line.
    EXPECT_NE(log.find("暴雨强度：187.3456 (L/s.ha)\r\n其中：\r\n"), std::string::npos);
    EXPECT_NE(log.find("      暴雨强度q = 187.346(L/S.ha)\r\n"), std::string::npos);
    EXPECT_NE(log.find("      =1*0.9*187.346*2000/10000\r\n      =33.72(L/s)\r\n"), std::string::npos);
}

TEST_F(FormulaChoiceTest, TableWithoutValueFallsBackToTheConditions)
{
    std::vector<TFormulaObject> formulas = {Styled("P≤10", "2000", "0", "8", "0.7"),
                                            Styled("P>10", "3000", "0", "8", "0.7")};
    const TableLookupFunction nothing = [](int, int, int) { return std::optional<TableIntensity>(); };
    SetPT(20, 10);
    FormulaChoiceResult result = ChooseAndCalculate(formulas, AutoChoiceRow{3, 7}, nullptr, nothing, context);

    EXPECT_EQ(result.kind, FormulaChoiceKind::ByCondition);
    EXPECT_EQ(result.selectedIndex, 1);
    EXPECT_EQ(log.find("计算过程：\r\n"
                       "依据重现期P=20年，降雨历时t=10分钟进行数据库查询……\r\n"
                       "没有在数据库中查询到湖南-测试市对应暴雨强度,按公式计算\r\n"
                       "暴雨强度公式：\r\n"
                       "      q=3000/(t+8)^0.7 (L/s.ha)\r\n"),
              0u);

    // No callback at all is no table value either; nothing holding ends as no formula.
    std::vector<TFormulaObject> none = {Styled("P>100", "2000", "0", "8", "0.7")};
    log = "计算过程：\r\n";
    result = ChooseAndCalculate(none, AutoChoiceRow{3, 7}, nullptr, {}, context);
    EXPECT_EQ(result.kind, FormulaChoiceKind::NoFormula);
    EXPECT_EQ(log, "");
}

TEST_F(FormulaChoiceTest, InterpolationBetweenAndBeyondReturnPeriods)
{
    struct Case
    {
        double P;
        FormulaChoiceKind kind;
        int selectedIndex;
        const char *a1, *c, *b, *n;
        const char* entry;
    } cases[] = {
        {3, FormulaChoiceKind::ByCondition, 1, "1100", "0.2", "6", "0.62", ""},
        // between 3 and 5: a1 = 1100 + (1300 − 1100)/2 × 1 = 1200, b = 6 + 2/2 = 7, n = 0.62 + 0.04/2 = 0.64
        {4, FormulaChoiceKind::Interpolated, -1, "1200", "0.2", "7", "0.64", "插值法公式 P=4"},
        // below 2: along 2–3, a1 = 1000 + 100 × (1 − 2) = 900, b = 5 − 1 = 4, n = 0.6 − 0.02 = 0.58
        {1, FormulaChoiceKind::Interpolated, -1, "900", "0.1", "4", "0.58", "插值法公式 P=1"},
        // above 10: along 5–10, a1 = 1300 + 300/5 × 15 = 2200, b = 8 + 2/5 × 15 = 14, n = 0.66 + 0.04/5 × 15 = 0.78
        {20, FormulaChoiceKind::Interpolated, -1, "2200", "0.3", "14", "0.78", "插值法公式 P=20"},
        // a fraction: between 3 and 5 at 3.3, n = 0.62 + 0.02 × 0.3 = 0.626, a1 = 1100 + 100 × 0.3 = 1130
        {3.3, FormulaChoiceKind::Interpolated, -1, "1130", "0.2", "6.3", "0.626", "插值法公式 P=3.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.P);
        std::vector<TFormulaObject> formulas = ReturnPeriodSet();
        log = "计算过程：\r\n";
        SetPT(c.P, 10);
        const FormulaChoiceResult result = ChooseAndCalculate(formulas, AutoChoiceRow{1, 0}, nullptr, {}, context);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.selectedIndex, c.selectedIndex);
        EXPECT_EQ(result.automaticEntryText, c.entry);
        EXPECT_EQ(result.selectAutomaticEntry, c.kind == FormulaChoiceKind::Interpolated);
        ASSERT_NE(result.currentFormula, nullptr);
        const TFormulaObject& used = *result.currentFormula;
        EXPECT_EQ(used.a1, c.a1);
        EXPECT_EQ(used.c, c.c);
        EXPECT_EQ(used.b, c.b);
        EXPECT_EQ(used.n, c.n);
        const bool interpolated = c.kind == FormulaChoiceKind::Interpolated;
        EXPECT_EQ(log.find("公式重现期没有符合要求的，用插值法确定公式") != std::string::npos, interpolated);
        if (interpolated) {
            EXPECT_EQ(&used, &work);
            EXPECT_EQ("插值法公式 " + used.A_title, c.entry);
            EXPECT_EQ(used.A_condition, used.A_title);
            EXPECT_EQ(used.A_source, "出处");
        }
    }

    // The whole text and value at P = 4, t = 10: 1200(1 + 0.2 lg 4)/(10 + 7)^0.64
    //   lg 4 = 0.602060; 1 + 0.120412 = 1.120412; × 1200 = 1344.494
    //   17^0.64 = e^(0.64 × 2.833213) = e^1.813256 = 6.130361; q = 219.3167 L/s·ha
    std::vector<TFormulaObject> formulas = ReturnPeriodSet();
    log = "计算过程：\r\n";
    SetPT(4, 10);
    ChooseAndCalculate(formulas, AutoChoiceRow{1, 0}, nullptr, {}, context);
    EXPECT_NEAR(data.A_暴雨强度_LSha, 219.3167, 1e-4);
    EXPECT_EQ(log, "计算过程：\r\n"
                   "公式重现期没有符合要求的，用插值法确定公式\r\n"
                   "暴雨强度公式：\r\n"
                   "      q=1200(1+0.2lgP)/(t+7)^0.64 (L/s.ha)\r\n"
                   "      公式出处：出处\r\n"
                   "      适用条件：P=4\r\n");
    EXPECT_EQ(formulas[1].a1, "1100"); // the neighbours are not touched
}

TEST_F(FormulaChoiceTest, InterpolationFailuresAreClearErrors)
{
    SetPT(4, 10);
    std::vector<TFormulaObject> formulas = ReturnPeriodSet();
    formulas[2].a1 = "1300*LGP";
    EXPECT_NE(ErrorOf([&] {
                  ChooseAndCalculate(formulas, AutoChoiceRow{1, 0}, nullptr, {}, context);
              }).find("1300*LGP"),
              std::string::npos);

    // Two end-segment neighbours with the same return period: no division by zero.
    formulas = ReturnPeriodSet();
    formulas[2].A_condition = "P=10";
    SetPT(20, 10);
    work.a1 = "before";
    const std::string samePeriod = ErrorOf([&] {
        ChooseAndCalculate(formulas, AutoChoiceRow{1, 0}, nullptr, {}, context);
    });
    EXPECT_NE(samePeriod.find("重现期相同"), std::string::npos) << samePeriod;
    EXPECT_EQ(work.a1, "before");

    // Fewer than two formulas when none holds.
    formulas = {Styled("P=2", "1000", "0.1", "5", "0.6")};
    EXPECT_NE(ErrorOf([&] {
                  ChooseAndCalculate(formulas, AutoChoiceRow{1, 0}, nullptr, {}, context);
              }).find("至少需要两个公式"),
              std::string::npos);
    formulas.clear();
    EXPECT_NE(ErrorOf([&] {
                  ChooseAndCalculate(formulas, AutoChoiceRow{1, 0}, nullptr, {}, context);
              }).find("至少需要两个公式"),
              std::string::npos);

    // The return period of a formula is its whole condition text from the third character on, so a
    // formula with a second condition cannot take part in an interpolation.
    formulas = {Styled("P=2|T≤120", "1000", "0.1", "5", "0.6"), Styled("P=3", "1100", "0.2", "6", "0.62")};
    SetPT(2, 150);
    EXPECT_NE(ErrorOf([&] {
                  ChooseAndCalculate(formulas, AutoChoiceRow{1, 0}, nullptr, {}, context);
              }).find("不是数值"),
              std::string::npos);

    // P on a return period whose own condition does not hold: nothing to interpolate, no formula.
    formulas = {Styled("P>2", "1000", "0.1", "5", "0.6"), Styled("P>3", "1100", "0.2", "6", "0.62")};
    SetPT(2, 10);
    log = "计算过程：\r\n";
    const FormulaChoiceResult result = ChooseAndCalculate(formulas, AutoChoiceRow{1, 0}, nullptr, {}, context);
    EXPECT_EQ(result.kind, FormulaChoiceKind::NoFormula);
    EXPECT_EQ(result.automaticEntryText, "没有对应的公式");
    EXPECT_EQ(log, "");
}

TEST_F(FormulaChoiceTest, ListedFormulaAndUnknownCalculationType)
{
    std::vector<TFormulaObject> formulas = {Styled("P≤10", "2000", "0", "8", "0.7"),
                                            Styled("P>10", "3000", "0", "8", "0.7")};
    SetPT(20, 10);
    // Without an automatic-choice row the picked formula is used whatever its conditions say.
    FormulaChoiceResult result = ChooseAndCalculate(formulas, std::nullopt, &formulas[0], {}, context);
    EXPECT_EQ(result.kind, FormulaChoiceKind::Listed);
    EXPECT_EQ(result.currentFormula, &formulas[0]);
    EXPECT_EQ(result.selectedIndex, -1); // the user's own selection stands
    EXPECT_NEAR(data.A_暴雨强度_LSha, 2000 / 7.562942, 1e-3);

    // A calculation type without a method: no formula, nothing computed, nothing written.
    log = "计算过程：\r\n";
    data.A_暴雨强度_LSha = 1;
    result = ChooseAndCalculate(formulas, AutoChoiceRow{9, 0}, nullptr, {}, context);
    EXPECT_EQ(result.kind, FormulaChoiceKind::None);
    EXPECT_EQ(result.currentFormula, nullptr);
    EXPECT_FALSE(result.intensityComputed);
    EXPECT_EQ(log, "计算过程：\r\n");
    EXPECT_EQ(data.A_暴雨强度_LSha, 1);
}

TEST(ComputeIntensity, OneCallFromFormulaSetToIntensity)
{
    IntensityRequest request;
    request.formulas = {Styled("P≤10", "2011", "0.811", "8", "0.711")};
    request.P = 2;
    request.t = 10;
    // The worked formula of IntensityTest: 320.4652 L/s·ha, 1.922791 mm/min, 115.3675 mm/h.
    IntensityAnswer answer = ComputeIntensity(request);
    EXPECT_EQ(answer.kind, FormulaChoiceKind::Listed);
    EXPECT_TRUE(answer.computed);
    EXPECT_NEAR(answer.qLsHa, 320.4652, 1e-4);
    EXPECT_NEAR(answer.qMmMin, 1.922791, 1e-6);
    EXPECT_NEAR(answer.qMmH, 115.3675, 1e-4);
    EXPECT_NEAR(answer.flowLs, 320.4652, 1e-4); // one hectare, k = ψ = 1
    EXPECT_EQ(answer.displayText, "q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)");
    EXPECT_EQ(answer.calcProcessText.find("计算过程：\r\n暴雨强度公式：\r\n"), 0u);
    EXPECT_EQ(answer.formula.a1, "2011");

    request.listedIndex = 1;
    EXPECT_NE(ErrorOf([&] { ComputeIntensity(request); }).find("没有第2个公式"), std::string::npos);

    request.row = AutoChoiceRow{3, 5};
    request.province = "湖南";
    request.city = "测试市";
    request.lookup = [](int, int, int) { return std::optional<TableIntensity>({0x20, 1.5}); };
    answer = ComputeIntensity(request);
    EXPECT_EQ(answer.kind, FormulaChoiceKind::TableLookup);
    EXPECT_DOUBLE_EQ(answer.qLsHa, 250);
    EXPECT_EQ(answer.entryText, "直接查表");
    EXPECT_EQ(answer.displayText, "");
    EXPECT_NE(answer.calcProcessText.find("在数据库中查询到湖南-测试市暴雨强度：250 (L/s.ha)"), std::string::npos);

    request.row = AutoChoiceRow{2, 0};
    request.P = 20;
    answer = ComputeIntensity(request);
    EXPECT_EQ(answer.kind, FormulaChoiceKind::NoFormula);
    EXPECT_FALSE(answer.computed);
    EXPECT_EQ(answer.qLsHa, 0);
    EXPECT_EQ(answer.entryText, "没有对应的公式");
    EXPECT_EQ(answer.calcProcessText, "");
}

TEST_F(FormulaChoiceTest, ATableValueThatIsNoPositiveNumberStopsTheCalculation)
{
    std::vector<TFormulaObject> formulas = {Styled("P≤10", "2000", "0", "8", "0.7")};
    const TableLookupFunction lookup = [](int, int, int) -> std::optional<TableIntensity> {
        return TableIntensity{0x10, -4};
    };
    SetPT(2, 10);
    EXPECT_EQ(ErrorOf([&] {
                  ChooseAndCalculate(formulas, AutoChoiceRow{3, 7}, nullptr, lookup, context);
              }),
              "数据库中湖南-测试市的暴雨强度表值在重现期P=2年、降雨历时t=10分钟时算出的暴雨强度为-4，不是正数，"
              "无法计算。");
    EXPECT_EQ(data.A_暴雨强度_LSha, 0);
}

TEST(FormulaConditions, AnErrorRepeatsOnlyTheStartOfALongCondition)
{
    // A 130 000-character condition that does not read: the message stays short enough to show.
    const std::string condition = "P≥" + std::string(130000, 'X');
    const std::string message = ErrorOf([&] { ConditionsHold(condition, 2, 10); });
    EXPECT_LT(message.size(), 400u);
    EXPECT_NE(message.find("P≥" + std::string(58, 'X') + "…"), std::string::npos) << message;
}
