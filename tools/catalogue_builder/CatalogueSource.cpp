// The catalogue source (one CSV file per table): reading, checking, and writing the encrypted database.
#include "CatalogueSource.h"

#include "Version.h"
#include "catalogue/FormulaChoice.h"
#include "storage/Database.h"
#include "text/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <tuple>

namespace ombrix::catalogue_builder {

namespace fs = std::filesystem;

namespace {

// ---- small text helpers ----------------------------------------------------------------------------

constexpr std::string_view PipeCategories[] = {"塑料管", "钢管", "铸铁管"};
constexpr std::string_view GeneralFormulaMark = "总公式";
constexpr std::string_view FullWidthSpace = "\xE3\x80\x80";
constexpr std::int64_t LargestShippedFormulaId = 49999;

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

std::string TypeWordText(std::int64_t word)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(word));
    return buffer;
}

bool HasSurroundingBlanks(std::string_view text)
{
    if (text.empty())
        return false;
    return static_cast<unsigned char>(text.front()) <= ' ' || static_cast<unsigned char>(text.back()) <= ' ' ||
           text.starts_with(FullWidthSpace) || text.ends_with(FullWidthSpace);
}

bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x20 || byte == 0x7F;
    });
}

std::optional<std::int64_t> ParseWhole(std::string_view text)
{
    if (text.empty() || text.size() > 19)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

/// A type word written in hexadecimal ("0x1111") or decimal ("4369").
std::optional<std::int32_t> ParseTypeWord(std::string_view text)
{
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), [base](char ch) {
            return base == 16 ? std::isxdigit(static_cast<unsigned char>(ch)) != 0 : (ch >= '0' && ch <= '9');
        }))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::vector<std::string_view> SplitBars(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        pieces.push_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            return pieces;
        start = bar + 1;
    }
}

bool DependsOnPOrT(std::string_view text)
{
    return text.find_first_of("PpTt") != std::string_view::npos;
}

bool DependsOnPOrT(const StormRow& row)
{
    return DependsOnPOrT(row.a1) || DependsOnPOrT(row.c) || DependsOnPOrT(row.a1c) || DependsOnPOrT(row.b) ||
           DependsOnPOrT(row.n);
}

bool IsFreeForm(const StormRow& row)
{
    return row.a1 == "@";
}

/// Parameters that the automatic choice evaluates for P and t before the formula is used. A formula
/// given whole ("@") holds P and t by nature; it is used as written.
bool HasIntervalVariables(const StormRow& row)
{
    return !IsFreeForm(row) && DependsOnPOrT(row);
}

// ---- conditions ------------------------------------------------------------------------------------

enum class Comparison { Equal, Greater, GreaterOrEqual, Less, LessOrEqual };

struct Condition
{
    char variable = 'P'; ///< 'P' return period or 'T' duration
    Comparison comparison = Comparison::Equal;
    double value = 0;

    bool Holds(double p, double t) const
    {
        const double x = variable == 'P' ? p : t;
        switch (comparison) {
        case Comparison::Equal:
            return x == value;
        case Comparison::Greater:
            return x > value;
        case Comparison::GreaterOrEqual:
            return x >= value;
        case Comparison::Less:
            return x < value;
        case Comparison::LessOrEqual:
            return x <= value;
        }
        return false;
    }
};

/// The conditions of a "|"-separated list such as "P≥1|P<10|T≤120"; the error text when a piece is
/// not one letter P or T (either case), one of = > ≥ < ≤ and a number.
std::vector<Condition> ParseConditions(std::string_view text, std::string& error)
{
    std::vector<Condition> conditions;
    if (text.empty())
        return conditions;
    for (const std::string_view piece : SplitBars(text)) {
        Condition condition;
        std::string_view rest = piece;
        if (rest.empty() || std::string_view("PpTt").find(rest.front()) == std::string_view::npos) {
            error = Quoted(piece) + " does not start with P or T";
            return {};
        }
        condition.variable = (rest.front() == 'P' || rest.front() == 'p') ? 'P' : 'T';
        rest.remove_prefix(1);
        static const std::pair<std::string_view, Comparison> operators[] = {
            {"=", Comparison::Equal}, {">", Comparison::Greater},          {"\u2265", Comparison::GreaterOrEqual},
            {"<", Comparison::Less},  {"\u2264", Comparison::LessOrEqual},
        };
        bool found = false;
        for (const auto& [symbol, comparison] : operators) {
            if (rest.starts_with(symbol)) {
                rest.remove_prefix(symbol.size());
                condition.comparison = comparison;
                found = true;
                break;
            }
        }
        const auto value = found && !HasSurroundingBlanks(rest) ? ParseNumber(rest) : std::nullopt;
        if (!found || !value) {
            error = Quoted(piece) + " is not P or T, one of = > \u2265 < \u2264 and a number";
            return {};
        }
        condition.value = *value;
        conditions.push_back(condition);
    }
    return conditions;
}

