// The arithmetic evaluator of formula texts.
#include "formula/UnitFormula.h"

#include "Error.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace ombrix {

namespace {

const char* const DivisionByZero = "Floating point division by zero";
const char* const InvalidOperation = "Invalid floating point operation";
const char* const Overflow = "Floating point overflow";
const char* const StackUnderflow = "Unbalanced stack or queue operation";
const char* const UnknownOperand = "无法识别的数值!";

bool IsOperatorChar(char ch)
{
    switch (ch) {
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '^':
    case 'g':
        return true;
    default:
        return false;
    }
}

int Priority(char op)
{
    switch (op) {
    case '+':
    case '-':
        return 1;
    case '*':
    case '/':
        return 2;
    case '^':
    case 'g':
        return 3;
    default: // "("
        return 0;
    }
}

/// A decimal number as a formula text writes it: digits, an optional point and fraction, an optional
/// exponent "E"/"e" with digits. Signs cannot occur: "+" and "-" are operators.
bool IsDecimalToken(std::string_view token)
{
    std::size_t i = 0;
    std::size_t digits = 0;
    auto isDigit = [&](std::size_t k) { return k < token.size() && token[k] >= '0' && token[k] <= '9'; };
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (!isDigit(i))
            return false;
        while (isDigit(i))
            ++i;
    }
    return i == token.size();
}

/// The named constants of formula texts, compared exactly.
constexpr std::pair<std::string_view, double> Constants[] = {
    {"\u220F", 3.1415926}, // N-ARY PRODUCT stands for pi in formula texts, with this many digits
    {"e", 2.71828},
};

/// Whether long double carries more digits than double here. Where it does not (some compilers make
/// them the same), a power through exp and ln in double would lose the last digit the extended form
/// keeps, and the library's own power, correct to the last bit, stands in for it.
constexpr bool HasExtendedPrecision = LDBL_MANT_DIG > DBL_MANT_DIG;

/// An operation's extended result stored as a double, as every value between two operations is.
double Rounded(long double result)
{
    const double value = static_cast<double>(result);
    if (std::isnan(value))
        throw Error(InvalidOperation);
    if (std::isinf(value))
        throw Error(Overflow);
    return value;
}

/// Whole powers by repeated squaring, in extended precision.
double IntegralPower(double base, long long exponent)
{
    unsigned long long remaining = static_cast<unsigned long long>(exponent < 0 ? -exponent : exponent);
    long double factor = base;
    long double result = 1.0L;
    while (remaining > 0) {
        while ((remaining & 1u) == 0) {
            remaining >>= 1;
            factor *= factor;
        }
        --remaining;
        result *= factor;
    }
    if (exponent < 0) {
        if (result == 0.0L)
            throw Error(DivisionByZero);
        result = 1.0L / result;
    }
    return Rounded(result);
}

/// L^R: 1 for R = 0; whole R up to 2147483647 in magnitude by repeated multiplication; 0 for a zero
/// base; otherwise e^(R·ln L), which has no value for a negative base.
double Power(double base, double exponent)
{
    if (exponent == 0.0)
        return 1.0;
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= static_cast<double>(INT_MAX))
        return IntegralPower(base, static_cast<long long>(exponent));
    if (base == 0.0)
        return 0.0;
    if (base < 0.0 || std::isnan(base) || std::isnan(exponent))
        throw Error(InvalidOperation);
    if constexpr (HasExtendedPrecision)
        return Rounded(std::exp(static_cast<long double>(exponent) * std::log(static_cast<long double>(base))));
    else
        return Rounded(std::pow(static_cast<long double>(base), static_cast<long double>(exponent)));
}

/// The logarithm of `value` to a base whose natural logarithm is `logBase` (not 0).
double LogarithmOf(long double logBase, double value)
{
    if (value < 0.0 || std::isnan(value))
        throw Error(InvalidOperation);
    if (value == 0.0)
        throw Error(DivisionByZero);
    return Rounded(std::log(static_cast<long double>(value)) / logBase);
}

