// The segment table: the dialog's entry, the row operations, the undo history.
#include "detailcalc/SegmentTable.h"
#include "detailcalc/SegmentTableHistory.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

using Col = SegmentColumn;

SegmentEntry Entry(double lengthM, double areaHa, const std::string& material = "PVC-U管")
{
    SegmentEntry entry;
    entry.length = lengthM;
    entry.area = areaHa;
    entry.areaInSquareMetres = false;
    entry.returnPeriod = 3;
    entry.runoffCoefficient = 0.65;
    entry.slope = 3;
    entry.material = material;
    return entry;
}

/// The lengths of the data rows, which tell the rows apart in these tests.
std::vector<std::string> Lengths(const SegmentTable& table)
{
    std::vector<std::string> lengths;
    for (const SegmentRow& row : table.Rows())
        lengths.push_back(row[static_cast<int>(Col::Length)]);
    return lengths;
}

std::vector<std::string> Numbers(const SegmentTable& table)
{
    std::vector<std::string> numbers;
    for (const SegmentRow& row : table.Rows())
        numbers.push_back(row[0]);
    return numbers;
}

SegmentTable TableOfLengths(std::initializer_list<double> lengths)
{
    SegmentTable table;
    for (double length : lengths)
        table.Add(Entry(length, 0.1));
    return table;
}

TEST(SegmentTableTest, FirstAddFillsTheBlankRowAndTheSecondAppends)
{
    SegmentTable table;
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.Add(Entry(30, 0.1)), 0);
    EXPECT_FALSE(table.IsEmpty());
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.Add(Entry(45.5, 0.25)), 1);
    EXPECT_EQ(Numbers(table), (std::vector<std::string>{"1-2", "2-3"}));
    EXPECT_EQ(Lengths(table), (std::vector<std::string>{"30.00", "45.50"}));
}

TEST(SegmentTableTest, EntryIsWrittenInTheUnitsAndDecimalsOfItsColumns)
{
    struct Case
    {
        const char* what;
        SegmentEntry entry;
        Col column;
        const char* expected;
    };
    auto with = [](auto change) {
        SegmentEntry entry = Entry(30, 0.1);
        change(entry);
        return entry;
    };
    const Case cases[] = {
        {"0.5 km", with([](SegmentEntry& e) { e.length = 0.5, e.lengthInKm = true; }), Col::Length, "500.00"},
        {"1000 m2", with([](SegmentEntry& e) { e.area = 1000, e.areaInSquareMetres = true; }), Col::OwnArea, "0.1000"},
        {"2.5 ha", with([](SegmentEntry& e) { e.area = 2.5, e.areaInSquareMetres = false; }), Col::OwnArea, "2.5000"},
        {"P 2.25", with([](SegmentEntry& e) { e.returnPeriod = 2.25; }), Col::ReturnPeriod, "2.3"},
        {"ψ 0.6555", with([](SegmentEntry& e) { e.runoffCoefficient = 0.6555; }), Col::RunoffCoefficient, "0.656"},
        // 1.005·100 is 100.4999… in double precision: rounds down.
        {"Qa 1.005", with([](SegmentEntry& e) { e.additionalFlow = 1.005; }), Col::AdditionalFlow, "1.00"},
        {"slope 2.25", with([](SegmentEntry& e) { e.slope = 2.25; }), Col::Slope, "2.3"},
        {"material with a space", with([](SegmentEntry& e) { e.material = "HDPE 管"; }), Col::Material, "HDPE 管"},
    };
    for (const Case& c : cases) {
        SegmentTable table;
        table.Add(c.entry);
        EXPECT_EQ(table.Cell(0, c.column), c.expected) << c.what;
    }
}

TEST(SegmentTableTest, InsertBeforeRowTwoMovesTheRowsBelowDown)
{
    SegmentTable table = TableOfLengths({1, 2, 3, 4});
    table.SetCell(1, Col::Velocity, "0.80"); // a computed cell moves with its row
    ASSERT_TRUE(table.Insert(1, Entry(9, 0.1)));
    EXPECT_EQ(Lengths(table), (std::vector<std::string>{"1.00", "9.00", "2.00", "3.00", "4.00"}));
    EXPECT_EQ(Numbers(table), (std::vector<std::string>{"1-2", "2-3", "3-4", "4-5", "5-6"}));
    EXPECT_EQ(table.Cell(2, Col::Velocity), "0.80");
    EXPECT_EQ(table.Cell(1, Col::Velocity), "");
}

TEST(SegmentTableTest, DeleteMovesTheRowsBelowUpAndTheOnlyRowLeavesAnEmptyTable)
{
    SegmentTable table = TableOfLengths({1, 2, 3});
    ASSERT_TRUE(table.Delete(1));
    EXPECT_EQ(Lengths(table), (std::vector<std::string>{"1.00", "3.00"}));
    EXPECT_EQ(Numbers(table), (std::vector<std::string>{"1-2", "2-3"}));

    SegmentTable single = TableOfLengths({5});
    ASSERT_TRUE(single.Delete(0));
    EXPECT_TRUE(single.IsEmpty());
    single.Add(Entry(6, 0.1));
    EXPECT_EQ(single.RowCount(), 1);
    EXPECT_EQ(single.Cell(0, Col::Number), "1-2");

    SegmentTable empty;
    EXPECT_FALSE(empty.Delete(0));
    EXPECT_FALSE(empty.Modify(0, Entry(1, 1)));
    EXPECT_FALSE(empty.Insert(0, Entry(1, 1)));
}

