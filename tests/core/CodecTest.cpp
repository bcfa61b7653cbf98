// GBK (code page 936), UTF-8 and UTF-16 at the file boundary.
#include "text/Codec.h"
#include "Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace ombrix;
using ::testing::HasSubstr;

namespace {

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

} // namespace

TEST(Codec, ByteOrderMarksAreRecognised)
{
    EXPECT_EQ(DetectByteOrderMark("\xEF\xBB\xBF"
                                  "abc"),
              TextEncoding::Utf8);
    EXPECT_EQ(DetectByteOrderMark("\xFF\xFE"
                                  "a"),
              TextEncoding::Utf16Le);
    EXPECT_EQ(DetectByteOrderMark("\xFE\xFF"), TextEncoding::Utf16Be);
    EXPECT_EQ(DetectByteOrderMark("\xEF\xBB"), std::nullopt);
    EXPECT_EQ(DetectByteOrderMark("\xD6\xD0"), std::nullopt);
    EXPECT_EQ(DetectByteOrderMark(""), std::nullopt);
    EXPECT_EQ(ByteOrderMark(TextEncoding::Gbk), "");
}

TEST(Codec, GbkIsCodePage936)
{
    // Expected bytes: the code page 936 table (cross-checked with Python's "cp936" codec for the
    // Chinese characters); 0x80 is the euro sign and 0xFF is U+F8F5 in that table.
    struct Case
    {
        std::string gbk;
        std::string utf8;
    } cases[] = {
        {Bytes({0xD6, 0xD0, 0xB9, 0xFA}), "中国"},
        {Bytes({0xCB, 0xDC, 0xC1, 0xCF, 0xB9, 0xDC}), "塑料管"},
        {"dn110|" + Bytes({0xB1, 0xB1, 0xBE, 0xA9}), "dn110|北京"},
        {Bytes({0x80}), "€"},
        {Bytes({0xFF}), "\xEF\xA3\xB5"},       // U+F8F5
        {Bytes({0xAA, 0xA1}), "\xEE\x80\x80"}, // user-defined area: U+E000
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
    }
}

TEST(Codec, EveryCodeOfCodePage936RoundTrips)
{
    // All 128 ASCII codes, 0x80, 0xFF and every lead byte 81–FE with every trail byte 40–7E, 80–FE:
    // code page 936 maps each of them, so a file read and written back must keep them byte for byte.
    std::string all;
    for (int code = 0; code < 0x80; ++code)
        all += static_cast<char>(code);
    all += Bytes({0x80, 0xFF});
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            if (trail != 0x7F)
                all += Bytes({lead, trail});
    const std::string utf8 = GbkToUtf8(all);
    EXPECT_EQ(Utf8ToGbk(utf8), all);
}

TEST(Codec, InvalidGbkStopsWithTheOffsetOfTheBadByte)
{
    struct Case
    {
        std::string bytes;
        std::size_t offset;
    } cases[] = {
        {Bytes({0x81}), 0},                         // lead byte at the end
        {"ab" + Bytes({0x81, 0x30}), 2},            // trail byte out of range
        {Bytes({0xD6, 0xD0, 0x81, 0x7F}), 2},       // 0x7F is no trail byte
        {Bytes({0xD6, 0xD0, 0xD6, 0x0A, 0x41}), 2}, // a line end cannot be a trail byte
    };
    for (const auto& c : cases) {
        try {
            GbkToUtf8(c.bytes);
            ADD_FAILURE() << "no error for " << ::testing::PrintToString(c.bytes);
        } catch (const DecodeError& error) {
            EXPECT_EQ(error.ByteOffset(), c.offset);
            EXPECT_THAT(error.what(), HasSubstr("GBK"));
        }
    }
}

TEST(Codec, CharactersOutsideGbkAreRefusedOrSubstitutedOnRequest)
{
    try {
        Utf8ToGbk("a😀b");
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_THAT(error.what(), HasSubstr("U+1F600"));
        EXPECT_THAT(error.what(), HasSubstr("😀"));
    }
    EXPECT_THROW(Utf8ToGbk("¥"), Error); // U+00A5 has no code in 936 (0x5C is the backslash there)
    EXPECT_EQ(Utf8ToGbk("a😀b中", Unmappable::Substitute), "a?b" + Bytes({0xD6, 0xD0}));
    EXPECT_THROW(Utf8ToGbk("\xFF"), Error); // not UTF-8 to begin with
}

TEST(Codec, Utf16InBothByteOrders)
{
    // U+4E2D, "a", U+20000 (the surrogate pair D840 DC00).
    const std::string text = "中a\xF0\xA0\x80\x80";
    const std::string little = Bytes({0x2D, 0x4E, 0x61, 0x00, 0x40, 0xD8, 0x00, 0xDC});
    const std::string big = Bytes({0x4E, 0x2D, 0x00, 0x61, 0xD8, 0x40, 0xDC, 0x00});
    EXPECT_EQ(EncodeText(text, TextEncoding::Utf16Le), little);
    EXPECT_EQ(EncodeText(text, TextEncoding::Utf16Be), big);
    EXPECT_EQ(DecodeText(little, TextEncoding::Utf16Le), text);
    EXPECT_EQ(DecodeText(big, TextEncoding::Utf16Be), text);
}

TEST(Codec, MalformedUnicodeIsAnError)
{
    struct Case
    {
        std::string bytes;
        TextEncoding encoding;
        std::size_t offset;
    } cases[] = {
        {Bytes({0x61, 0x00, 0x62}), TextEncoding::Utf16Le, 2},                   // odd length
        {Bytes({0x61, 0x00, 0x00, 0xD8, 0x61, 0x00}), TextEncoding::Utf16Le, 2}, // lone high surrogate
        {Bytes({0xDC, 0x00}), TextEncoding::Utf16Be, 0},                         // lone low surrogate
        {"ok" + Bytes({0xC3}), TextEncoding::Utf8, 2},
    };
    for (const auto& c : cases) {
        try {
            DecodeText(c.bytes, c.encoding);
            ADD_FAILURE() << "no error for " << ::testing::PrintToString(c.bytes);
        } catch (const DecodeError& error) {
            EXPECT_EQ(error.ByteOffset(), c.offset);
        }
    }
}
