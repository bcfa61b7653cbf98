// The catalogue source (one CSV file per table): reading, checking, and writing the encrypted database.
#pragma once

#include "CsvReader.h"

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

/// One row of pipe.csv: a pipe material (column names spelt as the program reads them).
struct PipeSourceRow
{
    int line = 0;
    std::string pipeName;
    std::string pipeType;
    std::string diamter;
    std::string innerDiamter;
    std::string prefix;
    double crudeRadio = 0;
};

/// One row of Table_G.csv: the capacity of a riser of a material category.
struct RiserSourceRow
{
    int line = 0;
    std::string pipeName; ///< a category: 塑料管, 钢管 or 铸铁管
    std::string diameter;
    std::string pre;
    double flow = 0;
};

/// The whole catalogue as read from its CSV files.
struct CatalogueSource
{
    std::vector<StormRow> storm;
    std::vector<AutoCityRow> autocity;
    std::vector<SubstormRow> substorm;
    std::vector<std::string> options; ///< in file order: the program version, then the catalogue date
    std::vector<PipeSourceRow> pipe;
    std::vector<RiserSourceRow> tableG;
};

/// Reads storm.csv, autocity.csv, substorm.csv, options.csv, pipe.csv and Table_G.csv from `folder` and
/// checks them: the types of every field, formula numbers unique whole numbers from 1 to 49999, type
/// words the program can render, condition lists it can read, cities of the automatic choice with
/// visible formulas that suit their calculation type, table rows that belong to such a city, pipe
/// diameter lists of equal length in ascending order, riser rows of a known category, the version
/// rows, and every formula evaluating to a finite, positive intensity that falls with t and rises with
/// P, alone and through its city's automatic choice. Throws SourceError ("file:line: reason") at the first fault.
CatalogueSource ReadCatalogueSource(const std::filesystem::path& folder);

/// Writes `source` as the encrypted formula database `output` with the raw key `rawKeyHex`: into a
/// temporary file beside it, read back, then renamed over `output`. Throws ombrix::Error.
void WriteCatalogueDatabase(const CatalogueSource& source, const std::filesystem::path& output,
                            std::string_view rawKeyHex);

/// The storm intensity q (L/s·ha) of one formula row for return period `p` (years) and duration `t`
/// (minutes), computed by the program's own formula choice and intensity computation, whatever the
/// row's conditions say: with `evaluateIntervalVariables` as the automatic choice does (parameters in P
/// and T evaluated first), otherwise as for a formula the user picks (the texts used as written).
/// Throws ombrix::Error with the message the user would see.
double ProbeIntensity(const StormRow& row, bool evaluateIntervalVariables, double p, double t);

} // namespace ombrix::catalogue_builder
