// One storm-intensity formula as the catalogue and the custom formula file hold it.
#pragma once

#include <cstdint>
#include <string>

namespace ombrix {

/// Bits of TFormulaObject::Formula_Type, in four groups of four.
namespace FormulaTypeBits {
inline constexpr std::int32_t SymbolMask = 0x000F;
inline constexpr std::int32_t SymbolQ = 0x0001; ///< gives q in L/s·ha, shown "q="
inline constexpr std::int32_t SymbolI = 0x0002; ///< gives i in mm/min or mm/h, shown "i="; wins over SymbolQ
inline constexpr std::int32_t UnitMask = 0x00F0;
inline constexpr std::int32_t UnitLsHa = 0x0010;
inline constexpr std::int32_t UnitMmMin = 0x0020;
inline constexpr std::int32_t UnitMmH = 0x0030; ///< test before the other two: it contains both bits
inline constexpr std::int32_t StyleMask = 0x0F00;
inline constexpr std::int32_t StyleOne = 0x0100; ///< A1(1+C·lgP)/(t+b)^n
inline constexpr std::int32_t StyleTwo = 0x0200; ///< (A1+A1C·lgP)/(t+b)^n
inline constexpr std::int32_t LogMask = 0xF000;
inline constexpr std::int32_t LogCommon = 0x1000;  ///< lg
inline constexpr std::int32_t LogNatural = 0x2000; ///< ln
} // namespace FormulaTypeBits

/// One formula. Parameters are texts: plain numbers, expressions in P and T, or markers ("@" alone in
/// a1 marks a free-form formula whose numerator is `c` and denominator `a1c`; "0" in c or a1c means
/// there is no lgP term).
class TFormulaObject
{
public:
    std::string id;
    std::string a1;
    std::string c;
    std::string a1c;
    std::string b;
    std::string n;
    std::int32_t Formula_Type = 0;
    std::string A_Area;
    std::string A_source;
    std::string A_title;
    std::string A_condition; ///< conditions on P and t separated by "|"
    std::string A_显示公式;  ///< display text
    std::string A_计算公式;  ///< computable text
};

} // namespace ombrix
