// Text files: line splitting, encoding by byte-order mark, writing back in the same encoding.
#include "text/TextFile.h"
#include "Error.h"
#include "ScratchFolder.h"
#include "storage/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrix;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

TEST(TextFile, LineEndsAreCrLfOrCrOrLfAndAFinalOneAddsNoLine)
{
    struct Case
    {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\r", {"a", ""}}, // LF then a lone CR: two line ends
        {"\r\r\n", {"", ""}}, // a lone CR, then CR LF
        {"a\n\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << ::testing::PrintToString(c.text);
}

TEST(TextFile, TheByteOrderMarkChoosesTheEncodingElseGbk)
{
    struct Case
    {
        std::string bytes;
        TextEncoding encoding;
        bool mark;
    } cases[] = {
        {"0|3501\r\n\xD6\xD0\r\n", TextEncoding::Gbk, false},
        {"\xEF\xBB\xBF"
         "0|3501\r\n中\r\n",
         TextEncoding::Utf8, true},
        {std::string("\xFF\xFE"
                     "0\0|\0"
                     "3\0"
                     "5\0"
                     "0\0"
                     "1\0\r\0\n\0\x2D\x4E",
                     20),
         TextEncoding::Utf16Le, true},
        {std::string("\xFE\xFF\0"
                     "0\0|\0"
                     "3\0"
                     "5\0"
                     "0\0"
                     "1\0\n\x4E\x2D",
                     18),
         TextEncoding::Utf16Be, true},
    };
    for (const auto& c : cases) {
        const TextFile file = ParseTextFile(c.bytes);
        EXPECT_EQ(file.encoding, c.encoding);
        EXPECT_EQ(file.hasByteOrderMark, c.mark);
        EXPECT_EQ(file.lines, (Lines{"0|3501", "中"}));
    }
    const TextFile markOnly = ParseTextFile("\xEF\xBB\xBF");
    EXPECT_EQ(markOnly.encoding, TextEncoding::Utf8);
    EXPECT_TRUE(markOnly.lines.empty());
}

TEST(TextFile, WrittenBackInItsEncodingWithCrLf)
{
    // A file keeps its encoding and mark; lone LFs become CR LF and the last line gets its end.
    struct Case
    {
        std::string read;
        std::string written;
    } cases[] = {
        {"a\n\xD6\xD0", "a\r\n\xD6\xD0\r\n"},
        {"\xEF\xBB\xBF"
         "a\r中",
         "\xEF\xBB\xBF"
         "a\r\n中\r\n"},
        {std::string("\xFF\xFE"
                     "a\0\n\0",
                     6),
         std::string("\xFF\xFE"
                     "a\0\r\0\n\0",
                     8)},
        {std::string("\xFE\xFF\0"
                     "a",
                     4),
         std::string("\xFE\xFF\0"
                     "a\0\r\0\n",
                     8)},
        {"", ""},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SerializeTextFile(ParseTextFile(c.read)), c.written) << ::testing::PrintToString(c.read);
}

TEST(TextFile, UndecodableBytesStopTheReadNamingFileAndLine)
{
    test::ScratchFolder folder;
    const std::string path = folder.File("自定义暴雨强度公式.txt");
    // Line 3 holds a lead byte followed by a line end: the text cannot be GBK.
    const std::string bytes = "// 注释\r\n0|3501\r\n50001|\xB9\r\n";
    WriteFileAtomically(path, bytes);
    try {
        ReadTextFile(path);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_THAT(error.what(), HasSubstr(path));
        EXPECT_THAT(error.what(), HasSubstr("第3行"));
    }
    EXPECT_EQ(ReadFileBytes(path), bytes);

    // The same holds for the encodings with a mark: UTF-16 line 2 ends in a lone surrogate.
    EXPECT_THAT(
        [] {
            ParseTextFile(std::string("\xFF\xFE"
                                      "a\0\r\0\n\0\x00\xD8",
                                      10));
        },
        ::testing::ThrowsMessage<Error>(HasSubstr("第2行")));
}

TEST(TextFile, LinesThatTheFileCannotHoldAreRefused)
{
    TextFile gbk{{"广州", "a😀"}, TextEncoding::Gbk, false};
    EXPECT_THAT([&] { SerializeTextFile(gbk); }, ::testing::ThrowsMessage<Error>(HasSubstr("第2行")));
    TextFile utf8{{"广州", "a😀"}, TextEncoding::Utf8, true};
    EXPECT_EQ(SerializeTextFile(utf8), "\xEF\xBB\xBF广州\r\na😀\r\n");
    // A line break inside a line would add a line to the file.
    TextFile broken{{"50001|广东", "x\r\n50002|y"}, TextEncoding::Gbk, false};
    EXPECT_THAT([&] { SerializeTextFile(broken); }, ::testing::ThrowsMessage<Error>(HasSubstr("第2行")));
}

TEST(TextFile, SavedFileReadsBackTheSame)
{
    test::ScratchFolder folder;
    const std::string path = folder.File("自定义暴雨强度公式.txt");
    const TextFile original{{"// 自定义公式", "0|3501|3502", "50001|广东|广州|4369|2011|0.811||8|0.711", "", "  "},
                            TextEncoding::Gbk,
                            false};
    WriteTextFile(path, original);
    const TextFile read = ReadTextFile(path);
    EXPECT_EQ(read.lines, original.lines);
    EXPECT_EQ(read.encoding, TextEncoding::Gbk);
    EXPECT_FALSE(read.hasByteOrderMark);

    TextFile utf8 = original;
    utf8.encoding = TextEncoding::Utf8;
    utf8.hasByteOrderMark = true;
    WriteTextFile(path, utf8);
    const TextFile readUtf8 = ReadTextFile(path);
    EXPECT_EQ(readUtf8.lines, original.lines);
    EXPECT_EQ(readUtf8.encoding, TextEncoding::Utf8);
    EXPECT_TRUE(readUtf8.hasByteOrderMark);
}

TEST(TextFile, MissingFileIsAnErrorNamingIt)
{
    test::ScratchFolder folder;
    const std::string path = folder.File("无.txt");
    EXPECT_THAT([&] { ReadTextFile(path); }, ::testing::ThrowsMessage<Error>(HasSubstr(path)));
}
