// The formula evaluator: precedence, associativity, constants, the logarithm operator and every error.
#include "Error.h"
#include "FormulaFixtures.h"
#include "catalogue/FormulaObject.h"
#include "formula/FormulaText.h"
#include "formula/Intensity.h"
#include "formula/UnitFormula.h"
#include "storage/Database.h"
#include "storage/Resources.h"
#include "storage/TempDatabase.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Case
{
    std::string text;
    double value;
};

struct FailureCase
{
    std::string text;
    std::string message;
};

std::string MessageOf(const std::string& text)
{
    try {
        ombrix::TFormula().Calc(text);
    } catch (const ombrix::Error& e) {
        return e.what();
    }
    return "(no error)";
}

/// "value: <17 significant digits>" or "error: <message>", so that values and errors compare alike.
template <typename Evaluate> std::string OutcomeOf(Evaluate evaluate)
{
    try {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "value: %.17g", evaluate());
        return buffer;
    } catch (const ombrix::Error& e) {
        return std::string("error: ") + e.what();
    }
}

} // namespace

TEST(Evaluator, ValuesOfTheReferenceTable)
{
    // The reference table of evaluator texts, with one case per rule it illustrates.
    const Case cases[] = {
        {"2*(3+4)", 14},       {"8-3-2", 3},      {"2^3^2", 64}, // left-associative: (2^3)^2
        {"10g100", 2},         {"2+10g100*3", 8},                // g binds tighter than *
        {"\u220F", 3.1415926}, {"e", 2.71828},    {"1e3", 1000}, {"5/0", 0}, {"   ", 0}, {"()", 0},
        {"(2)(3)", 0},                          // two operands, no operator
        {"2(3)", 0},           {"(3+4)(2)", 7}, // the latest operator result, not the last operand
        {"(1+2)(4)(5)", 3},    {"2^3(1+1)", 9}, // 3^(1+1), the 2 left over
        {"2+3)", 5},                            // an unmatched ")" only flushes the stack
        {"2 5+1", 26},                          // spaces go before tokens form
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ombrix::TFormula().Calc(c.text), c.value) << c.text;
}

TEST(Evaluator, ErrorsOfTheReferenceTable)
{
    const FailureCase cases[] = {
        {"E", "无法识别的数值!"},
        {"1e-3", "无法识别的数值!"}, // splits at "-"; "1e" alone is no number
        {"-5", "Unbalanced stack or queue operation"},
        {"2+(3", "无法识别的数值!"}, // the unmatched "(" ends up as an operand
        {"", "无效的表达式"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.text), c.message) << c.text;
}

TEST(Evaluator, ArithmeticFaults)
{
    const FailureCase cases[] = {
        {"10g0", "Floating point division by zero"},       // log of zero
        {"1g10", "Floating point division by zero"},       // base 1
        {"0^(0-1)", "Floating point division by zero"},    // zero base, negative whole exponent
        {"10g(0-5)", "Invalid floating point operation"},  // log of a negative number
        {"(0-8)^0.5", "Invalid floating point operation"}, // negative base, fractional exponent
        {"10^400", "Floating point overflow"},             // too large for a double
        {"1e300*1e300", "Floating point overflow"},
        {"2+", "Unbalanced stack or queue operation"},   // operator at the end
        {"2**3", "Unbalanced stack or queue operation"}, // two operators in a row
        {"2*x", "无法识别的数值!"},                      // a letter left in the text
        // The first fault in the order of the operators wins, wherever the operands stand.
        {"10^400+x", "Floating point overflow"},
        {"x+10^400", "无法识别的数值!"},
        {"(0-1)^0.5*(10g0)", "Invalid floating point operation"},
        {"10g0*(0-1)^0.5", "Floating point division by zero"},
        {"10g0*(2+)", "Floating point division by zero"}, // the missing operand is reached later
        {"+", "无法识别的数值!"},                         // a single token is read as an operand
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.text), c.message) << c.text;
}

