// ombrix-cli detail: the outdoor detailed calculation of a saved segment table.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliOutput.h"
#include "Json.h"

#include "Error.h"
#include "detailcalc/DetailCalc.h"
#include "detailcalc/DetailDataFile.h"
#include "detailcalc/DetailSheet.h"
#include "detailcalc/DetailXlsx.h"
#include "storage/Resources.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <algorithm>
#include <utility>

#ifdef OMBRIX_HAVE_PDF
#include "CalcSheetPdf.h"
#include "PdfSession.h"
#endif

namespace ombrix::cli {

namespace {

/// The main window's texts for t1 and the default slope in the detailed mode.
constexpr const char* DefaultT1 = "10";
constexpr const char* DefaultSlope = "3.0";

/// Columns on a terminal: East Asian wide characters take two.
std::size_t DisplayWidth(std::string_view text)
{
    std::size_t width = 0;
    for (const char32_t ch : DecodeUtf8(text))
        width += (ch >= 0x2E80 && ch < 0xA4D0) || (ch >= 0xAC00 && ch < 0xD7A4) || (ch >= 0xF900 && ch < 0xFB00) ||
                         (ch >= 0xFF00 && ch < 0xFF61) || (ch >= 0xFFE0 && ch < 0xFFE7)
                     ? 2
                     : 1;
    return width;
}

/// A non-negative number option, or its default; anything else is a usage error naming the option.
double NumberOption(const CliArgs& args, const std::string& name, const char* fallback)
{
    const std::string text = args.Value(name).value_or(fallback);
    const std::optional<double> value = ParseNumber(text);
    if (!value || *value < 0.0)
        throw UsageError(name + " 需要一个不小于0的数值，不是 " + text);
    return *value;
}

void PrintTable(const SegmentTable& table, std::ostream& out)
{
    const SegmentSheet sheet = SheetOf(table);
    std::array<std::size_t, SegmentColumnCount> widths{};
    for (std::size_t column = 0; column < widths.size(); ++column) {
        widths[column] = DisplayWidth(sheet.titles[column]);
        for (const SegmentRow& row : sheet.rows)
            widths[column] = std::max(widths[column], DisplayWidth(row[column]));
    }
    auto printLine = [&](const auto& cells) {
        std::string line;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const std::string cell(cells[column]);
            // Numbers line up on the right, texts (number, material, diameter) on the left.
            const bool text = column == 0 || column == 13 || column == 14;
            const std::string padding(widths[column] - DisplayWidth(cell), ' ');
            line += text ? cell + padding : padding + cell;
            if (column + 1 < widths.size())
                line += "  ";
        }
        out << std::string(line.substr(0, line.find_last_not_of(' ') + 1)) << '\n';
    };
    printLine(sheet.titles);
    for (const SegmentRow& row : sheet.rows)
        printLine(row);
    out << "管段总长度：" << sheet.totals.totalLength << " m\n"
        << "区域总面积：" << sheet.totals.totalArea << " ha\n";
}

void PrintJson(const SegmentTable& table, const DetailCalcSettings& settings, const DetailCalcOutcome& outcome,
               std::ostream& out)
{
    const SegmentSheet sheet = SheetOf(table);
    JsonWriter json(out);
    json.BeginObject()
        .Member("province", settings.province)
        .Member("city", settings.city)
        .Member("recalc", settings.recalc)
        .Member("t1", settings.t1)
        .Member("defaultSlope", settings.defaultSlope)
        .Member("byInner", settings.byInner)
        .Member("formula", outcome.lastChoice.texts ? outcome.lastChoice.texts->display : std::string());
    json.Key("segments").BeginArray();
    for (const SegmentRow& row : sheet.rows) {
        json.BeginObject();
        for (std::size_t column = 0; column < sheet.titles.size(); ++column)
            json.Member(sheet.titles[column], row[column]);
        json.EndObject();
    }
    json.EndArray();
    json.Key("totals")
        .BeginObject()
        .Member("管段总长度m", sheet.totals.totalLength)
        .Member("区域总面积ha", sheet.totals.totalArea)
        .EndObject();
    json.EndObject().Finish();
}

} // namespace

