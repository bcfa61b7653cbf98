// The share package: private temporary folder, information file, attachments, zip archive.
#include "maintenance/SharePackage.h"

#include "Error.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <cstdlib>
#endif

namespace ombrix {

namespace fs = std::filesystem;

ShareFolder::ShareFolder(const std::string& parent)
{
    std::error_code error;
    const fs::path root = parent.empty() ? fs::temp_directory_path(error) : PathFromUtf8(parent);
    if (error)
        throw Error("找不到系统的临时文件夹：" + error.message());
#ifndef _WIN32
    // mkdtemp makes a new folder with mode 0700 or fails: an existing folder or link of the name is never used.
    std::string pattern = PathToUtf8(root / "ombrix-share-XXXXXX");
    if (!::mkdtemp(pattern.data()))
        throw Error("无法创建临时文件夹“" + pattern + "”");
    path_ = pattern;
#else
    // The user's own temporary folder; create_directory reports false for a name that already exists.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const fs::path candidate = root / ("ombrix-share-" + std::to_string(random()));
        if (fs::create_directory(candidate, error) && !error)
            path_ = PathToUtf8(candidate);
    }
    if (path_.empty())
        throw Error("无法在“" + PathToUtf8(root) + "”中创建临时文件夹");
#endif
}

ShareFolder::~ShareFolder()
{
    std::error_code ignored;
    fs::remove_all(PathFromUtf8(path_), ignored);
}

std::string BuildSharePackage(const ShareFolder& folder, const ShareContent& content)
{
    const fs::path root = PathFromUtf8(folder.Path());
    std::string info = "留言=" + content.memo + "\r\n出处=" + content.source + "\r\n";
    for (const std::string& line : content.customLines)
        info += line + "\r\n";
    WriteFileAtomically(PathToUtf8(root / PathFromUtf8(ShareInfoFileName)), Utf8ToGbk(info, Unmappable::Substitute));

    for (const std::string& attachment : content.attachments) {
        const fs::path from = PathFromUtf8(attachment);
        std::error_code error;
        if (!fs::is_regular_file(from, error))
            continue; // deleted since it was listed
        fs::copy_file(from, root / from.filename(), fs::copy_options::overwrite_existing, error);
        if (error)
            throw Error("无法复制附件“" + attachment + "”：" + error.message());
    }

    // The files as they are before the archive exists, so it does not pack itself.
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path());

    const std::string archivePath = PathToUtf8(root / ShareArchiveName);
    int code = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive)
        throw Error("无法创建压缩包“" + archivePath + "”");
    for (const fs::path& file : files) {
        std::string name = PathToUtf8(fs::relative(file, root));
        std::replace(name.begin(), name.end(), '\\', '/');
        zip_source_t* source = zip_source_file(archive, PathToUtf8(file).c_str(), 0, -1);
        const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            const std::string message = zip_strerror(archive);
            zip_discard(archive);
            throw Error("无法将“" + name + "”加入压缩包：" + message);
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0) {
        const std::string message = zip_strerror(archive);
        zip_discard(archive);
        throw Error("无法写入压缩包“" + archivePath + "”：" + message);
    }
    return archivePath;
}

} // namespace ombrix
