// Escaping of texts for XML documents.
#include "text/XmlText.h"

#include "text/Utf8.h"

namespace ombrix {

namespace {

/// Escapes valid UTF-8: the only characters above U+007F that XML 1.0 refuses are then U+FFFE and U+FFFF
/// (surrogates cannot occur in valid UTF-8), written as EF BF BE and EF BF BF.
void AppendValidUtf8(std::string& out, std::string_view text)
{
    std::size_t plainStart = 0;
    const auto flush = [&](std::size_t end) { out.append(text.data() + plainStart, end - plainStart); };
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        const char* replacement = nullptr;
        std::size_t skip = 1;
        switch (byte) {
        case '&':
            replacement = "&amp;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '"':
            replacement = "&quot;";
            break;
        case '\'':
            replacement = "&apos;";
            break;
        case '\r':
            replacement = "&#13;";
            break;
        case 0xEF:
            if (pos + 2 < text.size() && static_cast<unsigned char>(text[pos + 1]) == 0xBF &&
                (static_cast<unsigned char>(text[pos + 2]) & 0xFE) == 0xBE) {
                replacement = "";
                skip = 3;
            }
            break;
        default:
            if (byte < 0x20 && byte != '\t' && byte != '\n')
                replacement = "";
            break;
        }
        if (!replacement)
            continue;
        flush(pos);
        out += replacement;
        pos += skip - 1;
        plainStart = pos + 1;
    }
    flush(text.size());
}

} // namespace

void AppendXmlText(std::string& out, std::string_view text)
{
    if (IsValidUtf8(text)) {
        AppendValidUtf8(out, text);
        return;
    }
    AppendValidUtf8(out, EncodeUtf8(DecodeUtf8(text)));
}

std::string XmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendXmlText(out, text);
    return out;
}

} // namespace ombrix
