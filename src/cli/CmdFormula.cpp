// ombrix-cli formula: the user's own formulas — add, modify, delete, import and export — on the same
// custom formula file as the window, with the same checks.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliOutput.h"

#include "Error.h"
#include "catalogue/CustomFormulaFile.h"
#include "catalogue/FormulaDatabase.h"
#include "formula/FormulaText.h"
#include "maintenance/FormulaMaintenance.h"
#include "maintenance/FormulaTable.h"
#include "storage/AtomicFile.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <optional>

namespace ombrix::cli {

namespace {

const std::set<std::string> EntryOptions = {"--unit", "--style", "--log",   "--a1",    "--c",
                                            "--b",    "--n",     "--title", "--source"};

std::string CustomFilePath(const CliContext& context)
{
    return context.appDir + CustomFormulaFileName;
}

CustomFormulaFile LoadCustomFile(const CliContext& context)
{
    CustomFormulaFile file(CustomFilePath(context));
    file.Load(CustomFilePath(context));
    return file;
}

const char* FieldOption(EntryField field)
{
    switch (field) {
    case EntryField::Province:
        return "省份";
    case EntryField::City:
        return "城市";
    case EntryField::A1:
        return "--a1";
    case EntryField::C:
        return "--c";
    case EntryField::B:
        return "--b";
    case EntryField::N:
        return "--n";
    case EntryField::Title:
        return "--title";
    case EntryField::Source:
        return "--source";
    }
    return "";
}

/// Applies the options given to `entry`; the ones not given keep its values.
void ApplyEntryOptions(const CliArgs& args, FormulaEntry& entry)
{
    if (const auto unit = args.Value("--unit")) {
        static const std::pair<const char*, int> units[] = {{"q", 0}, {"i", 1}, {"i-mm/h", 2}};
        bool known = false;
        for (const auto& [name, index] : units)
            if (*unit == name) {
                entry.unit = index;
                known = true;
            }
        if (!known)
            throw UsageError("--unit 应为 q、i 或 i-mm/h: " + *unit);
    }
    if (const auto style = args.Value("--style")) {
        if (*style != "1" && *style != "2")
            throw UsageError("--style 应为 1 或 2: " + *style);
        entry.style = *style == "2" ? 1 : 0;
    }
    if (const auto log = args.Value("--log")) {
        if (*log != "lg" && *log != "ln")
            throw UsageError("--log 应为 lg 或 ln: " + *log);
        entry.log = *log == "ln" ? 1 : 0;
    }
    for (const auto& [option, text] :
         {std::pair{"--a1", &entry.a1}, std::pair{"--c", &entry.c}, std::pair{"--b", &entry.b},
          std::pair{"--n", &entry.n}, std::pair{"--title", &entry.title}, std::pair{"--source", &entry.source}})
        if (const auto value = args.Value(option))
            *text = *value;
}

void CheckOrThrow(const FormulaEntry& entry)
{
    if (const std::optional<EntryProblem> problem = CheckFormulaEntry(entry)) {
        const std::string where = FieldOption(problem->field);
        throw Error("出错：[" + where + "]" + (problem->empty ? "数值有误，请检查！（为空）" : problem->reason));
    }
}

void PrintSaved(const std::string& verb, const std::string& id, const FormulaEntry& entry, CliContext& context)
{
    for (const EntryField field : ImplicitProductFields(entry))
        context.err << ImplicitProductWarning("[" + std::string(FieldOption(field)) + "]") << '\n';
    const TFormulaObject formula = FormulaFromEntry(entry, id);
    context.out << verb << "公式 " << id << "：" << Trim(entry.province) << "-" << Trim(entry.city) << "  "
                << BuildFormulaTexts(formula).display << '\n';
    context.out << FormulaPreviewText(entry) << '\n';
}

int Add(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, EntryOptions, {});
    if (args.Positional().size() != 2)
        throw UsageError("需要省份和城市");
    FormulaEntry entry;
    entry.province = args.Positional()[0];
    entry.city = args.Positional()[1];
    for (const char* required : {"--unit", "--style", "--log", "--a1", "--c", "--b", "--n"})
        if (!args.Value(required))
            throw UsageError(std::string("缺少选项 ") + required);
    ApplyEntryOptions(args, entry);
    CheckOrThrow(entry);
    CustomFormulaFile file = LoadCustomFile(context);
    const std::int32_t id = AddCustomFormula(file, entry);
    PrintSaved("已添加", std::to_string(id), entry, context);
    return 0;
}

/// The formula numbered `id` with its province and city: from the city's formula list when a place is
/// given (shipped formulas need it), else the user's own formulas.
std::optional<CustomFormulaRecord> FindFormula(const std::string& id, const CliArgs& args, CliContext& context)
{
    if (args.Positional().size() >= 3) {
        CliCatalogue session(context);
        StormCatalogue& catalogue = session.Catalogue();
        const std::string province = session.ResolveProvince(args.Positional()[1]);
        const std::string city = session.ResolveCity(province, args.Positional()[2]);
        const CityFormulaSet set = catalogue.LoadCityFormulaSet(province, city, false);
        for (const TFormulaObject& formula : set.CityFormulas)
            if (EqualsIgnoreAsciiCase(formula.id, id))
                return CustomFormulaRecord{province, city, formula, {}, {}};
        return std::nullopt;
    }
    const CustomFormulaFile file = LoadCustomFile(context);
    std::optional<CustomFormulaRecord> found;
    for (const CustomFormulaRecord& record : UsersFormulas(file.Lines()))
        if (EqualsIgnoreAsciiCase(record.formula.id, id))
            found = record;
    return found;
}

int Modify(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, EntryOptions, {});
    if (args.Positional().size() != 1 && args.Positional().size() != 3)
        throw UsageError("需要公式编号（修改内置公式时还需要省份和城市）");
    const std::string id(Trim(args.Positional()[0]));
    const std::optional<CustomFormulaRecord> record = FindFormula(id, args, context);
    if (!record)
        throw Error("没有编号为" + id + "的公式" +
                    (args.Positional().size() == 1 ? "（修改内置公式时请在编号后给出省份和城市）" : ""));
    if (Trim(record->formula.a1) == "@")
        throw Error("编号为" + id + "的公式是整式公式（@），不能以系数修改");
    FormulaEntry entry = EntryFromFormula(record->formula);
    entry.province = record->province;
    entry.city = record->city;
    entry.title = record->title;
    entry.source = record->source;
    ApplyEntryOptions(args, entry);
    CheckOrThrow(entry);
    CustomFormulaFile file = LoadCustomFile(context);
    ModifyCustomFormula(file, id, entry);
    PrintSaved("已修改", id, entry, context);
    return 0;
}

