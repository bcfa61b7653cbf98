// Formula tables: CSV and xlsx reading, row checks, the one-save append and the CSV export.
#include "maintenance/FormulaTable.h"

#include "Error.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace ombrix {

namespace {

using namespace FormulaTypeBits;

// ---- CSV -----------------------------------------------------------------------------------------

std::string DecodeCsv(std::string_view bytes)
{
    if (const std::optional<TextEncoding> marked = DetectByteOrderMark(bytes)) {
        bytes.remove_prefix(ByteOrderMark(*marked).size());
        return DecodeText(bytes, *marked);
    }
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    try {
        return DecodeText(bytes, TextEncoding::Gbk);
    } catch (const DecodeError& error) {
        throw Error("表格既不是UTF-8也不是GBK编码的文本（第" + std::to_string(error.ByteOffset() + 1) +
                    "个字节无法识别）");
    }
}

// ---- xlsx ----------------------------------------------------------------------------------------

/// Parts larger than this are refused: a formula table is small, a zip bomb is not.
constexpr zip_uint64_t MaxPartSize = 64u << 20;

class ZipReader
{
public:
    explicit ZipReader(const std::string& path) : path_(path)
    {
        int code = 0;
        archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
        if (!archive_)
            throw Error("无法打开xlsx文件“" + path + "”：不是有效的xlsx工作簿");
    }
    ~ZipReader() { zip_discard(archive_); }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    std::optional<std::string> Part(const std::string& name) const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive_, name.c_str(), 0, &stat) != 0)
            return std::nullopt;
        if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > MaxPartSize)
            throw Error("xlsx文件“" + path_ + "”中的“" + name + "”过大");
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive_, name.c_str(), 0), zip_fclose);
        if (!file)
            throw Error("无法读取xlsx文件“" + path_ + "”中的“" + name + "”");
        std::string bytes(static_cast<std::size_t>(stat.size), '\0');
        zip_int64_t done = 0;
        while (done < static_cast<zip_int64_t>(bytes.size())) {
            const zip_int64_t got =
                zip_fread(file.get(), bytes.data() + done, static_cast<zip_uint64_t>(bytes.size()) - done);
            if (got <= 0)
                throw Error("无法读取xlsx文件“" + path_ + "”中的“" + name + "”");
            done += got;
        }
        return bytes;
    }

private:
    std::string path_;
    zip_t* archive_ = nullptr;
};

/// The element name without its namespace prefix.
std::string_view LocalName(const XML_Char* name)
{
    std::string_view view(name);
    const std::size_t colon = view.rfind(':');
    return colon == view.npos ? view : view.substr(colon + 1);
}

/// Feeds an XML text to expat with start, end and character handlers given as a class's methods.
template <typename Handler> void ParseXml(const std::string& xml, Handler& handler, const std::string& what)
{
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    XML_SetUserData(parser.get(), &handler);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            static_cast<Handler*>(data)->Start(LocalName(name), attributes);
        },
        [](void* data, const XML_Char* name) { static_cast<Handler*>(data)->End(LocalName(name)); });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
        static_cast<Handler*>(data)->Text(std::string_view(text, static_cast<std::size_t>(length)));
    });
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_ERROR)
        throw Error(what + "不是有效的XML：" + XML_ErrorString(XML_GetErrorCode(parser.get())));
}

const char* Attribute(const XML_Char** attributes, std::string_view wanted)
{
    for (int i = 0; attributes[i]; i += 2)
        if (LocalName(attributes[i]) == wanted)
            return attributes[i + 1];
    return nullptr;
}

/// The first <sheet>'s relationship id in workbook.xml.
struct WorkbookHandler
{
    std::string firstSheetRelation;
    void Start(std::string_view name, const XML_Char** attributes)
    {
        if (name == "sheet" && firstSheetRelation.empty())
            if (const char* id = Attribute(attributes, "id"))
                firstSheetRelation = id;
    }
    void End(std::string_view) {}
    void Text(std::string_view) {}
};

