// The catalogue check: every visible formula of every city evaluated the way the program uses it, the
// automatic choice of each city over its range, and the pipe tables.
#pragma once

#include "catalogue/CatalogueRows.h"
#include "catalogue/FormulaChoice.h"
#include "catalogue/FormulaObject.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ombrix {

class Database;

/// One city as the program presents it: its formula set in list order (hidden and deleted formulas
/// already removed, custom formulas merged in) and its automatic-choice row.
struct CatalogueCity
{
    std::string province;
    std::string city;
    std::vector<TFormulaObject> formulas;
    std::optional<AutoChoiceRow> autoChoice;
    /// The list left when "总公式优先，取消自动选择" is checked (calculation types 2 and 3): those formulas
    /// are computed as they stand. Empty when the option does not narrow the list or leaves nothing.
    std::vector<TFormulaObject> mainFormulasOnly;
    /// Why the window cannot load the city's formula list (the set's own error); empty when it can. The
    /// formulas are then those the list would hold, so that the check still says what is wrong with them.
    std::string loadError;
};

/// Everything the check looks at.
struct CatalogueSnapshot
{
    std::vector<CatalogueCity> cities;
    std::vector<PipeTableRow> pipes; ///< the pipe table in stored order
    std::vector<RiserRow> risers;    ///< the riser table in stored order
    TableLookupFunction lookup;      ///< the tabulated intensities of calculation type 3; may be empty
};

/// One problem: where it is (province and city, or the pipe table), the formula, P and t where they
/// apply, and what is wrong.
struct CatalogueFinding
{
    std::string place;     ///< "广东/广州花都区" or "pipe/<material>" or "Table_G"
    std::string formulaId; ///< empty when the finding is not about one formula
    std::optional<double> P;
    std::optional<double> t;
    std::string message;
};

struct CatalogueCheckReport
{
    std::vector<CatalogueFinding> findings; ///< problems
    /// Steps where the automatic choice passes from one formula of a city to the next and the intensity
    /// rises with t or falls with P there: the published pieces meet that way, which is worth knowing
    /// but no fault of the catalogue.
    std::vector<CatalogueFinding> notices;
    int formulas = 0; ///< formulas checked (the visible formulas of all cities)
    int cities = 0;
    int provinces = 0;
};

/// Reads what the program presents from the formula database `db` and the custom formula file's
/// `customLines` (empty for the shipped catalogue alone): the provinces and cities of the pickers, each
/// city's formula set as the window loads it (custom formulas merged, hidden ones removed), its
/// automatic-choice row, the list "总公式优先" leaves for calculation types 2 and 3, the pipe table and
/// the riser table. The snapshot's table lookup queries `db`, which must outlive it. Throws
/// ombrix::Error when the database or a custom line cannot be read.
CatalogueSnapshot LoadCatalogueSnapshot(Database& db, std::span<const std::string> customLines);

/// Return periods every formula is tried at, within its own conditions (years).
inline constexpr double CheckReturnPeriods[] = {1, 2, 3, 5, 10, 20, 30, 50, 100};
/// Durations every formula is tried at: every whole minute from the first to the last (minutes).
inline constexpr int CheckFirstMinute = 5;
inline constexpr int CheckLastMinute = 180;

/// Checks the snapshot:
/// - every formula, at every return period of CheckReturnPeriods (and its own "P=" values) and every
///   minute from 5 to 180 where its conditions hold, evaluated as the program does: as it stands in a
///   city without automatic choice, with its P- and t-dependent parameters evaluated in a city with
///   one; the intensity must be finite and positive, not rise with t and not fall with P;
/// - the formulas left by "总公式优先" in cities of calculation types 2 and 3, computed as they stand;
/// - the automatic choice of every city over the range its conditions state (the hull of their bounds
///   on P and t): a formula for every point (holes are reported), and for interpolation cities an
///   interpolated intensity that lies between those of the two neighbouring return periods; where the
///   choice passes from one formula to the next and the intensity steps up with t or down with P, a
///   notice;
/// - for interpolation (type 1) and the list of return periods (type 4): every formula with exactly one
///   condition "P=…", the return periods ascending in list order, and for interpolation only formulas
///   of the style A1(1+C·lgP)/(t+b)^n;
/// - the pipe table (known category, as many inner as nominal diameters, both rising, roughness from
///   0.008 to 0.02) and the riser table (known category, positive capacity).
/// Evaluation errors are findings, not exceptions.
CatalogueCheckReport CheckCatalogue(const CatalogueSnapshot& snapshot);

/// "N formulas, M cities, K provinces, X problems".
std::string CatalogueCheckSummary(const CatalogueCheckReport& report);

/// One finding on one line: place, formula, P and t, message.
std::string FormatFinding(const CatalogueFinding& finding);

} // namespace ombrix
