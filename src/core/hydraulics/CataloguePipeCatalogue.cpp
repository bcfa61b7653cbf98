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
    data.nominalDiameters = SplitPipeList(row.Diamter);
    data.innerDiameters = SplitPipeList(row.InnerDiamter);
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

CustomPipeSections::CustomPipeSections(const IniFile& file)
{
    for (IniFile::SectionContent& section : file.Contents()) {
        const std::size_t index = names_.size();
        exactNames_.insert(section.name);
        firstByUpperName_.emplace(UpperAscii(section.name), index);
        names_.push_back(std::move(section.name));
        keys_.push_back(std::move(section.keys));
    }
}

PipeMaterialData CustomPipeSections::Apply(const std::string& name, PipeMaterialData base) const
{
    // A section must have exactly the material's name, case included; its values are then read as
    // IniFile reads a key: from the first section of that name compared without regard to case.
    if (!exactNames_.contains(name))
        return base;
    const auto& keys = keys_[firstByUpperName_.at(UpperAscii(name))];
    const auto value = [&keys](std::string_view key, IniFile::Quotes quotes) {
        for (const auto& [written, text] : keys)
            if (EqualsIgnoreAsciiCase(written, key))
                return IniFile::ValueAsRead(text, quotes);
        return std::string();
    };
    // Read the lists with their quotes: a list whose first and last pieces are both quoted must not lose
    // them to the rule that strips quotes around a whole value (IniFile::Quotes::Remove).
    base.nominalDiameters = SplitPipeList(value("Diamter", IniFile::Quotes::Keep));
    base.innerDiameters = SplitPipeList(value("InnerDiamter", IniFile::Quotes::Keep));
    base.prefix = value("Prefix", IniFile::Quotes::Remove);
    base.roughness = ParseNumber(value("CrudeRadio", IniFile::Quotes::Remove)).value_or(0.0);
    return base;
}

PipeMaterialData MaterialFromCustomSection(const IniFile& custom, const std::string& name, PipeMaterialData base)
{
    return CustomPipeSections(custom).Apply(name, std::move(base));
}

PipeMaterialData CataloguePipeCatalogue::MaterialData(const std::string& name) const
{
    PipeMaterialData data = DatabaseMaterialData(name);
    const auto custom = LoadCustomFile(customPipeFile_);
    return custom ? MaterialFromCustomSection(*custom, name, std::move(data)) : data;
}

namespace {

/// The picker's names: the database's, then the custom sections not listed yet, last section first.
std::vector<std::string> PickerNames(std::vector<std::string> names, const std::vector<std::string>& sections)
{
    std::unordered_set<std::string> listed;
    for (const std::string& name : names)
        listed.insert(UpperAscii(name));
    for (auto section = sections.rbegin(); section != sections.rend(); ++section)
        if (listed.insert(UpperAscii(*section)).second)
            names.push_back(*section);
    return names;
}

} // namespace

std::vector<std::string> CataloguePipeCatalogue::MaterialNames() const
{
    const auto custom = LoadCustomFile(customPipeFile_);
    return PickerNames(database_.PipeNames(), custom ? custom->Sections() : std::vector<std::string>());
}

std::vector<PipeMaterialData> CataloguePipeCatalogue::Materials() const
{
    const auto file = LoadCustomFile(customPipeFile_);
    const std::optional<CustomPipeSections> custom =
        file ? std::optional<CustomPipeSections>(CustomPipeSections(*file)) : std::nullopt;
    std::vector<PipeMaterialData> materials;
    for (const std::string& name :
         PickerNames(database_.PipeNames(), custom ? custom->Names() : std::vector<std::string>())) {
        PipeMaterialData data = DatabaseMaterialData(name);
        materials.push_back(custom ? custom->Apply(name, std::move(data)) : std::move(data));
    }
    return materials;
}

std::optional<RiserSize> CataloguePipeCatalogue::SmallestRiser(const std::string& category,
                                                               double minimumCapacityLs) const
{
    const auto row = database_.RiserFor(category, minimumCapacityLs);
    if (!row)
        return std::nullopt;
    return RiserSize{row->prefix + row->diameter, row->flow};
}

} // namespace ombrix