std::vector<Condition> ConditionsOf(const StormRow& row)
{
    std::string ignored;
    return ParseConditions(row.condition, ignored); // checked when the row was read
}

// ---- reading fields --------------------------------------------------------------------------------

class FieldReader
{
public:
    FieldReader(const CsvTable& table, const CsvRecord& record) : table_(table), record_(record) {}

    int Line() const { return record_.line; }

    SourceError Fail(std::string_view column, const std::string& reason) const
    {
        return table_.ErrorAt(record_.line, std::string(column) + ": " + reason);
    }

    std::string Text(std::string_view column, bool required) const
    {
        const std::string& value = record_.fields[table_.Column(column)];
        if (HasControlCharacter(value))
            throw Fail(column, "holds a line break or another control character");
        if (HasSurroundingBlanks(value))
            throw Fail(column, Quoted(value) + " has leading or trailing blanks");
        if (required && value.empty())
            throw Fail(column, "is empty");
        return value;
    }

    std::int64_t Whole(std::string_view column, std::int64_t smallest, std::int64_t largest) const
    {
        const std::string text = Text(column, true);
        const auto value = ParseWhole(text);
        if (!value || *value < smallest || *value > largest)
            throw Fail(column, Quoted(text) + " is not a whole number from " + std::to_string(smallest) + " to " +
                                   std::to_string(largest));
        return *value;
    }

    std::int32_t TypeWord(std::string_view column) const
    {
        const std::string text = Text(column, true);
        const auto value = ParseTypeWord(text);
        if (!value)
            throw Fail(column, Quoted(text) + " is not a type word (hexadecimal like 0x1111, or decimal)");
        return *value;
    }

    double Positive(std::string_view column) const
    {
        const std::string text = Text(column, true);
        const auto value = ParseNumber(text);
        if (!value || !std::isfinite(*value) || *value <= 0)
            throw Fail(column, Quoted(text) + " is not a positive number");
        return *value;
    }

private:
    const CsvTable& table_;
    const CsvRecord& record_;
};

/// Checks that the type word and the parameter texts make a formula the program can render.
void CheckFormulaShape(const FieldReader& field, const StormRow& row)
{
    using namespace std::string_literals;
    const std::int32_t type = row.type;
    const std::string word = TypeWordText(type);
    if ((type & ~0xFFFF) != 0)
        throw field.Fail("type", word + " has bits beyond the four groups of 0xFFFF");
    const int symbol = type & 0x000F;
    const int unit = type & 0x00F0;
    if (symbol != 0x1 && symbol != 0x2)
        throw field.Fail("type", word + ": the symbol group must be 0x1 (q) or 0x2 (i)");
    if (unit != 0x10 && unit != 0x20 && unit != 0x30)
        throw field.Fail("type", word + ": the unit group must be 0x10 (L/s·ha), 0x20 (mm/min) or 0x30 (mm/h)");
    if ((symbol == 0x1) != (unit == 0x10))
        throw field.Fail("type", word + ": q goes with L/s·ha (0x11), i with mm/min (0x22) or mm/h (0x32)");

    if (IsFreeForm(row)) {
        if (row.c.empty())
            throw field.Fail("c", "is empty; a formula given whole with a1 '@' has its numerator here");
        if (row.a1c.empty())
            throw field.Fail("a1c", "is empty; a formula given whole with a1 '@' has its denominator here");
        return;
    }
    if (row.a1.empty())
        throw field.Fail("a1", "is empty");
    const int style = type & 0x0F00;
    if (style != 0x100 && style != 0x200)
        throw field.Fail("type", word + ": the style group must be 0x100 (A1(1+C·lgP)) or 0x200 (A1+A1C·lgP)");
    const bool styleOne = style == 0x100;
    const std::string_view coefficientName = styleOne ? "c" : "a1c";
    const std::string& coefficient = styleOne ? row.c : row.a1c;
    if (coefficient.empty())
        throw field.Fail(coefficientName, "is empty; write 0 for a formula without a logarithmic term");
    const int logarithm = type & 0xF000;
    const bool logarithmUsed = coefficient != "0";
    if (logarithm != 0x1000 && logarithm != 0x2000 && (logarithmUsed || logarithm != 0))
        throw field.Fail("type", word + ": the logarithm group must be 0x1000 (lg) or 0x2000 (ln)");
    if (row.b.empty())
        throw field.Fail("b", "is empty");
    if (row.n.empty())
        throw field.Fail("n", "is empty");
}

std::string CityKey(std::string_view province, std::string_view city)
{
    return std::string(province) + '\x1F' + std::string(city);
}

std::string CityName(std::string_view province, std::string_view city)
{
    return std::string(province) + "/" + std::string(city);
}

// ---- the tables ------------------------------------------------------------------------------------

