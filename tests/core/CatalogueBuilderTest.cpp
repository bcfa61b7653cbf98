// The catalogue builder: its checks of the CSV files, the catalogue check on the database it builds, and
// the database it writes.
#include "CatalogueTestSupport.h"

#include "CatalogueSource.h"
#include "Error.h"
#include "catalogue/FormulaDatabase.h"
#include "storage/Database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

using namespace ombrix;
using namespace ombrix::catalogue_builder;
using ombrix::test::ScratchFolder;
using testing::HasSubstr;

namespace {

const std::string StormHeader = "id,province,city,type,a1,c,a1c,b,n,area,source,title,condition,hide,prior\n";
const std::string AutoCityHeader = "city,province,calc_type,autocityid\n";
const std::string SubstormHeader = "autocityid,repeatyear,stormtime,type,storm\n";
const std::string PipeHeader = "PipeName,PipeType,Diamter,InnerDiamter,Prefix,CrudeRadio\n";
const std::string RiserHeader = "pipename,diameter,pre,flow\n";

// Beijing zone I as one automatic city (t ≤ 5 and t > 5 pieces, DB11/T 969-2016) and Shanghai
// (DB31/T 1043-2017) as a city the user picks from.
const std::string BeijingShort = "1001,北京,北京Ⅰ区,0x1111,1558,0.955,,5.551,0.835,北京,标准,t≤5,T≤5,,1\n";
const std::string BeijingLong = "1002,北京,北京Ⅰ区,0x1111,2719,0.96,,11.591,0.902,北京,标准,t>5,T>5,,2\n";
const std::string Shanghai = "9001,上海,上海,0x1111,1600,0.846,,7,0.656,上海,标准,全市,,,1\n";

/// storm.csv of the valid catalogue with `row` in place of its Shanghai row, on line 4.
std::string StormWith(const std::string& row)
{
    return StormHeader + BeijingShort + BeijingLong + row;
}

/// A small catalogue that passes every check; each case replaces one of its files.
std::map<std::string, std::string> ValidCatalogue()
{
    return {
        {"storm.csv", StormHeader + BeijingShort + BeijingLong + Shanghai},
        {"autocity.csv", AutoCityHeader + "北京Ⅰ区,北京,2,1\n"},
        {"substorm.csv", SubstormHeader + "1,2,10,0x20,1.5\n"},
        {"options.csv", "value\n2.10\n2026-01-15\n"},
        {"pipe.csv", PipeHeader + "PVC-U管,塑料管,75|110|160,70.4|103.6|152,dn,0.009\n"},
        {"Table_G.csv", RiserHeader + "塑料管,110×3.2,dn,12.8\n"},
    };
}

void WriteCatalogue(const ScratchFolder& folder, const std::map<std::string, std::string>& files)
{
    for (const auto& [name, text] : files)
        ombrix::test::WriteFile(folder.Path() / name, text);
}

} // namespace

TEST(CatalogueBuilder, AcceptsTheValidCatalogueAndTheTestCatalogue)
{
    ScratchFolder folder;
    WriteCatalogue(folder, ValidCatalogue());
    const CatalogueSource source = ReadCatalogueSource(folder.Path());
    EXPECT_EQ(source.storm.size(), 3u);
    EXPECT_EQ(source.storm[0].type, 0x1111);
    EXPECT_EQ(source.storm[0].condition, "T≤5");
    EXPECT_EQ(source.substorm.at(0).type, 0x20);
    EXPECT_NO_THROW(ReadCatalogueSource(OMBRIX_TEST_DATA_DIR "/catalogue"));
}