/// The logarithm of `value` to `base`, as ln(value) / ln(base): a zero argument or base 1 divides by
/// zero, a negative argument is an invalid operation.
double Logarithm(double base, double value)
{
    if (base < 0.0 || value < 0.0 || std::isnan(base) || std::isnan(value))
        throw Error(InvalidOperation);
    if (base == 0.0 || value == 0.0)
        throw Error(DivisionByZero);
    const long double numerator = std::log(static_cast<long double>(value));
    const long double denominator = std::log(static_cast<long double>(base));
    if (denominator == 0.0L)
        throw Error(numerator == 0.0L ? InvalidOperation : DivisionByZero);
    return Rounded(numerator / denominator);
}

bool IsVariableLetter(char ch)
{
    return ch == 'P' || ch == 'p' || ch == 'T' || ch == 't';
}

} // namespace

TFormula::TFormula() : ConstValue{{Constants[0], Constants[1]}} {}

double TFormula::Calc(const std::string& text) const
{
    return FormulaProgram(text).Run();
}

FormulaProgram::FormulaProgram(std::string_view text, bool withVariables)
{
    if (text.empty()) {
        messages_.emplace_back("无效的表达式");
        steps_.push_back({Code::Fail, 0.0, 0.0L, 0});
        return;
    }

    // Pass one: operator-precedence conversion into postfix steps. Operator characters are ASCII, and
    // UTF-8 never uses ASCII bytes inside a multi-byte character, so walking bytes splits tokens exactly
    // where walking characters would.
    std::vector<Step> postfix;
    postfix.reserve(text.size());
    std::size_t tokens = 0;
    bool lastIsOperator = false;
    char operators[64];
    std::vector<char> moreOperators; // only for texts nested deeper than the fixed stack
    std::size_t operatorCount = 0;
    auto pushOperator = [&](char op) {
        if (operatorCount < std::size(operators))
            operators[operatorCount] = op;
        else
            moreOperators.push_back(op);
        ++operatorCount;
    };
    auto popOperator = [&]() {
        --operatorCount;
        if (operatorCount < std::size(operators))
            return operators[operatorCount];
        const char op = moreOperators.back();
        moreOperators.pop_back();
        return op;
    };
    auto fail = [&](std::string message) {
        messages_.push_back(std::move(message));
        return Step{Code::Fail, 0.0, 0.0L, static_cast<std::uint32_t>(messages_.size() - 1)};
    };
    auto emitOperator = [&](char op) {
        ++tokens;
        lastIsOperator = true;
        switch (op) {
        case '+':
            postfix.push_back({Code::Add});
            break;
        case '-':
            postfix.push_back({Code::Subtract});
            break;
        case '*':
            postfix.push_back({Code::Multiply});
            break;
        case '/':
            postfix.push_back({Code::Divide});
            break;
        case '^':
            postfix.push_back({Code::Power});
            break;
        case 'g':
            postfix.push_back({Code::Log});
            break;
        default: // an unmatched "(" is read as an operand, which it is not
            postfix.push_back(fail(UnknownOperand));
            break;
        }
    };
    std::string operand;
    auto endOperand = [&] {
        if (operand.empty())
            return;
        ++tokens;
        lastIsOperator = false;
        bool hasVariableLetter = false;
        for (const char ch : operand)
            hasVariableLetter = hasVariableLetter || IsVariableLetter(ch);
        const bool variable = operand.size() == 1 && hasVariableLetter;
        if (hasVariableLetter && !variable)
            substitutionEquivalent_ = false;
        if (variable && withVariables) {
            postfix.push_back({operand[0] == 'P' || operand[0] == 'p' ? Code::PushP : Code::PushT});
        } else if (IsDecimalToken(operand)) {
            if (const std::optional<double> value = ParseNumber(operand))
                postfix.push_back({Code::Push, *value});
            else
                postfix.push_back(fail("'" + QuoteForMessage(operand) + "' is not a valid floating point value"));
        } else {
            const auto constant = std::find_if(std::begin(Constants), std::end(Constants),
                                               [&](const auto& entry) { return entry.first == operand; });
            postfix.push_back(constant != std::end(Constants) ? Step{Code::Push, constant->second}
                                                              : fail(UnknownOperand));
        }
        operand.clear();
    };
    for (const char ch : text) {
        if (ch == ' ')
            continue;
        if (!IsOperatorChar(ch)) {
            operand += ch;
            continue;
        }
        endOperand();
        if (ch == '(') {
            pushOperator(ch);
        } else if (ch == ')') {
            while (operatorCount > 0) {
                const char top = popOperator();
                if (top == '(')
                    break;
                emitOperator(top);
            }
        } else if (operatorCount == 0) {
            pushOperator(ch);
        } else {
            while (true) {
                const char top = popOperator();
                if (Priority(ch) > Priority(top)) {
                    pushOperator(top);
                    pushOperator(ch);
                    break;
                }
                emitOperator(top);
                if (operatorCount == 0) {
                    pushOperator(ch);
                    break;
                }
            }
        }
    }
    endOperand();
    while (operatorCount > 0)
        emitOperator(popOperator());

    // One token alone is read as an operand, whatever it is ("+" is no number).
    if (tokens == 1) {
        operandOnly_ = true;
        steps_.push_back(lastIsOperator ? fail(UnknownOperand) : postfix.front());
        depth_ = 1;
        return;
    }

    // Pass two: follow the value stack through the steps. The first operator that lacks an operand
    // becomes the stack's error and nothing after it can run; a logarithm to a constant base takes the
    // base's logarithm now instead of at every run.
    std::vector<std::size_t> producers; // for each stack place, the step that put the value there
    steps_.reserve(postfix.size());
    for (const Step& step : postfix) {
        if (step.code == Code::Fail) {
            steps_.push_back(step);
            break;
        }
        if (step.code == Code::Push || step.code == Code::PushP || step.code == Code::PushT) {
            producers.push_back(steps_.size());
            steps_.push_back(step);
            depth_ = std::max(depth_, producers.size());
            continue;
        }
        if (producers.size() < 2) {
            steps_.push_back(fail(StackUnderflow));
            break;
        }
        producers.pop_back();
        Step& left = steps_[producers.back()];
        const long double logBase = std::log(static_cast<long double>(left.value));
        if (step.code == Code::Log && left.code == Code::Push && left.value > 0.0 && logBase != 0.0L) {
            left.code = Code::Skip;
            steps_.push_back({Code::LogOf, 0.0, logBase});
        } else {
            steps_.push_back(step);
        }
        producers.back() = steps_.size() - 1;
    }
}

