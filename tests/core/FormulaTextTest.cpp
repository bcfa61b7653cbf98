// Typeset parts, display text and computable text of formulas; the formula picture's geometry.
#include "formula/FormulaText.h"
#include "FormulaFixtures.h"
#include "formula/UnitFormula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace ombrix;

namespace {

using fixtures::Formula;

} // namespace

TEST(FormulaText, BodiesSymbolsUnitsAndComputableTexts)
{
    struct Case
    {
        const char* what;
        TFormulaObject formula;
        FormulaTexts expected; // symbol, logWord, numerator, denominator, exponent, unit, display, computable
    } cases[] = {
        {"worked example 0x1111: q, L/s·ha, style one, lg",
         Formula(0x1111, "2011", "0.811", "", "8", "0.711"),
         {"q=", "lg", "2011(1+0.811lgP)", "(t+8)", "0.711", "(L/s.ha)", "q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)",
          "2011*(1+0.811*(10gP))/(t+8)^(0.711)"}},
        {"style one, b with its own minus sign: (t-5), not (t+-5)",
         Formula(0x1111, "2011", "0.811", "", "-5", "0.711"),
         {"q=", "lg", "2011(1+0.811lgP)", "(t-5)", "0.711", "(L/s.ha)", "q=2011(1+0.811lgP)/(t-5)^0.711 (L/s.ha)",
          "2011*(1+0.811*(10gP))/(t-5)^(0.711)"}},
        {"style one, b with its own plus sign",
         Formula(0x1111, "2011", "0.811", "", "+8", "0.711"),
         {"q=", "lg", "2011(1+0.811lgP)", "(t+8)", "0.711", "(L/s.ha)", "q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)",
          "2011*(1+0.811*(10gP))/(t+8)^(0.711)"}},
        {"style one, c of 0 drops the log term, the exponent stays",
         Formula(0x1111, "2011", " 0 ", "", "8", "0.711"),
         {"q=", "lg", "2011", "(t+8)", "0.711", "(L/s.ha)", "q=2011/(t+8)^0.711 (L/s.ha)", "2011/(t+8)^(0.711)"}},
        {"style one, natural logarithm, i in mm/h",
         Formula(0x2132, "50", "0.9", "", "12", "0.8"),
         {"i=", "ln", "50(1+0.9lnP)", "(t+12)", "0.8", "(mm/h)", "i=50(1+0.9lnP)/(t+12)^0.8 (mm/h)",
          "50*(1+0.9*(egP))/(t+12)^(0.8)"}},
        {"style two, i in mm/min",
         Formula(0x1222, "10.6", "", "8.73", "10", "0.75"),
         {"i=", "lg", "10.6+8.73lgP", "(t+10)", "0.75", "(mm/min)", "i=(10.6+8.73lgP)/(t+10)^0.75 (mm/min)",
          "(10.6+8.73*(10gP))/(t+10)^(0.75)"}},
        {"style two inserts b after a + as it stands",
         Formula(0x1222, "10.6", "", "8.73", "-2", "0.75"),
         {"i=", "lg", "10.6+8.73lgP", "(t+-2)", "0.75", "(mm/min)", "i=(10.6+8.73lgP)/(t+-2)^0.75 (mm/min)",
          "(10.6+8.73*(10gP))/(t+-2)^(0.75)"}},
        {"style two, a1c of 0 drops the log term",
         Formula(0x1222, "10.6", "", "0", "10", "0.75"),
         {"i=", "lg", "10.6", "(t+10)", "0.75", "(mm/min)", "i=(10.6)/(t+10)^0.75 (mm/min)", "(10.6)/(t+10)^(0.75)"}},
        // Whole formulas: both halves in parentheses for the evaluator; shown without the "*" of implied
        // products and with the denominator's power as the exponent.
        {"a whole formula given with @",
         Formula(0x1111, " @ ", "167*9.58*(1+0.846*lgP)", "(t+7)^0.656", "", ""),
         {"q=", "lg", "167*9.58(1+0.846lgP)", "(t+7)", "0.656", "(L/s.ha)",
          "q=167*9.58(1+0.846lgP)/(t+7)^0.656 (L/s.ha)", "(167*9.58*(1+0.846*(10gP)))/((t+7)^0.656)"}},
        {"a digit before ( gets an explicit *",
         Formula(0x1111, "@", "1600(1+0.8*lgP)", "(t+5)^0.7", "", ""),
         {"q=", "lg", "1600(1+0.8lgP)", "(t+5)", "0.7", "(L/s.ha)", "q=1600(1+0.8lgP)/(t+5)^0.7 (L/s.ha)",
          "(1600*(1+0.8*(10gP)))/((t+5)^0.7)"}},
        {"a whole formula in the evaluator's own logarithms (the published form of 海口)",
         Formula(0x1122, "@", "16.742(1-0.49*10g(2.302585(lg(P)-lg(P-1))))", "(t+19.757)^0.642", "", ""),
         {"i=", "lg", "16.742(1-0.49lg(2.302585(lg(P)-lg(P-1))))", "(t+19.757)", "0.642", "(mm/min)",
          "i=16.742(1-0.49lg(2.302585(lg(P)-lg(P-1))))/(t+19.757)^0.642 (mm/min)",
          "(16.742*(1-0.49*10g(2.302585*(10g(P)-10g(P-1)))))/((t+19.757)^0.642)"}},
        {"a whole formula whose b depends on P (the published form of 贵阳): the inner power stays",
         Formula(0x1111, "@", "1887(1+0.707*lgP)", "(t+9.35P^0.031)^0.695", "", ""),
         {"q=", "lg", "1887(1+0.707lgP)", "(t+9.35P^0.031)", "0.695", "(L/s.ha)",
          "q=1887(1+0.707lgP)/(t+9.35P^0.031)^0.695 (L/s.ha)", "(1887*(1+0.707*(10gP)))/((t+9.35*p^0.031)^0.695)"}},
        {"a whole formula whose denominator is no single power keeps it whole",
         Formula(0x1111, "@", "2000", "(t+5)^0.7*(t+1)", "", ""),
         {"q=", "lg", "2000", "(t+5)^0.7(t+1)", "", "(L/s.ha)", "q=2000/(t+5)^0.7(t+1) (L/s.ha)",
          "(2000)/((t+5)^0.7*(t+1))"}},
        {"no style and no @: no body and nothing to compute",
         Formula(0x1011, "2011", "0.811", "", "8", "0.711"),
         {"q=", "lg", "", "", "", "(L/s.ha)", "q= (L/s.ha)", ""}},
        {"both symbol bits: i wins; no unit bits: no unit text",
         Formula(0x1103, "2011", "0", "", "8", "0.711"),
         {"i=", "lg", "2011", "(t+8)", "0.711", "", "i=2011/(t+8)^0.711 ", "2011/(t+8)^(0.711)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFormulaObject formula = c.formula;
        const FormulaTexts texts = ShowFormula(formula);
        EXPECT_EQ(texts.symbol, c.expected.symbol);
        EXPECT_EQ(texts.logWord, c.expected.logWord);
        EXPECT_EQ(texts.numerator, c.expected.numerator);
        EXPECT_EQ(texts.denominator, c.expected.denominator);
        EXPECT_EQ(texts.exponent, c.expected.exponent);
        EXPECT_EQ(texts.unit, c.expected.unit);
        EXPECT_EQ(texts.display, c.expected.display);
        EXPECT_EQ(texts.computable, c.expected.computable);
        EXPECT_EQ(formula.A_显示公式, c.expected.display);
        EXPECT_EQ(formula.A_计算公式, c.expected.computable);
    }
}

TEST(FormulaText, RewriteStepsRunOnceInTheirOrder)
{
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"2(3)", "2*(3)"},
        {"a(3)", "a(3)"},
        {"P+p", "*p+*p"},
        {"LGP", "(10gP)"},
        {"lg(P+1)", "10g(P+1)"},
        {"lnP", "(egP)"},
        {"ln(P+1)", "ln(*p+1)"}, // only the common logarithm has a parenthesised form
        // The "(" that step 3 puts after a digit gets no "*": such texts must write "0.8*lgP".
        {"0.8lgP", "0.8(10gP)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RewriteComputableText(c.text), c.expected) << c.text;
}

TEST(FormulaText, EngineeringNotationOfEvaluatorTexts)
{
    struct Case
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"0.49*10g(x)", "0.49lg(x)"},
        {"2*eg(P)", "2ln(P)"},
        {"10gP+egt", "lgP+lnt"},
        {"0.707*lgP", "0.707lgP"},
        {"2.302585*(lg(P)-1)", "2.302585(lg(P)-1)"},
        {"(t+1)*(t+2)", "(t+1)(t+2)"},
        {"9.35*P^0.031", "9.35P^0.031"},
        {"P*t", "Pt"},
        // Kept: a product of two numbers, a number after a name or a group, the constant e.
        {"167*9.58", "167*9.58"},
        {"P*2", "P*2"},
        {"(t+1)*2", "(t+1)*2"},
        {"2*e", "2*e"},
        {"-*P", "-*P"},
        // Not a common logarithm: the base is 210, or 0.510.
        {"210g(x)", "210g(x)"},
        {"0.510g(x)", "0.510g(x)"},
        // Already written as an engineer writes it.
        {"2011(1+0.811lgP)", "2011(1+0.811lgP)"},
        {"(t+8)^0.711", "(t+8)^0.711"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineeringNotation(c.text), c.shown) << c.text;
}

TEST(FormulaText, PowersAreSplitIntoRaisedRuns)
{
    auto runs = [](const char* text) {
        std::string joined;
        for (const FormulaTextRun& run : SplitExponents(text))
            joined += run.raised ? "[" + run.text + "]" : run.text;
        return joined;
    };
    EXPECT_EQ(runs("(t+9.35P^0.031)"), "(t+9.35P[0.031])");
    EXPECT_EQ(runs("P^(0.5+t)+1"), "P[0.5+t]+1");
    EXPECT_EQ(runs("2^n"), "2[n]");
    EXPECT_EQ(runs("2011(1+0.811lgP)"), "2011(1+0.811lgP)");
    // A "^" that nothing raisable follows stays as it is.
    EXPECT_EQ(runs("2^"), "2^");
    EXPECT_EQ(runs("2^(3"), "2^(3");
    EXPECT_EQ(runs("2^-1"), "2^-1");
    EXPECT_EQ(SplitExponents("").size(), 1u);
}

TEST(FormulaText, ComputableTextEvaluatesForPAndT)
{
    // 2011(1+0.811·lg 2)/(10+8)^0.711 = 320.465248561251, worked in IntensityTest.
    TFormulaObject formula = Formula(0x1111, "2011", "0.811", "", "8", "0.711");
    std::string text = ShowFormula(formula).computable;
    text.replace(text.find('t'), 1, "10");
    text.replace(text.find('P'), 1, "2");
    EXPECT_NEAR(TFormula().Calc(text), 320.465248561251, 1e-9);
}

TEST(FormulaText, DenominatorLabelCentresDenominatorAndExponentTogether)
{
    EXPECT_EQ(DenominatorLabelWidth(100, 40, 20), 60); // (100 − 40 − 20)/2 + 40
    EXPECT_EQ(DenominatorLabelWidth(31, 40, 10), 31);  // (−19) div 2 = −9 (toward zero), + 40
}

TEST(FormulaText, PictureLayoutByHand)
{
    // Numerator wider than denominator + exponent: F = 150, H = 27 + 27 + 8 = 62.
    FormulaPictureMetrics wide{30, 27, 150, 27, 60, 27, 70, 25, 40};
    FormulaPictureLayout layout = LayoutFormulaPicture(wide);
    EXPECT_EQ(layout.fractionWidth, 150);
    EXPECT_EQ(layout.width, 30 + 150 + 70 + 8);
    EXPECT_EQ(layout.height, 62);
    EXPECT_EQ(layout.left.x, 4);
    EXPECT_EQ(layout.left.y, 17);        // (62 − 27) div 2
    EXPECT_EQ(layout.numerator.x, 34);   // 30 + (150 − 150) div 2 + 4
    EXPECT_EQ(layout.numerator.y, 2);    // (31 − 27) div 2
    EXPECT_EQ(layout.denominator.x, 59); // 30 + (150 − 100) div 2 + 4
    EXPECT_EQ(layout.denominator.y, 31); // (31 + 27) div 2 + 2
    EXPECT_EQ(layout.exponent.x, 119);   // x0 + 60
    EXPECT_EQ(layout.exponent.y, 31);
    EXPECT_EQ(layout.right.x, 184); // 30 + 150 + 4
    EXPECT_EQ(layout.right.y, 18);  // (62 − 25) div 2
    EXPECT_EQ(layout.barFrom.x, 34);
    EXPECT_EQ(layout.barTo.x, 184);
    EXPECT_EQ(layout.barFrom.y, 31);
    EXPECT_EQ(layout.barTo.y, 31);

    // Denominator and exponent wider than the numerator: the picture is as wide as they are and the
    // numerator is centred over them.
    FormulaPictureMetrics narrow{30, 27, 50, 27, 80, 27, 70, 27, 30};
    layout = LayoutFormulaPicture(narrow);
    EXPECT_EQ(layout.fractionWidth, 110);
    EXPECT_EQ(layout.width, 30 + 110 + 70 + 8);
    EXPECT_EQ(layout.numerator.x, 30 + 30 + 4);
    EXPECT_EQ(layout.denominator.x, 34);
    EXPECT_EQ(layout.exponent.x, 114);
}
