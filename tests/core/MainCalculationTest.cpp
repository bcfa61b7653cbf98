// The main calculation: input checks, the per-mode input table, pipe sizing and the calculation text of
// modes 1 to 3 against golden texts, the riser lookup and the errors of the run.
#include "hydraulics/MainCalculation.h"

#include "MainCalculationFixtures.h"

#include "Error.h"
#include "hydraulics/MemoryPipeCatalogue.h"
#include "hydraulics/ModeDefaults.h"
#include "hydraulics/TextPadding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace ombrix;
using namespace ombrix::fixtures;

namespace {

/// The texts the main window shows right after switching to `mode`, with the catchment area given.
FieldTexts TextsAfterSwitchTo(CalculationMode mode, const std::string& area)
{
    const ombrix::ModeDefaults& defaults = DefaultsOfMode(static_cast<int>(mode));
    FieldTexts texts{{InputField::CatchmentArea, area}};
    const auto set = [&texts](InputField field, const char* text) {
        if (text)
            texts[field] = text;
    };
    set(InputField::ReturnPeriod, defaults.P);
    set(InputField::Duration, defaults.t);
    set(InputField::RunoffCoefficient, defaults.psi);
    set(InputField::OutletSlope, defaults.slope);
    set(InputField::PipeCount, defaults.pipes);
    set(InputField::FlowCorrection, defaults.k);
    set(InputField::HangingSlope, defaults.hangSlope);
    return texts;
}

/// One main window's worth of state: inputs, record, formula list, catalogue.
class MainCalculationTest : public testing::Test
{
protected:
    MemoryPipeCatalogue catalogue = ReferenceCatalogue();
    std::vector<TFormulaObject> formulas{SampleFormula()};
    TFormulaObject work;
    TAllData data;
    std::string text;

    MainInputs Inputs(CalculationMode mode, const FieldTexts& texts, const std::string& material) const
    {
        MainInputs inputs;
        inputs.mode = mode;
        inputs.fields = texts;
        inputs.province = "示例省";
        inputs.city = "示例市";
        inputs.material = material;
        return inputs;
    }

    FormulaSource ListedFormula()
    {
        FormulaSource source;
        source.formulas = formulas;
        source.listed = &formulas[0];
        return source;
    }

    /// Keeps what a run produced, as the window does.
    FormulaChoiceResult Keep(MainCalculationResult result)
    {
        data = std::move(result.data);
        text = std::move(result.calcProcessText);
        return result.choice;
    }

    /// Reads the inputs and runs the calculation as the window does after an input changed.
    FormulaChoiceResult Run(const MainInputs& inputs)
    {
        MainCalculationResult result = CalculateMain(inputs, ListedFormula(), catalogue, FixedWidthMeasure, data, work);
        EXPECT_FALSE(result.inputFailure) << result.inputFailure->message;
        return Keep(std::move(result));
    }

    /// Reads the inputs into the record; the failure, if any.
    std::optional<InputFailure> Read(const MainInputs& inputs)
    {
        InputsRead read = ReadMainInputs(inputs, data);
        data = std::move(read.data);
        return read.failure;
    }

    /// Runs the calculation on the record as it stands.
    FormulaChoiceResult RunOnRecord(CalculationMode mode, const FormulaSource& source)
    {
        return Keep(RunMainCalculation(mode, source, catalogue, FixedWidthMeasure, data, work));
    }

