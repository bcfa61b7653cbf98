// The arithmetic evaluator of formula texts.
#include "formula/UnitFormula.h"

#include "Error.h"
#include "text/NumberFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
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

bool IsBinaryOperatorToken(const std::string& token)
{
    return token.size() == 1 && token[0] != '(' && token[0] != ')' && IsOperatorChar(token[0]);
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

/// Operator characters are ASCII, and UTF-8 never uses ASCII bytes inside a multi-byte character,
/// so walking bytes splits tokens exactly where walking characters would.
std::vector<std::string> ToPostfix(const std::string& text)
{
    std::vector<std::string> output;
    output.reserve(text.size());
    std::vector<char> operators;
    operators.reserve(16);
    std::string operand;
    auto endOperand = [&] {
        if (!operand.empty()) {
            output.push_back(operand);
            operand.clear();
        }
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
            operators.push_back(ch);
        } else if (ch == ')') {
            while (!operators.empty()) {
                const char top = operators.back();
                operators.pop_back();
                if (top == '(')
                    break;
                output.emplace_back(1, top);
            }
        } else if (operators.empty()) {
            operators.push_back(ch);
        } else {
            while (true) {
                const char top = operators.back();
                operators.pop_back();
                if (Priority(ch) > Priority(top)) {
                    operators.push_back(top);
                    operators.push_back(ch);
                    break;
                }
                output.emplace_back(1, top);
                if (operators.empty()) {
                    operators.push_back(ch);
                    break;
                }
            }
        }
    }
    endOperand();
    while (!operators.empty()) {
        output.emplace_back(1, operators.back());
        operators.pop_back();
    }
    return output;
}

/// A decimal number as a formula text writes it: digits, an optional point and fraction, an optional
/// exponent "E"/"e" with digits. Signs cannot occur: "+" and "-" are operators.
bool IsDecimalToken(const std::string& token)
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

double Checked(double result)
{
    if (std::isnan(result))
        throw Error(InvalidOperation);
    if (std::isinf(result))
        throw Error(Overflow);
    return result;
}

/// Whole powers by repeated squaring, in extended precision, as the platform's integral power does.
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
    return Checked(static_cast<double>(result));
}

double Power(double base, double exponent)
{
    if (exponent == 0.0)
        return 1.0;
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= static_cast<double>(INT_MAX))
        return IntegralPower(base, static_cast<long long>(exponent));
    if (base == 0.0)
        return 0.0;
    if (base < 0.0)
        throw Error(InvalidOperation);
    return Checked(std::exp(exponent * std::log(base)));
}

/// The logarithm of `value` to `base`, as ln(value) / ln(base) in floating point: a zero argument
/// or base 1 divides by zero, a negative argument is an invalid operation.
double Logarithm(double base, double value)
{
    if (base < 0.0 || value < 0.0 || std::isnan(base) || std::isnan(value))
        throw Error(InvalidOperation);
    if (base == 0.0 || value == 0.0)
        throw Error(DivisionByZero);
    const double numerator = std::log(value);
    const double denominator = std::log(base);
    if (denominator == 0.0)
        throw Error(numerator == 0.0 ? InvalidOperation : DivisionByZero);
    return Checked(numerator / denominator);
}

double Apply(char op, double left, double right)
{
    switch (op) {
    case '+':
        return Checked(left + right);
    case '-':
        return Checked(left - right);
    case '*':
        return Checked(left * right);
    case '/':
        return right == 0.0 ? 0.0 : Checked(left / right);
    case '^':
        return Power(left, right);
    default: // 'g'
        return Logarithm(left, right);
    }
}

double ConstantValue(const std::string& token, const std::array<std::pair<std::string_view, double>, 2>& constants)
{
    if (IsDecimalToken(token))
        return ParseNumberOrThrow(token);
    for (const auto& [name, value] : constants)
        if (token == name)
            return value;
    throw Error(UnknownOperand);
}

} // namespace

TFormula::TFormula()
    : ConstValue{{{"\u220F", 3.1415926}, // N-ARY PRODUCT, stands for pi in formula texts
                  {"e", 2.71828}}}
{
}

double TFormula::Calc(const std::string& text) const
{
    if (text.empty())
        throw Error("无效的表达式");

    const std::vector<std::string> postfix = ToPostfix(text);
    auto operandValue = [this](const std::string& token) { return ConstantValue(token, ConstValue); };

    if (postfix.size() == 1)
        return operandValue(postfix.front());

    std::vector<double> values;
    values.reserve(postfix.size());
    double latest = 0.0;
    auto pop = [&values] {
        if (values.empty())
            throw Error(StackUnderflow);
        const double value = values.back();
        values.pop_back();
        return value;
    };
    for (const std::string& token : postfix) {
        if (IsBinaryOperatorToken(token)) {
            const double right = pop();
            const double left = pop();
            latest = Apply(token[0], left, right);
            values.push_back(latest);
        } else {
            values.push_back(operandValue(token));
        }
    }
    return latest;
}

TFormulaProgram::TFormulaProgram(const std::string& text, char variable)
{
    if (text.empty())
        return;
    const auto isVariable = [variable](char ch) {
        return (ch | 0x20) == (variable | 0x20); // ASCII letters in either case
    };
    const std::size_t letters = static_cast<std::size_t>(std::count_if(text.begin(), text.end(), isVariable));
    std::size_t standalone = 0;
    const TFormula constants;
    const std::vector<std::string> postfix = ToPostfix(text);
    items_.reserve(postfix.size());
    try {
        for (const std::string& token : postfix) {
            Item item;
            if (postfix.size() > 1 && IsBinaryOperatorToken(token))
                item.op = token[0];
            else if (token.size() == 1 && isVariable(token[0])) {
                item.variable = true;
                ++standalone;
            } else
                item.number = constants.Calc(token); // one operand: its value as Calc reads it
            items_.push_back(item);
        }
    } catch (const Error&) {
        return; // an operand Calc cannot read: leave its message to Calc
    }
    usable_ = standalone == letters;
}

double TFormulaProgram::Calc(double value) const
{
    // The variable's number as the text would carry it: at most 15 significant digits. A negative
    // number or one written with an exponent ("1.5E-7") is no operand in a text: refused as Calc would.
    double written = value;
    if (!(value >= 0.0 && value == std::trunc(value) && value < 1e15)) {
        const std::string text = FormatGeneral(value);
        if (!IsDecimalToken(text))
            throw Error(UnknownOperand);
        written = ParseNumberOrThrow(text);
    }
    if (items_.size() == 1)
        return items_.front().variable ? written : items_.front().number;
    std::vector<double> values;
    values.reserve(items_.size());
    double latest = 0.0;
    for (const Item& item : items_) {
        if (item.op) {
            if (values.size() < 2)
                throw Error(StackUnderflow);
            const double right = values.back();
            values.pop_back();
            const double left = values.back();
            values.pop_back();
            latest = Apply(item.op, left, right);
            values.push_back(latest);
        } else {
            values.push_back(item.variable ? written : item.number);
        }
    }
    return latest;
}

} // namespace ombrix
