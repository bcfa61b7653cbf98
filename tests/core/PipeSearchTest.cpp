// The searches over a material's diameter list: smallest diameter for a flow, capacity of a given
// diameter, smallest slope for a given diameter.
#include "hydraulics/PipeSearch.h"
#include "hydraulics/Manning.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ombrix;

namespace {

// Expected capacities and slopes below were computed independently from
// Q = π(D/2)²·R^(2/3)·(S/1000)^(1/2)/n with R = D/4 (full bore), D in metres, in double precision.

PipeMaterialData Plastic()
{
    return {"测试排水塑料管", {"75", "110", "160"}, {"69", "101.4", "147.6"}, "dn", 0.009, "塑料管"};
}

PipeMaterialData Steel()
{
    PipeMaterialData steel = Plastic();
    steel.name = "测试钢管";
    steel.category = "钢管";
    return steel;
}

double FullCapacity(double diameterMm, double slope, double roughness)
{
    ManningSection section;
    EXPECT_TRUE(ManningFlow(diameterMm, 1.0, slope, roughness, section));
    return section.flow;
}

} // namespace

TEST(FindPipeForFlow, TakesTheSmallestDiameterThatCarriesTheFlow)
{
    // At 10 ‰ and n 0.009, full: inner 69 → 2.7738 L/s, 101.4 → 7.7430 L/s, 147.6 → 21.0719 L/s;
    // nominal 75 → 3.4645 L/s, 110 → 9.6203 L/s, 160 → 26.1293 L/s.
    struct Case
    {
        bool byInner;
        double flow;
        double nominal, calc, capacity;
    } cases[] = {
        {true, 0.005, 110, 101.4, 0.00774299}, {false, 0.005, 110, 110, 0.00962028},
        {true, 0.0001, 75, 69, 0.00277378},    {true, 0.020, 160, 147.6, 0.02107193},
        {false, 0.0035, 110, 110, 0.00962028}, // just above the 75's 3.4645 L/s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "byInner " << c.byInner << " flow " << c.flow);
        const auto result = FindPipeForFlow(Plastic(), c.byInner, c.flow, 1.0, 10);
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.nominalDiameter, c.nominal);
        EXPECT_EQ(result.calcDiameter, c.calc);
        EXPECT_EQ(result.symbol, "dn");
        EXPECT_NEAR(result.capacity, c.capacity, 5e-9);
        EXPECT_GE(result.capacity, c.flow);
        EXPECT_NEAR(result.velocity, result.capacity / (3.14159265358979 * c.calc * c.calc / 4e6), 1e-9);
    }
}

TEST(FindPipeForFlow, AFlowEqualToACapacityIsCarriedByThatDiameter)
{
    const double capacityOf75 = FullCapacity(75, 10, 0.009);
    const auto result = FindPipeForFlow(Plastic(), false, capacityOf75, 1.0, 10);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.nominalDiameter, 75);
}

TEST(FindPipeForFlow, AFlowAboveTheLargestDiameterFailsWithTheLastDiametersValues)
{
    const auto result = FindPipeForFlow(Plastic(), true, 0.5, 1.0, 10);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.nominalDiameter, 160);
    EXPECT_EQ(result.calcDiameter, 147.6);
    EXPECT_EQ(result.symbol, "dn");
    EXPECT_NEAR(result.capacity, 0.02107193, 5e-9); // inner 147.6 at 10 ‰, as above
    EXPECT_NEAR(result.velocity, 1.23152, 5e-6);
}

