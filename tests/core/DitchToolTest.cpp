// The rectangular ditch: flow at a depth, depth for a flow, and the tool's field reading and texts.
#include "tools/DitchTool.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ombrix;

namespace {

DitchToolInputs Defaults()
{
    // The tool's fields as the window opens: width 0.45 m, n 0.013, gradient 0.005, depth 0.2 m.
    DitchToolInputs inputs;
    inputs.widthText = "0.45";
    inputs.roughnessText = "0.013";
    inputs.gradientText = "0.005";
    inputs.depthText = "0.2";
    inputs.flowText = "10";
    return inputs;
}

DitchToolInputs KnownFlow(const char* flow, FlowUnit unit = FlowUnit::LitresPerSecond)
{
    DitchToolInputs inputs = Defaults();
    inputs.knownDepth = false;
    inputs.flowText = flow;
    inputs.flowUnit = unit;
    return inputs;
}

/// The depth search as three stages of growing precision, written out step by step: 0.1 m steps from 0
/// (one step back when past the flow), then 0.01 m, then 0.001 m, each stage advancing at least once.
/// The reference the bisection must agree with for ordinary flows.
double StagedDepth(double width, double roughness, double gradient, double target)
{
    const auto flowAt = [&](double h) {
        DitchSection section;
        EXPECT_TRUE(DitchFlow(width, h, roughness, gradient, section));
        return section.flow;
    };
    double h = 0;
    double q = 0;
    for (const double step : {0.1, 0.01, 0.001}) {
        q = 0;
        while (q < target) {
            h = static_cast<double>(static_cast<long double>(h) + step);
            q = flowAt(h);
        }
        if (step != 0.001 && q > target)
            h = static_cast<double>(static_cast<long double>(h) - step);
    }
    return h;
}

} // namespace

TEST(DitchFlow, RectangularSectionByManning)
{
    // 0.45 m wide, 0.2 m deep: A = 0.09 m², P = 0.85 m, R = 0.105882 m,
    // V = 0.105882^(2/3)·0.005^(1/2)/0.013 = 1.21737 m/s, Q = 0.1095637 m³/s (by hand, double precision).
    DitchSection section;
    ASSERT_TRUE(DitchFlow(0.45, 0.2, 0.013, 0.005, section));
    EXPECT_DOUBLE_EQ(section.area, 0.09);
    EXPECT_DOUBLE_EQ(section.wettedPerimeter, 0.85);
    EXPECT_NEAR(section.hydraulicRadius, 0.09 / 0.85, 1e-15);
    EXPECT_NEAR(section.velocity, std::pow(0.09 / 0.85, 2.0 / 3.0) * std::sqrt(0.005) / 0.013, 1e-12);
    EXPECT_NEAR(section.flow, 0.1095637, 5e-8);
}

TEST(DitchFlow, ArithmeticFailuresReturnFalse)
{
    struct Case
    {
        const char* what;
        double width, depth, n, i;
    } cases[] = {
        {"no section", 0, 0, 0.013, 0.005},
        {"zero roughness", 0.45, 0.2, 0, 0.005},
        {"negative gradient", 0.45, 0.2, 0.013, -0.005},
        {"flow out of range", 1e300, 1e300, 1e-300, 1},
    };
    for (const auto& c : cases) {
        DitchSection section;
        EXPECT_FALSE(DitchFlow(c.width, c.depth, c.n, c.i, section)) << c.what;
    }
}

TEST(DitchToolCalc, KnownDepthShowsTheDefaultsFlowInBothUnits)
{
    const DitchToolOutcome outcome = DitchToolCalc(Defaults());
    ASSERT_EQ(outcome.kind, DitchToolOutcome::Kind::Success);
    EXPECT_EQ(outcome.resultLine, "矩形明沟的最大流量：109.56 L/s (394.43 m3/h)");
    // V = 1.21737 m/s at 0.2 m: Fr = 1.21737/√(9.81·0.2) = 0.869, slower than critical.
    EXPECT_NEAR(outcome.froude, 0.8691, 5e-5);
    EXPECT_EQ(outcome.regimeLine, "流速：1.22 m/s  弗劳德数：0.87（缓流）");
}

