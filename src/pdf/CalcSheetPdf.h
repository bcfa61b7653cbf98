// PDF calculation sheets: the segment table on A4 landscape pages, and the calculation text of the other
// modes on an A4 page. Needs a QGuiApplication (PdfSession makes one for the command line).
#pragma once

#include "detailcalc/DetailSheet.h"

#include <string>

namespace ombrix {

/// Writes the segment table as a PDF to `path` (UTF-8), replacing the file atomically: the title, the
/// design parameters (region, default material, return period, formula, and the totals when known), and
/// the twenty columns with the workbook's headings and number formats on A4 landscape pages, the heading
/// row repeated on every page, "第 i 页 共 n 页" at the foot. The Chinese font is embedded.
/// Throws ombrix::Error with NoDetailResultMessage for a sheet without rows, or naming the file when it
/// cannot be written.
void WriteDetailSheetPdf(const DetailSheet& sheet, const std::string& path);

/// The calculation text of a roof or outdoor-estimate job and what heads it.
struct CalcTextSheet
{
    std::string region;   ///< "<province>-<city>"
    std::string modeName; ///< "屋面单斗重力流" …
    std::string text;     ///< the calculation text, CR LF or LF line ends, padded with MonospaceMeasure
};

/// Writes the calculation text as a PDF calculation sheet to `path` (UTF-8), atomically: the title
/// "雨水计算书", region and calculation type, then the text in a fixed-width CJK font on a grid of
/// character cells, so that its padded columns stay aligned; the font shrinks (down to 6 pt) so that the
/// longest line fits the A4 page's width. A text longer than a page continues on further pages.
void WriteCalcTextPdf(const CalcTextSheet& sheet, const std::string& path);

} // namespace ombrix
