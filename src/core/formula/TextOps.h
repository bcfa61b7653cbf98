// Small UTF-8 text operations used by the formula texts, the intensity log and the formula choice.
#pragma once

#include <string>
#include <string_view>

namespace ombrix::textops {

/// Blanks are the characters up to U+0020 (space, tab, CR, LF …). UTF-8 never uses those bytes
/// inside a multi-byte character, so trimming bytes trims characters.
inline bool IsBlank(char ch)
{
    return static_cast<unsigned char>(ch) <= 0x20;
}

inline std::string_view Trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

inline bool IsBlankText(std::string_view text)
{
    return Trim(text).empty();
}

inline char UpperAscii(char ch)
{
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

/// Upper-cases a–z only; every other character, Chinese and "≥" included, stays as it is.
inline std::string UpperAscii(std::string_view text)
{
    std::string result(text);
    for (char& ch : result)
        ch = UpperAscii(ch);
    return result;
}

/// Replaces every occurrence of `from`, scanning left to right without overlap; the replacement text is
/// not searched again. With ignoreCase the ASCII letters of `from` match either case and the
/// replacement is written as given.
inline std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to, bool ignoreCase)
{
    std::string result;
    if (from.empty())
        return std::string(text);
    std::size_t i = 0;
    while (i < text.size()) {
        bool match = i + from.size() <= text.size();
        for (std::size_t k = 0; match && k < from.size(); ++k) {
            const char a = text[i + k];
            const char b = from[k];
            match = ignoreCase ? UpperAscii(a) == UpperAscii(b) : a == b;
        }
        if (match) {
            result += to;
            i += from.size();
        } else {
            result += text[i];
            ++i;
        }
    }
    return result;
}

/// Whether `text` contains the ASCII letter `letter` in either case.
inline bool ContainsLetterIgnoreCase(std::string_view text, char letter)
{
    const char upper = UpperAscii(letter);
    for (const char ch : text)
        if (UpperAscii(ch) == upper)
            return true;
    return false;
}

/// The text from the code point with index `count` on (UTF-8): the rest after the first `count`
/// characters, empty when the text is shorter.
inline std::string_view DropCodePoints(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t dropped = 0; dropped < count && i < text.size(); ++dropped) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(i);
}

} // namespace ombrix::textops
