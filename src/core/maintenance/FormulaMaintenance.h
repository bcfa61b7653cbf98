// Adding, modifying and deleting the user's formulas in the custom formula file, each in one atomic save.
#pragma once

#include "catalogue/CustomFormulaFile.h"
#include "maintenance/FormulaEntry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ombrix {

/// Appends the line of a new formula with the next free number (the smallest from 50001 up that no
/// line uses) and saves the file. Returns the number. The entry must have passed CheckFormulaEntry.
/// Throws ombrix::Error (a first field that is no whole number, a file that cannot be written); the
/// lines in memory and the file on disk are then as before.
std::int32_t AddCustomFormula(CustomFormulaFile& file, const FormulaEntry& entry);

/// Appends a line that replaces the formula numbered `id` (a shipped or a custom one) and saves the
/// file; the readers let the later line win, so nothing is rewritten in place. A title and source
/// kept after the ninth field of the formula's last line of the same province and city are carried
/// over when the entry has none. Throws ombrix::Error for an id that is no whole number or not a
/// formula's (0), or a failed save; nothing changes then.
void ModifyCustomFormula(CustomFormulaFile& file, const std::string& id, const FormulaEntry& entry);

/// What a deletion did.
struct DeletionResult
{
    std::size_t removedLines = 0; ///< formula lines of the number removed
    bool hidden = false;          ///< the number was added to the hidden-formula line
};

/// Whether `id` is in the range of the shipped catalogue's formula numbers: a whole number below 50000.
bool IsShippedFormulaNumber(const std::string& id);

/// Deletes the formula numbered `id`: every formula line whose trimmed first field equals it is
/// removed, and a shipped number (a whole number below 50000) is added to the hidden-formula line —
/// the first line whose trimmed first field is "0", comment and blank lines skipped — or, without
/// one, a new line "0|id" at the end. A number already hidden is not added twice. Comment and blank
/// lines never change. Everything is saved at once; a failed save throws ombrix::Error and leaves
/// the lines and the file as they were. Nothing to do saves nothing.
DeletionResult DeleteCustomFormula(CustomFormulaFile& file, const std::string& id);

/// The formulas a user holds in the custom file, one per province, city and number as the formula
/// list would show them: later lines replace earlier ones of the same number, hidden numbers are gone.
struct CustomFormulaRecord
{
    std::string province;
    std::string city;
    TFormulaObject formula;
    std::string title;  ///< the tenth field, empty when the line has none
    std::string source; ///< the eleventh field
};

/// In the order of their last lines. Throws ombrix::Error for a formula line that cannot be read.
std::vector<CustomFormulaRecord> UsersFormulas(std::span<const std::string> lines);

} // namespace ombrix