struct RelationsHandler
{
    std::map<std::string, std::string> targets;
    void Start(std::string_view name, const XML_Char** attributes)
    {
        if (name != "Relationship")
            return;
        const char* id = Attribute(attributes, "Id");
        const char* target = Attribute(attributes, "Target");
        if (id && target)
            targets[id] = target;
    }
    void End(std::string_view) {}
    void Text(std::string_view) {}
};

/// The texts of <si> items: every <t> inside, phonetic runs (<rPh>) left out.
struct SharedStringsHandler
{
    std::vector<std::string> strings;
    bool inText = false;
    int phonetic = 0;
    void Start(std::string_view name, const XML_Char**)
    {
        if (name == "si")
            strings.emplace_back();
        else if (name == "rPh")
            ++phonetic;
        else if (name == "t" && phonetic == 0 && !strings.empty())
            inText = true;
    }
    void End(std::string_view name)
    {
        if (name == "t")
            inText = false;
        else if (name == "rPh")
            --phonetic;
    }
    void Text(std::string_view text)
    {
        if (inText)
            strings.back() += text;
    }
};

/// Column index (0-based) of a cell reference such as "C12"; none without letters.
std::optional<std::size_t> ColumnOfReference(std::string_view reference)
{
    std::size_t column = 0;
    std::size_t letters = 0;
    for (const char ch : reference) {
        if (ch >= 'A' && ch <= 'Z')
            column = column * 26 + static_cast<std::size_t>(ch - 'A' + 1);
        else
            break;
        if (++letters > 3)
            return std::nullopt;
    }
    if (letters == 0)
        return std::nullopt;
    return column - 1;
}

struct SheetHandler
{
    const std::vector<std::string>* shared = nullptr;
    CellRows rows;
    std::size_t nextColumn = 0;
    std::string cellType;
    std::optional<std::size_t> cellColumn;
    std::string value;
    bool inCell = false, inValue = false;

    void Start(std::string_view name, const XML_Char** attributes)
    {
        if (name == "row") {
            std::size_t number = rows.size() + 1;
            if (const char* r = Attribute(attributes, "r"))
                if (const std::optional<std::int32_t> parsed = ParseWholeNumber(r); parsed && *parsed > 0)
                    number = static_cast<std::size_t>(*parsed);
            // Rows left out of the sheet are empty rows; a huge gap is no table.
            if (number > 1'000'000 || number < rows.size() + 1)
                throw Error("工作表的行号无效");
            rows.resize(number);
            nextColumn = 0;
        } else if (name == "c" && !rows.empty()) {
            inCell = true;
            value.clear();
            const char* type = Attribute(attributes, "t");
            cellType = type ? type : "";
            const char* reference = Attribute(attributes, "r");
            cellColumn = reference ? ColumnOfReference(reference) : std::optional<std::size_t>(nextColumn);
            if (!cellColumn)
                cellColumn = nextColumn;
        } else if ((name == "v" || name == "t") && inCell) {
            inValue = true;
        }
    }
    void End(std::string_view name)
    {
        if (name == "v" || name == "t") {
            inValue = false;
        } else if (name == "c" && inCell) {
            inCell = false;
            std::string text = value;
            if (cellType == "s") {
                const std::optional<std::int32_t> index = ParseWholeNumber(value);
                if (!index || *index < 0 || static_cast<std::size_t>(*index) >= shared->size())
                    throw Error("工作表引用了不存在的共享字符串");
                text = (*shared)[static_cast<std::size_t>(*index)];
            } else if (cellType.empty() || cellType == "n") {
                if (const std::optional<double> number = ParseNumber(value))
                    text = FormatGeneral(*number);
            }
            std::vector<std::string>& row = rows.back();
            if (*cellColumn >= row.size())
                row.resize(*cellColumn + 1);
            row[*cellColumn] = std::move(text);
            nextColumn = *cellColumn + 1;
        }
    }
    void Text(std::string_view text)
    {
        if (inValue)
            value += text;
    }
};