/// Whether the shipped catalogue lists a formula numbered `id` (hidden ones included: the database
/// does not know what the custom file hides).
bool ShippedFormulaExists(const std::string& id, CliContext& context)
{
    CliCatalogue session(context, true);
    FormulaDatabase& queries = session.Catalogue().Queries();
    for (const std::string& province : queries.Provinces())
        for (const CityIdPair& pair : queries.CityIdPairs(province))
            if (Trim(pair.id) == id)
                return true;
    return false;
}

int Delete(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {}, {});
    if (args.Positional().size() != 1)
        throw UsageError("需要公式编号");
    const std::string id(Trim(args.Positional()[0]));
    // Hiding a number the catalogue does not have would report a deletion that deleted nothing.
    if (IsShippedFormulaNumber(id) && !ShippedFormulaExists(id, context))
        throw Error("内置公式中没有编号为" + id + "的公式，未做任何修改");
    CustomFormulaFile file = LoadCustomFile(context);
    const DeletionResult result = DeleteCustomFormula(file, id);
    if (result.removedLines == 0 && !result.hidden) {
        context.err << "编号为" << id << "的公式没有可删除的行，也无需隐藏\n";
        return 1;
    }
    if (result.removedLines > 0)
        context.out << "已删除编号为" << id << "的" << result.removedLines << "行自定义公式\n";
    if (result.hidden)
        context.out << "已隐藏内置公式" << id << '\n';
    return 0;
}

