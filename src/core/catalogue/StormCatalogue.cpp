// The formula catalogue of one run.
#include "catalogue/StormCatalogue.h"

#include "catalogue/CustomFormulaFile.h"
#include "storage/AtomicFile.h"

#include <limits>

namespace ombrix {

namespace {
std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}
} // namespace

StormCatalogue::StormCatalogue(const std::string& dbFile, const std::string& appDir, bool readCustomFormulas)
    : database_(Database::Open(dbFile, CatalogueKeyHex())), queries_(std::make_unique<FormulaDatabase>(database_)),
      customFormulaFile_(WithSeparator(appDir) + CustomFormulaFileName), readCustomFormulas_(readCustomFormulas)
{
    pipes_ = std::make_unique<CataloguePipeCatalogue>(*queries_, WithSeparator(appDir) + CustomPipeFileName);
    const std::vector<std::string> versions = queries_->Versions();
    versionMatches_ = CatalogueVersionMatches(versions);
    dbUpdateDate_ = CatalogueUpdateDate(versions);
}

StormCatalogue::~StormCatalogue() = default;

void StormCatalogue::LoadCatalogue()
{
    formulaCount_ = std::to_string(queries_->FormulaCount());
    const std::vector<std::string> provinces = queries_->Provinces();
    ombrix::CustomFormulaFile file;
    if (readCustomFormulas_ && file.Load(customFormulaFile_))
        customFormulaLines_ = file.Lines();
    provinceIndex_ = BuildProvinceIndex(provinces, customFormulaLines_);
}

const NameIndex& StormCatalogue::LoadCityList(const std::string& province)
{
    cityIndex_ = BuildCityIndex(province, queries_->CityIdPairs(province), customFormulaLines_);
    return cityIndex_;
}

std::optional<AutoChoiceRow> StormCatalogue::AutomaticChoice(const CityKey& city)
{
    return queries_->AutomaticChoice(city);
}

CityFormulaSet StormCatalogue::LoadCityFormulaSet(const std::string& province, const std::string& city,
                                                  bool mainFormulaOnly)
{
    CityFormulaSetInput input;
    input.province = province;
    input.city = city;
    input.databaseFormulas = queries_->Formulas(city, province);
    input.customLines = customFormulaLines_;
    input.automaticChoice = AutomaticChoice({province, city});
    input.mainFormulaOnly = mainFormulaOnly;
    return BuildCityFormulaSet(input);
}

TableLookupFunction StormCatalogue::TableLookup()
{
    return
        [this](int autocityid, int years, int minutes) { return queries_->TableIntensity(autocityid, years, minutes); };
}

} // namespace ombrix