TEST(DitchToolCalc, AHugeResultIsWrittenInWhole)
{
    // n = 1e-300 gives a flow of about 1e301 L/s: hundreds of digits, and the line still ends in its unit.
    DitchToolInputs inputs = Defaults();
    inputs.roughnessText = "1e-300";
    const DitchToolOutcome outcome = DitchToolCalc(inputs);
    ASSERT_EQ(outcome.kind, DitchToolOutcome::Kind::Success) << outcome.message;
    EXPECT_GT(outcome.resultLine.size(), 600u);
    EXPECT_TRUE(outcome.resultLine.ends_with(" m3/h)")) << outcome.resultLine;
    EXPECT_TRUE(outcome.regimeLine.ends_with("（急流）")) << outcome.regimeLine;
}

TEST(DitchToolCalc, KnownFlowFindsTheDepth)
{
    struct Case
    {
        const char* flow;
        FlowUnit unit;
        const char* line;
    } cases[] = {
        {"10", FlowUnit::LitresPerSecond, "矩形明沟的水深：0.040 m"},
        {"100", FlowUnit::LitresPerSecond, "矩形明沟的水深：0.187 m"},
        {"50", FlowUnit::LitresPerSecond, "矩形明沟的水深：0.115 m"},
        {"36", FlowUnit::CubicMetresPerHour, "矩形明沟的水深：0.040 m"}, // = 10 L/s
        {"0.01", FlowUnit::CubicMetresPerSecond, "矩形明沟的水深：0.040 m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flow);
        const DitchToolOutcome outcome = DitchToolCalc(KnownFlow(c.flow, c.unit));
        ASSERT_EQ(outcome.kind, DitchToolOutcome::Kind::Success);
        EXPECT_EQ(outcome.resultLine, c.line);
        EXPECT_FALSE(outcome.regimeLine.empty());
    }
}

TEST(DitchDepthForFlow, AgreesWithTheStagedSearchForOrdinaryFlows)
{
    struct Ditch
    {
        double width, n, i;
    } ditches[] = {{0.45, 0.013, 0.005}, {0.3, 0.017, 0.001}, {1.2, 0.014, 0.02}, {2.5, 0.025, 0.0003}};
    for (const auto& d : ditches) {
        for (const double flowLs : {0.5, 3.0, 10.0, 27.3, 50.0, 100.0, 333.3, 1000.0, 2500.0}) {
            SCOPED_TRACE(testing::Message() << "B " << d.width << " n " << d.n << " i " << d.i << " Q " << flowLs);
            const double flow = flowLs / 1000;
            const auto depth = DitchDepthForFlow(d.width, d.n, d.i, flow);
            ASSERT_TRUE(depth.has_value());
            EXPECT_NEAR(*depth, StagedDepth(d.width, d.n, d.i, flow), 1e-9);
            // The smallest multiple of 1 mm that carries the flow.
            DitchSection at;
            DitchSection below;
            ASSERT_TRUE(DitchFlow(d.width, *depth, d.n, d.i, at));
            ASSERT_TRUE(DitchFlow(d.width, *depth - 0.001, d.n, d.i, below));
            EXPECT_GE(at.flow, flow);
            EXPECT_LT(below.flow, flow);
        }
    }
}

TEST(DitchDepthForFlow, AFlowReachedExactlyAtADepthGivesThatDepth)
{
    // The flow that 0.1 m carries: that depth itself carries it, so the search must not step past it.
    for (const double exact : {0.1, 0.05, 0.187}) {
        DitchSection section;
        ASSERT_TRUE(DitchFlow(0.45, exact, 0.013, 0.005, section));
        const auto depth = DitchDepthForFlow(0.45, 0.013, 0.005, section.flow);
        ASSERT_TRUE(depth.has_value());
        EXPECT_NEAR(*depth, exact, 1e-12);
    }
}

TEST(DitchDepthForFlow, ExtremeInputsEndAtOnceWithTheDepthLimit)
{
    // Flows no ditch of these dimensions carries within 100 m of water (stepping by 0.1 m from zero
    // would run for minutes): no depth. The smallest depth is 1 mm.
    EXPECT_FALSE(DitchDepthForFlow(0.45, 0.013, 0.005, 1e9).has_value());
    EXPECT_FALSE(DitchDepthForFlow(0.45, 0.013, 1e-30, 0.1).has_value());
    EXPECT_FALSE(DitchDepthForFlow(1e-9, 0.013, 0.005, 1).has_value());
    EXPECT_EQ(DitchDepthForFlow(0.45, 0.013, 0.005, 1e-12), 0.001);
    EXPECT_EQ(DitchDepthForFlow(0.45, 1e-300, 1, 0.1), 0.001);
    EXPECT_EQ(DitchDepthForFlow(0.45, 1e-320, 1, 0.1), 0.001); // a capacity beyond the double range carries
    // Just within the limit: 100 m carries it.
    DitchSection at100;
    ASSERT_TRUE(DitchFlow(0.45, 100, 0.013, 0.005, at100));
    EXPECT_NEAR(DitchDepthForFlow(0.45, 0.013, 0.005, at100.flow).value_or(-1), 100, 1e-9);
}

TEST(DitchToolCalc, TooLargeAFlowIsAClearFailure)
{
    const DitchToolOutcome outcome = DitchToolCalc(KnownFlow("1000000000", FlowUnit::CubicMetresPerSecond));
    EXPECT_EQ(outcome.kind, DitchToolOutcome::Kind::Failure);
    EXPECT_NE(outcome.message.find("100 m"), std::string::npos) << outcome.message;
    EXPECT_TRUE(outcome.resultLine.empty());
}

TEST(DitchToolCalc, FieldsThatDoNotReadGetTheirBalloon)
{
    struct Case
    {
        const char* what;
        DitchToolField field;
        std::string DitchToolInputs::*text;
        const char* value;
        bool knownDepth;
        const char* message;
    } cases[] = {
        {"empty width", DitchToolField::Width, &DitchToolInputs::widthText, "", true, "出错：[沟宽]数值有误，请检查！"},
        {"zero gradient", DitchToolField::Gradient, &DitchToolInputs::gradientText, "0", true,
         "出错：[水力坡降]数值有误，请检查！"},
        {"negative roughness", DitchToolField::Roughness, &DitchToolInputs::roughnessText, "-0.013", true,
         "出错：[粗糙系数]数值有误，请检查！"},
        {"text depth", DitchToolField::Depth, &DitchToolInputs::depthText, "abc", true,
         "出错：[沟深]数值有误，请检查！"},
        {"two points", DitchToolField::Depth, &DitchToolInputs::depthText, "0.2.1", true,
         "出错：[沟深]数值有误，请检查！"},
        {"flow NaN", DitchToolField::Flow, &DitchToolInputs::flowText, "nan", false, "出错：[流量]数值有误，请检查！"},
        {"flow infinite", DitchToolField::Flow, &DitchToolInputs::flowText, "1e999", false,
         "出错：[流量]数值有误，请检查！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DitchToolInputs inputs = Defaults();
        inputs.knownDepth = c.knownDepth;
        inputs.*c.text = c.value;
        const DitchToolOutcome outcome = DitchToolCalc(inputs);
        EXPECT_EQ(outcome.kind, DitchToolOutcome::Kind::InputError);
        EXPECT_EQ(outcome.field, c.field);
        EXPECT_EQ(outcome.message, c.message);
    }
}

TEST(DitchToolCalc, TheFirstBadFieldInReadingOrderIsNamed)
{
    DitchToolInputs inputs = Defaults();
    inputs.gradientText = "0";
    inputs.widthText = "";
    EXPECT_EQ(DitchToolCalc(inputs).field, DitchToolField::Width);
    // The field of the other mode is not read.
    inputs = Defaults();
    inputs.flowText = "";
    EXPECT_EQ(DitchToolCalc(inputs).kind, DitchToolOutcome::Kind::Success);
}

TEST(DitchToolCalc, ResultsOutOfRangeNeverReachALine)
{
    DitchToolInputs inputs = Defaults();
    inputs.roughnessText = "1e-300";
    inputs.widthText = "1e300";
    inputs.depthText = "1e300";
    const DitchToolOutcome outcome = DitchToolCalc(inputs);
    EXPECT_EQ(outcome.kind, DitchToolOutcome::Kind::Failure);
    EXPECT_TRUE(outcome.resultLine.empty());
    EXPECT_TRUE(outcome.regimeLine.empty());
}

TEST(FlowRegime, ByFroudeNumber)
{
    EXPECT_STREQ(FlowRegimeName(0.87), "缓流");
    EXPECT_STREQ(FlowRegimeName(1.5), "急流");
    EXPECT_STREQ(FlowRegimeName(1.0), "临界流");
    // A steep ditch: 0.45 m at 5 %, 0.1 m deep runs at 2.3 m/s, Fr ≈ 2.4.
    DitchToolInputs inputs = Defaults();
    inputs.gradientText = "0.05";
    inputs.depthText = "0.1";
    const DitchToolOutcome outcome = DitchToolCalc(inputs);
    ASSERT_EQ(outcome.kind, DitchToolOutcome::Kind::Success);
    EXPECT_GT(outcome.froude, 1.0);
    EXPECT_NE(outcome.regimeLine.find("急流"), std::string::npos);
}
