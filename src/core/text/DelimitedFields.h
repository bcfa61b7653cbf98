// Splitting a line into delimited fields with double-quoted texts, and writing such a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// How blanks (the characters U+0001 to U+0020) take part in splitting.
enum class Blanks {
    /// Blanks belong to the fields; only the delimiter separates ("|" lines of the custom formula
    /// file, conditions, pipe lists).
    AreText,
    /// Blanks around items are skipped and an unquoted blank ends an item like the delimiter
    /// (the comma lines of the detailed-calculation data file).
    Separate,
};

/// The fields of `line`. With Blanks::AreText and delimiter "|":
/// - the empty line gives no field; "a|" gives {"a", ""}; "|" gives {"", ""}; "a||b" gives three;
/// - a field that begins with '"' is a quoted text up to its closing quote, "" standing for one
///   quote; without a closing quote it runs to the end of the line. Text between a closing quote and
///   the next delimiter is a field of its own: `"a"b|c` gives {"a", "b", "c"}.
/// With Blanks::Separate, blanks at the start are skipped; an unquoted item runs to the delimiter or
/// to a blank; after an item blanks are skipped, and a delimiter is skipped with the blanks after it;
/// a delimiter that is the line's last character adds one empty item.
std::vector<std::string> SplitFields(std::string_view line, char delimiter = '|', Blanks blanks = Blanks::AreText);

/// The line that SplitFields reads back as `fields`: fields joined by the delimiter, a field
/// holding a blank (U+0001 to U+0020), a '"' or the delimiter enclosed in double quotes with its
/// quotes doubled, and a list of exactly one empty field written as `""`.
std::string JoinFields(const std::vector<std::string>& fields, char delimiter = '|');

} // namespace ombrix
