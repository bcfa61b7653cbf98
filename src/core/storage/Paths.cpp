// The program's folders.
#include "storage/Paths.h"

#include "storage/AtomicFile.h"

#include <filesystem>
#include <system_error>

namespace ombrix {

namespace fs = std::filesystem;

std::string ProfileDirFrom(const std::string& appDataFolder)
{
    std::string folder = appDataFolder;
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += static_cast<char>(fs::path::preferred_separator);
    const char separator = static_cast<char>(fs::path::preferred_separator);
    return folder + "nubivo" + separator + "Nimbeo" + separator;
}

void InstallDeliveredPictures(const std::string& appDir)
{
    std::error_code ec;
    const fs::path app = PathFromUtf8(appDir);
    const fs::path res = app / "res";
    if (fs::exists(res, ec) || ec)
        return;
    const fs::path update = app / "update";
    const fs::path delivered = update / "res";
    if (!fs::is_directory(delivered, ec)) {
        fs::create_directories(res, ec);
        return;
    }
    // Copied into a sibling first and renamed only when complete: a copy that fails part-way leaves no
    // "res", so the next start tries again with the delivery still in place.
    const fs::path partial = app / "res.partial";
    fs::remove_all(partial, ec);
    if (ec)
        return;
    fs::copy(delivered, partial, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove_all(partial, ec);
        return;
    }
    fs::rename(partial, res, ec);
    if (ec) {
        fs::remove_all(partial, ec);
        return;
    }
    fs::remove_all(update, ec);
}

} // namespace ombrix
