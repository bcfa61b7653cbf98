// The rain pipe tool: the diameter for a slope, the slope for a diameter, its fields and its material.
#include "tools/PipeTool.h"

#include "ScratchFolder.h"
#include "hydraulics/MemoryPipeCatalogue.h"
#include "storage/AtomicFile.h"

#include <gtest/gtest.h>

using namespace ombrix;

namespace {

// Expected capacities, velocities and slopes below come from Q = π(D/2)²·(D/4)^(2/3)·(S/1000)^(1/2)/n,
// D the inner diameter in metres, worked in double precision outside the program.

PipeMaterialData Plastic()
{
    return {"PVC-U管", {"75", "110", "160"}, {"70.4", "103.6", "152"}, "dn", 0.009, "塑料管"};
}

PipeMaterialData Steel()
{
    PipeMaterialData steel = Plastic();
    steel.name = "焊接钢管";
    steel.category = "钢管";
    steel.prefix = "DN";
    return steel;
}

PipeToolInputs KnownSlope(const char* flow, FlowUnit unit, const char* slope = "10")
{
    PipeToolInputs inputs;
    inputs.flowText = flow;
    inputs.flowUnit = unit;
    inputs.slopeText = slope;
    return inputs;
}

PipeToolInputs KnownDiameter(const char* flow, std::optional<std::size_t> index)
{
    PipeToolInputs inputs = KnownSlope(flow, FlowUnit::LitresPerSecond);
    inputs.knownSlope = false;
    inputs.diameterIndex = index;
    return inputs;
}

} // namespace

TEST(PipeToolCalc, OneFlowInEveryUnitGivesTheSamePipe)
{
    // 10 L/s at 10 ‰: inner 103.6 carries 8.199 L/s, too little; inner 152 carries 22.789 L/s.
    for (const auto& [flow, unit] :
         {std::pair{"10", FlowUnit::LitresPerSecond}, std::pair{"36", FlowUnit::CubicMetresPerHour},
          std::pair{"0.01", FlowUnit::CubicMetresPerSecond}}) {
        SCOPED_TRACE(flow);
        const PipeToolOutcome outcome = PipeToolCalc(Plastic(), KnownSlope(flow, unit));
        ASSERT_EQ(outcome.kind, PipeToolOutcome::Kind::Success);
        EXPECT_EQ(outcome.flowM3s, 0.01);
        EXPECT_EQ(outcome.search.nominalDiameter, 160);
        EXPECT_EQ(outcome.diameterIndex, 2u);
        EXPECT_EQ(outcome.resultLine, "雨水管道最大排水量：22.79L/s (82.04m3/h)");
    }
}

TEST(PipeToolCalc, KnownSlopeSelectsTheSmallestDiameterAndShowsItsCapacity)
{
    struct Case
    {
        const char* flow;
        bool byInner;
        std::size_t index;
        const char* line;
    } cases[] = {
        {"8", true, 1, "雨水管道最大排水量：8.20L/s (29.52m3/h)"},   // inner 103.6: 8.1991 L/s
        {"2.5", true, 0, "雨水管道最大排水量：2.93L/s (10.54m3/h)"}, // inner 70.4: 2.9264 L/s
        {"8.5", true, 2, "雨水管道最大排水量：22.79L/s (82.04m3/h)"},
        {"8.5", false, 1, ""}, // the nominal 110 carries more than the inner 103.6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flow << " inner " << c.byInner);
        PipeToolInputs inputs = KnownSlope(c.flow, FlowUnit::LitresPerSecond);
        inputs.byInner = c.byInner;
        const PipeToolOutcome outcome = PipeToolCalc(Plastic(), inputs);
        ASSERT_EQ(outcome.kind, PipeToolOutcome::Kind::Success);
        EXPECT_EQ(outcome.diameterIndex, c.index);
        EXPECT_GE(outcome.search.capacity * 1000, std::stod(c.flow));
        if (*c.line) {
            EXPECT_EQ(outcome.resultLine, c.line);
        }
        EXPECT_TRUE(outcome.slopeText.empty()); // the slope field is the user's
    }
}

