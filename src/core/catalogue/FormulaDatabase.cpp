// The catalogue queries: formulas, automatic-choice settings, tabulated intensities and pipe tables.
#include "catalogue/FormulaDatabase.h"

#include "Error.h"
#include "Version.h"
#include "storage/Database.h"

#include <limits>

namespace ombrix {

namespace {

// A formula row is visible when `hide` is NULL or empty.
constexpr const char* Visible = "(hide IS NULL OR hide = '')";

// Provinces are compared after trimming blanks: spaces, tabs and line breaks at either end.
constexpr const char* TrimmedProvince = "trim(province, ' ' || char(9, 10, 13))";
// The bound argument is trimmed with the same blank set as the province column, so both sides of
// the comparison lose spaces, tabs and line breaks alike. The two variants exist because the
// province is parameter 1 in CityIdPairs but parameter 2 in Formulas and AutomaticChoice.
constexpr const char* TrimmedArgument1 = "trim(?1, ' ' || char(9, 10, 13))";
constexpr const char* TrimmedArgument2 = "trim(?2, ' ' || char(9, 10, 13))";

// SQLite integers arrive as 64-bit values. A value outside the int32 range, such as 3000000000,
// throws an Error quoting it instead of wrapping silently.
std::int32_t ToInt32(std::int64_t value)
{
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw Error("'" + std::to_string(value) + "' is not a valid integer value");
    return static_cast<std::int32_t>(value);
}

// Columns are read by name, so this works with SELECT * whatever order the pipe table's columns
// are in.
PipeTableRow PipeRowOf(const Statement& query)
{
    PipeTableRow row;
    row.PipeName = query.Text("PipeName");
    row.PipeType = query.Text("PipeType");
    row.Diamter = query.Text("Diamter");
    row.InnerDiamter = query.Text("InnerDiamter");
    row.Prefix = query.Text("Prefix");
    row.CrudeRadio = query.Double("CrudeRadio");
    return row;
}

RiserRow RiserRowOf(const Statement& query)
{
    // The four values are given positionally, in the order pipename, pre, diameter, flow.
    return RiserRow{query.Text("pipename"), query.Text("pre"), query.Text("diameter"), query.Double("flow")};
}

} // namespace

std::vector<std::string> FormulaDatabase::Versions()
{
    // Stored order matters: CatalogueVersionMatches reads the first value as the version, and
    // CatalogueUpdateDate reads the second as the date.
    auto query = db_.Prepare("SELECT value FROM options ORDER BY rowid");
    std::vector<std::string> values;
    while (query.Step())
        values.push_back(query.Text(0));
    return values;
}

std::int64_t FormulaDatabase::FormulaCount()
{
    // count(*) always yields exactly one row, so a single Step is enough. No visibility filter is
    // applied here, so hidden rows are counted.
    auto query = db_.Prepare("SELECT count(*) FROM storm");
    query.Step();
    return query.Int(0);
}

std::vector<std::string> FormulaDatabase::Provinces()
{
    // DISTINCT applies to the trimmed value, so "A " and "A" collapse into one entry. Without an
    // ORDER BY, the result order is unspecified.
    auto query = db_.Prepare(std::string("SELECT DISTINCT ") + TrimmedProvince + " FROM storm WHERE " + Visible);
    std::vector<std::string> provinces;
    while (query.Step())
        provinces.push_back(query.Text(0));
    return provinces;
}

std::vector<CityIdPair> FormulaDatabase::CityIdPairs(const std::string& province)
{
    // GROUP BY removes duplicate city/id pairs. ORDER BY min(rowid) lists each pair where it first
    // appears in storage.
    auto query = db_.Prepare(std::string("SELECT city, id FROM storm WHERE ") + Visible + " AND " + TrimmedProvince +
                             " = " + TrimmedArgument1 + " GROUP BY city, id ORDER BY min(rowid)");
    query.BindText(1, province);
    std::vector<CityIdPair> pairs;
    while (query.Step())
        pairs.push_back({query.Text(0), query.Text(1)});
    return pairs;
}

std::vector<TFormulaObject> FormulaDatabase::Formulas(const std::string& city, const std::string& province)
{
    // The city is matched exactly and only the province is trimmed. Ties in prior fall back to
    // stored order.
    auto query = db_.Prepare(std::string("SELECT id, type, a1, c, a1c, b, n, area, source, title, condition "
                                         "FROM storm WHERE ") +
                             Visible + " AND city = ?1 AND " + TrimmedProvince + " = " + TrimmedArgument2 +
                             " ORDER BY prior, rowid");
    query.BindText(1, city).BindText(2, province);
    std::vector<TFormulaObject> formulas;
    while (query.Step()) {
        TFormulaObject formula;
        formula.id = query.Text("id");
        // type is narrowed through ToInt32, so an out-of-range value aborts the whole list with an
        // Error.
        formula.Formula_Type = ToInt32(query.Int("type"));
        formula.a1 = query.Text("a1");
        formula.c = query.Text("c");
        formula.a1c = query.Text("a1c");
        formula.b = query.Text("b");
        formula.n = query.Text("n");
        formula.A_Area = query.Text("area");
        formula.A_source = query.Text("source");
        formula.A_title = query.Text("title");
        formula.A_condition = query.Text("condition");
        formulas.push_back(std::move(formula));
    }
    return formulas;
}

std::optional<AutoChoiceRow> FormulaDatabase::AutomaticChoice(const CityKey& key)
{
    const std::string& city = key.city;
    const std::string& province = key.province;
    // When a city has several rows, the lowest rowid wins. No row gives nullopt, which callers
    // treat as "no automatic choice".
    auto query = db_.Prepare(std::string("SELECT calc_type, autocityid FROM autocity WHERE city = ?1 AND ") +
                             TrimmedProvince + " = " + TrimmedArgument2 + " ORDER BY rowid LIMIT 1");
    query.BindText(1, city).BindText(2, province);
    if (!query.Step())
        return std::nullopt;
    return AutoChoiceRow{ToInt32(query.Int("calc_type")), ToInt32(query.Int("autocityid"))};
}

std::optional<ombrix::TableIntensity> FormulaDatabase::TableIntensity(std::int64_t autocityId, std::int64_t years,
                                                                      std::int64_t minutes)
{
    // repeatyear and stormtime are compared for equality, so the caller must pass whole numbers;
    // the choice code truncates P and t first.
    auto query = db_.Prepare("SELECT type, storm FROM substorm "
                             "WHERE autocityid = ?1 AND repeatyear = ?2 AND stormtime = ?3 ORDER BY rowid LIMIT 1");
    query.BindInt(1, autocityId).BindInt(2, years).BindInt(3, minutes);
    if (!query.Step())
        return std::nullopt;
    return ombrix::TableIntensity{ToInt32(query.Int("type")), query.Double("storm")};
}

std::vector<std::string> FormulaDatabase::PipeNames()
{
    auto query = db_.Prepare("SELECT * FROM pipe ORDER BY rowid");
    // The column position is resolved once from the result set before the loop rather than on
    // every row.
    const int column = query.ColumnIndex("PipeName");
    std::vector<std::string> names;
    while (query.Step())
        names.push_back(query.Text(column));
    return names;
}

std::optional<PipeTableRow> FormulaDatabase::PipeRow(const std::string& name)
{
    // Names match exactly, with no trimming. If duplicates exist, the first stored row wins.
    auto query = db_.Prepare("SELECT * FROM pipe WHERE PipeName = ?1 ORDER BY rowid LIMIT 1");
    query.BindText(1, name);
    if (!query.Step())
        return std::nullopt;
    return PipeRowOf(query);
}

std::vector<PipeTableRow> FormulaDatabase::PipeRows()
{
    auto query = db_.Prepare("SELECT * FROM pipe ORDER BY rowid");
    std::vector<PipeTableRow> rows;
    while (query.Step())
        rows.push_back(PipeRowOf(query));
    return rows;
}

std::optional<RiserRow> FormulaDatabase::RiserFor(const std::string& category, double flowRounded)
{
    // flow >= ?2 combined with ORDER BY flow picks the smallest sufficient capacity. For example,
    // with risers of 3.0, 4.0 and 5.0 L/s and a request of 3.46, this gives 4.0; equal flows are
    // decided by rowid.
    auto query = db_.Prepare("SELECT pipename, pre, diameter, flow FROM Table_G WHERE pipename = ?1 AND flow >= ?2 "
                             "ORDER BY flow, rowid LIMIT 1");
    query.BindText(1, category).BindDouble(2, flowRounded);
    if (!query.Step())
        return std::nullopt;
    return RiserRowOf(query);
}

std::vector<RiserRow> FormulaDatabase::Risers()
{
    auto query = db_.Prepare("SELECT pipename, pre, diameter, flow FROM Table_G ORDER BY rowid");
    std::vector<RiserRow> rows;
    while (query.Step())
        rows.push_back(RiserRowOf(query));
    return rows;
}

bool CatalogueVersionMatches(const std::vector<std::string>& versions)
{
    // This is an exact string comparison, so a version with trailing blanks does not match.
    return !versions.empty() && versions.front() == ProgramVersion;
}

std::string CatalogueUpdateDate(const std::vector<std::string>& versions)
{
    if (versions.empty())
        return {};
    // Two or more rows give the second row. Exactly one row gives that same row, since back()
    // equals front().
    return versions.size() >= 2 ? versions[1] : versions.back();
}

} // namespace ombrix
