// The formula catalogue of one command-line run, and the names and formula numbers typed on the command line.
#pragma once

#include "Cli.h"
#include "CliArgs.h"

#include "catalogue/CityFormulaSet.h"
#include "catalogue/StormCatalogue.h"
#include "storage/TempDatabase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ombrix::cli {

/// Opens the catalogue for one subcommand as the program does at start-up: the built-in database (or
/// the --catalogue file) written to a fresh temporary file (deleted again when this object goes), the connection,
/// the version check, and the catalogue with the custom formula file and custom pipe file of
/// `context.appDir`.
class CliCatalogue
{
public:
    /// Throws ombrix::Error with a clear message when the built-in database is missing, does not open,
    /// belongs to another program version, or the custom formula file cannot be read.
    /// `shippedOnly`: the built-in catalogue alone, the custom formula file left unread.
    explicit CliCatalogue(const CliContext& context, bool shippedOnly = false);
    ~CliCatalogue();
    CliCatalogue(const CliCatalogue&) = delete;
    CliCatalogue& operator=(const CliCatalogue&) = delete;

    StormCatalogue& Catalogue() { return *catalogue_; }

    /// The listed province that `typed` names: the whole trimmed text, Latin letters without regard to
    /// case (the window restores its saved province so). Throws ombrix::Error listing the provinces
    /// when none matches.
    std::string ResolveProvince(const std::string& typed);

    /// The listed city of `province` (a name ResolveProvince gave) that `typed` names, matched as the
    /// province. Throws ombrix::Error listing the province's cities when none matches.
    std::string ResolveCity(const std::string& province, const std::string& typed);

private:
    std::string catalogueBytes_; ///< the --catalogue file's bytes while they are written out
    // Declared before the catalogue, so that it outlives the connection: the file is deleted after the
    // database closed.
    TempDatabaseFile databaseFile_;
    std::unique_ptr<StormCatalogue> catalogue_;
};

/// The listed name equal to `typed` (trimmed): the exact name first, then one that differs only in the
/// case of A–Z. None when nothing matches or `typed` is blank.
std::optional<std::string> MatchListedName(const std::vector<std::string>& names, const std::string& typed);

/// The pipe materials as numbered lines ("\n  0  name" …) for an error message.
std::string PipeMaterialListing(const std::vector<std::string>& materials);

/// The listed pipe material that `typed` names: a listed name (whole text, Latin letters without regard
/// to case) or a 0-based index into the list. Throws ombrix::Error listing the materials otherwise.
std::string ResolvePipeMaterial(const std::vector<std::string>& materials, const std::string& typed);

/// The value of --formula: the formula's number in the list ("公式N", counted from 1). None when the
/// option is absent; an ombrix::Error when it is no whole number from 1 up.
std::optional<int> FormulaNumberOption(const CliArgs& args);

/// What a calculation of one city computes with, chosen as the window would.
struct CityFormulaChoice
{
    CityFormulaSet set;                      ///< the city's whole formula set, in list order
    std::optional<AutoChoiceRow> autoChoice; ///< the automatic choice in force; none for a listed formula
    int listedIndex = -1;                    ///< the listed formula (index into set.CityFormulas), or -1
};

/// The formula of a calculation for `city`:
/// - without `formulaNumber`: the city's automatic choice by P and t when it has one, otherwise the
///   first formula of the list (the one the window chooses after loading the city);
/// - with it, for a city without automatic choice: that formula of the list;
/// - with it, for an automatic-choice city: that formula as the option "总公式优先，取消自动选择" lets
///   the user pick it, the automatic choice switched off. Only formulas the option leaves in the list
///   can be picked (their parameters need no P or t); a city the option does not apply to (no general
///   formula) is an error.
/// Throws ombrix::Error naming the formulas there are when the number picks none.
CityFormulaChoice ChooseCityFormula(StormCatalogue& catalogue, const std::string& province, const std::string& city,
                                    std::optional<int> formulaNumber);

} // namespace ombrix::cli
