// INI files (settings and custom pipes): the reading rules of sections, keys and quoted values, and saves
// that keep everything they do not change.
#include "text/IniFile.h"
#include "Error.h"
#include "ScratchFolder.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"
#include "text/DelimitedFields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrix;
using ::testing::HasSubstr;
using Names = std::vector<std::string>;

namespace {

/// A file as a user or another program may have left it (UTF-8 here, GBK on disk).
const char* const SampleText = "; written by hand\r\n"
                               "orphan=before any section\r\n"
                               "[LASTDATA]\r\n"
                               "  省 =  广东  \r\n"
                               "重现期=\" 5 \"\r\n"
                               "降雨历时='10'\r\n"
                               "只显示总公式=1\r\n"
                               "a line without equals sign\r\n"
                               "; 市=广州\r\n"
                               "\r\n"
                               "[ Options ]\r\n"
                               "显示适用范围图示=0\r\n"
                               "[lastdata]\r\n"
                               "市=深圳\r\n"
                               "省=湖南\r\n";

IniFile Sample()
{
    return IniFile::Parse(Utf8ToGbk(SampleText));
}

} // namespace

TEST(IniFile, ReadsByTheProfileRules)
{
    const IniFile ini = Sample();
    struct Case
    {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"LASTDATA", "省", "广东"},            // blanks around key and value dropped
        {"lastdata", "省", "广东"},            // section case ignored; the first section of a name counts
        {"LASTDATA", "重现期", " 5 "},         // quotes around the whole value removed, blanks inside kept
        {"LASTDATA", "降雨历时", "10"},        // single quotes too
        {" LastData ", " 只显示总公式 ", "1"}, // names given are trimmed
        {"OPTIONS", "显示适用范围图示", "0"},  // blanks inside the brackets ignored
        {"LASTDATA", "市", "<none>"},          // only in the second [lastdata] and in a comment
        {"LASTDATA", "a line without equals sign", "<none>"},
        {"", "orphan", "<none>"},
        {"NOSUCH", "省", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(ini.Sections(), (Names{"LASTDATA", "Options", "lastdata"}));
    EXPECT_EQ(ini.Keys("LastData"), (Names{"省", "重现期", "降雨历时", "只显示总公式"}));
    EXPECT_TRUE(ini.Keys("NOSUCH").empty());
}

TEST(IniFile, ChineseNamesCompareExactlyAndLatinIgnoringCase)
{
    const IniFile ini = IniFile::Parse(Utf8ToGbk("[PVC-U]\r\nDiamter=dn50|dn75\r\n[ＰＶＣ]\r\nDiamter=full\r\n"));
    EXPECT_EQ(ini.ReadString("pvc-u", "DIAMTER", ""), "dn50|dn75");
    EXPECT_EQ(ini.ReadString("ｐｖｃ", "Diamter", "<none>"), "<none>"); // full-width letters are not folded
    EXPECT_EQ(ini.ReadString("ＰＶＣ", "Diamter", "<none>"), "full");
}

TEST(IniFile, NumbersAndBooleans)
{
    const IniFile ini = IniFile::Parse("[S]\r\n"
                                       "a= 3 \r\nb=-1\r\nc=+2\r\nd=1.5\r\ne=abc\r\nf=\r\ng=99999999999\r\n"
                                       "t=2\r\nz=0\r\n");
    struct Case
    {
        const char* key;
        int expected;
    } cases[] = {{"a", 3}, {"b", -1}, {"c", 2}, {"d", 7}, {"e", 7}, {"f", 7}, {"g", 7}, {"missing", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadInteger("S", c.key, 7), c.expected) << c.key;
    EXPECT_TRUE(ini.ReadBool("S", "t", false)); // any whole number but 0 is true
    EXPECT_FALSE(ini.ReadBool("S", "z", true));
    EXPECT_TRUE(ini.ReadBool("S", "missing", true));
    EXPECT_FALSE(ini.ReadBool("S", "e", false)); // not a number: the default
}

TEST(IniFile, WritingChangesOnlyTheLinesItMust)
{
    test::ScratchFolder folder;
    const std::string path = folder.File("options.ini");
    WriteFileAtomically(path, Utf8ToGbk(SampleText));
    IniFile ini = IniFile::Load(path);
    ini.WriteString("lastdata", "重现期", "10");  // existing key: replaced in place, its spelling kept
    ini.WriteString("LASTDATA", "管材序号", "3"); // new key: after the section's last filled line
    ini.WriteInteger("options", "显示适用范围图示", 1);
    ini.WriteBool("SERVICES", "enabled", true); // new section: at the end
    ini.Save();
    const std::string expected = "; written by hand\r\n"
                                 "orphan=before any section\r\n"
                                 "[LASTDATA]\r\n"
                                 "  省 =  广东  \r\n"
                                 "重现期=10\r\n"
                                 "降雨历时='10'\r\n"
                                 "只显示总公式=1\r\n"
                                 "a line without equals sign\r\n"
                                 "; 市=广州\r\n"
                                 "管材序号=3\r\n"
                                 "\r\n"
                                 "[ Options ]\r\n"
                                 "显示适用范围图示=1\r\n"
                                 "[lastdata]\r\n"
                                 "市=深圳\r\n"
                                 "省=湖南\r\n"
                                 "[SERVICES]\r\n"
                                 "enabled=1\r\n";
    EXPECT_EQ(GbkToUtf8(ReadFileBytes(path)), expected);
    EXPECT_EQ(folder.Entries(), Names{"options.ini"}); // no temporary file left
}

TEST(IniFile, SettingsSurviveASaveAndLoad)
{
    test::ScratchFolder folder;
    const std::string path = folder.File("options.ini");
    IniFile ini = IniFile::Load(path); // no file yet: empty
    EXPECT_TRUE(ini.Sections().empty());
    EXPECT_EQ(ini.ReadInteger("LASTDATA", "管材序号", -1), -1);
    ini.WriteBool("LASTDATA", "只显示总公式", false);
    ini.WriteString("LASTDATA", "省", "广东");
    ini.WriteString("LASTDATA", "重现期", "");
    ini.WriteBool("OPTIONS", "显示适用范围图示", true);
    ini.WriteInteger("LASTDATA", "管材序号", -1);
    EXPECT_EQ(folder.Entries(), Names{}); // nothing is written before Save
    ini.Save();

    // Created in GBK without a mark, CR LF line ends. Bytes of 只显示总公式, 省, 广东, 重现期, 管材序号,
    // 显示适用范围图示 from the code page 936 table.
    EXPECT_EQ(ReadFileBytes(path), Utf8ToGbk("[LASTDATA]\r\n只显示总公式=0\r\n省=广东\r\n重现期=\r\n管材序号=-1\r\n"
                                             "[OPTIONS]\r\n显示适用范围图示=1\r\n"));
    EXPECT_EQ(ReadFileBytes(path).substr(0, 16), "[LASTDATA]\r\n\xD6\xBB\xCF\xD4");

    const IniFile read = IniFile::Load(path);
    EXPECT_EQ(read.ReadString("LASTDATA", "省", ""), "广东");
    EXPECT_EQ(read.ReadString("LASTDATA", "重现期", "<none>"), "");
    EXPECT_FALSE(read.ReadBool("LASTDATA", "只显示总公式", true));
    EXPECT_TRUE(read.ReadBool("OPTIONS", "显示适用范围图示", false));
    EXPECT_EQ(read.ReadInteger("LASTDATA", "管材序号", 0), -1);
}

TEST(IniFile, AFileWithAMarkKeepsItsEncoding)
{
    test::ScratchFolder folder;
    const std::string path = folder.File("自定义管道.ini");
    WriteFileAtomically(path, "\xEF\xBB\xBF[塑料管]\r\nPrefix=dn\r\n");
    IniFile ini = IniFile::Load(path);
    ini.WriteString("塑料管", "Diamter", "dn50|dn75|\"1 1/2\"");
    ini.WriteString("铸铁管😀", "Prefix", "DN"); // the UTF-8 file can hold what GBK cannot
    ini.Save();
    EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF[塑料管]\r\nPrefix=dn\r\nDiamter=dn50|dn75|\"1 1/2\"\r\n"
                                   "[铸铁管😀]\r\nPrefix=DN\r\n");
}

TEST(IniFile, TextsTheFileCouldNotReadBackAreRefused)
{
    IniFile ini = Sample();
    const std::vector<std::string> before = ini.Sections();
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"LASTDATA", "省", "广东\r\n[OPTIONS]"}, // a line break would add lines
        {"LASTDATA", "a=b", "1"},
        {"LASTDATA", "[x", "1"},
        {"LASTDATA", ";x", "1"},
        {"LASTDATA", "  ", "1"},
        {"A]B", "k", "1"},
        {"", "k", "1"},
        {"LASTDATA", "省", "😀"}, // the GBK file cannot hold it
    };
    for (const auto& c : cases)
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), Error) << c.section << "/" << c.key;
    EXPECT_EQ(ini.Sections(), before);
    EXPECT_EQ(ini.ReadString("LASTDATA", "省", ""), "广东");
}

