// The rain pipe tool's calculation.
#include "tools/PipeTool.h"

#include "hydraulics/MainCalculation.h"
#include "storage/AtomicFile.h"
#include "text/IniFile.h"
#include "text/NumberFormat.h"

#include <cmath>
#include <filesystem>

namespace ombrix {

namespace {

/// The PipeType of the custom file when a section is named exactly `name` (read from the first section
/// of that name compared without regard to case); empty without one.
std::string CustomCategory(const std::string& customPipeFile, const std::string& name)
{
    std::error_code ec;
    if (customPipeFile.empty() || !std::filesystem::exists(PathFromUtf8(customPipeFile), ec))
        return {};
    const IniFile custom = IniFile::Load(customPipeFile);
    for (const std::string& section : custom.Sections())
        if (section == name)
            return custom.ReadString(name, "PipeType", "");
    return {};
}

std::string ResultLine(double capacityM3s)
{
    return "雨水管道最大排水量：" + FormatDecimals(2, capacityM3s * 1000) + "L/s (" +
           FormatDecimals(2, capacityM3s * 3600) + "m3/h)";
}

PipeToolOutcome InputError(PipeToolField field, std::string message)
{
    PipeToolOutcome outcome;
    outcome.kind = PipeToolOutcome::Kind::InputError;
    outcome.field = field;
    outcome.message = std::move(message);
    return outcome;
}

PipeToolOutcome Failure(const PipeMaterialData& material, const char* searchMessage)
{
    PipeToolOutcome outcome;
    outcome.kind = PipeToolOutcome::Kind::Failure;
    if (const auto problem = PipeMaterialProblem(material))
        outcome.message = "管道材质“" + material.name + "”的参数有误：" + *problem + "。请在“编辑管道参数”中修改。";
    else
        outcome.message = searchMessage;
    return outcome;
}

} // namespace

PipeMaterialData PipeToolMaterial(const PipeCatalogue& catalogue, const std::string& name,
                                  const std::string& customPipeFile)
{
    PipeMaterialData material = catalogue.MaterialData(name);
    if (material.category.empty())
        material.category = CustomCategory(customPipeFile, name);
    return material;
}

std::vector<std::string> PipeToolDiameterItems(const PipeMaterialData& material)
{
    std::vector<std::string> items;
    for (const std::string& diameter : material.nominalDiameters)
        items.push_back(material.prefix + diameter);
    return items;
}

std::optional<std::size_t> FindDiameterIndex(const PipeMaterialData& material, double diameter)
{
    for (std::size_t i = 0; i < material.nominalDiameters.size(); ++i)
        if (ParseNumber(material.nominalDiameters[i]) == diameter)
            return i;
    return std::nullopt;
}

std::optional<std::string> PipeMaterialProblem(const PipeMaterialData& material)
{
    if (material.nominalDiameters.empty())
        return std::string("没有管径");
    if (material.innerDiameters.size() != material.nominalDiameters.size())
        return "有" + std::to_string(material.nominalDiameters.size()) + "个管径，却有" +
               std::to_string(material.innerDiameters.size()) + "个计算内径";
    for (std::size_t i = 0; i < material.nominalDiameters.size(); ++i) {
        const std::string place = "第" + std::to_string(i + 1) + "个";
        if (!ReadPositiveNumber(material.nominalDiameters[i]))
            return place + "管径“" + material.nominalDiameters[i] + "”不是正数";
        if (!ReadPositiveNumber(material.innerDiameters[i]))
            return place + "计算内径“" + material.innerDiameters[i] + "”不是正数";
    }
    if (!(material.roughness > 0.0) || !std::isfinite(material.roughness))
        return "粗糙系数" + FormatGeneral(material.roughness) + "不是正数";
    return std::nullopt;
}

PipeToolOutcome PipeToolCalc(const PipeMaterialData& material, const PipeToolInputs& inputs)
{
    const std::optional<double> flow = ReadPositiveNumber(inputs.flowText);
    if (!flow)
        return InputError(PipeToolField::Flow, InputErrorMessage(PipeToolTexts::FlowCaption));
    const double flowM3s = FlowToCubicMetresPerSecond(*flow, inputs.flowUnit);

    PipeToolOutcome outcome;
    outcome.flowM3s = flowM3s;
    if (inputs.knownSlope) {
        const std::optional<double> slope = ReadPositiveNumber(inputs.slopeText);
        if (!slope)
            return InputError(PipeToolField::Slope, InputErrorMessage(PipeToolTexts::SlopeCaption));
        outcome.search = FindPipeForFlow(material, inputs.byInner, flowM3s, 1.0, *slope);
        if (!outcome.search.success)
            return Failure(material, PipeToolTexts::SlopeTooSmall);
        outcome.diameterIndex = FindDiameterIndex(material, outcome.search.nominalDiameter);
    } else {
        // Without a chosen diameter there is nothing to compute with: the slope search would otherwise
        // fall back to the material's largest pipe and report it as if it had been chosen.
        if (!inputs.diameterIndex || *inputs.diameterIndex >= material.nominalDiameters.size())
            return InputError(PipeToolField::Diameter, PipeToolTexts::NoDiameterChosen);
        const std::optional<double> diameter = ReadPositiveNumber(material.nominalDiameters[*inputs.diameterIndex]);
        if (!diameter)
            return Failure(material, PipeToolTexts::DiameterTooSmall);
        outcome.search = MinSlopeForDiameter(material, inputs.byInner, *diameter, flowM3s, 1.0);
        if (!outcome.search.success)
            return Failure(material, PipeToolTexts::DiameterTooSmall);
        outcome.diameterIndex = inputs.diameterIndex;
        outcome.slopeText = FormatDecimals(2, outcome.search.slope);
    }
    // Only a catalogue entry of absurd size could give a capacity whose m³/h leaves the double range.
    if (!std::isfinite(outcome.search.capacity * 3600))
        return Failure(material, "计算溢出：数值超出计算范围，请检查管道参数");
    outcome.resultLine = ResultLine(outcome.search.capacity);
    outcome.kind = PipeToolOutcome::Kind::Success;
    return outcome;
}

} // namespace ombrix
