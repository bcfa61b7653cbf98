// The intensity and calc subcommands on the command tests' catalogue: how the formula is chosen, the window's
// defaults per mode, the calculation text, the input checks and the JSON record.
#include "CliCatalogue.h"
#include "CliCatalogueFixture.h"

namespace {

/// The pipe materials in picker order, read through the command line's own catalogue.
std::vector<std::string> MaterialNames(const std::string& appDir)
{
    std::ostringstream out, err;
    ombrix::cli::CliContext context{appDir, out, err, OMBRIX_CLI_TEST_CATALOGUE};
    ombrix::cli::CliCatalogue catalogue(context);
    return catalogue.Catalogue().Pipes().MaterialNames();
}

} // namespace

// Expected intensities are worked out by hand from the catalogue rows (storm.csv) with
// q = A1(1 + C·lg P)/(t + b)^n.
TEST_F(CatalogueCommandTest, IntensitySaysHowTheFormulaWasChosen)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* q;       // rounded to 3 decimals
        const char* formula; // the display text of the formula used
        const char* how;
    } cases[] = {
        // 北京Ⅱ区, t > 5: row 1004, 1602(1+1.037·lg3)/(10+11.593)^0.681 = 295.50928
        {{"北京", "北京Ⅱ区", "-P", "3", "-t", "10"},
         "295.509",
         "q=1602(1+1.037lgP)/(t+11.593)^0.681 (L/s.ha)",
         "选择方式：按条件选择（公式二 Ⅱ区 t>5min（P=2～100年））"},
        // t = 5 holds T≤5: row 1003, 591(1+0.893·lg3)/(5+1.859)^0.436 = 364.01426
        {{"北京", "北京Ⅱ区", "-P", "3", "-t", "5"},
         "364.014",
         "q=591(1+0.893lgP)/(t+1.859)^0.436 (L/s.ha)",
         "选择方式：按条件选择（公式一 Ⅱ区 t≤5min（P=2～100年））"},
        // P = 4 lies between the rows for P = 3 and 5: a1 = (12682.648 + 14788.685)/2, b = 29.84,
        // n = 0.929; 13735.6665/(10+29.84)^0.929 = 447.87114
        {{"广东", "广州中心城区(单一重现期)", "-P", "4", "-t", "10"},
         "447.871",
         "q=13735.6665/(t+29.84)^0.929 (L/s.ha)",
         "选择方式：插值法（插值法公式 P=4）"},
        // No automatic choice: the first listed formula, row 9001, 1600(1+0.846·lg5)/(5+7)^0.656 = 498.81208
        {{"上海", "上海", "-P", "5", "-t", "5"},
         "498.812",
         "q=1600(1+0.846lgP)/(t+7.0)^0.656 (L/s.ha)",
         "选择方式：所选公式（公式一 全市（DB31/T 1043-2017））"},
        // --formula on an automatic-choice city: the general formula as "总公式优先" uses it, row 19003,
        // 13290.6(1+0.607·lg3)/(10+39.12)^0.956 = 414.15335
        {{"广东", "广州中心城区", "-P", "3", "-t", "10", "--formula", "3"},
         "414.153",
         "q=13290.6(1+0.607lgP)/(t+39.12)^0.956 (L/s.ha)",
         "选择方式：所选公式（公式三 总公式（1≤P≤100年））"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"intensity"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Run(args);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(Has(run.out, std::string("暴雨强度 q = ") + c.q + "(L/s.ha)")) << run.out;
        EXPECT_TRUE(HasLine(run.out, std::string("公式：") + c.formula)) << run.out;
        EXPECT_TRUE(HasLine(run.out, c.how)) << run.out;
    }
}

TEST_F(CatalogueCommandTest, IntensityJsonCarriesAllUnitsAndTheEvaluatedFormula)
{
    // 广州中心城区 at P = 3: the interval formula (1≤P<10), its parameters evaluated for P; the rain force
    // A(P) is multiplied by 167 in a1, so the formula gives q in L/s·ha.
    const CliRun run = RunJson({"intensity", "广东", "广州中心城区", "-P", "3", "-t", "10", "--json"});
    EXPECT_TRUE(Has(run.out, "\"choice\": \"condition\""));
    EXPECT_TRUE(Has(run.out, "\"formulaNumber\": 1"));
    EXPECT_TRUE(Has(run.out, "\"calcType\": 2"));
    EXPECT_TRUE(Has(run.out, "\"formulaType\": \"0x1111\""));
    // 167 × (56.414 + 21.398·ln(3 − 0.509)) = 167 × 75.943617 = 12682.584; the evaluator's ln divides by
    // ln 2.71828 (its stored e), which makes 12682.58628 with five decimals, as the log writes it.
    EXPECT_TRUE(Has(run.out, "167A = 167*(56.414+21.398ln(P-0.509)) = 12682.58628\\n"));
    // The three units of one intensity: L/s·ha × 60/10000 = mm/min and mm/min × 60 = mm/h.
    EXPECT_TRUE(Has(run.out, "\"qMmMin\": "));
    EXPECT_TRUE(Has(run.out, "\"qMmH\": "));
    EXPECT_TRUE(Has(run.out, "\"display\": \"q=12682.58628/(t+28.36873)^0.92974 (L/s.ha)\""));
}