void ReadStorm(const CsvTable& table, CatalogueSource& source)
{
    table.RequireColumns({"id", "province", "city", "type", "a1", "c", "a1c", "b", "n", "area", "source", "title",
                          "condition", "hide", "prior"});
    std::map<std::string, int> idLines;
    for (const auto& record : table.Records()) {
        const FieldReader field(table, record);
        StormRow row;
        row.line = record.line;
        row.id = field.Text("id", true);
        const bool decimal = std::all_of(row.id.begin(), row.id.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        const auto number = decimal ? ParseWhole(row.id) : std::nullopt;
        if (!number || row.id.front() == '0' || *number > LargestShippedFormulaId)
            throw field.Fail("id", Quoted(row.id) + " is not a formula number of the shipped catalogue (1 to " +
                                       std::to_string(LargestShippedFormulaId) + ", no leading zeros)");
        if (const auto earlier = idLines.find(row.id); earlier != idLines.end())
            throw field.Fail("id", row.id + " is already used on line " + std::to_string(earlier->second));
        idLines.emplace(row.id, row.line);

        row.province = field.Text("province", true);
        row.city = field.Text("city", true);
        row.type = field.TypeWord("type");
        row.a1 = field.Text("a1", false);
        row.c = field.Text("c", false);
        row.a1c = field.Text("a1c", false);
        row.b = field.Text("b", false);
        row.n = field.Text("n", false);
        row.area = field.Text("area", true);
        row.source = field.Text("source", true);
        row.title = field.Text("title", true);
        row.condition = field.Text("condition", false);
        std::string conditionError;
        ParseConditions(row.condition, conditionError);
        if (!conditionError.empty())
            throw field.Fail("condition", conditionError);
        row.hide = field.Text("hide", false);
        row.prior =
            field.Whole("prior", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        CheckFormulaShape(field, row);
        source.storm.push_back(std::move(row));
    }
}

void ReadAutoCity(const CsvTable& table, CatalogueSource& source)
{
    table.RequireColumns({"city", "province", "calc_type", "autocityid"});
    std::map<std::string, int> cityLines;
    for (const auto& record : table.Records()) {
        const FieldReader field(table, record);
        AutoCityRow row;
        row.line = record.line;
        row.city = field.Text("city", true);
        row.province = field.Text("province", true);
        row.calcType = field.Whole("calc_type", 1, 4);
        row.autocityId = field.Whole("autocityid", 0, std::numeric_limits<std::int32_t>::max());
        const std::string key = CityKey(row.province, row.city);
        if (const auto earlier = cityLines.find(key); earlier != cityLines.end())
            throw field.Fail("city", CityName(row.province, row.city) + " already has a row on line " +
                                         std::to_string(earlier->second));
        cityLines.emplace(key, row.line);
        source.autocity.push_back(std::move(row));
    }
}

void ReadSubstorm(const CsvTable& table, CatalogueSource& source)
{
    table.RequireColumns({"autocityid", "repeatyear", "stormtime", "type", "storm"});
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, int> keyLines;
    for (const auto& record : table.Records()) {
        const FieldReader field(table, record);
        SubstormRow row;
        row.line = record.line;
        row.autocityId = field.Whole("autocityid", 0, std::numeric_limits<std::int32_t>::max());
        row.repeatYear = field.Whole("repeatyear", 0, 100000);
        row.stormTime = field.Whole("stormtime", 0, 100000);
        row.type = field.TypeWord("type");
        if (row.type != 0x10 && row.type != 0x20 && row.type != 0x30)
            throw field.Fail("type", TypeWordText(row.type) + " is not a unit: 0x10 (L/s·ha), 0x20 (mm/min) or "
                                                              "0x30 (mm/h)");
        row.storm = field.Positive("storm");
        const bool known = std::any_of(source.autocity.begin(), source.autocity.end(),
                                       [&](const AutoCityRow& city) { return city.autocityId == row.autocityId; });
        if (!known)
            throw field.Fail("autocityid", std::to_string(row.autocityId) + " has no row in autocity.csv");
        const auto key = std::make_tuple(row.autocityId, row.repeatYear, row.stormTime);
        if (const auto earlier = keyLines.find(key); earlier != keyLines.end())
            throw field.Fail("autocityid",
                             "the same city, return period and duration as line " + std::to_string(earlier->second));
        keyLines.emplace(key, row.line);
        source.substorm.push_back(row);
    }
}

bool IsCalendarDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    const auto year = ParseWhole(text.substr(0, 4));
    const auto month = ParseWhole(text.substr(5, 2));
    const auto day = ParseWhole(text.substr(8, 2));
    if (!year || !month || !day || *year < 1900 || *month < 1 || *month > 12 || *day < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    return *day <= days[*month - 1] + ((*month == 2 && leap) ? 1 : 0);
}

void ReadOptions(const CsvTable& table, CatalogueSource& source)
{
    table.RequireColumns({"value"});
    const auto& records = table.Records();
    if (records.empty())
        throw table.ErrorAt(1, "the version row and the catalogue date row are missing");
    for (const auto& record : records) {
        const FieldReader field(table, record);
        const std::size_t index = source.options.size();
        if (index >= 2)
            throw table.ErrorAt(record.line, "only two rows belong here: the program version and the catalogue date");
        const std::string value = field.Text("value", true);
        if (index == 0 && value != ProgramVersion)
            throw field.Fail("value", Quoted(value) + " is not the program version " + ProgramVersion);
        if (index == 1 && !IsCalendarDate(value))
            throw field.Fail("value", Quoted(value) + " is not a catalogue date (YYYY-MM-DD)");
        source.options.push_back(value);
    }
    if (source.options.size() < 2)
        throw table.ErrorAt(records.back().line, "the catalogue date row (YYYY-MM-DD) is missing after this row");
}

bool IsPipeCategory(std::string_view text)
{
    return std::find(std::begin(PipeCategories), std::end(PipeCategories), text) != std::end(PipeCategories);
}

std::vector<double> DiameterList(const FieldReader& field, std::string_view column, const std::string& text)
{
    std::vector<double> values;
    for (const std::string_view piece : SplitBars(text)) {
        const auto value = HasSurroundingBlanks(piece) ? std::nullopt : ParseNumber(piece);
        if (!value || !std::isfinite(*value) || *value <= 0)
            throw field.Fail(column, Quoted(piece) + " is not a positive number");
        if (!values.empty() && *value <= values.back())
            throw field.Fail(column, Quoted(piece) + " does not follow " + FormatGeneral(values.back()) +
                                         " in ascending order");
        values.push_back(*value);
    }
    return values;
}

void ReadPipe(const CsvTable& table, CatalogueSource& source)
{
    table.RequireColumns({"PipeName", "PipeType", "Diamter", "InnerDiamter", "Prefix", "CrudeRadio"});
    std::map<std::string, int> nameLines;
    for (const auto& record : table.Records()) {
        const FieldReader field(table, record);
        PipeSourceRow row;
        row.line = record.line;
        row.pipeName = field.Text("PipeName", true);
        if (const auto earlier = nameLines.find(row.pipeName); earlier != nameLines.end())
            throw field.Fail("PipeName",
                             row.pipeName + " is already listed on line " + std::to_string(earlier->second));
        nameLines.emplace(row.pipeName, row.line);
        row.pipeType = field.Text("PipeType", true);
        if (!IsPipeCategory(row.pipeType))
            throw field.Fail("PipeType", Quoted(row.pipeType) + " is not a category (塑料管, 钢管 or 铸铁管)");
        row.diamter = field.Text("Diamter", true);
        row.innerDiamter = field.Text("InnerDiamter", true);
        const auto nominal = DiameterList(field, "Diamter", row.diamter);
        const auto inner = DiameterList(field, "InnerDiamter", row.innerDiamter);
        if (inner.size() != nominal.size())
            throw field.Fail("InnerDiamter", std::to_string(inner.size()) + " inner diameters for " +
                                                 std::to_string(nominal.size()) + " nominal diameters");
        row.prefix = field.Text("Prefix", false);
        row.crudeRadio = field.Positive("CrudeRadio");
        source.pipe.push_back(std::move(row));
    }
}

void ReadTableG(const CsvTable& table, CatalogueSource& source)
{
    table.RequireColumns({"pipename", "diameter", "pre", "flow"});
    for (const auto& record : table.Records()) {
        const FieldReader field(table, record);
        RiserSourceRow row;
        row.line = record.line;
        row.pipeName = field.Text("pipename", true);
        if (!IsPipeCategory(row.pipeName))
            throw field.Fail("pipename", Quoted(row.pipeName) + " is not a category (塑料管, 钢管 or 铸铁管)");
        row.diameter = field.Text("diameter", true);
        row.pre = field.Text("pre", false);
        row.flow = field.Positive("flow");
        source.tableG.push_back(std::move(row));
    }
}

// ---- the formulas at work --------------------------------------------------------------------------
//
// Formulas are computed by the program's own formula choice and intensity computation
// (ComputeIntensity), so that the check sees the numbers a user would get.

// Return periods and durations at which every formula is tried, with the bounds of its own conditions.
constexpr double ProbeReturnPeriods[] = {1, 2, 3, 5, 10, 20, 30, 50, 100};
constexpr double ProbeDurations[] = {1, 2, 3, 5, 10, 15, 20, 30, 45, 60, 90, 120, 180};

TFormulaObject ToFormulaObject(const StormRow& row)
{
    TFormulaObject formula;
    formula.id = row.id;
    formula.a1 = row.a1;
    formula.c = row.c;
    formula.a1c = row.a1c;
    formula.b = row.b;
    formula.n = row.n;
    formula.Formula_Type = row.type;
    formula.A_Area = row.area;
    formula.A_source = row.source;
    formula.A_title = row.title;
    formula.A_condition = row.condition;
    return formula;
}

/// The values of `base` and the bounds of the conditions on `variable` that the conditions admit.
std::vector<double> Samples(const std::vector<Condition>& conditions, char variable, std::span<const double> base)
{
    std::set<double> values(base.begin(), base.end());
    for (const auto& condition : conditions)
        if (condition.variable == variable)
            values.insert(condition.value);
    std::vector<double> result;
    for (const double value : values) {
        const bool holds = std::all_of(conditions.begin(), conditions.end(), [&](const Condition& c) {
            return c.variable != variable || c.Holds(variable == 'P' ? value : 0, variable == 'T' ? value : 0);
        });
        if (holds && value > 0)
            result.push_back(value);
    }
    return result;
}

struct Probe
{
    double p;
    double t;
    double q;
    const StormRow* row; ///< the formula held responsible
};

std::string Where(double p, double t)
{
    return "P=" + FormatGeneral(p) + ", t=" + FormatGeneral(t);
}

SourceError NotPositive(const CsvTable& table, const StormRow& row, double q, double p, double t)
{
    return table.ErrorAt(row.line, "formula " + row.id + " gives q = " + FormatGeneral(q) + " L/s·ha at " +
                                       Where(p, t) + "; it must be finite and positive");
}

/// q at (p, t) of one formula, or a SourceError at its line when it cannot be computed or is not positive.
double CheckedIntensity(const CsvTable& table, const StormRow& row, bool intervalVariables, double p, double t)
{
    double q = 0;
    try {
        q = ProbeIntensity(row, intervalVariables, p, t);
    } catch (const Error& e) {
        throw table.ErrorAt(row.line, "formula " + row.id + " cannot be evaluated at " + Where(p, t) + ": " + e.what());
    }
    if (!std::isfinite(q) || q <= 0)
        throw NotPositive(table, row, q, p, t);
    return q;
}

/// Checks that q falls with t at every P and rises with P at every t over a grid of probes (missing
/// points, where no formula applies, are skipped).
void CheckTrends(const CsvTable& table, const std::map<std::pair<double, double>, Probe>& grid)
{
    const Probe* previous = nullptr;
    for (const auto& [key, probe] : grid) { // ordered by P, then t
        if (previous && previous->p == probe.p && !(probe.q < previous->q))
            throw table.ErrorAt(probe.row->line, "formula " + probe.row->id + " does not fall with t: q(" +
                                                     Where(probe.p, probe.t) + ") = " + FormatGeneral(probe.q) +
                                                     " is not below q(" + Where(previous->p, previous->t) +
                                                     ") = " + FormatGeneral(previous->q));
        previous = &probe;
    }
    std::map<double, const Probe*> lastAtDuration;
    for (const auto& [key, probe] : grid) {
        const Probe*& last = lastAtDuration[probe.t];
        if (last && !(probe.q > last->q))
            throw table.ErrorAt(probe.row->line, "formula " + probe.row->id + " does not rise with P: q(" +
                                                     Where(probe.p, probe.t) + ") = " + FormatGeneral(probe.q) +
                                                     " is not above q(" + Where(last->p, last->t) +
                                                     ") = " + FormatGeneral(last->q));
        last = &probe;
    }
}

/// One formula on its own, over the return periods and durations its conditions allow.
void CheckFormulaAlone(const CsvTable& table, const StormRow& row, bool intervalVariables)
{
    const auto conditions = ConditionsOf(row);
    const auto periods = Samples(conditions, 'P', ProbeReturnPeriods);
    const auto durations = Samples(conditions, 'T', ProbeDurations);
    if (periods.empty() || durations.empty())
        throw table.ErrorAt(row.line, "formula " + row.id + ": its conditions admit no positive P or t");
    std::map<std::pair<double, double>, Probe> grid;
    for (const double p : periods)
        for (const double t : durations)
            grid[{p, t}] = Probe{p, t, CheckedIntensity(table, row, intervalVariables, p, t), &row};
    CheckTrends(table, grid);
}

/// A city with an automatic choice: its visible formulas in list order and its autocity row.
struct AutomaticCity
{
    std::vector<const StormRow*> rows;
    std::vector<TFormulaObject> formulas;
    const AutoCityRow* choice = nullptr;
};

/// The formula the choice takes at (p, t): the first whose conditions hold, or for interpolation the
/// upper neighbour of p. Faults of the city as a whole are put on its first formula.
const StormRow& ResponsibleRow(const AutomaticCity& city, double p, double t)
{
    const int index = FindFormulaByCondition(city.formulas, p, t);
    if (index >= 0)
        return *city.rows[static_cast<std::size_t>(index)];
    if (city.choice->calcType == 1) {
        for (const StormRow* row : city.rows)
            if (ConditionsOf(*row).front().value > p)
                return *row;
        return *city.rows.back();
    }
    return *city.rows.front();
}

/// The city's q at (p, t) as its automatic choice computes it, or nothing where no formula applies.
/// Tabulated intensities are left out: they are data to look up, not formulas to check.
std::optional<Probe> CityIntensity(const CsvTable& table, const AutomaticCity& city, double p, double t)
{
    const StormRow& responsible = ResponsibleRow(city, p, t);
    IntensityRequest request;
    request.formulas = city.formulas;
    request.row = AutoChoiceRow{static_cast<int>(city.choice->calcType), static_cast<int>(city.choice->autocityId)};
    request.P = p;
    request.t = t;
    request.province = city.choice->province;
    request.city = city.choice->city;
    request.lookup = [](int, int, int) -> std::optional<TableIntensity> { return std::nullopt; };
    IntensityAnswer answer;
    try {
        answer = ComputeIntensity(request);
    } catch (const Error& e) {
        throw table.ErrorAt(responsible.line, "the automatic choice of " +
                                                  CityName(city.choice->province, city.choice->city) + " fails at " +
                                                  Where(p, t) + ": " + e.what());
    }
    if (!answer.computed)
        return std::nullopt;
    if (!std::isfinite(answer.qLsHa) || answer.qLsHa <= 0)
        throw NotPositive(table, responsible, answer.qLsHa, p, t);
    return Probe{p, t, answer.qLsHa, &responsible};
}

/// The automatic choice of a city over return periods and durations: where a formula applies, q must
/// be positive, fall with t and rise with P, across the pieces and interpolations of the city.
void CheckAutomaticChoice(const CsvTable& stormTable, const CsvTable& autocityTable, const AutomaticCity& city)
{
    const std::int64_t calcType = city.choice->calcType;
    std::set<double> periods;
    std::set<double> durations(std::begin(ProbeDurations), std::end(ProbeDurations));
    if (calcType != 4) // type 4 takes P from the list of its formulas' return periods only
        periods.insert(std::begin(ProbeReturnPeriods), std::end(ProbeReturnPeriods));
    for (std::size_t i = 0; i < city.rows.size(); ++i) {
        const auto conditions = ConditionsOf(*city.rows[i]);
        for (const auto& condition : conditions)
            (condition.variable == 'P' ? periods : durations).insert(condition.value);
        if (calcType == 1 && i + 1 < city.rows.size()) // half-way, where interpolation works
            periods.insert((conditions.front().value + ConditionsOf(*city.rows[i + 1]).front().value) / 2);
    }
    std::map<std::pair<double, double>, Probe> grid;
    for (const double p : periods)
        for (const double t : durations)
            if (p > 0 && t > 0)
                if (const auto probe = CityIntensity(stormTable, city, p, t))
                    grid[{p, t}] = *probe;
    if (grid.empty())
        throw autocityTable.ErrorAt(city.choice->line, "city: no formula of " +
                                                           CityName(city.choice->province, city.choice->city) +
                                                           " applies at any P from 1 to 100 years and t from 1 "
                                                           "to 180 minutes");
    CheckTrends(stormTable, grid);
}

void CheckCities(const CsvTable& stormTable, const CsvTable& autocityTable, const CatalogueSource& source)
{
    // Visible formulas per city, in the order the formula query lists them.
    std::map<std::string, std::vector<const StormRow*>> cities;
    for (const auto& row : source.storm)
        if (row.Visible())
            cities[CityKey(row.province, row.city)].push_back(&row);
    for (auto& [key, rows] : cities)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const StormRow* a, const StormRow* b) { return a->prior < b->prior; });

    std::map<std::string, const AutoCityRow*> automatic;
    for (const auto& city : source.autocity) {
        const auto found = cities.find(CityKey(city.province, city.city));
        if (found == cities.end())
            throw autocityTable.ErrorAt(city.line, "city: " + CityName(city.province, city.city) +
                                                       " has no visible formula in storm.csv");
        automatic.emplace(found->first, &city);
    }

    // Hidden formulas are never used, but they must still evaluate.
    for (const auto& row : source.storm)
        if (!row.Visible())
            CheckFormulaAlone(stormTable, row, HasIntervalVariables(row));

    for (const auto& [key, rows] : cities) {
        const auto choice = automatic.find(key);
        if (choice == automatic.end()) {
            // The user picks the formula and it is used as written.
            for (const StormRow* row : rows) {
                if (HasIntervalVariables(*row))
                    throw stormTable.ErrorAt(row->line, "formula " + row->id +
                                                            ": parameters in P or t are evaluated only for a city "
                                                            "with an automatic choice (autocity.csv)");
                CheckFormulaAlone(stormTable, *row, false);
            }
            continue;
        }

        const std::int64_t calcType = choice->second->calcType;
        if (calcType == 1 || calcType == 4) {
            // One formula per return period "P=value", in ascending order; type 1 interpolates.
            if (calcType == 1 && rows.size() < 2)
                throw autocityTable.ErrorAt(choice->second->line,
                                            "calc_type: interpolation needs at least two formulas in the city");
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const StormRow& row = *rows[i];
                const auto conditions = ConditionsOf(row);
                if (conditions.size() != 1 || conditions[0].variable != 'P' ||
                    conditions[0].comparison != Comparison::Equal)
                    throw stormTable.ErrorAt(row.line, "condition: a city of calc_type " + std::to_string(calcType) +
                                                           " needs exactly one condition P=<return period>");
                if (i > 0 && !(conditions[0].value > ConditionsOf(*rows[i - 1]).front().value))
                    throw stormTable.ErrorAt(row.line, "condition: return periods must ascend in prior order");
                if (calcType == 1) {
                    if ((row.type & 0x0F00) != 0x100 || IsFreeForm(row))
                        throw stormTable.ErrorAt(row.line, "type: interpolation works on style-one formulas (0x100)");
                    using Parameter = std::pair<const char*, const std::string*>;
                    for (const auto& [name, text] :
                         {Parameter{"a1", &row.a1}, Parameter{"b", &row.b}, Parameter{"n", &row.n}})
                        if (!ParseNumber(*text))
                            throw stormTable.ErrorAt(row.line, std::string(name) + ": " + Quoted(*text) +
                                                                   " must be a plain number for interpolation");
                }
            }
        }

        AutomaticCity city;
        city.rows = rows;
        city.choice = choice->second;
        for (const StormRow* row : rows) {
            CheckFormulaAlone(stormTable, *row, true);
            city.formulas.push_back(ToFormulaObject(*row));
        }
        CheckAutomaticChoice(stormTable, autocityTable, city);

        if (calcType == 2 || calcType == 3) {
            // With "总公式优先" checked the automatic choice is off and the remaining formulas are used
            // as written: those whose n holds no P, or only the general formulas when there are any.
            std::vector<const StormRow*> remaining;
            for (const StormRow* row : rows)
                if (row->n.find('P') == std::string::npos)
                    remaining.push_back(row);
            if (std::any_of(remaining.begin(), remaining.end(), [](const StormRow* row) {
                    return row->title.find(GeneralFormulaMark) != std::string::npos;
                }))
                std::erase_if(remaining, [](const StormRow* row) {
                    return row->title.find(GeneralFormulaMark) == std::string::npos;
                });
            for (const StormRow* row : remaining) {
                if (HasIntervalVariables(*row))
                    throw stormTable.ErrorAt(row->line, "formula " + row->id +
                                                            ": parameters in P or t, but the formula stays selectable "
                                                            "when the automatic choice is switched off");
                CheckFormulaAlone(stormTable, *row, false);
            }
        }
    }
}

} // namespace

