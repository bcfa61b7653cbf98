// A pipe material's data as the diameter and slope searches read it.
#pragma once

#include <string>
#include <vector>

namespace ombrix {

/// One pipe material of the catalogue. The diameter lists stay texts, as the catalogue holds them: the
/// searches convert each entry when they reach it, so one bad entry fails the search that reads it
/// instead of the whole material.
struct PipeMaterialData
{
    std::string name;                          ///< the material name shown in the pickers
    std::vector<std::string> nominalDiameters; ///< nominal diameters, smallest first; decides the count
    std::vector<std::string> innerDiameters;   ///< inner diameters in mm, index-aligned with the nominal list
    std::string prefix;                        ///< symbol written before a nominal diameter ("dn", "DN", "d")
    double roughness = 0.0;                    ///< Manning's n
    std::string category; ///< "塑料管", "钢管" or "铸铁管"; empty for a custom-only material
};

/// The category whose gravity pipes are held to the lower velocity limit.
inline constexpr const char* PlasticPipeCategory = "塑料管";

} // namespace ombrix
