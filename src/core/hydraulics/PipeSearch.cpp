// Diameter and slope searches over a material's diameter list, by Manning's formula.
#include "hydraulics/PipeSearch.h"

#include "hydraulics/Manning.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <cmath>
#include <cstddef>
#include <optional>

namespace ombrix {

namespace {

constexpr double FirstSlopePermille = 2.0;
constexpr double SlopeStepPermille = 1.0;
constexpr int MaxSlopeSteps = 10000;

std::string MaterialName(const PipeMaterialData& material)
{
    return "管材“" + QuoteForMessage(material.name) + "”";
}

/// The number in entry `index` of a diameter list, or the problem with it: missing (a shorter list),
/// not a number (an empty piece of "75||110" included), or not above zero.
std::optional<double> DiameterAt(const PipeMaterialData& material, const std::vector<std::string>& list,
                                 const char* listName, std::size_t index, std::string& problem)
{
    const std::string place = MaterialName(material) + "的" + listName + "第" + std::to_string(index + 1) + "项";
    if (index >= list.size()) {
        problem =
            MaterialName(material) + "的" + listName + "只有" + std::to_string(list.size()) + "项，少于公称直径的项数";
        return std::nullopt;
    }
    const std::optional<double> value = ParseNumber(list[index]);
    if (!value) {
        problem = place + "“" + QuoteForMessage(list[index]) + "”不是数值";
        return std::nullopt;
    }
    if (!(*value > 0.0)) {
        problem = place + "“" + QuoteForMessage(list[index]) + "”不是正数";
        return std::nullopt;
    }
    return value;
}

struct Entry
{
    double nominal;
    double calc;
};

/// Entry `index` with both its diameters read: the inner one must be a number even when the nominal one
/// is used, so that a material with a broken inner list fails the same way whichever the caller asks.
std::optional<Entry> EntryAt(const PipeMaterialData& material, std::size_t index, bool byInner, std::string& problem)
{
    const auto nominal = DiameterAt(material, material.nominalDiameters, "公称直径", index, problem);
    if (!nominal)
        return std::nullopt;
    const auto inner = DiameterAt(material, material.innerDiameters, "计算内径", index, problem);
    if (!inner)
        return std::nullopt;
    return Entry{*nominal, byInner ? *inner : *nominal};
}

/// Index of the first nominal diameter equal to `wanted`; nullopt when none is, or when a text before
/// it does not read (`problem` says which then).
std::optional<std::size_t> FindNominal(const PipeMaterialData& material, double wanted, std::string& problem)
{
    for (std::size_t i = 0; i < material.nominalDiameters.size(); ++i) {
        const auto nominal = DiameterAt(material, material.nominalDiameters, "公称直径", i, problem);
        if (!nominal)
            return std::nullopt;
        if (*nominal == wanted)
            return i;
    }
    return std::nullopt;
}

/// What keeps a material from being searched at all: no diameters, or a roughness that is no positive
/// number. Empty when there is nothing.
std::string MaterialProblem(const PipeMaterialData& material)
{
    if (material.nominalDiameters.empty())
        return MaterialName(material) + "没有管径数据（管材表和自定义管道中都没有该管材）";
    if (!(material.roughness > 0.0) || !std::isfinite(material.roughness))
        return MaterialName(material) + "的粗糙系数" + FormatGeneral(material.roughness) + "不是正数";
    return {};
}

/// Manning's formula into the result's capacity and velocity; on failure they keep their values.
bool RunManning(const PipeMaterialData& material, double diameter, double fullness, double slopePermille,
                PipeSearchResult& result)
{
    ManningSection section;
    const bool ok = ManningFlow(diameter, fullness, slopePermille, material.roughness, section);
    if (ok) {
        result.capacity = section.flow;
        result.velocity = section.velocity;
    }
    return ok;
}

PipeSearchResult FindPipeForFlowImpl(const PipeMaterialData& material, bool byInner, double requiredFlow,
                                     double fullness, double slopePermille)
{
    PipeSearchResult result;
    result.symbol = material.prefix;
    result.slope = slopePermille;
    result.problem = MaterialProblem(material);
    if (!result.problem.empty())
        return result;
    for (std::size_t i = 0; i < material.nominalDiameters.size(); ++i) {
        const auto entry = EntryAt(material, i, byInner, result.problem);
        if (!entry)
            return result;
        result.nominalDiameter = entry->nominal;
        result.calcDiameter = entry->calc;
        if (!RunManning(material, entry->calc, fullness, slopePermille, result))
            return result;
        if (result.capacity >= requiredFlow) {
            result.success = true;
            return result;
        }
    }
    return result;
}

PipeSearchResult PipeForDiameterImpl(const PipeMaterialData& material, bool byInner, double nominalDiameter,
                                     double fullness, double slopePermille)
{
    PipeSearchResult result;
    result.symbol = material.prefix;
    result.slope = slopePermille;
    result.problem = MaterialProblem(material);
    if (!result.problem.empty())
        return result;
    const auto index = FindNominal(material, nominalDiameter, result.problem);
    if (!index)
        return result;
    const auto entry = EntryAt(material, *index, byInner, result.problem);
    if (!entry)
        return result;
    result.nominalDiameter = entry->nominal;
    result.calcDiameter = entry->calc;
    result.success = RunManning(material, entry->calc, fullness, slopePermille, result);
    return result;
}

PipeSearchResult MinSlopeForDiameterImpl(const PipeMaterialData& material, bool byInner, double nominalDiameter,
                                         double requiredFlow, double fullness)
{
    PipeSearchResult result;
    result.symbol = material.prefix;
    result.problem = MaterialProblem(material);
    if (!result.problem.empty())
        return result;
    auto index = FindNominal(material, nominalDiameter, result.problem);
    if (!result.problem.empty())
        return result;
    if (!index)
        index = material.nominalDiameters.size() - 1;
    const auto entry = EntryAt(material, *index, byInner, result.problem);
    if (!entry)
        return result;
    result.nominalDiameter = entry->nominal;
    result.calcDiameter = entry->calc;

    const double maxVelocity = material.category == PlasticPipeCategory ? MaxVelocityPlastic : MaxVelocityOther;
    double slope = FirstSlopePermille;
    for (int step = 0; step < MaxSlopeSteps; ++step) {
        result.slope = slope;
        if (!RunManning(material, entry->calc, fullness, slope, result))
            return result;
        if (result.velocity > maxVelocity)
            return result;
        if (result.capacity >= requiredFlow) {
            result.success = true;
            return result;
        }
        slope += SlopeStepPermille;
    }
    // Running out of slopes is a failure: the pipe still does not carry the flow, and reporting the
    // last slope as found would size a pipe too small.
    return result;
}

} // namespace

PipeSearchResult FindPipeForFlow(const PipeMaterialData& material, bool byInner, double requiredFlow, double fullness,
                                 double slopePermille) noexcept
{
    try {
        return FindPipeForFlowImpl(material, byInner, requiredFlow, fullness, slopePermille);
    } catch (...) {
        return {};
    }
}

PipeSearchResult PipeForDiameter(const PipeMaterialData& material, bool byInner, double nominalDiameter,
                                 double fullness, double slopePermille) noexcept
{
    try {
        return PipeForDiameterImpl(material, byInner, nominalDiameter, fullness, slopePermille);
    } catch (...) {
        return {};
    }
}

PipeSearchResult MinSlopeForDiameter(const PipeMaterialData& material, bool byInner, double nominalDiameter,
                                     double requiredFlow, double fullness) noexcept
{
    try {
        return MinSlopeForDiameterImpl(material, byInner, nominalDiameter, requiredFlow, fullness);
    } catch (...) {
        return {};
    }
}

} // namespace ombrix
