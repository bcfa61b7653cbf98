// Choice of a city's formula by return period P and duration t: by conditions, by interpolation between
// return periods, or by a table of intensities.
#pragma once

#include "catalogue/CatalogueRows.h"
#include "catalogue/FormulaObject.h"
#include "formula/FormulaText.h"
#include "hydraulics/AllData.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// Texts the formula list's automatic entry and the formula panel show.
namespace ChoiceTexts {
inline constexpr const char* AutomaticEntry = "临时";      ///< the entry as the city's set is loaded
inline constexpr const char* NoFormula = "没有对应的公式"; ///< entry text and panel caption
inline constexpr const char* TableLookup = "直接查表";     ///< entry text after a table value was found
} // namespace ChoiceTexts

/// "插值法公式 P=<P>" with P in the general format.
std::string InterpolatedEntryText(double P);

/// The table query: the first row for the city key, whole years and whole minutes, or nothing.
using TableLookupFunction = std::function<std::optional<TableIntensity>(int autocityid, int years, int minutes)>;

/// Pads a text with spaces to a pixel width in the main window's font (the two-column lines of the
/// calculation text). An empty function leaves texts unpadded.
using PadToWidthFunction = std::function<std::string(const std::string& text, int widthPixels)>;

/// The state one calculation works on; the caller (main window, command line, tests) owns it all.
struct CalculationContext
{
    TAllData& data;                ///< inputs P, t, k, ψ, F, n, Province, City; results are written here
    std::string& calcProcessText;  ///< the calculation text, CR LF line ends; appended to
    TFormulaObject& workFormula;   ///< receives interpolated or evaluated parameters
    bool detailedMode = false;     ///< the outdoor detailed calculation: no per-pipe flow, no formula block
    PadToWidthFunction padToWidth; ///< for the table-lookup flow block
};

// ---------------------------------------------------------------------------------------------------
// Conditions

/// How a condition compares its variable with its number.
enum class Comparison { Equal, Greater, GreaterOrEqual, Less, LessOrEqual };

/// One condition as the choice reads it: upper-cased and trimmed, the number from its third character
/// on, and the first P and the first T operator it contains (tested in the order =, >, ≥, <, ≤).
struct ConditionReading
{
    std::string text;
    double limit = 0.0;
    std::optional<Comparison> onP;
    std::optional<Comparison> onT;
};

/// The conditions of a list split at "|" by the custom formula file's field rule; a blank list has none.
std::vector<std::string> SplitConditions(std::string_view conditionList);

/// Every condition of a list read once, the one reading the choice and the catalogue check share.
/// Throws ombrix::Error naming the condition when its number does not read.
std::vector<ConditionReading> ReadConditions(std::string_view conditionList);

/// Whether one condition list (conditions separated by "|", e.g. "P≥2|T≤120") holds for P and t.
/// Operators: P= P> P≥ P< P≤ and T= T> T≥ T< T≤ ("≥" U+2265, "≤" U+2264), letters in either case,
/// the number from the third character on, compared as doubles. An empty list holds. A condition
/// with no known operator never holds. Throws ombrix::Error when a number does not read.
bool ConditionsHold(std::string_view conditionList, double P, double t);

/// The number of a condition: its text from the third character on (P≥2 → 2), trimmed.
/// Throws ombrix::Error naming the condition when it is not a number.
double ConditionNumber(std::string_view condition);

/// The first formula of `formulas` whose conditions hold for P and t, or -1. List order alone breaks
/// ties: a formula with no conditions wins wherever it stands first.
int FindFormulaByCondition(std::span<const TFormulaObject> formulas, double P, double t);

// ---------------------------------------------------------------------------------------------------
// The choice

/// How the formula of a calculation came about.
enum class FormulaChoiceKind {
    None,         ///< a calculation type without a method: no formula and no intensity
    Listed,       ///< the formula the user picked in the list
    ByCondition,  ///< the first formula whose conditions hold (parameters maybe evaluated for P and t)
    Interpolated, ///< interpolated between the formulas of the neighbouring return periods
    TableLookup,  ///< the intensity was read from the table
    NoFormula,    ///< nothing applies: the panel says so and the calculation text is empty
};

/// A short Chinese description of a choice kind, for listings.
const char* FormulaChoiceKindText(FormulaChoiceKind kind);

/// What a choice did and what the window must show. The window applies it without running the
/// formula list's change handler (that would start another calculation).
struct FormulaChoiceResult
{
    FormulaChoiceKind kind = FormulaChoiceKind::None;
    /// The list item to select: an index into the city's formulas, or -1.
    int selectedIndex = -1;
    /// Select the automatic entry (the list's last item) instead.
    bool selectAutomaticEntry = false;
    /// The automatic entry's new text; empty when it keeps its text.
    std::string automaticEntryText;
    /// CurrentFormula after the choice: an entry of the formula list, the work formula, or null.
    TFormulaObject* currentFormula = nullptr;
    /// The typeset texts to place in the formula panel, when a formula was shown.
    std::optional<FormulaTexts> texts;
    /// Hide the symbol, the unit and the fraction and show `panelCaption` in the panel instead.
    bool hideFormulaLabels = false;
    std::string panelCaption;
    /// The intensity and the flows were stored in the record.
    bool intensityComputed = false;
};

/// The conditions choice: the first formula whose conditions hold becomes current, with its P- and
/// t-dependent parameters evaluated into the work formula (CalcIntervalVariables). Returns the index
/// chosen (or -1) and the formula to compute with (or null).
struct ConditionChoice
{
    int index = -1;
    TFormulaObject* formula = nullptr;
};
ConditionChoice ChooseFormulaByCondition(std::span<TFormulaObject> formulas, CalculationContext& context);

