// UTF-8 text helpers that work on characters (code points), never on bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// The character that stands in for bytes that are no valid UTF-8.
inline constexpr char32_t ReplacementCharacter = U'\uFFFD';

/// Offset of the first byte that does not start a valid UTF-8 sequence (overlong forms, surrogates
/// and values above U+10FFFF are invalid), or std::string_view::npos when the whole text is valid.
std::size_t FindInvalidUtf8(std::string_view text);

inline bool IsValidUtf8(std::string_view text)
{
    return FindInvalidUtf8(text) == std::string_view::npos;
}

/// The code points of `text`; every byte of an invalid sequence becomes one U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

/// Appends the UTF-8 form of `ch` (a surrogate or a value above U+10FFFF is written as U+FFFD).
void AppendUtf8(std::string& out, char32_t ch);

std::string EncodeUtf8(std::u32string_view text);

/// Number of characters (code points; an invalid byte counts as one).
std::size_t CharCount(std::string_view text);

/// The text without the characters U+0000 to U+0020 at both ends: control characters (tabs and line
/// ends among them) and blanks go; U+3000, U+00A0 and every other character stay.
std::string_view Trim(std::string_view text);

/// Only a–z are raised; every other character, Chinese and full-width letters included, stays.
std::string UpperAscii(std::string_view text);

/// Equal when the texts differ at most in the case of the letters A–Z.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

/// The first `count` characters (all of them when the text is shorter).
std::string_view LeftChars(std::string_view text, std::size_t count);

/// The text from its character number `count` (0-based) on: DropChars("P≥2", 2) is "2".
std::string_view DropChars(std::string_view text, std::size_t count);

inline bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != text.npos;
}

/// Every occurrence of `from` (not empty) replaced by `to`, left to right, without overlaps.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

/// As ReplaceAll, `from` matched regardless of the case of a–z/A–Z ("lg*P" also finds "LG*p").
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view from, std::string_view to);

/// The pieces between the occurrences of `separator` (not empty), empty pieces kept:
/// Split("a||b", "|") is {"a", "", "b"}; the empty text gives one empty piece.
std::vector<std::string> Split(std::string_view text, std::string_view separator);

/// How many characters of an input a message repeats at most: enough to find the place, never the
/// whole of a long input.
inline constexpr std::size_t QuotedInputChars = 60;

/// An input text as a message repeats it: its first QuotedInputChars characters, followed by "…"
/// when the text is longer.
std::string QuoteForMessage(std::string_view text);

} // namespace ombrix
