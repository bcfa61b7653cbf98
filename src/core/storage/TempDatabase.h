// The shipped database written to a fresh temporary file for the run, and deleted afterwards.
#pragma once

#include "storage/NewFile.h"

#include <memory>
#include <span>
#include <string>

namespace ombrix {

/// Writes `bytes` to a new file named "tmp…" in the system's temporary folder and returns its path
/// (UTF-8). The name is new: the file is created exclusively, so an existing file is never reused or
/// overwritten. Throws ombrix::Error when no file can be created or written; nothing is left behind.
/// The file is not held: see TempDatabaseFile for a file in use.
std::string WriteTempDatabaseFile(std::span<const unsigned char> bytes);

/// Deletes the temporary database files of runs that ended without deleting them (killed, or a power
/// cut): files in the temporary folder named as WriteTempDatabaseFile names them, that no running
/// copy of the program holds and whose contents begin as `ours` does (a database of this build; any
/// other file is left alone, and so is an empty one). Returns how many it deleted. Never throws.
int RemoveStaleTempDatabases(std::span<const unsigned char> ours);

/// Owns the temporary database file of one run (DbFile): stale files of earlier runs removed, the file
/// written and held (so that another copy's clean-up leaves it alone) when constructed, deleted when
/// destroyed. Pass FindResource("STORM"); an empty span is refused, because an empty file would open as
/// a new, empty database. While it exists, RemoveTempDatabasesOnSignal deletes it too.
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
    std::unique_ptr<NewFile> held_;
    int signalSlot_ = -1;
};

/// Deletes the files of every TempDatabaseFile alive in the process, for a handler of a signal that
/// ends the process (Ctrl-C, termination, hang-up). Async-signal-safe: only unlink() is called.
void RemoveTempDatabasesOnSignal() noexcept;

} // namespace ombrix
