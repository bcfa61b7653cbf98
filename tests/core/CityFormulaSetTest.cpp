// The formula set of a city: custom replacements, hidden formulas, the list items and notice, the
// automatic entry, the "总公式优先" narrowing and the return-period list.
#include "catalogue/CityFormulaSet.h"

#include "Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrix;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

namespace {

using Texts = std::vector<std::string>;

// Builds a database formula with fixed a1, c, b and type 0x1111, so a test varies only the id, the
// title, the exponent n and the condition. n matters to the 总公式优先 narrowing, which drops exponents
// containing P, and the condition matters to the type-4 return-period list.
TFormulaObject Shipped(std::string id, std::string title, std::string n = "0.711", std::string condition = "")
{
    TFormulaObject formula;
    formula.id = std::move(id);
    formula.a1 = "1000";
    formula.c = "0.8";
    formula.b = "10";
    formula.n = std::move(n);
    formula.Formula_Type = 0x1111;
    formula.A_title = std::move(title);
    formula.A_condition = std::move(condition);
    return formula;
}

/// A city 河北-石家庄 with three shipped formulas 101, 102, 103.
struct CityFixture
{
    // Custom file lines. They reach the input only when Build runs, so a test can change them
    // between builds.
    Texts lines;
    CityFormulaSetInput input;

    CityFixture()
    {
        input.province = "河北";
        input.city = "石家庄";
        input.databaseFormulas = {Shipped("101", "市区"), Shipped("102", "郊区"), Shipped("103", "新区")};
    }

    // Each call copies the current lines into the input and builds a fresh set. Any edit to lines
    // or input before a call shows in that call's result.
    CityFormulaSet Build()
    {
        input.customLines = lines;
        return BuildCityFormulaSet(input);
    }
};

// Lists the ids of CityFormulas in set order. This is the order the expectations compare against.
Texts Ids(const CityFormulaSet& set)
{
    Texts ids;
    for (const TFormulaObject& formula : set.CityFormulas)
        ids.push_back(formula.id);
    return ids;
}

// Items can differ from CityFormulas. Narrowing drops items while formulaIndex still points into
// the full set, and automatic choice appends a 临时 item.
Texts ItemTexts(const CityFormulaSet& set)
{
    Texts texts;
    for (const FormulaListItem& item : set.items)
        texts.push_back(item.text);
    return texts;
}

} // namespace

// With no custom lines and no automatic row, the set keeps database order and numbers the items in
// Chinese numerals from 一. It also selects item 0, enables both the list and modify, and uses
// calcType 0.
TEST(CityFormulaSet, ShippedFormulasInPriorOrder)
{
    CityFixture city;
    const CityFormulaSet set = city.Build();
    EXPECT_EQ(Ids(set), (Texts{"101", "102", "103"}));
    EXPECT_EQ(ItemTexts(set), (Texts{"公式一 市区", "公式二 郊区", "公式三 新区"}));
    // formulaIndex is the position of the item's formula in CityFormulas. Here nothing is dropped,
    // so item 2 points at formula 2.
    EXPECT_EQ(set.items[2].formulaIndex, 2);
    EXPECT_EQ(set.notice, "[河北-石家庄] 共包括3个公式");
    EXPECT_EQ(set.selectedItem, 0);
    EXPECT_TRUE(set.listEnabled);
    EXPECT_TRUE(set.modifyEnabled);
    EXPECT_EQ(set.calcType, 0);
    EXPECT_FALSE(set.showRepeatYearList);
    EXPECT_FALSE(set.mainFormulaOnlySwitchedOff);

    // The twenty-third entry is numbered 二十三.
    city.input.databaseFormulas.clear();
    for (int i = 1; i <= 23; ++i)
        city.input.databaseFormulas.push_back(Shipped(std::to_string(i), "T" + std::to_string(i)));
    EXPECT_EQ(city.Build().items.back().text, "公式二十三 T23");

    // An empty city gives no items and selectedItem -1, meaning nothing is selected. The notice
    // still shows a count of 0.
    city.input.databaseFormulas.clear();
    const CityFormulaSet empty = city.Build();
    EXPECT_TRUE(empty.items.empty());
    EXPECT_EQ(empty.selectedItem, -1);
    EXPECT_EQ(empty.notice, "[河北-石家庄] 共包括0个公式");
}

