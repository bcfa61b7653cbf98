// The arithmetic evaluator of formula texts: numbers, two constants, + - * / ^ and the logarithm g.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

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

} // namespace ombrix
