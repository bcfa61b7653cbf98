// The catalogue subcommands on the command tests' catalogue: provinces, cities, formulas and pipes, the matching
// of typed names, and the user's custom formula and pipe files in the application folder.
#include "CliCatalogueFixture.h"

TEST_F(CatalogueCommandTest, ProvincesListsTheShippedProvincesAndSearchesByInitials)
{
    const CliRun all = Run({"provinces"});
    ASSERT_EQ(all.code, 0) << all.err;
    EXPECT_TRUE(HasLine(all.out, "北京"));
    EXPECT_TRUE(HasLine(all.out, "上海"));
    EXPECT_TRUE(HasLine(all.out, "重庆"));

    // Typed initials narrow the list as in the picker: "sh" is the key SH, which only 上海 has.
    const CliRun sh = Run({"provinces", "--search", "sh"});
    ASSERT_EQ(sh.code, 0) << sh.err;
    EXPECT_TRUE(HasLine(sh.out, "上海"));
    EXPECT_FALSE(HasLine(sh.out, "北京"));
    // 重庆 is indexed under CQ, not under the ZQ the table would give.
    EXPECT_TRUE(HasLine(Run({"provinces", "--search", "cq"}).out, "重庆"));
    EXPECT_EQ(Run({"provinces", "--search", "zq"}).out, "");
    // A Chinese character searches by its initial: 北 is B.
    EXPECT_TRUE(HasLine(Run({"provinces", "--search", "北"}).out, "北京"));
}

TEST_F(CatalogueCommandTest, ProvincesJsonCarriesNamesAndInitials)
{
    const CliRun run = RunJson({"provinces", "--search", "bj", "--json"});
    EXPECT_TRUE(Has(run.out, "\"searchKey\": \"BJ\""));
    EXPECT_TRUE(Has(run.out, "\"name\": \"北京\""));
    EXPECT_TRUE(Has(run.out, "\"initials\": \"BJ\""));
}

