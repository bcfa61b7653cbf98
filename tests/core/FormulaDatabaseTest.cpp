// The catalogue queries, on the test catalogue built from tests/data/catalogue.
#include "CatalogueTestSupport.h"

#include "Error.h"
#include "catalogue/FormulaDatabase.h"
#include "storage/Database.h"
#include "text/NumberFormat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ombrix;
using ombrix::test::ScratchFolder;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

namespace {

class TestCatalogue : public testing::Test
{
protected:
    ScratchFolder folder;
    Database db = Database::Open(ombrix::test::CopyOfTestCatalogue(folder), CatalogueKeyHex());
    FormulaDatabase catalogue{db};

    std::vector<std::string> IdsOf(const std::string& city, const std::string& province)
    {
        std::vector<std::string> ids;
        for (const auto& formula : catalogue.Formulas(city, province))
            ids.push_back(formula.id);
        return ids;
    }
};

} // namespace

TEST_F(TestCatalogue, VersionRowsInStoredOrder)
{
    const auto versions = catalogue.Versions();
    EXPECT_THAT(versions, ElementsAre("2.10", "2026-01-15"));
    EXPECT_TRUE(CatalogueVersionMatches(versions));
    EXPECT_EQ(CatalogueUpdateDate(versions), "2026-01-15");
}

TEST(CatalogueVersion, FirstRowMustBeTheProgramVersionAndTheDateIsTheSecondRow)
{
    struct Case
    {
        std::vector<std::string> rows;
        bool matches;
        const char* date;
    } cases[] = {
        {{}, false, ""},                              // an empty options table ends the program
        {{"2.10"}, true, "2.10"},                     // one row: the version doubles as the date
        {{"2.10", "2026-01-15"}, true, "2026-01-15"}, //
        {{"2.10", "2026-01-15", "extra"}, true, "2026-01-15"},
        {{"2.1", "2026-01-15"}, false, "2026-01-15"},   // compared as text, not as a number
        {{"2.10 ", "2026-01-15"}, false, "2026-01-15"}, // exactly, without trimming
        {{"2.09", "2026-01-15"}, false, "2026-01-15"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CatalogueVersionMatches(c.rows), c.matches) << testing::PrintToString(c.rows);
        EXPECT_EQ(CatalogueUpdateDate(c.rows), c.date) << testing::PrintToString(c.rows);
    }
}

TEST_F(TestCatalogue, HiddenRowsCountButAreNeverListed)
{
    // tests/data/catalogue/storm.csv: fifteen rows, two of them hidden (1003 in 北京Ⅰ区, 17001, 湖北's only row).
    EXPECT_EQ(catalogue.FormulaCount(), 15);
    EXPECT_THAT(catalogue.Provinces(), UnorderedElementsAre("北京", "天津", "上海", "广东", "重庆"));
    const auto pairs = catalogue.CityIdPairs("北京");
    std::vector<std::string> listed;
    for (const auto& pair : pairs)
        listed.push_back(pair.city + "#" + pair.id);
    EXPECT_THAT(listed, UnorderedElementsAre("北京Ⅰ区#1001", "北京Ⅰ区#1002", "北京Ⅱ区#1004"));
    EXPECT_TRUE(catalogue.CityIdPairs("湖北").empty());
    EXPECT_TRUE(catalogue.Formulas("武汉", "湖北").empty());
    EXPECT_THAT(IdsOf("北京Ⅰ区", "北京"), ElementsAre("1002", "1001")); // hidden 1003 has the lowest prior
}

TEST_F(TestCatalogue, FormulasComeInPriorOrderWithTiesInStoredOrder)
{
    // 19001 prior 2, 19002 prior 1, 19003 prior 2.
    EXPECT_THAT(IdsOf("同名区", "广东"), ElementsAre("19002", "19001", "19003"));
    // The same city name in another province is another city.
    EXPECT_THAT(IdsOf("同名区", "天津"), ElementsAre("2001"));
    // The province is compared after trimming blanks.
    EXPECT_THAT(IdsOf("同名区", " 广东 "), ElementsAre("19002", "19001", "19003"));
    EXPECT_TRUE(IdsOf("同名区", "北京").empty());
}

