// The catalogue source (one CSV file per table): reading, checking, and writing the encrypted database.
#include "CatalogueSource.h"

#include "Version.h"
#include "catalogue/FormulaChoice.h"
#include "hydraulics/CataloguePipeCatalogue.h"
#include "storage/Database.h"
#include "storage/PrivateTempFolder.h"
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

constexpr std::string_view FullWidthSpace = "\xE3\x80\x80";
// The largest id a storm.csv row may take. ReadStorm rejects anything above it and quotes this
// bound in its message, while leading zeros and non-digits are refused separately.
constexpr std::int64_t LargestShippedFormulaId = 49999;

// Wraps a value in single quotes so that empty or blank-edged values stay visible in messages: an
// empty field shows as '' rather than vanishing.
std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// Renders a type word as uppercase hexadecimal for messages, so 4369 prints as 0x1111. The cast to
// unsigned long long makes a negative word print its bits instead of a minus sign, and 24 bytes
// hold "0x", sixteen digits and the terminator.
std::string TypeWordText(std::int64_t word)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(word));
    return buffer;
}

// Empty text has no blanks, so optional empty fields pass. Any byte up to 0x20 at either end
// counts as a blank (space, tab and other control bytes), and so does the three-byte full-width
// space at the start or end.
bool HasSurroundingBlanks(std::string_view text)
{
    if (text.empty())
        return false;
    return static_cast<unsigned char>(text.front()) <= ' ' || static_cast<unsigned char>(text.back()) <= ' ' ||
           text.starts_with(FullWidthSpace) || text.ends_with(FullWidthSpace);
}