// ---- public ----------------------------------------------------------------------------------------

double ProbeIntensity(const StormRow& row, bool evaluateIntervalVariables, double p, double t)
{
    TFormulaObject formula = ToFormulaObject(row);
    formula.A_condition.clear(); // computed wherever it is asked, whatever its conditions say
    IntensityRequest request;
    request.formulas = {formula};
    if (evaluateIntervalVariables)
        request.row = AutoChoiceRow{2, 0}; // the choice by conditions evaluates parameters in P and t first
    request.P = p;
    request.t = t;
    request.lookup = [](int, int, int) -> std::optional<TableIntensity> { return std::nullopt; };
    const IntensityAnswer answer = ComputeIntensity(request);
    if (!answer.computed)
        throw Error("the formula gives no intensity");
    return answer.qLsHa;
}

CatalogueSource ReadCatalogueSource(const fs::path& folder)
{
    CatalogueSource source;
    const CsvTable storm = CsvTable::Read(folder / "storm.csv");
    const CsvTable autocity = CsvTable::Read(folder / "autocity.csv");
    const CsvTable substorm = CsvTable::Read(folder / "substorm.csv");
    const CsvTable options = CsvTable::Read(folder / "options.csv");
    const CsvTable pipe = CsvTable::Read(folder / "pipe.csv");
    const CsvTable tableG = CsvTable::Read(folder / "Table_G.csv");

    ReadStorm(storm, source);
    ReadAutoCity(autocity, source);
    ReadSubstorm(substorm, source);
    ReadOptions(options, source);
    ReadPipe(pipe, source);
    ReadTableG(tableG, source);
    CheckCities(storm, autocity, source);
    return source;
}

