// Manning's formula for circular gravity pipes, part-full and full.
#include "hydraulics/Manning.h"

#include <cmath>
#include <limits>

namespace ombrix {

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;

/// Stores a long double step result as a double; false when it is not a finite double (NaN from a
/// domain error, infinity from a division by zero or from leaving the double range).
bool Store(long double value, double& target) noexcept
{
    if (!std::isfinite(value) || std::fabs(value) > static_cast<long double>(std::numeric_limits<double>::max()))
        return false;
    target = static_cast<double>(value);
    return true;
}

} // namespace

bool ManningFlow(double diameterMm, double fullness, double slopePermille, double roughness,
                 ManningSection& section) noexcept
{
    const long double dm = static_cast<long double>(diameterMm) / 1000.0L;
    long double area = 0.0L;
    long double perimeter = 0.0L;
    if (fullness != 1.0) {
        const long double g = 1.0L - 2.0L * static_cast<long double>(fullness);
        // Outside [-1, 1] the water depth is not inside the pipe: no arccos, no section.
        if (!(g >= -1.0L && g <= 1.0L))
            return false;
        const long double alpha = std::acos(g);
        area = dm * dm * (2.0L * alpha - 2.0L * std::sqrt(1.0L - g * g) * g) / 8.0L;
        perimeter = dm * alpha;
    } else {
        area = Pi * (dm / 2.0L) * (dm / 2.0L);
        perimeter = Pi * dm;
    }
    if (!Store(area, section.area) || !Store(perimeter, section.wettedPerimeter))
        return false;

    // A zero diameter or a zero fullness leaves no wetted perimeter: 0/0.
    if (perimeter == 0.0L)
        return false;
    const long double radius = area / perimeter;
    if (!Store(radius, section.hydraulicRadius))
        return false;

    // A negative radius (negative diameter) has no real 2/3 power and a negative slope no square root.
    // A roughness that is not positive would give an infinite or a negative capacity: no pipe has one.
    if (radius < 0.0L || slopePermille < 0.0 || !(roughness > 0.0))
        return false;
    const long double velocity = std::pow(radius, 2.0L / 3.0L) *
                                 std::pow(static_cast<long double>(slopePermille) / 1000.0L, 1.0L / 2.0L) /
                                 static_cast<long double>(roughness);
    if (!Store(velocity, section.velocity))
        return false;

    return Store(area * velocity, section.flow);
}

} // namespace ombrix
