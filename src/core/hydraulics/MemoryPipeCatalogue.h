// A pipe catalogue held in memory: for tests, benchmarks and scripted runs without a database.
#pragma once

#include "catalogue/CatalogueRows.h"
#include "hydraulics/PipeCatalogue.h"

#include <string>
#include <vector>

namespace ombrix {

/// Behaves as the database and the custom pipe file do: database rows and custom sections are kept
/// apart; a material has custom values when a section is named exactly as it is, and they are those of
/// the first section whose name differs at most in the case of A-Z.
class MemoryPipeCatalogue : public PipeCatalogue
{
public:
    /// A row of the database's material table; its category decides the risers.
    void AddDatabaseMaterial(PipeMaterialData material);
    /// A section of the custom pipe file, in file order; its category is ignored.
    void AddCustomMaterial(PipeMaterialData material);
    /// A row of the database's riser table.
    void AddRiser(RiserRow riser);

    PipeMaterialData MaterialData(const std::string& name) const override;
    PipeMaterialData DatabaseMaterialData(const std::string& name) const override;

protected:
    std::optional<RiserSize> SmallestRiser(const std::string& category, double minimumCapacityLs) const override;

private:
    std::vector<PipeMaterialData> database_;
    std::vector<PipeMaterialData> custom_;
    std::vector<RiserRow> risers_;
};

} // namespace ombrix
