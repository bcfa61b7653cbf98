// A formula as the user types it: the fields of the add/modify dialog, its type word, the custom line it
// becomes, the checks that keep a bad formula out of the custom file, and its intensities for a preview.
#pragma once

#include "catalogue/FormulaObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

/// Choices of the three lists, by list index.
namespace FormulaEntryChoices {
inline constexpr int UnitLsHa = 0;  ///< "暴雨强度 q (L/s·ha)"
inline constexpr int UnitMmMin = 1; ///< "暴雨强度 i (mm/min)"
inline constexpr int UnitMmH = 2;   ///< "暴雨强度 i (mm/h)"
inline constexpr int StyleOne = 0;  ///< A1(1+C·lgP)/(t+b)^n
inline constexpr int StyleTwo = 1;  ///< (A1+A1C·lgP)/(t+b)^n
inline constexpr int LogCommon = 0; ///< lg
inline constexpr int LogNatural = 1;
} // namespace FormulaEntryChoices

/// The texts of the three lists, in index order. The dot of "L/s·ha" is U+0387.
inline constexpr const char* UnitListTexts[3] = {"暴雨强度 q (L/s\u0387ha)", "暴雨强度 i (mm/min)",
                                                 "暴雨强度 i (mm/h)"};
inline constexpr const char* StyleListTexts[2] = {"样式一", "样式二"};
inline constexpr const char* LogListTexts[2] = {"   lg", "   ln"};

/// One formula as typed: every text as the user left it (trimmed where it is used).
struct FormulaEntry
{
    std::string province;
    std::string city;
    int unit = FormulaEntryChoices::UnitLsHa;
    int style = FormulaEntryChoices::StyleOne;
    int log = FormulaEntryChoices::LogCommon;
    std::string a1;
    std::string c; ///< the logarithm's coefficient: C in style one, A1·C in style two
    std::string b;
    std::string n;
    /// Kept after the nine fields of the line, where the readers of the custom file ignore them, so that
    /// an imported table keeps its titles and sources for a later export.
    std::string title;
    std::string source;
};

/// The fields of an entry, in the order they are checked.
enum class EntryField { Province, City, A1, C, B, N, Title, Source };

/// The type word: 17, 34 or 50 for the unit, plus 256 or 512 for the style, plus 4096 or 8192 for the
/// logarithm. Example: q in L/s·ha, style one, lg → 4369. Indexes outside the lists throw ombrix::Error.
std::int32_t FormulaTypeWord(int unit, int style, int log);

/// The list choices a type word stands for; a choice whose bits are missing stays empty (the dialog
/// then keeps its previous choice).
struct EntryChoicesOfType
{
    std::optional<int> unit;
    std::optional<int> style;
    std::optional<int> log;
};
EntryChoicesOfType ChoicesFromFormulaType(std::int32_t type);

/// The entry that modifying `formula` starts from: the list choices of its type (list index 0 where a
/// bit is missing), a1, c (a1c for style two), b and n as stored. Province and city are left empty.
FormulaEntry EntryFromFormula(const TFormulaObject& formula);

/// The formula an entry describes, with `id`, every field trimmed and the title "自定义".
TFormulaObject FormulaFromEntry(const FormulaEntry& entry, const std::string& id = {});

/// The custom formula line: id|province|city|type|a1|c|a1c|b|n, each field trimmed, c filled in style
/// one and a1c in style two; "|title|source" follow only when the entry has either. The entry must
/// have passed CheckFormulaEntry.
std::string BuildCustomFormulaLine(std::int32_t id, const FormulaEntry& entry);

/// Why an entry cannot be saved, and at which field.
struct EntryProblem
{
    EntryField field;
    bool empty = false; ///< the field is empty (the only problem the message can then leave unsaid)
    std::string reason; ///< what is wrong, for the user; empty when `empty`
};

/// The first problem of the entry, or none:
/// 1. province, city, a1, c, b, n empty after trimming, in this order;
/// 2. a "|" or a line break in any field (it would split the line into other fields), a field that
///    begins with a double quote (the line's reader takes it for a quoted text), or a character GBK
///    cannot hold (the custom file is GBK);
/// 3. the formula computed for return periods 1 to 100 years and durations 5 to 180 minutes: an
///    evaluation error, or an intensity that is not a finite positive number, names the coefficient
///    that makes it so (a1, the log coefficient, b, or else n) and the P and t where it happens.
std::optional<EntryProblem> CheckFormulaEntry(const FormulaEntry& entry);

/// Only the computation of step 3 of CheckFormulaEntry, for any formula of the catalogue.
std::optional<EntryProblem> CheckFormulaComputes(const TFormulaObject& formula);

/// The coefficients (A1, C, B, N) that compute something else than they read once the formula's
/// parameters depend on P or t: a number, a point or a ")" written directly against P, T or "(", or P or
/// T directly before a number or "(". The parameters are then evaluated with the digits of P and t
/// written into the text, so "2000P" is 20002 at P = 2, and "2(P-1)" has no product at all. Such an entry
/// computes and may be saved; callers warn that a "*" is missing. Empty when no parameter mentions P or
/// T, because the formula text then makes those products explicit itself.
std::vector<EntryField> ImplicitProductFields(const FormulaEntry& entry);

/// What the user is told of a field ImplicitProductFields names; `fieldName` as the caller shows the
/// field ("[--a1]" on the command line, "[167A1]" in the dialog).
std::string ImplicitProductWarning(const std::string& fieldName);

/// The intensity of a formula at one return period and duration, computed exactly as a calculation
/// does (parameters depending on P or t evaluated first, then the formula text).
struct IntensitySample
{
    double P = 0.0;     ///< years
    double t = 0.0;     ///< minutes
    double value = 0.0; ///< in the formula's own unit
    double lsHa = 0.0;  ///< q in L/s·ha
};

/// Throws ombrix::Error with the evaluator's message.
IntensitySample ComputeIntensitySample(const TFormulaObject& formula, double P, double t);

/// The preview under the typed formula: q at P = 2, 5, 10 years (rows) and t = 5, 10, 60 minutes
/// (columns) in the formula's own unit, lined up, or the first problem's reason.
std::string FormulaPreviewText(const FormulaEntry& entry);

/// The unit text of a formula's own unit: "L/s·ha", "mm/min" or "mm/h".
const char* UnitText(int unit);

} // namespace ombrix
