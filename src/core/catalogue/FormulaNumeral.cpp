// Chinese numerals for formula list entries.
#include "catalogue/FormulaNumeral.h"

namespace ombrix {

namespace {

const char* const Digits[10] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

/// 1–99 standing alone, where a leading one of the tens is not written: 十一 rather than 一十一.
std::string BelowHundred(int k)
{
    if (k <= 10)
        return k == 10 ? "十" : Digits[k];
    const int tens = k / 10;
    const int ones = k % 10;
    std::string text = tens == 1 ? "" : Digits[tens];
    text += "十";
    if (ones)
        text += Digits[ones];
    return text;
}

/// 1–99 inside a larger number, where the tens digit is always written: 一百一十 not 一百十.
std::string InnerBelowHundred(int k)
{
    if (k < 10)
        return Digits[k];
    std::string text = Digits[k / 10];
    text += "十";
    if (k % 10)
        text += Digits[k % 10];
    return text;
}

} // namespace

std::string FormulaNumeral(int k)
{
    if (k < 1 || k > 9999)
        return std::to_string(k);
    if (k < 100)
        return BelowHundred(k);
    std::string text;
    const int thousands = k / 1000;
    const int hundreds = (k / 100) % 10;
    const int rest = k % 100;
    if (thousands) {
        text += Digits[thousands];
        text += "千";
    }
    if (hundreds) {
        text += Digits[hundreds];
        text += "百";
    } else if (thousands && rest) {
        text += "零";
    }
    if (rest) {
        if (rest < 10 && hundreds)
            text += "零";
        text += InnerBelowHundred(rest);
    }
    return text;
}

} // namespace ombrix