// Checks byte by byte, so the bytes of a multi-byte UTF-8 character (all 0x80 or above) never
// match. Only ASCII controls and DEL are caught, which includes tabs and line breaks inside quoted
// CSV fields.
bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Only a complete signed decimal integer is accepted, because from_chars must consume every
// character. " 12", "12a" and "+12" all fail, since from_chars takes no plus sign. Texts over 19
// characters are refused before parsing; a 19-digit value beyond the int64 range still fails
// through the errc check.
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
    // With a prefix, "0x1111" is read in base 16 as 4369; without one, "4369" is read in base 10
    // and gives the same word.
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    // The digit test admits no sign, so a negative word can never parse. The 10-character cap lets
    // "0xFFFFFFFF" through to from_chars, where the range test below rejects it.
    if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), [base](char ch) {
            return base == 16 ? std::isxdigit(static_cast<unsigned char>(ch)) != 0 : (ch >= '0' && ch <= '9');
        }))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Values above INT32_MAX are refused so the narrowing cast cannot wrap. For example,
    // 0x80000000 fails here instead of turning negative.
    if (ec != std::errc() || end != text.data() + text.size() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// An a1 of exactly "@" marks a formula given whole, with its numerator in c and its denominator in
// a1c. CheckFormulaShape skips the style, logarithm, b and n checks for such rows.
bool IsFreeForm(const StormRow& row)
{
    return row.a1 == "@";
}

// ---- reading fields --------------------------------------------------------------------------------

class FieldReader
{
public:
    // Keeps references only, so a reader must not outlive the table and record it was built from.
    // Each Read function makes one per record inside its loop.
    FieldReader(const CsvTable& table, const CsvRecord& record) : table_(table), record_(record) {}

    int Line() const { return record_.line; }

    // Returns the error instead of throwing it, so callers write throw field.Fail(...). The
    // message reads "column: reason" and is placed at the record's line by the table.
    SourceError Fail(std::string_view column, const std::string& reason) const
    {
        return table_.ErrorAt(record_.line, std::string(column) + ": " + reason);
    }

    // Every typed reader goes through here, so control characters and blank edges are refused in
    // all columns before any parsing. The required flag only adds the emptiness test. Column names
    // must have been checked by RequireColumns first.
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

    // Bounds are inclusive, so with calc_type limited to 1 and 4, "5" fails. An empty field fails
    // earlier with "is empty", and "04" passes as 4, because ParseWhole accepts leading zeros.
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

    // Any finite value passes, including zero and negatives; only Positive below narrows the
    // range.
    double Number(std::string_view column) const
    {
        const std::string text = Text(column, true);
        const auto value = ParseNumber(text);
        if (!value || !std::isfinite(*value))
            throw Fail(column, Quoted(text) + " is not a number");
        return *value;
    }

    // Strictly greater than zero, so both "0" and "-1" fail with the same message.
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
    // The word holds four hex groups: symbol in 0x000F, unit in 0x00F0, style in 0x0F00 and
    // logarithm in 0xF000. For example, 0x1111 is symbol 1 (q), unit 0x10, style 0x100 and
    // logarithm 0x1000.
    const std::int32_t type = row.type;
    const std::string word = TypeWordText(type);
    // Any bit above the low sixteen fails at once, before the groups are examined.
    if ((type & ~0xFFFF) != 0)
        throw field.Fail("type", word + " has bits beyond the four groups of 0xFFFF");
    const int symbol = type & 0x000F;
    const int unit = type & 0x00F0;
    if (symbol != 0x1 && symbol != 0x2)
        throw field.Fail("type", word + ": the symbol group must be 0x1 (q) or 0x2 (i)");
    if (unit != 0x10 && unit != 0x20 && unit != 0x30)
        throw field.Fail("type", word + ": the unit group must be 0x10 (L/s·ha), 0x20 (mm/min) or 0x30 (mm/h)");
    // Pairs symbol with unit, so q takes only 0x10 and i takes only 0x20 or 0x30. For example,
    // 0x12 is symbol i with unit 0x10 and fails here, although each group is valid on its own.
    if ((symbol == 0x1) != (unit == 0x10))
        throw field.Fail("type", word + ": q goes with L/s·ha (0x11), i with mm/min (0x22) or mm/h (0x32)");

    // Rows given whole need only c and a1c filled, then return. Their style and logarithm groups
    // and their b and n fields are not examined here.
    if (IsFreeForm(row)) {
        if (row.c.empty())
            throw field.Fail("c", "is empty; a formula given whole with a1 '@' has its numerator here");
        if (row.a1c.empty())
            throw field.Fail("a1c", "is empty; a formula given whole with a1 '@' has its denominator here");
        return;
    }
    if (row.a1.empty())
        throw field.Fail("a1", "is empty");
    // Style is checked only for rows that are not given whole, since a row given whole returned
    // above.
    const int style = type & 0x0F00;
    if (style != 0x100 && style != 0x200)
        throw field.Fail("type", word + ": the style group must be 0x100 (A1(1+C·lgP)) or 0x200 (A1+A1C·lgP)");
    const bool styleOne = style == 0x100;
    // Style 0x100 takes its logarithm coefficient from c, and style 0x200 takes it from a1c. The
    // column the style does not use is not checked.
    const std::string_view coefficientName = styleOne ? "c" : "a1c";
    const std::string& coefficient = styleOne ? row.c : row.a1c;
    if (coefficient.empty())
        throw field.Fail(coefficientName, "is empty; write 0 for a formula without a logarithmic term");
    // Logarithm groups 0x1000 and 0x2000 always pass. Group 0 passes only when the coefficient is
    // literally "0", so "0.0" counts as used and then needs 0x1000 or 0x2000. Values such as
    // 0x3000 always fail.
    const int logarithm = type & 0xF000;
    const bool logarithmUsed = coefficient != "0";
    if (logarithm != 0x1000 && logarithm != 0x2000 && (logarithmUsed || logarithm != 0))
        throw field.Fail("type", word + ": the logarithm group must be 0x1000 (lg) or 0x2000 (ln)");
    // b and n are only required to be present; whether they are sound numbers is left to the
    // catalogue check on the written database.
    if (row.b.empty())
        throw field.Fail("b", "is empty");
    if (row.n.empty())
        throw field.Fail("n", "is empty");
}

/// Checks that the program's own reading of conditions accepts `conditions`, and that each condition
/// compares P or T: one that does neither never holds, and its formula could never be chosen.
void CheckConditionsRead(const FieldReader& field, const std::string& conditions)
{
    // A rejection by ReadConditions is rethrown as a SourceError on the condition column at this
    // record's line, keeping the reader's own text as the reason.
    std::vector<ConditionReading> readings;
    try {
        readings = ReadConditions(conditions);
    } catch (const Error& e) {
        throw field.Fail("condition", e.what());
    }
    // A condition that reads but touches neither P nor T stops the whole read at its row.
    for (const ConditionReading& reading : readings)
        if (!reading.onP && !reading.onT)
            throw field.Fail("condition",
                             Quoted(reading.text) +
                                 " compares neither P nor T (P or T, one of = > \u2265 < \u2264 and a number)");
}

// Joins the parts with the 0x1F unit separator, a control byte that Text() refuses in every field.
// Distinct pairs therefore never collide as keys, as "a"+"bc" and "ab"+"c" would when simply
// concatenated.
std::string CityKey(std::string_view province, std::string_view city)
{
    return std::string(province) + '\x1F' + std::string(city);
}

// Meant for messages only. A "/" may occur inside a name, so this form is never used as a key.
std::string CityName(std::string_view province, std::string_view city)
{
    return std::string(province) + "/" + std::string(city);
}

// ---- the tables ------------------------------------------------------------------------------------

void ReadStorm(const CsvTable& table, CatalogueSource& source)
{
    table.RequireColumns({"id", "province", "city", "type", "a1", "c", "a1c", "b", "n", "area", "source", "title",
                          "condition", "hide", "prior"});
    // Maps each id to the line that first used it, so a duplicate can name the earlier line.
    std::map<std::string, int> idLines;
    for (const auto& record : table.Records()) {
        const FieldReader field(table, record);
        StormRow row;
        row.line = record.line;
        row.id = field.Text("id", true);
        // The id must be all ASCII digits with no leading zero and at most 49999, so "007" and "0"
        // fail. front() is reached only for non-empty ids, since Text was required. With leading
        // zeros excluded, comparing ids as text matches comparing them as numbers.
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
        // Conditions are checked as soon as they are read, so a bad condition is reported before
        // any type-word fault in the same row.
        CheckConditionsRead(field, row.condition);
        row.hide = field.Text("hide", false);
        // Stored as int64 but limited to the int32 range here.
        row.prior =
            field.Whole("prior", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        // Runs after every field is read, because it needs type, a1, c, a1c, b and n together.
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
        // calc_type must be 1 to 4; autocityid may be any non-negative int32.
        row.calcType = field.Whole("calc_type", 1, 4);
        row.autocityId = field.Whole("autocityid", 0, std::numeric_limits<std::int32_t>::max());
        // Allows one row per province and city pair; the key keeps "A/B" in one province apart
        // from "B" in province "A/".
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
    // Reads rows keyed by autocityid, repeatyear and stormtime, with a unit type and a positive
    // storm value.
    table.RequireColumns({"autocityid", "repeatyear", "stormtime", "type", "storm"});
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, int> keyLines;
    for (const auto& record : table.Records()) {
        const FieldReader field(table, record);
        SubstormRow row;
        row.line = record.line;
        row.autocityId = field.Whole("autocityid", 0, std::numeric_limits<std::int32_t>::max());
        // Return period and duration both range from 0 to 100000 inclusive.
        row.repeatYear = field.Whole("repeatyear", 0, 100000);
        row.stormTime = field.Whole("stormtime", 0, 100000);
        row.type = field.TypeWord("type");
        // Unlike storm.csv, this type must be exactly one unit group with no other bits, so 0x11
        // fails here.
        if (row.type != 0x10 && row.type != 0x20 && row.type != 0x30)
            throw field.Fail("type", TypeWordText(row.type) + " is not a unit: 0x10 (L/s·ha), 0x20 (mm/min) or "
                                                              "0x30 (mm/h)");
        row.storm = field.Positive("storm");
        // Scans source.autocity for every row, so ReadAutoCity must already have filled it. The
        // cost grows as rows times cities.
        const bool known = std::any_of(source.autocity.begin(), source.autocity.end(),
                                       [&](const AutoCityRow& city) { return city.autocityId == row.autocityId; });
        if (!known)
            throw field.Fail("autocityid", std::to_string(row.autocityId) + " has no row in autocity.csv");
        // Each city, return period and duration triple may appear only once; the earlier line is
        // named on a repeat.
        const auto key = std::make_tuple(row.autocityId, row.repeatYear, row.stormTime);
        if (const auto earlier = keyLines.find(key); earlier != keyLines.end())
            throw field.Fail("autocityid",
                             "the same city, return period and duration as line " + std::to_string(earlier->second));
        keyLines.emplace(key, row.line);
        source.substorm.push_back(row);
    }
}

// Accepts only the YYYY-MM-DD form with a year of at least 1900. A sign in the month or day, as in
// "-1", parses as negative and fails the range test.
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
    // Gregorian rule: a year divisible by 100 but not by 400 is not leap, so February keeps 28
    // days; a year divisible by 400 gets 29.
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
        // The count of values kept so far is this row's position: 0 for the version and 1 for the
        // date. A third row fails at once.
        const std::size_t index = source.options.size();
        if (index >= 2)
            throw table.ErrorAt(record.line, "only two rows belong here: the program version and the catalogue date");
        const std::string value = field.Text("value", true);
        // Must equal ProgramVersion exactly, with no numeric comparison, so any difference in text
        // fails.
        if (index == 0 && value != ProgramVersion)
            throw field.Fail("value", Quoted(value) + " is not the program version " + ProgramVersion);
        if (index == 1 && !IsCalendarDate(value))
            throw field.Fail("value", Quoted(value) + " is not a catalogue date (YYYY-MM-DD)");
        source.options.push_back(value);
    }
    // Reached with exactly one row, and reports the missing date after that row's line.
    if (source.options.size() < 2)
        throw table.ErrorAt(records.back().line, "the catalogue date row (YYYY-MM-DD) is missing after this row");
}

/// A "|" list of diameters, split as the program splits it: every piece a number. Whether the numbers
/// are positive, ascending and as many as the other list is the catalogue check's to say.
void CheckDiameterList(const FieldReader& field, std::string_view column, const std::string& text)
{
    // Splits as the program does, then requires each piece to parse as a number with no blank
    // edges. Positivity, order and matching counts are left to the catalogue check.
    for (const std::string& piece : SplitPipeList(text))
        if (HasSurroundingBlanks(piece) || !ParseNumber(piece))
            throw field.Fail(column, Quoted(piece) + " is not a number");
}

void ReadPipe(const CsvTable& table, CatalogueSource& source)
{
    // The column names are spelled exactly as the pipe table holds them.
    table.RequireColumns({"PipeName", "PipeType", "Diamter", "InnerDiamter", "Prefix", "CrudeRadio"});
    std::map<std::string, int> nameLines;
    for (const auto& record : table.Records()) {
        const FieldReader field(table, record);
        PipeTableRow row;
        row.PipeName = field.Text("PipeName", true);
        // Duplicates are caught before the other columns are read, so a repeated name is reported
        // even if later fields are also bad.
        if (const auto earlier = nameLines.find(row.PipeName); earlier != nameLines.end())
            throw field.Fail("PipeName",
                             row.PipeName + " is already listed on line " + std::to_string(earlier->second));
        nameLines.emplace(row.PipeName, record.line);
        row.PipeType = field.Text("PipeType", true);
        row.Diamter = field.Text("Diamter", true);
        row.InnerDiamter = field.Text("InnerDiamter", true);
        CheckDiameterList(field, "Diamter", row.Diamter);
        CheckDiameterList(field, "InnerDiamter", row.InnerDiamter);
        row.Prefix = field.Text("Prefix", false);
        // CrudeRadio may be any finite number, including zero or a negative.
        row.CrudeRadio = field.Number("CrudeRadio");
        source.pipe.push_back(std::move(row));
    }
}

void ReadTableG(const CsvTable& table, CatalogueSource& source)
{
    // Nothing here checks Table_G for repeated rows; rows keep file order.
    table.RequireColumns({"pipename", "diameter", "pre", "flow"});
    for (const auto& record : table.Records()) {
        const FieldReader field(table, record);
        RiserRow row;
        // The pipename column is stored as category, and pre as prefix.
        row.category = field.Text("pipename", true);
        row.diameter = field.Text("diameter", true);
        row.prefix = field.Text("pre", false);
        row.flow = field.Number("flow");
        source.tableG.push_back(std::move(row));
    }
}

/// Every automatic-choice row names a city with a visible formula: the program offers no other city, and
/// a row of no city would be checked by nothing.
void CheckAutomaticCities(const CsvTable& autocityTable, const CatalogueSource& source)
{
    // Only visible formulas count, so a city whose formulas are all hidden cannot hold an
    // automatic-choice row.
    std::set<std::string> cities;
    for (const auto& row : source.storm)
        if (row.Visible())
            cities.insert(CityKey(row.province, row.city));
    // Reports the first such row in autocity.csv order, at its own line in that file.
    for (const auto& city : source.autocity)
        if (!cities.contains(CityKey(city.province, city.city)))
            throw autocityTable.ErrorAt(city.line, "city: " + CityName(city.province, city.city) +
                                                       " has no visible formula in storm.csv");
}

} // namespace