// Lines of another city are skipped, even one that carries a shipped id or has too few fields. A
// replaced shipped formula leaves its place, and custom formulas follow the remaining shipped ones
// in line order, each titled 自定义.
TEST(CityFormulaSet, CustomFormulasReplaceAndAppend)
{
    CityFixture city;
    city.input.databaseFormulas[1].id = "A102";
    city.lines = {
        "// 注释",
        "a102| 河北 | 石家庄 |4369|2011|0.811||8|0.711", // replaces A102 (ids without regard to case)
        "50001|河北|石家庄|8738|20|0||5|0.6",            // a formula of the user's own
        "101|河北|保定|4369|1|1||1|1",                   // another city's line with a shipped id
        "50002|河北|保定|4369|1|1||1",                   // another city's short line is not read
    };
    const CityFormulaSet set = city.Build();
    // Untouched shipped formulas come first (101, 103), then custom ones in line order. a102 keeps
    // the spelling of the custom line, not that of A102.
    EXPECT_EQ(Ids(set), (Texts{"101", "103", "a102", "50001"}));
    EXPECT_EQ(ItemTexts(set), (Texts{"公式一 市区", "公式二 新区", "公式三 自定义", "公式四 自定义"}));
    const TFormulaObject& replaced = set.CityFormulas[2];
    EXPECT_EQ(replaced.a1, "2011");
    EXPECT_EQ(replaced.c, "0.811");
    // 4369 is 0x1111 written in decimal. The type field is read as a decimal whole number.
    EXPECT_EQ(replaced.Formula_Type, 4369);
    // The replacement keeps nothing from the shipped formula it replaces: its source is empty, as
    // for any custom formula.
    EXPECT_EQ(replaced.A_source, "");
    EXPECT_EQ(set.notice, "[河北-石家庄] 共包括4个公式");
}

TEST(CityFormulaSet, TwoLinesWithOneIdGiveOneEntryFromTheLater)
{
    CityFixture city;
    city.lines = {"50001|河北|石家庄|4369|1|1||1|1", "102|河北|石家庄|4369|2|2||2|2",
                  "50001|河北|石家庄|4369|3|3||3|3"};
    const CityFormulaSet set = city.Build();
    EXPECT_EQ(Ids(set), (Texts{"101", "103", "102", "50001"}));
    EXPECT_EQ(set.CityFormulas.back().a1, "3");
}

// The first line whose first field is 0 lists ids, after the 0, that are removed from the set.
// This holds whether the id belongs to a shipped formula or a custom one.
TEST(CityFormulaSet, HiddenFormulas)
{
    struct Case
    {
        const char* what;
        Texts lines;
        Texts ids;
    } cases[] = {
        {"a hidden shipped formula is missing", {"0|102"}, {"101", "103"}},
        {"and so is its custom replacement", {"102|河北|石家庄|4369|1|1||1|1", "0|102"}, {"101", "103"}},
        {"the hidden line counts wherever it stands",
         {"// c", "0|101|103", "50001|河北|石家庄|17|1|1||1|1"},
         {"102", "50001"}},
        {"only the first hidden line counts", {"0|101", "0|103"}, {"102", "103"}},
        {"0 alone hides nothing", {"0"}, {"101", "102", "103"}},
        {"ids are compared exactly: a blank inside the line counts, the line's outer blanks do not",
         {"0| 101|102 "},
         {"101", "103"}},
        {"an 01 line is a formula line, the hidden line after it still counts",
         {"01|河北|石家庄|17|1|1||1|1", "0|101"},
         {"102", "103", "01"}},
    };
    // Each case uses a fresh fixture. In the exact-compare case, "0| 101|102 " loses only its
    // outer blanks, giving the fields " 101" and "102". " 101" matches no id, so only 102 is
    // hidden and 101 and 103 remain.
    for (const Case& c : cases) {
        CityFixture city;
        city.lines = c.lines;
        EXPECT_EQ(Ids(city.Build()), c.ids) << c.what;
    }
}

