// Character-wise text helpers on UTF-8 strings.
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrix;

TEST(Utf8, TrimRemovesCodesUpToSpaceOnly)
{
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  5 ", "5"},
        {"\t\r\n a b \x01\x1f", "a b"},
        {"\xE3\x80\x80广州\xE3\x80\x80", "\xE3\x80\x80广州\xE3\x80\x80"}, // ideographic space U+3000 is no blank
        {"\xC2\xA0x", "\xC2\xA0x"},                                       // nor is U+00A0
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Trim(c.text), c.expected) << c.text;
}

TEST(Utf8, UpperCaseRaisesOnlyLatinLetters)
{
    EXPECT_EQ(UpperAscii("p≥2|t≤120"), "P≥2|T≤120");
    EXPECT_EQ(UpperAscii("0.5lgp+t"), "0.5LGP+T");
    EXPECT_EQ(UpperAscii("ｐé总公式"), "ｐé总公式"); // full-width and accented letters stay
    EXPECT_TRUE(EqualsIgnoreAsciiCase("LastData", "LASTDATA"));
    EXPECT_TRUE(EqualsIgnoreAsciiCase("管材序号", "管材序号"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase("ａ", "Ａ"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase("ab", "abc"));
}

TEST(Utf8, CharactersAreCountedAndCutAsCodePoints)
{
    // Conditions such as P≥2 carry a two-character operator whose second character takes three bytes.
    EXPECT_EQ(LeftChars("P≥2", 2), "P≥");
    EXPECT_EQ(DropChars("P≥2", 2), "2");
    EXPECT_EQ(DropChars("T≤120", 2), "120");
    EXPECT_EQ(DropChars("P=5", 2), "5");
    EXPECT_EQ(LeftChars("总公式一", 3), "总公式");
    EXPECT_EQ(LeftChars("ab", 5), "ab");
    EXPECT_EQ(DropChars("ab", 5), "");
    EXPECT_EQ(CharCount("重庆"), 2u);
    EXPECT_EQ(CharCount("a€\xF0\xA0\x80\x80"), 3u); // U+20000 takes four bytes
    EXPECT_EQ(CharCount("\xFF\xFE"), 2u);           // an invalid byte counts as one
}

TEST(Utf8, ReplaceAllIsLeftToRightWithoutOverlap)
{
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("P=5|P=10", "P", "5"), "5=5|5=10");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    // The steps that turn a typeset formula into the evaluator's text: the replacement is literal,
    // only the search ignores case (worked example q=2011(1+0.811lgP)/(t+8)^0.711).
    std::string text = "2011*(1+0.811*lgP)/(t+8)^(0.711)";
    text = ReplaceAllIgnoreCase(text, "p", "*p");
    EXPECT_EQ(text, "2011*(1+0.811*lg*p)/(t+8)^(0.711)");
    text = ReplaceAllIgnoreCase(text, "lg*P", "(10gP)");
    EXPECT_EQ(text, "2011*(1+0.811*(10gP))/(t+8)^(0.711)");
    EXPECT_EQ(ReplaceAllIgnoreCase("LN*p总Ln*P", "ln*P", "(egP)"), "(egP)总(egP)");
}

TEST(Utf8, SplitKeepsEmptyPieces)
{
    EXPECT_EQ(Split("a||b", "|"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Split("", "|"), (std::vector<std::string>{""}));
    EXPECT_EQ(Split("|", "|"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Split("省=广东", "="), (std::vector<std::string>{"省", "广东"}));
}

TEST(Utf8, DecodingReplacesEachInvalidByteAndValidationFindsTheFirst)
{
    struct Case
    {
        std::string text;
        std::size_t firstInvalid;
        std::u32string decoded;
    } cases[] = {
        {"a中\xF0\xA0\x80\x80", std::string::npos, U"a中\U00020000"},
        {"ab\xFF", 2, U"ab\uFFFD"},
        {"\xC0\xAF", 0, U"\uFFFD\uFFFD"},                     // overlong "/"
        {"x\xED\xA0\x80", 1, U"x\uFFFD\uFFFD\uFFFD"},         // encoded surrogate
        {"\xF4\x90\x80\x80", 0, U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xE4\xB8", 0, U"\uFFFD\uFFFD"},                     // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindInvalidUtf8(c.text), c.firstInvalid) << c.text;
        EXPECT_EQ(DecodeUtf8(c.text), c.decoded) << c.text;
    }
    EXPECT_EQ(EncodeUtf8(U"a中\U00020000"), "a中\xF0\xA0\x80\x80");
    EXPECT_EQ(EncodeUtf8(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
}

TEST(Utf8, QuoteForMessageKeepsTheFirstSixtyCharacters)
{
    const std::string sixty(60, 'a');
    std::string chinese;
    for (int i = 0; i < 61; ++i)
        chinese += "雨";
    struct Case
    {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"", ""},
        {"P≥2", "P≥2"},
        {sixty, sixty},
        {sixty + "b", sixty + "…"},
        {chinese, chinese.substr(0, 60 * 3) + "…"}, // cut between characters, never inside one
    };
    for (const Case& c : cases)
        EXPECT_EQ(ombrix::QuoteForMessage(c.text), c.quoted) << c.text.size();
}
