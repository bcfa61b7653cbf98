// A formula record made from its type and parameter texts, for the formula tests.
#pragma once

#include "catalogue/FormulaObject.h"

#include <cstdint>
#include <string>

namespace ombrix::fixtures {

inline TFormulaObject Formula(std::int32_t type, std::string a1, std::string c, std::string a1c, std::string b,
                              std::string n)
{
    TFormulaObject formula;
    formula.Formula_Type = type;
    formula.a1 = std::move(a1);
    formula.c = std::move(c);
    formula.a1c = std::move(a1c);
    formula.b = std::move(b);
    formula.n = std::move(n);
    return formula;
}

} // namespace ombrix::fixtures