namespace {

void WriteTables(Database& db, const CatalogueSource& source)
{
    db.Execute("BEGIN");
    db.Execute("CREATE TABLE storm (id TEXT NOT NULL PRIMARY KEY, province TEXT NOT NULL, city TEXT NOT NULL, "
               "type INTEGER NOT NULL, a1 TEXT, c TEXT, a1c TEXT, b TEXT, n TEXT, area TEXT, source TEXT, "
               "title TEXT, condition TEXT, hide TEXT, prior INTEGER)");
    db.Execute("CREATE INDEX storm_city ON storm (city, province)");
    db.Execute("CREATE TABLE autocity (city TEXT NOT NULL, province TEXT NOT NULL, calc_type INTEGER NOT NULL, "
               "autocityid INTEGER NOT NULL)");
    db.Execute("CREATE TABLE substorm (autocityid INTEGER NOT NULL, repeatyear INTEGER NOT NULL, "
               "stormtime INTEGER NOT NULL, type INTEGER NOT NULL, storm REAL NOT NULL)");
    db.Execute("CREATE TABLE options (value TEXT)");
    db.Execute("CREATE TABLE pipe (PipeName TEXT NOT NULL, PipeType TEXT NOT NULL, Diamter TEXT NOT NULL, "
               "InnerDiamter TEXT NOT NULL, Prefix TEXT, CrudeRadio REAL NOT NULL)");
    db.Execute("CREATE TABLE Table_G (pipename TEXT NOT NULL, diameter TEXT NOT NULL, pre TEXT, flow REAL NOT NULL)");

    {
        auto insert = db.Prepare("INSERT INTO storm (id, province, city, type, a1, c, a1c, b, n, area, source, "
                                 "title, condition, hide, prior) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                                 "?11, ?12, ?13, ?14, ?15)");
        for (const auto& row : source.storm) {
            insert.BindText(1, row.id).BindText(2, row.province).BindText(3, row.city).BindInt(4, row.type);
            insert.BindText(5, row.a1).BindText(6, row.c).BindText(7, row.a1c).BindText(8, row.b).BindText(9, row.n);
            insert.BindText(10, row.area).BindText(11, row.source).BindText(12, row.title);
            insert.BindText(13, row.condition);
            if (row.hide.empty())
                insert.BindNull(14);
            else
                insert.BindText(14, row.hide);
            insert.BindInt(15, row.prior);
            insert.Step();
            insert.Reset();
        }
    }
    {
        auto insert =
            db.Prepare("INSERT INTO autocity (city, province, calc_type, autocityid) VALUES (?1, ?2, ?3, ?4)");
        for (const auto& row : source.autocity) {
            insert.BindText(1, row.city).BindText(2, row.province).BindInt(3, row.calcType).BindInt(4, row.autocityId);
            insert.Step();
            insert.Reset();
        }
    }
    {
        auto insert = db.Prepare(
            "INSERT INTO substorm (autocityid, repeatyear, stormtime, type, storm) VALUES (?1, ?2, ?3, ?4, ?5)");
        for (const auto& row : source.substorm) {
            insert.BindInt(1, row.autocityId).BindInt(2, row.repeatYear).BindInt(3, row.stormTime);
            insert.BindInt(4, row.type).BindDouble(5, row.storm);
            insert.Step();
            insert.Reset();
        }
    }
    {
        auto insert = db.Prepare("INSERT INTO options (value) VALUES (?1)");
        for (const auto& value : source.options) {
            insert.BindText(1, value);
            insert.Step();
            insert.Reset();
        }
    }
    {
        auto insert = db.Prepare("INSERT INTO pipe (PipeName, PipeType, Diamter, InnerDiamter, Prefix, CrudeRadio) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        for (const auto& row : source.pipe) {
            insert.BindText(1, row.pipeName).BindText(2, row.pipeType).BindText(3, row.diamter);
            insert.BindText(4, row.innerDiamter).BindText(5, row.prefix).BindDouble(6, row.crudeRadio);
            insert.Step();
            insert.Reset();
        }
    }
    {
        auto insert = db.Prepare("INSERT INTO Table_G (pipename, diameter, pre, flow) VALUES (?1, ?2, ?3, ?4)");
        for (const auto& row : source.tableG) {
            insert.BindText(1, row.pipeName).BindText(2, row.diameter).BindText(3, row.pre).BindDouble(4, row.flow);
            insert.Step();
            insert.Reset();
        }
    }
    db.Execute("COMMIT");
}

std::int64_t CountRows(Database& db, const std::string& table)
{
    auto count = db.Prepare("SELECT count(*) FROM " + table);
    count.Step();
    return count.Int(0);
}

} // namespace

void WriteCatalogueDatabase(const CatalogueSource& source, const fs::path& output, std::string_view rawKeyHex)
{
    fs::path temporary = output;
    temporary += ".tmp";
    std::error_code ignored;
    // A leftover of an interrupted build: the builder's own scratch file, never anything else.
    fs::remove(temporary, ignored);
    try {
        {
            Database db = Database::Open(temporary.string(), rawKeyHex);
            WriteTables(db, source);
        }
        {
            // Read back with the key before the database replaces the old one.
            Database db = Database::Open(temporary.string(), rawKeyHex);
            if (CountRows(db, "storm") != static_cast<std::int64_t>(source.storm.size()) ||
                CountRows(db, "pipe") != static_cast<std::int64_t>(source.pipe.size()))
                throw Error("the database read back differs from what was written");
        }
        fs::rename(temporary, output);
    } catch (const fs::filesystem_error& e) {
        fs::remove(temporary, ignored);
        throw Error(std::string("cannot write ") + output.string() + ": " + e.code().message());
    } catch (...) {
        fs::remove(temporary, ignored);
        throw;
    }
}

} // namespace ombrix::catalogue_builder
