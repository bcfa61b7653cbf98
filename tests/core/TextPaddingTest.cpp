// Padding calculation-text columns to a pixel width, and the fixed model of the window font.
#include "hydraulics/TextPadding.h"

#include <gtest/gtest.h>

#include <string>

using namespace ombrix;

TEST(FixedWidthMeasure, MatchesTheWindowFontOnCalculationTexts)
{
    // Expected widths were measured in the windows' CJK sans at 12 px with the toolkit's own text
    // metrics (whole pixels), on first-column texts of the calculation log.
    struct Case
    {
        const char* text;
        int width;
    } cases[] = {
        {"", 0},
        {"          ", 27},
        {"         重现期 P = 3年", 101},
        {"      汇水面积 F = 1000m2 ", 133},
        {"        管道坡度 = 10‰", 107},
        {"     按内径计算 = 是", 97},
        {"综合径流系数ψ = 0.9 ", 113},
        {"  最小管径 = dn110", 100},
        {"排水能力 = 5.17(L/s)", 108},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedWidthMeasure(c.text), c.width) << '"' << c.text << '"';
}

TEST(FixedWidthMeasure, SurvivesTextThatIsNotUtf8)
{
    // Each stray byte counts as one full-width character: 12 px.
    EXPECT_EQ(FixedWidthMeasure("\xff"), 12);
    EXPECT_EQ(FixedWidthMeasure("\xe9\x87"), 24);     // an ideograph cut short: two stray bytes
    EXPECT_EQ(FixedWidthMeasure("\xc0\xaf"), 24);     // overlong "/"
    EXPECT_EQ(FixedWidthMeasure("\xed\xa0\x80"), 36); // a surrogate
    // "a" 6.75 px + 12 px + "b" 7.42 px = 26.17 px
    EXPECT_EQ(FixedWidthMeasure(std::string("a\xff") + "b"), 26);
}

TEST(PadToWidth, PadsTheFirstColumnToTheColumnWidth)
{
    // "        管道坡度 = 10‰" is 106.84 px; each space adds 2.6875 px: 27 spaces give 179.41 px, 28 give
    // 182.09 px, the first that is not less than 180.
    const std::string text = "        管道坡度 = 10‰";
    const std::string padded = PadToWidth(text, 180, " ", FixedWidthMeasure);
    EXPECT_EQ(padded, text + std::string(28, ' '));
    EXPECT_EQ(FixedWidthMeasure(padded), 182);

    // Already wide enough, or no width asked for: unchanged.
    EXPECT_EQ(PadToWidth(text, 107, " ", FixedWidthMeasure), text);
    EXPECT_EQ(PadToWidth(text, 0, " ", FixedWidthMeasure), text);
    EXPECT_EQ(PadToWidth(text, -5, " ", FixedWidthMeasure), text);

    // A full-width fill steps 12 px at a time.
    EXPECT_EQ(PadToWidth("", 30, "　", FixedWidthMeasure), "　　　");
}

TEST(PadToWidth, StopsWhenTheFillAddsNoWidth)
{
    const std::string text = "流速";
    // A measure that never grows, an empty fill, a zero-width fill: the text comes back as it was.
    EXPECT_EQ(PadToWidth(text, 180, " ", [](const std::string&) { return 10; }), text);
    EXPECT_EQ(PadToWidth(text, 180, "", FixedWidthMeasure), text);
    EXPECT_EQ(PadToWidth(text, 180, "\t", FixedWidthMeasure), text);

    // A measure that rounds a narrow fill away now and then still pads: here each fill is half a pixel.
    const auto halfPixelFills = [](const std::string& s) { return static_cast<int>(s.size()) / 2; };
    EXPECT_EQ(PadToWidth("", 5, ".", halfPixelFills), "..........");
}
