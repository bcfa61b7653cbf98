// A pipe catalogue held in memory.
#include "hydraulics/MemoryPipeCatalogue.h"

#include "text/Utf8.h"

#include <algorithm>

namespace ombrix {

void MemoryPipeCatalogue::AddDatabaseMaterial(PipeMaterialData material)
{
    database_.push_back(std::move(material));
}

void MemoryPipeCatalogue::AddCustomMaterial(PipeMaterialData material)
{
    material.category.clear(); // the custom file's category is the editor's business only
    custom_.push_back(std::move(material));
}

void MemoryPipeCatalogue::AddRiser(RiserRow riser)
{
    risers_.push_back(std::move(riser));
}

PipeMaterialData MemoryPipeCatalogue::DatabaseMaterialData(const std::string& name) const
{
    const auto row = std::find_if(database_.begin(), database_.end(),
                                  [&](const PipeMaterialData& material) { return material.name == name; });
    if (row != database_.end())
        return *row;
    PipeMaterialData unknown;
    unknown.name = name;
    return unknown;
}

PipeMaterialData MemoryPipeCatalogue::MaterialData(const std::string& name) const
{
    const auto exact = std::find_if(custom_.begin(), custom_.end(),
                                    [&](const PipeMaterialData& material) { return material.name == name; });
    if (exact == custom_.end())
        return DatabaseMaterialData(name);
    // The values come from the first section whose name differs at most in the case of A-Z.
    const std::string upper = UpperAscii(name);
    const auto first = std::find_if(custom_.begin(), custom_.end(), [&](const PipeMaterialData& material) {
        return UpperAscii(material.name) == upper;
    });
    PipeMaterialData material = *first;
    material.name = name;
    material.category = DatabaseMaterialData(name).category;
    return material;
}

std::optional<RiserSize> MemoryPipeCatalogue::SmallestRiser(const std::string& category, double minimumCapacityLs) const
{
    const RiserRow* best = nullptr;
    for (const RiserRow& riser : risers_)
        if (riser.category == category && riser.flow >= minimumCapacityLs && (!best || riser.flow < best->flow))
            best = &riser;
    if (!best)
        return std::nullopt;
    return RiserSize{best->prefix + best->diameter, best->flow};
}

} // namespace ombrix
