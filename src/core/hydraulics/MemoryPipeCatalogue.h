// A pipe catalogue held in memory: for tests, benchmarks and scripted runs without a database.
#pragma once

#include "hydraulics/PipeCatalogue.h"

#include <string>
#include <vector>

namespace ombrix {

/// Behaves as the database and the custom pipe file do: database rows and custom sections are kept
/// apart, custom sections are searched from the last added to the first, names match exactly.
class MemoryPipeCatalogue : public PipeCatalogue
{
public:
    /// One row of the riser table: a category's riser of one diameter and its capacity.
    /// Nested, not ombrix::RiserRow: that is the database's riser row, and two classes of one name in
    /// one program break the one-definition rule (the linker keeps one of their inline move
    /// constructors and destructors for both).
    struct RiserRow
    {
        std::string category; ///< "塑料管", "钢管" or "铸铁管"
        std::string prefix;   ///< symbol written before the diameter
        std::string diameter; ///< the diameter as written, e.g. "110x3.2"
        double capacityLs = 0.0;
    };

    /// A row of the database's material table; its category decides the risers.
    void AddDatabaseMaterial(PipeMaterialData material);
    /// A section of the custom pipe file, in file order; its category is ignored.
    void AddCustomMaterial(PipeMaterialData material);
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
