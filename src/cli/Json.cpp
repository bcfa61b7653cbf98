// The JSON writer of the --json output.
#include "Json.h"

#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <cmath>
#include <stdexcept>

namespace ombrix::cli {

std::string JsonQuote(std::string_view value)
{
    static const char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    // Decoding first turns bytes that are no valid UTF-8 into U+FFFD, so the document stays UTF-8.
    for (const char32_t ch : DecodeUtf8(value)) {
        switch (ch) {
        case U'"':
            quoted += "\\\"";
            break;
        case U'\\':
            quoted += "\\\\";
            break;
        case U'\n':
            quoted += "\\n";
            break;
        case U'\r':
            quoted += "\\r";
            break;
        case U'\t':
            quoted += "\\t";
            break;
        case U'\b':
            quoted += "\\b";
            break;
        case U'\f':
            quoted += "\\f";
            break;
        default:
            if (ch < 0x20 || ch == 0x7F) {
                quoted += "\\u00";
                quoted += hex[(ch >> 4) & 0xF];
                quoted += hex[ch & 0xF];
            } else {
                AppendUtf8(quoted, ch);
            }
        }
    }
    quoted += '"';
    return quoted;
}

std::string JsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    return FormatGeneral(value);
}

void JsonWriter::NewLine()
{
    out_ << '\n' << std::string(levels_.size() * 2, ' ');
}

void JsonWriter::BeforeValue()
{
    if (levels_.empty()) {
        if (rootWritten_)
            throw std::logic_error("JSON: a second value at the top level");
        rootWritten_ = true;
        return;
    }
    Level& level = levels_.back();
    if (level.scope == Scope::Object) {
        if (!keyPending_)
            throw std::logic_error("JSON: a value inside an object needs a key");
        keyPending_ = false;
        return; // the key wrote the separator and the indentation
    }
    if (!level.empty)
        out_ << ',';
    level.empty = false;
    NewLine();
}

JsonWriter& JsonWriter::Key(std::string_view name)
{
    if (levels_.empty() || levels_.back().scope != Scope::Object || keyPending_)
        throw std::logic_error("JSON: a key outside an object or without a value");
    Level& level = levels_.back();
    if (!level.empty)
        out_ << ',';
    level.empty = false;
    NewLine();
    out_ << JsonQuote(name) << ": ";
    keyPending_ = true;
    return *this;
}

JsonWriter& JsonWriter::BeginObject()
{
    BeforeValue();
    out_ << '{';
    levels_.push_back({Scope::Object});
    return *this;
}

JsonWriter& JsonWriter::BeginArray()
{
    BeforeValue();
    out_ << '[';
    levels_.push_back({Scope::Array});
    return *this;
}

void JsonWriter::Close(Scope scope, char bracket)
{
    if (levels_.empty() || levels_.back().scope != scope || keyPending_)
        throw std::logic_error("JSON: unbalanced close");
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty)
        NewLine();
    out_ << bracket;
}

JsonWriter& JsonWriter::EndObject()
{
    Close(Scope::Object, '}');
    return *this;
}

JsonWriter& JsonWriter::EndArray()
{
    Close(Scope::Array, ']');
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value)
{
    BeforeValue();
    out_ << JsonQuote(value);
    return *this;
}

JsonWriter& JsonWriter::Number(double value)
{
    BeforeValue();
    out_ << JsonNumber(value);
    return *this;
}

JsonWriter& JsonWriter::Integer(std::int64_t value)
{
    BeforeValue();
    out_ << std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value)
{
    BeforeValue();
    out_ << (value ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::Null()
{
    BeforeValue();
    out_ << "null";
    return *this;
}

JsonWriter& JsonWriter::Member(std::string_view name, const std::vector<std::string>& values)
{
    Key(name).BeginArray();
    for (const std::string& value : values)
        String(value);
    return EndArray();
}

void JsonWriter::Finish()
{
    if (!levels_.empty() || !rootWritten_)
        throw std::logic_error("JSON: the document is not complete");
    out_ << '\n';
}

} // namespace ombrix::cli
