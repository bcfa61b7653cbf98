// The build's update key and file list. Kept apart from the installer so that code without the
// program's resources (the fuzz targets) can use the installer.
#include "update/UpdateKey.h"

#include "storage/Resources.h"
#include "update/PackageSignature.h"
#include "update/UpdateInstaller.h"

namespace ombrix {

std::string ShippedUpdatePublicKey()
{
    return HexDecode(OMBRIX_UPDATE_PUBLIC_KEY);
}

std::vector<std::string> PreviousVersionFiles()
{
    const auto bytes = FindResource("UPDATEINI");
    return ParsePreviousVersionList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace ombrix
