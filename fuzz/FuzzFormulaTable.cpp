// Fuzz target: formula table bytes (CSV in any encoding) to rows, row checks and the custom lines of the
// accepted rows. Any input gives rows or ombrix::Error, and every accepted row becomes one formula line
// that reads back as the same formula.
#include "Error.h"
#include "catalogue/CustomFormulaFile.h"
#include "maintenance/FormulaTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {
void Check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ombrix;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FormulaTable table;
    try {
        table = CheckFormulaTable(ReadCsvRows(bytes));
    } catch (const Error&) {
        return 0;
    }
    for (const FormulaTableRow& row : table.rows) {
        if (!row.Accepted())
            continue;
        const std::vector<std::string> lines = {BuildCustomFormulaLine(50001, row.entry)};
        Check(ClassifyCustomLine(lines[0]) == CustomLineKind::Formula);
        const std::size_t fields = CustomLineFields(lines[0]).size();
        Check(fields == 9 || fields == 11);
        const TFormulaObject formula = FormulaFromCustomLine(lines, 0);
        Check(formula.id == "50001");
        Check(formula.Formula_Type == FormulaTypeWord(row.entry.unit, row.entry.style, row.entry.log));
        Check(row.lsHaAt2And10 > 0.0);
    }
    return 0;
}
