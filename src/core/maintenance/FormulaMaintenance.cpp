// The user's formulas in the custom formula file: add, modify, delete, list.
#include "maintenance/FormulaMaintenance.h"

#include "Error.h"
#include "text/Utf8.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ombrix {

namespace {

constexpr std::int32_t FirstUnshippedId = 50000;

/// Saves `changed` as the file's lines; on failure the lines in memory are put back.
void SaveLines(CustomFormulaFile& file, std::vector<std::string> changed)
{
    std::swap(file.Lines(), changed);
    try {
        file.Save();
    } catch (...) {
        std::swap(file.Lines(), changed);
        throw;
    }
}

std::string FirstField(const std::string& line)
{
    const std::vector<std::string> fields = CustomLineFields(line);
    return fields.empty() ? std::string() : std::string(Trim(fields.front()));
}

std::string FieldOr(const std::vector<std::string>& fields, std::size_t number)
{
    return fields.size() >= number ? std::string(Trim(fields[number - 1])) : std::string();
}

} // namespace

std::int32_t AddCustomFormula(CustomFormulaFile& file, const FormulaEntry& entry)
{
    const std::int32_t id = NextCustomFormulaId(file.Lines());
    std::vector<std::string> changed = file.Lines();
    changed.push_back(BuildCustomFormulaLine(id, entry));
    SaveLines(file, std::move(changed));
    return id;
}

void ModifyCustomFormula(CustomFormulaFile& file, const std::string& id, const FormulaEntry& entry)
{
    const std::optional<std::int32_t> number = ParseWholeNumber(id);
    if (!number || *number == 0)
        throw Error("公式编号“" + id + "”不是有效的整数");
    FormulaEntry kept = entry;
    if (Trim(kept.title).empty() && Trim(kept.source).empty()) {
        const std::vector<std::string>& lines = file.Lines();
        for (std::size_t i = lines.size(); i-- > 0;) {
            if (!IsCustomFormulaLine(lines[i]))
                continue;
            const std::vector<std::string> fields = CustomLineFields(lines[i]);
            if (!EqualsIgnoreAsciiCase(FieldOr(fields, 1), Trim(id)) || FieldOr(fields, 2) != Trim(entry.province) ||
                FieldOr(fields, 3) != Trim(entry.city))
                continue;
            kept.title = FieldOr(fields, 10);
            kept.source = FieldOr(fields, 11);
            break;
        }
    }
    std::vector<std::string> changed = file.Lines();
    changed.push_back(BuildCustomFormulaLine(*number, kept));
    SaveLines(file, std::move(changed));
}

bool IsShippedFormulaNumber(const std::string& id)
{
    const std::optional<std::int32_t> value = ParseWholeNumber(id);
    return value && *value > 0 && *value < FirstUnshippedId;
}

DeletionResult DeleteCustomFormula(CustomFormulaFile& file, const std::string& id)
{
    const std::string number(Trim(id));
    DeletionResult result;
    std::vector<std::string> changed;
    changed.reserve(file.Lines().size() + 1);
    for (const std::string& line : file.Lines()) {
        if (IsCustomFormulaLine(line) && FirstField(line) == number) {
            ++result.removedLines;
            continue;
        }
        changed.push_back(line);
    }

    // Only a shipped formula needs hiding; a custom number that is gone from the file is gone.
    if (IsShippedFormulaNumber(number)) {
        const std::optional<std::size_t> hiddenLine = FindHiddenFormulaLine(changed);
        if (!hiddenLine) {
            changed.push_back("0|" + number);
            result.hidden = true;
        } else {
            const std::vector<std::string> hidden = HiddenIdsOfLine(changed, hiddenLine);
            if (std::find(hidden.begin(), hidden.end(), number) == hidden.end()) {
                std::string& line = changed[*hiddenLine];
                // Trailing blanks would end up inside the last hidden number, which is compared exactly.
                line = std::string(line.begin(),
                                   line.begin() + static_cast<std::ptrdiff_t>(line.find_last_not_of(" \t") + 1)) +
                       "|" + number;
                result.hidden = true;
            }
        }
    }
    if (result.removedLines > 0 || result.hidden)
        SaveLines(file, std::move(changed));
    return result;
}

std::vector<CustomFormulaRecord> UsersFormulas(std::span<const std::string> lines)
{
    std::vector<CustomFormulaRecord> records;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!IsCustomFormulaLine(lines[i]))
            continue;
        CustomFormulaRecord record;
        record.province = CustomLineField(lines, i, 2, "省份");
        record.city = CustomLineField(lines, i, 3, "城市");
        record.formula = FormulaFromCustomLine(lines, i);
        const std::vector<std::string> fields = CustomLineFields(lines[i]);
        record.title = FieldOr(fields, 10);
        record.source = FieldOr(fields, 11);
        std::erase_if(records, [&](const CustomFormulaRecord& other) {
            return other.province == record.province && other.city == record.city &&
                   EqualsIgnoreAsciiCase(other.formula.id, record.formula.id);
        });
        records.push_back(std::move(record));
    }
    const std::vector<std::string> hidden = HiddenIdsOfLine(lines, FindHiddenFormulaLine(lines));
    std::erase_if(records, [&](const CustomFormulaRecord& record) {
        return std::find(hidden.begin(), hidden.end(), record.formula.id) != hidden.end();
    });
    return records;
}

} // namespace ombrix