TEST(IniFile, ErasingSectionsAndKeys)
{
    IniFile ini = Sample();
    ini.EraseKey("LASTDATA", "省"); // from both sections of that name
    EXPECT_EQ(ini.ReadString("LASTDATA", "省", "<none>"), "<none>");
    EXPECT_EQ(ini.Keys("lastdata"), (Names{"重现期", "降雨历时", "只显示总公式"}));
    ini.EraseSection("LastData");
    EXPECT_EQ(ini.Sections(), (Names{"Options"}));
    EXPECT_EQ(ini.ReadString("OPTIONS", "显示适用范围图示", ""), "0");
    EXPECT_EQ(ini.ReadString("", "orphan", "<none>"), "<none>");
}

TEST(IniFile, UnreadableFileIsAnErrorAndStaysUntouched)
{
    test::ScratchFolder folder;
    const std::string path = folder.File("options.ini");
    const std::string bytes = "[LASTDATA]\r\n省=\x81\r\n"; // a lead byte without its trail byte
    WriteFileAtomically(path, bytes);
    EXPECT_THAT([&] { IniFile::Load(path); }, ::testing::ThrowsMessage<Error>(HasSubstr(path)));
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST(IniFile, DelimitedListsReadBackWhenTheirQuotesAreKept)
{
    // A pipe list whose first and last diameters both need quotes.
    const std::vector<std::string> diameters{"1 1/2", "2", "2 1/2"};
    IniFile ini = IniFile::Parse("");
    ini.WriteString("钢管", "Diamter", JoinFields(diameters));
    EXPECT_EQ(SplitFields(ini.ReadString("钢管", "Diamter", "", IniFile::Quotes::Keep)), diameters);
    // Removing the quotes around the whole value (the default reading) damages such a list.
    EXPECT_NE(SplitFields(ini.ReadString("钢管", "Diamter", "")), diameters);
    // A single quoted value reads the same either way.
    ini.WriteString("钢管", "Prefix", JoinFields({"D N"}));
    EXPECT_EQ(SplitFields(ini.ReadString("钢管", "Prefix", "", IniFile::Quotes::Keep)), (Names{"D N"}));
    EXPECT_EQ(ini.ReadString("钢管", "Prefix", ""), "D N");
}
