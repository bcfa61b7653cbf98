// Intensities of real cities from the shipped catalogue, against hand computations from the published
// parameters: they catch a mistyped coefficient, a wrong unit or form, and a wrong choice of piece.
#include "FormulaFixtures.h"
#include "catalogue/CatalogueCheck.h"
#include "catalogue/CatalogueStats.h"
#include "catalogue/FormulaChoice.h"
#include "catalogue/FormulaDatabase.h"
#include "storage/Database.h"
#include "storage/Resources.h"
#include "storage/TempDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace ombrix;

namespace {

/// The shipped database as the program opens it: a temporary copy of the resource, deleted afterwards.
class ShippedCatalogue : public ::testing::Test
{
protected:
    ShippedCatalogue() : file_(FindResource("STORM")), db_(Database::Open(file_.Path(), CatalogueKeyHex())) {}

    /// q in L/s·ha for P and t from the city's formulas, chosen as the main window chooses: the first
    /// listed formula, or the city's automatic choice.
    IntensityAnswer Intensity(const std::string& province, const std::string& city, double P, double t)
    {
        FormulaDatabase catalogue(db_);
        IntensityRequest request;
        request.province = province;
        request.city = city;
        request.formulas = catalogue.Formulas(city, province);
        request.row = catalogue.AutomaticChoice({province, city});
        request.P = P;
        request.t = t;
        return ComputeIntensity(request);
    }

