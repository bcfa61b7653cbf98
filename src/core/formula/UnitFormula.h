// The arithmetic evaluator of formula texts: numbers, two constants, + - * / ^ and the logarithm g.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix {

/// Evaluates one arithmetic text to a double, in two passes: operator-precedence conversion to a
/// postfix list, then a value-stack evaluation.
///
/// - Operators: "+" "-" (priority 1), "*" "/" (2), "^" and "g" (3), all left-associative, so 2^3^2 = 64.
///   "LgR" is the logarithm of R to base L: "10g100" = 2, "eg…" the natural logarithm with e = 2.71828.
/// - There is no unary minus; a space is dropped before tokens form ("2 5" is 25).
/// - Division by zero gives 0; other arithmetic faults raise ombrix::Error with the messages
///   "Floating point division by zero", "Invalid floating point operation", "Floating point overflow".
/// - Unknown operands raise "无法识别的数值!", missing operands "Unbalanced stack or queue operation",
///   the empty text "无效的表达式".
/// - Every operation is computed in extended precision (long double) and its result rounded to a double,
///   the precision the formulas were published and checked with: 2^0.5 is 1.4142135623731, not the
///   1.41421356237309 of a power taken in double precision.
class TFormula
{
public:
    TFormula();

    /// The value of `text`; throws ombrix::Error. Does not change the object.
    double Calc(const std::string& text) const;

private:
    /// The named constants, compared exactly: "∏" (U+220F) = 3.1415926 and "e" = 2.71828. A fixed
    /// table rather than a tree: it is built for every evaluation.
    std::array<std::pair<std::string_view, double>, 2> ConstValue;
};

/// A formula text read once into a compact postfix program, then evaluated as often as needed: the
/// same values and the same errors, in the same order, as TFormula::Calc of the text, without reading
/// the text again. Building never throws; every error of the text is raised by Run when it is reached.
/// What can be done once is done while building: an operator takes a number, P or T written just before
/// it directly, an operator on two numbers is computed (unless it fails), a constant exponent is sorted
/// (zero, whole, fractional) and the logarithm of a constant base is taken. Each operation still rounds
/// its result to a double, so a run gives the same bits as the operations one by one.
///
/// With `withVariables`, an operand that is the letter P or T alone (either case) stands for the value
/// given to Run, so that one program serves every return period and duration; Calc of the text with the
/// numbers written in is the same as Run with the values those numbers read as
/// (see SubstitutionEquivalent).
class FormulaProgram
{
public:
    explicit FormulaProgram(std::string_view text, bool withVariables = false);

    /// The value for return period `P` and duration `t`; throws ombrix::Error as TFormula::Calc.
    double Run(double P = 0.0, double t = 0.0) const;

    /// Whether every P and T of the text (either case) stands alone as an operand, so that writing
    /// numbers in for them changes no other token. Only then is Run the same as Calc of the text with
    /// the numbers written in.
    bool SubstitutionEquivalent() const { return substitutionEquivalent_; }

    /// Whether every operand of the text reads as a number, a constant or a variable: no run can fail
    /// with "无法识别的数值!" or a number out of range.
    bool ReadsEveryOperand() const { return readsEveryOperand_; }

private:
    enum class Code : std::uint8_t {
        Push, ///< the operand
        Fail, ///< raise messages_[message]
        Add,
        Subtract,
        Multiply,
        Divide,
        Power,
        Log,   ///< L g R
        LogOf, ///< R to the constant base whose natural logarithm is logBase
    };
    /// Where a step's operand comes from: the right operand of an operator, the value of a Push.
    enum class Operand : std::uint8_t {
        Stack,  ///< popped from the value stack (never for a Push)
        Number, ///< `number`
        P,      ///< the return period
        T,      ///< the duration
    };
    struct Step
    {
        Code code;
        Operand operand = Operand::Stack;
        std::uint8_t power = 0;     ///< Power by a constant: how it is taken, decided once (0: at every run)
        bool setsLatest = false;    ///< Push: a value folded from operators, which counts as their result
        std::uint32_t message = 0;  ///< Fail: index into messages_
        double number = 0.0;        ///< Operand::Number: the value
        long double logBase = 0.0L; ///< LogOf: the natural logarithm of the base
    };

    Step Fail(std::string message);
    static Step NumberStep(double value);
    /// The value of a binary operator on two values, as a run computes it; throws ombrix::Error.
    static double Apply(Code code, double left, double right);

    std::vector<Step> steps_;
    std::vector<std::string> messages_;
    std::size_t depth_ = 0;    ///< the deepest the value stack gets
    bool operandOnly_ = false; ///< the text is one token: its operand value is the result
    bool substitutionEquivalent_ = true;
    bool readsEveryOperand_ = true;
};

/// The value a number has once written into a formula text in the general format and read back, or
/// none when the written form is no operand the evaluator reads (a sign, an exponent with a sign,
/// "INF"): then only writing the text and calling TFormula::Calc gives what the program computes.
std::optional<double> ValueAsWritten(double value);

/// One text evaluated for many values of a variable, converted to postfix once (a curve of q over t).
///
/// The variable is an operand standing alone between operators, as the "t" of "(t+8)"; Calc(v) gives
/// exactly what TFormula::Calc gives for the text with that operand written as FormatGeneral(v). A
/// text where the letter also sits inside a longer operand ("2t"), or with an operand TFormula cannot
/// read, is not Usable(): evaluate it through TFormula::Calc after replacing the letter, which also
/// reports its errors as a calculation does.
class TFormulaProgram
{
public:
    /// `variable`: P or T, matched in either case (both cases are written over by the calculation's
    /// replacement); a text that also holds the other of the two letters is not Usable().
    TFormulaProgram(const std::string& text, char variable);

    bool Usable() const { return usable_; }

    /// The value for `value` of the variable; throws ombrix::Error with TFormula's messages. A value
    /// whose general form is no plain decimal (negative, or written with an exponent) is refused with
    /// "无法识别的数值!".
    double Calc(double value) const;

private:
    FormulaProgram program_;
    bool usable_ = false;
};

} // namespace ombrix
