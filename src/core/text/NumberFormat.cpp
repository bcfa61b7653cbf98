// Number formatting and reading for the calculation texts.
#include "text/NumberFormat.h"

#include "Error.h"
#include "text/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ombrix {

namespace {

/// A finite, non-zero double as 15 significant decimal digits (no trailing zeros) and the decimal
/// exponent of the first digit: 1234.5 → {"12345", 3}.
struct DecimalDigits
{
    bool negative = false;
    std::string digits; ///< at least one digit; "0" for zero
    int exponent = 0;
};

DecimalDigits ToDecimalDigits(double value)
{
    DecimalDigits result;
    result.negative = std::signbit(value) && value != 0.0;
    if (value == 0.0) {
        result.digits = "0";
        return result;
    }
    // to_chars is locale-independent, unlike printf: d.dddddddddddddde±XX
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14);
    *written.ptr = '\0';
    std::string mantissa;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            mantissa += *p;
    result.exponent = std::atoi(p + 1);
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    result.digits = mantissa;
    return result;
}

/// Writes digits with `exponent` as a plain decimal text, rounded half away from zero to at most
/// `maxDecimals` places and padded to at least `minDecimals`.
std::string PlainDecimal(DecimalDigits d, int minDecimals, int maxDecimals)
{
    // Integer part digits and fraction digits as one string with a known point position.
    std::string all;
    int pointPos; // number of digits before the point in `all`
    if (d.exponent >= 0) {
        all = d.digits;
        if (static_cast<int>(all.size()) < d.exponent + 1)
            all.append(d.exponent + 1 - all.size(), '0');
        pointPos = d.exponent + 1;
    } else {
        all = std::string(-d.exponent, '0') + d.digits; // leading "0" then zeros
        pointPos = 1;
    }
    // Round at maxDecimals.
    const int keep = pointPos + maxDecimals;
    if (static_cast<int>(all.size()) > keep) {
        const bool roundUp = all[keep] >= '5';
        all.resize(keep);
        if (roundUp) {
            int i = keep - 1;
            while (i >= 0 && all[i] == '9') {
                all[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++all[i];
            } else {
                all.insert(all.begin(), '1');
                ++pointPos;
            }
        }
    }
    std::string integerPart = all.substr(0, pointPos);
    std::string fraction = all.size() > static_cast<std::size_t>(pointPos) ? all.substr(pointPos) : "";
    while (static_cast<int>(fraction.size()) > minDecimals && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (static_cast<int>(fraction.size()) < minDecimals)
        fraction.append(minDecimals - fraction.size(), '0');
    std::size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);
    const bool isZero = integerPart == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string text = (d.negative && !isZero) ? "-" : "";
    text += integerPart;
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

std::string NonFinite(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value > 0 ? "INF" : "-INF";
}

} // namespace

std::string FormatGeneral(double value)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    if (value == 0.0)
        return "0";
    const DecimalDigits d = ToDecimalDigits(value);
    if (d.exponent < -5 || d.exponent >= 15) {
        std::string text = d.negative ? "-" : "";
        text += d.digits.substr(0, 1);
        if (d.digits.size() > 1)
            text += "." + d.digits.substr(1);
        text += "E" + std::to_string(d.exponent);
        return text;
    }
    return PlainDecimal(d, 0, 15 - d.exponent);
}

double RoundDecimals(int digits, double value)
{
    const double scale = std::pow(10.0, digits);
    const double y = value * scale;
    double t = std::trunc(y);
    if (y - t >= 0.5)
        t += 1.0;
    return t / scale;
}

std::string FormatDecimals(int digits, double value)
{
    return FormatPattern(RoundDecimals(digits, value), digits, digits);
}

std::string FormatPattern(double value, int minDecimals, int maxDecimals)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    return PlainDecimal(ToDecimalDigits(value), minDecimals, maxDecimals);
}

std::optional<double> ParseNumber(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    const std::string_view body = text.substr(begin, end - begin);
    std::size_t i = 0;
    auto isDigit = [&](std::size_t k) { return k < body.size() && body[k] >= '0' && body[k] <= '9'; };
    if (i < body.size() && (body[i] == '+' || body[i] == '-'))
        ++i;
    std::size_t mantissaDigits = 0;
    while (isDigit(i)) {
        ++i;
        ++mantissaDigits;
    }
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    if (i != body.size())
        return std::nullopt;
    // from_chars ignores the locale (a Qt program may run with a "," decimal point in LC_NUMERIC)
    // and takes neither "+" nor blanks.
    std::string_view digits = body;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0.0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Values beyond the double range, too large or too small, are refused rather than read as
    // infinity or zero.
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

double ParseNumberOrThrow(std::string_view text)
{
    if (const auto value = ParseNumber(text))
        return *value;
    throw Error("'" + QuoteForMessage(text) + "' is not a valid floating point value");
}

double NumberInText(std::string_view text, bool fromStart)
{
    auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    auto isRunChar = [&](char ch) { return isDigit(ch) || ch == '.'; };
    std::string run;
    if (fromStart) {
        std::size_t i = 0;
        while (i < text.size() && !isDigit(text[i]))
            ++i;
        std::size_t j = i;
        while (j < text.size() && isRunChar(text[j]))
            ++j;
        run = std::string(text.substr(i, j - i));
    } else {
        std::size_t j = text.size();
        while (j > 0 && !isDigit(text[j - 1]))
            --j;
        std::size_t i = j;
        while (i > 0 && isRunChar(text[i - 1]))
            --i;
        run = std::string(text.substr(i, j - i));
    }
    if (run.empty())
        return 0.0;
    return ParseNumberOrThrow(run);
}

} // namespace ombrix