TEST(PipeToolCalc, KnownSlopeTooSmallForEveryDiameter)
{
    const PipeToolOutcome outcome = PipeToolCalc(Plastic(), KnownSlope("30", FlowUnit::LitresPerSecond));
    EXPECT_EQ(outcome.kind, PipeToolOutcome::Kind::Failure);
    EXPECT_EQ(outcome.message, PipeToolTexts::SlopeTooSmall);
    EXPECT_TRUE(outcome.resultLine.empty());
}

TEST(PipeToolCalc, KnownDiameterFindsAWholeSlopeFromTwoPerMille)
{
    struct Case
    {
        const char* flow;
        std::size_t index;
        const char* slope;
        const char* line;
    } cases[] = {
        {"0.1", 0, "2.00", nullptr},                                    // carried at the first slope tried
        {"20", 1, "60.00", "雨水管道最大排水量：20.08L/s (72.30m3/h)"}, // inner 103.6 at 60 ‰, 2.38 m/s
        {"8.2", 1, "11.00", nullptr},                                   // 10 ‰ gives 8.1991 L/s, just too little
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flow);
        const PipeToolOutcome outcome = PipeToolCalc(Plastic(), KnownDiameter(c.flow, c.index));
        ASSERT_EQ(outcome.kind, PipeToolOutcome::Kind::Success);
        EXPECT_EQ(outcome.slopeText, c.slope);
        EXPECT_EQ(outcome.diameterIndex, c.index);
        if (c.line) {
            EXPECT_EQ(outcome.resultLine, c.line);
        }
    }
}

TEST(PipeToolCalc, VelocityLimitDependsOnTheCategory)
{
    // dn75, inner 70.4: 25 L/s needs 730 ‰ and 6.42 m/s; the plastic pipe passes 5 m/s at 443 ‰ while
    // it carries 19.48 L/s only.
    const PipeToolOutcome plastic = PipeToolCalc(Plastic(), KnownDiameter("25", 0));
    EXPECT_EQ(plastic.kind, PipeToolOutcome::Kind::Failure);
    EXPECT_EQ(plastic.message, PipeToolTexts::DiameterTooSmall);

    const PipeToolOutcome steel = PipeToolCalc(Steel(), KnownDiameter("25", 0));
    ASSERT_EQ(steel.kind, PipeToolOutcome::Kind::Success);
    EXPECT_EQ(steel.slopeText, "730.00");
    EXPECT_NEAR(steel.search.velocity, 6.4233, 5e-5);

    // Above 10 m/s the steel pipe is refused too: 40 L/s would need 10.3 m/s.
    EXPECT_EQ(PipeToolCalc(Steel(), KnownDiameter("40", 0)).message, PipeToolTexts::DiameterTooSmall);
}

TEST(PipeToolCalc, KnownDiameterWithoutAChosenDiameterPointsAtTheList)
{
    for (const auto index : {std::optional<std::size_t>{}, std::optional<std::size_t>{3}}) {
        const PipeToolOutcome outcome = PipeToolCalc(Plastic(), KnownDiameter("10", index));
        EXPECT_EQ(outcome.kind, PipeToolOutcome::Kind::InputError);
        EXPECT_EQ(outcome.field, PipeToolField::Diameter);
        EXPECT_EQ(outcome.message, PipeToolTexts::NoDiameterChosen);
    }
}

