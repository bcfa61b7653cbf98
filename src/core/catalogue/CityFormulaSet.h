// The formula set of a chosen city: database rows merged with the custom formula file, the formula
// list's items, the notice, the "总公式优先" narrowing and the return-period list, as plain data that
// the main window applies.
#pragma once

#include "catalogue/FormulaChoice.h"
#include "catalogue/FormulaObject.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ombrix {

/// Texts of the formula list and its companions.
namespace CityFormulaTexts {
inline constexpr const char* MainFormulaOnly = "总公式优先，取消自动选择"; ///< the option's caption
inline constexpr const char* MainFormulaMark = "总公式";                   ///< titles of general formulas hold it
inline constexpr const char* AutomaticNotice = " [按P-t自动选择]";         ///< appended to the notice
inline constexpr const char* WarningTitle = "注意";                        ///< title of the option's warning
} // namespace CityFormulaTexts

/// One item of the formula list.
struct FormulaListItem
{
    std::string text;      ///< "公式一 <title>", or "临时" for the automatic entry
    int formulaIndex = -1; ///< index into CityFormulaSet::CityFormulas; -1 for the automatic entry

    bool IsAutomaticEntry() const { return formulaIndex < 0; }
};

/// What a city change starts from.
struct CityFormulaSetInput
{
    std::string province;                         ///< CurrentProvince, not empty
    std::string city;                             ///< CurrentCity, not empty
    std::vector<TFormulaObject> databaseFormulas; ///< the city's visible rows in ascending `prior`
    std::span<const std::string> customLines;     ///< the custom formula file's lines
    std::optional<AutoChoiceRow> automaticChoice; ///< the city's automatic-choice row, if it has one
    bool mainFormulaOnly = false;                 ///< "总公式优先，取消自动选择" is checked
};

/// The loaded set and everything the window shows for it.
struct CityFormulaSet
{
    /// The city's formulas in list order; each entry's key is its `id`. Custom formulas replace
    /// entries of the same id (compared without regard to case) and move to the end; ids on the
    /// hidden-formula line (compared exactly) are gone, custom replacements included.
    std::vector<TFormulaObject> CityFormulas;
    /// The formula list's items after any narrowing, each with the formula it carries.
    std::vector<FormulaListItem> items;
    /// The item to choose, or -1 (an empty list, or nothing chosen after an empty narrowing).
    int selectedItem = -1;
    bool listEnabled = true;
    /// ButtonModify, menu_Del and menu_modify: off for automatic-choice cities.
    bool modifyEnabled = true;
    /// Label_Notice: "[<province>-<city>] 共包括<n>个公式", plus " [按P-t自动选择]".
    std::string notice;
    /// The automatic-choice calculation type; 0 without a row.
    int calcType = 0;
    /// The narrowing left nothing: show `notice` in a plain message window and stop there (nothing
    /// chosen, nothing calculated).
    bool narrowedToEmpty = false;
    /// Calculation type 4: ComboBoxRepeatYear, holding `repeatYears`, replaces EditRepeatYear.
    bool showRepeatYearList = false;
    /// One return period per formula in formula order, written shortest (5, 0.5, 10).
    std::vector<std::string> repeatYears;
    /// The return period chosen first and copied into EditRepeatYear; empty when there is none.
    std::string repeatYearText;
    /// The option was checked for a city of type 1 or 4, which has no general formula: this set is
    /// the one loaded without the option. The window unchecks the box without running its handler,
    /// applies the set, and then shows `warningText` titled "注意" with the warning icon.
    bool mainFormulaOnlySwitchedOff = false;
    std::string warningText;
};

/// Builds the set of `input.city`. Throws ombrix::Error when a custom formula line of the city
/// cannot be read (fewer than nine fields, a type that is no whole number) or, for calculation
/// type 4, a formula's condition is no return period; the window then shows the error and leaves the
/// formula list empty.
CityFormulaSet BuildCityFormulaSet(const CityFormulaSetInput& input);

/// "<province>-<city> 不包含总公式!\n总公式优先选项已取消！" (message boxes take "\n" as their line break).
std::string MissingMainFormulaWarning(const std::string& province, const std::string& city);

} // namespace ombrix
