// Number formatting and reading with the rules of the calculation texts: "." as the decimal point,
// half-up rounding, the general format of up to 15 significant digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

/// The general format: the shortest text of up to 15 significant digits, no trailing zeros, exponent
/// form ("1E20", "1.5E-7") only when the decimal exponent is below -5 or at least 15.
/// NaN and infinities are written "NAN", "INF" and "-INF".
std::string FormatGeneral(double value);

/// digits (0–255) decimals, half up: y = x·10^d; t = trunc(y); t += 1 when frac(y) ≥ 0.5; t / 10^d.
/// Negative values are thus cut toward zero (−1.236 → −1.23). 1.005 at two decimals is 1.00 because
/// 1.005·100 is 100.49999… in double precision.
double RoundDecimals(int digits, double value);

/// RoundDecimals, then written with exactly `digits` decimals and at least one integer digit.
std::string FormatDecimals(int digits, double value);

/// Pattern formatting of the form "###0.#####": `minDecimals` zeros and `maxDecimals` places after
/// the point, at least one integer digit, no grouping; rounding half away from zero on the value's
/// 15-digit decimal form.
std::string FormatPattern(double value, int minDecimals, int maxDecimals);

/// The pattern "###0.#####" of computed formula parameters.
inline std::string FormatParameter(double value)
{
    return FormatPattern(value, 0, 5);
}

/// Reads a number with "." as the decimal point: optional blanks around, optional sign, digits with an
/// optional point (at least one digit), optional exponent "E"/"e" with optional sign and digits.
/// Nothing else: no thousands separators, no "inf", no hexadecimal. Returns nullopt for anything else
/// and for values outside the double range.
std::optional<double> ParseNumber(std::string_view text);

/// ParseNumber, throwing ombrix::Error("'<text>' is not a valid floating point value") on failure.
double ParseNumberOrThrow(std::string_view text);

/// The number written in a text such as a diameter with its symbol. fromStart: the run of digits and
/// points from the first digit on ("dn110" → 110); otherwise the run that ends at the last digit,
/// read backwards ("1/2 inch" → 2). An empty run gives 0; a malformed run ("1.2.3") throws.
double NumberInText(std::string_view text, bool fromStart);

} // namespace ombrix
