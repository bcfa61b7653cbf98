// Whole-file reading and atomic replacement (temporary file, flush, rename).
#include "storage/AtomicFile.h"

#include "Error.h"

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
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ombrix {

namespace fs = std::filesystem;

namespace {

/// Why an operation failed, in the user's words, from a C library error number.
std::string ReasonFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return "文件或文件夹不存在";
    case EACCES:
    case EPERM:
        return "没有访问权限";
    case ENOSPC:
        return "磁盘空间不足";
#ifdef EDQUOT
    case EDQUOT:
        return "超出磁盘配额";
#endif
    case EROFS:
        return "磁盘是只读的";
    case EISDIR:
        return "同名的文件夹已存在";
    case ENOTDIR:
        return "路径中有一段不是文件夹";
    case ENAMETOOLONG:
        return "文件名过长";
    case EFBIG:
        return "文件过大";
    case EIO:
        return "读写磁盘出错";
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return "文件正被其他程序使用";
    default:
        return std::generic_category().message(error);
    }
}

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

#ifdef _WIN32

std::string ReasonFromWindows(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return "文件不存在";
    case ERROR_PATH_NOT_FOUND:
        return "文件夹不存在";
    case ERROR_ACCESS_DENIED:
        return "没有访问权限";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "磁盘空间不足";
    case ERROR_WRITE_PROTECT:
        return "磁盘是只读的";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "文件正被其他程序使用";
    case ERROR_FILENAME_EXCED_RANGE:
        return "文件名过长";
    default:
        return "系统错误代码" + std::to_string(static_cast<unsigned long>(error));
    }
}

void WriteReplacing(const std::string& path, const fs::path& target, std::string_view bytes)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    fs::path temporary;
    for (int attempt = 0;; ++attempt) {
        temporary = TemporaryPath(target);
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            break;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS || attempt >= MaxNameAttempts)
            throw WriteFailure(path, ReasonFromWindows(error));
    }
    auto fail = [&](DWORD error) {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        DeleteFileW(temporary.c_str());
        return WriteFailure(path, ReasonFromWindows(error));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr))
            throw fail(GetLastError());
        done += written;
    }
    if (!FlushFileBuffers(file))
        throw fail(GetLastError());
    const BOOL closed = CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (!closed)
        throw fail(GetLastError());
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw fail(GetLastError());
}

#else

/// A failed system call inside the write, carried to the one place that cleans up.
struct SystemCallFailure
{
    int error;
};

void WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw SystemCallFailure{errno};
        }
        done += static_cast<std::size_t>(written);
    }
}

/// Makes the rename itself durable; a failure here leaves a correct file and is not reported.
void SyncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void WriteReplacing(const std::string& path, const fs::path& target, std::string_view bytes)
{
    int fd = -1;
    fs::path temporary;
    for (int attempt = 0;; ++attempt) {
        temporary = TemporaryPath(target);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            break;
        if (errno != EEXIST || attempt >= MaxNameAttempts)
            throw WriteFailure(path, errno == ENOENT ? "文件夹不存在" : ReasonFromErrno(errno));
    }
    try {
        struct stat existing;
        if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            ::fchmod(fd, existing.st_mode & 07777);
        WriteAll(fd, bytes);
        if (::fsync(fd) != 0)
            throw SystemCallFailure{errno};
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0)
            throw SystemCallFailure{errno};
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            throw SystemCallFailure{errno};
    } catch (const SystemCallFailure& failure) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        throw WriteFailure(path, ReasonFromErrno(failure.error));
    }
    SyncFolder(target.parent_path());
}

#endif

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
    WriteReplacing(path, ResolveTarget(path), bytes);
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
        throw ReadFailure(path, ReasonFromWindows(static_cast<DWORD>(error.value())));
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

std::string ReadFileBytes(const std::string& path)
{
    std::optional<std::string> bytes = ReadFileBytesIfExists(path);
    if (!bytes)
        throw ReadFailure(path, "文件不存在");
    return std::move(*bytes);
}

} // namespace ombrix
