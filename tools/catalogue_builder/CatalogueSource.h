// The catalogue source (one CSV file per table): reading, checking, and writing the encrypted database.
#pragma once

#include "CsvReader.h"
#include "catalogue/CatalogueCheck.h"
#include "catalogue/CatalogueRows.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::catalogue_builder {

/// One row of storm.csv: a shipped formula.
struct StormRow
{
    int line = 0;
    std::string id;
    std::string province;
    std::string city;
    std::int32_t type = 0;
    std::string a1, c, a1c, b, n;
    std::string area;
    std::string source;
    std::string title;
    std::string condition;
    std::string hide; ///< empty: visible (written as NULL)
    std::int64_t prior = 0;

    bool Visible() const { return hide.empty(); }
};

/// One row of autocity.csv: a city whose formula is chosen by P and t.
struct AutoCityRow
{
    int line = 0;
    std::string city;
    std::string province;
    std::int64_t calcType = 0;
    std::int64_t autocityId = 0;
};

/// One row of substorm.csv: a tabulated intensity.
struct SubstormRow
{
    int line = 0;
    std::int64_t autocityId = 0;
    std::int64_t repeatYear = 0;
    std::int64_t stormTime = 0;
    std::int32_t type = 0; ///< unit bits 0x10 L/s·ha, 0x20 mm/min, 0x30 mm/h
    double storm = 0;
};

/// The whole catalogue as read from its CSV files.
struct CatalogueSource
{
    std::vector<StormRow> storm;
    std::vector<AutoCityRow> autocity;
    std::vector<SubstormRow> substorm;
    std::vector<std::string> options; ///< in file order: the program version, then the catalogue date
    std::vector<PipeTableRow> pipe;   ///< pipe.csv, as the pipe table holds it
    std::vector<RiserRow> tableG;     ///< Table_G.csv: columns pipename, pre, diameter, flow
};

/// Reads storm.csv, autocity.csv, substorm.csv, options.csv, pipe.csv and Table_G.csv from `folder` and
/// checks what the database must hold to be read at all: the types of every field, formula numbers
/// unique whole numbers from 1 to 49999, type words the program can render, condition lists the
/// program's own reading accepts, automatic-choice cities with a visible formula, table rows that
/// belong to such a city, the version rows, unique material names and diameter lists of numbers.
/// Whether the formulas and pipe data are sound is decided by the catalogue check on the written
/// database (WriteCatalogueDatabase, CheckCatalogueSource). Throws SourceError ("file:line: reason")
/// at the first fault.
CatalogueSource ReadCatalogueSource(const std::filesystem::path& folder);

/// The catalogue check found problems in a built database: nothing was kept.
class CatalogueUnsound : public Error
{
public:
    explicit CatalogueUnsound(CatalogueCheckReport report);

    const CatalogueCheckReport& Report() const { return report_; }

private:
    CatalogueCheckReport report_;
};

/// Writes `source` as the encrypted formula database `output` with the raw key `rawKeyHex`: into a
/// temporary file beside it, read back and checked by the catalogue check, then renamed over `output`.
/// Returns the check's report (its notices). Throws CatalogueUnsound when the check finds a problem and
/// ombrix::Error when the file cannot be written; either way `output` is left as it was.
CatalogueCheckReport WriteCatalogueDatabase(const CatalogueSource& source, const std::filesystem::path& output,
                                            std::string_view rawKeyHex);

/// Writes `source` into a database in a private temporary folder, runs the catalogue check on it and
/// removes it. Returns the report; throws CatalogueUnsound or ombrix::Error as WriteCatalogueDatabase.
CatalogueCheckReport CheckCatalogueSource(const CatalogueSource& source, std::string_view rawKeyHex);

/// One finding per line, as the command-line check prints them: notices with "注意：", problems with
/// "问题：".
std::string FindingLines(const CatalogueCheckReport& report);

} // namespace ombrix::catalogue_builder
