// What the calculations read from the pipe catalogue: a material's diameters, and the riser for a flow.
#pragma once

#include "hydraulics/PipeMaterialData.h"

#include <optional>
#include <string>

namespace ombrix {

/// A roof rain riser chosen for a flow.
struct RiserSize
{
    std::string text;        ///< symbol followed by the diameter, e.g. "dn110x3.2"
    double capacityLs = 0.0; ///< the riser's largest flow, L/s
};

/// The pipe catalogue as the calculations see it: the materials of the shipped database (table `pipe`),
/// the user's custom pipe file over them, and the riser capacities by category (table `Table_G`).
/// Implementations may throw ombrix::Error when their store fails (a database error); a material or
/// riser that simply is not there is no error.
class PipeCatalogue
{
public:
    virtual ~PipeCatalogue() = default;

    /// The material's data for the diameter searches: when a section of the custom file has exactly
    /// that name, the custom file supplies diameters, inner diameters, prefix and roughness (the values
    /// of the first section of that name compared without regard to case); without one, the database
    /// row does. The category always comes from the database row. A material known to neither gives
    /// `name` with empty lists, an empty prefix and roughness 0.
    virtual PipeMaterialData MaterialData(const std::string& name) const = 0;

    /// The database row only, custom file ignored (the riser lookup takes its category from it, the
    /// pipe editor falls back on it). Unknown: empty lists, roughness 0, empty category.
    virtual PipeMaterialData DatabaseMaterialData(const std::string& name) const = 0;

    /// The riser of the smallest capacity that carries `flowLs` (L/s) for the material `name`: the
    /// category is the database row's, the flow is rounded half up to two decimals first (3.456 needs
    /// a riser of at least 3.46 L/s). None when the material has no database row or no riser of its
    /// category is large enough.
    std::optional<RiserSize> RiserFor(const std::string& name, double flowLs) const;

protected:
    /// The riser of `category` with the smallest capacity not below minimumCapacityLs, or none.
    virtual std::optional<RiserSize> SmallestRiser(const std::string& category, double minimumCapacityLs) const = 0;
};

} // namespace ombrix
