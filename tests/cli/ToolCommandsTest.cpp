// The pipe-size and ditch subcommands: the tools' figures, the custom pipe file, bad input.
#include "CliCatalogueFixture.h"

// Expected pipe figures come from Q = π(D/2)²·(D/4)^(2/3)·(S/1000)^(1/2)/n with the shipped rows of
// pipe.csv (material 3: PVC-U, n 0.009, inner 103.6 for dn110 and 118.6 for dn125), worked outside
// the program; ditch figures from A = B·h, R = A/(B + 2h), Q = A·R^(2/3)·i^(1/2)/n.

TEST_F(CatalogueCommandTest, DitchPrintsTheToolsLines)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"--depth", "0.2"}, "矩形明沟的最大流量：109.56 L/s (394.43 m3/h)"},
        {{"--flow", "10"}, "矩形明沟的水深：0.040 m"},
        {{"--flow", "100"}, "矩形明沟的水深：0.187 m"},
        {{"--flow", "50"}, "矩形明沟的水深：0.115 m"},
        {{"--flow", "36", "--unit", "m3/h"}, "矩形明沟的水深：0.040 m"},
        {{"--flow", "0.01", "--unit", "M3/S"}, "矩形明沟的水深：0.040 m"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"ditch", "--width", "0.45", "--n", "0.013", "--gradient", "0.005"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, 0) << run.err;
        const auto lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 2u) << run.out;
        EXPECT_EQ(lines[0], c.line);
        EXPECT_TRUE(Has(lines[1], "弗劳德数：") && Has(lines[1], "缓流")) << lines[1];
    }
}

TEST_F(CatalogueCommandTest, DitchJsonHoldsTheSection)
{
    const CliRun run =
        RunJson({"ditch", "--width", "0.45", "--n", "0.013", "--gradient", "0.005", "--flow", "100", "--json"});
    EXPECT_TRUE(Has(run.out, "\"known\": \"flow\"")) << run.out;
    EXPECT_TRUE(Has(run.out, "\"depth\": 0.187")) << run.out;
    EXPECT_TRUE(Has(run.out, "\"regime\": \"缓流\"")) << run.out;
    EXPECT_TRUE(Has(run.out, "\"resultLine\": \"矩形明沟的水深：0.187 m\"")) << run.out;
}

TEST_F(CatalogueCommandTest, DitchRefusesBadInput)
{
    struct Case
    {
        std::vector<std::string> args;
        int code;
        const char* err;
    } cases[] = {
        {{"--width", "0", "--n", "0.013", "--gradient", "0.005", "--depth", "0.2"},
         2,
         "出错：[沟宽]数值有误，请检查！"},
        {{"--width", "0.45", "--n", "-1", "--gradient", "0.005", "--depth", "0.2"}, 2, "[粗糙系数]"},
        {{"--width", "0.45", "--n", "0.013", "--gradient", "nan", "--depth", "0.2"}, 2, "[水力坡降]"},
        {{"--width", "0.45", "--n", "0.013", "--gradient", "0.005", "--depth", "inf"}, 2, "[沟深]"},
        {{"--width", "0.45", "--n", "0.013", "--gradient", "0.005", "--flow", ""}, 2, "[流量]"},
        {{"--width", "0.45", "--n", "0.013", "--gradient", "0.005"}, 2, "--depth"},
        {{"--width", "0.45", "--n", "0.013", "--gradient", "0.005", "--depth", "1", "--flow", "1"}, 2, "之一"},
        {{"--n", "0.013", "--gradient", "0.005", "--depth", "1"}, 2, "缺少 --width"},
        {{"--width", "0.45", "--n", "0.013", "--gradient", "0.005", "--flow", "1", "--unit", "gpm"}, 2, "--unit"},
        {{"--width", "0.45", "--n", "0.013", "--gradient", "0.005", "--flow", "1e9", "--unit", "m3/s"}, 1, "100 m"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"ditch"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, c.code) << c.err << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, c.err)) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CatalogueCommandTest, PipeSizeFindsTheSamePipeInEveryFlowUnit)
{
    for (const auto& [flow, unit] : {std::pair{"10", "L/s"}, std::pair{"36", "m3/h"}, std::pair{"0.01", "m3/s"}}) {
        const CliRun run =
            Run({"pipe-size", "--flow", flow, "--unit", unit, "--material", "3", "--slope", "10", "--by-inner"});
        EXPECT_EQ(run.code, 0) << run.err;
        // dn110 (inner 103.6) carries 8.20 L/s, dn125 (inner 118.6) 11.76 L/s at 10 ‰.
        EXPECT_TRUE(HasLine(run.out, "雨水管径：dn125（计算内径 118.6 mm）")) << run.out;
        EXPECT_TRUE(HasLine(run.out, "雨水管道最大排水量：11.76L/s (42.33m3/h)")) << run.out;
        EXPECT_TRUE(HasLine(run.out, "雨水流量：10 L/s（0.01 m3/s，36 m3/h）")) << run.out;
    }
}

