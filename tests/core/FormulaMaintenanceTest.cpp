// Adding, modifying and deleting the user's formulas in the custom formula file.
#include "maintenance/FormulaMaintenance.h"

#include "Error.h"
#include "ScratchFolder.h"
#include "catalogue/CityFormulaSet.h"
#include "storage/AtomicFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrix;
using ombrix::test::ScratchFolder;

namespace {

using Lines = std::vector<std::string>;

FormulaEntry Entry(const std::string& province, const std::string& city, const std::string& a1 = "2011")
{
    FormulaEntry entry;
    entry.province = province;
    entry.city = city;
    entry.a1 = a1;
    entry.c = "0.811";
    entry.b = "8";
    entry.n = "0.711";
    return entry;
}

/// A custom file in a scratch folder holding `lines`, loaded as the program loads it.
struct CustomFile
{
    explicit CustomFile(const Lines& lines)
    {
        file.Lines() = lines;
        file = CustomFormulaFile(folder.File(CustomFormulaFileName));
        file.Lines() = lines;
        if (!lines.empty())
            file.Save();
    }
    /// The file as it is on disk now.
    Lines OnDisk() const
    {
        CustomFormulaFile reread;
        reread.Load(file.Path());
        return reread.Lines();
    }
    ScratchFolder folder;
    CustomFormulaFile file;
};

} // namespace

