// The xlsx calculation sheet of 1 000 and 10 000 segments, against the same cells written by
// libxlsxwriter in the same run, and against itself at ten times fewer rows (the cost must stay linear).
#include "DetailSheetFixtures.h"
#include "Ratios.h"

#include "detailcalc/DetailXlsx.h"
#include "storage/Resources.h"
#include "text/NumberFormat.h"

#include <benchmark/benchmark.h>

#ifdef OMBRIX_BENCH_XLSXWRITER
#include <xlsxwriter.h>
#endif

#include <filesystem>
#include <string>

namespace {

using namespace ombrix;

std::string BenchFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

void DetailXlsxExport(benchmark::State& state)
{
    const DetailSheet sheet = test::GeneratedSheet(static_cast<int>(state.range(0)));
    const std::string path = BenchFile("ombrix-bench-detail.xlsx");
    for (auto _ : state)
        ExportDetailXlsx(sheet, path, FindResource(CalcbookResource));
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DetailXlsxExport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

#ifdef OMBRIX_BENCH_XLSXWRITER

/// The same workbook content: the head rows (merged A:T, one string each), the twenty headings, and per
/// segment three strings and seventeen numbers with their formats and borders.
void LibxlsxwriterSameCells(benchmark::State& state)
{
    const DetailSheet sheet = test::GeneratedSheet(static_cast<int>(state.range(0)));
    const std::string path = BenchFile("ombrix-bench-xlsxwriter.xlsx");
    for (auto _ : state) {
        lxw_workbook* workbook = workbook_new(path.c_str());
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, "Sheet1");
        lxw_format* text = workbook_add_format(workbook);
        format_set_border(text, LXW_BORDER_THIN);
        format_set_font_size(text, 9);
        const char* const patterns[] = {"0.00_);[Red]\\(0.00\\)", "0.0000_);[Red]\\(0.0000\\)",
                                        "0.000_);[Red]\\(0.000\\)", "0.0_);[Red]\\(0.0\\)"};
        lxw_format* numbers[4];
        for (int i = 0; i < 4; ++i) {
            numbers[i] = workbook_add_format(workbook);
            format_set_num_format(numbers[i], patterns[i]);
            format_set_border(numbers[i], LXW_BORDER_THIN);
            format_set_font_size(numbers[i], 9);
        }
        for (lxw_row_t row = 0; row < 12; ++row)
            worksheet_merge_range(worksheet, row, 0, row, 19, "雨水设计参数", text);
        for (lxw_col_t column = 0; column < 20; ++column)
            worksheet_write_string(worksheet, 12, column, DetailSheetColumns()[column].heading, text);
        for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
            const lxw_row_t row = static_cast<lxw_row_t>(13 + r);
            for (lxw_col_t column = 0; column < 20; ++column) {
                const std::string& cell = sheet.rows[r][column];
                const int decimals = DetailSheetColumns()[column].decimals;
                if (decimals < 0) {
                    worksheet_write_string(worksheet, row, column, cell.c_str(), text);
                } else {
                    const int format = decimals == 2 ? 0 : decimals == 4 ? 1 : decimals == 3 ? 2 : 3;
                    worksheet_write_number(worksheet, row, column, *ParseNumber(cell), numbers[format]);
                }
            }
        }
        worksheet_set_landscape(worksheet);
        worksheet_set_paper(worksheet, 9);
        if (workbook_close(workbook) != LXW_NO_ERROR)
            state.SkipWithError("libxlsxwriter failed");
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LibxlsxwriterSameCells)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

const bench::ReportRatio versusLibraryAt1000("DetailXlsxExport/1000", "LibxlsxwriterSameCells/1000", 2);
const bench::ReportRatio versusLibraryAt10000("DetailXlsxExport/10000", "LibxlsxwriterSameCells/10000", 2);

#endif

// Ten times the rows: a linear cost gives 10×.
const bench::ReportRatio linear("DetailXlsxExport/10000", "DetailXlsxExport/1000", 12);

} // namespace
