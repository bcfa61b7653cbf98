// Writing update packages (libzip).
#include "update/PackageBuilder.h"

#include "Error.h"
#include "storage/AtomicFile.h"
#include "text/Utf8.h"
#include "update/UpdatePackage.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ombrix {

namespace fs = std::filesystem;

void WriteZipArchive(const std::string& zipPath, const std::vector<PackageFile>& files)
{
    const std::string temporary = zipPath + ".partial";
    std::error_code ec;
    fs::remove(PathFromUtf8(temporary), ec);
    int errorCode = 0;
    zip_t* zip = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!zip)
        throw Error("无法创建压缩包“" + zipPath + "”");
    auto fail = [&](const std::string& reason) {
        zip_discard(zip);
        fs::remove(PathFromUtf8(temporary), ec);
        return Error("无法写入压缩包“" + zipPath + "”：" + reason);
    };
    for (const PackageFile& file : files) {
        zip_source_t* source = zip_source_buffer(zip, file.data.data(), file.data.size(), 0);
        if (!source)
            throw fail(zip_strerror(zip));
        const zip_int64_t index = zip_file_add(zip, file.path.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            throw fail(zip_strerror(zip));
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(zip, entry, ZIP_CM_DEFLATE, 9);
        if (file.unixMode != 0)
            zip_file_set_external_attributes(zip, entry, 0, ZIP_OPSYS_UNIX, file.unixMode << 16);
    }
    if (zip_close(zip) != 0)
        throw fail(zip_strerror(zip));
    fs::rename(PathFromUtf8(temporary), PathFromUtf8(zipPath), ec);
    if (ec) {
        fs::remove(PathFromUtf8(temporary), ec);
        throw Error("无法写入压缩包“" + zipPath + "”：" + ec.message());
    }
}

std::vector<PackageFile> CollectReleaseFiles(const std::string& folder)
{
    const fs::path root = PathFromUtf8(folder);
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        throw Error("发布文件夹“" + folder + "”不存在");
    std::vector<PackageFile> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        const std::string relative = PathToUtf8(it->path().lexically_relative(root));
        if (fs::is_symlink(status))
            throw Error("发布文件夹中的“" + relative + "”是链接");
        if (fs::is_directory(status))
            continue;
        if (!fs::is_regular_file(status))
            throw Error("发布文件夹中的“" + relative + "”不是普通文件");
        if (EqualsIgnoreAsciiCase(relative, PackageListName))
            continue;
        const bool executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
        files.push_back(
            {SafeRelativePath(relative), ReadFileBytes(PathToUtf8(it->path())), executable ? 0100755u : 0100644u});
    }
    if (ec)
        throw Error("无法读取发布文件夹“" + folder + "”：" + ec.message());
    std::sort(files.begin(), files.end(), [](const PackageFile& a, const PackageFile& b) { return a.path < b.path; });
    return files;
}

std::string PackageFileListBytes(const std::vector<PackageFile>& files)
{
    std::string list = "\xEF\xBB\xBF";
    for (const PackageFile& file : files)
        list += ReplaceAll(file.path, "/", "\\") + "\r\n";
    list += std::string(PackageListName) + "\r\n";
    return list;
}

void BuildUpdatePackage(const std::string& folder, const std::string& zipPath)
{
    std::vector<PackageFile> files = CollectReleaseFiles(folder);
    if (files.empty())
        throw Error("发布文件夹“" + folder + "”是空的");
    const std::string list = PackageFileListBytes(files);
    files.push_back({std::string(PackageListName), list, 0100644});
    WriteZipArchive(zipPath, files);
}

} // namespace ombrix
