// Character cells of the fixed-width layout of calculation texts.
#include "text/DisplayCells.h"
#include "hydraulics/TextPadding.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(DisplayCellsTest, CountsWideAndAmbiguousCharactersTwice)
{
    struct Case
    {
        const char* text;
        int cells;
    };
    const Case cases[] = {
        {"q = 528.169(L/S.ha)", 19}, {"暴雨强度", 8},         {"综合径流系数ψ = 1", 18}, {"10‰", 4},
        {"dn160×4.7", 10},           {"（GB/T 5836.1）", 15}, {"e\xCC\x81", 1},          {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayCells(c.text), c.cells) << c.text;
}

TEST(DisplayCellsTest, PaddingWithTheMonospaceMeasureLinesUpTheSecondColumn)
{
    // Two first columns of different make-up padded to the same pixel width start their second column in
    // the same cell, which is what the PDF's cell grid needs.
    const std::string a = PadToWidth("  最小管径 = dn160×4.7", 145, " ", MonospaceMeasure) + "排水能力";
    const std::string b = PadToWidth("  最小管径 = dn200", 145, " ", MonospaceMeasure) + "排水能力";
    EXPECT_EQ(DisplayCells(a), DisplayCells(b));
    EXPECT_EQ(MonospaceMeasure(a) - MonospaceMeasure("排水能力"), 150);
}

} // namespace
} // namespace ombrix