TEST(FormulaMaintenance, NewNumbersStartAt50001AndReuseFreedOnes)
{
    struct Case
    {
        const char* what;
        Lines before;
        std::int32_t expected;
    } const cases[] = {
        {"first custom formula", {}, 50001},
        {"after comments, blank lines and the hidden line", {"// mine", "", "0|12|13"}, 50001},
        {"50001 deleted, 50002 kept", {"50002|北京|北京|4369|1|1||1|1"}, 50001},
        {"both used", {"50001|北京|北京|4369|1|1||1|1", "50002|北京|北京|4369|1|1||1|1"}, 50003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CustomFile custom(c.before);
        EXPECT_EQ(AddCustomFormula(custom.file, Entry("北京", "北京")), c.expected);
        Lines expected = c.before;
        expected.push_back(std::to_string(c.expected) + "|北京|北京|4369|2011|0.811||8|0.711");
        EXPECT_EQ(custom.OnDisk(), expected);
        EXPECT_EQ(custom.file.Lines(), expected);
    }
}

TEST(FormulaMaintenance, ModifyAppendsALineWithTheSameNumberAndTheLastLineIsShown)
{
    CustomFile custom({"50001|河北|石家庄|4369|1000|0.5||5|0.6|县公式|某设计院"});
    ModifyCustomFormula(custom.file, "50001", Entry("河北", "石家庄", "1100"));
    ModifyCustomFormula(custom.file, "50001", Entry("河北", "石家庄", "1200"));
    // Nothing rewritten in place: three lines of one number; title and source carried along.
    EXPECT_EQ(custom.OnDisk(), (Lines{"50001|河北|石家庄|4369|1000|0.5||5|0.6|县公式|某设计院",
                                      "50001|河北|石家庄|4369|1100|0.811||8|0.711|县公式|某设计院",
                                      "50001|河北|石家庄|4369|1200|0.811||8|0.711|县公式|某设计院"}));
    const std::vector<CustomFormulaRecord> formulas = UsersFormulas(custom.file.Lines());
    ASSERT_EQ(formulas.size(), 1u);
    EXPECT_EQ(formulas[0].formula.a1, "1200");
    EXPECT_EQ(formulas[0].title, "县公式");
}

TEST(FormulaMaintenance, ModifiedShippedFormulaReplacesItInTheCity)
{
    CustomFile custom({});
    ModifyCustomFormula(custom.file, "17", Entry("北京", "北京", "1602"));
    EXPECT_EQ(custom.OnDisk(), (Lines{"17|北京|北京|4369|1602|0.811||8|0.711"}));

    TFormulaObject shipped;
    shipped.id = "17";
    shipped.A_title = "北京市总公式";
    TFormulaObject other;
    other.id = "18";
    CityFormulaSetInput input;
    input.province = "北京";
    input.city = "北京";
    input.databaseFormulas = {shipped, other};
    input.customLines = custom.file.Lines();
    const CityFormulaSet set = BuildCityFormulaSet(input);
    ASSERT_EQ(set.CityFormulas.size(), 2u);
    EXPECT_EQ(set.CityFormulas[1].id, "17"); // the custom version, moved to the end
    EXPECT_EQ(set.CityFormulas[1].A_title, "自定义");
    EXPECT_EQ(set.CityFormulas[1].a1, "1602");

    EXPECT_THROW(ModifyCustomFormula(custom.file, "abc", Entry("北京", "北京")), Error);
    EXPECT_THROW(ModifyCustomFormula(custom.file, "0", Entry("北京", "北京")), Error);
    EXPECT_EQ(custom.OnDisk().size(), 1u);
}

TEST(FormulaMaintenance, DeletionRemovesLinesAndHidesShippedNumbers)
{
    struct Case
    {
        const char* what;
        Lines before;
        const char* id;
        Lines after;
        bool hidden;
    } const cases[] = {
        {"custom formula modified twice: all three lines go",
         {"50001|a|b|4369|1|1||1|1", "50002|a|b|4369|1|1||1|1", "50001|a|b|4369|2|1||1|1", "50001|a|b|4369|3|1||1|1"},
         "50001",
         {"50002|a|b|4369|1|1||1|1"},
         false},
        {"first shipped deletion appends 0|N",
         {"50001|a|b|4369|1|1||1|1"},
         "123",
         {"50001|a|b|4369|1|1||1|1", "0|123"},
         true},
        {"second shipped deletion extends the line",
         {"0|123", "50001|a|b|4369|1|1||1|1"},
         "456",
         {"0|123|456", "50001|a|b|4369|1|1||1|1"},
         true},
        {"hidden line after comments is found; comments untouched",
         {"// 0|999 is a comment", "", "  0|123  ", "// end"},
         "456",
         {"// 0|999 is a comment", "", "  0|123|456", "// end"},
         true},
        {"shipped formula with an override: override removed and hidden",
         {"77|a|b|4369|1|1||1|1", "0|5"},
         "77",
         {"0|5|77"},
         true},
        {"a number already hidden is not added twice", {"0|77"}, "77", {"0|77"}, false},
        {"a number that is no whole number: its lines go, nothing to hide", {"x1|a|b|4369|1|1||1|1"}, "x1", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CustomFile custom(c.before);
        const DeletionResult result = DeleteCustomFormula(custom.file, c.id);
        EXPECT_EQ(result.hidden, c.hidden);
        EXPECT_EQ(custom.file.Lines(), c.after);
        EXPECT_EQ(custom.OnDisk(), c.after);
    }
}

TEST(FormulaMaintenance, HiddenNumbersAreGoneFromTheUsersFormulas)
{
    const Lines lines = {"50001|a|b|4369|1|1||1|1", "12|a|b|4369|1|1||1|1", "0|12", "50001|a|c|4369|1|1||1|1"};
    const std::vector<CustomFormulaRecord> formulas = UsersFormulas(lines);
    ASSERT_EQ(formulas.size(), 2u); // the same number in another city is another formula
    EXPECT_EQ(formulas[0].city, "b");
    EXPECT_EQ(formulas[1].city, "c");
}

TEST(FormulaMaintenance, FailedSaveChangesNothing)
{
    ScratchFolder folder;
    // The program folder is gone (or cannot be written): the save fails.
    CustomFormulaFile file(folder.File("gone/" + std::string(CustomFormulaFileName)));
    file.Lines() = {"50001|a|b|4369|1|1||1|1", "0|5"};
    const Lines before = file.Lines();
    EXPECT_THROW(AddCustomFormula(file, Entry("北京", "北京")), Error);
    EXPECT_THROW(ModifyCustomFormula(file, "50001", Entry("a", "b")), Error);
    EXPECT_THROW(DeleteCustomFormula(file, "50001"), Error);
    EXPECT_THROW(DeleteCustomFormula(file, "6"), Error);
    EXPECT_EQ(file.Lines(), before);

    // A first field that is no number stops an add before anything is written.
    CustomFile broken({"abc|a|b|4369|1|1||1|1"});
    EXPECT_THROW(AddCustomFormula(broken.file, Entry("北京", "北京")), Error);
    EXPECT_EQ(broken.OnDisk(), (Lines{"abc|a|b|4369|1|1||1|1"}));
}