TEST_F(CatalogueCommandTest, IntensityErrors)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        // The window's field checks and their message.
        {{"上海", "上海", "-P", "0", "-t", "10"}, "出错：[重现期P]数值有误，请检查！\n"},
        {{"上海", "上海", "-P", "abc", "-t", "10"}, "出错：[重现期P]数值有误，请检查！\n"},
        {{"上海", "上海", "-P", "5", "-t", "1e2"}, "出错：[降雨历时t(分钟)：]数值有误，请检查！\n"},
        // All conditions of 广州中心城区 ask P ≥ 1.
        {{"广东", "广州中心城区", "-P", "0.5", "-t", "10"}, "广东-广州中心城区：P=0.5年、t=10分钟没有对应的公式\n"},
        {{"上海", "上海", "-P", "5", "-t", "10", "--formula", "2"}, "上海-上海 没有公式2。可选：公式一 全市"},
        {{"上海", "上海", "-P", "5", "-t", "10", "--formula", "0"}, "选项 --formula 的数值有误: 0"},
        {{"上海", "上海", "-P", "5", "-t", "10", "--formula", "x"}, "选项 --formula 的数值有误: x"},
        // The interval formula needs the automatic choice to evaluate its parameters.
        {{"广东", "广州中心城区", "-P", "5", "-t", "10", "--formula", "1"},
         "只能指定“总公式优先，取消自动选择”所列的公式：公式三"},
        {{"广东", "广州中心城区(单一重现期)", "-P", "5", "-t", "10", "--formula", "1"}, "不包含总公式"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"intensity"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, 1) << run.out;
        EXPECT_TRUE(Has(run.err, c.err)) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CatalogueCommandTest, CalcModeTwoWritesHangingRiserAndOutletBlocks)
{
    const CliRun run = Run({"calc", "上海", "上海", "--mode", "2", "-F", "1200"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(Has(run.out, "\r")); // CR LF became "\n"
    EXPECT_TRUE(Has(run.out, "计算过程：\n暴雨强度公式：\n"));
    // q = 498.81208 at P = 5, t = 5 (row 9001, see above); Q = 498.812·1200/10000 = 59.857 L/s
    EXPECT_TRUE(Has(run.out, "      = 1*1*498.812*1200/10000 = 59.86(L/s)\n"));
    EXPECT_TRUE(Has(run.out, "[悬吊管计算(充满度0.8)]\n  最小管径 = "));
    EXPECT_TRUE(Has(run.out, "[立管计算]\n  最小管径 = "));
    EXPECT_TRUE(Has(run.out, "[排出管计算(充满度1.0)]\n  最小管径 = "));
    EXPECT_TRUE(Has(run.out, "悬吊管坡度 = 10‰"));
}

TEST_F(CatalogueCommandTest, CalcUsesTheWindowsDefaultsOfEachMode)
{
    const std::vector<std::string> materials = MaterialNames(AppDir());
    ASSERT_GE(materials.size(), 8u);

    const CliRun roof = Run({"calc", "上海", "上海", "--mode", "1"});
    ASSERT_EQ(roof.code, 0) << roof.err;
    EXPECT_TRUE(Has(roof.out, "重现期 P = 5年"));
    EXPECT_TRUE(Has(roof.out, "降雨历时 t = 5分钟"));
    EXPECT_TRUE(Has(roof.out, "汇水面积 F = 500m2 "));
    EXPECT_TRUE(Has(roof.out, "综合径流系数ψ = 1 "));
    EXPECT_TRUE(Has(roof.out, "排出管坡度 = 10‰"));
    EXPECT_TRUE(Has(roof.out, "管道材质 = " + materials[3] + "\n"));
    EXPECT_TRUE(Has(roof.out, "流量校正系数 k = 1"));
    EXPECT_FALSE(Has(roof.out, "悬吊管"));
    EXPECT_TRUE(Has(roof.out, "[排出管计算(充满度1.0)]"));

    const CliRun estimate = Run({"calc", "上海", "上海", "--mode", "3"});
    ASSERT_EQ(estimate.code, 0) << estimate.err;
    EXPECT_TRUE(Has(estimate.out, "重现期 P = 3年"));
    EXPECT_TRUE(Has(estimate.out, "降雨历时 t = 20分钟"));
    EXPECT_TRUE(Has(estimate.out, "综合径流系数ψ = 0.65 "));
    EXPECT_TRUE(Has(estimate.out, "管道坡度 = 3‰"));
    EXPECT_TRUE(Has(estimate.out, "管道材质 = " + materials[7] + "\n"));
    EXPECT_FALSE(Has(estimate.out, "流量校正系数"));
    EXPECT_FALSE(Has(estimate.out, "[立管计算]"));
    EXPECT_TRUE(Has(estimate.out, "[管道计算(充满度1.0)]"));
}

TEST_F(CatalogueCommandTest, CalcOptionsReachTheCalculation)
{
    const std::vector<std::string> materials = MaterialNames(AppDir());
    ASSERT_GE(materials.size(), 1u);
    const CliRun run = Run({"calc",  "上海", "上海", "--mode", "1",       "-P", "10", "-t", "15",     "-F", "800",
                            "--psi", "0.9",  "-k",   "1.5",    "--slope", "5",  "-n", "2",  "--pipe", "0",  "--inner"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "重现期 P = 10年"));
    EXPECT_TRUE(Has(run.out, "降雨历时 t = 15分钟"));
    EXPECT_TRUE(Has(run.out, "汇水面积 F = 800m2 "));
    EXPECT_TRUE(Has(run.out, "综合径流系数ψ = 0.9 "));
    EXPECT_TRUE(Has(run.out, "流量校正系数 k = 1.5"));
    EXPECT_TRUE(Has(run.out, "排出管坡度 = 5‰"));
    EXPECT_TRUE(Has(run.out, "管道数量 n = 2"));
    EXPECT_TRUE(Has(run.out, "按内径计算 = 是"));
    EXPECT_TRUE(Has(run.out, "管道材质 = " + materials[0] + "\n"));

    // A material by name, Latin letters without regard to case.
    const CliRun byName = Run({"calc", "上海", "上海", "--mode", "1", "--pipe", "pvc-u建筑排水管（gb/t 5836.1）"});
    ASSERT_EQ(byName.code, 0) << byName.err;
    EXPECT_TRUE(Has(byName.out, "管道材质 = PVC-U建筑排水管（GB/T 5836.1）\n"));
}

TEST_F(CatalogueCommandTest, CalcErrors)
{
    struct Case
    {
        std::vector<std::string> args;
        int code;
        const char* err;
    } cases[] = {
        {{"--mode", "1", "-F", "abc"}, 1, "出错：[汇水面积F]数值有误，请检查！\n"},
        {{"--mode", "1", "-F", "-500"}, 1, "出错：[汇水面积F]数值有误，请检查！\n"},
        {{"--mode", "2", "--hang-slope", "1,5"}, 1, "出错：[悬吊管坡度]数值有误，请检查！\n"},
        {{"--mode", "3", "--slope", ""}, 1, "出错：[管道坡度(‰)]数值有误，请检查！\n"},
        // The flow is shared among whole pipes, at least one.
        {{"--mode", "1", "-n", "0"}, 1, "出错：[管道数量]数值有误，请检查！\n"},
        {{"--mode", "1", "-n", "1.5"}, 1, "出错：[管道数量]数值有误，请检查！\n"},
        {{"--mode", "1", "--pipe", "99"}, 1, "没有管道材质“99”"},
        {{"--mode", "1", "--pipe", "金管"}, 1, "可选（序号或名称）"},
        {{"--mode", "4"}, 2, "--mode 只能是 1"},
        {{"--mode", "x"}, 2, "--mode 只能是 1"},
        // Values a mode does not read would be dropped silently.
        {{"--mode", "3", "-k", "1.2"}, 2, "-k 只用于 --mode 1 和 2"},
        {{"--mode", "1", "--hang-slope", "5"}, 2, "--hang-slope 只用于 --mode 2"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"calc", "上海", "上海"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, c.code) << c.err;
        EXPECT_TRUE(Has(run.err, c.err)) << run.err;
        EXPECT_EQ(run.out, "") << c.err;
    }
}

TEST_F(CatalogueCommandTest, CalcWithAPipeNoDiameterCarriesShowsTheTextAndFails)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* unsized;
    } cases[] = {
        {{"--mode", "1", "-F", "3000", "--slope", "0"}, "出错：排出管未能选出管径"},
        {{"--mode", "2", "-F", "30000", "-n", "2"}, "出错：悬吊管、立管、排出管未能选出管径"},
        {{"--mode", "3", "-F", "1000000", "--json"}, "出错：管道未能选出管径"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"calc", "上海", "上海"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, 1) << c.unsized;
        EXPECT_TRUE(Has(run.err, c.unsized)) << run.err;
        // The calculation text is still written, with its "×" lines.
        EXPECT_TRUE(Has(run.out, "× 雨水流量超出")) << run.out;
    }
    const CliRun sized = Run({"calc", "上海", "上海", "--mode", "2", "-F", "2000", "-n", "2"});
    EXPECT_EQ(sized.code, 0) << sized.err;
    EXPECT_EQ(sized.err, "");
}

