// The storm intensity of a city's formulas for one return period as a function of the duration, each
// duration's formula chosen exactly as a calculation chooses it.
#pragma once

#include "catalogue/CatalogueRows.h"
#include "catalogue/FormulaChoice.h"
#include "catalogue/FormulaObject.h"
#include "formula/UnitFormula.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

/// A city's formulas as a calculation takes them.
struct RainfallSource
{
    std::string province;
    std::string city;
    std::vector<TFormulaObject> formulas; ///< the city's formula set, in list order
    std::optional<AutoChoiceRow> row;     ///< the automatic-choice row; none: the listed formula is used
    int listedIndex = 0;                  ///< the formula picked in the list, when there is no row
    TableLookupFunction lookup;           ///< the table of intensities of calculation type 3

    /// "<province>-<city>".
    std::string Where() const { return province + "-" + city; }
};

/// An intensity in the three units, converted as a calculation converts it (1 mm/min = 10000/60 L/s·ha).
struct IntensityValue
{
    double lsHa = 0.0;
    double mmMin = 0.0;
    double mmH = 0.0;
};

enum class IntensityUnit {
    LsHa,
    MmMin,
    MmH,
};

/// "L/s·ha", "mm/min", "mm/h".
const char* IntensityUnitText(IntensityUnit unit);

/// The value in `unit`.
double InUnit(const IntensityValue& value, IntensityUnit unit);

/// The digits a calculation shows of an intensity: 3 for L/s·ha and mm/h, 4 for mm/min.
int ShownDecimals(IntensityUnit unit);

/// q(t) for one return period P.
///
/// Every duration gets the formula the program chooses for (P, t): the listed formula, the first one
/// whose conditions hold, the interpolated one or the tabulated value, so that each value equals the
/// intensity a calculation with that P and t gives. Durations that the formulas' conditions on t do
/// not tell apart share one chosen formula, which is evaluated directly for each t; a city whose
/// parameters depend on t, or that reads a table, goes through the whole choice for every t.
class IntensityCurve
{
public:
    /// Throws ombrix::Error when P is no positive number or, for a listed formula, lies outside its
    /// conditions on P.
    IntensityCurve(const RainfallSource& source, double P);

    double P() const { return P_; }

    /// q at the duration t (minutes, > 0); `formulaId` receives FormulaIdAt(t) when given. Throws
    /// ombrix::Error when no formula applies to (P, t), or with the evaluator's message.
    IntensityValue At(double t, std::size_t* formulaId = nullptr);

    /// What computed q at t: the chosen formula's title, "插值法公式 P=…" or "直接查表".
    std::string FormulaAt(double t) { return FormulaName(FormulaIdAt(t)); }

    /// A number for FormulaAt(t) (equal numbers, equal names), cheap to compare along a series.
    std::size_t FormulaIdAt(double t);
    const std::string& FormulaName(std::size_t id) const { return names_[id]; }

    /// The display text of the formula used at t; empty for a tabulated value.
    std::string DisplayAt(double t);

private:
    struct Piece
    {
        std::string label;
        std::size_t labelId = 0;
        std::string display;
        std::string text;                       ///< the computable text with P written in and t still a letter
        std::optional<TFormulaProgram> program; ///< `text` converted once, when t stands alone in it
        std::int32_t type = 0;                  ///< the formula's type word: the unit of its value
        bool perDuration = false;               ///< no text: the whole choice runs for each t
    };

    Piece& PieceAt(double t);
    static double Evaluate(const Piece& piece, double t);
    Piece Choose(double t, IntensityValue* value);
    std::size_t RegionOf(double t) const;
    std::size_t NameId(const std::string& name);

    RainfallSource source_;
    double P_ = 0.0;
    std::string PText_;
    bool perDuration_ = false;
    std::vector<double> breakpoints_;           ///< the numbers of all conditions on t, ascending
    std::vector<std::optional<Piece>> regions_; ///< one chosen formula per region between/at breakpoints
    std::vector<std::string> names_;            ///< the formula names met so far, by id
};

/// A place where the chosen formula changes between two neighbouring durations of a series.
struct FormulaChange
{
    double fromT = 0.0; ///< the last duration with the formula `before`, minutes
    double toT = 0.0;   ///< the first duration with the formula `after`, minutes
    std::string before;
    std::string after;
};

/// "t=<from>至<to>分钟之间公式由「<before>」改为「<after>」".
std::string FormulaChangeText(const FormulaChange& change);

} // namespace ombrix
