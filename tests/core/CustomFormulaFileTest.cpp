// The custom formula file: encodings kept on saving, line kinds, formula lines and the next free id.
#include "catalogue/CustomFormulaFile.h"

#include "Error.h"
#include "ScratchFolder.h"
#include "storage/AtomicFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrix;
using ombrix::test::ScratchFolder;

namespace {

using Lines = std::vector<std::string>;

/// Expects `action` to throw ombrix::Error whose message contains every one of `parts`.
template <typename Action> void ExpectErrorMentioning(Action action, const std::vector<std::string>& parts)
{
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        for (const std::string& part : parts)
            EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what() << " lacks " << part;
    }
}

// GBK bytes written out by hand (code page 936): 河北 BAD3 B1B1, 石家庄 CAAF BCD2 D7AF.
const std::string HebeiGbk = "\xBA\xD3\xB1\xB1";
const std::string ShijiazhuangGbk = "\xCA\xAF\xBC\xD2\xD7\xAF";

} // namespace

TEST(CustomFormulaFile, GbkFileIsReadAndWrittenBackAsGbk)
{
    ScratchFolder folder;
    const std::string path = folder.File(CustomFormulaFileName);
    // LF line ends are accepted on reading; a save writes CR LF.
    const std::string before =
        "// " + HebeiGbk + "\n50001|" + HebeiGbk + "|" + ShijiazhuangGbk + "|4369|2011|0.811||8|0.711\n";
    WriteFileAtomically(path, before);

    CustomFormulaFile file;
    ASSERT_TRUE(file.Load(path));
    EXPECT_EQ(file.Encoding(), TextEncoding::Gbk);
    EXPECT_FALSE(file.HasByteOrderMark());
    ASSERT_EQ(file.Lines().size(), 2u);
    EXPECT_EQ(file.Lines()[1], "50001|河北|石家庄|4369|2011|0.811||8|0.711");

    file.Lines().push_back("0|123");
    file.Save();
    EXPECT_EQ(ReadFileBytes(path), "// " + HebeiGbk + "\r\n50001|" + HebeiGbk + "|" + ShijiazhuangGbk +
                                       "|4369|2011|0.811||8|0.711\r\n0|123\r\n");
}

TEST(CustomFormulaFile, MarkedFilesKeepTheirEncodingAndMark)
{
    struct Case
    {
        const char* name;
        std::string bytes; // the file as written by another editor: mark, one line, CR LF
        TextEncoding encoding;
    } cases[] = {
        {"UTF-8",
         "\xEF\xBB\xBF"
         "50001|\xE6\xB2\xB3\xE5\x8C\x97|x|17|1|1||1|1\r\n",
         TextEncoding::Utf8},
        {"UTF-16LE",
         std::string("\xFF\xFE"
                     "5\0|\0\xB3\x6C\r\0\n\0",
                     12),
         TextEncoding::Utf16Le},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string path = folder.File(CustomFormulaFileName);
        WriteFileAtomically(path, c.bytes);
        CustomFormulaFile file;
        ASSERT_TRUE(file.Load(path));
        EXPECT_EQ(file.Encoding(), c.encoding);
        EXPECT_TRUE(file.HasByteOrderMark());
        file.Save();
        EXPECT_EQ(ReadFileBytes(path), c.bytes); // byte for byte, mark included
    }
}

