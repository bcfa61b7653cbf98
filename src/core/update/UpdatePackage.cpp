// Opening, checking and unpacking update packages (libzip).
#include "update/UpdatePackage.h"

#include "Error.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace ombrix {

namespace fs = std::filesystem;

namespace {

/// The list is a few lines; anything larger is not a file list.
constexpr std::uint64_t MaxListBytes = 1024 * 1024;
/// More entries than any release carries; keeps a hostile archive from exhausting memory.
constexpr std::uint64_t MaxEntries = 100000;

Error PackageError(const std::string& reason)
{
    return Error("更新包无效：" + reason);
}

std::string ArchiveReason(zip_t* archive)
{
    return zip_error_strerror(zip_get_error(archive));
}

/// Unix file type bits in the upper half of a zip entry's external attributes.
constexpr std::uint32_t UnixTypeMask = 0170000;
constexpr std::uint32_t UnixRegular = 0100000;
constexpr std::uint32_t UnixFolder = 0040000;

} // namespace

std::string SafeRelativePath(std::string_view path)
{
    const std::string shown(path);
    auto unsafe = [&shown](const std::string& why) { return Error("路径“" + shown + "”不安全：" + why); };
    if (path.empty())
        throw unsafe("路径为空");
    std::string normal(path);
    std::replace(normal.begin(), normal.end(), '\\', '/');
    if (normal.front() == '/')
        throw unsafe("是绝对路径");
    if (normal.find(':') != std::string::npos)
        throw unsafe("含有盘符或冒号");
    for (unsigned char ch : normal) {
        if (ch < 0x20 || ch == 0x7F)
            throw unsafe("含有控制字符");
        if (ch == '<' || ch == '>' || ch == '"' || ch == '|' || ch == '?' || ch == '*')
            throw unsafe("含有文件名不允许的字符");
    }
    for (const std::string& part : Split(normal, "/")) {
        if (part.empty())
            throw unsafe("含有空的路径段");
        if (part == "." || part == "..")
            throw unsafe("含有“.”或“..”");
        if (part.back() == '.' || part.back() == ' ')
            throw unsafe("路径段以点或空格结尾");
    }
    if (!IsValidUtf8(normal))
        throw unsafe("不是有效的文本");
    return normal;
}

std::vector<std::string> ParsePackageFileList(std::string_view bytes)
{
    const TextFile text = ParseTextFile(bytes);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const std::string_view line = Trim(text.lines[i]);
        if (line.empty())
            continue;
        try {
            paths.push_back(SafeRelativePath(line));
        } catch (const Error& e) {
            throw Error("文件清单第" + std::to_string(i + 1) + "行：" + e.what());
        }
    }
    return paths;
}

bool IsUserFile(std::string_view relativePath)
{
    std::string normal(relativePath);
    std::replace(normal.begin(), normal.end(), '\\', '/');
    return EqualsIgnoreAsciiCase(normal, "自定义暴雨强度公式.txt") || EqualsIgnoreAsciiCase(normal, "自定义管道.ini");
}

