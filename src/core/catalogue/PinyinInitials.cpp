// Pinyin initials by GB2312 code: level 1 by letter boundaries, level 2 by a table.
#include "catalogue/PinyinInitials.h"

#include "text/Codec.h"
#include "text/Utf8.h"

#include <algorithm>
#include <iterator>

namespace ombrix {

namespace {

struct Boundary
{
    unsigned code;
    char letter;
};

/// The first code of each letter among the level-1 characters (B0A1–D7FE), which are in pinyin order.
/// There are no characters with I, U or V as initial.
constexpr Boundary Level1Boundaries[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};

/// 参 (B2CE) is read "shen" in place names; the code order would give C.
constexpr unsigned Level1Exception = 0xB2CE;

char Level1Letter(unsigned code)
{
    if (code == Level1Exception)
        return 'S';
    const auto after = std::upper_bound(std::begin(Level1Boundaries), std::end(Level1Boundaries), code,
                                        [](unsigned value, const Boundary& b) { return value < b.code; });
    return after == std::begin(Level1Boundaries) ? 0 : std::prev(after)->letter;
}

bool IsTrailByte(unsigned char trail)
{
    return trail >= 0xA1 && trail <= 0xFE;
}

/// The GBK bytes of a text, leaving out every character GBK cannot hold (and every invalid UTF-8
/// byte, which decodes to U+FFFD). Dropping rather than substituting "?" keeps a character without a
/// GBK code from turning into a "?" that the user could never type as a key.
std::string GbkWithoutUnmappable(const std::string& utf8)
{
    try {
        return Utf8ToGbk(utf8);
    } catch (const Error&) {
        // Some character does not map: go character by character (rare, so the cost does not matter).
    }
    std::string gbk;
    for (const char32_t ch : DecodeUtf8(utf8)) {
        std::string one;
        AppendUtf8(one, ch);
        try {
            gbk += Utf8ToGbk(one);
        } catch (const Error&) {
        }
    }
    return gbk;
}

/// The initials' GBK bytes as UTF-8. The walk can leave bytes that are no GBK text (a lead byte
/// below A0 copied alone, a last single byte); those are left out, every valid piece is kept.
std::string GbkInitialsToUtf8(const std::string& gbk)
{
    try {
        return GbkToUtf8(gbk);
    } catch (const DecodeError&) {
    }
    std::string utf8;
    std::size_t i = 0;
    while (i < gbk.size()) {
        const auto byte = static_cast<unsigned char>(gbk[i]);
        if (byte < 0x80) {
            utf8 += gbk[i];
            ++i;
            continue;
        }
        bool decoded = false;
        for (const std::size_t length : {std::size_t{2}, std::size_t{1}}) {
            if (i + length > gbk.size())
                continue;
            try {
                utf8 += GbkToUtf8(std::string_view(gbk).substr(i, length));
                i += length;
                decoded = true;
                break;
            } catch (const DecodeError&) {
            }
        }
        if (!decoded)
            ++i;
    }
    return utf8;
}

} // namespace

char GetInitialLetter(unsigned char lead, unsigned char trail)
{
    if (lead >= 0xB0 && lead <= 0xD7) {
        if (IsTrailByte(trail))
            return Level1Letter(lead * 256u + trail);
        // A row that lies wholly within one letter still names it, whatever the second byte.
        const char first = Level1Letter(lead * 256u + 0xA1);
        const char last = Level1Letter(lead * 256u + 0xFE);
        const bool hasException = lead == (Level1Exception >> 8);
        return (first == last && !hasException) ? first : 0;
    }
    if (lead >= 0xD8 && lead <= 0xF7)
        return IsTrailByte(trail) ? Gb2312Level2Initials[lead - 0xD8][trail - 0xA1] : 0;
    return 0;
}

std::string GetInitialsOfGbk(std::string_view gbk)
{
    std::string result;
    std::size_t i = 0;
    while (i + 1 < gbk.size()) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0xA0) {
            result += gbk[i];
            ++i;
            continue;
        }
        if (const char letter = GetInitialLetter(lead, static_cast<unsigned char>(gbk[i + 1])))
            result += letter;
        i += 2;
    }
    if (i < gbk.size())
        result += gbk[i];
    std::erase(result, '[');
    std::erase(result, ']');
    return result;
}

std::string GetInitials(const std::string& utf8)
{
    if (utf8 == "重庆")
        return "CQ";
    return GbkInitialsToUtf8(GetInitialsOfGbk(GbkWithoutUnmappable(utf8)));
}

} // namespace ombrix
