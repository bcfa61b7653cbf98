// Formula tables: CSV (UTF-8, GBK) and xlsx imports with good and bad rows, the one-save append, the export.
#include "maintenance/FormulaTable.h"

#include "Error.h"
#include "ScratchFolder.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrix;
using ombrix::test::ScratchFolder;

namespace {

const std::string TablesDir = OMBRIX_TEST_DATA_DIR "/formula-tables/";

struct Expected
{
    std::size_t rowNumber;
    const char* city;
    const char* problemPart; // empty: accepted
};

void ExpectRows(const FormulaTable& table, const std::vector<Expected>& expected)
{
    ASSERT_EQ(table.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].city);
        const FormulaTableRow& row = table.rows[i];
        EXPECT_EQ(row.rowNumber, expected[i].rowNumber);
        EXPECT_EQ(row.entry.city, expected[i].city);
        if (std::string(expected[i].problemPart).empty())
            EXPECT_TRUE(row.Accepted()) << row.problem;
        else
            EXPECT_NE(row.problem.find(expected[i].problemPart), std::string::npos) << row.problem;
    }
}

const std::vector<Expected> CsvRows = {
    {2, "平山县", ""},
    {3, "灵寿县", ""},
    {4, "赞皇县", "unit“L/s”"},
    {5, "井陉县", "province：不能含有“|”"},
    {6, "行唐县", "a1："},
    // row 7 is empty and skipped; row 8 spans two lines of the file: a line break cannot go into the
    // custom file's line
    {8, "元氏县", "title：不能含有换行"},
};

} // namespace

TEST(FormulaTable, CsvInUtf8AndGbkGivesTheSameRows)
{
    const std::string utf8 = ReadFileBytes(TablesDir + "county-formulas.csv");
    for (const std::string& bytes : {utf8, Utf8ToGbk(utf8), "\xEF\xBB\xBF" + utf8}) {
        const FormulaTable table = CheckFormulaTable(ReadCsvRows(bytes));
        ExpectRows(table, CsvRows);
        EXPECT_EQ(table.AcceptedCount(), 2u);
        const FormulaEntry& first = table.rows[0].entry;
        EXPECT_EQ(first.source, "平山县气象局,2019"); // a quoted comma stays in its field
        EXPECT_EQ(first.title, "平山县暴雨强度公式");
        // q = 1689(1+0.898 lg2)/(10+7)^0.729 = 2145.58/7.8889 ≈ 271.98 L/s·ha
        EXPECT_NEAR(table.rows[0].lsHaAt2And10, 271.98, 0.01);
        // i in mm/min: q is 10000/60 times the value; i = (11.2+8.1 ln2)/(20.5)^0.81 = 16.81/11.55 ≈ 1.455
        EXPECT_NEAR(table.rows[1].lsHaAt2And10, 1.455 * 10000 / 60, 1.0);
        EXPECT_EQ(table.rows[5].entry.unit, 2); // the dialog's list text
        EXPECT_EQ(table.rows[5].entry.title, "多行\n标题"); // read whole, then refused
    }
}

TEST(FormulaTable, XlsxFirstSheetWithSharedInlineAndNumberCells)
{
    const FormulaTable table = ReadFormulaTableFile(TablesDir + "county-formulas.xlsx");
    ExpectRows(table, {{3, "正定县", ""}, {5, "藁城区", "b："}});
    const FormulaEntry& entry = table.rows[0].entry;
    EXPECT_EQ(entry.title, "正定县公式");
    EXPECT_EQ(entry.c, "0.811"); // stored as 0.81100000000000005
    EXPECT_EQ(entry.n, "0.729");
    EXPECT_EQ(entry.source, "正定县气象局");
}

TEST(FormulaTable, WholeFileErrors)
{
    struct Case
    {
        const char* what;
        std::string csv;
        const char* messagePart;
    } const cases[] = {
        {"empty file", "", "空"},
        {"wrong columns", "省份,城市,A,B\n河北,石家庄,1,2\n", "unit、style、log、a1、c"},
        {"header only", "province,city,unit,style,log,a1,c,b,n\n", "没有公式"},
        {"neither UTF-8 nor GBK", "province\n\x81\x20\n", "GBK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            CheckFormulaTable(ReadCsvRows(c.csv));
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
        }
    }
    ScratchFolder folder;
    WriteFileAtomically(folder.File("not.xlsx"), "plain text");
    EXPECT_THROW(ReadFormulaTableFile(folder.File("not.xlsx")), Error);
}