// A bad line of this city throws Error naming its 1-based line number, so 第2行 counts the comment
// line. The message also names the problem: too few fields (8项 are needed) or a type that is no
// whole number, quoted.
TEST(CityFormulaSet, UnreadableCustomLineOfTheCityStopsTheSet)
{
    CityFixture city;
    city.lines = {"// c", "50001|河北|石家庄|4369|1|1||1"};
    EXPECT_THAT([&] { city.Build(); }, ThrowsMessage<Error>(AllOf(HasSubstr("第2行"), HasSubstr("8项"))));
    city.lines = {"50001|河北|石家庄|q|1|1||1|1"};
    EXPECT_THAT([&] { city.Build(); }, ThrowsMessage<Error>(AllOf(HasSubstr("第1行"), HasSubstr("“q”"))));
}

TEST(CityFormulaSet, AutomaticChoiceCity)
{
    CityFixture city;
    // The first value of AutoChoiceRow becomes calcType, here 2. This test checks no effect of the
    // second value, 7.
    city.input.automaticChoice = AutoChoiceRow{2, 7};
    const CityFormulaSet set = city.Build();
    EXPECT_EQ(set.notice, "[河北-石家庄] 共包括3个公式 [按P-t自动选择]");
    EXPECT_EQ(ItemTexts(set), (Texts{"公式一 市区", "公式二 郊区", "公式三 新区", "临时"}));
    EXPECT_TRUE(set.items.back().IsAutomaticEntry());
    EXPECT_FALSE(set.listEnabled);
    EXPECT_FALSE(set.modifyEnabled);
    EXPECT_EQ(set.selectedItem, 0);
    EXPECT_EQ(set.calcType, 2);
    EXPECT_FALSE(set.showRepeatYearList);
}

// With mainFormulaOnly and calcType 2 or 3, the items keep only the 总公式 formulas whose n has no P,
// and the 临时 entry is dropped. The list is enabled again, but modify stays disabled.
TEST(CityFormulaSet, MainFormulaOnlyNarrowsTypes2And3)
{
    CityFixture city;
    city.input.databaseFormulas = {
        Shipped("1", "总公式"),
        Shipped("2", "分区一"),
        Shipped("3", "总公式(P<10)", "0.5+0.1*P"), // n depends on P: dropped though it is a general formula
        Shipped("4", "总公式(长历时)"),
    };
    city.input.mainFormulaOnly = true;
    for (const int type : {2, 3}) {
        city.input.automaticChoice = AutoChoiceRow{type, 1};
        const CityFormulaSet set = city.Build();
        EXPECT_EQ(ItemTexts(set), (Texts{"公式一 总公式", "公式四 总公式(长历时)"})) << type;
        // The second kept item points at CityFormulas index 3. Narrowing drops items only, so the
        // item keeps its numbering 公式四 and its index into the full set.
        EXPECT_EQ(set.items[1].formulaIndex, 3);
        EXPECT_TRUE(set.listEnabled);
        EXPECT_FALSE(set.modifyEnabled);
        EXPECT_EQ(set.selectedItem, 0);
        EXPECT_EQ(set.notice, "[河北-石家庄] 共包括4个公式 [按P-t自动选择]"); // counts the whole set
        EXPECT_FALSE(set.mainFormulaOnlySwitchedOff);
    }

    // Without a general formula only the automatic entry and the P-dependent exponents go; a lower-case
    // p is no return period.
    city.input.databaseFormulas = {Shipped("1", "甲", "0.6"), Shipped("2", "乙", "0.5+0.1*P"), Shipped("3", "丙", "p")};
    city.input.automaticChoice = AutoChoiceRow{3, 1};
    // 甲 (n 0.6) stays, 乙 (n 0.5+0.1*P) goes, and 丙 stays because its n is a lower-case p. The kept
    // items keep their numbers 一 and 三.
    EXPECT_EQ(ItemTexts(city.Build()), (Texts{"公式一 甲", "公式三 丙"}));

    // The option does nothing without an automatic-choice row.
    city.input.automaticChoice.reset();
    // Without a row there is neither narrowing nor a 临时 entry, so all three shipped formulas stay.
    EXPECT_EQ(city.Build().items.size(), 3u);
}