TEST(FindPipeForFlow, BadCatalogueDataFailsWithoutThrowing)
{
    struct Case
    {
        const char* what;
        PipeMaterialData material;
        bool byInner;
    } cases[] = {
        {"empty list", {"无此管材", {}, {}, "", 0.0, ""}, true},
        {"non-numeric nominal", {"m", {"75", "dn110", "160"}, {"69", "101.4", "147.6"}, "dn", 0.009, "塑料管"}, false},
        {"empty nominal piece", {"m", {"75", "", "160"}, {"69", "101.4", "147.6"}, "dn", 0.009, "塑料管"}, true},
        {"non-numeric inner, nominal used", {"m", {"75", "110"}, {"69", "内径"}, "dn", 0.009, "塑料管"}, false},
        {"inner list shorter", {"m", {"75", "110", "160"}, {"69"}, "dn", 0.009, "塑料管"}, true},
        {"zero roughness", {"m", {"75", "110"}, {"69", "101.4"}, "dn", 0.0, "塑料管"}, true},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(FindPipeForFlow(c.material, c.byInner, 0.005, 1.0, 10).success) << c.what;
}

TEST(FindPipeForFlow, ABadEntryAfterTheFoundDiameterIsNeverRead)
{
    const PipeMaterialData material{"m", {"75", "110", "abc"}, {"69", "101.4", ""}, "dn", 0.009, "塑料管"};
    const auto result = FindPipeForFlow(material, true, 0.005, 1.0, 10);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.nominalDiameter, 110);
}

TEST(FindPipeForFlow, HasNoVelocityLimit)
{
    // dn75 (inner 69) at 500 ‰ runs at about 5.2 m/s, above the plastic limit; this search accepts it.
    const auto result = FindPipeForFlow(Plastic(), true, 0.0001, 1.0, 500);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.nominalDiameter, 75);
    EXPECT_GT(result.velocity, MaxVelocityPlastic);
}

TEST(PipeForDiameter, GivesTheCapacityOfTheMatchingNominalDiameter)
{
    const auto byInner = PipeForDiameter(Plastic(), true, 110, 1.0, 10);
    EXPECT_TRUE(byInner.success);
    EXPECT_EQ(byInner.calcDiameter, 101.4);
    EXPECT_EQ(byInner.symbol, "dn");
    EXPECT_NEAR(byInner.capacity, 0.00774299, 5e-9); // inner 101.4 at 10 ‰, as above
    EXPECT_NEAR(byInner.velocity, 0.958833, 5e-7);

    const auto byNominal = PipeForDiameter(Plastic(), false, 110, 1.0, 10);
    EXPECT_TRUE(byNominal.success);
    EXPECT_EQ(byNominal.calcDiameter, 110);
    EXPECT_NEAR(byNominal.capacity, 0.00962028, 5e-9);

    // Diameters compare as numbers: "110.0" in the catalogue is the diameter 110.
    PipeMaterialData written = Plastic();
    written.nominalDiameters[1] = "110.0";
    EXPECT_TRUE(PipeForDiameter(written, true, 110, 1.0, 10).success);
}

TEST(PipeForDiameter, FailsForAnUnknownDiameterOrBadData)
{
    EXPECT_FALSE(PipeForDiameter(Plastic(), true, 100, 1.0, 10).success);
    EXPECT_FALSE(PipeForDiameter(Plastic(), true, 0, 1.0, 10).success);
    EXPECT_FALSE(PipeForDiameter({}, true, 110, 1.0, 10).success);

    PipeMaterialData badBefore = Plastic();
    badBefore.nominalDiameters[0] = "七十五";
    EXPECT_FALSE(PipeForDiameter(badBefore, true, 110, 1.0, 10).success);

    PipeMaterialData zeroRoughness = Plastic();
    zeroRoughness.roughness = 0;
    EXPECT_FALSE(PipeForDiameter(zeroRoughness, true, 110, 1.0, 10).success);
}

TEST(MinSlopeForDiameter, FindsTheSmallestWholePermilleSlope)
{
    // dn110 for 20 L/s, n 0.009, full: by inner 101.4 the capacity passes 20 L/s between 66 ‰
    // (19.892 L/s) and 67 ‰ (20.042 L/s); by nominal 110 it reaches 20.180 L/s at 44 ‰.
    const auto byInner = MinSlopeForDiameter(Plastic(), true, 110, 0.020, 1.0);
    EXPECT_TRUE(byInner.success);
    EXPECT_EQ(byInner.slope, 67);
    EXPECT_EQ(byInner.nominalDiameter, 110);
    EXPECT_EQ(byInner.calcDiameter, 101.4);
    EXPECT_EQ(byInner.symbol, "dn");
    EXPECT_NEAR(byInner.capacity, 0.0200422, 5e-8);
    EXPECT_NEAR(byInner.velocity, 2.48188, 5e-6);

    const auto byNominal = MinSlopeForDiameter(Plastic(), false, 110, 0.020, 1.0);
    EXPECT_TRUE(byNominal.success);
    EXPECT_EQ(byNominal.slope, 44);

    // A small flow is carried at the first slope tried: never below 2 ‰.
    const auto small = MinSlopeForDiameter(Plastic(), true, 110, 0.0001, 1.0);
    EXPECT_TRUE(small.success);
    EXPECT_EQ(small.slope, 2);
}

