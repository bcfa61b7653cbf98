// ombrix_catalogue_builder: turns the catalogue's CSV files into the encrypted formula database.
#include "CatalogueSource.h"

#include "catalogue/CatalogueCheck.h"
#include "storage/Database.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: ombrix_catalogue_builder [--check-only] [--output <database>] <catalogue folder>\n"
                         "  reads storm.csv, autocity.csv, substorm.csv, options.csv, pipe.csv and Table_G.csv,\n"
                         "  checks them, writes the encrypted database and keeps it only when the catalogue\n"
                         "  check finds no problem (--check-only: the same check, nothing kept)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool checkOnly = false;
    std::string output;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--check-only") {
            checkOnly = true;
        } else if (word == "--output" && i + 1 < argc) {
            output = argv[++i];
        } else if (word.starts_with("--") || !folder.empty()) {
            return Usage();
        } else {
            folder = word;
        }
    }
    if (folder.empty() || (!checkOnly && output.empty()))
        return Usage();

    namespace builder = ombrix::catalogue_builder;
    try {
        const builder::CatalogueSource source = builder::ReadCatalogueSource(folder);
        const ombrix::CatalogueCheckReport report =
            checkOnly ? builder::CheckCatalogueSource(source, ombrix::CatalogueKeyHex())
                      : builder::WriteCatalogueDatabase(source, output, ombrix::CatalogueKeyHex());
        std::fputs(builder::FindingLines(report).c_str(), stdout);
        std::printf("catalogue %s: %zu formulas, %zu automatic-choice cities, %zu tabulated intensities, "
                    "%zu pipe materials, %zu riser rows; checked: %s, %zu notices%s\n",
                    folder.c_str(), source.storm.size(), source.autocity.size(), source.substorm.size(),
                    source.pipe.size(), source.tableG.size(), ombrix::CatalogueCheckSummary(report).c_str(),
                    report.notices.size(), checkOnly ? " (nothing written)" : "");
        return 0;
    } catch (const builder::CatalogueUnsound& e) {
        std::fputs(builder::FindingLines(e.Report()).c_str(), stderr);
        std::fprintf(stderr, "catalogue %s: %s; nothing was written\n", folder.c_str(),
                     ombrix::CatalogueCheckSummary(e.Report()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
