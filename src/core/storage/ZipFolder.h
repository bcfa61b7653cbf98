// Zip archives to and from a folder of files, with Deflate compression.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace ombrix {

/// Unpacks the zip archive `zip` into the existing folder `folder`, keeping the entries' relative paths.
/// An entry whose name would leave the folder (absolute, "..", a drive) is refused. Throws ombrix::Error
/// for an archive that cannot be read and for files that cannot be written.
void UnpackZipToFolder(std::span<const unsigned char> zip, const std::filesystem::path& folder);

/// Packs every file under `folder` into a zip archive, each by its path relative to the folder with "/"
/// separators, compressed with Deflate, and returns the archive's bytes. Entries are in the order of
/// their names, except that "[Content_Types].xml" comes first, as readers of office packages prefer.
/// Throws ombrix::Error when a file cannot be read or the archive cannot be made.
std::string PackFolderToZip(const std::filesystem::path& folder);

} // namespace ombrix
