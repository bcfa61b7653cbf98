// Files the program creates for itself: made exclusively, held locked while in use, and the clean-up of
// such files that a killed run left behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

/// A failed system call on a file the program makes, with the reason in the user's words.
struct NewFileFailure
{
    std::string reason;
};

/// A file this process created exclusively (an existing file is never opened, reused or overwritten)
/// and holds locked while the object lives, so that the clean-up of another running copy of the
/// program (RemoveIfNotHeld) leaves it alone. Closing or destroying the object releases the lock; it
/// never deletes the file.
class NewFile
{
public:
    /// Creates `path` for writing and takes its lock. None when a file of that name exists already
    /// (nothing is changed then). Throws NewFileFailure for every other failure.
    static std::optional<NewFile> Create(const std::filesystem::path& path);

    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    const std::filesystem::path& Path() const { return path_; }

    /// Writes all of `bytes`; throws NewFileFailure.
    void Write(std::string_view bytes);

    /// Gives the file the permission bits of `model` when that is a regular file (a replaced file keeps
    /// its permissions). Does nothing on Windows, whose files have no such bits.
    void CopyPermissionsFrom(const std::filesystem::path& model);

    /// Flushes the written bytes to the disk; throws NewFileFailure.
    void Flush();

    /// Closes the file and releases the lock; throws NewFileFailure when the close reports an error.
    void Close();

private:
    NewFile() = default;

    std::filesystem::path path_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

/// Deletes the regular file at `path` when no running process holds it as a NewFile and `belongsToUs`
/// (given the file's first bytes, at most `prefixSize` of them) says it is one of ours. Returns whether
/// it deleted the file. Never throws: a file that cannot be examined is left alone.
bool RemoveIfNotHeld(const std::filesystem::path& path, std::size_t prefixSize,
                     const std::function<bool(std::string_view prefix, std::uintmax_t size)>& belongsToUs);

/// Why a system call failed, in the user's words, from a C library error number.
std::string ReasonFromErrno(int error);

#ifdef _WIN32
/// Why a system call failed, in the user's words, from a Windows error code.
std::string ReasonFromWindows(unsigned long error);
#endif

} // namespace ombrix
