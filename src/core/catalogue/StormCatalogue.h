// The formula catalogue of one run: the database connection, the custom formula file, the province and
// city indexes and the pipe catalogue — what the main window and the command line both work on.
#pragma once

#include "catalogue/CityFormulaSet.h"
#include "catalogue/FormulaChoice.h"
#include "catalogue/FormulaDatabase.h"
#include "catalogue/NameIndex.h"
#include "hydraulics/CataloguePipeCatalogue.h"
#include "storage/Database.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

/// Texts of the start-up failures.
namespace CatalogueTexts {
inline constexpr const char* DatabaseMissing = "程序文件损坏，请重新下载新程序文件！";
inline constexpr const char* DatabaseMissingTitle = "信息";
} // namespace CatalogueTexts

class StormCatalogue
{
public:
    /// Connects to the database file `dbFile` with the program's key and settings and reads its version
    /// rows. Throws ombrix::Error with SQLite's message when the connection fails (a wrong key, a file
    /// that is no database). `appDir` is the folder of the custom formula and pipe files; with
    /// `readCustomFormulas` false the custom formula file is left unread (the shipped catalogue alone).
    StormCatalogue(const std::string& dbFile, const std::string& appDir, bool readCustomFormulas = true);
    ~StormCatalogue();
    StormCatalogue(const StormCatalogue&) = delete;
    StormCatalogue& operator=(const StormCatalogue&) = delete;

    /// The first version row equals the program's version; without that the program ends silently.
    bool VersionMatches() const { return versionMatches_; }
    /// The catalogue date (second version row, or the only one).
    const std::string& DbUpdateDate() const { return dbUpdateDate_; }
    /// The number of formula rows, hidden ones included, as text (set by LoadCatalogue).
    const std::string& FormulaCount() const { return formulaCount_; }

    /// The formula count, the province list from the database and the custom formula file (read again
    /// when it exists; when it does not, the lines in memory stay). Throws ombrix::Error for a custom
    /// formula line without a province, or a file that cannot be read.
    void LoadCatalogue();

    const NameIndex& ProvinceIndex() const { return provinceIndex_; }
    const NameIndex& CityIndex() const { return cityIndex_; }
    const std::vector<std::string>& CustomFormulaLines() const { return customFormulaLines_; }
    const std::string& CustomFormulaFile() const { return customFormulaFile_; }

    /// Rebuilds CityIndex for `province` from the database (minus hidden ids) and the custom lines.
    const NameIndex& LoadCityList(const std::string& province);

    /// The formula set of a city, with its automatic-choice row.
    CityFormulaSet LoadCityFormulaSet(const std::string& province, const std::string& city, bool mainFormulaOnly);

    /// The automatic-choice row of a city, if it has one.
    std::optional<AutoChoiceRow> AutomaticChoice(const CityKey& city);

    /// The table query as the formula choice calls it.
    TableLookupFunction TableLookup();

    FormulaDatabase& Queries() { return *queries_; }
    Database& Connection() { return database_; }
    CataloguePipeCatalogue& Pipes() { return *pipes_; }

private:
    Database database_;
    std::unique_ptr<FormulaDatabase> queries_;
    std::unique_ptr<CataloguePipeCatalogue> pipes_;
    std::string customFormulaFile_;
    bool readCustomFormulas_ = true;
    bool versionMatches_ = false;
    std::string dbUpdateDate_;
    std::string formulaCount_;
    std::vector<std::string> customFormulaLines_;
    NameIndex provinceIndex_;
    NameIndex cityIndex_;
};

} // namespace ombrix
