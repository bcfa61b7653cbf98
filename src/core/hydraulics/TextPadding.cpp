// Pixel-width padding of calculation-text columns and the fixed-width model of the window font.
#include "hydraulics/TextPadding.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace ombrix {

namespace {

constexpr int FontPixelHeight = 12;
constexpr int FullEm = 1000;

/// Advances of the printable ASCII characters U+0020 to U+007E, thousandths of an em.
// clang-format off
constexpr std::array<std::uint16_t, 95> AsciiAdvances = {
    224, 323, 474, 555, 555, 921, 680, 278, 338, 338, 467, 555, 278, 347, 278, 392, // space to /
    555, 555, 555, 555, 555, 555, 555, 555, 555, 555, 278, 278, 555, 555, 555, 474, // 0-9 : ; < = > ?
    946, 608, 657, 638, 688, 589, 552, 689, 728, 293, 535, 646, 543, 812, 723, 742, // @ A-O
    633, 742, 635, 596, 599, 721, 575, 878, 573, 531, 603, 338, 392, 338, 555, 559, // P-Z [ \ ] ^ _
    606, 563, 618, 510, 620, 554, 325, 564, 607, 275, 275, 552, 284, 926, 610, 606, // ` a-o
    620, 620, 388, 468, 377, 607, 521, 802, 498, 521, 475, 338, 270, 338, 555,      // p-z { | } ~
};
// clang-format on

int AdvanceOf(char32_t ch)
{
    if (ch >= 0x20 && ch <= 0x7E)
        return AsciiAdvances[ch - 0x20];
    switch (ch) {
    case U'ψ':
        return 769;
    case U'Ψ':
        return 780;
    case U'°':
        return 370;
    case U'¹':
    case U'²':
    case U'³':
        return 411;
    default:
        break;
    }
    if (ch >= 0x0391 && ch <= 0x03C9)
        return 625;
    if (ch < 0x20)
        return 0; // control characters (tab, line ends) take no room on a line
    return FullEm;
}

/// Decodes one UTF-8 character at text[pos], advancing pos; an invalid or cut sequence yields
/// U+FFFD and consumes one byte.
char32_t NextCodePoint(const std::string& text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        ++pos;
        return U'\uFFFD';
    }
    if (pos + length > text.size()) {
        ++pos;
        return U'\uFFFD';
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return U'\uFFFD';
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++pos;
        return U'\uFFFD';
    }
    pos += length;
    return cp;
}

/// How many fills in a row may add no whole pixel before padding gives up. A measure that rounds to
/// whole pixels can swallow one narrow fill now and then; a fill that never shows is hopeless.
constexpr int MaxFillsWithoutGrowth = 8;

} // namespace

int FixedWidthMeasure(const std::string& text)
{
    long long sixtyFourths = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const int advance = AdvanceOf(NextCodePoint(text, pos));
        sixtyFourths += (advance * FontPixelHeight * 64 + FullEm / 2) / FullEm;
    }
    return static_cast<int>(std::min<long long>((sixtyFourths + 32) / 64, std::numeric_limits<int>::max()));
}

std::string PadToWidth(std::string text, int widthPx, std::string_view fill, const TextMeasure& measure)
{
    int width = measure(text);
    std::size_t lastGrownSize = text.size();
    int fillsWithoutGrowth = 0;
    while (width < widthPx) {
        text.append(fill);
        const int newWidth = measure(text);
        if (newWidth > width) {
            width = newWidth;
            lastGrownSize = text.size();
            fillsWithoutGrowth = 0;
        } else if (++fillsWithoutGrowth >= MaxFillsWithoutGrowth) {
            text.resize(lastGrownSize);
            break;
        }
    }
    return text;
}

} // namespace ombrix
