// The shipped database written to a fresh temporary file for the run, and deleted afterwards.
#pragma once

#include <span>
#include <string>

namespace ombrix {

/// Writes `bytes` to a new file named "tmp…" in the system's temporary folder and returns its path
/// (UTF-8). The name is new: the file is created exclusively, so an existing file is never reused or
/// overwritten. Throws ombrix::Error when no file can be created or written; nothing is left behind.
std::string WriteTempDatabaseFile(std::span<const unsigned char> bytes);

/// Owns the temporary database file of one run (DbFile): written when constructed, deleted when
/// destroyed. Pass FindResource("STORM"); an empty span is refused, because an empty file would open
/// as a new, empty database.
class TempDatabaseFile
{
public:
    explicit TempDatabaseFile(std::span<const unsigned char> bytes);
    TempDatabaseFile(TempDatabaseFile&& other) noexcept;
    TempDatabaseFile& operator=(TempDatabaseFile&& other) noexcept;
    TempDatabaseFile(const TempDatabaseFile&) = delete;
    TempDatabaseFile& operator=(const TempDatabaseFile&) = delete;
    ~TempDatabaseFile();

    const std::string& Path() const { return path_; }

    /// Deletes the file now (the database must be closed); safe to call more than once.
    void Remove() noexcept;

private:
    std::string path_;
};

} // namespace ombrix
