// The catalogue check on small catalogues made here: a clean one passes, each planted fault is found.
#include "catalogue/CatalogueCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ombrix;

namespace {

TFormulaObject Formula(std::string id, std::string condition, std::string a1, std::string c, std::string b,
                       std::string n, std::int32_t type = 0x1111)
{
    TFormulaObject formula;
    formula.id = std::move(id);
    formula.Formula_Type = type;
    formula.A_title = condition.empty() ? "总公式" : condition;
    formula.A_condition = std::move(condition);
    formula.a1 = std::move(a1);
    formula.c = std::move(c);
    formula.b = std::move(b);
    formula.n = std::move(n);
    return formula;
}

CatalogueCity City(std::string province, std::string name, std::vector<TFormulaObject> formulas,
                   std::optional<AutoChoiceRow> row = std::nullopt)
{
    return CatalogueCity{std::move(province), std::move(name), std::move(formulas), row, {}};
}

/// Three cities in two provinces and two pipe materials, all sound.
CatalogueSnapshot SoundCatalogue()
{
    CatalogueSnapshot snapshot;
    // A city whose formula the user picks (the classic q = 2001(1+0.811lgP)/(t+8)^0.711).
    snapshot.cities.push_back(City("北京", "甲市", {Formula("1001", "", "2001", "0.811", "8", "0.711")}));
    // Pieces by duration, chosen by conditions, one of them in mm/min.
    snapshot.cities.push_back(City("北京", "乙区",
                                   {Formula("1002", "P≥2|P≤100|T≤5", "1558", "0.955", "5.551", "0.835"),
                                    Formula("1003", "P≥2|P≤100|T>5", "16.3", "0.96", "11.591", "0.902", 0x1122)},
                                   AutoChoiceRow{2, 1}));
    // A set of single-return-period formulas for interpolation.
    snapshot.cities.push_back(City("广东", "丙区(单一重现期)",
                                   {Formula("19001", "P=1", "6879.231", "0", "16.77", "0.934"),
                                    Formula("19002", "P=2", "10848.487", "0", "25.581", "0.931"),
                                    Formula("19003", "P=5", "14788.685", "0", "31.311", "0.928")},
                                   AutoChoiceRow{1, 2}));
    snapshot.pipes = {{"塑料管甲", "塑料管", "75|110|160", "70.4|103.6|152", "dn", 0.009},
                      {"混凝土管", "铸铁管", "300|400", "300|400", "d", 0.013}};
    snapshot.risers = {{"塑料管", "dn", "110×3.2", 12.8}, {"铸铁管", "DN", "100", 9.5}};
    return snapshot;
}

std::string AllFindings(const std::vector<CatalogueFinding>& findings)
{
    std::string text;
    for (const auto& finding : findings)
        text += FormatFinding(finding) + "\n";
    return text;
}

/// The findings that mention `needle`.
std::vector<CatalogueFinding> Matching(const std::vector<CatalogueFinding>& findings, const std::string& needle)
{
    std::vector<CatalogueFinding> result;
    std::copy_if(findings.begin(), findings.end(), std::back_inserter(result), [&](const CatalogueFinding& finding) {
        return FormatFinding(finding).find(needle) != std::string::npos;
    });
    return result;
}

TEST(CatalogueCheckTest, SoundCatalogueHasNoProblemAndCountsWhatItChecked)
{
    const CatalogueCheckReport report = CheckCatalogue(SoundCatalogue());
    EXPECT_TRUE(report.findings.empty()) << AllFindings(report.findings);
    EXPECT_EQ(report.formulas, 6);
    EXPECT_EQ(report.cities, 3);
    EXPECT_EQ(report.provinces, 2);
    EXPECT_EQ(CatalogueCheckSummary(report), "6 formulas, 3 cities, 2 provinces, 0 problems");
}

// Each case plants one fault in a city of its own and names what the finding must say.
struct PlantedFault
{
    const char* what;
    CatalogueCity city;
    const char* expected; ///< a part of the finding's line
};

void PrintTo(const PlantedFault& fault, std::ostream* out)
{
    *out << fault.what;
}

class PlantedFaultTest : public ::testing::TestWithParam<PlantedFault>
{
};

TEST_P(PlantedFaultTest, IsFoundWithItsPlace)
{
    CatalogueSnapshot snapshot = SoundCatalogue();
    snapshot.cities.push_back(GetParam().city);
    const CatalogueCheckReport report = CheckCatalogue(snapshot);
    ASSERT_FALSE(report.findings.empty()) << GetParam().what;
    const auto matching = Matching(report.findings, GetParam().expected);
    EXPECT_EQ(matching.size(), 1u) << GetParam().what << "\n" << AllFindings(report.findings);
    for (const auto& finding : report.findings)
        EXPECT_EQ(finding.place, GetParam().city.province + "/" + GetParam().city.city) << FormatFinding(finding);
    EXPECT_NE(CatalogueCheckSummary(report).find(std::to_string(report.findings.size()) + " problems"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, PlantedFaultTest,
    ::testing::Values(
        // A negative exponent makes q grow with t: one line for all its points, at the first one. (The
        // evaluator has no unary minus: a negative number is written as a difference.)
        PlantedFault{"rises with t", City("河北", "升", {Formula("3001", "", "100", "0.5", "5", "(0-0.5)")}),
                     "公式3001 P=1 t=6：q随t增大而增大"},
        // A negative C makes q fall with P.
        PlantedFault{"falls with P", City("河北", "降", {Formula("3002", "", "2000", "(0-0.3)", "8", "0.7")}),
                     "公式3002 P=2 t=5：q随P增大而减小"},
        PlantedFault{"negative", City("河北", "负", {Formula("3003", "", "(0-2000)", "0.8", "8", "0.7")}),
                     "公式3003 P=1 t=5：暴雨强度不是有限正数"},
        // P-dependent parameters are evaluated only where the conditions choose: listed, the text
        // keeps its "ln" and the evaluator cannot read it.
        PlantedFault{"interval formula listed",
                     City("广东", "列", {Formula("19101", "", "167*(56.414+21.398ln(P-0.509))", "0", "24.9", "0.93")}),
                     "公式19101 P=1 t=5：计算出错：无法识别的数值!"},
        // A log of zero at P = 1: the range a formula is defined on must be in its conditions.
        PlantedFault{
            "undefined at P=1",
            City("海南", "零", {Formula("21001", "P≤10", "1000", "0", "5+1lg(P-1)", "0.7")}, AutoChoiceRow{2, 7}),
            "公式21001 P=1 t=5：计算出错：Floating point division by zero"},
        PlantedFault{"conditions never hold",
                     City("河北", "空", {Formula("3004", "P>1000", "2000", "0.8", "8", "0.7")}, AutoChoiceRow{2, 8}),
                     "公式3004：条件在所查的P与t上从不成立"},
        PlantedFault{"condition not a number",
                     City("河北", "坏", {Formula("3005", "P≥二", "2000", "0.8", "8", "0.7")}, AutoChoiceRow{2, 9}),
                     "公式3005：条件无法读取"}));

TEST(CatalogueCheckTest, AutomaticChoiceReportsTheHolesOfItsStatedRange)
{
    CatalogueSnapshot snapshot;
    // P = 5 belongs to neither piece; P = 1 lies outside the stated range 2…100 and is no hole.
    snapshot.cities.push_back(City("湖南", "缝",
                                   {Formula("18001", "P≥2|P<5", "3424.84", "0.8185", "21.299", "0.8185"),
                                    Formula("18002", "P>5|P≤100", "3424.84", "0.8185", "21.299", "0.8185")},
                                   AutoChoiceRow{2, 1}));
    const CatalogueCheckReport report = CheckCatalogue(snapshot);
    ASSERT_EQ(report.findings.size(), 1u) << AllFindings(report.findings);
    EXPECT_EQ(FormatFinding(report.findings[0]),
              "[湖南/缝] P=5：自动选择：t=5～180min没有对应的公式（在公式条件所述范围之内）");
}

TEST(CatalogueCheckTest, AutomaticChoiceCoversLongDurationsOnlyWhereTheConditionsReachThem)
{
    CatalogueSnapshot snapshot;
    // The long piece starts after 180 min; its own points are tried up to its end, 1440 min.
    snapshot.cities.push_back(City("四川", "长",
                                   {Formula("23001", "T≤180", "50.752", "0.725", "33.808", "0.967", 0x1122),
                                    Formula("23002", "T>180|T≤1440", "12.587", "0.795", "18.319", "0.692", 0x1122)},
                                   AutoChoiceRow{2, 1}));
    const CatalogueCheckReport report = CheckCatalogue(snapshot);
    EXPECT_TRUE(report.findings.empty()) << AllFindings(report.findings);
    // The published pieces meet with a step up at 180 min: a notice, not a problem.
    ASSERT_FALSE(report.notices.empty());
    EXPECT_NE(FormatFinding(report.notices[0]).find("t=181：自动选择：q随t增大而增大"), std::string::npos)
        << FormatFinding(report.notices[0]);
    EXPECT_NE(FormatFinding(report.notices[0]).find("（公式23001→23002）"), std::string::npos);
}

TEST(CatalogueCheckTest, ReturnPeriodChoicesNeedOneAscendingPeriodPerFormula)
{
    const TFormulaObject P1 = Formula("19001", "P=1", "6879.231", "0", "16.77", "0.934");
    const TFormulaObject P2 = Formula("19002", "P=2", "10848.487", "0", "25.581", "0.931");
    const TFormulaObject P5 = Formula("19003", "P=5", "14788.685", "0", "31.311", "0.928");
    TFormulaObject P2StyleTwo = P2;
    P2StyleTwo.Formula_Type = 0x1211;
    P2StyleTwo.a1c = "0";
    P2StyleTwo.c.clear();
    const TFormulaObject General = Formula("19004", "P≥1|P≤10", "13290.6", "0.607", "39.12", "0.956");
    struct Case
    {
        int calcType;
        std::vector<TFormulaObject> formulas;
        const char* expected;
    } cases[] = {
        {1,
         {P1, P5, P2},
         "[广东/表] 公式19002 P=2：自动选择（插值法）：重现期P=2排在P=5之后，公式须按重现期从小到大排列"},
        {4, {P2, P1}, "[广东/表] 公式19001 P=1：自动选择（按重现期列表）：重现期P=1排在P=2之后"},
        {1,
         {P1, P2StyleTwo, P5},
         "[广东/表] 公式19002：自动选择（插值法）：只有A1(1+C·lgP)/(t+b)^n形式（类型0x100）的公式可以插值"},
        {1, {P1, General}, "[广东/表] 公式19004：自动选择（插值法）：每个公式须恰有一个条件P=重现期，现为“P≥1|P≤10”"},
        // A list city whose formulas state ranges would never be tried at any return period.
        {4, {General}, "[广东/表] 公式19004：自动选择（按重现期列表）：每个公式须恰有一个条件P=重现期"},
    };
    for (const auto& c : cases) {
        CatalogueSnapshot snapshot;
        snapshot.cities.push_back(City("广东", "表", c.formulas, AutoChoiceRow{c.calcType, 1}));
        const CatalogueCheckReport report = CheckCatalogue(snapshot);
        EXPECT_EQ(Matching(report.findings, c.expected).size(), 1u) << c.expected << "\n"
                                                                    << AllFindings(report.findings);
    }
    // In order, one period each, the style that mixes: sound for both.
    for (const int calcType : {1, 4}) {
        CatalogueSnapshot snapshot;
        snapshot.cities.push_back(City("广东", "表", {P1, P2, P5}, AutoChoiceRow{calcType, 1}));
        EXPECT_TRUE(CheckCatalogue(snapshot).findings.empty()) << calcType;
    }
}

TEST(CatalogueCheckTest, InterpolationMustStayBetweenTheNeighbours)
{
    CatalogueSnapshot snapshot;
    // At t = 95: q(P=1) = 100/(100)^0 = 100 and q(P=3) = 10000/(95+5)^1 = 100, but half-way the linear
    // parameters give 5050/(100)^0.5 = 505.
    snapshot.cities.push_back(City(
        "广东", "插", {Formula("19201", "P=1", "100", "0", "5", "0"), Formula("19202", "P=3", "10000", "0", "5", "1")},
        AutoChoiceRow{1, 1}));
    const CatalogueCheckReport report = CheckCatalogue(snapshot);
    const auto matching = Matching(report.findings, "插值结果");
    ASSERT_EQ(matching.size(), 1u) << AllFindings(report.findings);
    EXPECT_EQ(matching[0].P, 2.0);
    EXPECT_NE(FormatFinding(matching[0]).find("不在相邻重现期P=1"), std::string::npos) << FormatFinding(matching[0]);
}

TEST(CatalogueCheckTest, FormulasLeftByTheMainFormulaOptionAreComputedAsTheyStand)
{
    CatalogueSnapshot snapshot;
    // An interval formula whose n holds no P survives "总公式优先" and is then computed as written.
    CatalogueCity city =
        City("广东", "总",
             {Formula("19301", "P≥1|P≤100", "167*(56.414+21.398ln(P-0.509))", "0", "24.898+4.496ln(P-0.836)", "0.934")},
             AutoChoiceRow{2, 1});
    city.mainFormulasOnly = city.formulas;
    snapshot.cities.push_back(city);
    const CatalogueCheckReport report = CheckCatalogue(snapshot);
    ASSERT_EQ(report.findings.size(), 1u) << AllFindings(report.findings);
    EXPECT_NE(FormatFinding(report.findings[0]).find("公式19301 P=1 t=5：总公式优先（按列表公式原样计算）：计算出错"),
              std::string::npos)
        << FormatFinding(report.findings[0]);
}

TEST(CatalogueCheckTest, PipeTablesAreChecked)
{
    CatalogueSnapshot snapshot;
    snapshot.pipes = {{"甲", "塑料管", "75|110|160", "70.4|103.6", "dn", 0.009},
                      {"乙", "玻璃钢管", "300|200", "300|200", "d", 0.5},
                      {"丙", "钢管", "80|x", "80.9|106.3", "DN", 0.012}};
    snapshot.risers = {{"石管", "DN", "100", 9.5}, {"铸铁管", "DN", "100", 0}};
    const std::string text = AllFindings(CheckCatalogue(snapshot).findings);
    EXPECT_EQ(text, "[pipe/甲]：3个公称直径对应2个计算内径\n"
                    "[pipe/乙]：管材类别“玻璃钢管”不是塑料管、钢管或铸铁管\n"
                    "[pipe/乙]：公称直径200排在300之后，没有逐个增大\n"
                    "[pipe/乙]：计算内径200排在300之后，没有逐个增大\n"
                    "[pipe/乙]：粗糙系数0.5不在0.008～0.02之间\n"
                    "[pipe/丙]：公称直径“x”不是正数\n"
                    "[pipe/丙]：1个公称直径对应2个计算内径\n"
                    "[Table_G/石管 DN100]：立管类别“石管”不是塑料管、钢管或铸铁管\n"
                    "[Table_G/铸铁管 DN100]：泄流量0不是正数\n");
}

} // namespace
