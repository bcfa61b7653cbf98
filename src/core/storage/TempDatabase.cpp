// The shipped database written to a fresh temporary file for the run, and deleted afterwards.
#include "storage/TempDatabase.h"

#include "Error.h"
#include "storage/AtomicFile.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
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

/// Whether `name` is one WriteTempDatabaseFile gives: "tmp", eight of 0-9 and A-Z, ".tmp".
bool IsTempDatabaseName(const std::string& name)
{
    if (name.size() != 15 || !name.starts_with("tmp") || !name.ends_with(".tmp"))
        return false;
    return std::all_of(name.begin() + 3, name.begin() + 11,
                       [](char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z'); });
}

/// The files RemoveTempDatabasesOnSignal deletes: fixed slots, since a signal handler may neither
/// allocate nor lock. A slot is in use while its flag is set; the path is complete before that.
constexpr int SignalSlots = 8;
constexpr std::size_t SignalPathBytes = 4096;
char signalPaths[SignalSlots][SignalPathBytes];
volatile std::sig_atomic_t signalSlotUsed[SignalSlots];

int TakeSignalSlot(const std::string& path)
{
    if (path.size() >= SignalPathBytes)
        return -1;
    for (int slot = 0; slot < SignalSlots; ++slot) {
        if (signalSlotUsed[slot])
            continue;
        std::memcpy(signalPaths[slot], path.c_str(), path.size() + 1);
        signalSlotUsed[slot] = 1;
        return slot;
    }
    return -1;
}

void ReleaseSignalSlot(int slot)
{
    if (slot >= 0)
        signalSlotUsed[slot] = 0;
}

/// Holds back the signals that end the process (their handlers delete the registered files) while it
/// lives; they are delivered when it goes.
class EndingSignalsDeferred
{
public:
    EndingSignalsDeferred()
    {
#ifndef _WIN32
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGINT);
        sigaddset(&ending, SIGTERM);
        sigaddset(&ending, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &ending, &previous_);
#endif
    }
    ~EndingSignalsDeferred()
    {
#ifndef _WIN32
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
#endif
    }
    EndingSignalsDeferred(const EndingSignalsDeferred&) = delete;
    EndingSignalsDeferred& operator=(const EndingSignalsDeferred&) = delete;

private:
#ifndef _WIN32
    sigset_t previous_;
#endif
};

/// Creates a new, empty "tmp…" file in the temporary folder; the file stays held.
NewFile CreateTempFile()
{
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    if (error)
        throw Error("无法确定临时文件夹: " + error.message());

    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path path = folder / ("tmp" + RandomSuffix(random) + ".tmp");
        try {
            if (std::optional<NewFile> file = NewFile::Create(path))
                return std::move(*file);
        } catch (const NewFileFailure& failure) {
            throw Error("无法创建临时文件 " + PathToUtf8(path) + ": " + failure.reason);
        }
        // someone else's file: leave it alone and draw another name
    }
    throw Error("无法创建临时文件: 临时文件夹中没有可用的文件名");
}

/// Writes the database into the new file; on failure the file is deleted.
void WriteDatabase(NewFile& file, std::span<const unsigned char> bytes)
{
    try {
        file.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const NewFileFailure& failure) {
        std::error_code ignored;
        fs::remove(file.Path(), ignored);
        throw Error("无法写入临时文件 " + PathToUtf8(file.Path()) + ": " + failure.reason);
    }
}

} // namespace

std::string WriteTempDatabaseFile(std::span<const unsigned char> bytes)
{
    NewFile file = CreateTempFile();
    WriteDatabase(file, bytes);
    const std::string path = PathToUtf8(file.Path());
    try {
        file.Close();
    } catch (const NewFileFailure& failure) {
        std::error_code ignored;
        fs::remove(file.Path(), ignored);
        throw Error("无法写入临时文件 " + path + ": " + failure.reason);
    }
    return path;
}

int RemoveStaleTempDatabases(std::span<const unsigned char> ours)
{
    if (ours.empty())
        return 0;
    // The first bytes of an encrypted database are its salt, different for every build of the catalogue:
    // a file that begins with them is a copy of this very database.
    constexpr std::size_t Compared = 4096;
    const std::string_view oursPrefix(reinterpret_cast<const char*>(ours.data()), std::min(ours.size(), Compared));
    const auto isOurs = [&](std::string_view prefix, std::uintmax_t size) {
        if (size == 0 || size > ours.size())
            return false;
        const std::size_t compared = std::min<std::size_t>(prefix.size(), oursPrefix.size());
        return compared > 0 && prefix.substr(0, compared) == oursPrefix.substr(0, compared);
    };
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    if (error)
        return 0;
    int removed = 0;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (IsTempDatabaseName(PathToUtf8(entry->path().filename())) &&
            RemoveIfNotHeld(entry->path(), Compared, isOurs))
            ++removed;
    return removed;
}

TempDatabaseFile::TempDatabaseFile(std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        throw Error("程序文件损坏，请重新下载新程序文件！");
    RemoveStaleTempDatabases(bytes);
    {
        // Known to the signal handlers from the moment it exists: an ending signal that comes while it
        // is created waits until its name is registered.
        const EndingSignalsDeferred deferred;
        held_ = std::make_unique<NewFile>(CreateTempFile());
        signalSlot_ = TakeSignalSlot(held_->Path().string());
    }
    path_ = PathToUtf8(held_->Path());
    try {
        WriteDatabase(*held_, bytes);
    } catch (...) {
        ReleaseSignalSlot(std::exchange(signalSlot_, -1));
        path_.clear();
        throw;
    }
}

TempDatabaseFile::TempDatabaseFile(TempDatabaseFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), held_(std::move(other.held_)),
      signalSlot_(std::exchange(other.signalSlot_, -1))
{
}

TempDatabaseFile& TempDatabaseFile::operator=(TempDatabaseFile&& other) noexcept
{
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, {});
        held_ = std::move(other.held_);
        signalSlot_ = std::exchange(other.signalSlot_, -1);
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
    ReleaseSignalSlot(std::exchange(signalSlot_, -1));
    std::error_code ignored;
#ifdef _WIN32
    held_.reset(); // Windows deletes only a file no handle holds without sharing its deletion
    fs::remove(PathFromUtf8(path_), ignored);
#else
    fs::remove(PathFromUtf8(path_), ignored); // deleted while still held: no other copy can take it first
    held_.reset();
#endif
    path_.clear();
}

void RemoveTempDatabasesOnSignal() noexcept
{
#ifndef _WIN32
    for (int slot = 0; slot < SignalSlots; ++slot)
        if (signalSlotUsed[slot])
            ::unlink(signalPaths[slot]);
#endif
}

} // namespace ombrix
