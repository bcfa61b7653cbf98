// The riser lookup shared by every pipe catalogue.
#include "hydraulics/PipeCatalogue.h"

#include "text/NumberFormat.h"

namespace ombrix {

std::optional<RiserSize> PipeCatalogue::RiserFor(const std::string& name, double flowLs) const
{
    // The rounding lives here, not in each store, so that every catalogue picks the same riser for
    // the flow the calculation text shows (two decimals).
    const std::string category = DatabaseMaterialData(name).category;
    if (category.empty())
        return std::nullopt; // a custom-only or unknown material has no riser table
    return SmallestRiser(category, RoundDecimals(2, flowLs));
}

} // namespace ombrix