// ---- public ----------------------------------------------------------------------------------------

CatalogueSource ReadCatalogueSource(const fs::path& folder)
{
    CatalogueSource source;
    // All six files are parsed as CSV before any row is checked, so a missing or malformed file
    // fails before any row fault in another file.
    const CsvTable storm = CsvTable::Read(folder / "storm.csv");
    const CsvTable autocity = CsvTable::Read(folder / "autocity.csv");
    const CsvTable substorm = CsvTable::Read(folder / "substorm.csv");
    const CsvTable options = CsvTable::Read(folder / "options.csv");
    const CsvTable pipe = CsvTable::Read(folder / "pipe.csv");
    const CsvTable tableG = CsvTable::Read(folder / "Table_G.csv");

    // Order matters: substorm looks up cities that ReadAutoCity has stored, and
    // CheckAutomaticCities needs both storm and autocity.
    ReadStorm(storm, source);
    ReadAutoCity(autocity, source);
    ReadSubstorm(substorm, source);
    ReadOptions(options, source);
    ReadPipe(pipe, source);
    ReadTableG(tableG, source);
    CheckAutomaticCities(autocity, source);
    return source;
}

namespace {

void WriteTables(Database& db, const CatalogueSource& source)
{
    // Every table and row goes in one transaction, ended by the COMMIT at the end of this
    // function.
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
        // Each statement is prepared once and rebound for each row. Reset after Step lets it run
        // again, and its block ends its lifetime before the next table and before COMMIT.
        auto insert = db.Prepare("INSERT INTO storm (id, province, city, type, a1, c, a1c, b, n, area, source, "
                                 "title, condition, hide, prior) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                                 "?11, ?12, ?13, ?14, ?15)");
        for (const auto& row : source.storm) {
            insert.BindText(1, row.id).BindText(2, row.province).BindText(3, row.city).BindInt(4, row.type);
            insert.BindText(5, row.a1).BindText(6, row.c).BindText(7, row.a1c).BindText(8, row.b).BindText(9, row.n);
            insert.BindText(10, row.area).BindText(11, row.source).BindText(12, row.title);
            insert.BindText(13, row.condition);
            // An empty hide is written as NULL to match Visible(). Other optional texts, such as
            // a1 or Prefix, are bound as empty strings, not NULL.
            if (row.hide.empty())
                insert.BindNull(14);
            else
                insert.BindText(14, row.hide);
            // prior is held as int64 but is already within the int32 range from reading.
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
            insert.BindText(1, row.PipeName).BindText(2, row.PipeType).BindText(3, row.Diamter);
            insert.BindText(4, row.InnerDiamter).BindText(5, row.Prefix).BindDouble(6, row.CrudeRadio);
            insert.Step();
            insert.Reset();
        }
    }
    {
        auto insert = db.Prepare("INSERT INTO Table_G (pipename, diameter, pre, flow) VALUES (?1, ?2, ?3, ?4)");
        for (const auto& row : source.tableG) {
            insert.BindText(1, row.category).BindText(2, row.diameter).BindText(3, row.prefix).BindDouble(4, row.flow);
            insert.Step();
            insert.Reset();
        }
    }
    db.Execute("COMMIT");
}

