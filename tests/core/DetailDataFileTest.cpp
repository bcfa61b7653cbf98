// The detailed-calculation data file: item quoting and splitting, save and load, the old version.
#include "ScratchFolder.h"

#include "Error.h"
#include "detailcalc/DetailDataFile.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ombrix {
namespace {

using Col = SegmentColumn;
using Items = std::vector<std::string>;

/// A computed two-segment table with a blank cell and a material name holding a space and a quote.
SegmentTable ComputedTable()
{
    SegmentTable table;
    table.SetRowCount(2);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < SegmentColumnCount; ++column)
            table.SetCell(row, static_cast<Col>(column), std::to_string(row) + "." + std::to_string(column));
    table.Renumber();
    table.SetCell(0, Col::Material, "HDPE 双壁\"波纹\"管");
    table.SetCell(1, Col::Material, "钢管,焊接");
    table.SetCell(1, Col::AdditionalFlow, "");
    table.SetCell(0, Col::DesignDiameter, "DN 300");
    return table;
}

TEST(DetailDataFileTest, ItemsAreQuotedOnlyWhenTheyMustBe)
{
    EXPECT_EQ(QuoteDetailItem("30.00"), "30.00");
    EXPECT_EQ(QuoteDetailItem(""), "");
    EXPECT_EQ(QuoteDetailItem("a b"), "\"a b\"");
    EXPECT_EQ(QuoteDetailItem("a,b"), "\"a,b\"");
    EXPECT_EQ(QuoteDetailItem("say \"x\""), "\"say \"\"x\"\"\"");
    EXPECT_EQ(QuoteDetailItem("tab\there"), "\"tab\there\"");
}

