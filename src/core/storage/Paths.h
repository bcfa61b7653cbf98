// File-system paths from and to the core's UTF-8 texts, and the program's folders.
#pragma once

#include <filesystem>
#include <string>

namespace ombrix {

/// A path from a UTF-8 text; Chinese names survive on every platform.
std::filesystem::path PathFromUtf8(const std::string& utf8);
/// The path as UTF-8 text.
std::string Utf8FromPath(const std::filesystem::path& path);

/// The per-user folder: `appDataFolder` + "nubivo/Nimbeo/", with exactly one separator between them.
std::string ProfileDirFrom(const std::string& appDataFolder);

/// Installs the pictures delivered by an update: when `appDir`/res does not exist, creates it, copies
/// the tree `appDir`/update/res into it and removes `appDir`/update. Does nothing when res exists.
/// Failures are swallowed: the pictures are a convenience and must never stop the program.
void InstallDeliveredPictures(const std::string& appDir);

} // namespace ombrix
