// Delimited fields with double-quoted texts.
#include "text/DelimitedFields.h"

namespace ombrix {

namespace {

constexpr char Quote = '"';

/// The blanks of the delimited-text rules: the characters U+0001 to U+0020. They are ASCII, so
/// testing bytes never cuts a multi-byte character; U+0000 is ordinary text.
bool IsBlank(char ch)
{
    const auto code = static_cast<unsigned char>(ch);
    return code >= 1 && code <= 0x20;
}

/// Reads the quoted text that starts at line[pos] (a quote) and moves pos past its closing quote,
/// or to the end of the line when there is none.
std::string ReadQuoted(std::string_view line, std::size_t& pos)
{
    std::string text;
    ++pos;
    while (pos < line.size()) {
        const char ch = line[pos++];
        if (ch != Quote) {
            text += ch;
        } else if (pos < line.size() && line[pos] == Quote) {
            text += Quote;
            ++pos;
        } else {
            break;
        }
    }
    return text;
}

} // namespace

std::vector<std::string> SplitFields(std::string_view line, char delimiter, Blanks blanks)
{
    const bool blanksSeparate = blanks == Blanks::Separate;
    auto skipBlanks = [&](std::size_t& pos) {
        if (blanksSeparate)
            while (pos < line.size() && IsBlank(line[pos]))
                ++pos;
    };
    std::vector<std::string> fields;
    std::size_t pos = 0;
    skipBlanks(pos);
    while (pos < line.size()) {
        if (line[pos] == Quote) {
            fields.push_back(ReadQuoted(line, pos));
        } else {
            const std::size_t start = pos;
            while (pos < line.size() && line[pos] != delimiter && !(blanksSeparate && IsBlank(line[pos])))
                ++pos;
            fields.emplace_back(line.substr(start, pos - start));
        }
        skipBlanks(pos);
        if (pos < line.size() && line[pos] == delimiter) {
            if (pos + 1 == line.size())
                fields.emplace_back();
            ++pos;
            skipBlanks(pos);
        }
    }
    return fields;
}

std::string JoinFields(const std::vector<std::string>& fields, char delimiter)
{
    if (fields.size() == 1 && fields.front().empty())
        return std::string(2, Quote);
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += delimiter;
        const std::string& field = fields[i];
        bool quoted = false;
        for (const char ch : field)
            if (ch == Quote || ch == delimiter || IsBlank(ch))
                quoted = true;
        if (!quoted) {
            line += field;
            continue;
        }
        line += Quote;
        for (const char ch : field) {
            if (ch == Quote)
                line += Quote;
            line += ch;
        }
        line += Quote;
    }
    return line;
}

} // namespace ombrix
