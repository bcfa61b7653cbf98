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
#include <memory>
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

/// The value of a decimal token (IsDecimalToken), exactly as ParseNumber reads it. A token of up to 15
/// significant digits times a power of ten within ±22 is one multiplication or division of two exactly
/// represented doubles, which rounds once, to the nearest double, as the full conversion does; every
/// other token goes through ParseNumber.
std::optional<double> ReadDecimal(std::string_view token)
{
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0 // double arithmetic rounds to double, not wider
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t mantissa = 0;
    int digits = 0; // significant digits in the mantissa
    int scale = 0;  // the token is mantissa · 10^scale
    bool afterPoint = false;
    std::size_t at = 0;
    for (; at < token.size() && token[at] != 'e' && token[at] != 'E'; ++at) {
        const char ch = token[at];
        if (ch == '.') {
            afterPoint = true;
            continue;
        }
        if (afterPoint)
            --scale;
        if (digits == 0 && ch == '0')
            continue; // a leading zero
        if (++digits > 15)
            return ParseNumber(token);
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(ch - '0');
    }
    if (at < token.size()) {
        int exponent = 0;
        for (++at; at < token.size(); ++at) {
            exponent = exponent * 10 + (token[at] - '0');
            if (exponent > 1000)
                return ParseNumber(token);
        }
        scale += exponent;
    }
    if (mantissa == 0 || scale < -22 || scale > 22)
        return ParseNumber(token);
    const double whole = static_cast<double>(mantissa);
    return scale < 0 ? whole / PowersOfTen[-scale] : whole * PowersOfTen[scale];
#else
    return ParseNumber(token);
#endif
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

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The floating-point unit's own extended logarithm and power of two, the instructions the formulas'
// extended precision comes from; several times faster than the library's long double functions, which
// take care for arguments the formulas never have.

/// ln x = ln 2 · log₂ x.
long double NaturalLog(long double x)
{
    long double result;
    __asm__("fldln2\n\tfxch\n\tfyl2x" : "=t"(result) : "0"(x) : "st(1)");
    return result;
}

/// e^x = 2^(x·log₂ e), split into a whole power of two and 2^f for |f| ≤ ½.
long double Exponential(long double x)
{
    const long double y = x * 1.442695040888963407359924681001892137L;
    long double whole;
    __asm__("frndint" : "=t"(whole) : "0"(y));
    long double fractionPower;
    __asm__("f2xm1" : "=t"(fractionPower) : "0"(y - whole));
    long double result;
    __asm__("fscale" : "=t"(result) : "0"(fractionPower + 1.0L), "u"(whole));
    return result;
}
#else
long double NaturalLog(long double x)
{
    return std::log(x);
}

long double Exponential(long double x)
{
    return std::exp(x);
}
#endif

[[noreturn]] void RaiseNotFinite(double value)
{
    throw Error(std::isnan(value) ? InvalidOperation : Overflow);
}

/// An operation's extended result stored as a double, as every value between two operations is.
inline double Rounded(long double result)
{
    const double value = static_cast<double>(result);
    if (!std::isfinite(value))
        RaiseNotFinite(value);
    return value;
}

/// How a power is taken, by its exponent (Any: not known before the run).
enum class PowerKind : std::uint8_t { Any, Zero, Whole, Fraction };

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

/// How L^R is taken for the exponent R: 1 for R = 0; whole R up to 2147483647 in magnitude by
/// repeated multiplication; any other R through the logarithm.
PowerKind KindOfExponent(double exponent)
{
    if (exponent == 0.0)
        return PowerKind::Zero;
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= static_cast<double>(INT_MAX))
        return PowerKind::Whole;
    return PowerKind::Fraction;
}

/// L^R for a fractional R: 0 for a zero base; otherwise e^(R·ln L), which has no value for a negative
/// base.
inline double FractionalPower(double base, double exponent)
{
    if (base == 0.0)
        return 0.0;
    if (base < 0.0 || std::isnan(base) || std::isnan(exponent))
        throw Error(InvalidOperation);
    if constexpr (HasExtendedPrecision)
        return Rounded(Exponential(static_cast<long double>(exponent) * NaturalLog(base)));
    else
        return Rounded(std::pow(static_cast<long double>(base), static_cast<long double>(exponent)));
}

