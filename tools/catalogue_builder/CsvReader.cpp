// Reading the catalogue's CSV files: UTF-8 text, RFC 4180 quoting, a header line of column names.
#include "CsvReader.h"

#include "text/Utf8.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace ombrix::catalogue_builder {

namespace {

std::string Located(const std::filesystem::path& path, int line, const std::string& reason)
{
    return path.generic_string() + ":" + std::to_string(line) + ": " + reason;
}

/// The line of the first byte that is not part of well-formed UTF-8, or 0 when the text is UTF-8.
int FirstInvalidUtf8Line(std::string_view text)
{
    const std::size_t bad = FindInvalidUtf8(text);
    if (bad >= text.size())
        return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bad), '\n'));
}

} // namespace

SourceError::SourceError(const std::filesystem::path& path, int line, const std::string& reason)
    : Error(Located(path, line, reason)), fileName_(path.filename().generic_string()), line_(line), reason_(reason)
{
}

CsvTable CsvTable::Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SourceError(path, 0, "cannot read the file");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw SourceError(path, 0, "cannot read the file");
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    if (const int bad = FirstInvalidUtf8Line(text))
        throw SourceError(path, bad, "the text is not UTF-8");

    CsvTable table;
    table.path_ = path;
    std::vector<CsvRecord> records;

    int line = 1;
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        CsvRecord record;
        record.line = line;
        std::string field;
        bool quotedRecordContent = false; // an empty line is skipped, "" is a record of one empty field
        bool endOfRecord = false;
        while (!endOfRecord) {
            // One field, starting at i.
            field.clear();
            if (i < size && text[i] == '"') {
                quotedRecordContent = true;
                ++i;
                const int quoteLine = line;
                for (;;) {
                    if (i >= size)
                        throw SourceError(path, quoteLine, "a quoted field is not closed");
                    const char ch = text[i++];
                    if (ch == '"') {
                        if (i < size && text[i] == '"') {
                            field.push_back('"');
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (ch == '\r' && i < size && text[i] == '\n')
                        continue; // CR LF inside a quoted field is kept as LF
                    if (ch == '\n' || ch == '\r') {
                        ++line;
                        field.push_back('\n');
                        continue;
                    }
                    field.push_back(ch);
                }
                if (i < size && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                    throw SourceError(path, line, "text after the closing quote of a field");
            } else {
                while (i < size && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                    if (text[i] == '"')
                        throw SourceError(path, line, "a quote inside an unquoted field (quote the whole field)");
                    field.push_back(text[i++]);
                }
            }
            record.fields.push_back(field);
            if (i < size && text[i] == ',') {
                ++i;
                continue;
            }
            // End of line or of text.
            if (i < size && text[i] == '\r')
                ++i;
            if (i < size && text[i] == '\n')
                ++i;
            ++line;
            endOfRecord = true;
        }
        const bool emptyLine = record.fields.size() == 1 && record.fields[0].empty() && !quotedRecordContent;
        if (!emptyLine)
            records.push_back(std::move(record));
    }

    if (records.empty())
        throw SourceError(path, 1, "the header line is missing");
    table.headerLine_ = records.front().line;
    table.header_ = std::move(records.front().fields);
    for (std::size_t k = 0; k < table.header_.size(); ++k) {
        if (table.header_[k].empty())
            throw SourceError(path, records.front().line, "column " + std::to_string(k + 1) + " has no name");
        if (std::find(table.header_.begin(), table.header_.begin() + static_cast<std::ptrdiff_t>(k),
                      table.header_[k]) != table.header_.begin() + static_cast<std::ptrdiff_t>(k))
            throw SourceError(path, records.front().line, "column " + table.header_[k] + " is named twice");
    }
    for (std::size_t k = 1; k < records.size(); ++k) {
        if (records[k].fields.size() != table.header_.size())
            throw SourceError(path, records[k].line,
                              std::to_string(records[k].fields.size()) + " fields, the header names " +
                                  std::to_string(table.header_.size()) + " columns");
        table.records_.push_back(std::move(records[k]));
    }
    return table;
}

void CsvTable::RequireColumns(const std::vector<std::string_view>& columns) const
{
    for (const auto column : columns)
        if (std::find(header_.begin(), header_.end(), column) == header_.end())
            throw ErrorAt(headerLine_, "column " + std::string(column) + " is missing");
    for (const auto& name : header_)
        if (std::find(columns.begin(), columns.end(), name) == columns.end())
            throw ErrorAt(headerLine_, "unknown column " + name);
}

std::size_t CsvTable::Column(std::string_view column) const
{
    return static_cast<std::size_t>(std::find(header_.begin(), header_.end(), column) - header_.begin());
}

} // namespace ombrix::catalogue_builder
