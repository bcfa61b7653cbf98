// The custom formula file: loading, atomic saving, line kinds, fields and formulas of its lines.
#include "catalogue/CustomFormulaFile.h"

#include "Error.h"
#include "storage/AtomicFile.h"
#include "text/DelimitedFields.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <limits>
#include <set>

namespace ombrix {

namespace {

std::string LineName(std::size_t lineIndex)
{
    return "自定义公式文件第" + std::to_string(lineIndex + 1) + "行";
}

/// Fields of a formula line: id, province, city, type, a1, c, a1c, b, n.
constexpr std::size_t FormulaLineFieldCount = 9;
constexpr std::size_t TypeField = 4;

} // namespace

bool CustomFormulaFile::Load(const std::string& path)
{
    path_ = path;
    const std::optional<std::string> bytes = ReadFileBytesIfExists(path);
    if (!bytes)
        return false;
    TextFile file;
    try {
        file = ParseTextFile(*bytes);
    } catch (const Error& error) {
        throw Error("无法读取文件“" + path + "”：" + error.what());
    }
    lines_ = std::move(file.lines);
    encoding_ = file.encoding;
    hasByteOrderMark_ = file.hasByteOrderMark;
    return true;
}

void CustomFormulaFile::Save() const
{
    if (path_.empty())
        throw Error("自定义公式文件没有指定保存位置");
    WriteTextFile(path_, TextFile{lines_, encoding_, hasByteOrderMark_});
}

CustomLineKind ClassifyCustomLine(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty())
        return CustomLineKind::Blank;
    if (trimmed.starts_with("//"))
        return CustomLineKind::Comment;
    const std::vector<std::string> fields = SplitFields(trimmed);
    if (!fields.empty() && Trim(fields.front()) == "0")
        return CustomLineKind::HiddenFormulas;
    return CustomLineKind::Formula;
}

std::vector<std::string> CustomLineFields(std::string_view line)
{
    return SplitFields(Trim(line));
}

std::string CustomLineField(std::span<const std::string> lines, std::size_t lineIndex, std::size_t number,
                            const char* what)
{
    const std::vector<std::string> fields = CustomLineFields(lines[lineIndex]);
    if (number == 0 || fields.size() < number)
        throw Error(LineName(lineIndex) + "缺少第" + std::to_string(number) + "项（" + what + "）");
    return std::string(Trim(fields[number - 1]));
}

std::optional<std::size_t> FindHiddenFormulaLine(std::span<const std::string> lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (ClassifyCustomLine(lines[i]) == CustomLineKind::HiddenFormulas)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> FindHiddenFormulaLineForCityList(std::span<const std::string> lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Trim(lines[i]).starts_with('0'))
            return i;
    return std::nullopt;
}

std::vector<std::string> HiddenIdsOfLine(std::span<const std::string> lines, std::optional<std::size_t> lineIndex)
{
    if (!lineIndex)
        return {};
    std::vector<std::string> fields = CustomLineFields(lines[*lineIndex]);
    if (!fields.empty())
        fields.erase(fields.begin());
    return fields;
}

TFormulaObject FormulaFromCustomLine(std::span<const std::string> lines, std::size_t lineIndex)
{
    const std::vector<std::string> fields = CustomLineFields(lines[lineIndex]);
    if (fields.size() < FormulaLineFieldCount)
        throw Error(LineName(lineIndex) + "只有" + std::to_string(fields.size()) +
                    "项，公式行须有9项：编号|省份|城市|类型|A1|C|A1C|b|n");
    auto field = [&](std::size_t number) { return std::string(Trim(fields[number - 1])); };
    const std::string typeText = field(TypeField);
    const std::optional<std::int32_t> type = ParseWholeNumber(typeText);
    if (!type)
        throw Error(LineName(lineIndex) + "第4项（公式类型）“" + QuoteForMessage(typeText) + "”不是整数");

    TFormulaObject formula;
    formula.id = field(1);
    formula.Formula_Type = *type;
    formula.a1 = field(5);
    formula.c = field(6);
    formula.a1c = field(7);
    formula.b = field(8);
    formula.n = field(9);
    formula.A_title = CustomFormulaTitle;
    return formula;
}

std::optional<std::int32_t> ParseWholeNumber(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Accumulate as a negative number so that the most negative value fits as well.
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 - (ch - '0');
        if (value < lowest)
            return std::nullopt;
    }
    if (!negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t NextCustomFormulaId(std::span<const std::string> lines)
{
    std::set<std::int32_t> used;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CustomLineKind kind = ClassifyCustomLine(lines[i]);
        if (kind == CustomLineKind::Comment || kind == CustomLineKind::Blank)
            continue;
        const std::vector<std::string> fields = CustomLineFields(lines[i]);
        const std::string first = fields.empty() ? std::string() : std::string(Trim(fields.front()));
        const std::optional<std::int32_t> id = ParseWholeNumber(first);
        if (!id)
            throw Error(LineName(i) + "第1项（公式编号）“" + QuoteForMessage(first) + "”不是整数");
        used.insert(*id);
    }
    std::int32_t id = FirstCustomFormulaId;
    while (used.contains(id)) {
        if (id == std::numeric_limits<std::int32_t>::max())
            throw Error("自定义公式编号已用尽");
        ++id;
    }
    return id;
}

} // namespace ombrix