std::string ResolveTarget(const std::string& target)
{
    if (target.starts_with('/'))
        return target.substr(1);
    return "xl/" + target;
}

// ---- table ---------------------------------------------------------------------------------------

enum Column { Province, City, Title, Unit, Style, Log, A1, C, B, N, Source, ColumnCount };

/// Header texts each column is known by (compared trimmed, Latin letters without regard to case).
const std::vector<std::vector<std::string_view>>& ColumnNames()
{
    static const std::vector<std::vector<std::string_view>> names = {
        {"province", "省份", "省", "省/直辖市", "省/直辖市："},
        {"city", "城市", "市", "市/地", "市/地："},
        {"title", "标题", "名称"},
        {"unit", "单位", "公式类型", "公式类型："},
        {"style", "样式", "公式样式", "公式样式："},
        {"log", "对数", "对数："},
        {"a1", "167a1"},
        {"c", "a1c", "167a1c"},
        {"b"},
        {"n"},
        {"source", "出处", "出处："},
    };
    return names;
}

std::optional<int> ParseUnit(std::string_view text)
{
    const std::string lower = [&] {
        std::string copy(Trim(text));
        for (char& ch : copy)
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch - 'A' + 'a');
        return copy;
    }();
    if (lower == "q")
        return 0;
    if (lower == "i")
        return 1;
    if (lower == "i-mm/h")
        return 2;
    // The dialog's list texts, whatever dot the spreadsheet put between L/s and ha.
    const std::string normalised =
        ReplaceAll(ReplaceAll(std::string(Trim(text)), "\u00B7", "\u0387"), "L/s.ha", "L/s\u0387ha");
    for (int i = 0; i < 3; ++i)
        if (normalised == UnitListTexts[i])
            return i;
    return std::nullopt;
}

std::optional<int> ParseChoice(std::string_view text, std::initializer_list<std::pair<std::string_view, int>> known)
{
    const std::string trimmed(Trim(text));
    for (const auto& [name, index] : known)
        if (EqualsIgnoreAsciiCase(trimmed, name))
            return index;
    return std::nullopt;
}

const char* FieldName(EntryField field)
{
    switch (field) {
    case EntryField::Province:
        return "province";
    case EntryField::City:
        return "city";
    case EntryField::A1:
        return "a1";
    case EntryField::C:
        return "c";
    case EntryField::B:
        return "b";
    case EntryField::N:
        return "n";
    case EntryField::Title:
        return "title";
    case EntryField::Source:
        return "source";
    }
    return "";
}

std::string CsvField(const std::string& text)
{
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return text;
    return "\"" + ReplaceAll(text, "\"", "\"\"") + "\"";
}

} // namespace

CellRows ReadCsvRows(std::string_view bytes)
{
    const std::string text = DecodeCsv(bytes);
    CellRows rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;     // inside a quoted field
    bool rowStarted = false; // something of the current row has been read
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            if (ch == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == '"' && field.empty()) {
            quoted = true;
            rowStarted = true;
        } else if (ch == ',') {
            row.push_back(std::move(field));
            field.clear();
            rowStarted = true;
        } else if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            rowStarted = false;
        } else {
            field += ch;
            rowStarted = true;
        }
    }
    if (rowStarted || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

CellRows ReadXlsxRows(const std::string& path)
{
    const ZipReader zip(path);
    const std::string what = "xlsx文件“" + path + "”";
    const std::optional<std::string> workbookXml = zip.Part("xl/workbook.xml");
    const std::optional<std::string> relationsXml = zip.Part("xl/_rels/workbook.xml.rels");
    if (!workbookXml || !relationsXml)
        throw Error(what + "不是xlsx工作簿（缺少workbook.xml）");
    WorkbookHandler workbook;
    ParseXml(*workbookXml, workbook, what);
    RelationsHandler relations;
    ParseXml(*relationsXml, relations, what);
    const auto target = relations.targets.find(workbook.firstSheetRelation);
    if (target == relations.targets.end())
        throw Error(what + "中没有工作表");
    const std::optional<std::string> sheetXml = zip.Part(ResolveTarget(target->second));
    if (!sheetXml)
        throw Error(what + "中缺少工作表“" + target->second + "”");

    SharedStringsHandler shared;
    if (const std::optional<std::string> sharedXml = zip.Part("xl/sharedStrings.xml"))
        ParseXml(*sharedXml, shared, what);
    SheetHandler sheet;
    sheet.shared = &shared.strings;
    try {
        ParseXml(*sheetXml, sheet, what);
    } catch (const Error& error) {
        throw Error(what + "：" + error.what());
    }
    return sheet.rows;
}

std::size_t FormulaTable::AcceptedCount() const
{
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const FormulaTableRow& row) { return row.Accepted(); }));
}