TEST_F(CatalogueCommandTest, CalcJsonHoldsTheRecordAndTheText)
{
    const CliRun run = RunJson({"calc", "上海", "上海", "--mode", "2", "-F", "1200", "--json"});
    EXPECT_TRUE(Has(run.out, "\"mode\": 2"));
    EXPECT_TRUE(Has(run.out, "\"Province\": \"上海\""));
    EXPECT_TRUE(Has(run.out, "\"A_汇水面积\": 1200"));
    EXPECT_TRUE(Has(run.out, "\"A_悬吊管坡度\": 10"));
    EXPECT_TRUE(Has(run.out, "\"A_横管状态\": true"));
    EXPECT_TRUE(Has(run.out, "\"A_悬吊管状态\": true"));
    EXPECT_TRUE(Has(run.out, "\"A_立管管径\": \"dn"));
    EXPECT_TRUE(Has(run.out, "\"A_是复算\": false"));
    EXPECT_TRUE(Has(run.out, "\"choice\": \"listed\""));
    EXPECT_TRUE(Has(run.out, "\"text\": \"计算过程：\\n暴雨强度公式：\\n"));
    // Every field of the record, by its name.
    for (const char* field : {"City",
                              "A_重现期",
                              "A_降雨历时",
                              "A_地面集水时间t1",
                              "A_流量校正系数",
                              "A_综合径流系数",
                              "A_管道数量",
                              "A_管道材质",
                              "A_按内径计算",
                              "A_暴雨强度_LSha",
                              "A_暴雨强度_MmMin",
                              "A_暴雨强度_MmH",
                              "A_单位雨水流量_ls",
                              "A_单位雨水流量_m3s",
                              "A_单位雨水流量_m3h",
                              "A_总雨水流量_ls",
                              "A_总雨水流量_m3s",
                              "A_总雨水流量_m3h",
                              "A_雨水流量_ls",
                              "A_雨水流量_m3s",
                              "A_雨水流量_m3h",
                              "A_横管坡度",
                              "A_横管流速_ms",
                              "A_横管排水能力_ls",
                              "A_横管排水能力_m3s",
                              "A_横管排水能力_m3h",
                              "A_横管管径",
                              "A_横管计算管径",
                              "A_横管管径前缀",
                              "A_悬吊管流速_ms",
                              "A_悬吊管排水能力_ls",
                              "A_悬吊管排水能力_m3s",
                              "A_悬吊管排水能力_m3h",
                              "A_悬吊管管径",
                              "A_悬吊管计算管径",
                              "A_悬吊管管径前缀",
                              "A_立管排水能力_ls"})
        EXPECT_TRUE(Has(run.out, std::string("\"") + field + "\": ")) << field;
}