TEST_F(TestCatalogue, FormulaRowsFillEveryField)
{
    const auto formulas = catalogue.Formulas("北京Ⅰ区", "北京");
    ASSERT_EQ(formulas.size(), 2u);
    const TFormulaObject& f = formulas[0];
    EXPECT_EQ(f.id, "1002");
    EXPECT_EQ(f.Formula_Type, 0x1111);
    EXPECT_EQ(f.a1, "1558");
    EXPECT_EQ(f.c, "0.955");
    EXPECT_EQ(f.a1c, "");
    EXPECT_EQ(f.b, "5.551");
    EXPECT_EQ(f.n, "0.835");
    EXPECT_EQ(f.A_Area, "测试区Ⅰ");
    EXPECT_EQ(f.A_source, "DB11/T 969-2016");
    EXPECT_EQ(f.A_title, "t≤5min");
    EXPECT_EQ(f.A_condition, "T≤5");
    EXPECT_EQ(f.A_显示公式, "");
    EXPECT_EQ(f.A_计算公式, "");

    // The type written in decimal (4369) reads as the same word; a quoted source keeps its comma.
    EXPECT_EQ(catalogue.Formulas("北京Ⅱ区", "北京").at(0).Formula_Type, 0x1111);
    EXPECT_EQ(catalogue.Formulas("同名区", "广东").at(1).A_source, "测试出处，含逗号");
}

