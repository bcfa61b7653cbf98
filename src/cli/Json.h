// A small JSON writer for the --json output of the subcommands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::cli {

/// Writes one JSON document to a stream, value by value, indented by two spaces per level.
///
/// What must stay true of the output, whatever the values: it is valid UTF-8 JSON that any parser
/// reads back to the same values.
/// - Strings: quote, backslash and every control character below U+0020 (and U+007F) are escaped;
///   other characters are written as they are (Chinese names stay readable). Bytes that are not valid
///   UTF-8 become U+FFFD.
/// - Numbers: up to 15 significant digits, "." as the decimal point whatever the locale, exponent
///   form ("1E20") only for very large or small values. NaN and the infinities have no JSON form and
///   are written as null.
/// Calls must nest correctly (a Key before each value inside an object, none inside an array); a
/// misuse throws std::logic_error rather than write a broken document.
class JsonWriter
{
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();

    /// The name of the next member of the current object.
    JsonWriter& Key(std::string_view name);

    JsonWriter& String(std::string_view value);
    JsonWriter& Number(double value);
    JsonWriter& Integer(std::int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    /// Key and value in one call.
    JsonWriter& Member(std::string_view name, std::string_view value) { return Key(name).String(value); }
    JsonWriter& Member(std::string_view name, const char* value) { return Key(name).String(value); }
    JsonWriter& Member(std::string_view name, const std::string& value) { return Key(name).String(value); }
    JsonWriter& Member(std::string_view name, double value) { return Key(name).Number(value); }
    JsonWriter& Member(std::string_view name, int value) { return Key(name).Integer(value); }
    JsonWriter& Member(std::string_view name, std::int64_t value) { return Key(name).Integer(value); }
    JsonWriter& Member(std::string_view name, std::size_t value)
    {
        return Key(name).Integer(static_cast<std::int64_t>(value));
    }
    JsonWriter& Member(std::string_view name, bool value) { return Key(name).Bool(value); }
    /// An array of strings.
    JsonWriter& Member(std::string_view name, const std::vector<std::string>& values);

    /// Ends the document with a line break; every object and array must be closed.
    void Finish();

private:
    enum class Scope { Object, Array };
    struct Level
    {
        Scope scope;
        bool empty = true;
    };

    void BeforeValue();
    void Close(Scope scope, char bracket);
    void NewLine();

    std::ostream& out_;
    std::vector<Level> levels_;
    bool keyPending_ = false;
    bool rootWritten_ = false;
};

/// `value` as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view value);

/// `value` as a JSON number: the 15-digit general format, or "null" when it is not finite.
std::string JsonNumber(double value);

} // namespace ombrix::cli
