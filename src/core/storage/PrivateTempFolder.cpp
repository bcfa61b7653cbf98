// The private temporary work folder.
#include "storage/PrivateTempFolder.h"

#include "Error.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace ombrix {

namespace fs = std::filesystem;

namespace {

Error CreationFailure(const std::string& reason)
{
    return Error("无法在临时文件夹中建立工作文件夹：" + reason);
}

} // namespace

PrivateTempFolder::PrivateTempFolder()
{
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error)
        throw CreationFailure(error.message());
#ifdef _WIN32
    // The user's temporary folder is private to the user; the new folder inherits its permissions.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("ombrix-" + std::to_string(random() % 1000000000000ull));
        if (fs::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
        if (error)
            throw CreationFailure(error.message());
    }
    throw CreationFailure("找不到未被占用的名称");
#else
    std::string pattern = (base / "ombrix-XXXXXX").string();
    // mkdtemp creates the folder exclusively with mode 0700.
    if (!::mkdtemp(pattern.data()))
        throw CreationFailure(std::strerror(errno));
    path_ = pattern;
#endif
}

PrivateTempFolder::~PrivateTempFolder()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

} // namespace ombrix