    std::string RunError(const MainInputs& inputs)
    {
        try {
            Run(inputs);
        } catch (const Error& error) {
            return error.what();
        }
        return "(no error)";
    }
};

std::string ReadGolden(const std::string& name)
{
    std::ifstream file(std::string(OMBRIX_TEST_DATA_DIR) + "/golden/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

/// Line by line, so that a difference names its line. Splitting at CR LF loses nothing, so equal lines
/// mean equal texts.
void ExpectGolden(const std::string& actual, const std::string& goldenName)
{
    const std::string expected = ReadGolden(goldenName);
    ASSERT_NE(expected.find("\r\n"), std::string::npos) << goldenName << " has lost its CR LF line ends";
    const std::vector<std::string> expectedLines = SplitCrLf(expected);
    const std::vector<std::string> actualLines = SplitCrLf(actual);
    for (std::size_t i = 0; i < std::max(expectedLines.size(), actualLines.size()); ++i) {
        const std::string e = i < expectedLines.size() ? expectedLines[i] : "(no line)";
        const std::string a = i < actualLines.size() ? actualLines[i] : "(no line)";
        EXPECT_EQ(a, e) << goldenName << " line " << i + 1;
    }
}

} // namespace

// The golden texts were written by hand from the line list of the calculation text, with the numbers
// worked out on a calculator (tests/data/golden/README.md gives them) and the first columns padded
// with spaces to 180 and 145 pixels of the fixed-width font model.
TEST_F(MainCalculationTest, TextsOfTheThreeModesMatchTheGoldenTexts)
{
    const struct
    {
        CalculationMode mode;
        const char* area;
        const std::string& material;
        const char* golden;
    } cases[] = {
        {CalculationMode::RoofSingleBucket, "500", PvcU, "mode1.txt"},
        {CalculationMode::RoofMultipleBuckets, "1200", PvcU, "mode2.txt"},
        {CalculationMode::OutdoorEstimate, "500", Hdpe, "mode3.txt"},
        // Nothing carries 508.66 L/s: hanging pipe (one "！"), riser and outlet pipe (two) all fail.
        {CalculationMode::RoofMultipleBuckets, "10000", PvcU, "mode2-overflow.txt"},
        // 254.33 L/s is above the largest plastic riser (217 L/s) but DN400 carries it outdoors.
        {CalculationMode::RoofSingleBucket, "5000", Hdpe, "mode1-riser-overflow.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        data = TAllData();
        Run(Inputs(c.mode, TextsAfterSwitchTo(c.mode, c.area), c.material));
        ExpectGolden(text, c.golden);
    }
}

TEST_F(MainCalculationTest, RecordHoldsThePipesOfAMode2Run)
{
    // Values from tests/data/golden/README.md (mode 2, F = 1200 m²).
    Run(Inputs(CalculationMode::RoofMultipleBuckets, TextsAfterSwitchTo(CalculationMode::RoofMultipleBuckets, "1200"),
               PvcU));
    EXPECT_NEAR(data.A_暴雨强度_LSha, 508.6626344, 1e-6);
    EXPECT_NEAR(data.A_总雨水流量_ls, 61.0395161, 1e-6);
    EXPECT_EQ(data.A_立管管径, "dn200x5.9");
    EXPECT_EQ(data.A_立管排水能力_ls, 62.8);

    EXPECT_TRUE(data.A_横管状态);
    EXPECT_EQ(data.A_横管管径, 250);
    EXPECT_EQ(data.A_横管计算管径, 250);
    EXPECT_EQ(data.A_横管管径前缀, "dn");
    EXPECT_NEAR(data.A_横管排水能力_ls, 85.8975415, 1e-6);
    EXPECT_NEAR(data.A_横管排水能力_m3h, 85.8975415 * 3.6, 1e-5);
    EXPECT_NEAR(data.A_横管流速_ms, 1.7498903, 1e-6);

    EXPECT_TRUE(data.A_悬吊管状态);
    EXPECT_EQ(data.A_悬吊管管径, 250);
    EXPECT_NEAR(data.A_悬吊管排水能力_ls, 83.9620022, 1e-6);
    EXPECT_NEAR(data.A_悬吊管流速_ms, 1.9944228, 1e-6);
}

TEST_F(MainCalculationTest, SizesByInnerDiameterWhenAsked)
{
    // 25.43 L/s at 10 ‰, n 0.009, full: inner 152.0 carries 22.79 L/s, too little; 190.2 carries 41.44.
    MainInputs inputs =
        Inputs(CalculationMode::RoofSingleBucket, TextsAfterSwitchTo(CalculationMode::RoofSingleBucket, "500"), PvcU);
    inputs.byInner = true;
    Run(inputs);
    EXPECT_EQ(data.A_横管管径, 200);
    EXPECT_EQ(data.A_横管计算管径, 190.2);
    EXPECT_NE(text.find("按内径计算 = 是"), std::string::npos);
    EXPECT_NE(text.find("  最小管径 = dn200"), std::string::npos);
}

TEST_F(MainCalculationTest, Mode3IgnoresTheFlowCorrection)
{
    FieldTexts texts = TextsAfterSwitchTo(CalculationMode::OutdoorEstimate, "500");
    texts[InputField::FlowCorrection] = "2"; // hidden in mode 3, kept from an earlier mode
    Run(Inputs(CalculationMode::OutdoorEstimate, texts, Hdpe));
    EXPECT_EQ(data.A_流量校正系数, 1);
    ExpectGolden(text, "mode3.txt");

    // Also when the record comes with another k, as from a script.
    data.A_流量校正系数 = 2;
    RunOnRecord(CalculationMode::OutdoorEstimate, ListedFormula());
    EXPECT_EQ(data.A_流量校正系数, 1);
    EXPECT_NEAR(data.A_总雨水流量_ls, 8.4805773, 1e-6);

    // Mode 1 reads it: twice the flow of the golden text's 25.43 L/s.
    texts = TextsAfterSwitchTo(CalculationMode::RoofSingleBucket, "500");
    texts[InputField::FlowCorrection] = "2";
    Run(Inputs(CalculationMode::RoofSingleBucket, texts, PvcU));
    EXPECT_NEAR(data.A_总雨水流量_ls, 2 * 25.4331317, 1e-6);
}

TEST_F(MainCalculationTest, Mode1WritesNoHangingPipeAndKeepsTheEarlierOne)
{
    Run(Inputs(CalculationMode::RoofMultipleBuckets, TextsAfterSwitchTo(CalculationMode::RoofMultipleBuckets, "1200"),
               PvcU));
    const TAllData afterMode2 = data;

    FieldTexts texts = TextsAfterSwitchTo(CalculationMode::RoofSingleBucket, "500");
    texts[InputField::HangingSlope] = "x"; // hidden in mode 1: not read, so no error
    Run(Inputs(CalculationMode::RoofSingleBucket, texts, PvcU));
    EXPECT_EQ(text.find("悬吊管"), std::string::npos);
    EXPECT_NE(text.find("[立管计算]"), std::string::npos);
    EXPECT_EQ(data.A_悬吊管坡度, afterMode2.A_悬吊管坡度);
    EXPECT_EQ(data.A_悬吊管管径, afterMode2.A_悬吊管管径);
    EXPECT_EQ(data.A_悬吊管排水能力_ls, afterMode2.A_悬吊管排水能力_ls);
    EXPECT_EQ(data.A_立管管径, "dn160x4.7"); // the riser is mode 1's own
}

TEST_F(MainCalculationTest, NoPipesAreSizedAfterATableLookupOrInTheDetailedMode)
{
    data.A_立管管径 = "earlier";
    data.A_横管管径 = 123;

    // A tabulated intensity writes its own flow block and no pipes.
    FormulaSource source = ListedFormula();
    source.autoChoice = AutoChoiceRow{3, 7};
    source.lookup = [](int, int, int) { return std::optional<TableIntensity>(TableIntensity{0x10, 250}); };
    const MainInputs roof =
        Inputs(CalculationMode::RoofSingleBucket, TextsAfterSwitchTo(CalculationMode::RoofSingleBucket, "500"), PvcU);
    ASSERT_FALSE(Read(roof));
    const FormulaChoiceResult lookedUp = RunOnRecord(roof.mode, source);
    EXPECT_EQ(lookedUp.kind, FormulaChoiceKind::TableLookup);
    EXPECT_EQ(data.A_暴雨强度_LSha, 250);
    EXPECT_NE(text.find("雨水流量Q = K*ψ*q*F/10000"), std::string::npos);
    EXPECT_EQ(text.find("[流量计算]"), std::string::npos);
    EXPECT_EQ(data.A_立管管径, "earlier");
    EXPECT_EQ(data.A_横管管径, 123);

    // Mode 4: n and k are 1 whatever they were; totals only, no text after the heading, no pipes.
    data.A_管道数量 = 5;
    data.A_流量校正系数 = 3;
    data.A_雨水流量_ls = -1;
    RunOnRecord(CalculationMode::OutdoorDetailed, ListedFormula());
    EXPECT_EQ(data.A_管道数量, 1);
    EXPECT_EQ(data.A_流量校正系数, 1);
    EXPECT_EQ(text, "计算过程：\r\n");
    EXPECT_EQ(data.A_雨水流量_ls, -1);
    EXPECT_EQ(data.A_立管管径, "earlier");
    EXPECT_EQ(data.A_横管管径, 123);
}

TEST_F(MainCalculationTest, NoFormulaLeavesAnEmptyTextAndNoPipes)
{
    FormulaSource source = ListedFormula();
    formulas[0].A_condition = "P>100";
    source.autoChoice = AutoChoiceRow{2, 0};
    const MainInputs roof =
        Inputs(CalculationMode::RoofSingleBucket, TextsAfterSwitchTo(CalculationMode::RoofSingleBucket, "500"), PvcU);
    ASSERT_FALSE(Read(roof));
    const FormulaChoiceResult result = RunOnRecord(roof.mode, source);
    EXPECT_EQ(result.kind, FormulaChoiceKind::NoFormula);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(data.A_立管管径.empty());
}

TEST_F(MainCalculationTest, APipeCountThatIsNoWholeNumberIsAnInputError)
{
    // The flow is shared among n pipes: 0 would divide by zero (an error box that the Enter closing
    // it brought back), 1.5 pipes do not exist. Both are wrong inputs shown at the field.
    for (const char* count : {"0", "0.0", "1.5", "2.", ""}) {
        SCOPED_TRACE(count);
        FieldTexts texts = TextsAfterSwitchTo(CalculationMode::RoofSingleBucket, "500");
        texts[InputField::PipeCount] = count;
        const MainCalculationResult result = CalculateMain(Inputs(CalculationMode::RoofSingleBucket, texts, PvcU),
                                                           ListedFormula(), catalogue, FixedWidthMeasure, data, work);
        if (std::string(count) == "2.") {
            EXPECT_FALSE(result.inputFailure);
            EXPECT_NEAR(result.data.A_雨水流量_ls, 25.4331317 / 2, 1e-6);
            continue;
        }
        ASSERT_TRUE(result.inputFailure);
        EXPECT_EQ(result.inputFailure->field, InputField::PipeCount);
        EXPECT_EQ(result.inputFailure->message, "出错：[管道数量]数值有误，请检查！");
        EXPECT_EQ(result.calcProcessText, "");
    }
}

TEST(ReadInputValue, ChecksNumbersAndTheReturnPeriod)
{
    const std::optional<std::string> other = "示例市";
    const std::optional<std::string> chengdu = "成都";
    const std::optional<std::string> guanghan = "广汉";
    const std::optional<std::string> none;
    const struct
    {
        const char* text;
        const char* caption;
        const std::optional<std::string>& city;
        bool ok;
        double value;
    } cases[] = {
        // clang-format off
        {"",       "[汇水面积F]",     other,    false, 0},
        {".",      "[汇水面积F]",     other,    false, 0},
        {"1.2.3",  "[汇水面积F]",     other,    false, 0},
        {"12a",    "[汇水面积F]",     other,    false, 0},
        {"-500",   "[汇水面积F]",     other,    false, 0}, // the field takes digits and "." only
        {"+5",     "[汇水面积F]",     other,    false, 0},
        {"1e3",    "[汇水面积F]",     other,    false, 0},
        {"500",    "[汇水面积F]",     other,    true,  500},
        {"5.",     "[汇水面积F]",     other,    true,  5},
        {".5",     "[汇水面积F]",     other,    true,  0.5},
        {" 0.65 ", "[综合径流系数ψ]", other,    true,  0.65},
        {"0",      "[汇水面积F]",     other,    true,  0}, // only the return period needs a logarithm
        {"0",      "[重现期P]",       other,    false, 0},
        {"0.5",    "[重现期P]",       other,    true,  0.5},
        {"0.5",    "[重现期P]",       chengdu,  false, 0}, // (lg P)^-0.017 needs P >= 1
        {"0.5",    "[重现期P]",       guanghan, false, 0},
        {"1",      "[重现期P]",       chengdu,  true,  1},
        {"3",      "[管道数量]",      other,    true,  3},
        {"1.0",    "[管道数量]",      other,    true,  1},
        {"0",      "[管道数量]",      other,    false, 0}, // whole pipes, at least one
        {"0.5",    "[管道数量]",      other,    false, 0},
        {"2.5",    "[管道数量]",      other,    false, 0},
        {"5",      "[重现期P]",       chengdu,  true,  5},
        {"5",      "[重现期P]",       none,     false, 0}, // no city selected: every field fails
        {"500",    "[汇水面积F]",     none,     false, 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' " << c.caption << " " << c.city.value_or("(none)"));
        const InputReading reading = ReadInputValue(c.text, c.caption, c.city);
        ASSERT_EQ(reading.value.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*reading.value, c.value);
            EXPECT_TRUE(reading.message.empty());
        } else {
            EXPECT_EQ(reading.message, "出错：" + std::string(c.caption) + "数值有误，请检查！");
        }
    }
}

TEST_F(MainCalculationTest, ReadingStopsAtTheFirstBadFieldOfTheMode)
{
    const struct
    {
        CalculationMode mode;
        std::vector<InputField> bad;
        std::optional<InputField> failing;
        const char* message;
    } cases[] = {
        {CalculationMode::RoofSingleBucket,
         {InputField::ReturnPeriod},
         InputField::ReturnPeriod,
         "出错：[重现期P]数值有误，请检查！"},
        {CalculationMode::RoofSingleBucket,
         {InputField::FlowCorrection, InputField::CatchmentArea},
         InputField::CatchmentArea,
         "出错：[汇水面积F]数值有误，请检查！"},
        {CalculationMode::RoofSingleBucket,
         {InputField::Duration, InputField::ReturnPeriod},
         InputField::Duration,
         "出错：[降雨历时t(分钟)：]数值有误，请检查！"},
        {CalculationMode::RoofSingleBucket, {InputField::HangingSlope}, std::nullopt, ""},
        {CalculationMode::RoofMultipleBuckets,
         {InputField::HangingSlope},
         InputField::HangingSlope,
         "出错：[悬吊管坡度]数值有误，请检查！"},
        {CalculationMode::OutdoorEstimate,
         {InputField::OutletSlope},
         InputField::OutletSlope,
         "出错：[管道坡度(‰)]数值有误，请检查！"},
        {CalculationMode::OutdoorEstimate, {InputField::FlowCorrection, InputField::HangingSlope}, std::nullopt, ""},
        {CalculationMode::OutdoorDetailed,
         {InputField::Duration},
         InputField::Duration,
         "出错：[地面集水t1(分钟)]数值有误，请检查！"},
        {CalculationMode::OutdoorDetailed,
         {InputField::ReturnPeriod, InputField::CatchmentArea, InputField::PipeCount, InputField::FlowCorrection},
         std::nullopt,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " " << c.message);
        FieldTexts texts = TextsAfterSwitchTo(c.mode, "500");
        for (InputField field : c.bad)
            texts[field] = "";
        const std::optional<InputFailure> failure = Read(Inputs(c.mode, texts, PvcU));
        ASSERT_EQ(failure.has_value(), c.failing.has_value());
        if (failure) {
            EXPECT_EQ(failure->field, *c.failing);
            EXPECT_EQ(failure->message, c.message);
        }
    }
}

TEST_F(MainCalculationTest, ReadingFillsTheRecordForTheMode)
{
    data.A_重现期 = 7; // what the detailed calculation put there
    FieldTexts texts = TextsAfterSwitchTo(CalculationMode::OutdoorDetailed, "500");
    texts[InputField::Duration] = "10";
    texts[InputField::ReturnPeriod] = "3";
    data.A_管道材质 = "earlier";
    ASSERT_FALSE(Read(Inputs(CalculationMode::OutdoorDetailed, texts, Hdpe)));
    EXPECT_EQ(data.A_地面集水时间t1, 10);
    EXPECT_EQ(data.A_重现期, 7);
    EXPECT_EQ(data.A_横管坡度, 3);         // the default slope of the detailed mode
    EXPECT_EQ(data.A_管道材质, "earlier"); // the detailed calculation takes its materials per segment
    EXPECT_EQ(data.City, "示例市");

    ASSERT_FALSE(Read(Inputs(CalculationMode::RoofMultipleBuckets,
                             TextsAfterSwitchTo(CalculationMode::RoofMultipleBuckets, "1200"), PvcU)));
    EXPECT_EQ(data.A_重现期, 5);
    EXPECT_EQ(data.A_降雨历时, 5);
    EXPECT_EQ(data.A_地面集水时间t1, 5);
    EXPECT_EQ(data.A_汇水面积, 1200);
    EXPECT_EQ(data.A_综合径流系数, 1);
    EXPECT_EQ(data.A_悬吊管坡度, 10);
    EXPECT_EQ(data.A_管道材质, PvcU);
    EXPECT_EQ(data.Province, "示例省");
}

TEST(MainInputTable, NamesEachFieldAndItsCaptionPerMode)
{
    // Reading order and the modes of each row; t is read twice (into t1 first).
    using Row = std::pair<InputField, std::string>;
    std::vector<Row> mode2;
    for (const MainInputRow& row : MainInputTable())
        if (const char* caption = row.Caption(CalculationMode::RoofMultipleBuckets))
            mode2.emplace_back(row.field, caption);
    const std::vector<Row> expected = {
        {InputField::Duration, "[降雨历时t(分钟)：]"},   {InputField::OutletSlope, "[排出管坡度(‰)：]"},
        {InputField::ReturnPeriod, "[重现期P]"},         {InputField::CatchmentArea, "[汇水面积F]"},
        {InputField::Duration, "[降雨历时t(分钟)：]"},   {InputField::RunoffCoefficient, "[综合径流系数ψ]"},
        {InputField::PipeCount, "[管道数量]"},           {InputField::HangingSlope, "[悬吊管坡度]"},
        {InputField::FlowCorrection, "[流量校正系数k]"},
    };
    EXPECT_EQ(mode2, expected);
}

TEST(PipeCatalogue, RiserFlowIsRoundedToTwoDecimalsFirst)
{
    MemoryPipeCatalogue catalogue;
    catalogue.AddDatabaseMaterial({"测试管", {"110"}, {"103.6"}, "dn", 0.009, "塑料管"});
    catalogue.AddRiser({"塑料管", "dn", "A", 3.47});
    catalogue.AddRiser({"塑料管", "dn", "B", 3.45});
    catalogue.AddRiser({"塑料管", "dn", "C", 3.46});
    // 3.456 rounds to 3.46: B (3.45) is too small although it would carry 3.45…; 3.454 rounds to 3.45.
    const auto at3456 = catalogue.RiserFor("测试管", 3.456);
    ASSERT_TRUE(at3456);
    EXPECT_EQ(at3456->text, "dnC");
    EXPECT_EQ(at3456->capacityLs, 3.46);
    const auto at3454 = catalogue.RiserFor("测试管", 3.454);
    ASSERT_TRUE(at3454);
    EXPECT_EQ(at3454->text, "dnB");
    EXPECT_FALSE(catalogue.RiserFor("测试管", 3.4751)); // 3.48: above every riser
    EXPECT_FALSE(catalogue.RiserFor("未知管", 1.0));    // no database row, no category
}

TEST(PipeCatalogue, CustomSectionsComeFirstExceptForTheDatabaseReadsAndTheCategory)
{
    MemoryPipeCatalogue catalogue;
    catalogue.AddDatabaseMaterial({"塑料管A", {"110"}, {"103.6"}, "dn", 0.009, "塑料管"});
    catalogue.AddCustomMaterial({"塑料管a", {"63"}, {"58"}, "d", 0.010, ""}); // first of the name, any case: wins
    catalogue.AddCustomMaterial({"塑料管A", {"90"}, {"84"}, "De", 0.011, ""});
    catalogue.AddCustomMaterial({"塑料管A", {"75"}, {"70"}, "de", 0.013, ""});
    catalogue.AddCustomMaterial({"自定义管", {"50"}, {"46"}, "d", 0.012, "钢管"});
    catalogue.AddRiser({"塑料管", "dn", "110", 12.8});
    catalogue.AddRiser({"钢管", "D", "114.3", 9.4});

    const PipeMaterialData custom = catalogue.MaterialData("塑料管A");
    EXPECT_EQ(custom.name, "塑料管A");
    EXPECT_EQ(custom.nominalDiameters, std::vector<std::string>{"63"});
    EXPECT_EQ(custom.prefix, "d");
    EXPECT_EQ(custom.roughness, 0.010);
    EXPECT_EQ(custom.category, "塑料管");
    EXPECT_EQ(catalogue.DatabaseMaterialData("塑料管A").nominalDiameters, std::vector<std::string>{"110"});
    // A section of a name differing only in case gives no material its values.
    catalogue.AddCustomMaterial({"PE管", {"32"}, {"28"}, "dn", 0.009, ""});
    EXPECT_EQ(catalogue.MaterialData("pe管").nominalDiameters.size(), 0u);

    // A custom-only material has no category, hence no riser, whatever its section says.
    EXPECT_EQ(catalogue.MaterialData("自定义管").category, "");
    EXPECT_FALSE(catalogue.RiserFor("自定义管", 1.0));
    EXPECT_TRUE(catalogue.RiserFor("塑料管A", 1.0));

    const PipeMaterialData unknown = catalogue.MaterialData("未知管");
    EXPECT_EQ(unknown.name, "未知管");
    EXPECT_TRUE(unknown.nominalDiameters.empty());
    EXPECT_EQ(unknown.roughness, 0.0);
}

TEST_F(MainCalculationTest, BadPipeDataIsNamedInsteadOfAnOverflow)
{
    // A diameter that does not read is no flow too large: more pipes or less area would not help.
    catalogue.AddCustomMaterial({"坏管", {"200", "3OO", "400"}, {"195", "294", "392"}, "DN", 0.010, ""});
    const MainInputs estimate =
        Inputs(CalculationMode::OutdoorEstimate, TextsAfterSwitchTo(CalculationMode::OutdoorEstimate, "50000"), "坏管");
    Run(estimate);
    EXPECT_FALSE(data.A_横管状态);
    EXPECT_NE(text.find("[管道计算(充满度1.0)]\r\n  × 管材“坏管”的公称直径第2项“3OO”不是数值！\r\n"
                        "  × 请在管道参数中改正该管材的数据\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("请增加管道数量"), std::string::npos);
}
