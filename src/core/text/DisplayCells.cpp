// Character cells of fixed-width CJK layout, from the Unicode east-asian-width property (ICU).
#include "text/DisplayCells.h"

#include "text/Utf8.h"

#include <unicode/uchar.h>

namespace ombrix {

int DisplayCells(char32_t ch)
{
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0))
        return 0;
    if (ch < 0x7F)
        return 1;
    const auto c = static_cast<UChar32>(ch);
    const int type = u_charType(c);
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR)
        return 0;
    switch (u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_WIDE:
    case U_EA_FULLWIDTH:
    case U_EA_AMBIGUOUS:
        return 2;
    default:
        return 1;
    }
}

int DisplayCells(std::string_view text)
{
    int cells = 0;
    for (const char32_t ch : DecodeUtf8(text))
        cells += DisplayCells(ch);
    return cells;
}

int MonospaceMeasure(const std::string& text)
{
    return 6 * DisplayCells(text);
}

} // namespace ombrix
