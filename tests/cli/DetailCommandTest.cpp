// The detail subcommand on the shipped catalogue: a four-segment line of two materials (tests/data/detail/
// line.txt: HDPE inner-diameter series, then reinforced concrete with an additional flow of 15 L/s and a
// blank slope in the last segment).
#include "CliCatalogueFixture.h"

#include "detailcalc/DetailDataFile.h"
#include "storage/AtomicFile.h"

namespace {

const std::string LineFile = std::string(OMBRIX_TEST_DATA_DIR) + "/detail/line.txt";

} // namespace

class DetailCommandTest : public CatalogueCommandTest
{
protected:
    /// The line fixture with one cell changed, written into the application folder.
    std::string LineWith(ombrix::SegmentColumn column, int row, const std::string& text) const
    {
        ombrix::SegmentTable table = ombrix::LoadDetailData(LineFile, ombrix::SegmentTable());
        table.SetCell(row, column, text);
        const std::string path = AppDir() + "changed.txt";
        ombrix::SaveDetailData(path, table);
        return path;
    }
};

TEST_F(DetailCommandTest, ComputesTheLineWithTheCitysIntensities)
{
    const CliRun run = Run({"detail", LineFile, "广东", "广州中心城区"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(lines[0].starts_with("管段编号  管段长度m")) << lines[0];
    // Segment 1 at P = 3, t = t1 = 10: the q the intensity subcommand gives, 427.091, shown with two
    // decimals. Segment 3 carries its own flow plus 15 L/s. The blank slope of segment 4 is the default 3.0.
    EXPECT_TRUE(Has(lines[1], " 10.000 ")) << lines[1];
    EXPECT_TRUE(Has(lines[1], " 427.09 ")) << lines[1];
    EXPECT_TRUE(Has(lines[3], " 15.00 ")) << lines[3];
    EXPECT_TRUE(lines[4].ends_with(" 0.240")) << lines[4]; // fall 3.0 ‰ · 80 m
    EXPECT_EQ(lines[5], "管段总长度：235.50 m");
    EXPECT_EQ(lines[6], "区域总面积：1.5500 ha");
    const CliRun intensity = Run({"intensity", "广东", "广州中心城区", "-P", "3", "-t", "10"});
    EXPECT_TRUE(Has(intensity.out, "q = 427.091(L/s.ha)"));
}

TEST_F(DetailCommandTest, JsonHoldsOneObjectPerSegmentAndTheTotals)
{
    const CliRun run = RunJson({"detail", LineFile, "广东", "广州中心城区", "--json", "--t1", "12", "--slope", "4"});
    EXPECT_TRUE(Has(run.out, "\"t1\": 12"));
    EXPECT_TRUE(Has(run.out, "\"管段编号\": \"4-5\""));
    EXPECT_FALSE(Has(run.out, "\"管段编号\": \"5-6\""));
    EXPECT_TRUE(Has(run.out, "\"汇流时间min\": \"12.000\""));
    EXPECT_TRUE(Has(run.out, "\"管道坡度‰\": \"4.0\""));
    EXPECT_TRUE(Has(run.out, "\"管段总长度m\": \"235.50\""));
    EXPECT_TRUE(Has(run.out, "\"区域总面积ha\": \"1.5500\""));
}

TEST_F(DetailCommandTest, SavedComputedTableRecalculatesToTheSameNumbers)
{
    const std::string saved = AppDir() + "computed.txt";
    const CliRun first = Run({"detail", LineFile, "广东", "广州中心城区", "--save", saved});
    ASSERT_EQ(first.code, 0) << first.err;
    const CliRun again = Run({"detail", saved, "广东", "广州中心城区", "--recalc"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, first.out);
    // The saved file is the computed table, a data file of the current version.
    const ombrix::SegmentTable table = ombrix::LoadDetailData(saved, ombrix::SegmentTable());
    EXPECT_EQ(table.Cell(0, ombrix::SegmentColumn::DesignDiameter), "DN400");
}

TEST_F(DetailCommandTest, FailuresNameTheSegmentAndTheColumn)
{
    const struct
    {
        const char* what;
        std::vector<std::string> extra;
        ombrix::SegmentColumn column;
        int row;
        const char* text;
        const char* message;
    } cases[] = {
        {"recalculation before any diameter",
         {"--recalc"},
         ombrix::SegmentColumn::Material,
         0,
         "HDPE双壁波纹管（内径系列 DN/ID，SN8，GB/T 19472.1）",
         "在管段\"1-2\"发现错误管径数据，请检查或先初算\n"},
        {"unknown material",
         {},
         ombrix::SegmentColumn::Material,
         2,
         "陶土管",
         "出错：管段\"3-4\"的[管道材质]\"陶土管\"不在管道材质列表中（或没有管径），请检查数据\n"},
        {"unreadable number",
         {},
         ombrix::SegmentColumn::RunoffCoefficient,
         1,
         "0,7",
         "出错：管段\"2-3\"的[径流系数]数值有误：\"0,7\"\n"},
        // A hand-edited file: a minus would give negative times or flows, P = 0 no lg P.
        {"negative length",
         {},
         ombrix::SegmentColumn::Length,
         0,
         "-40",
         "出错：管段\"1-2\"的[管段长度m]不能为负数：\"-40\"\n"},
        {"negative area",
         {},
         ombrix::SegmentColumn::OwnArea,
         2,
         "-0.2",
         "出错：管段\"3-4\"的[本段面积ha]不能为负数：\"-0.2\"\n"},
        {"negative slope",
         {},
         ombrix::SegmentColumn::Slope,
         1,
         "-3.0",
         "出错：管段\"2-3\"的[管道坡度‰]不能为负数：\"-3.0\"\n"},
        {"return period 0",
         {},
         ombrix::SegmentColumn::ReturnPeriod,
         0,
         "0",
         "出错：管段\"1-2\"的[重现期Y]须大于0：\"0\"\n"},
        {"a flow no diameter carries",
         {},
         ombrix::SegmentColumn::AdditionalFlow,
         1,
         "90000",
         "管段\"2-3\"流量超出了所选管材的管径上限，\n请增加坡度或者更换管材！\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"detail", LineWith(c.column, c.row, c.text), "广东", "广州中心城区"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, 1) << c.what;
        EXPECT_EQ(run.err, c.message) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
    }
}

TEST_F(DetailCommandTest, BadFilesAndOptionsAreRefused)
{
    WriteGbkFile("other.txt", {"[settings]", "a=1"});
    const CliRun notData = Run({"detail", AppDir() + "other.txt", "广东", "广州中心城区"});
    EXPECT_EQ(notData.code, 1);
    EXPECT_TRUE(Has(notData.err, "该文件不是室外详细计算数据文件！！")) << notData.err;

    const CliRun missing = Run({"detail", AppDir() + "none.txt", "广东", "广州中心城区"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(Has(missing.err, "none.txt")) << missing.err;

    EXPECT_EQ(Run({"detail", LineFile, "广东"}).code, 2);
    const CliRun badT1 = Run({"detail", LineFile, "广东", "广州中心城区", "--t1", "ten"});
    EXPECT_EQ(badT1.code, 2);
    EXPECT_TRUE(Has(badT1.err, "--t1")) << badT1.err;
}

TEST_F(DetailCommandTest, AReportIsNeverWrittenOverTheDataFileOrAnotherOutput)
{
    const std::string data = AppDir() + "管网.txt";
    ombrix::WriteFileAtomically(data, ombrix::ReadFileBytes(LineFile));
    const std::string before = ombrix::ReadFileBytes(data);
    const std::string report = AppDir() + "计算表.xlsx";
    const struct
    {
        std::vector<std::string> outputs;
        const char* named;
    } cases[] = {
        {{"--xlsx", data}, "--xlsx"},
        {{"--xlsx", AppDir() + "./管网.txt"}, "--xlsx"},
        {{"--pdf", data}, "--pdf"},
        {{"--save", report, "--xlsx", report}, "--xlsx 与 --save"},
        {{"--xlsx", report, "--pdf", AppDir() + "sub/../计算表.xlsx"}, "--pdf 与 --xlsx"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"detail", data, "广东", "广州中心城区"};
        args.insert(args.end(), c.outputs.begin(), c.outputs.end());
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, 2) << c.named;
        EXPECT_TRUE(Has(run.err, c.named)) << run.err;
        EXPECT_EQ(ombrix::ReadFileBytes(data), before) << c.named;
        EXPECT_FALSE(std::filesystem::exists(ombrix::PathFromUtf8(report))) << c.named;
    }
    // Nor over the files the program keeps the user's formulas and pipes in.
    ombrix::WriteFileAtomically(AppDir() + "自定义管道.ini", "[pipe]\r\n");
    for (const char* option : {"--save", "--xlsx"}) {
        const std::string own = AppDir() + "自定义管道.ini";
        const CliRun run = Run({"detail", data, "广东", "广州中心城区", option, own});
        EXPECT_EQ(run.code, 2) << option;
        EXPECT_TRUE(Has(run.err, "不能写到程序自己的数据文件")) << run.err;
        EXPECT_EQ(ombrix::ReadFileBytes(own), "[pipe]\r\n");
    }
    // Saving the computed table back into the data file stays allowed.
    EXPECT_EQ(Run({"detail", data, "广东", "广州中心城区", "--save", data}).code, 0);
    EXPECT_EQ(ombrix::LoadDetailData(data, ombrix::SegmentTable()).Cell(0, ombrix::SegmentColumn::Intensity), "427.09");
}
