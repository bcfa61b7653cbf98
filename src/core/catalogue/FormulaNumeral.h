// Chinese numerals for the numbered entries of a city's formula list ("公式一", "公式二十三").
#pragma once

#include <string>

namespace ombrix {

/// 1–10 一…十; 11–19 十一…十九; tens 二十…九十; 21–99 二十一…九十九. Above 99 the same system goes on:
/// 一百, 一百零一, 一百一十, 一百二十三, 一千零五 … up to 9999; larger numbers are written in digits.
/// Zero and negative numbers are written in digits too.
std::string FormulaNumeral(int k);

} // namespace ombrix