int Import(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {}, {"--dry-run"});
    if (args.Positional().size() != 1)
        throw UsageError("需要表格文件（.csv 或 .xlsx）");
    const FormulaTable table = ReadFormulaTableFile(args.Positional()[0]);
    for (const FormulaTableRow& row : table.rows) {
        context.out << "第" << row.rowNumber << "行 " << row.entry.province << "-" << row.entry.city << "  ";
        if (row.Accepted()) {
            context.out << "q(P=2,t=10)=" << FormatDecimals(2, row.lsHaAt2And10) << " L/s·ha\n";
            for (const EntryField field : ImplicitProductFields(row.entry)) {
                std::string column = FieldOption(field);
                if (column.starts_with("--"))
                    column.erase(0, 2); // the table's column, not the option
                context.err << "第" << row.rowNumber << "行 " << ImplicitProductWarning("[" + column + "]") << '\n';
            }
        } else
            context.out << "不导入：" << row.problem << '\n';
    }
    const std::size_t refused = table.rows.size() - table.AcceptedCount();
    context.out << "可导入" << table.AcceptedCount() << "个，不导入" << refused << "个\n";
    if (args.Flag("--dry-run"))
        return refused ? 1 : 0;
    CustomFormulaFile file = LoadCustomFile(context);
    const std::vector<std::int32_t> numbers = AppendFormulaTable(file, table);
    if (!numbers.empty())
        context.out << "已导入" << numbers.size() << "个公式，编号" << numbers.front() << "至" << numbers.back()
                    << "（编号已用过的跳过）\n";
    return refused ? 1 : 0;
}

int Export(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {"-o"}, {});
    const auto output = args.Value("-o");
    if (!output || args.Positional().size() > 2)
        throw UsageError("需要 -o 输出文件");
    RefuseProgramFile(context, "-o", *output);
    std::vector<FormulaTableExportRow> rows;
    if (args.Positional().empty()) {
        const CustomFormulaFile file = LoadCustomFile(context);
        for (const CustomFormulaRecord& record : UsersFormulas(file.Lines()))
            rows.push_back({record.province, record.city, record.title, record.source, record.formula});
    } else {
        CliCatalogue session(context);
        StormCatalogue& catalogue = session.Catalogue();
        const std::string province = session.ResolveProvince(args.Positional()[0]);
        std::vector<std::string> cities;
        if (args.Positional().size() == 2)
            cities.push_back(session.ResolveCity(province, args.Positional()[1]));
        else
            cities = catalogue.LoadCityList(province).Names();
        const CustomFormulaFile file = LoadCustomFile(context);
        const std::vector<CustomFormulaRecord> own = UsersFormulas(file.Lines());
        for (const std::string& city : cities) {
            const CityFormulaSet set = catalogue.LoadCityFormulaSet(province, city, false);
            for (const TFormulaObject& formula : set.CityFormulas) {
                FormulaTableExportRow row{province, city, formula.A_title, formula.A_source, formula};
                // The user's own formulas keep the title and source of their line.
                for (const CustomFormulaRecord& record : own)
                    if (record.province == province && record.city == city && record.formula.id == formula.id &&
                        formula.A_title == CustomFormulaTitle) {
                        row.title = record.title;
                        row.source = record.source;
                    }
                rows.push_back(std::move(row));
            }
        }
    }
    const FormulaTableExport exported = WriteFormulaTableCsv(rows);
    WriteFileAtomically(*output, exported.bytes);
    for (const std::string& skipped : exported.skipped)
        context.err << "未导出：" << skipped << '\n';
    context.out << "已导出" << exported.written << "个公式到 " << *output << '\n';
    return 0;
}

} // namespace

int CmdFormula(const std::vector<std::string>& words, CliContext& context)
{
    if (words.empty())
        throw UsageError("需要 add、modify、delete、import 或 export");
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    if (words[0] == "add")
        return Add(rest, context);
    if (words[0] == "modify")
        return Modify(rest, context);
    if (words[0] == "delete")
        return Delete(rest, context);
    if (words[0] == "import")
        return Import(rest, context);
    if (words[0] == "export")
        return Export(rest, context);
    throw UsageError("未知的 formula 子命令: " + words[0]);
}

} // namespace ombrix::cli
