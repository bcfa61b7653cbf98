// UTF-8 text helpers working on characters.
#include "text/Utf8.h"

namespace ombrix {

namespace {

/// Length of the valid UTF-8 sequence at text[pos] and its code point; 0 when the bytes there
/// do not form one.
std::size_t SequenceAt(std::string_view text, std::size_t pos, char32_t& ch)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        ch = lead;
        return 1;
    }
    std::size_t length;
    char32_t min;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        ch = lead & 0x1Fu;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        ch = lead & 0x0Fu;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        ch = lead & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - pos < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0u) != 0x80u)
            return 0;
        ch = (ch << 6) | (byte(k) & 0x3Fu);
    }
    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return 0;
    return length;
}

/// Byte length of the character at text[pos] for counting purposes: an invalid byte is one.
std::size_t CharLengthAt(std::string_view text, std::size_t pos)
{
    char32_t ch;
    const std::size_t length = SequenceAt(text, pos, ch);
    return length == 0 ? 1 : length;
}

char FoldAscii(char ch)
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

/// Byte offset of character number `count`, or text.size() when there are fewer characters.
std::size_t OffsetOfChar(std::string_view text, std::size_t count)
{
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n)
        pos += CharLengthAt(text, pos);
    return pos;
}

} // namespace

std::size_t FindInvalidUtf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t ch;
        const std::size_t length = SequenceAt(text, pos, ch);
        if (length == 0)
            return pos;
        pos += length;
    }
    return std::string_view::npos;
}

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t ch;
        const std::size_t length = SequenceAt(text, pos, ch);
        if (length == 0) {
            result += ReplacementCharacter;
            ++pos;
        } else {
            result += ch;
            pos += length;
        }
    }
    return result;
}

void AppendUtf8(std::string& out, char32_t ch)
{
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        ch = ReplacementCharacter;
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string EncodeUtf8(std::u32string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char32_t ch : text)
        AppendUtf8(result, ch);
    return result;
}

std::size_t CharCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += CharLengthAt(text, pos))
        ++count;
    return count;
}

// The blanks are all ASCII, and UTF-8 never uses ASCII bytes inside a multi-byte character, so
// trimming bytes up to 0x20 removes exactly the characters up to U+0020.
std::string_view Trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    return text.substr(begin, end - begin);
}

std::string UpperAscii(std::string_view text)
{
    std::string result(text);
    for (char& ch : result)
        ch = FoldAscii(ch);
    return result;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

std::string_view LeftChars(std::string_view text, std::size_t count)
{
    return text.substr(0, OffsetOfChar(text, count));
}

std::string_view DropChars(std::string_view text, std::size_t count)
{
    return text.substr(OffsetOfChar(text, count));
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == text.npos)
            break;
        result.append(text.substr(pos, hit - pos));
        result.append(to);
        pos = hit + from.size();
    }
    result.append(text.substr(pos));
    return result;
}

// Folding only ASCII letters keeps every multi-byte character byte-exact, so a match can start
// only on a character boundary.
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    const std::string foldedText = UpperAscii(text);
    const std::string foldedFrom = UpperAscii(from);
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = foldedText.find(foldedFrom, pos);
        if (hit == std::string::npos)
            break;
        result.append(text.substr(pos, hit - pos));
        result.append(to);
        pos = hit + from.size();
    }
    result.append(text.substr(pos));
    return result;
}

std::vector<std::string> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(separator, pos);
        if (hit == text.npos)
            break;
        pieces.emplace_back(text.substr(pos, hit - pos));
        pos = hit + separator.size();
    }
    pieces.emplace_back(text.substr(pos));
    return pieces;
}

std::string QuoteForMessage(std::string_view text)
{
    const std::string_view head = LeftChars(text, QuotedInputChars);
    if (head.size() == text.size())
        return std::string(text);
    return std::string(head) + "…";
}

} // namespace ombrix
