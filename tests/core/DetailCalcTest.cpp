// The detailed calculation: a line of segments computed by hand, the single-segment and two-segment
// cases, and every way a run stops.
#include "MainCalculationFixtures.h"

#include "detailcalc/DetailCalc.h"
#include "hydraulics/MemoryPipeCatalogue.h"
#include "text/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ombrix {
namespace {

using Col = SegmentColumn;

/// A material made for hand computation: full-bore velocities at 2.5 ‰ with n = 0.01 are round numbers,
/// since R = D/4 and V = R^(2/3)·√0.0025/0.01 = 5·R^(2/3):
///   D256: R = 0.064, R^(2/3) = 0.16 → V = 0.80 m/s, Q = π·0.128²·0.8  = 0.0411775 m³/s
///   D500: R = 0.125, R^(2/3) = 0.25 → V = 1.25 m/s, Q = π·0.25²·1.25  = 0.2454369 m³/s
///   D864: R = 0.216, R^(2/3) = 0.36 → V = 1.80 m/s, Q = π·0.432²·1.8  = 1.0553339 m³/s
/// Its prefix "D" is one character long.
const std::string HandPipe = "手算管";

/// q = 2000/t in L/s·ha: A1 = 2000, C = 0, b = 0, n = 1.
TFormulaObject HandFormula()
{
    TFormulaObject formula;
    formula.id = "9";
    formula.a1 = "2000";
    formula.c = "0";
    formula.b = "0";
    formula.n = "1";
    formula.Formula_Type = 0x1111;
    return formula;
}

class DetailCalcTest : public ::testing::Test
{
protected:
    DetailCalcTest() : pipes_(fixtures::ReferenceCatalogue())
    {
        pipes_.AddDatabaseMaterial({HandPipe, {"256", "500", "864"}, {"250", "490", "850"}, "D", 0.01, "塑料管"});
        formulas_.push_back(HandFormula());
    }

    /// A row as the dialog writes it.
    static void AddRow(SegmentTable& table, double lengthM, double areaHa, double psi, double slope,
                       const std::string& material, double additional = 0.0, double P = 3.0)
    {
        SegmentEntry entry;
        entry.length = lengthM;
        entry.area = areaHa;
        entry.areaInSquareMetres = false;
        entry.returnPeriod = P;
        entry.runoffCoefficient = psi;
        entry.slope = slope;
        entry.additionalFlow = additional;
        entry.material = material;
        table.Add(entry);
    }

    DetailCalcOutcome Run(SegmentTable& table, bool recalc = false, double t1 = 10.0)
    {
        DetailCalcSettings settings;
        settings.t1 = t1;
        settings.defaultSlope = 3.0;
        settings.recalc = recalc;
        SegmentFormulaSource source;
        source.formulas = formulas_;
        source.listed = &formulas_.front();
        source.autoChoice = autoChoice_;
        return DetailCalc(table, settings, source, pipes_, data_, work_);
    }

    /// The three-segment line computed by hand below.
    static SegmentTable HandLine()
    {
        SegmentTable table;
        AddRow(table, 120, 1.5, 0.6, 2.5, HandPipe);
        AddRow(table, 90, 0.5, 0.8, 2.5, HandPipe, 10.0);
        AddRow(table, 150, 2.5, 0.5, 2.5, HandPipe);
        return table;
    }

    /// Columns 3 … 19 of a row, for comparison with the hand computation.
    static std::vector<std::string> Computed(const SegmentTable& table, int row)
    {
        const SegmentRow& cells = table.Row(row);
        return std::vector<std::string>(cells.begin() + 3, cells.end());
    }

