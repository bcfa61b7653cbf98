// The catalogue queries: formulas, automatic-choice settings, tabulated intensities and pipe tables.
#pragma once

#include "catalogue/CatalogueRows.h"
#include "catalogue/FormulaObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

class Database;

/// The read-only queries on the formula database. Every value reaches SQLite as a bound parameter.
/// A row is visible when its `hide` column is NULL or empty; hidden rows count in FormulaCount only.
/// Provinces are compared after trimming blanks (spaces, tabs, line breaks), cities exactly. Errors (a missing table or
/// column, a value of the wrong type) are ombrix::Error with SQLite's message.
class FormulaDatabase
{
public:
    explicit FormulaDatabase(Database& db) : db_(db) {}

    /// The `value` column of table options in stored order: the catalogue version, then its date.
    std::vector<std::string> Versions();
    /// The number of all formula rows, hidden ones included.
    std::int64_t FormulaCount();
    /// The distinct trimmed provinces of the visible formulas, in no particular order.
    std::vector<std::string> Provinces();
    /// The distinct pairs of city and formula number of the visible formulas of `province`.
    std::vector<CityIdPair> CityIdPairs(const std::string& province);
    /// The visible formulas of `city` in `province`, ascending `prior` (ties in stored order).
    /// The display and computable texts are left empty.
    std::vector<TFormulaObject> Formulas(const std::string& city, const std::string& province);
    /// The first automatic-choice row of the city, if it has one.
    std::optional<AutoChoiceRow> AutomaticChoice(const CityKey& city);
    /// The first tabulated intensity for the city key, whole years and whole minutes.
    std::optional<ombrix::TableIntensity> TableIntensity(std::int64_t autocityId, std::int64_t years,
                                                         std::int64_t minutes);

    /// The material names of the pipe table in stored order.
    std::vector<std::string> PipeNames();
    /// The pipe table row of the material named exactly `name`.
    std::optional<PipeTableRow> PipeRow(const std::string& name);
    /// Every row of the pipe table in stored order.
    std::vector<PipeTableRow> PipeRows();
    /// Every row of the riser table in stored order.
    std::vector<RiserRow> Risers();
    /// The riser of `category` with the smallest capacity of at least `flowRounded` L/s. The caller
    /// rounds the flow to two decimals first (RoundDecimals(2, q)), so 3.456 L/s finds only risers
    /// of at least 3.46 L/s.
    std::optional<RiserRow> RiserFor(const std::string& category, double flowRounded);

private:
    Database& db_;
};

/// Whether the version rows of the options table belong to this program: the first row equals
/// ProgramVersion ("2.10") exactly. No rows never match.
bool CatalogueVersionMatches(const std::vector<std::string>& versions);

/// The catalogue date shown by the about box (DbUpdateDate): the second row, or the last row when there
/// is only one (then the version text itself); empty without rows.
std::string CatalogueUpdateDate(const std::vector<std::string>& versions);

} // namespace ombrix
