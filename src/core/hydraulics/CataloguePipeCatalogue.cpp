// The pipe catalogue over the database and the custom pipe file.
#include "hydraulics/CataloguePipeCatalogue.h"

#include "catalogue/FormulaDatabase.h"
#include "storage/AtomicFile.h"
#include "text/DelimitedFields.h"
#include "text/IniFile.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <filesystem>

namespace ombrix {

namespace {

std::optional<IniFile> LoadCustomFile(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(PathFromUtf8(path), ec))
        return std::nullopt;
    return IniFile::Load(path);
}

PipeMaterialData FromRow(const std::string& name, const PipeTableRow& row)
{
    PipeMaterialData data;
    data.name = name;
    data.nominalDiameters = Split(row.Diamter, "|");
    data.innerDiameters = Split(row.InnerDiamter, "|");
    if (row.Diamter.empty())
        data.nominalDiameters.clear();
    if (row.InnerDiamter.empty())
        data.innerDiameters.clear();
    data.prefix = row.Prefix;
    data.roughness = row.CrudeRadio;
    data.category = row.PipeType;
    return data;
}

} // namespace

std::vector<std::string> SplitPipeList(const std::string& value)
{
    if (value.empty())
        return {};
    return SplitFields(value, '|');
}

CataloguePipeCatalogue::CataloguePipeCatalogue(FormulaDatabase& database, std::string customPipeFile)
    : database_(database), customPipeFile_(std::move(customPipeFile))
{
}

PipeMaterialData CataloguePipeCatalogue::DatabaseMaterialData(const std::string& name) const
{
    if (const auto row = database_.PipeRow(name))
        return FromRow(name, *row);
    PipeMaterialData unknown;
    unknown.name = name;
    return unknown;
}

PipeMaterialData MaterialFromCustomSection(const IniFile& custom, const std::string& name, PipeMaterialData base)
{
    const std::vector<std::string> sections = custom.Sections();
    for (auto section = sections.rbegin(); section != sections.rend(); ++section) {
        if (*section != name) // the section must match exactly, case included
            continue;
        // Read the lists with their quotes: a list whose first and last pieces are both quoted must not
        // lose them to the profile rule that strips quotes around a whole value.
        base.nominalDiameters = SplitPipeList(custom.ReadString(name, "Diamter", "", IniFile::Quotes::Keep));
        base.innerDiameters = SplitPipeList(custom.ReadString(name, "InnerDiamter", "", IniFile::Quotes::Keep));
        base.prefix = custom.ReadString(name, "Prefix", "");
        base.roughness = ParseNumber(custom.ReadString(name, "CrudeRadio", "")).value_or(0.0);
        break;
    }
    return base;
}

PipeMaterialData CataloguePipeCatalogue::MaterialData(const std::string& name) const
{
    PipeMaterialData data = DatabaseMaterialData(name);
    const auto custom = LoadCustomFile(customPipeFile_);
    return custom ? MaterialFromCustomSection(*custom, name, std::move(data)) : data;
}

std::vector<std::string> CataloguePipeCatalogue::MaterialNames() const
{
    std::vector<std::string> names = database_.PipeNames();
    const auto custom = LoadCustomFile(customPipeFile_);
    if (!custom)
        return names;
    const std::vector<std::string> sections = custom->Sections();
    for (auto section = sections.rbegin(); section != sections.rend(); ++section) {
        bool listed = false;
        for (const std::string& name : names)
            listed = listed || EqualsIgnoreAsciiCase(name, *section);
        if (!listed)
            names.push_back(*section);
    }
    return names;
}

std::optional<RiserSize> CataloguePipeCatalogue::SmallestRiser(const std::string& category,
                                                               double minimumCapacityLs) const
{
    const auto row = database_.RiserFor(category, minimumCapacityLs);
    if (!row)
        return std::nullopt;
    return RiserSize{row->pre + row->diameter, row->flow};
}

} // namespace ombrix
