// Initials of UTF-8 names, the sorted name index and its search, and the province and city lists.
#include "catalogue/NameIndex.h"

#include "Error.h"
#include "catalogue/PinyinInitials.h"
#include "text/Utf8.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrix;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

namespace {
using Names = std::vector<std::string>;

NameIndex IndexOf(const Names& names)
{
    NameIndex index;
    for (const std::string& name : names)
        index.Add(name);
    return index;
}
} // namespace

TEST(GetInitials, NamesInUtf8)
{
    // Letters from the GB2312 boundary table: 河 BAD3 and 湖 BAFE lie in H, 北 B1B1 in B, 京 BEA9 in J.
    struct Case
    {
        std::string text;
        std::string initials;
    } cases[] = {
        {"重庆", "CQ"},    // the one name read by its place-name reading
        {"重庆市", "ZQS"}, // only the exact name: any other text goes by the table
        {" 重庆", " ZQ"},  // blanks are no part of the exception (the index adds trimmed names)
        {"河北", "HB"},    {"湖北", "HB"}, {"北京", "BJ"}, {"[北]京", "BJ"}, // brackets dropped
        {"a1北Z", "a1BZ"}, // Latin letters and digits pass unchanged, in their case
        {"北😀京", "BJ"},   // a character GBK cannot hold has no initial
        {"\xFF北", "B"},   // nor has a byte that is no UTF-8
        {"丂", "丂"},      // GBK 8140: a lead byte below A0 passes with its trail byte
        {"Ａ北", "B"},     // full-width A (A3C1): GB2312 symbols have no initial
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetInitials(c.text), c.initials) << c.text;
}

TEST(GetInitials, AlwaysGivesUtf8)
{
    // 仭 (81A1) misaligns the walk: 81 is copied and A1 is taken with the next lead byte, leaving bytes
    // that are no character of their own. Whatever comes out is valid text.
    for (const std::string text : {"仭北", "北仭", "仭", "€北", "北€", "仭仭仭"})
        EXPECT_TRUE(IsValidUtf8(GetInitials(text))) << text;
}

TEST(NameIndex, SortedByInitialsThenNameEachNameOnce)
{
    NameIndex index = IndexOf({"湖北", "上海", "河北", "北京", "重庆", "安徽", "北", "北京", ""});
    // HB: 河 (BAD3) before 湖 (BAFE); B=北 before BJ=北京 as "=" sorts before any letter.
    EXPECT_EQ(index.Names(), (Names{"安徽", "北", "北京", "重庆", "河北", "湖北", "上海"}));
    EXPECT_EQ(index.Entries()[3].Text(), "CQ=重庆");
    EXPECT_TRUE(index.ContainsName("北京"));
    EXPECT_FALSE(index.ContainsName("北京 "));
    EXPECT_FALSE(index.Add("北京"));

    // Equal initials: names by their GBK codes, which are in pinyin order (han, hang, hu, hui) where
    // the code points are not (惠 U+60E0 comes first there).
    EXPECT_EQ(IndexOf({"惠州", "湖州", "杭州", "汉中"}).Names(), (Names{"汉中", "杭州", "湖州", "惠州"}));

    // Entries equal but for the case of their letters are one entry; the first stays.
    NameIndex latin = IndexOf({"abc", "ABC", "Abd"});
    EXPECT_EQ(latin.Names(), (Names{"abc", "Abd"}));
}

TEST(NameIndex, SearchByTypedInitials)
{
    const NameIndex index = IndexOf({"河北", "湖北", "湖南", "北京", "重庆", "[测试]", "上海"});
    struct Case
    {
        std::string typed;
        Names names;
    } cases[] = {
        {"hb", {"河北", "湖北"}},
        {"HB", {"河北", "湖北"}},
        {" h ", {"河北", "湖北", "湖南"}},
        {"cq", {"重庆"}},
        {"zq", {}}, // 重庆 is indexed under CQ only
        {"重庆", {"重庆"}},
        {"北", {"北京"}},   // a typed character searches by its initial: key B
        {"cs", {"[测试]"}}, // indexed without its brackets
        {"[cs]", {"[测试]"}},
        {"x", {}},
        {"", {"北京", "重庆", "[测试]", "河北", "湖北", "湖南", "上海"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.Search(c.typed), c.names) << c.typed;
    EXPECT_EQ(SearchKey(" 北 "), "B");
    EXPECT_EQ(SearchKey("hb"), "HB");
}

TEST(ProvinceIndex, DatabaseAndCustomProvincesOnce)
{
    const Names database = {" 河北 ", "北京"};
    const Names lines = {
        "// 50001|注释省|x|17|1|1||1|1",   "", "0|101|102",
        "50001| 河北 |石家庄|17|1|1||1|1", // also in the database: once
        "50002|新疆|乌鲁木齐|17|1|1||1|1", // only in the custom file
        "01|西藏|拉萨|17|1|1||1|1",        // 01 is a formula line here
    };
    EXPECT_EQ(BuildProvinceIndex(database, lines).Names(), (Names{"北京", "河北", "西藏", "新疆"}));
    EXPECT_EQ(BuildProvinceIndex(database, Names{"// only", "  ", "//comments"}).Names(), (Names{"北京", "河北"}));
    EXPECT_THAT(
        [&] {
            BuildProvinceIndex(database, Names{"// c", "50003"});
        },
        ThrowsMessage<Error>(HasSubstr("第2行")));
}

TEST(CityIndex, HiddenRowsAndCustomCities)
{
    const std::vector<CityIdPair> rows = {
        {"石家庄", "101"},
        {"石家庄 ", "102"},
        {"保定", "103"},
        {"唐山", "104"},
    };
    struct Case
    {
        const char* what;
        Names lines;
        Names cities;
    } cases[] = {
        {"nothing hidden", {}, {"保定", "石家庄", "唐山"}},
        {"a city stays while one formula is visible; one whose formulas are all hidden goes",
         {"// c", "0|102|103"},
         {"石家庄", "唐山"}},
        {"hidden ids are compared as written", {"0| 103"}, {"保定", "石家庄", "唐山"}},
        {"0 alone hides nothing", {"0"}, {"保定", "石家庄", "唐山"}},
        {"an 01 line ahead is taken for the hidden-formula line",
         {"01|河北|廊坊|17|1|1||1|1", "0|103"},
         {"保定", "廊坊", "石家庄", "唐山"}},
        {"custom cities of the province only",
         {"50001|河北| 廊坊 |17|1|1||1|1", "50002|山西|太原|17|1|1||1|1", "50003|河北|石家庄|17|1|1||1|1"},
         {"保定", "廊坊", "石家庄", "唐山"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildCityIndex("河北", rows, c.lines).Names(), c.cities) << c.what;
}

TEST(CityIndex, ShortFormulaLinesStopTheList)
{
    const std::vector<CityIdPair> rows = {{"石家庄", "101"}};
    EXPECT_THAT([&] { BuildCityIndex("河北", rows, Names{"50001|河北"}); }, ThrowsMessage<Error>(HasSubstr("第1行")));
    EXPECT_THAT([&] { BuildCityIndex("河北", rows, Names{"", "50001"}); }, ThrowsMessage<Error>(HasSubstr("第2行")));
    // A line of another province needs no third field here.
    EXPECT_EQ(BuildCityIndex("河北", rows, Names{"50001|山西"}).Names(), Names{"石家庄"});
}
