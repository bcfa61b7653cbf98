// Reading the catalogue's CSV files: UTF-8 text, RFC 4180 quoting, a header line of column names.
#pragma once

#include "Error.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::catalogue_builder {

/// A fault in a catalogue source file. what() is "<path>:<line>: <reason>", the form editors and build
/// logs recognise; line 0 stands for the file as a whole (missing or unreadable).
class SourceError : public Error
{
public:
    SourceError(const std::filesystem::path& path, int line, const std::string& reason);

    const std::string& FileName() const { return fileName_; } ///< the name without its folder
    int Line() const { return line_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string fileName_;
    int line_;
    std::string reason_;
};

/// One record of a CSV file with the line it starts on.
struct CsvRecord
{
    int line = 0;
    std::vector<std::string> fields;
};

/// A CSV file split into its header and records. Fields are kept exactly as written (no trimming).
class CsvTable
{
public:
    /// Reads and splits `path`. A UTF-8 byte-order mark is skipped; line ends may be CR LF or LF;
    /// quoted fields may hold commas, doubled quotes and line breaks; lines that are entirely empty are
    /// skipped. Throws SourceError for unreadable files, text that is not UTF-8, an unterminated quote,
    /// a quote inside an unquoted field, text after a closing quote, a duplicate or empty column name
    /// and a record whose field count differs from the header's.
    static CsvTable Read(const std::filesystem::path& path);

    const std::filesystem::path& Path() const { return path_; }
    const std::vector<std::string>& Header() const { return header_; }
    const std::vector<CsvRecord>& Records() const { return records_; }

    /// Requires the header to name exactly `columns` (any order, exact spelling); throws SourceError
    /// at the header line naming the first missing or unknown column.
    void RequireColumns(const std::vector<std::string_view>& columns) const;
    /// The position of `column` in the header (RequireColumns has made sure it is there).
    std::size_t Column(std::string_view column) const;

    /// A SourceError located at `line` of this file.
    SourceError ErrorAt(int line, const std::string& reason) const { return SourceError(path_, line, reason); }

private:
    std::filesystem::path path_;
    int headerLine_ = 1;
    std::vector<std::string> header_;
    std::vector<CsvRecord> records_;
};

} // namespace ombrix::catalogue_builder
