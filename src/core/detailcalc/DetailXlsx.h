// The xlsx calculation sheet of the segment table, filled from the workbook template "calcbook".
#pragma once

#include "detailcalc/DetailSheet.h"

#include <span>
#include <string>

namespace ombrix {

/// The embedded resource holding the workbook template: pass FindResource(CalcbookResource).
inline constexpr const char* CalcbookResource = "calcbook";

/// Builds the workbook of `sheet` and returns its bytes (a zip package). The template (the embedded
/// resource CalcbookResource) is unpacked into a fresh private temporary work folder, which is removed
/// again whether the build succeeds or fails; its two placeholder parts are filled:
///
/// - the shared strings: their count 3n + 31 (n segments), the return period in the general format,
///   the formula, "<province>-<city>" and three spaces, the default material, and for each segment three
///   strings in the order material, design diameter, segment number (indices 3r+28, 3r+29, 3r+30);
/// - the sheet: segment r becomes row r + 13 with its cells A to T (A, N and O the segment's shared
///   strings, B to M and P to T the number cells); the dimension and the print area reach the last row.
///
/// Every text is escaped for XML and loses the characters XML 1.0 cannot carry. A blank number cell is
/// written without a value; a number cell whose text is no number keeps its text as an inline string, so
/// that the workbook stays valid. The parts are packed again with Deflate.
///
/// Throws ombrix::Error with NoDetailResultMessage for a sheet without rows, and with the reason for a
/// template that cannot be read or a work folder that cannot be written.
std::string BuildDetailXlsx(const DetailSheet& sheet, std::span<const unsigned char> workbookTemplate);

/// BuildDetailXlsx, then the file `target` (UTF-8 path) replaced atomically: the old file stays as it
/// was until the new workbook is complete, and a failure leaves no partial file under the target's name.
void ExportDetailXlsx(const DetailSheet& sheet, const std::string& target,
                      std::span<const unsigned char> workbookTemplate);

} // namespace ombrix