double FormulaProgram::Run(double P, double t) const
{
    constexpr std::size_t LocalDepth = 32;
    double local[LocalDepth];
    std::vector<double> deep;
    double* stack = local;
    if (depth_ > LocalDepth) {
        deep.resize(depth_);
        stack = deep.data();
    }
    std::size_t top = 0; // the number of values on the stack
    double latest = 0.0;
    for (const Step& step : steps_) {
        double result;
        switch (step.code) {
        case Code::Push:
            stack[top++] = step.value;
            continue;
        case Code::PushP:
            stack[top++] = P;
            continue;
        case Code::PushT:
            stack[top++] = t;
            continue;
        case Code::Skip:
            continue;
        case Code::Fail:
            throw Error(messages_[step.message]);
        case Code::LogOf:
            result = LogarithmOf(step.logBase, stack[top - 1]);
            stack[top - 1] = result;
            latest = result;
            continue;
        default:
            break;
        }
        const double right = stack[--top];
        const double left = stack[top - 1];
        switch (step.code) {
        case Code::Add:
            result = Rounded(static_cast<long double>(left) + right);
            break;
        case Code::Subtract:
            result = Rounded(static_cast<long double>(left) - right);
            break;
        case Code::Multiply:
            result = Rounded(static_cast<long double>(left) * right);
            break;
        case Code::Divide: // a zero divisor gives 0, no error
            result = right == 0.0 ? 0.0 : Rounded(static_cast<long double>(left) / right);
            break;
        case Code::Power:
            result = Power(left, right);
            break;
        default: // Code::Log
            result = Logarithm(left, right);
            break;
        }
        stack[top - 1] = result;
        latest = result;
    }
    return operandOnly_ ? stack[0] : latest;
}

std::optional<double> ValueAsWritten(double value)
{
    const std::string text = FormatGeneral(value);
    if (!IsDecimalToken(text))
        return std::nullopt;
    return ParseNumber(text);
}

} // namespace ombrix