    TempDatabaseFile file_;
    Database db_;
};

struct PinnedIntensity
{
    const char* province;
    const char* city;
    double P;
    double t;
    double q;                 ///< L/s·ha, computed by hand (the computation is written beside each case)
    double tolerance;         ///< relative
    const char* formulaShown; ///< a part of the display text of the formula used
};

// Tolerances: 1e-9 where the program computes the published formula exactly as written; 5e-5 where it
// first evaluates P-dependent parameters and keeps them with five decimals ("###0.#####"; n off by
// up to 5e-6 moves q by 5e-6·ln(t+b), about 2e-5) and takes ln with e = 2.71828; 1e-6 where a whole
// formula writes ln 10 as 2.302585.
const PinnedIntensity Cases[] = {
    // 北京Ⅱ区, t > 5 min piece (DB11/T 969-2016): q = 1602(1+1.037·lg3)/(10+11.593)^0.681
    //   = 1602 × 1.494775 / 21.593^0.681 = 2394.63 / 8.103397 = 295.5093
    {"北京", "北京Ⅱ区", 3, 10, 295.50927717936, 1e-9, "q=1602(1+1.037lgP)/(t+11.593)^0.681"},
    // 北京Ⅱ区, t ≤ 5 min piece: q = 591(1+0.893·lg3)/(5+1.859)^0.436
    //   = 591 × 1.426069 / 6.859^0.436 = 842.806 / 2.315313 = 364.0143
    {"北京", "北京Ⅱ区", 3, 5, 364.014258612032, 1e-9, "q=591(1+0.893lgP)/(t+1.859)^0.436"},
    // 南京江南, mm/min (宁水运管〔2024〕32号): i = 16.696(1+0.954·lg5)/(20+18.825)^0.751
    //   = 16.696 × 1.666817 / 38.825^0.751 = 27.82918 / 15.61071 = 1.782698 mm/min; q = i × 10000/60
    {"江苏", "南京江南", 5, 20, 297.11631304262, 1e-9, "i=16.696(1+0.954lgP)/(t+18.825)^0.751 (mm/min)"},
    // 广州中心城区, interval piece 1 ≤ P < 10 (2021 revision): A = 56.414 + 21.398·ln(2−0.509) = 64.96137,
    //   b = 24.898 + 4.496·ln(2−0.836) = 25.58077, n = 0.934 − 0.004·ln(2−0.099) = 0.931430;
    //   q = 167 × 64.96137 / (10+25.58077)^0.931430 = 10848.548 / 27.85154 = 389.5133
    {"广东", "广州中心城区", 2, 10, 389.513348061, 5e-5, "q=10848.5"},
    // 深圳西部流域, interval piece 10 ≤ P ≤ 100 (2024): A = 42.13 − 4.684·ln(50−6.737) = 24.48398,
    //   b = 30.239 − 3.067·ln(50−4.527) = 18.53190, n = 0.848 − 0.068·ln(50−3.422) = 0.586803;
    //   q = 167 × 24.48398 / (30+18.53190)^0.586803 = 4088.824 / 9.758124 = 419.0175
    {"广东", "深圳西部流域", 50, 30, 419.01745963, 5e-5, "q=4088.8"},
    // 广州中心城区(单一重现期), P = 4 lies between the P = 3 and P = 5 formulas: a1 = 12682.648 +
    //   (14788.685 − 12682.648)/2 = 13735.6665, b = (28.369+31.311)/2 = 29.84, n = (0.93+0.928)/2 = 0.929;
    //   q = 13735.6665 / (10+29.84)^0.929 = 13735.6665 / 30.66879 = 447.8711
    {"广东", "广州中心城区(单一重现期)", 4, 10, 447.871142199508, 1e-9, "q=13735.6665/(t+29.84)^0.929"},
    // 贵阳, b depends on P: b = 9.35 × 2^0.031 = 9.553083;
    //   q = 1887(1+0.707·lg2)/(10+9.553083)^0.695 = 2288.607 / 7.895772 = 289.8522
    {"贵州", "贵阳", 2, 10, 289.852198023614, 1e-9, "q=1887(1+0.707lgP)/(t+9.35P^0.031)^0.695"},
    // 海口, 总公式Ⅰ with the corrected return period PE = 1/(ln2 − ln1) = 1.442695, lg PE = 0.159175;
    //   i = 16.742(1+0.49 × 0.159175)/(10+19.757)^0.642 = 18.04780 / 8.831698 = 2.043526 mm/min;
    //   q = i × 10000/60 = 340.5876
    {"海南", "海口", 2, 10, 340.587585491187, 1e-6, "i=16.742(1-0.49lg(2.302585(lg(P)-lg(P-1))))/(t+19.757)^0.642"},
    // 长沙 at P = 10 takes the lower piece (2 ≤ P ≤ 10): q = 3424.84(1+0.8185)/(10+21.299)^0.8185
    //   = 6228.07 / 16.75297 = 371.7594
    {"湖南", "长沙", 10, 10, 371.759357852386, 1e-9, "q=3424.84(1+0.8185lgP)"},
    // 长沙 at P = 20, upper piece: q = 13931.34(1+0.5136·lg20)/(10+37.869)^1.04
    //   = 23240.39 / 55.88002 = 415.8980
    {"湖南", "长沙", 20, 10, 415.897992104794, 1e-9, "q=13931.34(1+0.5136lgP)"},
    // 乌鲁木齐 (2013): q = 693(1+1.123·lg2)/(15+15)^0.841 = 927.273 / 17.46864 = 53.0822, the "about 53"
    //   of its note
    {"新疆", "乌鲁木齐", 2, 15, 53.0821825949550, 1e-9, "q=693(1+1.123lgP)/(t+15)^0.841"},
    // 成都第3降雨分区, long piece (180 < t ≤ 1440): i = 28.686(1+1.105·lg5)/(240+29.012)^0.874
    //   = 50.84197 / 132.9292 = 0.3824740 mm/min; q = i × 10000/60 = 63.7457
    {"四川", "成都第3降雨分区", 5, 240, 63.7456733811536, 1e-9, "i=28.686(1+1.105lgP)/(t+29.012)^0.874"},
};

TEST_F(ShippedCatalogue, IntensitiesOfRealCitiesMatchTheHandComputations)
{
    for (const PinnedIntensity& pinned : Cases) {
        SCOPED_TRACE(std::string(pinned.province) + "/" + pinned.city + " P=" + std::to_string(pinned.P) +
                     " t=" + std::to_string(pinned.t));
        const IntensityAnswer answer = Intensity(pinned.province, pinned.city, pinned.P, pinned.t);
        ASSERT_TRUE(answer.computed) << answer.entryText;
        EXPECT_NEAR(answer.qLsHa, pinned.q, pinned.q * pinned.tolerance);
        EXPECT_NE(answer.displayText.find(pinned.formulaShown), std::string::npos) << answer.displayText;
    }
}

TEST_F(ShippedCatalogue, ReturnPeriodsOutsideTheStatedRangeFindNoFormula)
{
    // DB11/T 969-2016 covers P = 2 to 100 years: P = 1 is not extrapolated.
    const IntensityAnswer answer = Intensity("北京", "北京Ⅰ区", 1, 10);
    EXPECT_FALSE(answer.computed);
    EXPECT_EQ(answer.kind, FormulaChoiceKind::NoFormula);
}

TEST_F(ShippedCatalogue, HiddenRowsCountButAreNeverListed)
{
    FormulaDatabase catalogue(db_);
    // The superseded classic 北京 formula (1005) is hidden, so the city 北京 has nothing to list.
    EXPECT_TRUE(catalogue.Formulas("北京", "北京").empty());
    const CatalogueSnapshot snapshot = LoadCatalogueSnapshot(db_, {});
    const CatalogueStats stats = ComputeCatalogueStats(snapshot, 2026);
    EXPECT_GT(catalogue.FormulaCount(), stats.formulas);
    EXPECT_TRUE(std::none_of(snapshot.cities.begin(), snapshot.cities.end(),
                             [](const CatalogueCity& city) { return city.city == "北京" || city.city == "泉州"; }));
}

TEST_F(ShippedCatalogue, HiddenWholeFormulasStillComputeRight)
{
    // Hidden rows are kept so that they can be shown again once checked; their texts must be right too.
    const auto hidden = [this](const char* id) {
        auto row = db_.Prepare("SELECT id, type, a1, c, a1c, b, n, condition FROM storm WHERE id = ?");
        row.BindText(1, id);
        EXPECT_TRUE(row.Step()) << id;
        TFormulaObject formula = fixtures::Formula(static_cast<std::int32_t>(row.Int(1)), row.Text(2), row.Text(3),
                                                   row.Text(4), row.Text(5), row.Text(6));
        formula.id = row.Text(0);
        formula.A_condition = row.Text(7);
        return formula;
    };
    IntensityRequest request;
    request.P = 2;
    request.t = 10;
    // 武汉 2013: q = 885[1+1.58·lg(P+0.66)]/(t+6.37)^0.604 = 885 × 1.671313 / 16.37^0.604
    //   = 1479.112 / 5.411098 = 273.3478
    request.formulas = {hidden("17002")};
    EXPECT_NEAR(ComputeIntensity(request).qLsHa, 273.347845977679, 273.35 * 1e-9);
    // 上海 old: q = 5544(P^0.3−0.42)/(t+10+7lgP)^(0.82+0.07lgP) = 4496.985 / (10+12.10721)^0.841072
    //   = 4496.985 / 13.51606 = 332.7143
    request.formulas = {hidden("9002")};
    EXPECT_NEAR(ComputeIntensity(request).qLsHa, 332.714265578314, 332.71 * 1e-9);
}

TEST_F(ShippedCatalogue, PassesTheCatalogueCheck)
{
    const CatalogueCheckReport report = CheckCatalogue(LoadCatalogueSnapshot(db_, {}));
    std::string problems;
    for (const auto& finding : report.findings)
        problems += FormatFinding(finding) + "\n";
    EXPECT_TRUE(report.findings.empty()) << problems;
}

} // namespace