TEST_F(CatalogueCommandTest, CalcOnAnAutomaticChoiceCityChoosesByPAndT)
{
    // 北京Ⅰ区 with t = 5 takes its T≤5 formula (row 1001): 1558(1+0.955·lg5)/(5+5.551)^0.835 = 363.23474
    const CliRun run = Run({"calc", "北京", "北京Ⅰ区", "--mode", "1"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "q=1558(1+0.955lgP)/(t+5.551)^0.835 (L/s.ha)"));
    EXPECT_TRUE(Has(run.out, "适用条件：Ⅰ区 t≤5min（P=2～100年）"));
    EXPECT_TRUE(Has(run.out, "暴雨强度 q = 363.235(L/S.ha)"));
}

TEST_F(CatalogueCommandTest, AnIntensityThatIsNoPositiveNumberStopsEveryCommand)
{
    // A sign typed into a1 ("0-2011") gives q = -403.594 at P = 5, t = 10: no pipe may be sized for the
    // negative flow, and the message names the formula, P and t.
    WriteGbkFile("自定义暴雨强度公式.txt", {"50001|测试省|测试市|4369|0-2011|0.811||8|0.711"});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"intensity", "测试省", "测试市", "-P", "5", "-t", "10"},
          std::vector<std::string>{"calc", "测试省", "测试市", "--mode", "3", "-P", "5", "-t", "10"}}) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, 1) << run.out;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Has(run.err, "公式“q=0-2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)”在重现期P=5年、降雨历时t=10分钟时"
                                 "算出的暴雨强度为-403.594"))
            << run.err;
    }
}