FormulaTable CheckFormulaTable(const CellRows& cells)
{
    if (cells.empty())
        throw Error("表格是空的");
    int columnOf[ColumnCount];
    std::fill(std::begin(columnOf), std::end(columnOf), -1);
    const std::vector<std::string>& header = cells.front();
    for (std::size_t i = 0; i < header.size(); ++i)
        for (int column = 0; column < ColumnCount; ++column)
            for (const std::string_view name : ColumnNames()[static_cast<std::size_t>(column)])
                if (columnOf[column] < 0 && EqualsIgnoreAsciiCase(Trim(header[i]), name))
                    columnOf[column] = static_cast<int>(i);
    std::string missing;
    for (const Column required : {Province, City, Unit, Style, Log, A1, C, B, N})
        if (columnOf[required] < 0)
            missing += std::string(missing.empty() ? "" : "、") + FormulaTableColumns[required];
    if (!missing.empty())
        throw Error("表格第1行（表头）缺少列：" + missing +
                    "。表头应为：province, city, title, unit, style, log, a1, "
                    "c, b, n, source");

    FormulaTable table;
    for (std::size_t r = 1; r < cells.size(); ++r) {
        const std::vector<std::string>& cellsOfRow = cells[r];
        if (std::all_of(cellsOfRow.begin(), cellsOfRow.end(),
                        [](const std::string& cell) { return Trim(cell).empty(); }))
            continue;
        auto cell = [&](Column column) -> std::string {
            const int index = columnOf[column];
            return index >= 0 && static_cast<std::size_t>(index) < cellsOfRow.size()
                       ? cellsOfRow[static_cast<std::size_t>(index)]
                       : std::string();
        };
        FormulaTableRow row;
        row.rowNumber = r + 1;
        FormulaEntry& entry = row.entry;
        entry.province = std::string(Trim(cell(Province)));
        entry.city = std::string(Trim(cell(City)));
        entry.title = std::string(Trim(cell(Title)));
        entry.source = std::string(Trim(cell(Source)));
        entry.a1 = std::string(Trim(cell(A1)));
        entry.c = std::string(Trim(cell(C)));
        entry.b = std::string(Trim(cell(B)));
        entry.n = std::string(Trim(cell(N)));
        const std::optional<int> unit = ParseUnit(cell(Unit));
        const std::optional<int> style = ParseChoice(cell(Style), {{"1", 0}, {"2", 1}, {"样式一", 0}, {"样式二", 1}});
        const std::optional<int> log = ParseChoice(cell(Log), {{"lg", 0}, {"ln", 1}});
        if (!unit)
            row.problem = "unit“" + std::string(Trim(cell(Unit))) + "”无法识别（应为 q、i 或 i-mm/h）";
        else if (!style)
            row.problem = "style“" + std::string(Trim(cell(Style))) + "”无法识别（应为 1 或 2）";
        else if (!log)
            row.problem = "log“" + std::string(Trim(cell(Log))) + "”无法识别（应为 lg 或 ln）";
        if (row.problem.empty()) {
            entry.unit = *unit;
            entry.style = *style;
            entry.log = *log;
            if (const std::optional<EntryProblem> problem = CheckFormulaEntry(entry))
                row.problem =
                    std::string(FieldName(problem->field)) + (problem->empty ? "为空" : "：" + problem->reason);
        }
        if (row.problem.empty())
            row.lsHaAt2And10 = ComputeIntensitySample(FormulaFromEntry(entry), 2, 10).lsHa;
        table.rows.push_back(std::move(row));
    }
    if (table.rows.empty())
        throw Error("表格中除表头外没有公式");
    return table;
}