// Called only with the literal names storm and pipe. count(*) yields a single row, read from
// column 0.
std::int64_t CountRows(Database& db, const std::string& table)
{
    auto count = db.Prepare("SELECT count(*) FROM " + table);
    count.Step();
    return count.Int(0);
}

// Puts each finding on its own line, prefixed with mark and ended by a newline. An empty list
// gives an empty string.
std::string Join(const std::vector<CatalogueFinding>& findings, const char* mark)
{
    std::string lines;
    for (const CatalogueFinding& finding : findings)
        lines += mark + FormatFinding(finding) + "\n";
    return lines;
}

// Uses the singular for one finding ("1 problem") and the plural otherwise ("3 problems"), then
// lists each finding marked 问题：.
std::string UnsoundMessage(const CatalogueCheckReport& report)
{
    return "the catalogue check found " + std::to_string(report.findings.size()) + " problem" +
           (report.findings.size() == 1 ? "" : "s") + "; nothing was written:\n" + Join(report.findings, "问题：");
}

/// Writes the tables into a new database file `path`, reads them back with the key and runs the
/// catalogue check on what the program will read. Throws CatalogueUnsound on any finding.
CatalogueCheckReport WriteAndCheck(const CatalogueSource& source, const fs::path& path, std::string_view rawKeyHex)
{
    {
        // The writing Database is destroyed when this block ends, before the second Open, so the
        // check reads the file through a separate open with the same key.
        Database db = Database::Open(path.string(), rawKeyHex);
        WriteTables(db, source);
    }
    Database db = Database::Open(path.string(), rawKeyHex);
    // Only the storm and pipe row counts are compared with the source before the check runs.
    if (CountRows(db, "storm") != static_cast<std::int64_t>(source.storm.size()) ||
        CountRows(db, "pipe") != static_cast<std::int64_t>(source.pipe.size()))
        throw Error("the database read back differs from what was written");
    // Only findings make the build fail; a report with notices alone is returned.
    CatalogueCheckReport report = CheckCatalogue(LoadCatalogueSnapshot(db, {}));
    if (!report.findings.empty())
        throw CatalogueUnsound(std::move(report));
    return report;
}

} // namespace