TEST_F(TestCatalogue, AutomaticChoiceAndTabulatedIntensity)
{
    const auto beijing = catalogue.AutomaticChoice({"北京", "北京Ⅰ区"});
    ASSERT_TRUE(beijing);
    EXPECT_EQ(beijing->calc_type, 2);
    EXPECT_EQ(beijing->autocityid, 1);
    const auto shanghai = catalogue.AutomaticChoice({" 上海", "上海"});
    ASSERT_TRUE(shanghai);
    EXPECT_EQ(shanghai->calc_type, 3);
    EXPECT_EQ(shanghai->autocityid, 2);
    EXPECT_FALSE(catalogue.AutomaticChoice({"北京", "北京Ⅱ区"}));
    EXPECT_FALSE(catalogue.AutomaticChoice({"天津", "北京Ⅰ区"}));

    struct Case
    {
        std::int64_t key, years, minutes;
        bool found;
        std::int32_t type;
        double storm;
    } cases[] = {
        // tests/data/catalogue/substorm.csv
        {2, 2, 10, true, 0x20, 1.5}, {2, 3, 10, true, 0x30, 90}, {2, 5, 15, true, 0x10, 400},
        {2, 2, 11, false, 0, 0},     {1, 2, 10, false, 0, 0},    {2, 10, 2, false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto row = catalogue.TableIntensity(c.key, c.years, c.minutes);
        ASSERT_EQ(row.has_value(), c.found) << c.key << " " << c.years << " " << c.minutes;
        if (row) {
            EXPECT_EQ(row->type, c.type);
            EXPECT_EQ(row->storm, c.storm);
        }
    }
}

TEST_F(TestCatalogue, PipeTableInStoredOrderAndLookedUpByExactName)
{
    EXPECT_THAT(catalogue.PipeNames(), ElementsAre("PVC-U管", "排水铸铁管", "焊接钢管"));
    const auto pipe = catalogue.PipeRow("排水铸铁管");
    ASSERT_TRUE(pipe);
    EXPECT_EQ(pipe->PipeName, "排水铸铁管");
    EXPECT_EQ(pipe->PipeType, "铸铁管");
    EXPECT_EQ(pipe->Diamter, "75|100");
    EXPECT_EQ(pipe->InnerDiamter, "76|103");
    EXPECT_EQ(pipe->Prefix, "DN");
    EXPECT_EQ(pipe->CrudeRadio, 0.013);
    EXPECT_FALSE(catalogue.PipeRow("排水铸铁"));
    EXPECT_FALSE(catalogue.PipeRow("pvc-u管"));
    EXPECT_FALSE(catalogue.PipeRow("x' OR '1'='1"));
}

TEST_F(TestCatalogue, WholeTablesInStoredOrder)
{
    const auto pipes = catalogue.PipeRows();
    ASSERT_EQ(pipes.size(), 3u);
    EXPECT_EQ(pipes[2].PipeName, "焊接钢管");
    EXPECT_EQ(pipes[2].InnerDiamter, "80.9|106.3");
    const auto risers = catalogue.Risers();
    ASSERT_EQ(risers.size(), 5u);
    EXPECT_EQ(risers[1].category, "塑料管");
    EXPECT_EQ(risers[1].prefix + risers[1].diameter, "dn75×2.3");
    EXPECT_EQ(risers[4].category, "铸铁管");
    EXPECT_EQ(risers[4].flow, 9.5);
}

TEST_F(TestCatalogue, RiserIsTheSmallestCapacityAtLeastTheRoundedFlow)
{
    // tests/data/catalogue/Table_G.csv: 塑料管 risers of 3.45, 3.46, 3.5 and 18.3 L/s, 铸铁管 9.5 L/s.
    const auto riser = catalogue.RiserFor("塑料管", RoundDecimals(2, 3.456));
    ASSERT_TRUE(riser);
    EXPECT_EQ(riser->category, "塑料管");
    EXPECT_EQ(riser->prefix + riser->diameter, "dn90×3.2");
    EXPECT_EQ(riser->flow, 3.46);

    EXPECT_EQ(catalogue.RiserFor("塑料管", 3.45)->diameter, "75×2.3");
    EXPECT_EQ(catalogue.RiserFor("塑料管", 0)->diameter, "75×2.3");
    EXPECT_EQ(catalogue.RiserFor("塑料管", 3.47)->diameter, "110×3.2");
    EXPECT_EQ(catalogue.RiserFor("铸铁管", 9.5)->flow, 9.5); // a capacity equal to the flow carries it
    EXPECT_FALSE(catalogue.RiserFor("塑料管", 18.31));
    EXPECT_FALSE(catalogue.RiserFor("钢管", 1));
    EXPECT_FALSE(catalogue.RiserFor("", 1));
}

TEST_F(TestCatalogue, ValuesAreNeverPartOfTheStatement)
{
    EXPECT_TRUE(catalogue.Formulas("x' OR '1'='1", "北京").empty());
    EXPECT_TRUE(catalogue.CityIdPairs("北京' OR 1=1 --").empty());
    EXPECT_FALSE(catalogue.AutomaticChoice({"北京", "\"; DROP TABLE autocity; --"}));
    EXPECT_EQ(catalogue.FormulaCount(), 15);
}

namespace {

/// A database written by the test, for shapes the catalogue builder never produces.
class HandMadeDatabase : public testing::Test
{
protected:
    ScratchFolder folder;
    Database db = Database::Open(folder.File("hand.db"), CatalogueKeyHex());
    FormulaDatabase catalogue{db};
};

} // namespace

TEST_F(HandMadeDatabase, ProvincesAreTrimmedAndDistinct)
{
    db.Execute("CREATE TABLE storm (id TEXT, province TEXT, city TEXT, type INTEGER, a1 TEXT, c TEXT, a1c TEXT, "
               "b TEXT, n TEXT, area TEXT, source TEXT, title TEXT, condition TEXT, hide TEXT, prior INTEGER)");
    db.Execute("INSERT INTO storm (id, province, city, type, hide, prior) VALUES "
               "('1', '北京', '甲', 4369, NULL, 1), ('2', ' 北京 ', '乙', 4369, '', 1), "
               "('3', '天津', '丙', 4369, 'x', 1), ('4', '上海' || char(9), '丁', 4369, NULL, 1)");
    EXPECT_THAT(catalogue.Provinces(), UnorderedElementsAre("北京", "上海"));
    EXPECT_EQ(catalogue.FormulaCount(), 4);
    std::vector<std::string> cities;
    for (const auto& pair : catalogue.CityIdPairs("北京"))
        cities.push_back(pair.city);
    EXPECT_THAT(cities, UnorderedElementsAre("甲", "乙")); // an empty hide column is visible too
}

TEST_F(HandMadeDatabase, MissingColumnsAndUnreadableValuesStopTheQuery)
{
    db.Execute("CREATE TABLE storm (id TEXT, province TEXT, city TEXT, type, a1 TEXT, c TEXT, a1c TEXT, "
               "b TEXT, n TEXT, area TEXT, source TEXT, condition TEXT, hide TEXT, prior INTEGER)");
    db.Execute("INSERT INTO storm (id, province, city, type, prior) VALUES ('1', '北京', '甲', 'abc', 1)");
    try {
        catalogue.Formulas("甲", "北京");
        FAIL() << "a storm table without title was read";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "no such column: title");
    }
    db.Execute("ALTER TABLE storm ADD COLUMN title TEXT");
    try {
        catalogue.Formulas("甲", "北京");
        FAIL() << "a type of 'abc' was read as a number";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    try {
        catalogue.Versions();
        FAIL() << "a database without options was read";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("no such table: options"));
    }
}
