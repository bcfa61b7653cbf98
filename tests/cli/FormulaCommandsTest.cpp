// ombrix-cli formula: add, modify, delete, import and export on a scratch application folder's custom file.
#include "CliCatalogueFixture.h"

#include "catalogue/CustomFormulaFile.h"
#include "storage/AtomicFile.h"

namespace {

class FormulaCommandTest : public CatalogueCommandTest
{
protected:
    std::vector<std::string> CustomLines() const
    {
        ombrix::CustomFormulaFile file;
        file.Load(AppDir() + ombrix::CustomFormulaFileName);
        return file.Lines();
    }
};

const std::vector<std::string> AddBeijing = {"formula", "add",   "北京",  "北京", "--unit", "q",
                                             "--style", "1",     "--log", "lg",   "--a1",   "2011",
                                             "--c",     "0.811", "--b",   "8",    "--n",    "0.711"};

} // namespace

TEST_F(FormulaCommandTest, AddWritesTheLineTheDialogWritesAndTheCityShowsIt)
{
    const CliRun add = Run(AddBeijing);
    ASSERT_EQ(add.code, 0) << add.err;
    EXPECT_TRUE(Has(add.out, "已添加公式 50001"));
    EXPECT_EQ(CustomLines(), (std::vector<std::string>{"50001|北京|北京|4369|2011|0.811||8|0.711"}));
    // The file is GBK, as the window writes a new one.
    EXPECT_EQ(ombrix::ReadFileBytes(AppDir() + ombrix::CustomFormulaFileName),
              ombrix::Utf8ToGbk("50001|北京|北京|4369|2011|0.811||8|0.711\r\n"));

    const CliRun listed = Run({"formulas", "北京", "北京"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_TRUE(Has(listed.out, "编号：50001"));

    // Style two: --c is the A1·C coefficient.
    std::vector<std::string> styleTwo = AddBeijing;
    styleTwo[7] = "2";
    styleTwo[13] = "1630";
    ASSERT_EQ(Run(styleTwo).code, 0);
    EXPECT_EQ(CustomLines().back(), "50002|北京|北京|4625|2011||1630|8|0.711");
}

TEST_F(FormulaCommandTest, BadInputChangesNothing)
{
    struct Case
    {
        const char* what;
        std::size_t index; // the word of AddBeijing replaced
        const char* word;
        int code;
        const char* errorPart;
    } const cases[] = {
        {"bar in the city", 3, "北|京", 1, "|"},
        {"unknown unit", 5, "L/s", 2, "--unit"},
        {"coefficient the evaluator cannot read", 11, "20x1", 1, "[--a1]"},
        {"t+b not positive", 15, "-5", 1, "[--b]"},
        {"not in GBK", 2, "北京😀", 1, "GBK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> words = AddBeijing;
        words[c.index] = c.word;
        const CliRun run = Run(words);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(Has(run.err, c.errorPart)) << run.err;
        EXPECT_TRUE(CustomLines().empty());
    }
}

TEST_F(FormulaCommandTest, ModifyAndDeleteOfCustomAndShippedFormulas)
{
    ASSERT_EQ(Run(AddBeijing).code, 0);
    // Only the options given change.
    const CliRun modify = Run({"formula", "modify", "50001", "--a1", "2100"});
    ASSERT_EQ(modify.code, 0) << modify.err;
    EXPECT_EQ(CustomLines().back(), "50001|北京|北京|4369|2100|0.811||8|0.711");

    // A shipped formula needs its place; its number is kept.
    EXPECT_EQ(Run({"formula", "modify", "3001", "--n", "0.8"}).code, 1);
    const CliRun shipped = Run({"formula", "modify", "3001", "河北", "石家庄", "--n", "0.8"});
    ASSERT_EQ(shipped.code, 0) << shipped.err;
    EXPECT_EQ(CustomLines().back(), "3001|河北|石家庄|4369|2614.051|0.8921||13.15|0.8");

    const CliRun deleteCustom = Run({"formula", "delete", "50001"});
    ASSERT_EQ(deleteCustom.code, 0) << deleteCustom.err;
    EXPECT_TRUE(Has(deleteCustom.out, "2行"));
    const CliRun deleteShipped = Run({"formula", "delete", "3001"});
    ASSERT_EQ(deleteShipped.code, 0) << deleteShipped.err;
    EXPECT_EQ(CustomLines(), (std::vector<std::string>{"0|3001"}));
    EXPECT_FALSE(Has(Run({"formulas", "河北", "石家庄"}).out, "编号：3001"));

    EXPECT_EQ(Run({"formula", "delete", "50001"}).code, 1); // nothing left to delete

    // A number the catalogue does not have is no deletion: nothing is hidden, the file stays.
    const CliRun unknown = Run({"formula", "delete", "4999"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(Has(unknown.err, "内置公式中没有编号为4999的公式")) << unknown.err;
    EXPECT_EQ(CustomLines(), (std::vector<std::string>{"0|3001"}));
}

TEST_F(FormulaCommandTest, ImportAndExport)
{
    const std::string table = OMBRIX_TEST_DATA_DIR "/formula-tables/county-formulas.csv";
    const CliRun dry = Run({"formula", "import", table, "--dry-run"});
    EXPECT_EQ(dry.code, 1); // some rows are refused
    EXPECT_TRUE(Has(dry.out, "第4行 河北-赞皇县  不导入：unit“L/s”"));
    EXPECT_TRUE(Has(dry.out, "可导入2个，不导入4个"));
    EXPECT_TRUE(CustomLines().empty());

    const CliRun imported = Run({"formula", "import", table});
    EXPECT_TRUE(Has(imported.out, "已导入2个公式")) << imported.out << imported.err;
    EXPECT_EQ(CustomLines().size(), 2u);

    const std::string exported = AppDir() + "out.csv";
    const CliRun own = Run({"formula", "export", "-o", exported});
    ASSERT_EQ(own.code, 0) << own.err;
    const std::string csv = ombrix::ReadFileBytes(exported);
    EXPECT_TRUE(Has(csv, "河北,平山县,平山县暴雨强度公式,q,1,lg,1689,0.898,7,0.729,\"平山县气象局,2019\"\r\n")) << csv;
    EXPECT_TRUE(Has(csv, "河北,灵寿县,,i,2,ln,11.2,8.1,10.5,0.81,\r\n")) << csv;

    // A city's formulas, shipped ones included.
    ASSERT_EQ(Run({"formula", "export", "河北", "石家庄", "-o", exported}).code, 0);
    EXPECT_TRUE(
        Has(ombrix::ReadFileBytes(exported), "河北,石家庄,城区（2013年修编）,q,1,lg,2614.051,0.8921,13.15,0.784"));
}

TEST_F(FormulaCommandTest, ExportNeverReplacesTheProgramsOwnFiles)
{
    ASSERT_EQ(Run(AddBeijing).code, 0);
    const std::string customFile = AppDir() + ombrix::CustomFormulaFileName;
    const std::string before = ombrix::ReadFileBytes(customFile);
    // A copy of the catalogue, so that a failure here cannot damage the one the other tests share.
    const std::string catalogue = AppDir() + "catalogue.db";
    ombrix::WriteFileAtomically(catalogue, ombrix::ReadFileBytes(OMBRIX_CLI_TEST_CATALOGUE));
    for (const std::string& target :
         {customFile, AppDir() + "./" + ombrix::CustomFormulaFileName, AppDir() + "自定义管道.ini", catalogue}) {
        const CliRun run = RunCliCaptured({"formula", "export", "北京", "-o", target}, AppDir(), catalogue);
        EXPECT_EQ(run.code, 2) << target;
        EXPECT_TRUE(Has(run.err, "不能写到程序自己的数据文件")) << run.err;
    }
    EXPECT_EQ(ombrix::ReadFileBytes(customFile), before);
    EXPECT_FALSE(std::filesystem::exists(ombrix::PathFromUtf8(AppDir() + "自定义管道.ini")));
}

TEST_F(FormulaCommandTest, ANumberGluedToPIsSavedWithAWarning)
{
    std::vector<std::string> args = AddBeijing;
    args[11] = "2011P"; // --a1
    const CliRun run = Run(args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(Has(run.err, "注意：[--a1]中数字与P、t或括号直接相连")) << run.err;
    EXPECT_EQ(CustomLines().size(), 1u);
    EXPECT_EQ(Run(AddBeijing).err, "");

    // Rows of an imported table are told the same, by row and column.
    const std::string table = AppDir() + "glued.csv";
    ombrix::WriteFileAtomically(table, "province,city,title,unit,style,log,a1,c,b,n,source\r\n"
                                       "河北,平山县,,q,1,lg,1689,0.898,7P,0.729,\r\n");
    const CliRun imported = Run({"formula", "import", table, "--dry-run"});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_TRUE(Has(imported.err, "第2行 注意：[b]中数字与P、t或括号直接相连")) << imported.err;
}