    MemoryPipeCatalogue pipes_;
    std::vector<TFormulaObject> formulas_;
    std::optional<AutoChoiceRow> autoChoice_;
    TAllData data_;
    TFormulaObject work_;
};

// The line by hand, t1 = 10 min, slope 2.5 ‰ everywhere, q = 2000/t:
//
// Row 1 (1-2): L 120, A 1.5, ψ 0.6.  At = 0.0000, ψm = 0.600, t = 10.000, q = 200.00,
//   unit flow 0.6·200 = 120.00, Q = 0.6·200·1.5 = 180.00 L/s = 0.18 m³/s → D256 carries 0.041, D500
//   carries 0.245: D500, calc 500, V 1.25, capacity 245.437; t2 = 120/1.25/60 = 1.600; fall
//   2.5·120/1000 = 0.300.
// Row 2 (2-3): L 90, A 0.5, ψ 0.8, Qa 10.  At = 0 + 1.5 = 1.5000, ψm = (0.8·0.5 + 0.6·1.5)/2.0 = 0.650,
//   t = 10.000 + 1.600 = 11.600, q = 2000/11.6 = 172.41379 → 172.41, unit 0.65·172.41379 = 112.07,
//   Q = 0.65·172.41379·2.0 = 224.138 + 10 = 234.14 L/s → D500 (0.2341 ≤ 0.2454), V 1.25;
//   t2 = 90/1.25/60 = 1.200; fall 0.225.
// Row 3 (3-4): L 150, A 2.5, ψ 0.5.  At = 1.5 + 0.5 = 2.0000, ψm = (0.5·2.5 + 0.65·2.0)/4.5 = 0.56667
//   → 0.567, t = 11.600 + 1.200 = 12.800, q = 2000/12.8 = 156.25, unit 0.567·156.25 = 88.59375 → 88.59,
//   Q = 0.567·156.25·4.5 = 398.671875 → 398.67 → D864, V 1.80, capacity 1055.334; t2 = 150/1.8/60 =
//   1.38889 → 1.389; fall 0.375.
// Totals: 120 + 90 + 150 = 360.00 m; 2.0 + 2.5 = 4.5000 ha.
TEST_F(DetailCalcTest, InitialCalculationOfAThreeSegmentLineMatchesTheHandComputation)
{
    SegmentTable table = HandLine();
    const DetailCalcOutcome outcome = Run(table);
    ASSERT_EQ(outcome.stop, DetailCalcStop::None) << outcome.message;
    using V = std::vector<std::string>;
    //         3 At      4 P    5 t       6 t2     7 q       8 ψ      9 ψm     10 unit   11 Qa    12 Q
    //         13 material 14 design 15 calc 16 I  17 V     18 cap      19 fall
    EXPECT_EQ(Computed(table, 0), (V{"0.0000", "3.0", "10.000", "1.600", "200.00", "0.600", "0.600", "120.00", "0.00",
                                     "180.00", HandPipe, "D500", "500", "2.5", "1.25", "245.437", "0.300"}));
    EXPECT_EQ(Computed(table, 1), (V{"1.5000", "3.0", "11.600", "1.200", "172.41", "0.800", "0.650", "112.07", "10.00",
                                     "234.14", HandPipe, "D500", "500", "2.5", "1.25", "245.437", "0.225"}));
    EXPECT_EQ(Computed(table, 2), (V{"2.0000", "3.0", "12.800", "1.389", "156.25", "0.500", "0.567", "88.59", "0.00",
                                     "398.67", HandPipe, "D864", "864", "2.5", "1.80", "1055.334", "0.375"}));
    EXPECT_EQ(table.Totals().totalLength, "360.00");
    EXPECT_EQ(table.Totals().totalArea, "4.5000");
    // The record keeps the last segment: F in m², k and n of 1.
    EXPECT_DOUBLE_EQ(data_.A_汇水面积, 45000.0);
    EXPECT_DOUBLE_EQ(data_.A_降雨历时, 12.8);
    EXPECT_EQ(data_.A_横管管径前缀, "D");
    EXPECT_FALSE(data_.A_是复算);
    EXPECT_EQ(outcome.lastChoice.kind, FormulaChoiceKind::Listed);
}

// Recalculation after the first segment's diameter was changed to D864 (the prefix is one character:
// reading the diameter from the third character would give "64"):
// Row 1: V 1.80, t2 = 120/1.8/60 = 1.111, capacity 1055.334; the rest as before.
// Row 2: t = 10 + 1.111 = 11.111, q = 2000/11.111 = 180.0018 → 180.00, unit 0.65·180.0018 = 117.00,
//   Q = 0.65·180.0018·2 + 10 = 244.00; D500 kept, t2 1.200.
// Row 3: t = 11.111 + 1.200 = 12.311, q = 162.45634 → 162.46, unit 0.567·162.45634 = 92.11,
//   Q = 0.567·162.45634·4.5 = 414.51; D864 kept.
TEST_F(DetailCalcTest, RecalculationKeepsTheDiametersInTheTable)
{
    SegmentTable table = HandLine();
    ASSERT_EQ(Run(table).stop, DetailCalcStop::None);
    table.SetCell(0, Col::DesignDiameter, "D864");
    const DetailCalcOutcome outcome = Run(table, true);
    ASSERT_EQ(outcome.stop, DetailCalcStop::None) << outcome.message;
    EXPECT_EQ(table.Cell(0, Col::FlowTime), "1.111");
    EXPECT_EQ(table.Cell(0, Col::Capacity), "1055.334");
    EXPECT_EQ(table.Cell(1, Col::ConcentrationTime), "11.111");
    EXPECT_EQ(table.Cell(1, Col::Intensity), "180.00");
    EXPECT_EQ(table.Cell(1, Col::UnitFlow), "117.00");
    EXPECT_EQ(table.Cell(1, Col::DesignFlow), "244.00");
    EXPECT_EQ(table.Cell(1, Col::DesignDiameter), "D500");
    EXPECT_EQ(table.Cell(2, Col::ConcentrationTime), "12.311");
    EXPECT_EQ(table.Cell(2, Col::Intensity), "162.46");
    EXPECT_EQ(table.Cell(2, Col::UnitFlow), "92.11");
    EXPECT_EQ(table.Cell(2, Col::DesignFlow), "414.51");
    EXPECT_TRUE(data_.A_是复算);

    // A diameter too small for its flow stands beside it: the recalculation reports nothing.
    table.SetCell(2, Col::DesignDiameter, "D256");
    ASSERT_EQ(Run(table, true).stop, DetailCalcStop::None);
    EXPECT_EQ(table.Cell(2, Col::Capacity), "41.177");
    EXPECT_EQ(table.Cell(2, Col::DesignFlow), "414.51");
}

// One segment, L 50 m, A 0.5 ha, ψ 0.6, t1 10, P 3, slope 3 ‰, the sample formula
// q = 2011(1+0.811 lgP)/(t+8)^0.711.
TEST_F(DetailCalcTest, OneSegmentPassesItsAreaInSquareMetres)
{
    formulas_ = {fixtures::SampleFormula()};
    SegmentTable table;
    AddRow(table, 50, 0.5, 0.6, 3, fixtures::Hdpe);
    ASSERT_EQ(Run(table).stop, DetailCalcStop::None);
    const double q = 2011 * (1 + 0.811 * std::log10(3.0)) / std::pow(18.0, 0.711);
    EXPECT_EQ(table.Cell(0, Col::TransferredArea), "0.0000");
    EXPECT_EQ(table.Cell(0, Col::MeanRunoffCoefficient), "0.600");
    EXPECT_EQ(table.Cell(0, Col::ConcentrationTime), "10.000");
    EXPECT_EQ(table.Cell(0, Col::Fall), "0.150");
    EXPECT_DOUBLE_EQ(data_.A_汇水面积, 5000.0);
    EXPECT_EQ(table.Cell(0, Col::Intensity), "357.25");
    EXPECT_EQ(table.Cell(0, Col::DesignFlow), FormatDecimals(2, 0.6 * q * 0.5));
}

TEST_F(DetailCalcTest, SecondRowTakesItsCoefficientAndTimeFromTheRoundedCells)
{
    SegmentTable table;
    AddRow(table, 100, 0.5, 0.6, 2.5, HandPipe);
    AddRow(table, 100, 0.3, 0.8, 2.5, HandPipe);
    ASSERT_EQ(Run(table).stop, DetailCalcStop::None);
    EXPECT_EQ(table.Cell(1, Col::TransferredArea), "0.5000");
    EXPECT_EQ(table.Cell(1, Col::MeanRunoffCoefficient), "0.675");
    // Row 1 on D500 at 1.25 m/s: t2 = 100/1.25/60 = 1.3333 → 1.333, so row 2's t is 11.333.
    EXPECT_EQ(table.Cell(0, Col::FlowTime), "1.333");
    EXPECT_EQ(table.Cell(1, Col::ConcentrationTime), "11.333");
    EXPECT_DOUBLE_EQ(data_.A_降雨历时, 11.333);
}

TEST_F(DetailCalcTest, AdditionalFlowRaisesTheDesignFlowAndABlankOneCountsAsZero)
{
    SegmentTable table;
    AddRow(table, 100, 1.0, 0.5, 2.5, HandPipe);
    // Q = 0.5·200·1.0 = 100 L/s fits D500; with 200 L/s more (0.300 m³/s) only D864 does.
    table.SetCell(0, Col::AdditionalFlow, "");
    ASSERT_EQ(Run(table).stop, DetailCalcStop::None);
    EXPECT_EQ(table.Cell(0, Col::DesignFlow), "100.00");
    EXPECT_EQ(table.Cell(0, Col::DesignDiameter), "D500");
    table.SetCell(0, Col::AdditionalFlow, "200.00");
    ASSERT_EQ(Run(table).stop, DetailCalcStop::None);
    EXPECT_EQ(table.Cell(0, Col::DesignFlow), "300.00");
    EXPECT_EQ(table.Cell(0, Col::DesignDiameter), "D864");
}

TEST_F(DetailCalcTest, BlankSlopesTakeTheDefault)
{
    SegmentTable table;
    AddRow(table, 100, 0.1, 0.5, 2.5, HandPipe);
    table.SetCell(0, Col::Slope, " ");
    ASSERT_EQ(Run(table).stop, DetailCalcStop::None);
    EXPECT_EQ(table.Cell(0, Col::Slope), "3.0");
    EXPECT_EQ(table.Cell(0, Col::Fall), "0.300");
}

TEST_F(DetailCalcTest, StopsNameTheSegment)
{
    struct Case
    {
        const char* what;
        bool recalc;
        std::function<void(SegmentTable&)> damage;
        DetailCalcStop stop;
        int row;
        std::string message;
    };
    const Case cases[] = {
        {"blank diameter in the recalculation", true, [](SegmentTable&) {}, DetailCalcStop::BlankDiameter, 0,
         "在管段\"1-2\"发现错误管径数据，请检查或先初算"},
        {"flow above the largest diameter", false, [](SegmentTable& t) { t.SetCell(1, Col::AdditionalFlow, "5000"); },
         DetailCalcStop::Capacity, 1, "管段\"2-3\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！"},
        {"diameter not in the list", true,
         [](SegmentTable& t) {
             for (int row = 0; row < 3; ++row)
                 t.SetCell(row, Col::DesignDiameter, row == 2 ? "D600" : "D500");
         },
         DetailCalcStop::Capacity, 2, "管段\"3-4\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！"},
        {"diameter with another prefix", true,
         [](SegmentTable& t) {
             for (int row = 0; row < 3; ++row)
                 t.SetCell(row, Col::DesignDiameter, row == 1 ? "dn500" : "D500");
         },
         DetailCalcStop::Other, 1,
         "出错：管段\"2-3\"的设计管径\"dn500\"不以管材“手算管”的管径前缀\"D\"开头，请检查或先初算"},
        {"unknown material", false, [](SegmentTable& t) { t.SetCell(1, Col::Material, "纸管"); }, DetailCalcStop::Other,
         1, "出错：管段\"2-3\"的[管道材质]\"纸管\"不在管道材质列表中（或没有管径），请检查数据"},
        {"letters in a length", false, [](SegmentTable& t) { t.SetCell(2, Col::Length, "12a"); }, DetailCalcStop::Other,
         2, "出错：管段\"3-4\"的[管段长度m]数值有误：\"12a\""},
        {"blank area", false, [](SegmentTable& t) { t.SetCell(0, Col::OwnArea, ""); }, DetailCalcStop::Other, 0,
         "出错：管段\"1-2\"的[本段面积ha]为空，请检查数据"},
        {"zero total area", false,
         [](SegmentTable& t) {
             t.SetCell(0, Col::OwnArea, "0.0000");
             t.SetCell(1, Col::OwnArea, "0.0000");
         },
         DetailCalcStop::Other, 1,
         "出错：管段\"2-3\"的本段面积与转输面积之和为0，无法计算平均径流系数，请检查汇水面积"},
        {"zero slope", false,
         [](SegmentTable& t) {
             t.SetCell(0, Col::OwnArea, "0.0000");
             t.SetCell(0, Col::Slope, "0.0");
         },
         DetailCalcStop::Other, 0, "出错：管段\"1-2\"的流速为0m/s，无法计算管内时间，请检查管道坡度"},
    };
    for (const Case& c : cases) {
        SegmentTable table = HandLine();
        c.damage(table);
        const DetailCalcOutcome outcome = Run(table, c.recalc);
        EXPECT_EQ(outcome.stop, c.stop) << c.what;
        EXPECT_EQ(outcome.failedRow, c.row) << c.what;
        EXPECT_EQ(outcome.message, c.message) << c.what;
        // A stop in the pass down the line leaves the rows above it computed; a stop in the columns
        // computed first (totals, areas, coefficients) comes before any row.
        const bool inThePass = c.message.find("数值有误") == std::string::npos &&
                               c.message.find("面积与转输面积之和") == std::string::npos;
        for (int row = 0; inThePass && row < c.row; ++row)
            EXPECT_FALSE(table.Cell(row, Col::Velocity).empty()) << c.what << " row " << row;
    }
}

TEST_F(DetailCalcTest, NoApplicableFormulaStopsInsteadOfReusingTheLastIntensity)
{
    // A city choosing by conditions whose only formula needs P ≥ 5: the second segment asks for P = 3.
    formulas_.front().A_condition = "P≥5";
    autoChoice_ = AutoChoiceRow{2, 0};
    SegmentTable table;
    AddRow(table, 100, 0.5, 0.6, 2.5, HandPipe, 0.0, 5.0);
    AddRow(table, 100, 0.5, 0.6, 2.5, HandPipe, 0.0, 3.0);
    const DetailCalcOutcome outcome = Run(table);
    EXPECT_EQ(outcome.stop, DetailCalcStop::Other);
    EXPECT_EQ(outcome.failedRow, 1);
    EXPECT_EQ(outcome.message, "出错：管段\"2-3\"：P=3年、t=11.333分钟没有对应的公式");
    EXPECT_EQ(table.Cell(1, Col::Intensity), "");
}

TEST_F(DetailCalcTest, IntensityThatIsNotAPositiveNumberStopsTheRun)
{
    formulas_.front().a1 = "0";
    SegmentTable table;
    AddRow(table, 100, 0.5, 0.6, 2.5, HandPipe);
    const DetailCalcOutcome outcome = Run(table);
    EXPECT_EQ(outcome.stop, DetailCalcStop::Other);
    // The one check of every calculation stops it, naming the formula, P and t.
    EXPECT_EQ(outcome.message, "出错：管段\"1-2\"（P=3年、t=10分钟）：公式“q=0/(t+0)^1 (L/s.ha)”在重现期P=3年、"
                               "降雨历时t=10分钟时算出的暴雨强度为0，不是正数，无法计算。");
}

TEST_F(DetailCalcTest, EmptyTableIsLeftAlone)
{
    SegmentTable table;
    const DetailCalcOutcome outcome = Run(table);
    EXPECT_EQ(outcome.stop, DetailCalcStop::None);
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.Totals().totalLength, "");
}

TEST_F(DetailCalcTest, ByInnerComputesWithTheInnerDiameter)
{
    SegmentTable table;
    AddRow(table, 100, 1.0, 0.5, 2.5, HandPipe);
    DetailCalcSettings settings;
    settings.byInner = true;
    SegmentFormulaSource source;
    source.formulas = formulas_;
    source.listed = &formulas_.front();
    ASSERT_EQ(DetailCalc(table, settings, source, pipes_, data_, work_).stop, DetailCalcStop::None);
    EXPECT_EQ(table.Cell(0, Col::DesignDiameter), "D500");
    EXPECT_EQ(table.Cell(0, Col::CalcDiameter), "490");
}

} // namespace
} // namespace ombrix
