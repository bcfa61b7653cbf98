// Widths of texts in character cells, as a fixed-width CJK font lays them out.
#pragma once

#include <string>
#include <string_view>

namespace ombrix {

/// Cells the character takes in a fixed-width CJK font: 2 for wide and full-width characters and for
/// those of ambiguous width (Greek letters, "×", "‰", "°", "·" …, which such fonts draw wide), 0 for
/// combining marks and control characters, 1 for everything else.
int DisplayCells(char32_t ch);

/// The cells of a UTF-8 text (an invalid byte takes one cell).
int DisplayCells(std::string_view text);

/// Pixel widths of a fixed-width CJK font 12 pixels high: 6 pixels a cell. Two-column calculation texts
/// padded with it line up exactly when drawn on a grid of cells.
int MonospaceMeasure(const std::string& text);

} // namespace ombrix
