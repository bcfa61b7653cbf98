// Whole-file reading and atomic replacement (temporary file, flush, rename).
#include "storage/AtomicFile.h"

#include "Error.h"
#include "storage/NewFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ombrix {

namespace fs = std::filesystem;

namespace {

Error ReadFailure(const std::string& path, const std::string& reason)
{
    return Error("无法读取文件“" + path + "”：" + reason);
}

Error WriteFailure(const std::string& path, const std::string& reason)
{
    return Error("无法保存文件“" + path + "”：" + reason);
}

/// A name for the temporary file beside the target, unlikely to exist already; creation is
/// exclusive anyway, so a clash only costs another attempt.
fs::path TemporaryPath(const fs::path& target)
{
    static std::atomic<unsigned long long> counter{0};
    unsigned long long mix =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    mix ^= (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
    mix ^= mix >> 31;
    mix *= 0xBF58476D1CE4E5B9ull;
    mix ^= mix >> 29;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08llx.tmp", mix & 0xFFFFFFFFull);
    fs::path name = target.filename();
    name += suffix;
    return target.parent_path() / (PathFromUtf8(".") += name);
}

/// The file a write should replace: the target of a symbolic link rather than the link itself.
fs::path ResolveTarget(const std::string& path)
{
    fs::path target = PathFromUtf8(path);
    std::error_code error;
    if (fs::is_symlink(target, error)) {
        fs::path resolved = fs::weakly_canonical(target, error);
        if (!error)
            return resolved;
    }
    return target;
}

constexpr int MaxNameAttempts = 100;

/// Whether `name` is one of the temporary names TemporaryPath gives for `target`:
/// "." + target's name + "." + eight hexadecimal digits + ".tmp".
bool IsTemporaryNameOf(const std::string& name, const std::string& targetName)
{
    const std::string head = "." + targetName + ".";
    constexpr std::string_view tail = ".tmp";
    if (name.size() != head.size() + 8 + tail.size() || !name.starts_with(head) || !name.ends_with(tail))
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head.size()),
                       name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                       [](char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'); });
}

#ifndef _WIN32
/// Makes the rename itself durable; a failure here leaves a correct file and is not reported.
void SyncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

void WriteReplacing(const std::string& path, const fs::path& target, std::string_view bytes)
{
    RemoveOrphanedSaves(target);
    std::optional<NewFile> file;
    for (int attempt = 0; !file; ++attempt) {
        if (attempt >= MaxNameAttempts)
            throw WriteFailure(path, "无法创建临时文件");
        try {
            file = NewFile::Create(TemporaryPath(target));
        } catch (const NewFileFailure& failure) {
            throw WriteFailure(path, failure.reason);
        }
    }
    const fs::path temporary = file->Path();
    try {
        file->CopyPermissionsFrom(target);
        file->Write(bytes);
        file->Flush();
#ifdef _WIN32
        // Windows renames only a file no one holds without sharing its deletion, this handle included.
        file->Close();
        if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw NewFileFailure{ReasonFromWindows(GetLastError())};
#else
        // Renamed while still held, so that no clean-up of another save takes it for an orphan first.
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            throw NewFileFailure{ReasonFromErrno(errno)};
        file->Close();
#endif
    } catch (const NewFileFailure& failure) {
        file.reset();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw WriteFailure(path, failure.reason);
    }
#ifndef _WIN32
    SyncFolder(target.parent_path());
#endif
}

} // namespace

fs::path PathFromUtf8(std::string_view utf8)
{
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string PathToUtf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

void WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    if (path.empty())
        throw WriteFailure(path, "没有文件名");
    // A folder (".", "out/", a folder's name) is refused before anything is made beside it: the rename
    // would fail with a reason that names no folder ("文件正被其他程序使用" for ".").
    const fs::path target = ResolveTarget(path);
    std::error_code error;
    if (fs::is_directory(target, error))
        throw WriteFailure(path, "这是一个文件夹");
    WriteReplacing(path, target, bytes);
}

std::optional<std::string> ReadFileBytesIfExists(const std::string& path)
{
    const fs::path file = PathFromUtf8(path);
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found)
        return std::nullopt;
    if (error) {
#ifdef _WIN32
        throw ReadFailure(path, ReasonFromWindows(static_cast<unsigned long>(error.value())));
#else
        throw ReadFailure(path, ReasonFromErrno(error.value()));
#endif
    }
    if (status.type() == fs::file_type::directory)
        throw ReadFailure(path, "这是一个文件夹");
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ReadFailure(path, errno != 0 ? ReasonFromErrno(errno) : "无法打开");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ReadFailure(path, "读写磁盘出错");
    return bytes;
}

void RemoveOrphanedSaves(const fs::path& target)
{
    const std::string targetName = PathToUtf8(target.filename());
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (IsTemporaryNameOf(PathToUtf8(entry->path().filename()), targetName))
            RemoveIfNotHeld(entry->path(), 0, [](std::string_view, std::uintmax_t) { return true; });
    }
}

std::string ReadFileBytes(const std::string& path)
{
    std::optional<std::string> bytes = ReadFileBytesIfExists(path);
    if (!bytes)
        throw ReadFailure(path, "文件不存在");
    return std::move(*bytes);
}

} // namespace ombrix
