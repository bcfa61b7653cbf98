// Pinyin initials by GB2312 code.
#include "catalogue/PinyinInitials.h"

#include <gtest/gtest.h>

#include <string>

using namespace ombrix;

namespace {
std::string Bytes(std::initializer_list<unsigned> codes)
{
    std::string bytes;
    for (const unsigned code : codes) {
        if (code > 0xFF)
            bytes += static_cast<char>(code >> 8);
        bytes += static_cast<char>(code & 0xFF);
    }
    return bytes;
}
} // namespace

TEST(PinyinInitials, EveryLevel1BoundaryAndTheCodeBeforeIt)
{
    // Each letter's first code gives that letter; the code just before it gives the previous letter.
    struct Boundary
    {
        unsigned code;
        char letter;
        char before;
    } boundaries[] = {
        {0xB0A1, 'A', 0},   {0xB0C5, 'B', 'A'}, {0xB2C1, 'C', 'B'}, {0xB4EE, 'D', 'C'}, {0xB6EA, 'E', 'D'},
        {0xB7A2, 'F', 'E'}, {0xB8C1, 'G', 'F'}, {0xB9FE, 'H', 'G'}, {0xBBF7, 'J', 'H'}, {0xBFA6, 'K', 'J'},
        {0xC0AC, 'L', 'K'}, {0xC2E8, 'M', 'L'}, {0xC4C3, 'N', 'M'}, {0xC5B6, 'O', 'N'}, {0xC5BE, 'P', 'O'},
        {0xC6DA, 'Q', 'P'}, {0xC8BB, 'R', 'Q'}, {0xC8F6, 'S', 'R'}, {0xCBFA, 'T', 'S'}, {0xCDDA, 'W', 'T'},
        {0xCEF4, 'X', 'W'}, {0xD1B9, 'Y', 'X'}, {0xD4D1, 'Z', 'Y'},
    };
    for (const auto& b : boundaries) {
        EXPECT_EQ(GetInitialLetter(b.code >> 8, b.code & 0xFF), b.letter) << std::hex << b.code;
        if (b.before) {
            // The code before a boundary: the previous trail byte, or FE of the previous row.
            const unsigned lead = b.code >> 8;
            const unsigned trail = b.code & 0xFF;
            const unsigned previous = trail > 0xA1 ? b.code - 1 : ((lead - 1) << 8) | 0xFE;
            EXPECT_EQ(GetInitialLetter(previous >> 8, previous & 0xFF), b.before) << std::hex << previous;
        }
    }
    EXPECT_EQ(GetInitialLetter(0xD7, 0xFE), 'Z'); // the last level-1 code
}

TEST(PinyinInitials, ShenIsTheOneException)
{
    EXPECT_EQ(GetInitialLetter(0xB2, 0xCE), 'S'); // 参
    EXPECT_EQ(GetInitialLetter(0xB2, 0xCD), 'C');
    EXPECT_EQ(GetInitialLetter(0xB2, 0xCF), 'C');
}

TEST(PinyinInitials, RowsWithinOneLetterAcceptAnyTrailByte)
{
    const unsigned uniformRows[] = {0xB1, 0xB3, 0xB5, 0xBA, 0xBC, 0xBD, 0xBE, 0xC1, 0xC3, 0xC7,
                                    0xC9, 0xCA, 0xCC, 0xCF, 0xD0, 0xD2, 0xD3, 0xD5, 0xD6, 0xD7};
    for (unsigned lead = 0xB0; lead <= 0xD7; ++lead) {
        const bool uniform = std::find(std::begin(uniformRows), std::end(uniformRows), lead) != std::end(uniformRows);
        const char letter = GetInitialLetter(lead, 0x40); // a GBK trail byte outside GB2312
        if (uniform)
            EXPECT_EQ(letter, GetInitialLetter(lead, 0xA1)) << std::hex << lead;
        else
            EXPECT_EQ(letter, 0) << std::hex << lead;
    }
}

TEST(PinyinInitials, Level2TableSamples)
{
    // From the table file: first row "CJWGNS…", blanks at E2BB, ECEA and F2AE.
    EXPECT_EQ(GetInitialLetter(0xD8, 0xA1), 'C');
    EXPECT_EQ(GetInitialLetter(0xD8, 0xA2), 'J');
    EXPECT_EQ(GetInitialLetter(0xD8, 0xFE), 'G');
    EXPECT_EQ(GetInitialLetter(0xF7, 0xFE), Gb2312Level2Initials[31][93]);
    for (const unsigned code : {0xE2BBu, 0xECEAu, 0xF2AEu})
        EXPECT_EQ(GetInitialLetter(code >> 8, code & 0xFF), ' ') << std::hex << code;
    EXPECT_EQ(GetInitialLetter(0xD8, 0xA0), 0); // no trail byte of GB2312
    EXPECT_EQ(GetInitialLetter(0xF8, 0xA1), 0); // beyond level 2
    EXPECT_EQ(GetInitialLetter(0xA1, 0xA1), 0); // punctuation
}

TEST(PinyinInitials, NamesAsGbkBytes)
{
    struct Case
    {
        std::string gbk;
        std::string initials;
    } cases[] = {
        {Bytes({0xBADA, 0xB1B1}), "HB"},                        // 河北
        {Bytes({0xBAFE, 0xB1B1}), "HB"},                        // 湖北
        {Bytes({0xC9CF, 0xBAA3}), "SH"},                        // 上海
        {Bytes({0xB1B1}), "B"},                                 // 北
        {Bytes({0xD6D8, 0xC7EC}), "ZQ"},                        // 重庆 by the table; the name rule is the caller's
        {"[" + Bytes({0xB1B1}) + "]", "B"},                     // brackets dropped
        {"a1" + Bytes({0xB1B1}) + "Z", "a1BZ"},                 // Latin letters and digits pass unchanged
        {Bytes({0x81, 0x40}) + "x", Bytes({0x81, 0x40}) + "x"}, // lead byte below A0: raw bytes
        {std::string("x") + static_cast<char>(0xB1), std::string("x") + static_cast<char>(0xB1)}, // last byte alone
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetInitialsOfGbk(c.gbk), c.initials);
}