TEST(MinSlopeForDiameter, AnUnlistedDiameterUsesTheLastEntry)
{
    const auto result = MinSlopeForDiameter(Plastic(), true, 0, 0.0001, 1.0);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.nominalDiameter, 160);
    EXPECT_EQ(result.calcDiameter, 147.6);
}

TEST(MinSlopeForDiameter, VelocityLimitDependsOnTheCategory)
{
    // dn110 (inner 101.4, n 0.009) for 45 L/s: the velocity passes 5 m/s at 272 ‰ (5.0007 m/s, capacity
    // 40.38 L/s), before the flow is carried; a steel pipe of the same size carries it at 338 ‰
    // (5.574 m/s, 45.016 L/s), under its 10 m/s limit.
    const auto plastic = MinSlopeForDiameter(Plastic(), true, 110, 0.045, 1.0);
    EXPECT_FALSE(plastic.success);
    EXPECT_EQ(plastic.slope, 272);
    EXPECT_GT(plastic.velocity, MaxVelocityPlastic);

    const auto steel = MinSlopeForDiameter(Steel(), true, 110, 0.045, 1.0);
    EXPECT_TRUE(steel.success);
    EXPECT_EQ(steel.slope, 338);
    EXPECT_NEAR(steel.velocity, 5.57444, 5e-6);
}

TEST(MinSlopeForDiameter, PlasticPipeTooFastAtTwoPermilleFailsAtOnce)
{
    // A 4500 mm plastic pipe with n 0.009 already runs at 5.37 m/s at 2 ‰ (R = 1.125 m); steel of the
    // same size is within its limit there.
    PipeMaterialData huge{"大管", {"4500"}, {"4500"}, "DN", 0.009, "塑料管"};
    const auto plastic = MinSlopeForDiameter(huge, true, 4500, 0.001, 1.0);
    EXPECT_FALSE(plastic.success);
    EXPECT_EQ(plastic.slope, 2);
    EXPECT_NEAR(plastic.velocity, 5.37495, 5e-6);

    huge.category = "铸铁管";
    EXPECT_TRUE(MinSlopeForDiameter(huge, true, 4500, 0.001, 1.0).success);
}

TEST(MinSlopeForDiameter, RunningOutOfSlopesIsAFailure)
{
    // A 20 mm steel pipe with n 0.013 carries only 2.23 L/s at 10001 ‰, the last slope tried, and stays
    // under 10 m/s (7.11 m/s): 10 L/s is never reached and must not be reported as found.
    const PipeMaterialData thin{"细钢管", {"20"}, {"20"}, "DN", 0.013, "钢管"};
    const auto result = MinSlopeForDiameter(thin, true, 20, 0.010, 1.0);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.slope, 10001);
    EXPECT_LT(result.capacity, 0.010);
}

TEST(MinSlopeForDiameter, BadDataFailsWithoutThrowing)
{
    // A custom-only material has no catalogue row: its data is empty.
    EXPECT_FALSE(MinSlopeForDiameter({}, true, 110, 0.005, 1.0).success);

    PipeMaterialData zeroRoughness = Plastic();
    zeroRoughness.roughness = 0;
    EXPECT_FALSE(MinSlopeForDiameter(zeroRoughness, true, 110, 0.005, 1.0).success);

    PipeMaterialData badNominal = Plastic();
    badNominal.nominalDiameters[0] = "";
    EXPECT_FALSE(MinSlopeForDiameter(badNominal, true, 110, 0.005, 1.0).success);

    PipeMaterialData shortInner = Plastic();
    shortInner.innerDiameters.resize(1);
    EXPECT_FALSE(MinSlopeForDiameter(shortInner, false, 110, 0.005, 1.0).success);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(MinSlopeForDiameter(Plastic(), true, 110, nan, 1.0).success);
}