struct UpdatePackage::Archive
{
    zip_t* zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

UpdatePackage::~UpdatePackage() = default;
UpdatePackage::UpdatePackage(UpdatePackage&&) noexcept = default;
UpdatePackage& UpdatePackage::operator=(UpdatePackage&&) noexcept = default;

namespace {

/// The whole data of an entry, at most `limit` bytes.
std::string ReadEntry(zip_t* zip, std::uint64_t index, std::uint64_t limit)
{
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (!file)
        throw PackageError(ArchiveReason(zip));
    std::string data;
    char buffer[1 << 14];
    for (;;) {
        const zip_int64_t count = zip_fread(file, buffer, sizeof buffer);
        if (count < 0) {
            const std::string reason = zip_error_strerror(zip_file_get_error(file));
            zip_fclose(file);
            throw PackageError(reason);
        }
        if (count == 0)
            break;
        data.append(buffer, static_cast<std::size_t>(count));
        if (data.size() > limit) {
            zip_fclose(file);
            throw PackageError("文件大于其记录的大小");
        }
    }
    zip_fclose(file);
    return data;
}

} // namespace

UpdatePackage UpdatePackage::Open(const std::string& zipPath, std::uint64_t limit)
{
    int errorCode = 0;
    zip_t* zip = zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw PackageError("无法打开压缩包（" + reason + "）");
    }
    UpdatePackage package;
    package.archive_ = std::make_unique<Archive>();
    package.archive_->zip = zip;

    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > MaxEntries)
        throw PackageError("文件数目不对");
    std::uint64_t total = 0;
    std::set<std::string> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, index, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE))
            throw PackageError(ArchiveReason(zip));
        std::string name = stat.name;
        if (!IsValidUtf8(name)) {
            try {
                name = GbkToUtf8(name); // a name that is not UTF-8 is read as GBK
            } catch (const Error&) {
                throw PackageError("文件名不是有效的文本");
            }
        }
        PackageEntry entry;
        entry.index = index;
        entry.size = stat.size;
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            throw PackageError("“" + name + "”已加密");
        std::string path = name;
        std::replace(path.begin(), path.end(), '\\', '/');
        if (!path.empty() && path.back() == '/') {
            entry.folder = true;
            path.pop_back();
        }
        try {
            entry.path = SafeRelativePath(path.empty() ? name : path);
        } catch (const Error& e) {
            throw PackageError(e.what());
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            const std::uint32_t mode = attributes >> 16;
            const std::uint32_t type = mode & UnixTypeMask;
            if (type != 0 && type != UnixRegular && type != UnixFolder)
                throw PackageError("“" + name + "”是链接或特殊文件");
            if (type == UnixFolder)
                entry.folder = true;
            entry.executable = !entry.folder && (mode & 0100) != 0;
        }
        if (entry.folder && entry.size != 0)
            throw PackageError("“" + name + "”既是文件夹又有内容");
        const std::string key = UpperAscii(entry.path);
        if (!seen.insert(key).second && !entry.folder)
            throw PackageError("“" + entry.path + "”出现了两次");
        total += entry.size;
        if (entry.size > limit || total > limit)
            throw PackageError("解压后超过" + std::to_string(limit / (1024 * 1024)) + " MB");
        package.entries_.push_back(std::move(entry));
    }

    // A file and a folder of the same name cannot both be unpacked, and a file cannot hold others.
    for (const PackageEntry& entry : package.entries_) {
        if (entry.folder)
            continue;
        const std::string prefix = UpperAscii(entry.path) + "/";
        for (const std::string& other : seen)
            if (other.starts_with(prefix))
                throw PackageError("“" + entry.path + "”既是文件又是文件夹");
    }

    const auto list = std::find_if(package.entries_.begin(), package.entries_.end(), [](const PackageEntry& entry) {
        return !entry.folder && EqualsIgnoreAsciiCase(entry.path, PackageListName);
    });
    if (list == package.entries_.end())
        throw PackageError("缺少文件清单“update.ini”");
    try {
        package.fileList_ = ParsePackageFileList(ReadEntry(zip, list->index, std::min(list->size, MaxListBytes)));
    } catch (const Error& e) {
        const std::string message = e.what();
        throw message.starts_with("更新包无效") ? e : PackageError(message);
    }
    for (const std::string& path : package.fileList_)
        package.EntryOf(path);
    return package;
}

const PackageEntry& UpdatePackage::EntryOf(const std::string& path) const
{
    for (const PackageEntry& entry : entries_)
        if (!entry.folder && EqualsIgnoreAsciiCase(entry.path, path))
            return entry;
    throw PackageError("文件清单中的“" + path + "”不在更新包中");
}

void UpdatePackage::UnpackInto(const std::string& folder, std::vector<std::string>& created) const
{
    const fs::path root = PathFromUtf8(folder);
    auto makeFolders = [&created](const fs::path& dir) {
        // Parents first, so that `created` lists them before what they hold.
        std::vector<fs::path> missing;
        std::error_code ec;
        for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
            missing.push_back(p);
            if (p == p.parent_path())
                break;
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (!fs::create_directory(*it, ec) && ec)
                throw Error("无法创建文件夹“" + PathToUtf8(*it) + "”：" + ec.message());
            created.push_back(PathToUtf8(*it));
        }
    };
    makeFolders(root);
    for (const PackageEntry& entry : entries_) {
        const fs::path target = root / PathFromUtf8(entry.path);
        if (entry.folder) {
            makeFolders(target);
            continue;
        }
        makeFolders(target.parent_path());
        std::error_code ec;
        if (fs::is_directory(target, ec))
            throw Error("无法解压“" + entry.path + "”：同名的文件夹已存在");
        const bool existed = fs::exists(target, ec);
        const std::string data = ReadEntry(archive_->zip, entry.index, entry.size);
        if (data.size() != entry.size)
            throw PackageError("“" + entry.path + "”的大小与记录不符");
        WriteFileAtomically(PathToUtf8(target), data);
        if (!existed)
            created.push_back(PathToUtf8(target));
    }
}

} // namespace ombrix
