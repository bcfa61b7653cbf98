// The detailed-calculation data file: writing, reading, the version 1.00 upgrade.
#include "detailcalc/DetailDataFile.h"

#include "Error.h"
#include "Version.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <filesystem>
#include <optional>

namespace ombrix {

namespace {

bool IsBlank(char ch)
{
    const auto code = static_cast<unsigned char>(ch);
    return code >= 1 && code <= 32;
}

std::string LineName(std::size_t index)
{
    return "第" + std::to_string(index + 1) + "行";
}

/// The lines of the file: GBK unless a byte-order mark says otherwise, or unless the bytes are UTF-8 and
/// only UTF-8 gives a header (a file saved again by an editor that writes UTF-8 without a mark).
std::vector<std::string> DecodeLines(std::string_view bytes)
{
    const bool marked = DetectByteOrderMark(bytes).has_value();
    const bool utf8 = !marked && IsValidUtf8(bytes);
    std::optional<std::vector<std::string>> lines;
    try {
        lines = ParseTextFile(bytes).lines;
    } catch (const Error& e) {
        if (!utf8)
            throw Error(std::string(DetailDataTexts::NotADataFile) + "\r\n" + e.what());
    }
    if (utf8 && (!lines || lines->empty() || !Contains(lines->front(), DetailDataFileMarker))) {
        std::vector<std::string> asUtf8 = SplitLines(bytes);
        if (!lines || (!asUtf8.empty() && Contains(asUtf8.front(), DetailDataFileMarker)))
            lines = std::move(asUtf8);
    }
    return *lines;
}

} // namespace

std::string DetailDataHeader()
{
    return std::string(DetailDataFileMarker) + "，版本号1.10，" + MakerWebAddress;
}

std::string QuoteDetailItem(std::string_view item)
{
    bool quote = false;
    for (const char ch : item)
        if (IsBlank(ch) || ch == '"' || ch == ',')
            quote = true;
    if (!quote)
        return std::string(item);
    std::string quoted = "\"";
    for (const char ch : item) {
        if (ch == '"')
            quoted += '"';
        quoted += ch;
    }
    quoted += '"';
    return quoted;
}

std::vector<std::string> SplitDetailItems(std::string_view line)
{
    std::vector<std::string> items;
    std::size_t pos = 0;
    const std::size_t end = line.size();
    auto skipBlanks = [&]() {
        while (pos < end && IsBlank(line[pos]))
            ++pos;
    };
    skipBlanks();
    while (pos < end) {
        std::string item;
        if (line[pos] == '"') {
            ++pos;
            while (pos < end) {
                if (line[pos] == '"') {
                    if (pos + 1 < end && line[pos + 1] == '"') {
                        item += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos; // the closing quote
                    break;
                }
                item += line[pos++];
            }
        } else {
            while (pos < end && line[pos] != ',' && !IsBlank(line[pos]))
                item += line[pos++];
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (pos < end && line[pos] == ',') {
            if (pos + 1 == end)
                items.emplace_back();
            ++pos;
            skipBlanks();
        }
    }
    return items;
}

std::vector<std::string> DetailDataLines(const SegmentTable& table)
{
    std::vector<std::string> lines;
    lines.reserve(SegmentColumnCount + 1);
    lines.push_back(DetailDataHeader());
    for (int column = 0; column < SegmentColumnCount; ++column) {
        std::string line = QuoteDetailItem(SegmentColumnTitles()[static_cast<std::size_t>(column)]);
        for (const SegmentRow& row : table.Rows()) {
            line += ',';
            line += QuoteDetailItem(row[static_cast<std::size_t>(column)]);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string SerializeDetailData(const SegmentTable& table)
{
    std::string bytes;
    const std::vector<std::string> lines = DetailDataLines(table);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        try {
            bytes += Utf8ToGbk(lines[index]);
        } catch (const Error&) {
            // Find the cell, so that the user knows what to change.
            const std::size_t column = index - 1;
            for (int row = 0; index > 0 && row < table.RowCount(); ++row) {
                const std::string& cell = table.Row(row)[column];
                try {
                    (void)Utf8ToGbk(cell);
                } catch (const Error& e) {
                    throw Error("管段\"" + table.Row(row)[0] + "\"的[" + SegmentColumnTitles()[column] +
                                "]含有无法保存的字符：" + e.what());
                }
            }
            throw;
        }
        bytes += "\r\n";
    }
    return bytes;
}

void SaveDetailData(const std::string& path, const SegmentTable& table)
{
    WriteFileAtomically(path, SerializeDetailData(table));
}

SegmentTable ParseDetailData(std::string_view bytes, const SegmentTable& current)
{
    if (bytes.empty())
        throw Error("该文件是空的，没有可载入的数据！");
    std::vector<std::string> lines = DecodeLines(bytes);
    if (lines.empty() || !Contains(lines.front(), DetailDataFileMarker))
        throw Error(DetailDataTexts::NotADataFile);

    // Trailing blank lines are what editors leave; a blank line with lines after it is damage.
    while (lines.size() > 1 && Trim(lines.back()).empty())
        lines.pop_back();
    for (std::size_t index = 1; index < lines.size(); ++index)
        if (Trim(lines[index]).empty())
            throw Error(LineName(index) + "是空行，文件不完整或已损坏，数据未载入。");

    // Files of version 1.00 have no additional-flow column: every segment gets 0.
    if (Contains(lines.front(), "版本号1.00")) {
        if (lines.size() < 3)
            throw Error("版本号1.00的文件缺少第3行（管段长度），数据未载入。");
        const std::size_t items = SplitDetailItems(lines[2]).size();
        std::string added = SegmentColumnTitle(SegmentColumn::AdditionalFlow);
        for (std::size_t i = 1; i < items; ++i)
            added += ",0";
        lines.push_back(std::move(added));
    }

    SegmentTable table = current;
    std::optional<std::size_t> itemCount;
    std::size_t countLine = 0;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::vector<std::string> items = SplitDetailItems(lines[index]);
        if (items.empty())
            continue;
        for (int column = 0; column < SegmentColumnCount; ++column) {
            if (items.front() != SegmentColumnTitles()[static_cast<std::size_t>(column)])
                continue;
            if (itemCount && *itemCount != items.size())
                throw Error(LineName(index) + "（" + items.front() + "）有" + std::to_string(items.size()) + "项，与" +
                            LineName(countLine) + "的" + std::to_string(*itemCount) +
                            "项不一致，文件已损坏，数据未载入。");
            itemCount = items.size();
            countLine = index;
            table.SetRowCount(static_cast<int>(items.size()) - 1);
            for (std::size_t item = 1; item < items.size(); ++item)
                table.SetCell(static_cast<int>(item) - 1, static_cast<SegmentColumn>(column), items[item]);
            break;
        }
    }
    if (!itemCount)
        throw Error(std::string(DetailDataTexts::NotADataFile) + "（文件中没有任何数据列）");
    table.SetTotals({});
    return table;
}

SegmentTable LoadDetailData(const std::string& path, const SegmentTable& current)
{
    return ParseDetailData(ReadFileBytes(path), current);
}

std::string DetailDataSavePath(const std::string& chosen)
{
    if (Trim(chosen).empty())
        return {};
    std::filesystem::path path = PathFromUtf8(chosen);
    path.replace_extension(".txt");
    return PathToUtf8(path);
}

} // namespace ombrix