// The base Error is built before report_, so the message is formed from report before it is moved
// into the member.
CatalogueUnsound::CatalogueUnsound(CatalogueCheckReport report)
    : Error(UnsoundMessage(report)), report_(std::move(report))
{
}

CatalogueCheckReport WriteCatalogueDatabase(const CatalogueSource& source, const fs::path& output,
                                            std::string_view rawKeyHex)
{
    // The temporary file sits beside the output: for example, "formula.db" becomes
    // "formula.db.tmp" in the same folder, which the rename below relies on.
    fs::path temporary = output;
    temporary += ".tmp";
    // Uses the error_code overloads so a failed removal never throws or hides the original error.
    std::error_code ignored;
    // A leftover of an interrupted build: the builder's own scratch file, never anything else.
    fs::remove(temporary, ignored);
    try {
        CatalogueCheckReport report = WriteAndCheck(source, temporary, rawKeyHex);
        // The rename happens only after the check passes. On any throw, output is untouched and
        // the temporary file is removed.
        fs::rename(temporary, output);
        return report;
    } catch (const fs::filesystem_error& e) {
        fs::remove(temporary, ignored);
        throw Error(std::string("cannot write ") + output.string() + ": " + e.code().message());
    } catch (...) {
        fs::remove(temporary, ignored);
        throw;
    }
}

// Uses the same WriteAndCheck as the build, so the check judges exactly what a build would write.
CatalogueCheckReport CheckCatalogueSource(const CatalogueSource& source, std::string_view rawKeyHex)
{
    const PrivateTempFolder folder; // removed with the database, whatever the check finds
    return WriteAndCheck(source, folder.Path() / "catalogue.db", rawKeyHex);
}

// Notices come first and problems after; either part is empty when it has no entries.
std::string FindingLines(const CatalogueCheckReport& report)
{
    return Join(report.notices, "注意：") + Join(report.findings, "问题：");
}

} // namespace ombrix::catalogue_builder