TEST(Evaluator, PowerRules)
{
    const Case cases[] = {
        {"0^0", 1},        // any base to the power 0
        {"0^0.5", 0},      // zero base, fractional exponent
        {"(0-2)^3", -8},   // negative base, whole exponent
        {"2^(0-2)", 0.25}, // negative whole exponent gives the reciprocal
        {"4^0.5", 2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ombrix::TFormula().Calc(c.text), c.value) << c.text;
}

TEST(Evaluator, NaturalLogarithmUsesTheStoredConstant)
{
    // "e" is 2.71828, so egX is ln X / ln 2.71828, slightly different from ln X.
    EXPECT_DOUBLE_EQ(ombrix::TFormula().Calc("eg10"), std::log(10.0) / std::log(2.71828));
    EXPECT_NE(ombrix::TFormula().Calc("eg10"), std::log(10.0));
}

TEST(Evaluator, StormIntensityText)
{
    // The computable text of q = 2011(1+0.811 lgP)/(t+8)^0.711 at P = 5, t = 10, written out by hand:
    // lg 5 = 0.698970004, 1 + 0.811·0.698970004 = 1.566864673, 2011·1.566864673 = 3150.964858,
    // 18^0.711 = e^(0.711·2.890371758) = e^2.055054320 = 7.807256, 3150.964858 / 7.807256 = 403.594
    const double expected = 2011.0 * (1.0 + 0.811 * std::log10(5.0)) / std::pow(18.0, 0.711);
    EXPECT_NEAR(ombrix::TFormula().Calc("2011*(1+0.811*(10g5))/(10+8)^(0.711)"), expected, 1e-9);
    EXPECT_NEAR(expected, 403.594, 0.001);
}

TEST(Evaluator, OperationsAreComputedInExtendedPrecision)
{
    // Each operation in extended precision, rounded to a double once: the 15th significant digit comes
    // out as the exact value has it. Taken through double precision the powers and logarithms below
    // end one unit lower or higher in that digit (1.41421356237309, 0.903089986991943, …).
    // Exact values: √2 = 1.414213562373095049, √26 = 5.099019513592784830, 17√17 = 70.09279563550024,
    // 39√39 = 243.5549219375379, 3·lg 2 = 0.9030899869919435, lg 11 = 1.041392685158225.
    struct Written
    {
        const char* text;
        const char* general; // FormatGeneral of the value: up to 15 significant digits
    } cases[] = {
        {"2^0.5", "1.4142135623731"},   {"4^0.25", "1.4142135623731"},  {"26^0.5", "5.09901951359278"},
        {"17^1.5", "70.0927956355002"}, {"39^1.5", "243.554921937538"}, {"10g8", "0.903089986991944"},
        {"10g11", "1.04139268515823"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ombrix::FormatGeneral(ombrix::TFormula().Calc(c.text)), c.general) << c.text;
}

TEST(FormulaProgram, RunsAsTheTextWithTheNumbersWrittenIn)
{
    // One program per text, run for many P and t, must give what the evaluator gives for the text with
    // the numbers written in: the same value to the last bit, or the same error.
    std::vector<std::string> texts = {
        "2011*(1+0.811*(10gP))/(t+8)^(0.711)",
        "(1600+1200*(egP))/(t+10)^(0.7)",
        "10gP/(T-10)", // 0 at t = 10: division by zero gives 0
        "(t-20)^0.5",  // a negative base below 20 minutes
        "10g(P-2)+x",  // the logarithm fails before the unknown operand is reached at P = 2
        "P",           // one token alone
        "Pg10",        // a variable base
        "Pgt",         // both variables, base 1 at P = 1
        "(P-1)g(t-5)", // a zero base, a zero argument
        "2^3^2+P*0",   // a constant part computed once
        "-P",          // an operator short of an operand
        "(1+2)(P)",    // the latest result is a constant part's
        "10^400*P",    // a constant part that fails when the run reaches it
        "P^(1+1)-t^0", // whole exponents, computed or written
        "(P-2)^(0-3)", // a negative whole exponent of a zero base
        "t^0.5+P^t",   // a fractional constant exponent, a variable exponent
        "(0-t)^(P-1)", // a negative base to a whole or a fractional power
        "P/0+P*(2/0)", // division by zero gives 0, as a constant part as well
        "(t*1e300)*(P*1e300)",
    };
    // More values waiting on the stack than a run keeps in place.
    std::string nested = "P";
    for (int i = 0; i < 40; ++i)
        nested = "t/(" + nested + ")";
    texts.push_back(nested);
    const double periods[] = {0.5, 1, 2, 3, 5, 10, 100};
    const double durations[] = {1, 5, 10, 15, 20, 120};
    for (const std::string& text : texts) {
        const ombrix::FormulaProgram program(text, true);
        ASSERT_TRUE(program.SubstitutionEquivalent()) << text;
        for (const double P : periods) {
            for (const double t : durations) {
                std::string written = ombrix::ReplaceAllIgnoreCase(text, "T", ombrix::FormatGeneral(t));
                written = ombrix::ReplaceAllIgnoreCase(written, "P", ombrix::FormatGeneral(P));
                const std::string expected = OutcomeOf([&] { return ombrix::TFormula().Calc(written); });
                EXPECT_EQ(OutcomeOf([&] { return program.Run(P, t); }), expected) << text << " P=" << P << " t=" << t;
            }
        }
    }
    // A letter inside a longer operand is no variable: writing a number in would join the two.
    EXPECT_FALSE(ombrix::FormulaProgram("2P+1", true).SubstitutionEquivalent());
    EXPECT_FALSE(ombrix::FormulaProgram("(t+8)^(0.711)*Tx", true).SubstitutionEquivalent());
    // Without variables the letters are unknown operands, as in the evaluator.
    EXPECT_EQ(OutcomeOf([] { return ombrix::FormulaProgram("P+1").Run(5, 10); }), "error: 无法识别的数值!");
}

TEST(FormulaProgram, ValueAsWrittenIsWhatTheTextReadsBack)
{
    EXPECT_EQ(ombrix::ValueAsWritten(5), 5.0);
    EXPECT_EQ(ombrix::ValueAsWritten(0.1 + 0.2), 0.3);     // 15 significant digits: 0.300000000000000
    EXPECT_EQ(ombrix::ValueAsWritten(-5), std::nullopt);   // "-5" is an operator and an operand
    EXPECT_EQ(ombrix::ValueAsWritten(1e-7), std::nullopt); // "1E-7" splits at the "-"
    EXPECT_EQ(ombrix::ValueAsWritten(1e20), 1e20);         // "1E20" reads as one number
}

TEST(Evaluator, ErrorsQuoteAtMostTheStartOfALongNumber)
{
    // A number too large for a double, 130 000 digits long: the message names its start only.
    const std::string huge = "9" + std::string(130000, '9');
    const std::string message = MessageOf(huge + "+1");
    EXPECT_LT(message.size(), 120u);
    EXPECT_EQ(message, "'" + std::string(60, '9') + "…' is not a valid floating point value");
}

TEST(TFormulaProgram, GivesWhatTheTextWithTheNumberWrittenInGives)
{
    // Each text against TFormula::Calc on the same text with every t replaced by the general form of
    // the value, for whole and fractional values (the fraction is carried with 15 digits, as written).
    const std::string texts[] = {
        "2011*(1+0.811*(10g5))/(t+8)^(0.711)", // a style-one formula with P written in
        "(T+1)/(t-2)",                         // either case; division by zero gives 0 at t = 2
        "t",                                   // the variable alone
        "10gt*t^2-e",                          // logarithm, power, constant
        "3^(t-4)",                             // integral powers take their own path
    };
    const double values[] = {1, 2, 5, 45, 119.166666666666667, 0.1 + 0.2, 1e14, 12.5};
    for (const std::string& text : texts) {
        const ombrix::TFormulaProgram program(text, 'T');
        ASSERT_TRUE(program.Usable()) << text;
        for (double value : values) {
            std::string written = text;
            for (const char letter : {'t', 'T'})
                for (std::size_t at = written.find(letter); at != std::string::npos; at = written.find(letter))
                    written.replace(at, 1, ombrix::FormatGeneral(value));
            double expected = 0;
            std::string expectedError;
            try {
                expected = ombrix::TFormula().Calc(written);
            } catch (const ombrix::Error& e) {
                expectedError = e.what();
            }
            try {
                EXPECT_EQ(program.Calc(value), expected) << text << " at " << written;
                EXPECT_EQ(expectedError, "") << text << " at " << written;
            } catch (const ombrix::Error& e) {
                EXPECT_EQ(e.what(), expectedError) << text << " at " << written;
            }
        }
    }
}

TEST(TFormulaProgram, LeavesToCalcWhatItCannotCarry)
{
    // The letter inside a longer operand ("2t" reads as the digits 2 and t's digits run together), an
    // operand the evaluator does not know, an empty text: not usable.
    for (const std::string text : {"2t+1", "(t+8)*x", "", "tt"})
        EXPECT_FALSE(ombrix::TFormulaProgram(text, 'T').Usable()) << text;
    // Values no text can carry are refused as an unreadable operand.
    const ombrix::TFormulaProgram program("t+1", 'T');
    for (double value : {-1.0, 1e-7})
        EXPECT_THROW(program.Calc(value), ombrix::Error) << value;
}

TEST(Evaluator, NumbersReadAsTheNumberReaderReadsThem)
{
    // Short numbers are read by the evaluator itself; each must come out as the same double as the full
    // decimal conversion gives, including the numbers that take the full conversion (more than 15
    // digits, large or small powers of ten).
    std::vector<std::string> tokens = {"0",
                                       "00",
                                       "0.0",
                                       "5.",
                                       ".5",
                                       "2011",
                                       "0.711",
                                       "16.742",
                                       "9.35",
                                       "0.1",
                                       "0.3",
                                       "1e22",
                                       "1e23",
                                       "1.7976931348623157e308",
                                       "4.9e324",
                                       "123456789012345",
                                       "1234567890123456",
                                       "0.000000000000000000000001",
                                       "9007199254740993",
                                       "00012.50000",
                                       "0.30000000000000004",
                                       "1E5",
                                       "119.166666666666667"};
    std::uint64_t state = 88172645463325252u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + static_cast<int>(next() % 18);
        std::string token;
        for (int d = 0; d < digits; ++d)
            token += static_cast<char>('0' + next() % 10);
        const std::size_t point = next() % (token.size() + 2);
        if (point <= token.size())
            token.insert(point, ".");
        if (next() % 4 == 0)
            token += "e" + std::to_string(next() % 30);
        tokens.push_back(token);
    }
    for (const std::string& token : tokens) {
        const std::optional<double> expected = ombrix::ParseNumber(token);
        if (!expected)
            continue; // out of range: the message is tested above
        EXPECT_EQ(ombrix::TFormula().Calc(token), *expected) << token;
    }
}

TEST(FormulaProgram, EveryShippedFormulaRunsAsItsTextWithTheNumbersWrittenIn)
{
    // Every formula of the shipped catalogue, hidden ones included, read once into a program and run for
    // P and t, against the evaluator on the text with the numbers written in: the same value to the last
    // bit or the same error. Formulas whose parameters depend on P or t get those computed first, as a
    // calculation does.
    const ombrix::TempDatabaseFile file(ombrix::FindResource("STORM"));
    ombrix::Database db = ombrix::Database::Open(file.Path(), ombrix::CatalogueKeyHex());
    auto rows = db.Prepare("SELECT id, type, a1, c, a1c, b, n FROM storm");
    const double periods[] = {0.25, 0.5, 1, 2, 3, 4.5, 5, 10, 20, 50, 100, 0.1 + 0.2};
    const double durations[] = {1, 5, 7.5, 10, 15, 30, 60, 119.166666666666667, 180, 720, 1440};
    int formulas = 0;
    int compared = 0;
    std::string mismatches;
    while (rows.Step()) {
        ombrix::TFormulaObject formula =
            ombrix::fixtures::Formula(static_cast<std::int32_t>(rows.Int(1)), rows.Text(2), rows.Text(3), rows.Text(4),
                                      rows.Text(5), rows.Text(6));
        formula.id = rows.Text(0);
        ++formulas;
        for (const double P : periods) {
            for (const double t : durations) {
                ombrix::TFormulaObject work;
                std::string log;
                ombrix::TFormulaObject shown;
                try {
                    shown = ombrix::CalcIntervalVariables(formula, work, P, t, log);
                } catch (const ombrix::Error&) {
                    continue; // a parameter has no value here (the logarithm of a negative number)
                }
                ombrix::ShowFormula(shown);
                const std::string& text = shown.A_计算公式;
                const ombrix::FormulaProgram program(text, true);
                ASSERT_TRUE(program.SubstitutionEquivalent()) << formula.id << ": " << text;
                std::string written = ombrix::ReplaceAllIgnoreCase(text, "T", ombrix::FormatGeneral(t));
                written = ombrix::ReplaceAllIgnoreCase(written, "P", ombrix::FormatGeneral(P));
                const std::string expected = OutcomeOf([&] { return ombrix::TFormula().Calc(written); });
                const std::string outcome =
                    OutcomeOf([&] { return program.Run(*ombrix::ValueAsWritten(P), *ombrix::ValueAsWritten(t)); });
                ++compared;
                if (outcome != expected && mismatches.size() < 2000)
                    mismatches += formula.id + " " + written + ": " + outcome + ", not " + expected + "\n";
            }
        }
    }
    EXPECT_GT(formulas, 100);
    EXPECT_GT(compared, formulas * 100);
    EXPECT_EQ(mismatches, "");
}