/// L^R as KindOfExponent(R) decides.
double Power(double base, double exponent)
{
    switch (KindOfExponent(exponent)) {
    case PowerKind::Zero:
        return 1.0;
    case PowerKind::Whole:
        return IntegralPower(base, static_cast<long long>(exponent));
    default:
        return FractionalPower(base, exponent);
    }
}

/// The natural logarithm of a logarithm's base: the same as NaturalLog, with the logarithms of the two
/// common bases, 10 and the constant e, taken once.
long double NaturalLogOfBase(double base)
{
    static const long double lnTen = NaturalLog(10.0L);
    static const long double lnE = NaturalLog(static_cast<long double>(Constants[1].second));
    if (base == 10.0)
        return lnTen;
    if (base == Constants[1].second)
        return lnE;
    return NaturalLog(base);
}

/// The logarithm of `value` to a base whose natural logarithm is `logBase` (not 0).
double LogarithmOf(long double logBase, double value)
{
    if (value < 0.0 || std::isnan(value))
        throw Error(InvalidOperation);
    if (value == 0.0)
        throw Error(DivisionByZero);
    return Rounded(NaturalLog(value) / logBase);
}

/// The logarithm of `value` to `base`, as ln(value) / ln(base): a zero argument or base 1 divides by
/// zero, a negative argument is an invalid operation.
double Logarithm(double base, double value)
{
    if (base < 0.0 || value < 0.0 || std::isnan(base) || std::isnan(value))
        throw Error(InvalidOperation);
    if (base == 0.0 || value == 0.0)
        throw Error(DivisionByZero);
    const long double numerator = NaturalLog(value);
    const long double denominator = NaturalLogOfBase(base);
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

namespace {

/// A stack of a few values kept in place, spilling to the heap only for deeply nested texts.
template <typename T, std::size_t N> class SmallStack
{
public:
    void push(T value)
    {
        if (size_ < N)
            fixed_[size_] = value;
        else
            spilled_.push_back(value);
        ++size_;
    }
    T pop()
    {
        --size_;
        if (size_ < N)
            return fixed_[size_];
        const T value = spilled_.back();
        spilled_.pop_back();
        return value;
    }
    T& top() { return size_ <= N ? fixed_[size_ - 1] : spilled_.back(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    T fixed_[N];
    std::vector<T> spilled_;
    std::size_t size_ = 0;
};

} // namespace

FormulaProgram::FormulaProgram(std::string_view text, bool withVariables)
{
    steps_.reserve(text.size() / 2 + 2);
    if (text.empty()) {
        steps_.push_back(Fail("无效的表达式"));
        return;
    }

    // The text is converted by operator precedence into postfix steps, and the value stack is followed
    // through them as they are made: the first operator that lacks an operand becomes the stack's
    // error, and nothing after an error can run. Operator characters are ASCII, and UTF-8 never uses
    // ASCII bytes inside a multi-byte character, so walking bytes splits tokens exactly where walking
    // characters would.
    std::size_t tokens = 0;
    bool firstIsOperator = false;
    bool ended = false; // a failing step was emitted: the rest never runs
    SmallStack<char, 32> operators;
    SmallStack<std::size_t, 32> producers; // for each value on the stack, the step that put it there
    const auto emit = [&](Step step) {
        if (ended)
            return;
        if (step.code == Code::Fail) {
            steps_.push_back(step);
            ended = true;
            return;
        }
        if (step.code == Code::Push) {
            producers.push(steps_.size());
            steps_.push_back(step);
            depth_ = std::max(depth_, producers.size());
            return;
        }
        if (producers.size() < 2) {
            steps_.push_back(Fail(StackUnderflow));
            ended = true;
            return;
        }
        // The right operand was made by the latest step. A value pushed just before its operator is taken
        // by the operator directly.
        producers.pop();
        if (steps_.back().code == Code::Push) {
            step.operand = steps_.back().operand;
            step.number = steps_.back().number;
            steps_.pop_back();
        }
        const std::size_t leftAt = producers.top();
        Step& left = steps_[leftAt];
        const bool numberOnLeft = left.code == Code::Push && left.operand == Operand::Number;
        if (numberOnLeft && step.operand == Operand::Number) {
            // Two numbers: the operator is computed here, once, unless it fails, which it must do when
            // the run reaches it, after everything before it.
            try {
                left.number = Apply(step.code, left.number, step.number);
                left.setsLatest = true; // the operator's result, as the run's latest result
                return;
            } catch (const Error&) {
            }
        }
        if (step.code == Code::Log && numberOnLeft && left.number > 0.0 && left.number != 1.0) {
            // A logarithm to a constant base takes the base's logarithm once, here, instead of at every run.
            step.code = Code::LogOf;
            step.logBase = NaturalLogOfBase(left.number);
            steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(leftAt));
        } else if (step.code == Code::Power && step.operand == Operand::Number) {
            step.power = static_cast<std::uint8_t>(KindOfExponent(step.number));
        }
        producers.top() = steps_.size();
        steps_.push_back(step);
    };
    const auto emitOperator = [&](char op) {
        if (tokens++ == 0)
            firstIsOperator = true;
        switch (op) {
        case '+':
            return emit({Code::Add});
        case '-':
            return emit({Code::Subtract});
        case '*':
            return emit({Code::Multiply});
        case '/':
            return emit({Code::Divide});
        case '^':
            return emit({Code::Power});
        case 'g':
            return emit({Code::Log});
        default: // an unmatched "(" is read as an operand, which it is not
            readsEveryOperand_ = false;
            return emit(Fail(UnknownOperand));
        }
    };
    // The operand being read is text[operandBegin, operandEnd), without the blanks in it when it has any.
    std::size_t operandBegin = 0;
    std::size_t operandEnd = 0;
    bool operandSpaced = false;
    std::string unspaced;
    const auto endOperand = [&] {
        if (operandEnd == operandBegin)
            return;
        std::string_view operand = text.substr(operandBegin, operandEnd - operandBegin);
        if (operandSpaced) {
            unspaced.clear();
            for (const char ch : operand)
                if (ch != ' ')
                    unspaced += ch;
            operand = unspaced;
        }
        operandBegin = operandEnd = 0;
        operandSpaced = false;
        ++tokens;
        bool hasVariableLetter = false;
        for (const char ch : operand)
            hasVariableLetter = hasVariableLetter || IsVariableLetter(ch);
        const bool variable = operand.size() == 1 && hasVariableLetter;
        if (hasVariableLetter && !variable)
            substitutionEquivalent_ = false;
        if (variable && withVariables) {
            emit(Step{Code::Push, operand[0] == 'P' || operand[0] == 'p' ? Operand::P : Operand::T});
        } else if (IsDecimalToken(operand)) {
            if (const std::optional<double> value = ReadDecimal(operand))
                emit(NumberStep(*value));
            else {
                readsEveryOperand_ = false;
                emit(Fail("'" + QuoteForMessage(operand) + "' is not a valid floating point value"));
            }
        } else {
            const auto constant = std::find_if(std::begin(Constants), std::end(Constants),
                                               [&](const auto& entry) { return entry.first == operand; });
            if (constant == std::end(Constants))
                readsEveryOperand_ = false;
            emit(constant != std::end(Constants) ? NumberStep(constant->second) : Fail(UnknownOperand));
        }
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char ch = text[at];
        if (ch == ' ')
            continue;
        if (!IsOperatorChar(ch)) {
            if (operandEnd == operandBegin)
                operandBegin = at;
            else if (operandEnd != at)
                operandSpaced = true; // blanks since the operand's previous character
            operandEnd = at + 1;
            continue;
        }
        endOperand();
        if (ch == '(') {
            operators.push(ch);
        } else if (ch == ')') {
            while (!operators.empty()) {
                const char top = operators.pop();
                if (top == '(')
                    break;
                emitOperator(top);
            }
        } else if (operators.empty()) {
            operators.push(ch);
        } else {
            while (true) {
                const char top = operators.pop();
                if (Priority(ch) > Priority(top)) {
                    operators.push(top);
                    operators.push(ch);
                    break;
                }
                emitOperator(top);
                if (operators.empty()) {
                    operators.push(ch);
                    break;
                }
            }
        }
    }
    endOperand();
    while (!operators.empty())
        emitOperator(operators.pop());

    // One token alone is read as an operand, whatever it is ("+" is no number).
    if (tokens == 1) {
        operandOnly_ = true;
        depth_ = 1;
        if (firstIsOperator) {
            readsEveryOperand_ = false;
            steps_.clear();
            messages_.clear();
            steps_.push_back(Fail(UnknownOperand));
        }
    }
}

FormulaProgram::Step FormulaProgram::Fail(std::string message)
{
    messages_.push_back(std::move(message));
    Step step{Code::Fail, Operand::Number};
    step.message = static_cast<std::uint32_t>(messages_.size() - 1);
    return step;
}

FormulaProgram::Step FormulaProgram::NumberStep(double value)
{
    Step step{Code::Push, Operand::Number};
    step.number = value;
    return step;
}

double FormulaProgram::Apply(Code code, double left, double right)
{
    switch (code) {
    case Code::Add:
        return Rounded(static_cast<long double>(left) + right);
    case Code::Subtract:
        return Rounded(static_cast<long double>(left) - right);
    case Code::Multiply:
        return Rounded(static_cast<long double>(left) * right);
    case Code::Divide: // a zero divisor gives 0, no error
        return right == 0.0 ? 0.0 : Rounded(static_cast<long double>(left) / right);
    case Code::Power:
        return Power(left, right);
    default: // Code::Log
        return Logarithm(left, right);
    }
}

double FormulaProgram::Run(double P, double t) const
{
    constexpr std::size_t LocalDepth = 32;
    double local[LocalDepth];
    std::unique_ptr<double[]> deep;
    double* stack = local;
    if (depth_ > LocalDepth) {
        deep = std::make_unique<double[]>(depth_);
        stack = deep.get();
    }
    std::size_t top = 0; // the number of values on the stack
    double latest = 0.0;
    for (const Step& step : steps_) {
        double right;
        switch (step.operand) {
        case Operand::Stack:
            right = stack[--top];
            break;
        case Operand::Number:
            right = step.number;
            break;
        case Operand::P:
            right = P;
            break;
        default:
            right = t;
            break;
        }
        double result;
        switch (step.code) {
        case Code::Push:
            stack[top++] = right;
            if (step.setsLatest)
                latest = right;
            continue;
        case Code::Fail:
            throw Error(messages_[step.message]);
        case Code::LogOf:
            result = LogarithmOf(step.logBase, right);
            stack[top++] = result;
            latest = result;
            continue;
        case Code::Add:
            result = Rounded(static_cast<long double>(stack[top - 1]) + right);
            break;
        case Code::Subtract:
            result = Rounded(static_cast<long double>(stack[top - 1]) - right);
            break;
        case Code::Multiply:
            result = Rounded(static_cast<long double>(stack[top - 1]) * right);
            break;
        case Code::Divide: // a zero divisor gives 0, no error
            result = right == 0.0 ? 0.0 : Rounded(static_cast<long double>(stack[top - 1]) / right);
            break;
        case Code::Power:
            switch (static_cast<PowerKind>(step.power)) {
            case PowerKind::Any:
                result = Power(stack[top - 1], right);
                break;
            case PowerKind::Zero:
                result = 1.0;
                break;
            case PowerKind::Whole:
                result = IntegralPower(stack[top - 1], static_cast<long long>(right));
                break;
            default:
                result = FractionalPower(stack[top - 1], right);
                break;
            }
            break;
        default: // Code::Log
            result = Logarithm(stack[top - 1], right);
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

TFormulaProgram::TFormulaProgram(const std::string& text, char variable)
    : program_(text, true), usable_(!text.empty() && program_.SubstitutionEquivalent() && program_.ReadsEveryOperand())
{
    // The program takes P and T for variables: the text may carry the one asked for, not the other.
    const char letter = static_cast<char>(variable | 0x20);
    const char other = letter == 't' ? 'p' : letter == 'p' ? 't' : 0;
    if (!other || std::any_of(text.begin(), text.end(), [other](char ch) { return (ch | 0x20) == other; }))
        usable_ = false;
}

double TFormulaProgram::Calc(double value) const
{
    // The variable's number as the text would carry it: at most 15 significant digits. A negative
    // number or one written with an exponent ("1.5E-7") is no operand in a text: refused as Calc would.
    const std::optional<double> written = ValueAsWritten(value);
    if (!written)
        throw Error(UnknownOperand);
    return program_.Run(*written, *written);
}

} // namespace ombrix
