// ombrix-cli check-catalogue: every visible formula evaluated as the program does, the automatic choice
// of every city, the pipe tables; one line per problem and a summary line.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"

#include "catalogue/CatalogueCheck.h"

namespace ombrix::cli {

int CmdCheckCatalogue(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {}, {"--shipped-only"});
    if (!args.Positional().empty())
        throw UsageError("check-catalogue 不带参数");
    CliCatalogue session(context, args.Flag("--shipped-only"));
    StormCatalogue& catalogue = session.Catalogue();
    if (context.catalogueFile.empty())
        context.out << "检查：内置公式库";
    else
        context.out << "检查：公式库 " << context.catalogueFile;
    if (!catalogue.CustomFormulaLines().empty())
        context.out << "及自定义公式文件 " << catalogue.CustomFormulaFile();
    context.out << '\n';

    const CatalogueSnapshot snapshot = LoadCatalogueSnapshot(catalogue.Connection(), catalogue.CustomFormulaLines());
    const CatalogueCheckReport report = CheckCatalogue(snapshot);
    for (const CatalogueFinding& notice : report.notices)
        context.out << "注意：" << FormatFinding(notice) << '\n';
    for (const CatalogueFinding& finding : report.findings)
        context.out << "问题：" << FormatFinding(finding) << '\n';
    context.out << CatalogueCheckSummary(report) << '\n';
    return report.findings.empty() ? 0 : 1;
}

} // namespace ombrix::cli
