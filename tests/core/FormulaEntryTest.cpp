// The typed formula: its type word and line, the checks that keep a bad formula out of the file, the preview.
#include "maintenance/FormulaEntry.h"

#include "FormulaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace ombrix;

namespace {

/// The main window's design formula q = 2011(1+0.811lgP)/(t+8)^0.711 for 北京 of 北京.
FormulaEntry Beijing()
{
    FormulaEntry entry;
    entry.province = "北京";
    entry.city = "北京";
    entry.a1 = "2011";
    entry.c = "0.811";
    entry.b = "8";
    entry.n = "0.711";
    return entry;
}

} // namespace

TEST(FormulaEntry, TypeWordIsTheSumOfTheThreeChoices)
{
    struct Case
    {
        int unit, style, log;
        std::int32_t word;
    } const cases[] = {
        {0, 0, 0, 4369},            // 17 + 256 + 4096, the worked example
        {1, 0, 0, 34 + 256 + 4096}, //
        {2, 1, 1, 50 + 512 + 8192}, //
        {0, 1, 0, 17 + 512 + 4096}, //
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormulaTypeWord(c.unit, c.style, c.log), c.word);
        // Opening the formula for modification shows the same choices again.
        const EntryChoicesOfType choices = ChoicesFromFormulaType(c.word);
        EXPECT_EQ(choices.unit, c.unit);
        EXPECT_EQ(choices.style, c.style);
        EXPECT_EQ(choices.log, c.log);
    }
    // A type without style or log bits leaves those lists as they were.
    const EntryChoicesOfType partial = ChoicesFromFormulaType(0x11);
    EXPECT_EQ(partial.unit, 0);
    EXPECT_FALSE(partial.style);
    EXPECT_FALSE(partial.log);
}

TEST(FormulaEntry, LineOfTheWorkedExampleAndOfStyleTwo)
{
    FormulaEntry entry = Beijing();
    entry.province = "  北京 ";
    entry.a1 = " 2011";
    EXPECT_EQ(BuildCustomFormulaLine(50001, entry), "50001|北京|北京|4369|2011|0.811||8|0.711");

    entry.style = 1;
    entry.c = "1630";
    EXPECT_EQ(BuildCustomFormulaLine(50002, entry), "50002|北京|北京|4625|2011||1630|8|0.711");

    entry.title = "某县公式";
    entry.source = "2019年修订";
    EXPECT_EQ(BuildCustomFormulaLine(7, entry), "7|北京|北京|4625|2011||1630|8|0.711|某县公式|2019年修订");
}

TEST(FormulaEntry, ModifyStartsFromTheStoredTexts)
{
    const TFormulaObject styleTwo = fixtures::Formula(0x32 | 0x200 | 0x2000, "20", "", "0.5LGP+3", "10", "0.7");
    const FormulaEntry entry = EntryFromFormula(styleTwo);
    EXPECT_EQ(entry.unit, 2);
    EXPECT_EQ(entry.style, 1);
    EXPECT_EQ(entry.log, 1);
    EXPECT_EQ(entry.c, "0.5LGP+3"); // a1c, as stored, not evaluated
    EXPECT_EQ(FormulaFromEntry(entry).Formula_Type, styleTwo.Formula_Type);
}

TEST(FormulaEntry, ChecksNameTheFieldAndTheReason)
{
    struct Case
    {
        const char* what;
        void (*change)(FormulaEntry&);
        EntryField field;
        bool empty;
        const char* reasonPart;
    } const cases[] = {
        {"empty province first",
         [](FormulaEntry& e) {
             e.province = " ";
             e.n.clear();
         },
         EntryField::Province, true, ""},
        {"empty city", [](FormulaEntry& e) { e.city.clear(); }, EntryField::City, true, ""},
        {"empty second coefficient", [](FormulaEntry& e) { e.c = "  "; }, EntryField::C, true, ""},
        {"empty exponent", [](FormulaEntry& e) { e.n.clear(); }, EntryField::N, true, ""},
        {"bar in the city splits the line", [](FormulaEntry& e) { e.city = "北|京"; }, EntryField::City, false, "|"},
        {"bar in a coefficient", [](FormulaEntry& e) { e.b = "8|1"; }, EntryField::B, false, "|"},
        {"bar in the source", [](FormulaEntry& e) { e.source = "a|b"; }, EntryField::Source, false, "|"},
        {"leading quote", [](FormulaEntry& e) { e.province = "\"北京"; }, EntryField::Province, false, "双引号"},
        {"not in GBK", [](FormulaEntry& e) { e.city = "北京😀"; }, EntryField::City, false, "GBK"},
        {"letters in a1", [](FormulaEntry& e) { e.a1 = "2011a"; }, EntryField::A1, false, "无法识别的数值!"},
        {"negative a1", [](FormulaEntry& e) { e.a1 = "0"; }, EntryField::A1, false, "不是正数"},
        {"a leading minus has no operand", [](FormulaEntry& e) { e.c = "-0.6"; }, EntryField::C, false, "无法计算"},
        {"numerator below zero at P=100", [](FormulaEntry& e) { e.c = "0-0.6"; }, EntryField::C, false, "P=100年"},
        {"t+b zero at t=5", [](FormulaEntry& e) { e.b = "-5"; }, EntryField::B, false, "t=5分钟"},
        {"t+b negative", [](FormulaEntry& e) { e.b = "-8"; }, EntryField::B, false, "P=1年"},
        {"exponent overflows", [](FormulaEntry& e) { e.n = "-400"; }, EntryField::N, false, ""},
        {"a formula given whole", [](FormulaEntry& e) { e.a1 = "@"; }, EntryField::A1, false, "@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormulaEntry entry = Beijing();
        c.change(entry);
        const std::optional<EntryProblem> problem = CheckFormulaEntry(entry);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->field, c.field);
        EXPECT_EQ(problem->empty, c.empty);
        EXPECT_NE(problem->reason.find(c.reasonPart), std::string::npos) << problem->reason;
    }
}

