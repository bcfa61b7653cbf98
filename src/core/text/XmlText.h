// Text put into XML documents: escaping and the characters XML 1.0 cannot carry.
#pragma once

#include <string>
#include <string_view>

namespace ombrix {

/// Appends `text` (UTF-8) to `out` as XML character data that is also safe inside an attribute value
/// in either kind of quotes: "&", "<", ">", '"' and "'" become entities, a carriage return becomes
/// "&#13;" (a parser would otherwise turn it into a line feed), and the characters XML 1.0 does not
/// allow (control characters other than tab, line feed and carriage return, U+FFFE, U+FFFF, lone
/// surrogates) are left out. Bytes that are not valid UTF-8 become U+FFFD, so the result is always
/// well-formed UTF-8.
void AppendXmlText(std::string& out, std::string_view text);

/// AppendXmlText into a new string.
std::string XmlText(std::string_view text);

/// Whether XML 1.0 allows the character `ch` in a document.
constexpr bool IsXmlCharacter(char32_t ch)
{
    return ch == 0x9 || ch == 0xA || ch == 0xD || (ch >= 0x20 && ch <= 0xD7FF) || (ch >= 0xE000 && ch <= 0xFFFD) ||
           (ch >= 0x10000 && ch <= 0x10FFFF);
}

} // namespace ombrix
