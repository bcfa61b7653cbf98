// Padding the first column of a two-column calculation text to a pixel width.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ombrix {

/// Width in pixels of a UTF-8 text in the font the text is shown in.
using TextMeasure = std::function<int(const std::string&)>;

/// A font-free model of the main window's font, 12 pixels high, for output that has no window (the
/// command line), so that its columns get the same padding as the window's. Each character advances by
/// a fixed number of thousandths of an em, the advances of the CJK sans face the windows use: ASCII by
/// a table of its proportional Latin design (digits 555, space 224, "i" 275, "m" 926, …), Greek letters
/// 625 to 780, "°" 370, superscript digits 411, and everything else (ideographs, full-width forms, "‰",
/// "×", "·") a full em. Each advance is rounded to the nearest 1/64 pixel, the advances are summed, and
/// the sum is rounded to the nearest whole pixel: a space is about 2.7 px, a digit 6.7 px, an ideograph
/// 12 px. Bytes that are not valid UTF-8 count as one full-width character each.
int FixedWidthMeasure(const std::string& text);

/// Appends `fill` to `text` while measure(text) is less than widthPx. Stops as well when several fills
/// in a row add no width (an empty fill, a zero-width character, a measure that never grows), dropping
/// those useless fills, so that no measure can make it loop for ever.
std::string PadToWidth(std::string text, int widthPx, std::string_view fill, const TextMeasure& measure);

} // namespace ombrix
