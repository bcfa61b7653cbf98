// Geometry, velocity and capacity of a circular gravity pipe by Manning's formula.
#pragma once

namespace ombrix {

/// The hydraulic section of a part-full or full circular pipe.
struct ManningSection
{
    double area = 0.0;            ///< wetted area, m²
    double wettedPerimeter = 0.0; ///< m
    double hydraulicRadius = 0.0; ///< area / wetted perimeter, m
    double velocity = 0.0;        ///< mean velocity, m/s
    double flow = 0.0;            ///< capacity, m³/s
};

/// Manning's formula for a circular pipe (GB 50014-2021 5.2.1 / 5.2.2 and
/// GB 50015-2019 4.5.4: Q = A·v, v = R^(2/3)·I^(1/2)/n).
///
/// Inputs: diameterMm (mm), fullness (water depth / diameter, 1 = full bore), slopePermille (‰),
/// roughness (n). Part-full: g = 1 − 2f, α = arccos g (half the wetted central angle),
/// A = D²(2α − 2g√(1 − g²))/8, P = D·α; full (f exactly 1): A = π(D/2)², P = πD.
/// Computed in long double and stored as doubles.
///
/// Returns false when any step fails (zero or negative diameter, fullness outside (0, 1], a roughness
/// that is not positive, a negative slope, a result out of the double range); the fields reached before
/// the failing step hold their new values, the others keep what they held. Never allocates, never throws: it runs
/// thousands of times per key press.
bool ManningFlow(double diameterMm, double fullness, double slopePermille, double roughness,
                 ManningSection& section) noexcept;

} // namespace ombrix
