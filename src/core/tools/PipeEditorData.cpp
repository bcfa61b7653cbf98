// Loading, checking and saving a material of the pipe parameter editor.
#include "tools/PipeEditorData.h"

#include "Error.h"
#include "hydraulics/CataloguePipeCatalogue.h"
#include "storage/AtomicFile.h"
#include "text/DelimitedFields.h"
#include "text/IniFile.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"
#include "tools/ToolInput.h"

#include <algorithm>
#include <filesystem>

namespace ombrix {

namespace {

std::vector<PipeEditorRow> Rows(const std::vector<std::string>& diameters, const std::vector<std::string>& inner)
{
    std::vector<PipeEditorRow> rows(std::max(diameters.size(), inner.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i < diameters.size())
            rows[i].diameter = diameters[i];
        if (i < inner.size())
            rows[i].innerDiameter = inner[i];
    }
    return rows;
}

std::string RowName(std::size_t index)
{
    return "第" + std::to_string(index + 1) + "行";
}

} // namespace

const std::vector<std::string>& PipeCategoryNames()
{
    static const std::vector<std::string> names{"塑料管", "铸铁管", "钢管"};
    return names;
}

PipeEditorMaterial LoadPipeEditorMaterial(const PipeCatalogue& catalogue, const std::string& customPipeFile,
                                          const std::string& name)
{
    PipeEditorMaterial material;
    material.name = name;
    std::error_code ec;
    if (!customPipeFile.empty() && std::filesystem::exists(PathFromUtf8(customPipeFile), ec)) {
        const IniFile custom = IniFile::Load(customPipeFile);
        const std::vector<std::string> sections = custom.Sections();
        if (std::find(sections.begin(), sections.end(), name) != sections.end()) {
            material.rows = Rows(SplitPipeList(custom.ReadString(name, "Diamter", "", IniFile::Quotes::Keep)),
                                 SplitPipeList(custom.ReadString(name, "InnerDiamter", "", IniFile::Quotes::Keep)));
            material.prefix = custom.ReadString(name, "Prefix", "");
            material.roughness = custom.ReadString(name, "CrudeRadio", "");
            material.category = custom.ReadString(name, "PipeType", "");
            return material;
        }
    }
    const PipeMaterialData row = catalogue.DatabaseMaterialData(name);
    if (row.nominalDiameters.empty() && row.innerDiameters.empty() && row.prefix.empty() && row.category.empty())
        return material; // neither a section nor a row
    material.rows = Rows(row.nominalDiameters, row.innerDiameters);
    material.prefix = row.prefix;
    material.roughness = FormatGeneral(row.roughness);
    material.category = row.category;
    return material;
}

std::optional<std::string> CheckPipeEditorMaterial(const PipeEditorMaterial& material)
{
    const std::string_view name = Trim(material.name);
    if (name.empty())
        return std::string("请填写管道材质的名称");
    if (name.find_first_of("[]\r\n") != std::string_view::npos)
        return "管道材质的名称“" + std::string(name) + "”不能含有“[”、“]”或换行符";
    if (material.rows.empty())
        return std::string("管径表是空的：至少需要一个管径");
    std::optional<double> previous;
    for (std::size_t i = 0; i < material.rows.size(); ++i) {
        const PipeEditorRow& row = material.rows[i];
        const std::optional<double> diameter = ReadPositiveNumber(row.diameter);
        if (!diameter)
            return RowName(i) + "的管径“" + row.diameter + "”不是正数";
        if (!ReadPositiveNumber(row.innerDiameter))
            return RowName(i) + "的计算内径“" + row.innerDiameter + "”不是正数";
        if (previous && !(*diameter > *previous))
            return RowName(i) + "的管径" + std::string(Trim(row.diameter)) + "不大于上一行的管径" +
                   material.rows[i - 1].diameter + "：管径须从小到大排列";
        previous = diameter;
    }
    const std::optional<double> roughness = ReadPositiveNumber(material.roughness);
    if (!roughness)
        return "粗糙系数“" + material.roughness + "”不是正数";
    // The value is Manning's n, which for any pipe lies far below 1. A larger number is a
    // Hazen-Williams coefficient (100–150) typed into the wrong field: every capacity would come out
    // thousands of times too small.
    if (*roughness >= 1.0)
        return "粗糙系数“" + material.roughness + "”不是曼宁公式的粗糙系数n：n应小于1（常用0.009～0.014）";
    return std::nullopt;
}

void SavePipeEditorMaterial(const std::string& customPipeFile, const PipeEditorMaterial& material)
{
    if (const auto problem = CheckPipeEditorMaterial(material))
        throw Error(*problem + "，未保存。");
    std::vector<std::string> diameters;
    std::vector<std::string> inner;
    for (const PipeEditorRow& row : material.rows) {
        diameters.push_back(row.diameter);
        inner.push_back(row.innerDiameter);
    }
    // Every key is set in memory first and the file replaced once: a failure on the way leaves the
    // file as it was, never a section with new diameters and old inner diameters.
    IniFile file = IniFile::Load(customPipeFile);
    const std::string section(Trim(material.name));
    file.WriteString(section, "Diamter", JoinFields(diameters, '|'));
    file.WriteString(section, "InnerDiamter", JoinFields(inner, '|'));
    file.WriteString(section, "Prefix", material.prefix);
    file.WriteString(section, "CrudeRadio", material.roughness);
    file.WriteString(section, "PipeType", material.category);
    file.Save();
}

} // namespace ombrix