TEST(FormulaTable, ManyRowsWithAFewBadOnesAppendInOneSave)
{
    std::string csv = "province,city,unit,style,log,a1,c,b,n\n";
    for (int i = 0; i < 10000; ++i) {
        const bool bad = i == 17 || i == 5000 || i == 9999;
        csv += "河北,县" + std::to_string(i) + ",q,1,lg," + (bad ? "x" : "1689") + ",0.898,7,0.729\n";
    }
    const FormulaTable table = CheckFormulaTable(ReadCsvRows(csv));
    ASSERT_EQ(table.rows.size(), 10000u);
    EXPECT_EQ(table.AcceptedCount(), 9997u);
    for (const std::size_t bad : {17u, 5000u, 9999u})
        EXPECT_FALSE(table.rows[bad].Accepted());

    ScratchFolder folder;
    CustomFormulaFile file(folder.File(CustomFormulaFileName));
    file.Lines() = {"// 我的公式", "50002|河北|石家庄|4369|1|1||1|1"};
    const std::vector<std::int32_t> numbers = AppendFormulaTable(file, table);
    ASSERT_EQ(numbers.size(), 9997u);
    EXPECT_EQ(numbers[0], 50001); // the free numbers, around the one in use
    EXPECT_EQ(numbers[1], 50003);
    CustomFormulaFile reread;
    ASSERT_TRUE(reread.Load(file.Path()));
    ASSERT_EQ(reread.Lines().size(), 2u + 9997u);
    EXPECT_EQ(reread.Lines()[2], "50001|河北|县0|4369|1689|0.898||7|0.729");

    // Nothing is written when the file cannot be saved.
    CustomFormulaFile unwritable(folder.File("gone/x.txt"));
    EXPECT_THROW(AppendFormulaTable(unwritable, table), Error);
    EXPECT_TRUE(unwritable.Lines().empty());
}

TEST(FormulaTable, ExportReadsBackAsTheSameFormulas)
{
    FormulaTableExportRow styleOne;
    styleOne.province = "河北";
    styleOne.city = "平山县";
    styleOne.title = "县公式, 2019";
    styleOne.source = "引号\"内\"";
    styleOne.formula.id = "50001";
    styleOne.formula.Formula_Type = 4369;
    styleOne.formula.a1 = "1689";
    styleOne.formula.c = "0.898";
    styleOne.formula.b = "7";
    styleOne.formula.n = "0.729";
    FormulaTableExportRow styleTwo = styleOne;
    styleTwo.city = "灵寿县";
    styleTwo.formula.Formula_Type = 0x32 | 0x200 | 0x2000;
    styleTwo.formula.c.clear();
    styleTwo.formula.a1c = "500";
    FormulaTableExportRow whole = styleOne;
    whole.formula.a1 = "@";

    const FormulaTableExport exported = WriteFormulaTableCsv({styleOne, styleTwo, whole});
    EXPECT_EQ(exported.written, 2u);
    ASSERT_EQ(exported.skipped.size(), 1u);
    EXPECT_NE(exported.skipped[0].find("@"), std::string::npos);
    EXPECT_TRUE(exported.bytes.starts_with("\xEF\xBB\xBF"
                                           "province,city,title,unit,style,log,a1,c,b,n,source\r\n"));

    const FormulaTable table = CheckFormulaTable(ReadCsvRows(exported.bytes));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(BuildCustomFormulaLine(50001, table.rows[0].entry),
              "50001|河北|平山县|4369|1689|0.898||7|0.729|县公式, 2019|引号\"内\"");
    EXPECT_EQ(BuildCustomFormulaLine(50002, table.rows[1].entry), "50002|河北|灵寿县|" +
                                                                      std::to_string(0x32 | 0x200 | 0x2000) +
                                                                      "|1689||500|7|0.729|县公式, 2019|引号\"内\"");
}