/// Calculation types 2 and 4: the conditions choice, shown and computed; or the no-formula outcome.
FormulaChoiceResult ChooseFormulaByPT(std::span<TFormulaObject> formulas, CalculationContext& context);

/// Calculation type 3: the tabulated intensity for whole years trunc(P) and whole minutes trunc(t),
/// converted to L/s·ha (mm/h ÷ 0.006 ÷ 60, mm/min ÷ 0.006), logged and turned into flows by
/// WriteLookupFlowLog; without a table value the conditions choice as for type 2, logged as fall-back.
FormulaChoiceResult LookupIntensityTable(std::span<TFormulaObject> formulas, const AutoChoiceRow& row,
                                         const TableLookupFunction& lookup, CalculationContext& context);

/// Calculation type 1: a formula whose condition P=value matches P is used as it stands; otherwise the
/// formula is interpolated linearly between the neighbouring return periods, or extrapolated along the
/// first or last segment. The formulas must be in ascending order of their single condition P=value.
/// Throws ombrix::Error when fewer than two formulas are there to interpolate between.
FormulaChoiceResult ChooseFormulaByInterpolation(std::span<TFormulaObject> formulas, CalculationContext& context);

/// Fills `work` from `lower` (type, a1, c, a1c, b, n, source, area; title and condition "P=<P>") with
/// a1, b and n interpolated linearly in P between the two neighbours' condition numbers P1 and P2:
///   x = x1 + (x2 − x1) / (P2 − P1) · (P − P1), written "###0.#####".
/// c (and a1c) keep the lower formula's texts. Throws ombrix::Error when a1, b or n of a neighbour is not
/// a plain number or both neighbours have the same return period; `work` is unchanged then.
void InterpolateFormula(const TFormulaObject& lower, const TFormulaObject& upper, double P, TFormulaObject& work);

/// The flow block after a table lookup: stores q (L/s·ha) and its flows in the record as CalcIntensity
/// does, then appends P, t, k, F, ψ, q rounded to 3 decimals and Q = k·ψ·q·F/10000 rounded to 2.
void WriteLookupFlowLog(double q, CalculationContext& context);

/// The whole formula step of a calculation. Without an automatic-choice row, `listed` (the formula
/// picked in the list, may be null) is shown and computed. With a row, the city's calculation type
/// picks the method. Errors propagate as ombrix::Error with the messages the user is shown.
FormulaChoiceResult ChooseAndCalculate(std::span<TFormulaObject> formulas, const std::optional<AutoChoiceRow>& row,
                                       TFormulaObject* listed, const TableLookupFunction& lookup,
                                       CalculationContext& context);

// ---------------------------------------------------------------------------------------------------
// One call for scripts and the command line

struct IntensityRequest
{
    std::vector<TFormulaObject> formulas; ///< the city's formula set, in list order
    std::optional<AutoChoiceRow> row;     ///< the automatic-choice row, or none
    int listedIndex = 0;                  ///< the picked formula when there is no row
    double P = 0.0;                       ///< return period, years
    double t = 0.0;                       ///< duration, minutes
    double k = 1.0;                       ///< flow correction coefficient
    double psi = 1.0;                     ///< composite runoff coefficient ψ
    double F = 10000.0;                   ///< catchment area, m² (one hectare: flows equal q per ha)
    double pipes = 1.0;                   ///< number of pipes
    std::string province;
    std::string city;
    TableLookupFunction lookup;
    PadToWidthFunction padToWidth;
};

struct IntensityAnswer
{
    FormulaChoiceKind kind = FormulaChoiceKind::None;
    bool computed = false;   ///< false: no formula applies (or no method), the q fields are 0
    double qLsHa = 0.0;      ///< L/s·ha
    double qMmMin = 0.0;     ///< mm/min
    double qMmH = 0.0;       ///< mm/h
    double flowLs = 0.0;     ///< total flow k·ψ·q·F/10000, L/s
    std::string displayText; ///< the formula used, one line; empty after a table lookup
    std::string entryText;   ///< what the automatic entry or the panel says ("直接查表", "插值法公式 P=4" …)
    std::string calcProcessText;       ///< the calculation text, starting "计算过程："
    TFormulaObject formula;            ///< the formula computed with (a copy), when there was one
    int selectedIndex = -1;            ///< the listed formula the choice selects (index into the set), or -1
    bool selectAutomaticEntry = false; ///< the choice selects the automatic entry instead
    std::string panelCaption;          ///< what the panel shows instead of a formula (table value …)
};

/// The calculation record of q alone for P and t: k = ψ = 1, one pipe, one hectare, so that every flow
/// equals q per hectare.
TAllData IntensityOnlyData(const std::string& province, const std::string& city, double P, double t);

/// Computes q for P and t from a city's formula set as the main window does, without a window. With
/// the request's defaults (k = ψ = 1, one pipe, F = one hectare) the flows equal q per hectare.
IntensityAnswer ComputeIntensity(const IntensityRequest& request);

/// Why nothing was computed for a city, as the command line says it: "<province>-<city>：P=5年、t=10分钟
/// 没有对应的公式" when no formula applies to P and t, else "<province>-<city>：没有可用的公式".
std::string NotComputedMessage(FormulaChoiceKind kind, const std::string& province, const std::string& city, double P,
                               double t);

} // namespace ombrix
