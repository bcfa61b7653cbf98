// ombrix-cli calc --pdf: the calculation text as a PDF calculation sheet, read back by pdftotext.
#include "CliCatalogueFixture.h"

#include "catalogue/CustomFormulaFile.h"
#include "storage/AtomicFile.h"

#include <cstdio>

namespace {

/// `text` as one word of a POSIX shell command.
std::string ShellWord(const std::string& text)
{
    std::string out = "'";
    for (const char ch : text)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

/// The PDF's text as pdftotext gives it, blanks removed (Chinese text comes out with or without spaces
/// between the characters of a line).
std::string PdfTextWithoutBlanks(const std::string& path)
{
    const std::string command = ShellWord(OMBRIX_PDFTOTEXT) + " " + ShellWord(path) + " - 2>/dev/null";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        ::pclose(pipe);
    }
    std::string flat;
    for (const char ch : text)
        if (ch != ' ' && ch != '\n' && ch != '\f' && ch != '\t')
            flat += ch;
    return flat;
}

} // namespace

#ifdef OMBRIX_HAVE_PDF

TEST_F(CatalogueCommandTest, CalcWritesThePdfCalculationSheetBesideItsText)
{
    ASSERT_NE(std::string(OMBRIX_PDFTOTEXT), "") << "pdftotext (poppler-utils) is needed";
    ombrix::test::ScratchFolder folder;
    const std::string path = folder.File("上海 计算书 & 'x'.pdf");
    const CliRun run = Run({"calc", "上海", "上海", "--mode", "2", "-F", "1200", "--pdf", path});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("[立管计算]"), std::string::npos); // the text still goes to standard output
    EXPECT_EQ(ombrix::ReadFileBytes(path).substr(0, 5), "%PDF-");
    const std::string text = PdfTextWithoutBlanks(path);
    for (const char* expected : {"雨水计算书", "地区：上海-上海", "计算类型：屋面多斗重力流", "汇水面积F=1200m2",
                                 "[悬吊管计算(充满度0.8)]", "[立管计算]", "[排出管计算(充满度1.0)]", "第1页共1页"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(CatalogueCommandTest, CalcPdfIntoAMissingFolderFailsAndWritesNothing)
{
    ombrix::test::ScratchFolder folder;
    const CliRun run = Run({"calc", "上海", "上海", "--mode", "1", "--pdf", folder.File("没有/计算书.pdf")});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("计算书.pdf"), std::string::npos) << run.err;
    EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(CatalogueCommandTest, CalcPdfNeverReplacesTheUsersFormulas)
{
    WriteGbkFile(ombrix::CustomFormulaFileName, {"50001|上海|上海|4369|2000|0.8||10|0.7|测试|"});
    const std::string own = AppDir() + ombrix::CustomFormulaFileName;
    const std::string before = ombrix::ReadFileBytes(own);
    const CliRun run = Run({"calc", "上海", "上海", "--mode", "1", "--pdf", own});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("不能写到程序自己的数据文件"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ombrix::ReadFileBytes(own), before);
}

TEST_F(CatalogueCommandTest, DetailWritesTheWorkbookAndThePdfOfTheComputedTable)
{
    ombrix::test::ScratchFolder folder;
    const std::string xlsx = folder.File("广东 室外详算结果 & 'x'.xlsx");
    const std::string pdf = folder.File("广东 室外详算结果.pdf");
    const CliRun run =
        Run({"detail", OMBRIX_TEST_DATA_DIR "/detail/line.txt", "广东", "广州中心城区", "--xlsx", xlsx, "--pdf", pdf});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ombrix::ReadFileBytes(xlsx).substr(0, 2), "PK");
    const std::string text = PdfTextWithoutBlanks(pdf);
    for (const char* expected : {"排水管道计算表", "地区：广东-广州中心城区", "1-2", "4-5", "第1页共1页"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    const CliRun missing = Run({"detail", OMBRIX_TEST_DATA_DIR "/detail/line.txt", "广东", "广州中心城区", "--xlsx",
                                folder.File("没有/结果.xlsx")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("结果.xlsx"), std::string::npos) << missing.err;
}

#endif
