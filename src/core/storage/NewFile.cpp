// Files the program creates for itself: exclusive creation, the lock held while in use, clean-up.
#include "storage/NewFile.h"

#include <algorithm>
#include <cerrno>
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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ombrix {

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

#ifdef _WIN32

std::string ReasonFromWindows(unsigned long error)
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
        return "系统错误代码" + std::to_string(error);
    }
}

// On Windows the lock is the open handle itself: it is opened without FILE_SHARE_DELETE, so no other
// process can delete the file while it is held.

std::optional<NewFile> NewFile::Create(const std::filesystem::path& path)
{
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return std::nullopt;
        throw NewFileFailure{ReasonFromWindows(error)};
    }
    NewFile file;
    file.path_ = path;
    file.handle_ = handle;
    return file;
}

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr))
{
}

NewFile& NewFile::operator=(NewFile&& other) noexcept
{
    if (this != &other) {
        if (handle_)
            CloseHandle(static_cast<HANDLE>(handle_));
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

NewFile::~NewFile()
{
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
}

void NewFile::Write(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(handle_), bytes.data() + done, chunk, &written, nullptr))
            throw NewFileFailure{ReasonFromWindows(GetLastError())};
        done += written;
    }
}

void NewFile::CopyPermissionsFrom(const std::filesystem::path&) {}

void NewFile::Flush()
{
    if (!FlushFileBuffers(static_cast<HANDLE>(handle_)))
        throw NewFileFailure{ReasonFromWindows(GetLastError())};
}

void NewFile::Close()
{
    HANDLE handle = static_cast<HANDLE>(std::exchange(handle_, nullptr));
    if (handle && !CloseHandle(handle))
        throw NewFileFailure{ReasonFromWindows(GetLastError())};
}

bool RemoveIfNotHeld(const std::filesystem::path& path, std::size_t prefixSize,
                     const std::function<bool(std::string_view prefix, std::uintmax_t size)>& belongsToUs)
{
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    std::string prefix(prefixSize, '\0');
    DWORD read = 0;
    const bool examined = GetFileInformationByHandle(handle, &info) &&
                          !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                          ReadFile(handle, prefix.data(), static_cast<DWORD>(prefixSize), &read, nullptr);
    CloseHandle(handle);
    if (!examined)
        return false;
    prefix.resize(read);
    const std::uintmax_t size = (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (!belongsToUs(prefix, size))
        return false;
    // A running copy holds the file open without sharing its deletion: then this fails and the file stays.
    return DeleteFileW(path.c_str()) != 0;
}

#else

// The lock is an advisory whole-file lock (flock), which SQLite's own byte-range locks do not touch.

std::optional<NewFile> NewFile::Create(const std::filesystem::path& path)
{
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                return std::nullopt;
            throw NewFileFailure{errno == ENOENT ? "文件夹不存在" : ReasonFromErrno(errno)};
        }
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int error = errno;
                ::close(fd);
                ::unlink(path.c_str());
                throw NewFileFailure{ReasonFromErrno(error)};
            }
        }
        // Between the creation and the lock a clean-up of another copy may have taken the empty file for
        // an orphan and deleted it: then the name is free again and this file is no longer under it.
        struct stat opened;
        struct stat named;
        if (::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            NewFile file;
            file.path_ = path;
            file.fd_ = fd;
            return file;
        }
        ::close(fd);
    }
}

NewFile::NewFile(NewFile&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

NewFile::~NewFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void NewFile::Write(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw NewFileFailure{ReasonFromErrno(errno)};
        }
        done += static_cast<std::size_t>(written);
    }
}

void NewFile::CopyPermissionsFrom(const std::filesystem::path& model)
{
    struct stat existing;
    if (::stat(model.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd_, existing.st_mode & 07777);
}

void NewFile::Flush()
{
    if (::fsync(fd_) != 0)
        throw NewFileFailure{ReasonFromErrno(errno)};
}

void NewFile::Close()
{
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0)
        throw NewFileFailure{ReasonFromErrno(errno)};
}

bool RemoveIfNotHeld(const std::filesystem::path& path, std::size_t prefixSize,
                     const std::function<bool(std::string_view prefix, std::uintmax_t size)>& belongsToUs)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::string prefix(prefixSize, '\0');
        std::size_t got = 0;
        while (got < prefixSize) {
            const ssize_t n = ::read(fd, prefix.data() + got, prefixSize - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        prefix.resize(got);
        // Delete only the file examined: the name must still lead to it.
        struct stat named;
        if (belongsToUs(prefix, static_cast<std::uintmax_t>(opened.st_size)) && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

#endif

} // namespace ombrix
