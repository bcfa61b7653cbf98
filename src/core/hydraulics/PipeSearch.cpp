// Diameter and slope searches over a material's diameter list, by Manning's formula.
#include "hydraulics/PipeSearch.h"

#include "hydraulics/Manning.h"
#include "text/NumberFormat.h"

#include <cstddef>
#include <optional>

namespace ombrix {

namespace {

constexpr double FirstSlopePermille = 2.0;
constexpr double SlopeStepPermille = 1.0;
constexpr int MaxSlopeSteps = 10000;

/// The number in entry `index` of a diameter list; nullopt when the list is shorter or the text is not
/// a number (an empty piece of "75||110" included).
std::optional<double> DiameterAt(const std::vector<std::string>& list, std::size_t index)
{
    if (index >= list.size())
        return std::nullopt;
    return ParseNumber(list[index]);
}

struct Entry
{
    double nominal;
    double calc;
};

/// Entry `index` with both its diameters read: the inner one must be a number even when the nominal one
/// is used, so that a material with a broken inner list fails the same way whichever the caller asks.
std::optional<Entry> EntryAt(const PipeMaterialData& material, std::size_t index, bool byInner)
{
    const auto nominal = DiameterAt(material.nominalDiameters, index);
    if (!nominal)
        return std::nullopt;
    const auto inner = DiameterAt(material.innerDiameters, index);
    if (!inner)
        return std::nullopt;
    return Entry{*nominal, byInner ? *inner : *nominal};
}

/// Index of the first nominal diameter equal to `wanted`; nullopt when none is, or when a text before
/// it is not a number (`failed` is set then).
std::optional<std::size_t> FindNominal(const PipeMaterialData& material, double wanted, bool& failed)
{
    failed = false;
    for (std::size_t i = 0; i < material.nominalDiameters.size(); ++i) {
        const auto nominal = DiameterAt(material.nominalDiameters, i);
        if (!nominal) {
            failed = true;
            return std::nullopt;
        }
        if (*nominal == wanted)
            return i;
    }
    return std::nullopt;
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
    for (std::size_t i = 0; i < material.nominalDiameters.size(); ++i) {
        const auto entry = EntryAt(material, i, byInner);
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
    bool failed = false;
    const auto index = FindNominal(material, nominalDiameter, failed);
    if (!index)
        return result;
    const auto entry = EntryAt(material, *index, byInner);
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
    if (material.nominalDiameters.empty())
        return result;
    bool failed = false;
    auto index = FindNominal(material, nominalDiameter, failed);
    if (failed)
        return result;
    if (!index)
        index = material.nominalDiameters.size() - 1;
    const auto entry = EntryAt(material, *index, byInner);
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
