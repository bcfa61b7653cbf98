// The formula catalogue as a command sees it: the shipped database opened from its temporary copy,
// and the custom formula file beside the executable.
#pragma once

#include "Cli.h"

#include "catalogue/CustomFormulaFile.h"
#include "storage/Database.h"
#include "storage/TempDatabase.h"

namespace ombrix::cli {

/// Opens the shipped database as the program does (a fresh temporary copy of the resource "STORM",
/// deleted again when the session ends) and, unless `shippedOnly`, reads the custom formula file in
/// `context.appDir` when there is one. Throws ombrix::Error when either cannot be read.
class CatalogueSession
{
public:
    CatalogueSession(const CliContext& context, bool shippedOnly);

    Database& Db() { return db_; }
    /// The custom formula file's lines; empty with `shippedOnly` or without a file.
    const std::vector<std::string>& CustomLines() const { return custom_.Lines(); }
    /// The custom formula file that was read, or empty.
    const std::string& CustomFilePath() const { return customPath_; }

private:
    TempDatabaseFile file_;
    Database db_;
    CustomFormulaFile custom_;
    std::string customPath_;
};

} // namespace ombrix::cli
