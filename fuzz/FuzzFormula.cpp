// Fuzz target: the evaluator on any text. It must return a value or throw ombrix::Error; a program read
// once with P and t left as letters must give what the text gives with the numbers written in.
#include "Error.h"
#include "formula/UnitFormula.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

/// The bits of the value, or the message: values and errors compare alike.
template <typename Evaluate> std::string Outcome(Evaluate evaluate)
{
    try {
        const double value = evaluate();
        std::string bits(sizeof value, '\0');
        std::memcpy(bits.data(), &value, sizeof value);
        return "value " + bits;
    } catch (const ombrix::Error& e) {
        return std::string("error ") + e.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)Outcome([&] { return ombrix::TFormula().Calc(text); });

    const ombrix::FormulaProgram program(text, true);
    if (!program.SubstitutionEquivalent())
        return 0;
    for (const auto& point : {std::pair{5.0, 10.0}, std::pair{0.5, 120.0}}) {
        const double P = point.first;
        const double t = point.second;
        std::string written = ombrix::ReplaceAllIgnoreCase(text, "T", ombrix::FormatGeneral(t));
        written = ombrix::ReplaceAllIgnoreCase(written, "P", ombrix::FormatGeneral(P));
        if (Outcome([&] { return program.Run(P, t); }) != Outcome([&] { return ombrix::TFormula().Calc(written); }))
            std::abort();
    }
    return 0;
}
