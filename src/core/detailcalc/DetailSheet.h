// The calculation sheet of the outdoor detailed calculation: what the workbook and the PDF of the
// segment table show, independent of where the table lives.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

class SegmentTable;

inline constexpr int DetailSheetColumnCount = 20;

/// One segment: the twenty cell texts of the table, exactly as the table shows them.
using DetailSheetRow = std::array<std::string, DetailSheetColumnCount>;

/// The sheet's content: the design parameters of its head and the table's rows.
struct DetailSheet
{
    std::string province;
    std::string city;
    std::string defaultMaterial;      ///< the main window's default pipe material
    double returnPeriod = 0.0;        ///< the return period of the last calculation, years
    std::string formula;              ///< display text of the formula the last calculation used
    std::vector<DetailSheetRow> rows; ///< data rows only; none for an empty table
    std::string totalLength;          ///< the total length field's text, m (may be empty)
    std::string totalArea;            ///< the total area field's text, ha (may be empty)
};

/// The data rows and the totals of the segment table; the head (region, material, P, formula) is the
/// caller's to fill.
DetailSheet DetailSheetOf(const SegmentTable& table);

inline constexpr const char* DetailSheetTitle = "排水管道计算表";
inline constexpr const char* NoDetailResultMessage = "没有计算结果可以输出！";

/// How the sheet shows one table column: the heading of the workbook's heading row ("\n" where the
/// cell breaks its line) and the decimals of its number format, or -1 for a text column.
struct DetailSheetColumn
{
    const char* heading;
    int decimals;
    bool leftAligned; ///< text columns other than the material are centred, numbers right-aligned
};

/// The twenty columns in table order.
const std::array<DetailSheetColumn, DetailSheetColumnCount>& DetailSheetColumns();

/// A cell as the sheet's number format shows it.
struct DetailSheetCell
{
    std::string text;
    bool negative = false; ///< shown in red, in parentheses
};

/// The cell text of table column `column` as the sheet shows it: a number in a number column with the
/// column's decimals (half up), a negative one in parentheses; anything else (a text column, a blank
/// cell, a text that is no number) as it stands.
DetailSheetCell FormatDetailSheetCell(int column, std::string_view text);

/// The "<province>-<city>" region of the sheet's head.
std::string DetailSheetRegion(const DetailSheet& sheet);

/// The suggested file name "<province>-<city> 室外详算结果" + `extension` (".xlsx", ".pdf"), with the
/// characters a file name cannot hold (\ / : * ? " < > | and control characters) replaced by "_".
std::string DetailSheetFileName(std::string_view province, std::string_view city, std::string_view extension);

/// The same replacement for any suggested file name.
std::string SafeFileName(std::string_view name);

} // namespace ombrix