TEST_F(CatalogueCommandTest, PipeSizeFindsTheSlopeOfAGivenDiameter)
{
    // dn110 by its nominal 110 mm: 10 ‰ gives 9.62 L/s, 11 ‰ gives 10.09 L/s.
    const CliRun run = Run({"pipe-size", "--flow", "10", "--material", "3", "--diameter", "110"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(HasLine(run.out, "管道坡度：11.00‰（所需最小坡度）")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "雨水管道最大排水量：10.09L/s (36.32m3/h)")) << run.out;
}

TEST_F(CatalogueCommandTest, PipeSizeUsesTheCustomPipeFile)
{
    // A custom-only material: its own diameters, and the category its section gives (plastic: 5 m/s).
    WriteGbkFile("自定义管道.ini", {"[供应商PE管]", "Diamter=50|75|110", "InnerDiamter=44|66|96.8", "Prefix=de",
                                    "CrudeRadio=0.009", "PipeType=塑料管"});
    const CliRun run = Run({"pipe-size", "--flow", "3", "--material", "供应商PE管", "--diameter", "75", "--by-inner"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(HasLine(run.out, "管道材质：供应商PE管（塑料管）")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "雨水管径：de75（计算内径 66 mm）")) << run.out;

    // de50 (inner 44) passes 5 m/s long before it carries 20 L/s.
    const CliRun tooSmall = Run({"pipe-size", "--flow", "20", "--material", "供应商PE管", "--diameter", "50"});
    EXPECT_EQ(tooSmall.code, 1);
    EXPECT_TRUE(Has(tooSmall.err, "管径太小，超出流速限制：金属管10m/s;非金属管5m/s")) << tooSmall.err;
}

TEST_F(CatalogueCommandTest, PipeSizeRefusesBadInput)
{
    struct Case
    {
        std::vector<std::string> args;
        int code;
        const char* err;
    } cases[] = {
        {{"--flow", "0", "--material", "3", "--slope", "10"}, 2, "出错：[雨水流量]数值有误，请检查！"},
        {{"--flow", "abc", "--material", "3", "--slope", "10"}, 2, "[雨水流量]"},
        {{"--flow", "10", "--material", "3", "--slope", "-5"}, 2, "出错：[管道坡度]数值有误，请检查！"},
        {{"--flow", "10", "--material", "3", "--diameter", "nan"}, 2, "[雨水管径]"},
        {{"--flow", "10", "--material", "3", "--diameter", "111"}, 2, "没有管径111"},
        {{"--flow", "10", "--material", "3"}, 2, "--slope"},
        {{"--flow", "10", "--material", "3", "--slope", "5", "--diameter", "110"}, 2, "之一"},
        {{"--flow", "10", "--slope", "5"}, 2, "缺少 --material"},
        {{"--flow", "10", "--unit", "l/min", "--material", "3", "--slope", "5"}, 2, "--unit"},
        {{"--flow", "10", "--material", "金管", "--slope", "5"}, 1, "没有管道材质“金管”"},
        {{"--flow", "1000", "--material", "3", "--slope", "1"}, 1, "坡度太小，没有相应的管径"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"pipe-size"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, c.code) << c.err << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, c.err)) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CatalogueCommandTest, PipeSizeJson)
{
    const CliRun run =
        RunJson({"pipe-size", "--flow", "10", "--material", "3", "--slope", "10", "--by-inner", "--json"});
    EXPECT_TRUE(Has(run.out, "\"diameter\": \"dn125\"")) << run.out;
    EXPECT_TRUE(Has(run.out, "\"calcDiameter\": 118.6")) << run.out;
    EXPECT_TRUE(Has(run.out, "\"known\": \"slope\"")) << run.out;
}
