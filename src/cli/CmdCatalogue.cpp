// ombrix-cli catalogue --stats: counts of the catalogue by province, city, form and source year, and the
// cities whose formula the user must pick among several.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"

#include "catalogue/CatalogueStats.h"
#include "catalogue/FormulaDatabase.h"
#include "text/NumberFormat.h"

namespace ombrix::cli {

namespace {

const char* CalcTypeText(int calcType)
{
    switch (calcType) {
    case 0:
        return "无自动选择";
    case 1:
        return "1 插值";
    case 2:
        return "2 按条件";
    case 3:
        return "3 查表";
    case 4:
        return "4 按条件（重现期列表）";
    default:
        return "其他";
    }
}

void PrintStats(const CatalogueStats& stats, std::int64_t databaseRows, std::ostream& out)
{
    out << "公式库行数（含隐藏）：" << databaseRows << '\n'
        << "可见公式：" << stats.formulas << "，城市：" << stats.cities.size() << "，省份：" << stats.provinces.size()
        << "\n\n按省份（城市数，公式数）：\n";
    for (const ProvinceCount& province : stats.provinces)
        out << "  " << province.province << '\t' << province.cities << '\t' << province.formulas << '\n';
    out << "\n按城市（公式数，自动选择）：\n";
    for (const CityCount& city : stats.cities)
        out << "  " << city.province << '/' << city.city << '\t' << city.formulas << '\t' << CalcTypeText(city.calcType)
            << '\n';
    out << "\n按公式形式：\n";
    for (const auto& [form, count] : stats.forms)
        out << "  " << FormulaFormText(form) << '\t' << count << '\n';
    out << "\n按出处年份：\n";
    for (const auto& [year, count] : stats.sourceYears)
        out << "  " << (year == 0 ? std::string("未注明") : std::to_string(year)) << '\t' << count << '\n';
    out << "\n按自动选择类型（城市数）：\n";
    for (const auto& [calcType, count] : stats.calcTypes)
        out << "  " << CalcTypeText(calcType) << '\t' << count << '\n';
    out << "\n无自动选择而有多个公式的城市（由用户选公式）：\n";
    if (stats.listedWithSeveral.empty())
        out << "  无\n";
    for (const CityCount& city : stats.listedWithSeveral)
        out << "  " << city.province << '/' << city.city << '\t' << city.formulas << '\n';
}

} // namespace

int CmdCatalogue(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {}, {"--stats", "--shipped-only"});
    if (!args.Positional().empty() || !args.Flag("--stats"))
        throw UsageError("catalogue 需要 --stats");
    CliCatalogue session(context, args.Flag("--shipped-only"));
    StormCatalogue& catalogue = session.Catalogue();
    const CatalogueSnapshot snapshot = LoadCatalogueSnapshot(catalogue.Connection(), catalogue.CustomFormulaLines());
    FormulaDatabase& queries = catalogue.Queries();
    // Source years are counted up to the catalogue's own year; without a readable date, up to 2099.
    const std::string date = CatalogueUpdateDate(queries.Versions());
    const auto year = date.size() >= 4 ? ParseNumber(std::string_view(date).substr(0, 4)) : std::nullopt;
    const int latestYear = year ? static_cast<int>(*year) : 2099;
    PrintStats(ComputeCatalogueStats(snapshot, latestYear), queries.FormulaCount(), context.out);
    return 0;
}

} // namespace ombrix::cli
