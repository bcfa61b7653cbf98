// ombrix-cli check-catalogue: every visible formula evaluated as the program does, the automatic choice
// of every city, the pipe tables; one line per problem and a summary line.
#include "CatalogueSession.h"
#include "Cli.h"
#include "CliArgs.h"

#include "catalogue/CatalogueCheck.h"

namespace ombrix::cli {

int CmdCheckCatalogue(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {}, {"--shipped-only"});
    if (!args.Positional().empty())
        throw UsageError("check-catalogue 不带参数");
    CatalogueSession session(context, args.Flag("--shipped-only"));
    context.out << "检查：内置公式库";
    if (!session.CustomFilePath().empty())
        context.out << "及自定义公式文件 " << session.CustomFilePath();
    context.out << '\n';

    const CatalogueSnapshot snapshot = LoadCatalogueSnapshot(session.Db(), session.CustomLines());
    const CatalogueCheckReport report = CheckCatalogue(snapshot);
    for (const CatalogueFinding& notice : report.notices)
        context.out << "注意：" << FormatFinding(notice) << '\n';
    for (const CatalogueFinding& finding : report.findings)
        context.out << "问题：" << FormatFinding(finding) << '\n';
    context.out << CatalogueCheckSummary(report) << '\n';
    return report.findings.empty() ? 0 : 1;
}

} // namespace ombrix::cli
