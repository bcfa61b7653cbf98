// The arithmetic evaluator of formula texts: numbers, two constants, + - * / ^ and the logarithm g.
#pragma once

#include <array>
#include <cstddef>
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
    /// `variable`: one ASCII letter, matched in either case (both cases are written over by the
    /// calculation's replacement).
    TFormulaProgram(const std::string& text, char variable);

    bool Usable() const { return usable_; }

    /// The value for `value` of the variable; throws ombrix::Error with TFormula's messages. A value
    /// whose general form is no plain decimal (negative, or written with an exponent) is refused with
    /// "无法识别的数值!".
    double Calc(double value) const;

private:
    struct Item
    {
        char op = 0; ///< a binary operator, or 0 for an operand
        bool variable = false;
        double number = 0.0; ///< the operand's value when it is not the variable
    };
    std::vector<Item> items_;
    bool usable_ = false;
};

} // namespace ombrix