FormulaTable ReadFormulaTableFile(const std::string& path)
{
    std::string lower = path;
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    if (lower.ends_with(".xlsx"))
        return CheckFormulaTable(ReadXlsxRows(path));
    try {
        return CheckFormulaTable(ReadCsvRows(ReadFileBytes(path)));
    } catch (const Error& error) {
        const std::string message = error.what();
        if (message.find(path) != std::string::npos)
            throw;
        throw Error("“" + path + "”：" + message);
    }
}

std::vector<std::int32_t> AppendFormulaTable(CustomFormulaFile& file, const FormulaTable& table)
{
    // Validates every first field (throws for one that is no whole number) before anything changes.
    std::int32_t next = NextCustomFormulaId(file.Lines());
    std::set<std::int32_t> used;
    for (const std::string& line : file.Lines()) {
        const CustomLineKind kind = ClassifyCustomLine(line);
        if (kind == CustomLineKind::Comment || kind == CustomLineKind::Blank)
            continue;
        const std::vector<std::string> fields = CustomLineFields(line);
        if (const std::optional<std::int32_t> id = ParseWholeNumber(fields.empty() ? "" : fields.front()))
            used.insert(*id);
    }
    std::vector<std::string> changed = file.Lines();
    std::vector<std::int32_t> numbers;
    for (const FormulaTableRow& row : table.rows) {
        if (!row.Accepted())
            continue;
        while (used.contains(next)) {
            if (next == std::numeric_limits<std::int32_t>::max())
                throw Error("自定义公式编号已用尽");
            ++next;
        }
        used.insert(next);
        numbers.push_back(next);
        changed.push_back(BuildCustomFormulaLine(next, row.entry));
    }
    if (numbers.empty())
        return numbers;
    std::swap(file.Lines(), changed);
    try {
        file.Save();
    } catch (...) {
        std::swap(file.Lines(), changed);
        throw;
    }
    return numbers;
}

FormulaTableExport WriteFormulaTableCsv(const std::vector<FormulaTableExportRow>& rows)
{
    FormulaTableExport result;
    result.bytes = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < std::size(FormulaTableColumns); ++i)
        result.bytes += std::string(i ? "," : "") + FormulaTableColumns[i];
    result.bytes += "\r\n";
    for (const FormulaTableExportRow& row : rows) {
        const TFormulaObject& formula = row.formula;
        const EntryChoicesOfType choices = ChoicesFromFormulaType(formula.Formula_Type);
        const std::string name = row.province + "-" + row.city + " 编号" + formula.id;
        if (Trim(formula.a1) == "@") {
            result.skipped.push_back(name + "：整式公式（@）无法以表格列表示");
            continue;
        }
        if (!choices.unit || !choices.style || !choices.log) {
            result.skipped.push_back(name + "：公式类型" + std::to_string(formula.Formula_Type) + "无法以表格列表示");
            continue;
        }
        static constexpr const char* units[] = {"q", "i", "i-mm/h"};
        const bool styleTwo = *choices.style == FormulaEntryChoices::StyleTwo;
        const std::string fields[] = {row.province,
                                      row.city,
                                      row.title,
                                      units[*choices.unit],
                                      styleTwo ? "2" : "1",
                                      *choices.log == FormulaEntryChoices::LogNatural ? "ln" : "lg",
                                      formula.a1,
                                      styleTwo ? formula.a1c : formula.c,
                                      formula.b,
                                      formula.n,
                                      row.source};
        for (std::size_t i = 0; i < std::size(fields); ++i)
            result.bytes += std::string(i ? "," : "") + CsvField(fields[i]);
        result.bytes += "\r\n";
        ++result.written;
    }
    return result;
}

} // namespace ombrix
