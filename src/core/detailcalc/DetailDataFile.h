// The detailed-calculation data file: the segment table saved column by column as text.
#pragma once

#include "detailcalc/SegmentTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// The name the save dialog suggests.
inline constexpr const char* DetailDataFileName = "室外详算数据.txt";

/// What the first line must contain.
inline constexpr const char* DetailDataFileMarker = "室外详细计算文件";

/// Texts of the save and load messages.
namespace DetailDataTexts {
inline constexpr const char* NothingToSave = "没有数据可以保存！";
inline constexpr const char* NotADataFile = "该文件不是室外详细计算数据文件！！";
inline constexpr const char* ConfirmLoad = "载入数据会使现有的数据丢失，继续吗？";
} // namespace DetailDataTexts

/// The header line: "室外详细计算文件，版本号1.10，" and the maker's web address.
std::string DetailDataHeader();

/// One item as written: enclosed in double quotes (inner quotes doubled) when it holds a character
/// from U+0001 to U+0020, a double quote or a comma; otherwise as it is, an empty item included.
std::string QuoteDetailItem(std::string_view item);

/// Splits a column line into items: blanks (U+0001–U+0020) at the start skipped; a quoted item runs to
/// its closing quote ("" inside is one quote; no closing quote: to the end of the line); an unquoted
/// item runs to the next comma or blank. Blanks around a comma separate nothing extra; a comma at the
/// very end of the line adds one empty item. Unquoted blanks thus separate items as commas do.
std::vector<std::string> SplitDetailItems(std::string_view line);

/// The file's lines (UTF-8, without line ends): the header, then one line per column, title first.
std::vector<std::string> DetailDataLines(const SegmentTable& table);

/// The stored form: DetailDataLines in GBK, each line ending CR LF. Throws ombrix::Error naming the
/// column and segment of a cell GBK cannot hold.
std::string SerializeDetailData(const SegmentTable& table);

/// Writes the table atomically to `path` (UTF-8); the old file survives any failure. Throws ombrix::Error.
void SaveDetailData(const std::string& path, const SegmentTable& table);

/// The table after loading `bytes` over `current`: each line whose first item is a column title fills
/// that column from its items (the title cell included) and sets the row count; columns the file lacks
/// keep their cells for the rows that remain. A file of version 1.00 gets the additional-flow column with
/// every cell "0". The number column comes from the file; nothing is recalculated; totals are cleared.
///
/// Read with a byte-order mark in UTF-8 or UTF-16, else in GBK (or UTF-8, when that is what the bytes
/// are and GBK does not give the header). Throws ombrix::Error, and the caller keeps its table, for: an
/// empty file; a first line without "室外详细计算文件" (NotADataFile); bytes invalid in the encoding; a
/// blank line followed by further lines; column lines whose item counts differ; no column line at all.
/// The messages name the line (counted from 1).
SegmentTable ParseDetailData(std::string_view bytes, const SegmentTable& current);

/// ParseDetailData of the file at `path` (UTF-8). Errors name the file when it cannot be read.
SegmentTable LoadDetailData(const std::string& path, const SegmentTable& current);

/// The path a save goes to: the extension replaced by ".txt" (or added); empty for a blank name.
std::string DetailDataSavePath(const std::string& chosen);

} // namespace ombrix
