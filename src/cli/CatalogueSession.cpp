// The shipped database and the custom formula file, opened for one command.
#include "CatalogueSession.h"

#include "storage/Resources.h"

namespace ombrix::cli {

CatalogueSession::CatalogueSession(const CliContext& context, bool shippedOnly)
    : file_(FindResource("STORM")), db_(Database::Open(file_.Path(), CatalogueKeyHex()))
{
    if (shippedOnly)
        return;
    const std::string path = context.appDir + CustomFormulaFileName;
    if (custom_.Load(path))
        customPath_ = path;
}

} // namespace ombrix::cli