// Both exponents contain P, so narrowing removes everything. narrowedToEmpty is then set and
// nothing is selected, while the notice still counts both formulas.
TEST(CityFormulaSet, NarrowingToNothingShowsTheNoticeAndChoosesNothing)
{
    CityFixture city;
    city.input.databaseFormulas = {Shipped("1", "甲", "0.5*P"), Shipped("2", "乙", "P/10")};
    city.input.automaticChoice = AutoChoiceRow{2, 1};
    city.input.mainFormulaOnly = true;
    const CityFormulaSet set = city.Build();
    EXPECT_TRUE(set.narrowedToEmpty);
    EXPECT_TRUE(set.items.empty());
    EXPECT_EQ(set.selectedItem, -1);
    EXPECT_EQ(set.notice, "[河北-石家庄] 共包括2个公式 [按P-t自动选择]");
    EXPECT_FALSE(set.modifyEnabled);
}

// With calcType 4, repeatYears takes the return period from each formula's P= condition, written
// shortest: "P= 10.0" gives "10". repeatYearText is the first of them.
TEST(CityFormulaSet, Type4ListsTheReturnPeriods)
{
    CityFixture city;
    city.input.databaseFormulas = {Shipped("1", "P=0.5", "0.7", "P=0.5"), Shipped("2", "P=5", "0.7", "P=5"),
                                   Shipped("3", "P=10", "0.7", "P= 10.0")};
    city.input.automaticChoice = AutoChoiceRow{4, 1};
    const CityFormulaSet set = city.Build();
    EXPECT_TRUE(set.showRepeatYearList);
    EXPECT_EQ(set.repeatYears, (Texts{"0.5", "5", "10"})); // formula order, written shortest
    EXPECT_EQ(set.repeatYearText, "0.5");
    EXPECT_EQ(set.items.back().text, "临时");

    // A condition that is no return period stops the set, naming the formula. A custom formula has no
    // condition at all.
    city.input.databaseFormulas[1].A_condition = "P≥x";
    // The Error names the item (公式二) and the condition text that could not be read.
    EXPECT_THAT([&] { city.Build(); }, ThrowsMessage<Error>(AllOf(HasSubstr("公式二"), HasSubstr("P≥x"))));
    city.input.databaseFormulas[1].A_condition = "P=5";
    city.lines = {"50001|河北|石家庄|4369|1|1||1|1"};
    // The custom line is appended after three shipped formulas, so the formula without a condition
    // is 公式四 自定义.
    EXPECT_THAT([&] { city.Build(); }, ThrowsMessage<Error>(HasSubstr("公式四 自定义")));

    city.lines.clear();
    city.input.databaseFormulas.clear();
    // With no formulas, type 4 still shows the list, but it is empty and its text is "".
    const CityFormulaSet empty = city.Build();
    EXPECT_TRUE(empty.showRepeatYearList);
    EXPECT_TRUE(empty.repeatYears.empty());
    EXPECT_EQ(empty.repeatYearText, "");
}

TEST(CityFormulaSet, MainFormulaOnlyIsSwitchedOffForTypes1And4)
{
    // Both titles lack 总公式, so for calcType 1 or 4 the option is switched off with a warning. The
    // result is the unnarrowed automatic list with 临时 and list and modify disabled; only type 4
    // fills the return periods.
    for (const int type : {1, 4}) {
        CityFixture city;
        city.input.databaseFormulas = {Shipped("1", "P=2", "0.7", "P=2"), Shipped("2", "P=5", "0.7", "P=5")};
        city.input.automaticChoice = AutoChoiceRow{type, 1};
        city.input.mainFormulaOnly = true;
        const CityFormulaSet set = city.Build();
        EXPECT_TRUE(set.mainFormulaOnlySwitchedOff) << type;
        EXPECT_EQ(set.warningText, "河北-石家庄 不包含总公式!\n总公式优先选项已取消！");
        // The full automatic list is back, as loaded without the option.
        EXPECT_EQ(ItemTexts(set), (Texts{"公式一 P=2", "公式二 P=5", "临时"}));
        EXPECT_FALSE(set.listEnabled);
        EXPECT_FALSE(set.modifyEnabled);
        EXPECT_EQ(set.selectedItem, 0);
        EXPECT_EQ(set.showRepeatYearList, type == 4);
        EXPECT_EQ(set.repeatYears, (type == 4 ? Texts{"2", "5"} : Texts{}));
    }
}