int CmdDetail(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {"--t1", "--slope", "--save", "--formula", "--xlsx", "--pdf"},
                       {"--recalc", "--by-inner", "--json"});
    if (args.Positional().size() != 3)
        throw UsageError("detail 需要数据文件、省份和城市");
    DetailCalcSettings settings;
    settings.t1 = NumberOption(args, "--t1", DefaultT1);
    settings.defaultSlope = NumberOption(args, "--slope", DefaultSlope);
    settings.byInner = args.Flag("--by-inner");
    settings.recalc = args.Flag("--recalc");
    const std::optional<int> formulaNumber = FormulaNumberOption(args);

    const std::string& file = args.Positional()[0];
    // A report written over the data file (or over another output of this run) would destroy it; the
    // data file itself may be saved back with --save.
    const std::vector<std::pair<std::string, std::optional<std::string>>> outputs = {
        {"--save", args.Value("--save")}, {"--xlsx", args.Value("--xlsx")}, {"--pdf", args.Value("--pdf")}};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!outputs[i].second)
            continue;
        const std::string& path = *outputs[i].second;
        RefuseProgramFile(context, outputs[i].first, path);
        if (i > 0 && SameFile(path, file))
            throw UsageError(outputs[i].first + " " + path + "：不能写到数据文件本身，否则数据文件将被计算表覆盖");
        for (std::size_t j = 0; j < i; ++j)
            if (outputs[j].second && SameFile(path, *outputs[j].second))
                throw UsageError(outputs[i].first + " 与 " + outputs[j].first + " 是同一个文件：" + path);
    }
    SegmentTable table;
    try {
        table = LoadDetailData(file, SegmentTable());
    } catch (const Error& e) {
        context.err << file << "：" << e.what() << '\n';
        return 1;
    }
    if (table.IsEmpty()) {
        context.err << file << "：没有管段数据\n";
        return 1;
    }

    CliCatalogue catalogue(context);
    StormCatalogue& storm = catalogue.Catalogue();
    settings.province = catalogue.ResolveProvince(args.Positional()[1]);
    settings.city = catalogue.ResolveCity(settings.province, args.Positional()[2]);
    CityFormulaChoice choice = ChooseCityFormula(storm, settings.province, settings.city, formulaNumber);
    std::vector<TFormulaObject>& formulas = choice.set.CityFormulas;
    SegmentFormulaSource source;
    source.formulas = formulas;
    source.autoChoice = choice.autoChoice;
    source.listed = choice.listedIndex >= 0 ? &formulas[static_cast<std::size_t>(choice.listedIndex)] : nullptr;
    source.lookup = storm.TableLookup();

    TAllData data;
    TFormulaObject workFormula;
    const DetailCalcOutcome outcome = DetailCalc(table, settings, source, storm.Pipes(), data, workFormula);
    if (outcome.stop != DetailCalcStop::None) {
        std::string message = outcome.message;
        message.erase(std::remove(message.begin(), message.end(), '\r'), message.end());
        context.err << message << '\n';
        return 1;
    }
    if (const std::optional<std::string> save = args.Value("--save")) {
        try {
            SaveDetailData(*save, table);
        } catch (const Error& e) {
            context.err << *save << "：" << e.what() << '\n';
            return 1;
        }
    }
    if (args.Value("--xlsx") || args.Value("--pdf")) {
        // The sheet's head as the window gives it; the command line has no default material of its own,
        // so the first segment's material stands for it.
        DetailSheet sheet = DetailSheetOf(table);
        sheet.province = settings.province;
        sheet.city = settings.city;
        sheet.defaultMaterial = table.Row(0)[13];
        sheet.returnPeriod = data.A_重现期;
        sheet.formula = outcome.lastChoice.texts ? outcome.lastChoice.texts->display : std::string();
        if (const std::optional<std::string> xlsx = args.Value("--xlsx")) {
            try {
                ExportDetailXlsx(sheet, *xlsx, FindResource(CalcbookResource));
            } catch (const Error& e) {
                context.err << *xlsx << "：" << e.what() << '\n';
                return 1;
            }
        }
        if (const std::optional<std::string> pdf = args.Value("--pdf")) {
#ifdef OMBRIX_HAVE_PDF
            try {
                const PdfSession session;
                WriteDetailSheetPdf(sheet, *pdf);
            } catch (const Error& e) {
                context.err << *pdf << "：" << e.what() << '\n';
                return 1;
            }
#else
            context.err << *pdf << "：这个版本的命令行不能输出PDF（构建时没有Qt）\n";
            return 1;
#endif
        }
    }
    if (args.Flag("--json"))
        PrintJson(table, settings, outcome, context.out);
    else
        PrintTable(table, context.out);
    return 0;
}

} // namespace ombrix::cli