TEST(SegmentTableTest, MovesSwapDataButKeepTheNumbers)
{
    SegmentTable table = TableOfLengths({1, 2, 3});
    EXPECT_FALSE(table.MoveUp(0));
    EXPECT_FALSE(table.MoveDown(2));
    EXPECT_EQ(Lengths(table), (std::vector<std::string>{"1.00", "2.00", "3.00"}));
    ASSERT_TRUE(table.MoveUp(2));
    EXPECT_EQ(Lengths(table), (std::vector<std::string>{"1.00", "3.00", "2.00"}));
    ASSERT_TRUE(table.MoveDown(0));
    EXPECT_EQ(Lengths(table), (std::vector<std::string>{"3.00", "1.00", "2.00"}));
    EXPECT_EQ(Numbers(table), (std::vector<std::string>{"1-2", "2-3", "3-4"}));
}

TEST(SegmentTableTest, ModifyRewritesTheRowAndEmptiesItsComputedCells)
{
    SegmentTable table = TableOfLengths({1, 2});
    table.SetCell(1, Col::Velocity, "0.80");
    table.SetCell(1, Col::DesignDiameter, "dn110");
    table.SetCell(1, Col::CalcDiameter, "103.6");

    SegmentEntry chosen = Entry(7, 0.2);
    chosen.writesDiameter = true;
    chosen.diameterText = "dn160";
    chosen.innerDiameterText = "152";
    ASSERT_TRUE(table.Modify(1, chosen));
    EXPECT_EQ(table.Cell(1, Col::Length), "7.00");
    EXPECT_EQ(table.Cell(1, Col::Velocity), "");
    EXPECT_EQ(table.Cell(1, Col::DesignDiameter), "dn160");
    EXPECT_EQ(table.Cell(1, Col::CalcDiameter), "152");

    // A diameter not among the material's: the dialog chooses none, and the cells are emptied.
    SegmentEntry none = Entry(7, 0.2);
    none.writesDiameter = true;
    ASSERT_TRUE(table.Modify(1, none));
    EXPECT_EQ(table.Cell(1, Col::DesignDiameter), "");
    EXPECT_EQ(table.Cell(1, Col::CalcDiameter), "");
}

TEST(SegmentTableTest, ReadingTheDialogStopsAtTheFirstFieldThatIsNoNumber)
{
    struct Case
    {
        SegmentEntryTexts texts;
        std::optional<SegmentEntryField> failed;
        const char* message;
    };
    const Case cases[] = {
        {{"30", "1000", "3", "0.65", "10", "0"}, std::nullopt, ""},
        {{"30", "1000", "3", "0.65", "1o", "0"}, SegmentEntryField::Slope, "出错：[管段坡度]数值有误，请检查！"},
        {{"", "x", "3", "0.65", "1o", "0"}, SegmentEntryField::Length, "出错：[管段长度]数值有误，请检查！"},
        {{"30", "1000", "3", "0.65", "10", "abc"},
         SegmentEntryField::AdditionalFlow,
         "出错：[附加流量]数值有误，请检查！"},
        {{"30", "1000", "0", "0.65", "10", "0"}, SegmentEntryField::ReturnPeriod, "出错：[重现期]数值有误，请检查！"},
        {{"30", "-5", "3", "0.65", "10", "0"}, SegmentEntryField::Area, "出错：[汇水面积]数值有误，请检查！"},
        {{"30", "1000", "3", "..", "10", "0"},
         SegmentEntryField::RunoffCoefficient,
         "出错：[径流系数]数值有误，请检查！"},
    };
    for (const Case& c : cases) {
        SegmentEntry entry;
        const SegmentEntryReading reading = ReadSegmentEntry(c.texts, entry);
        EXPECT_EQ(reading.failedField, c.failed) << c.texts.slope;
        EXPECT_EQ(reading.message, c.message);
    }
    SegmentEntry entry;
    const SegmentEntryReading reading = ReadSegmentEntry({"30.0", "1e3", " 3 ", "0.650", "10", "0"}, entry);
    EXPECT_EQ(reading.normalized.length, "30");
    EXPECT_EQ(reading.normalized.area, "1000");
    EXPECT_EQ(reading.normalized.runoffCoefficient, "0.65");
    EXPECT_DOUBLE_EQ(entry.area, 1000);
}

TEST(SegmentTableHistoryTest, UndoAndRedoWalkBackAndForth)
{
    SegmentTable table;
    SegmentTableHistory history;
    for (int step = 1; step <= 120; ++step) {
        history.Record(table, "添加");
        table.Add(Entry(step, 0.1));
    }
    ASSERT_TRUE(history.Undo(table));
    ASSERT_TRUE(history.Undo(table));
    EXPECT_EQ(table.RowCount(), 118);
    ASSERT_TRUE(history.Redo(table));
    EXPECT_EQ(table.Cell(118, Col::Length), "119.00");
    // A new change after an undo drops what could be redone.
    history.Record(table, "删除一行");
    table.Delete(0);
    EXPECT_FALSE(history.CanRedo());
    int undone = 0;
    while (history.Undo(table))
        ++undone;
    EXPECT_EQ(undone, 120);
    EXPECT_TRUE(table.IsEmpty());
}

TEST(SegmentTableHistoryTest, KeepsTheMinimumStepsAndDropsOlderOnesBeyondTheRowBudget)
{
    SegmentTable table = TableOfLengths({1, 2, 3, 4, 5});
    SegmentTableHistory history(3, 12);
    for (int step = 0; step < 6; ++step) {
        history.Record(table, "向上移动");
        table.MoveUp(4);
    }
    EXPECT_EQ(history.UndoCount(), 3u); // 15 rows held by three steps exceed 12, yet three stay
}

} // namespace
} // namespace ombrix
