// Whole-file reading and atomic writing; paths are UTF-8 strings on every platform.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

/// A UTF-8 path as a filesystem path (built from char8_t, so Chinese names work on Windows too,
/// where a plain std::string would be read in the ANSI code page).
std::filesystem::path PathFromUtf8(std::string_view utf8);

/// The path as UTF-8.
std::string PathToUtf8(const std::filesystem::path& path);

/// Replaces the file at `path` (UTF-8) with `bytes`: writes a temporary file in the same folder,
/// flushes it to the disk and renames it over the target. Whatever fails, the old file stays as it
/// was and no temporary file is left behind; the failure is thrown as ombrix::Error naming the
/// file. A new file gets the default permissions, an existing one keeps its own; a symbolic link
/// keeps pointing at the file it names, which is the one replaced. The temporary file is held while it
/// is written; orphans that killed saves left are removed first (RemoveOrphanedSaves).
void WriteFileAtomically(const std::string& path, std::string_view bytes);

/// Deletes the temporary files that saves of `target` left beside it when they were killed (named
/// "." + the file's name + "." + eight hexadecimal digits + ".tmp") and that no running save holds.
/// Every save runs it first. Never throws.
void RemoveOrphanedSaves(const std::filesystem::path& target);

/// The whole file as bytes; throws ombrix::Error naming the file (a missing file included).
std::string ReadFileBytes(const std::string& path);

/// The whole file as bytes, or none when there is no file at `path`; other failures throw.
std::optional<std::string> ReadFileBytesIfExists(const std::string& path);

} // namespace ombrix