TEST(DetailDataFileTest, LinesSplitAsTheReaderSplitsThem)
{
    const struct
    {
        const char* line;
        Items items;
    } cases[] = {
        {"管段编号,1-2,2-3", {"管段编号", "1-2", "2-3"}},
        {"附加流量L/s,,1.00,", {"附加流量L/s", "", "1.00", ""}},
        {"  a , b ,c", {"a", "b", "c"}},
        {"a b,c", {"a", "b", "c"}}, // an unquoted blank separates
        {"t,\"x y\",\"say \"\"hi\"\"\"", {"t", "x y", "say \"hi\""}},
        {"t,\"open to the end", {"t", "open to the end"}},
        {"t,", {"t", ""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitDetailItems(c.line), c.items) << c.line;
}

TEST(DetailDataFileTest, SavedFileIsGbkWithTheHeaderAndOneLinePerColumn)
{
    SegmentTable table;
    table.SetRowCount(2);
    table.Renumber();
    table.SetCell(0, Col::Length, "30.00");
    table.SetCell(1, Col::Length, "45.50");
    table.SetCell(0, Col::OwnArea, "0.1000");
    table.SetCell(1, Col::OwnArea, "0.2500");
    const std::string bytes = SerializeDetailData(table);
    const std::string text = GbkToUtf8(bytes);
    EXPECT_TRUE(text.starts_with("室外详细计算文件，版本号1.10，"));
    EXPECT_NE(text.find("\r\n管段编号,1-2,2-3\r\n管段长度m,30.00,45.50\r\n本段面积ha,0.1000,0.2500\r\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("管道坡降m,,\r\n"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
}

TEST(DetailDataFileTest, SaveThenLoadGivesTheSameTableCellForCell)
{
    test::ScratchFolder folder;
    const SegmentTable table = ComputedTable();
    const std::string path = folder.File("数据.txt");
    SaveDetailData(path, table);
    const SegmentTable loaded = LoadDetailData(path, SegmentTable());
    EXPECT_EQ(loaded.Rows(), table.Rows());
}

TEST(DetailDataFileTest, LoadReplacesRowCountAndTheColumnsTheFileHolds)
{
    SegmentTable current = ComputedTable();
    current.SetTotals({"10.00", "1.0000"});
    // A file with only two columns and three rows: the other columns keep their cells where rows remain.
    const std::string bytes = Utf8ToGbk("某程序 室外详细计算文件 其他\r\n管段编号,1-2,2-3,3-4\r\n管段长度m,1,2,3\r\n"
                                        "未知列,x\r\n");
    const SegmentTable loaded = ParseDetailData(bytes, current);
    EXPECT_EQ(loaded.RowCount(), 3);
    EXPECT_EQ(loaded.Cell(2, Col::Length), "3");
    EXPECT_EQ(loaded.Cell(0, Col::Material), "HDPE 双壁\"波纹\"管");
    EXPECT_EQ(loaded.Cell(2, Col::Material), "");
    EXPECT_EQ(loaded.Totals().totalLength, "");
}

TEST(DetailDataFileTest, VersionOneFileGetsTheAdditionalFlowColumn)
{
    std::string text = "室外详细计算文件，版本号1.00，x\r\n";
    for (const char* title : SegmentColumnTitles()) {
        if (std::string(title) == SegmentColumnTitle(Col::AdditionalFlow))
            continue;
        text += std::string(title) + ",a,b,c,d\r\n";
    }
    const SegmentTable loaded = ParseDetailData(Utf8ToGbk(text), SegmentTable());
    ASSERT_EQ(loaded.RowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(loaded.Cell(row, Col::AdditionalFlow), "0");
    EXPECT_EQ(loaded.Cell(3, Col::Slope), "d");
}

TEST(DetailDataFileTest, FilesWithAByteOrderMarkAndUnmarkedUtf8AreRead)
{
    const std::string text = "室外详细计算文件，版本号1.10\r\n管道材质,塑料管\r\n";
    const std::string marked[] = {
        std::string("\xEF\xBB\xBF") + text, std::string("\xFF\xFE") + EncodeText(text, TextEncoding::Utf16Le),
        text, // UTF-8 without a mark, as some editors save it
    };
    for (const std::string& bytes : marked)
        EXPECT_EQ(ParseDetailData(bytes, SegmentTable()).Cell(0, Col::Material), "塑料管");
}

TEST(DetailDataFileTest, DamagedFilesAreRefusedNamingTheLine)
{
    const struct
    {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "该文件是空的，没有可载入的数据！"},
        {"another file", Utf8ToGbk("[options]\r\n管段编号,1-2\r\n"), "该文件不是室外详细计算数据文件！！"},
        {"blank line inside", Utf8ToGbk("室外详细计算文件\r\n管段编号,1-2\r\n\r\n管段长度m,3\r\n"),
         "第3行是空行，文件不完整或已损坏，数据未载入。"},
        {"items do not match", Utf8ToGbk("室外详细计算文件\r\n管段编号,1-2,2-3\r\n管段长度m,3\r\n"),
         "第3行（管段长度m）有2项，与第2行的3项不一致，文件已损坏，数据未载入。"},
        {"header only", Utf8ToGbk("室外详细计算文件\r\n"),
         "该文件不是室外详细计算数据文件！！（文件中没有任何数据列）"},
        {"not text", std::string("\x81\x20\xFF\x00", 4), "该文件不是室外详细计算数据文件！！"},
    };
    for (const auto& c : cases) {
        try {
            ParseDetailData(c.bytes, SegmentTable());
            ADD_FAILURE() << c.what << " was loaded";
        } catch (const Error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << c.what << ": " << e.what();
        }
    }
    // Trailing blank lines are what editors leave: no damage.
    EXPECT_NO_THROW(ParseDetailData(Utf8ToGbk("室外详细计算文件\r\n管段编号,1-2\r\n\r\n\r\n"), SegmentTable()));
}

TEST(DetailDataFileTest, CellGbkCannotHoldNamesItsSegmentAndNothingIsWritten)
{
    test::ScratchFolder folder;
    const std::string path = folder.File("old.txt");
    WriteFileAtomically(path, "old");
    SegmentTable table = ComputedTable();
    table.SetCell(1, Col::Material, "管\xF0\x9F\x98\x80");
    try {
        SaveDetailData(path, table);
        ADD_FAILURE() << "saved";
    } catch (const Error& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("管段\"2-3\"的[管道材质]含有无法保存的字符")) << e.what();
    }
    EXPECT_EQ(ReadFileBytes(path), "old");
}

TEST(DetailDataFileTest, SaveNameGetsTheTxtExtension)
{
    EXPECT_EQ(DetailDataSavePath("/tmp/线路.dat"), "/tmp/线路.txt");
    EXPECT_EQ(DetailDataSavePath("/tmp/线路"), "/tmp/线路.txt");
    EXPECT_EQ(DetailDataSavePath("/tmp/线路.txt"), "/tmp/线路.txt");
    EXPECT_EQ(DetailDataSavePath("  "), "");
}

} // namespace
} // namespace ombrix