TEST(CustomFormulaFile, MissingFileKeepsTheLinesAndTheFirstSaveWritesGbkWithoutMark)
{
    ScratchFolder folder;
    const std::string path = folder.File(CustomFormulaFileName);
    CustomFormulaFile file;
    file.Lines() = {"50001|河北|石家庄|4369|2011|0.811||8|0.711"};
    EXPECT_FALSE(file.Load(path));
    EXPECT_EQ(file.Lines().size(), 1u);
    EXPECT_EQ(file.Path(), path);

    file.Save();
    EXPECT_EQ(ReadFileBytes(path), "50001|" + HebeiGbk + "|" + ShijiazhuangGbk + "|4369|2011|0.811||8|0.711\r\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{CustomFormulaFileName}); // no temporary left
}

TEST(CustomFormulaFile, UnreadableFileOrUnsavableLineChangesNothing)
{
    ScratchFolder folder;
    const std::string path = folder.File(CustomFormulaFileName);

    // A GBK lead byte without its trail byte: the file is not taken for text.
    WriteFileAtomically(path, "50001|\xBA\r\n");
    CustomFormulaFile file;
    file.Lines() = {"kept"};
    ExpectErrorMentioning([&] { file.Load(path); }, {CustomFormulaFileName, "第1行"});
    EXPECT_EQ(file.Lines(), Lines{"kept"});
    EXPECT_EQ(file.Encoding(), TextEncoding::Gbk);

    // A character GBK cannot hold: the save fails and the file on disk stays as it was.
    WriteFileAtomically(path, "// old\r\n");
    ASSERT_TRUE(file.Load(path));
    file.Lines().push_back("50001|河北|\xF0\x9F\x98\x80|17|1|1||1|1");
    ExpectErrorMentioning([&] { file.Save(); }, {"第2行"});
    EXPECT_EQ(ReadFileBytes(path), "// old\r\n");
}

TEST(CustomFormulaFile, LineKindsAreDecidedOnTheTrimmedLine)
{
    struct Case
    {
        std::string line;
        CustomLineKind kind;
    } cases[] = {
        {"// 注释", CustomLineKind::Comment},
        {"   //50001|河北", CustomLineKind::Comment},
        {"", CustomLineKind::Blank},
        {" \t ", CustomLineKind::Blank},
        {"0", CustomLineKind::HiddenFormulas},
        {"0|", CustomLineKind::HiddenFormulas},
        {"  0 |101|102", CustomLineKind::HiddenFormulas},
        {"\"0\"|101", CustomLineKind::HiddenFormulas}, // a quoted field reads as its text
        {"01|河北|石家庄|17|1|1||1|1", CustomLineKind::Formula},
        {"00", CustomLineKind::Formula},
        {"0abc", CustomLineKind::Formula},
        {"/ not a comment", CustomLineKind::Formula},
        {"50001", CustomLineKind::Formula},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyCustomLine(c.line), c.kind) << c.line;
}

TEST(CustomFormulaFile, TheTwoWaysOfFindingTheHiddenFormulaLine)
{
    const Lines lines = {
        "// 0|999 is a comment", "", "01|河北|石家庄|17|1|1||1|1", "0|101| 102", "0|103",
    };
    // The formula set skips the 01 line (its first field is not 0); only the first 0 line counts.
    EXPECT_EQ(FindHiddenFormulaLine(lines), 3u);
    EXPECT_EQ(HiddenIdsOfLine(lines, FindHiddenFormulaLine(lines)), (Lines{"101", " 102"})); // not trimmed
    // The city list takes the first line beginning with 0, the 01 line.
    EXPECT_EQ(FindHiddenFormulaLineForCityList(lines), 2u);
    EXPECT_EQ(HiddenIdsOfLine(lines, FindHiddenFormulaLineForCityList(lines))[0], "河北");

    const Lines alone = {"0"};
    EXPECT_EQ(FindHiddenFormulaLine(alone), 0u);
    EXPECT_TRUE(HiddenIdsOfLine(alone, 0u).empty());

    const Lines onlyComments = {"// a", "  ", "//0|101"};
    EXPECT_FALSE(FindHiddenFormulaLine(onlyComments));
    EXPECT_FALSE(FindHiddenFormulaLineForCityList(onlyComments));
    EXPECT_TRUE(HiddenIdsOfLine(onlyComments, std::nullopt).empty());
}

TEST(CustomFormulaFile, FormulaFromTheExampleLine)
{
    // The example line of the file format: q = 2011(1+0.811·lgP)/(t+8)^0.711, type 0x1111.
    const Lines lines = {"// c", " 50001 | 北京 |北京| 4369 |2011 |0.811| |8|0.711|ignored|too"};
    const TFormulaObject formula = FormulaFromCustomLine(lines, 1);
    EXPECT_EQ(formula.id, "50001");
    EXPECT_EQ(formula.Formula_Type, 0x1111);
    EXPECT_EQ(formula.a1, "2011");
    EXPECT_EQ(formula.c, "0.811");
    EXPECT_EQ(formula.a1c, "");
    EXPECT_EQ(formula.b, "8");
    EXPECT_EQ(formula.n, "0.711");
    EXPECT_EQ(formula.A_title, "自定义");
    EXPECT_EQ(formula.A_Area, "");
    EXPECT_EQ(formula.A_source, "");
    EXPECT_EQ(formula.A_condition, "");
}

TEST(CustomFormulaFile, UnreadableFormulaLinesNameTheLineAndTheProblem)
{
    struct Case
    {
        std::string line;
        std::vector<std::string> mentions;
    } cases[] = {
        {"50001|河北|石家庄|4369|2011|0.811||8", {"第2行", "8项"}},
        {"50001|河北|石家庄", {"第2行", "3项"}},
        {"50001|河北|石家庄|4369.0|2011|0.811||8|0.711", {"第2行", "4369.0", "整数"}},
        {"50001|河北|石家庄|0x1111|2011|0.811||8|0.711", {"第2行", "0x1111"}},
        {"50001|河北|石家庄||2011|0.811||8|0.711", {"第2行", "类型"}},
        {"50001|河北|石家庄|99999999999|2011|0.811||8|0.711", {"第2行", "99999999999"}},
    };
    for (const Case& c : cases) {
        const Lines lines = {"// c", c.line};
        ExpectErrorMentioning([&] { FormulaFromCustomLine(lines, 1); }, c.mentions);
    }
    ExpectErrorMentioning([] { CustomLineField(Lines{"x", "50001"}, 1, 2, "省份"); }, {"第2行", "第2项", "省份"});
}

TEST(CustomFormulaFile, WholeNumbers)
{
    struct Case
    {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"4369", 4369},
        {" 17 ", 17},
        {"+17", 17},
        {"-1", -1},
        {"050001", 50001},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"$11", std::nullopt},
        {"1 1", std::nullopt},
        {"１", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWholeNumber(c.text), c.value) << c.text;
}

TEST(CustomFormulaFile, NextFreeIdIsTheSmallestUnusedFrom50001)
{
    struct Case
    {
        Lines lines;
        std::int32_t next;
    } cases[] = {
        {{}, 50001},
        {{"// 50001", "  "}, 50001}, // comments and blanks use nothing
        {{"50001|a|b|17|1|1||1|1", "50002|a|b|17|1|1||1|1"}, 50003},
        {{"50002|a|b|17|1|1||1|1"}, 50001},          // a deleted 50001 is free again
        {{"050001|a|b|17|1|1||1|1"}, 50002},         // read as a whole number
        {{"0|50001", "101|a|b|17|1|1||1|1"}, 50001}, // hidden ids are no first fields
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextCustomFormulaId(c.lines), c.next);
    ExpectErrorMentioning([] { NextCustomFormulaId(Lines{"// c", "abc|a|b"}); }, {"第2行", "abc"});
}
