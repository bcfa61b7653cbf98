// Manning's formula for circular pipes, part-full and full.
#include "hydraulics/Manning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ombrix;

namespace {

struct SectionCase
{
    double fullness;
    ManningSection expected;
};

// Half a unit in the last digit the reference figure gives.
void ExpectSection(const ManningSection& actual, const ManningSection& expected)
{
    EXPECT_NEAR(actual.area, expected.area, 5e-9);
    EXPECT_NEAR(actual.wettedPerimeter, expected.wettedPerimeter, 5e-7);
    EXPECT_NEAR(actual.hydraulicRadius, expected.hydraulicRadius, 5e-7);
    EXPECT_NEAR(actual.velocity, expected.velocity, 5e-7);
    EXPECT_NEAR(actual.flow, expected.flow, 5e-9);
}

} // namespace

TEST(Manning, ReferenceSectionsOfA100mmPipe)
{
    // Reference values for D = 100 mm, S = 10 ‰, n = 0.013, full and at fullness 0.8. The half-full row
    // follows from geometry: half the full area and perimeter, so the same radius D/4 and velocity, and
    // half the full flow.
    const SectionCase cases[] = {
        {1.0, {0.00785398, 0.314159, 0.025, 0.657683, 0.00516543}},
        {0.8, {0.00673574, 0.221430, 0.030419, 0.749589, 0.00504904}},
        {0.5, {0.00392699, 0.157080, 0.025, 0.657683, 0.00258272}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fullness);
        ManningSection section;
        ASSERT_TRUE(ManningFlow(100, c.fullness, 10, 0.013, section));
        ExpectSection(section, c.expected);
    }
}

TEST(Manning, FullBoreVelocityFollowsTheSquareRootOfTheSlope)
{
    // v = R^(2/3)·I^(1/2)/n: four times the slope doubles velocity and flow; slope 0 carries nothing.
    ManningSection at10;
    ManningSection at40;
    ManningSection flat;
    ASSERT_TRUE(ManningFlow(300, 1.0, 10, 0.013, at10));
    ASSERT_TRUE(ManningFlow(300, 1.0, 40, 0.013, at40));
    ASSERT_TRUE(ManningFlow(300, 1.0, 0, 0.013, flat));
    EXPECT_NEAR(at40.velocity, 2 * at10.velocity, 1e-12);
    EXPECT_NEAR(at40.flow, 2 * at10.flow, 1e-12);
    EXPECT_EQ(flat.velocity, 0.0);
    EXPECT_EQ(flat.flow, 0.0);
}

TEST(Manning, ArithmeticFailuresReturnFalse)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        double diameter, fullness, slope, roughness;
    } cases[] = {
        {"zero diameter, full", 0, 1.0, 10, 0.013},     {"zero diameter, part-full", 0, 0.8, 10, 0.013},
        {"negative diameter", -100, 1.0, 10, 0.013},    {"zero fullness", 100, 0.0, 10, 0.013},
        {"negative fullness", 100, -0.1, 10, 0.013},    {"fullness above 1", 100, 1.2, 10, 0.013},
        {"zero roughness", 100, 1.0, 10, 0.0},          {"negative roughness", 100, 1.0, 10, -0.013},
        {"negative slope", 100, 1.0, -1, 0.013},        {"diameter not a number", nan, 1.0, 10, 0.013},
        {"fullness not a number", 100, nan, 10, 0.013}, {"diameter beyond the double range", 1e300, 1.0, 10, 0.013},
    };
    for (const auto& c : cases) {
        ManningSection section;
        EXPECT_FALSE(ManningFlow(c.diameter, c.fullness, c.slope, c.roughness, section)) << c.what;
    }
}