TEST_F(CatalogueCommandTest, CitiesListsVisibleCitiesOfTheProvince)
{
    const CliRun run = Run({"cities", "北京"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(HasLine(run.out, "北京Ⅰ区"));
    EXPECT_TRUE(HasLine(run.out, "北京Ⅱ区"));
    EXPECT_FALSE(HasLine(run.out, "北京")); // its only formula is hidden in the catalogue

    const CliRun json = RunJson({"cities", "广东", "--json"});
    EXPECT_TRUE(Has(json.out, "\"province\": \"广东\""));
    EXPECT_TRUE(Has(json.out, "\"name\": \"广州中心城区\""));
}

TEST_F(CatalogueCommandTest, FormulasOfAListedCity)
{
    const CliRun run = Run({"formulas", "上海", "上海"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(HasLine(run.out, "[上海-上海] 共包括1个公式")); // the second one is hidden
    EXPECT_TRUE(Has(run.out, "公式一 全市（DB31/T 1043-2017）\n"));
    EXPECT_TRUE(Has(run.out, "编号：9001  类型：0x1111"));
    // The display text of the catalogue row 9001: A1 1600, C 0.846, b 7.0, n 0.656.
    EXPECT_TRUE(Has(run.out, "q=1600(1+0.846lgP)/(t+7.0)^0.656 (L/s.ha)"));
    EXPECT_FALSE(Has(run.out, "自动选择方式"));
}

TEST_F(CatalogueCommandTest, FormulasOfAnAutomaticChoiceCity)
{
    const CliRun run = Run({"formulas", "北京", "北京Ⅰ区"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(HasLine(run.out, "[北京-北京Ⅰ区] 共包括2个公式 [按P-t自动选择]"));
    EXPECT_TRUE(Has(run.out, "自动选择方式：2 "));
    EXPECT_TRUE(Has(run.out, "条件：P≥2|P≤100|T≤5"));
    EXPECT_TRUE(Has(run.out, "条件：P≥2|P≤100|T>5"));
    EXPECT_EQ(Lines(run.out).back(), "临时（按P、t自动选择）");

    const CliRun json = RunJson({"formulas", "北京", "北京Ⅰ区", "--json"});
    EXPECT_TRUE(Has(json.out, "\"calcType\": 2"));
    EXPECT_TRUE(Has(json.out, "\"text\": \"公式二 Ⅰ区 t>5min（P=2～100年）\""));
    EXPECT_TRUE(Has(json.out, "\"id\": \"1002\""));
    EXPECT_TRUE(Has(json.out, "\"type\": \"0x1111\""));
    EXPECT_TRUE(Has(json.out, "\"conditions\": \"P≥2|P≤100|T>5\""));
    EXPECT_TRUE(Has(json.out, "\"text\": \"临时\""));
}

TEST_F(CatalogueCommandTest, FormulasMainOnlyNarrowsOrIsSwitchedOff)
{
    // 广州中心城区 (conditions) has a general formula: only it stays, the automatic entry goes.
    const CliRun narrowed = Run({"formulas", "广东", "广州中心城区", "--main-only"});
    ASSERT_EQ(narrowed.code, 0) << narrowed.err;
    EXPECT_TRUE(Has(narrowed.out, "公式三 总公式"));
    EXPECT_FALSE(Has(narrowed.out, "公式一 "));
    EXPECT_FALSE(Has(narrowed.out, "临时"));

    // The interpolated city has none: the option is switched off with the window's warning.
    const CliRun off = Run({"formulas", "广东", "广州中心城区(单一重现期)", "--main-only", "--json"});
    ASSERT_EQ(off.code, 0) << off.err;
    EXPECT_TRUE(Has(off.out, "\"mainFormulaOnly\": false"));
    EXPECT_TRUE(Has(off.out, "不包含总公式!\\n总公式优先选项已取消！"));
    EXPECT_TRUE(Has(off.out, "\"text\": \"临时\""));
    EXPECT_TRUE(Has(off.err, "注意："));
}

TEST_F(CatalogueCommandTest, PipesListsTheMaterialsWithTheirData)
{
    const CliRun run = Run({"pipes"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "PVC-U建筑排水管（GB/T 5836.1）\n"));
    EXPECT_TRUE(Has(run.out, "公称直径：75|90|110|125|160|200|250|315"));

    const CliRun json = RunJson({"pipes", "--json"});
    EXPECT_TRUE(Has(json.out, "\"index\": 0"));
    EXPECT_TRUE(Has(json.out, "\"category\": \"塑料管\""));
    EXPECT_TRUE(Has(json.out, "\"roughness\": 0.009"));
}

TEST_F(CatalogueCommandTest, UsageErrorsExitWithTwo)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"cities"}, "需要一个省份"},
        {{"formulas", "北京"}, "需要省份和城市"},
        {{"provinces", "北京"}, "不需要其他参数"},
        {{"provinces", "--search"}, "缺少数值"},
        {{"pipes", "--bogus"}, "未知选项"},
        {{"intensity", "北京", "北京Ⅰ区", "-P", "3"}, "-t"},
        {{"calc", "上海", "上海"}, "--mode"},
    };
    for (const auto& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.code, 2) << c.args[0];
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
        EXPECT_TRUE(Has(run.err, "用法: ombrix-cli " + c.args[0])) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CatalogueCommandTest, UnknownNamesListWhatThereIs)
{
    const CliRun province = Run({"cities", "火星"});
    EXPECT_EQ(province.code, 1);
    EXPECT_TRUE(Has(province.err, "没有省份“火星”"));
    EXPECT_TRUE(Has(province.err, "北京")); // the choices
    EXPECT_TRUE(Has(province.err, "ombrix-cli provinces"));

    const CliRun city = Run({"formulas", "北京", "北京Ⅲ区"});
    EXPECT_EQ(city.code, 1);
    EXPECT_TRUE(Has(city.err, "北京没有城市“北京Ⅲ区”"));
    EXPECT_TRUE(Has(city.err, "北京Ⅰ区、北京Ⅱ区"));

    // A city of another province is not found under this one; a blank name matches nothing.
    EXPECT_EQ(Run({"formulas", "北京", "上海"}).code, 1);
    EXPECT_EQ(Run({"cities", "  "}).code, 1);
    // Blanks around a typed name do not count, as for the picker's trimmed names.
    EXPECT_EQ(Run({"cities", " 北京 "}).code, 0);
}

TEST_F(CatalogueCommandTest, CustomFormulaFileAddsAProvinceMatchedWithoutCase)
{
    // Fields: id | province | city | type (0x1111 = 4369: q in L/s·ha, style one, lg) | a1 | c | a1c | b | n
    WriteGbkFile("自定义暴雨强度公式.txt", {"// 自定义公式", "50001|测试省|Test市|4369|2000|0.8|0|10|0.7"});

    EXPECT_TRUE(HasLine(Run({"provinces"}).out, "测试省"));
    EXPECT_TRUE(HasLine(Run({"provinces", "--search", "cs"}).out, "测试省"));
    EXPECT_EQ(Run({"cities", "测试省"}).out, "Test市\n");

    // Latin letters match without regard to case, as the window restores its saved city.
    const CliRun formulas = Run({"formulas", "测试省", "TEST市"});
    ASSERT_EQ(formulas.code, 0) << formulas.err;
    EXPECT_TRUE(HasLine(formulas.out, "[测试省-Test市] 共包括1个公式"));
    EXPECT_TRUE(HasLine(formulas.out, "公式一 自定义"));
    EXPECT_TRUE(Has(formulas.out, "q=2000(1+0.8lgP)/(t+10)^0.7 (L/s.ha)"));

    // q = 2000(1 + 0.8·lg 2)/(10 + 10)^0.7 = 304.80296… L/s·ha, worked out by hand from the line above.
    const CliRun intensity = Run({"intensity", "测试省", "test市", "-P", "2", "-t", "10"});
    ASSERT_EQ(intensity.code, 0) << intensity.err;
    EXPECT_TRUE(Has(intensity.out, "暴雨强度 q = 304.803(L/s.ha)"));
}

TEST_F(CatalogueCommandTest, CustomFormulaReplacesAShippedOne)
{
    WriteGbkFile("自定义暴雨强度公式.txt", {"9001|上海|上海|4369|1700|0.8|0|8|0.65"});
    const CliRun run = Run({"formulas", "上海", "上海", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "\"text\": \"公式一 自定义\""));
    EXPECT_TRUE(Has(run.out, "\"display\": \"q=1700(1+0.8lgP)/(t+8)^0.65 (L/s.ha)\""));
    EXPECT_FALSE(Has(run.out, "DB31/T 1043-2017"));
}

TEST_F(CatalogueCommandTest, BrokenCustomFormulaFileIsAnErrorNamingTheLine)
{
    WriteGbkFile("自定义暴雨强度公式.txt", {"// 注释", "50001"}); // a formula line without a province
    const CliRun run = Run({"provinces"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(Has(run.err, "第2行")) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(CatalogueCommandTest, CustomPipeFileAddsAMaterialAtTheEnd)
{
    WriteGbkFile("自定义管道.ini", {"[测试管]", "Diamter=100|150|200", "InnerDiamter=98|147|196", "Prefix=De",
                                    "CrudeRadio=0.011", "PipeType=塑料管"});
    const CliRun run = Run({"pipes"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 4u);
    // The last material block: custom-only materials follow the catalogue's and have no category.
    EXPECT_TRUE(Has(lines[lines.size() - 4], "  测试管"));
    EXPECT_TRUE(Has(lines[lines.size() - 3], "类别：（无）  粗糙系数 n = 0.011  管径前缀：De"));
    EXPECT_EQ(lines[lines.size() - 2], "      公称直径：100|150|200");

    // The outdoor estimate sizes with it.
    const CliRun calc = Run({"calc", "上海", "上海", "--mode", "3", "--pipe", "测试管"});
    ASSERT_EQ(calc.code, 0) << calc.err;
    EXPECT_TRUE(Has(calc.out, "管道材质 = 测试管"));
    EXPECT_TRUE(Has(calc.out, "最小管径 = De"));
}
