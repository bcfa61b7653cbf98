// Fuzz target: the evaluator on any text. It must return a value or throw ombrix::Error.
#include "Error.h"
#include "formula/UnitFormula.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const ombrix::TFormula formula;
        formula.Calc(text);
    } catch (const ombrix::Error&) {
    }
    return 0;
}