TEST(PipeToolCalc, FieldsThatDoNotReadGetTheirBalloon)
{
    struct Case
    {
        const char* flow;
        const char* slope;
        PipeToolField field;
        const char* message;
    } cases[] = {
        {"", "10", PipeToolField::Flow, "出错：[雨水流量]数值有误，请检查！"},
        {"0", "10", PipeToolField::Flow, "出错：[雨水流量]数值有误，请检查！"},
        {"-3", "10", PipeToolField::Flow, "出错：[雨水流量]数值有误，请检查！"},
        {"1.2.3", "10", PipeToolField::Flow, "出错：[雨水流量]数值有误，请检查！"},
        {"inf", "10", PipeToolField::Flow, "出错：[雨水流量]数值有误，请检查！"},
        {"10", "0", PipeToolField::Slope, "出错：[管道坡度]数值有误，请检查！"},
        {"10", ".", PipeToolField::Slope, "出错：[管道坡度]数值有误，请检查！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flow '" << c.flow << "' slope '" << c.slope << "'");
        const PipeToolOutcome outcome = PipeToolCalc(Plastic(), KnownSlope(c.flow, FlowUnit::LitresPerSecond, c.slope));
        EXPECT_EQ(outcome.kind, PipeToolOutcome::Kind::InputError);
        EXPECT_EQ(outcome.field, c.field);
        EXPECT_EQ(outcome.message, c.message);
    }
    // With known diameter the slope field is not read.
    PipeToolInputs inputs = KnownDiameter("10", 2);
    inputs.slopeText = "";
    EXPECT_EQ(PipeToolCalc(Plastic(), inputs).kind, PipeToolOutcome::Kind::Success);
}

TEST(PipeToolCalc, BrokenMaterialDataIsNamedInsteadOfTheSlope)
{
    PipeMaterialData broken = Plastic();
    broken.nominalDiameters = {"75", "", "160"};
    const PipeToolOutcome outcome = PipeToolCalc(broken, KnownSlope("10", FlowUnit::LitresPerSecond));
    EXPECT_EQ(outcome.kind, PipeToolOutcome::Kind::Failure);
    EXPECT_NE(outcome.message.find("第2个管径"), std::string::npos) << outcome.message;

    PipeMaterialData empty;
    empty.name = "无此管材";
    EXPECT_NE(PipeToolCalc(empty, KnownSlope("10", FlowUnit::LitresPerSecond)).message.find("没有管径"),
              std::string::npos);
}

TEST(PipeToolMaterial, CustomSectionFirstAndItsCategoryForACustomOnlyMaterial)
{
    test::ScratchFolder folder;
    const std::string file = folder.File("自定义管道.ini");
    WriteFileAtomically(file, "\xef\xbb\xbf[供应商PE管]\r\nDiamter=75|110\r\nInnerDiamter=66|96.8\r\nPrefix=de\r\n"
                              "CrudeRadio=0.009\r\nPipeType=塑料管\r\n");
    MemoryPipeCatalogue catalogue;
    catalogue.AddDatabaseMaterial(Steel());
    catalogue.AddCustomMaterial({"供应商PE管", {"75", "110"}, {"66", "96.8"}, "de", 0.009, ""});
    PipeMaterialData edited = Plastic();
    edited.name = "焊接钢管";
    edited.nominalDiameters = {"80", "100"};
    edited.innerDiameters = {"80.9", "106.3"};
    catalogue.AddCustomMaterial(edited);

    const PipeMaterialData custom = PipeToolMaterial(catalogue, "供应商PE管", file);
    EXPECT_EQ(PipeToolDiameterItems(custom), (std::vector<std::string>{"de75", "de110"}));
    EXPECT_EQ(custom.category, "塑料管");

    // A database material edited in the custom file: the custom diameters, the database's category.
    const PipeMaterialData steel = PipeToolMaterial(catalogue, "焊接钢管", file);
    EXPECT_EQ(PipeToolDiameterItems(steel), (std::vector<std::string>{"dn80", "dn100"}));
    EXPECT_EQ(steel.category, "钢管");
    EXPECT_EQ(FindDiameterIndex(steel, 100), 1u);
    EXPECT_FALSE(FindDiameterIndex(steel, 110).has_value());
}