TEST(FormulaEntry, SoundFormulasPass)
{
    struct Case
    {
        const char* what;
        void (*change)(FormulaEntry&);
    } const cases[] = {
        {"the worked example", [](FormulaEntry&) {}},
        {"no log term", [](FormulaEntry& e) { e.c = "0"; }},
        {"b with its own sign", [](FormulaEntry& e) { e.b = "-4.9"; }},
        {"mm/h, style two, ln",
         [](FormulaEntry& e) {
             e.unit = 2;
             e.style = 1;
             e.log = 1;
             e.a1 = "900";
             e.c = "500";
         }},
        {"exponent depending on P", [](FormulaEntry& e) { e.n = "0.6+0.05LGP"; }},
        {"a blank inside a number is dropped", [](FormulaEntry& e) { e.a1 = "20 11"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormulaEntry entry = Beijing();
        c.change(entry);
        const std::optional<EntryProblem> problem = CheckFormulaEntry(entry);
        EXPECT_FALSE(problem) << problem->reason;
    }
}

TEST(FormulaEntry, IntensityIsComputedAsACalculationDoes)
{
    // q = 2011(1+0.811·lg 2)/(10+8)^0.711, computed by hand: 2011·1.244135/7.80750 = 320.46 L/s·ha
    // (the evaluator's logarithm goes through ln 10, so the preview's rounding shows 320.47).
    const TFormulaObject formula = FormulaFromEntry(Beijing());
    const IntensitySample q = ComputeIntensitySample(formula, 2, 10);
    EXPECT_NEAR(q.value, 2011 * (1 + 0.811 * std::log10(2.0)) / std::pow(18.0, 0.711), 1e-9);
    EXPECT_DOUBLE_EQ(q.lsHa, q.value);

    // The same numbers read as mm/min: q in L/s·ha is 10000/60 times as large.
    FormulaEntry perMinute = Beijing();
    perMinute.unit = 1;
    const IntensitySample i = ComputeIntensitySample(FormulaFromEntry(perMinute), 2, 10);
    EXPECT_NEAR(i.lsHa, i.value * 10000 / 60, 1e-9);
}

TEST(FormulaEntry, PreviewShowsTheGridOrTheReason)
{
    const std::string preview = FormulaPreviewText(Beijing());
    EXPECT_NE(preview.find("L/s·ha"), std::string::npos);
    EXPECT_NE(preview.find("P=10年"), std::string::npos);
    // P = 2, t = 10 as computed above.
    EXPECT_NE(preview.find("320.47"), std::string::npos) << preview;

    FormulaEntry unfinished = Beijing();
    unfinished.n.clear();
    EXPECT_EQ(FormulaPreviewText(unfinished), "");
    FormulaEntry noCity = Beijing();
    noCity.city.clear(); // the preview is about the formula alone
    EXPECT_EQ(FormulaPreviewText(noCity), preview);

    FormulaEntry wrong = Beijing();
    wrong.b = "-5";
    EXPECT_NE(FormulaPreviewText(wrong).find("t=5分钟"), std::string::npos);
}

TEST(FormulaEntry, ImplicitProductsAreFoundOnlyWhereTheParametersAreEvaluated)
{
    const auto entry = [](const std::string& a1, const std::string& b) {
        FormulaEntry e;
        e.a1 = a1;
        e.c = "0.8";
        e.b = b;
        e.n = "0.7";
        return e;
    };
    const struct
    {
        std::string a1, b;
        std::vector<EntryField> glued;
    } cases[] = {
        {"2000P", "10", {EntryField::A1}},
        {"2000*P", "2(P-1)", {EntryField::B}},
        {"P2", "10", {EntryField::A1}},
        {"2000", "(t+1)P", {EntryField::B}},
        // Logarithms with a coefficient in front, as the shipped formulas write them, are fine.
        {"167*(56.414+21.398ln(P-0.509))", "24.898+4.496lnP", {}},
        {"2000", "0.5LGP+T", {}},
        // Without P or T anywhere the formula text itself inserts the products.
        {"2(3)", "10", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImplicitProductFields(entry(c.a1, c.b)), c.glued) << c.a1 << " " << c.b;
}
