// The searches over a pipe material's diameter list: smallest diameter for a flow, capacity of one
// diameter, smallest slope for a diameter.
#pragma once

#include "hydraulics/PipeMaterialData.h"

#include <string>

namespace ombrix {

/// What a search found. On failure the fields hold the values of the last entry the search reached
/// (zero where it reached none); callers show only the failure.
struct PipeSearchResult
{
    bool success = false;
    double nominalDiameter = 0.0; ///< the entry's nominal diameter, mm
    double calcDiameter = 0.0;    ///< the diameter used in Manning's formula: inner or nominal, mm
    std::string symbol;           ///< the material's prefix
    double capacity = 0.0;        ///< m³/s
    double velocity = 0.0;        ///< m/s
    double slope = 0.0;           ///< ‰: the slope used, or the one found by MinSlopeForDiameter
    /// Why the search failed when the material's data, not the flow, is at fault: which material and
    /// which value ("管材“铸铁管”的计算内径第3项“abc”不是数值"). Empty on success and when the search
    /// simply ran out of diameters or slopes.
    std::string problem;
};

/// Highest velocity of a full gravity pipe, m/s (GB 50014-2021 5.2.5): non-metallic pipes 5, metal 10.
inline constexpr double MaxVelocityPlastic = 5.0;
inline constexpr double MaxVelocityOther = 10.0;

/// The smallest diameter of the material that carries requiredFlow (m³/s) at the given fullness and
/// slope (‰): the entries are tried in list order and the first whose capacity reaches the flow wins.
/// byInner: compute with the inner diameter instead of the nominal one (both must be numbers).
/// Fails when no entry carries the flow (the result then holds the last entry), when the list is empty,
/// when a diameter text is not a number or has no inner counterpart, or when Manning's formula fails.
/// No velocity limit applies. Never throws.
PipeSearchResult FindPipeForFlow(const PipeMaterialData& material, bool byInner, double requiredFlow, double fullness,
                                 double slopePermille) noexcept;

/// The capacity of the entry whose nominal diameter equals nominalDiameter (as numbers) at the given
/// fullness and slope (‰). The capacity is not compared with any flow. Fails when no entry has that
/// diameter, when a diameter text read on the way is not a number, or when Manning's formula fails.
/// Never throws.
PipeSearchResult PipeForDiameter(const PipeMaterialData& material, bool byInner, double nominalDiameter,
                                 double fullness, double slopePermille) noexcept;

/// The smallest whole-‰ slope, from 2 ‰ up in steps of 1 ‰, at which the entry with nominalDiameter
/// (the last entry when none has it) carries requiredFlow (m³/s) at the given fullness. Fails as soon
/// as the velocity exceeds 5 m/s for the category "塑料管" or 10 m/s for any other category, when
/// 10000 slopes do not suffice, when a diameter text is not a number or when Manning's formula fails
/// (an empty list, a zero roughness).
/// The limit follows `material.category`: a material without a category is held to 10 m/s.
/// Never throws.
PipeSearchResult MinSlopeForDiameter(const PipeMaterialData& material, bool byInner, double nominalDiameter,
                                     double requiredFlow, double fullness) noexcept;

} // namespace ombrix