TEST(CatalogueBuilder, ReportsEachFaultAsFileLineReason)
{
    struct Case
    {
        const char* file;
        std::string text;
        int line;
        const char* reason;              // the reason starts with this text
        const char* errorFile = nullptr; // where the fault is found, when not in `file`
    } cases[] = {
        // Reading the files.
        {"storm.csv", StormHeader + BeijingShort + "1002,北京,\"北京Ⅰ区,0x1111\n", 3, "a quoted field is not closed"},
        {"storm.csv", StormHeader + BeijingShort + "1002,北京,北京\"Ⅰ区,0x1111,1,1,,1,1,a,s,t,,,1\n", 3,
         "a quote inside an unquoted field"},
        {"storm.csv", StormHeader + BeijingShort + "1002,北京,\"北京\"x,0x1111,1,1,,1,1,a,s,t,,,1\n", 3,
         "text after the closing quote"},
        {"storm.csv", StormHeader + BeijingShort + "1002,北京,北京Ⅰ区,0x1111,2719\n", 3,
         "5 fields, the header names 15 columns"},
        {"storm.csv", StormHeader + BeijingShort + "1002,北京,北\xE4\xBA京\n", 3, "the text is not UTF-8"},
        {"storm.csv", "id,province,city,type,a1,c,a1c,b,n,area,source,title,condition,hide\n", 1,
         "column prior is missing"},
        {"storm.csv", "id,province,city,type,a1,c,a1c,b,n,area,source,title,condition,hide,prior,note\n", 1,
         "unknown column note"},
        {"storm.csv", "id,id,city\n", 1, "column id is named twice"},
        {"storm.csv", "", 1, "the header line is missing"},
        // storm.csv fields.
        {"storm.csv",
         StormHeader + BeijingShort + BeijingLong + Shanghai + "1001,上海,上海,0x1111,1,1,,1,1,a,s,t,,,1\n", 5,
         "id: 1001 is already used on line 2"},
        {"storm.csv", StormWith("50000,上海,上海,0x1111,1600,0.846,,7,0.656,上海,标准,全市,,,1\n"), 4,
         "id: '50000' is not a formula number"},
        {"storm.csv", StormWith("0123,上海,上海,0x1111,1600,0.846,,7,0.656,上海,标准,全市,,,1\n"), 4,
         "id: '0123' is not a formula number"},
        {"storm.csv", StormWith("-12,上海,上海,0x1111,1600,0.846,,7,0.656,上海,标准,全市,,,1\n"), 4,
         "id: '-12' is not a formula number"},
        {"storm.csv", StormWith("9001,上海 ,上海,0x1111,1600,0.846,,7,0.656,上海,标准,全市,,,1\n"), 4,
         "province: '上海 ' has leading or trailing blanks"},
        {"storm.csv", StormWith("9001,上海,上海,0x11G1,1600,0.846,,7,0.656,上海,标准,全市,,,1\n"), 4,
         "type: '0x11G1' is not a type word"},
        {"storm.csv", StormWith("9001,上海,上海,0x1112,1600,0.846,,7,0.656,上海,标准,全市,,,1\n"), 4,
         "type: 0x1112: q goes with L/s·ha"},
        {"storm.csv", StormWith("9001,上海,上海,0x1311,1600,0.846,,7,0.656,上海,标准,全市,,,1\n"), 4,
         "type: 0x1311: the style group must be"},
        {"storm.csv", StormWith("9001,上海,上海,0x0111,1600,0.846,,7,0.656,上海,标准,全市,,,1\n"), 4,
         "type: 0x111: the logarithm group must be"},
        {"storm.csv", StormWith("9001,上海,上海,0x1111,1600,,,7,0.656,上海,标准,全市,,,1\n"), 4,
         "c: is empty; write 0"},
        {"storm.csv", StormWith("9001,上海,上海,0x1211,1600,0.846,,7,0.656,上海,标准,全市,,,1\n"), 4,
         "a1c: is empty; write 0"},
        {"storm.csv", StormWith("9001,上海,上海,0x1111,1600,0.846,,7,0.656,,标准,全市,,,1\n"), 4, "area: is empty"},
        {"storm.csv", StormWith("9001,上海,上海,0x1111,1600,0.846,,7,0.656,上海,,全市,,,1\n"), 4, "source: is empty"},
        // Conditions as the program reads them: the number from the third character on.
        {"storm.csv", StormWith("9001,上海,上海,0x1111,1600,0.846,,7,0.656,上海,标准,全市,P>=2,,1\n"), 4,
         "condition: 适用条件“P>=2”有误：“=2”不是数值"},
        {"storm.csv", StormWith("9001,上海,上海,0x1111,1600,0.846,,7,0.656,上海,标准,全市,X≤5,,1\n"), 4,
         "condition: 'X≤5' compares neither P nor T"},
        {"storm.csv", StormWith("9001,上海,上海,0x1111,1600,0.846,,7,0.656,上海,标准,全市,P≥2|,,1\n"), 4,
         "condition: 适用条件“”有误"},
        {"storm.csv", StormWith("9001,上海,上海,0x1111,1600,0.846,,7,0.656,上海,标准,全市,,,first\n"), 4,
         "prior: 'first' is not a whole number"},
        // Tables that refer to each other.
        {"autocity.csv", AutoCityHeader + "北京Ⅰ区,北京,2,1\n北京Ⅱ区,北京,2,2\n", 3,
         "city: 北京/北京Ⅱ区 has no visible formula in storm.csv"},
        {"autocity.csv", AutoCityHeader + "北京Ⅰ区,北京,2,1\n北京Ⅰ区,北京,3,2\n", 3,
         "city: 北京/北京Ⅰ区 already has a row on line 2"},
        {"autocity.csv", AutoCityHeader + "北京Ⅰ区,北京,5,1\n", 2, "calc_type: '5' is not a whole number from 1 to 4"},
        {"substorm.csv", SubstormHeader + "1,2,10,0x20,1.5\n9,2,10,0x20,1.5\n", 3,
         "autocityid: 9 has no row in autocity.csv"},
        {"substorm.csv", SubstormHeader + "1,2,10,0x40,1.5\n", 2, "type: 0x40 is not a unit"},
        {"substorm.csv", SubstormHeader + "1,2,10,0x20,1.5\n1,2,10,0x10,250\n", 3,
         "autocityid: the same city, return period and duration as line 2"},
        {"substorm.csv", SubstormHeader + "1,2.5,10,0x20,1.5\n", 2, "repeatyear: '2.5' is not a whole number"},
        {"substorm.csv", SubstormHeader + "1,2,10,0x20,0\n", 2, "storm: '0' is not a positive number"},
        {"options.csv", "value\n2.09\n2026-01-15\n", 2, "value: '2.09' is not the program version 2.10"},
        {"options.csv", "value\n2.10\n", 2, "the catalogue date row (YYYY-MM-DD) is missing"},
        {"options.csv", "value\n", 1, "the version row and the catalogue date row are missing"},
        {"options.csv", "value\n2.10\n2026-02-30\n", 3, "value: '2026-02-30' is not a catalogue date"},
        {"options.csv", "value\n2.10\n2026-01-15\n2026-01-16\n", 4, "only two rows belong here"},
        {"pipe.csv", PipeHeader + "PVC-U管,塑料管,75|1l0|160,70.4|103.6|152,dn,0.009\n", 2,
         "Diamter: '1l0' is not a number"},
        {"pipe.csv", PipeHeader + "PVC-U管,塑料管,75|110|160,70.4||152,dn,0.009\n", 2,
         "InnerDiamter: '' is not a number"},
        {"pipe.csv", PipeHeader + "PVC-U管,塑料管,75,70.4,dn,0.009\nPVC-U管,塑料管,75,70.4,dn,0.009\n", 3,
         "PipeName: PVC-U管 is already listed on line 2"},
        {"pipe.csv", PipeHeader + "PVC-U管,塑料管,75,70.4,dn,n\n", 2, "CrudeRadio: 'n' is not a number"},
        {"pipe.csv", "pipename,PipeType,Diamter,InnerDiamter,Prefix,CrudeRadio\n", 1, "column PipeName is missing"},
        {"Table_G.csv", RiserHeader + "塑料管,110×3.2,dn,1O\n", 2, "flow: '1O' is not a number"},
        {"Table_G.csv", RiserHeader + "塑料管,,dn,12.8\n", 2, "diameter: is empty"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        auto files = ValidCatalogue();
        files[c.file] = c.text;
        WriteCatalogue(folder, files);
        try {
            ReadCatalogueSource(folder.Path());
            ADD_FAILURE() << "accepted: " << c.file << "\n" << c.text;
        } catch (const SourceError& e) {
            const std::string file = c.errorFile ? c.errorFile : c.file;
            EXPECT_EQ(e.FileName(), file) << e.what();
            EXPECT_EQ(e.Line(), c.line) << e.what();
            EXPECT_THAT(e.Reason(), testing::StartsWith(c.reason)) << e.what();
            const std::string located = file + ":" + std::to_string(c.line) + ": " + c.reason;
            EXPECT_THAT(e.what(), HasSubstr(located));
        }
    }
}

namespace {

/// Builds `files` into out.db over an earlier build. Returns the problems the catalogue check printed,
/// or "" when the database was built; either way no scratch file is left, and a refused build leaves
/// the earlier database as it was.
std::string BuildProblems(const std::map<std::string, std::string>& files)
{
    ScratchFolder folder;
    WriteCatalogue(folder, files);
    const auto output = folder.Path() / "out.db";
    ombrix::test::WriteFile(output, "the previous build");
    std::string problems;
    try {
        const CatalogueCheckReport report =
            WriteCatalogueDatabase(ReadCatalogueSource(folder.Path()), output, CatalogueKeyHex());
        EXPECT_TRUE(report.findings.empty());
        EXPECT_NE(ombrix::test::ReadFile(output), "the previous build");
    } catch (const CatalogueUnsound& e) {
        problems = e.what();
        EXPECT_FALSE(e.Report().findings.empty());
        EXPECT_EQ(ombrix::test::ReadFile(output), "the previous build");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.db.tmp"));
    return problems;
}

/// The valid catalogue with its Shanghai row replaced by `row` (a city the user picks from).
std::map<std::string, std::string> WithShanghai(const std::string& row)
{
    auto files = ValidCatalogue();
    files["storm.csv"] = StormWith(row);
    return files;
}

} // namespace

TEST(CatalogueBuilder, TheCatalogueCheckOnTheBuiltDatabaseDecidesWhetherItIsKept)
{
    auto pipes = ValidCatalogue();
    pipes["pipe.csv"] = PipeHeader + "PVC-U管,塑料管,75|160|110,70.4|152|103.6,dn,0.009\n";
    auto uneven = ValidCatalogue();
    uneven["pipe.csv"] = PipeHeader + "PVC-U管,塑胶管,75|110|160,70.4|103.6,dn,0.09\n";
    auto risers = ValidCatalogue();
    risers["Table_G.csv"] = RiserHeader + "塑料,110×3.2,dn,12.8\n塑料管,125×3.7,dn,-1\n";
    // The automatic city with a gap between its pieces: nothing applies from 6 to 10 minutes.
    auto hole = ValidCatalogue();
    hole["storm.csv"] = StormHeader + BeijingShort +
                        "1002,北京,北京Ⅰ区,0x1111,2719,0.96,,11.591,0.902,北京,标准,t>10,T>10,,2\n" + Shanghai;
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<const char*> problems; // each one line of the check's output
    } cases[] = {
        {"negative q",
         WithShanghai("9001,上海,上海,0x1111,0-1600,0.846,,7,0.656,上海,标准,全市,,,1\n"),
         {"问题：[上海/上海] 公式9001 P=1 t=5：暴雨强度不是有限正数：q=-"}},
        {"rising with t",
         WithShanghai("9001,上海,上海,0x1111,1600,0.846,,7,0-0.656,上海,标准,全市,,,1\n"),
         {"问题：[上海/上海] 公式9001 P=1 t=6：q随t增大而增大"}},
        {"falling with P",
         WithShanghai("9001,上海,上海,0x1111,1600,0-0.846,,7,0.656,上海,标准,全市,,,1\n"),
         {"问题：[上海/上海] 公式9001 P=2 t=5：q随P增大而减小"}},
        {"hole in the automatic choice", hole, {"问题：[北京/北京Ⅰ区] P=1：自动选择：t=6～10min没有对应的公式"}},
        {"descending pipe diameters",
         pipes,
         {"问题：[pipe/PVC-U管]：公称直径110排在160之后，没有逐个增大",
          "问题：[pipe/PVC-U管]：计算内径103.6排在152之后，没有逐个增大"}},
        {"pipe row of an unknown category, too few inner diameters, too rough",
         uneven,
         {"问题：[pipe/PVC-U管]：管材类别“塑胶管”不是塑料管、钢管或铸铁管",
          "问题：[pipe/PVC-U管]：3个公称直径对应2个计算内径", "问题：[pipe/PVC-U管]：粗糙系数0.09不在0.008～0.02之间"}},
        {"riser rows",
         risers,
         {"问题：[Table_G/塑料 dn110×3.2]：立管类别“塑料”不是塑料管、钢管或铸铁管",
          "问题：[Table_G/塑料管 dn125×3.7]：泄流量-1不是正数"}},
    };
    for (const auto& c : cases) {
        const std::string problems = BuildProblems(c.files);
        for (const char* problem : c.problems)
            EXPECT_THAT(problems, HasSubstr(problem)) << c.what;
    }
}

TEST(CatalogueBuilder, NoticesOfTheCheckDoNotStopTheBuild)
{
    // The t > 5 piece starts above the t ≤ 5 piece: published pieces meet with a step, worth a notice.
    auto files = ValidCatalogue();
    files["storm.csv"] = StormHeader + BeijingShort +
                         "1002,北京,北京Ⅰ区,0x1111,9719,0.96,,11.591,0.902,北京,标准,t>5,T>5,,2\n" + Shanghai;
    ScratchFolder folder;
    WriteCatalogue(folder, files);
    const CatalogueCheckReport report =
        WriteCatalogueDatabase(ReadCatalogueSource(folder.Path()), folder.Path() / "out.db", CatalogueKeyHex());
    EXPECT_TRUE(report.findings.empty());
    EXPECT_THAT(FindingLines(report), HasSubstr("注意：[北京/北京Ⅰ区] 公式1002 P=1 t=6：自动选择：q随t增大而增大"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "out.db"));
}

TEST(CatalogueBuilder, ChecksTheCitiesOfEachCalculationType)
{
    // Guangzhou central single-return-period formulas (2021 report), interpolated by P.
    const std::string P2 = "19005,广东,广州,0x1111,10848.487,0,,25.581,0.931,广州,报告,P=2年,P=2,,1\n";
    const std::string P5 = "19007,广东,广州,0x1111,14788.685,0,,31.311,0.928,广州,报告,P=5年,P=5,,2\n";
    const std::string P3 = "19006,广东,广州,0x1111,12682.648,0,,28.369,0.93,广州,报告,P=3年,P=3,,3\n";
    // The parameters of P = 2 and P = 5 swapped: q falls with P along the interpolation.
    const std::string P2Swapped = "19005,广东,广州,0x1111,14788.685,0,,31.311,0.928,广州,报告,P=2年,P=2,,1\n";
    const std::string P5Swapped = "19007,广东,广州,0x1111,10848.487,0,,25.581,0.931,广州,报告,P=5年,P=5,,2\n";
    // P = 2 written in the style A1+A1C·lgP, which interpolation cannot mix.
    const std::string P2StyleTwo = "19005,广东,广州,0x1211,10848.487,,0,25.581,0.931,广州,报告,P=2年,P=2,,1\n";
    const std::string Interval1 = "19001,广东,广州,0x1122,56.414+21.398ln(P-0.509),0,,24.898+4.496ln(P-0.836),"
                                  "0.934-0.004ln(P-0.099),广州,报告,区间公式,P≥1|P<10,,1\n";
    const std::string Interval2 = "19002,广东,广州,0x1122,65.165+21.45ln(P-4.527),0,,32.014+3.805ln(P-7.842),"
                                  "0.921-0.002ln(P-0.103),广州,报告,区间公式,P≥10|P≤100,,2\n";
    const std::string General = "19003,广东,广州,0x1111,13290.6,0.607,,39.12,0.956,广州,报告,总公式,P≥1|P≤100,,3\n";
    // The same interval formula with its n free of P: it would survive the "总公式优先" option.
    const std::string IntervalPlainN = "19001,广东,广州,0x1122,56.414+21.398ln(P-0.509),0,,24.898+4.496ln(P-0.836),"
                                       "0.934,广州,报告,区间公式,P≥1|P<10,,1\n";
    // A formula given whole: the logarithm written lgP, which the program turns into (10gP).
    const std::string FreeForm = "19009,广东,广州,0x1111,@,2001*(1+0.811*lgP),(t+8)^0.711,,,广州,报告,整式,,,1\n";
    struct Case
    {
        std::string storm;
        std::string calcType; // empty: no automatic choice
        const char* problem;  // a part of the check's output; empty: built
    } cases[] = {
        {P2 + P5, "1", ""},
        {P2 + P5 + P3, "1", "[广东/广州] 公式19006 P=3：自动选择（插值法）：重现期P=3排在P=5之后"},
        {P2Swapped + P5Swapped, "1", "[广东/广州] 公式插值 P=3.5 t=5：自动选择：q随P增大而减小"},
        {P2StyleTwo + P5, "1", "[广东/广州] 公式19005：自动选择（插值法）：只有A1(1+C·lgP)/(t+b)^n形式"},
        {P2, "1", "自动选择：计算出错：该城市按插值法选择公式，至少需要两个公式"},
        {General + P2 + P5, "1", "[广东/广州] 公式19003：自动选择（插值法）：每个公式须恰有一个条件P=重现期"},
        {Interval1 + Interval2 + General, "2", ""},
        {Interval1 + Interval2 + General, "", "[广东/广州] 公式19001 P=1 t=5：计算出错"},
        {IntervalPlainN + Interval2, "2", "[广东/广州] 公式19001 P=1 t=5：总公式优先（按列表公式原样计算）：计算出错"},
        {IntervalPlainN + Interval2 + General, "3", ""}, // only the general formula stays selectable
        {P2 + P5, "4", ""},
        // The window cannot list the return periods of such a city; the check says so and goes on.
        {Interval1 + Interval2, "4", "[广东/广州]：公式列表无法载入：公式一 区间公式：适用条件“P≥1|P<10”有误"},
        {FreeForm, "", ""},  // a formula given whole is used as written
        {FreeForm, "2", ""}, // and so it is when chosen automatically
    };
    for (const auto& c : cases) {
        auto files = ValidCatalogue();
        files["storm.csv"] += c.storm;
        if (!c.calcType.empty())
            files["autocity.csv"] += "广州,广东," + c.calcType + ",7\n";
        const std::string problems = BuildProblems(files);
        if (std::string(c.problem).empty())
            EXPECT_EQ(problems, "") << c.storm;
        else
            EXPECT_THAT(problems, HasSubstr(c.problem)) << c.storm;
    }
}

TEST(CatalogueBuilder, WritesTheDatabaseAtomicallyAndReadableWithTheKey)
{
    ScratchFolder folder;
    auto files = ValidCatalogue();
    files["storm.csv"] += "9002,上海,上海,0x1111,1600,0.846,,7,0.656,上海,标准,旧,,已取代,2\n";
    WriteCatalogue(folder, files);
    const auto output = folder.Path() / "out.db";
    ombrix::test::WriteFile(output, "the previous build");
    const CatalogueCheckReport report =
        WriteCatalogueDatabase(ReadCatalogueSource(folder.Path()), output, CatalogueKeyHex());
    EXPECT_EQ(CatalogueCheckSummary(report), "3 formulas, 2 cities, 2 provinces, 0 problems");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.db.tmp"));

    Database db = Database::Open(output.string(), CatalogueKeyHex());
    FormulaDatabase catalogue(db);
    EXPECT_EQ(catalogue.FormulaCount(), 4);
    EXPECT_EQ(catalogue.Formulas("北京Ⅰ区", "北京").size(), 2u);
    EXPECT_EQ(catalogue.Formulas("上海", "上海").size(), 1u);
    EXPECT_EQ(catalogue.TableIntensity(1, 2, 10)->storm, 1.5);
    EXPECT_EQ(catalogue.PipeRow("PVC-U管")->InnerDiamter, "70.4|103.6|152");
    EXPECT_EQ(catalogue.RiserFor("塑料管", 12.8)->diameter, "110×3.2");

    // A hidden row goes in with its hide text, a visible one with NULL.
    auto hide = db.Prepare("SELECT id, hide FROM storm WHERE hide IS NOT NULL");
    ASSERT_TRUE(hide.Step());
    EXPECT_EQ(hide.Text(0), "9002");
    EXPECT_EQ(hide.Text(1), "已取代");
    EXPECT_FALSE(hide.Step());
}

TEST(CatalogueBuilder, AFailedWriteKeepsThePreviousDatabase)
{
    ScratchFolder folder;
    WriteCatalogue(folder, ValidCatalogue());
    const CatalogueSource source = ReadCatalogueSource(folder.Path());
    const auto output = folder.Path() / "out.db";
    ombrix::test::WriteFile(output, "the previous build");
    EXPECT_THROW(WriteCatalogueDatabase(source, output, "not a key"), Error);
    EXPECT_EQ(ombrix::test::ReadFile(output), "the previous build");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.db.tmp"));
}

#ifndef _WIN32
namespace {

/// Runs the builder executable; returns its exit code and fills `output` with stdout and stderr.
int RunBuilder(const std::string& arguments, std::string& output)
{
    const std::string command = std::string("\"") + OMBRIX_CATALOGUE_BUILDER + "\" " + arguments + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    output.clear();
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(CatalogueBuilder, CheckOnlyModeReportsAndWritesNothing)
{
    ScratchFolder folder;
    auto files = ValidCatalogue();
    WriteCatalogue(folder, files);
    std::string output;
    EXPECT_EQ(RunBuilder("--check-only \"" + folder.Path().string() + "\"", output), 0) << output;
    EXPECT_THAT(output, HasSubstr("3 formulas"));

    files["storm.csv"] = StormHeader + BeijingShort + BeijingShort;
    WriteCatalogue(folder, files);
    EXPECT_EQ(RunBuilder("--check-only \"" + folder.Path().string() + "\"", output), 1);
    EXPECT_THAT(output, HasSubstr("storm.csv:3: id: 1001 is already used on line 2"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 6) << "it wrote a file";

    // The catalogue check runs on a database of its own, which goes with the run.
    files["storm.csv"] = StormWith("9001,上海,上海,0x1111,0-1600,0.846,,7,0.656,上海,标准,全市,,,1\n");
    WriteCatalogue(folder, files);
    EXPECT_EQ(RunBuilder("--check-only \"" + folder.Path().string() + "\"", output), 1);
    EXPECT_THAT(output, HasSubstr("问题：[上海/上海] 公式9001 P=1 t=5：暴雨强度不是有限正数"));
    EXPECT_THAT(output, HasSubstr("1 problems; nothing was written"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 6) << "it wrote a file";

    // Building: the earlier database stays as it was.
    const auto database = folder.Path() / "out.db";
    ombrix::test::WriteFile(database, "the previous build");
    EXPECT_EQ(RunBuilder("--output \"" + database.string() + "\" \"" + folder.Path().string() + "\"", output), 1);
    EXPECT_THAT(output, HasSubstr("问题：[上海/上海] 公式9001"));
    EXPECT_EQ(ombrix::test::ReadFile(database), "the previous build");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.db.tmp"));

    EXPECT_EQ(RunBuilder("", output), 2);
    EXPECT_THAT(output, HasSubstr("usage"));
}
#endif

TEST(CatalogueBuilder, MissingFileIsReportedAtLineZero)
{
    ScratchFolder folder;
    auto files = ValidCatalogue();
    files.erase("Table_G.csv");
    WriteCatalogue(folder, files);
    try {
        ReadCatalogueSource(folder.Path());
        FAIL() << "a catalogue without Table_G.csv was accepted";
    } catch (const SourceError& e) {
        EXPECT_EQ(e.FileName(), "Table_G.csv");
        EXPECT_EQ(e.Line(), 0);
        EXPECT_EQ(e.Reason(), "cannot read the file");
    }
}
