// Tables of formulas a design institute keeps: read from CSV (UTF-8 or GBK) or xlsx, checked row by
// row, appended to the custom formula file in one save; the user's formulas written back as CSV.
#pragma once

#include "catalogue/CustomFormulaFile.h"
#include "catalogue/FormulaObject.h"
#include "maintenance/FormulaEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// The columns of a formula table, in the order an export writes them. Imports find them by their
/// header in any order; the dialog's Chinese labels are accepted as headers too.
inline constexpr const char* FormulaTableColumns[] = {"province", "city", "title", "unit", "style", "log",
                                                      "a1",       "c",    "b",     "n",    "source"};

/// A table as rows of cell texts; the first row is the header.
using CellRows = std::vector<std::vector<std::string>>;

/// The rows of a CSV text: comma-separated, fields in double quotes may hold commas, quotes (doubled)
/// and line breaks. A UTF-8 or UTF-16 byte-order mark selects that encoding; without one, text that is
/// valid UTF-8 is read as UTF-8 and anything else as GBK. Throws ombrix::Error for bytes invalid in GBK.
CellRows ReadCsvRows(std::string_view bytes);

/// The rows of the first worksheet of an xlsx workbook at `path`: shared, inline and formula strings
/// as text, numbers in the general format (up to 15 significant digits), empty cells as empty texts.
/// Throws ombrix::Error naming the file when it is no workbook.
CellRows ReadXlsxRows(const std::string& path);

/// One data row of an imported table.
struct FormulaTableRow
{
    std::size_t rowNumber = 0; ///< the row's number in the file, the header being row 1
    FormulaEntry entry;
    std::string problem;       ///< why the row is refused; empty when it is accepted
    double lsHaAt2And10 = 0.0; ///< q in L/s·ha at P = 2 years and t = 10 minutes, for accepted rows

    bool Accepted() const { return problem.empty(); }
};

struct FormulaTable
{
    std::vector<FormulaTableRow> rows; ///< every data row that is not entirely empty, in file order

    std::size_t AcceptedCount() const;
};

/// Checks every row of `cells` (header first). Throws ombrix::Error for a table without rows or whose
/// header lacks a required column (province, city, unit, style, log, a1, c, b, n), naming the missing
/// ones; the title and source columns are optional.
FormulaTable CheckFormulaTable(const CellRows& cells);

/// ReadXlsxRows for a name ending in ".xlsx" (any case), ReadCsvRows of the file otherwise, then
/// CheckFormulaTable.
FormulaTable ReadFormulaTableFile(const std::string& path);

/// Appends every accepted row with fresh numbers (the smallest free ones from 50001 up, in row order)
/// and saves the file once. Returns the numbers given. A failed save throws ombrix::Error and leaves
/// the lines and the file as they were.
std::vector<std::int32_t> AppendFormulaTable(CustomFormulaFile& file, const FormulaTable& table);

/// One formula to export, with the place it belongs to.
struct FormulaTableExportRow
{
    std::string province;
    std::string city;
    std::string title;
    std::string source;
    TFormulaObject formula;
};

/// The CSV export: UTF-8 with its byte-order mark (spreadsheet programs then read Chinese texts right),
/// the header of FormulaTableColumns, one line per formula, CR LF. Formulas the columns cannot hold (a
/// formula given whole with "@", a type word without unit, style or logarithm) are left out; each one
/// left out is named in `skipped`.
struct FormulaTableExport
{
    std::string bytes;
    std::size_t written = 0;
    std::vector<std::string> skipped;
};
FormulaTableExport WriteFormulaTableCsv(const std::vector<FormulaTableExportRow>& rows);

} // namespace ombrix
