// The formula set of a chosen city and what the formula list shows for it.
#include "catalogue/CityFormulaSet.h"

#include "Error.h"
#include "catalogue/CustomFormulaFile.h"
#include "catalogue/FormulaNumeral.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <algorithm>

namespace ombrix {

namespace {

/// Custom formulas of the city in file order: each replaces the entries of its id and goes last.
void MergeCustomFormulas(const CityFormulaSetInput& input, std::vector<TFormulaObject>& formulas)
{
    const std::span<const std::string> lines = input.customLines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!IsCustomFormulaLine(lines[i]))
            continue;
        const std::vector<std::string> fields = CustomLineFields(lines[i]);
        // A line too short to name a province and a city belongs to no city; the province and city
        // lists report it.
        if (fields.size() < 3 || Trim(fields[1]) != input.province || Trim(fields[2]) != input.city)
            continue;
        TFormulaObject formula = FormulaFromCustomLine(lines, i);
        std::erase_if(formulas, [&](const TFormulaObject& f) { return EqualsIgnoreAsciiCase(f.id, formula.id); });
        formulas.push_back(std::move(formula));
    }
}

/// The shipped formulas the user deleted; only the first hidden-formula line counts. A custom
/// replacement carries the same id and goes with it.
void RemoveHiddenFormulas(std::span<const std::string> lines, std::vector<TFormulaObject>& formulas)
{
    const std::vector<std::string> hiddenIds = HiddenIdsOfLine(lines, FindHiddenFormulaLine(lines));
    std::erase_if(formulas, [&](const TFormulaObject& f) {
        return std::find(hiddenIds.begin(), hiddenIds.end(), f.id) != hiddenIds.end();
    });
}

/// "总公式优先": drops the automatic entry and the formulas whose exponent depends on P, then, when
/// a general formula (an item holding "总公式") remains, every item that is not one. The order of the
/// survivors is unchanged.
void NarrowToMainFormulas(const std::vector<TFormulaObject>& formulas, std::vector<FormulaListItem>& items)
{
    std::erase_if(items, [&](const FormulaListItem& item) {
        if (Contains(Trim(item.text), ChoiceTexts::AutomaticEntry))
            return true;
        return !item.IsAutomaticEntry() && Contains(Trim(formulas[item.formulaIndex].n), "P");
    });
    const bool hasMainFormula = std::any_of(items.begin(), items.end(), [](const FormulaListItem& item) {
        return Contains(Trim(item.text), CityFormulaTexts::MainFormulaMark);
    });
    if (hasMainFormula)
        std::erase_if(items, [](const FormulaListItem& item) {
            return !Contains(Trim(item.text), CityFormulaTexts::MainFormulaMark);
        });
}

/// Type 4: each formula holds for one return period, its condition "P=<years>".
std::vector<std::string> RepeatYears(const std::vector<TFormulaObject>& formulas)
{
    std::vector<std::string> years;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        try {
            years.push_back(FormatGeneral(ConditionNumber(formulas[i].A_condition)));
        } catch (const Error& error) {
            throw Error("公式" + FormulaNumeral(static_cast<int>(i + 1)) + " " + formulas[i].A_title + "：" +
                        error.what());
        }
    }
    return years;
}

} // namespace

std::string MissingMainFormulaWarning(const std::string& province, const std::string& city)
{
    return province + "-" + city + " 不包含总公式!\n总公式优先选项已取消！";
}

CityFormulaSet BuildCityFormulaSet(const CityFormulaSetInput& input)
{
    CityFormulaSet set;
    std::vector<TFormulaObject>& formulas = set.CityFormulas;
    formulas = input.databaseFormulas;
    MergeCustomFormulas(input, formulas);
    RemoveHiddenFormulas(input.customLines, formulas);

    for (std::size_t i = 0; i < formulas.size(); ++i)
        set.items.push_back(
            {"公式" + FormulaNumeral(static_cast<int>(i + 1)) + " " + formulas[i].A_title, static_cast<int>(i)});
    set.listEnabled = true;
    set.modifyEnabled = true;
    set.notice = "[" + input.province + "-" + input.city + "] 共包括" + std::to_string(formulas.size()) + "个公式";

    if (input.automaticChoice) {
        set.calcType = input.automaticChoice->calc_type;
        set.notice += CityFormulaTexts::AutomaticNotice;
        set.items.push_back({ChoiceTexts::AutomaticEntry, -1});
        set.listEnabled = false; // the choice by P and t picks the formula
        if (input.mainFormulaOnly) {
            NarrowToMainFormulas(formulas, set.items);
            set.listEnabled = true;
            if (set.items.empty()) {
                set.narrowedToEmpty = true;
                // Nothing is chosen, so there is nothing to modify or delete either.
                set.modifyEnabled = false;
                return set;
            }
        }
        set.modifyEnabled = false;
    }

    if (set.calcType == 4) {
        set.repeatYears = RepeatYears(formulas);
        if (!set.repeatYears.empty())
            set.repeatYearText = set.repeatYears.front();
        set.showRepeatYearList = true;
    }

    // Cities of type 1 and 4 have no general formula: the option cannot apply and is switched off.
    if (input.mainFormulaOnly && (set.calcType == 1 || set.calcType == 4)) {
        CityFormulaSetInput withoutOption = input;
        withoutOption.mainFormulaOnly = false;
        CityFormulaSet full = BuildCityFormulaSet(withoutOption);
        full.mainFormulaOnlySwitchedOff = true;
        full.warningText = MissingMainFormulaWarning(input.province, input.city);
        return full;
    }

    set.selectedItem = set.items.empty() ? -1 : 0;
    return set;
}

} // namespace ombrix
