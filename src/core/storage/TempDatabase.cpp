// The shipped database written to a fresh temporary file for the run, and deleted afterwards.
#include "storage/TempDatabase.h"

#include "Error.h"
#include "storage/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ombrix {

namespace {

namespace fs = std::filesystem;

std::string RandomSuffix(std::mt19937_64& random)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix.push_back(digits[random() % 36]);
    return suffix;
}

/// Opens a new file exclusively: -1 with errno EEXIST when the name is taken.
int CreateExclusive(const fs::path& path)
{
#ifdef _WIN32
    return _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
#endif
}

bool WriteAll(int fd, std::span<const unsigned char> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1 << 20);
#ifdef _WIN32
        const int written = _write(fd, bytes.data() + done, static_cast<unsigned>(chunk));
#else
        const ssize_t written = ::write(fd, bytes.data() + done, chunk);
#endif
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

int CloseFile(int fd)
{
#ifdef _WIN32
    return _close(fd);
#else
    return ::close(fd);
#endif
}

} // namespace

std::string WriteTempDatabaseFile(std::span<const unsigned char> bytes)
{
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    if (error)
        throw Error("无法确定临时文件夹: " + error.message());

    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path path = folder / ("tmp" + RandomSuffix(random) + ".tmp");
        const int fd = CreateExclusive(path);
        if (fd < 0) {
            if (errno == EEXIST)
                continue; // someone else's file: leave it alone and draw another name
            throw Error("无法创建临时文件 " + PathToUtf8(path) + ": " + std::strerror(errno));
        }
        const bool written = WriteAll(fd, bytes);
        const int savedErrno = errno;
        const bool closed = CloseFile(fd) == 0;
        if (!written || !closed) {
            fs::remove(path, error);
            throw Error("无法写入临时文件 " + PathToUtf8(path) + ": " + std::strerror(written ? errno : savedErrno));
        }
        return PathToUtf8(path);
    }
    throw Error("无法创建临时文件: 临时文件夹中没有可用的文件名");
}

TempDatabaseFile::TempDatabaseFile(std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        throw Error("程序文件损坏，请重新下载新程序文件！");
    path_ = WriteTempDatabaseFile(bytes);
}

TempDatabaseFile::TempDatabaseFile(TempDatabaseFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDatabaseFile& TempDatabaseFile::operator=(TempDatabaseFile&& other) noexcept
{
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

TempDatabaseFile::~TempDatabaseFile()
{
    Remove();
}

void TempDatabaseFile::Remove() noexcept
{
    if (path_.empty())
        return;
    std::error_code ignored;
    fs::remove(PathFromUtf8(path_), ignored);
    path_.clear();
}

} // namespace ombrix
