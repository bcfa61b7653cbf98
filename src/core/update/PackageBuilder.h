// Making update packages: the release tool's side of the package format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrix {

struct PackageFile
{
    std::string path; ///< name inside the archive, as written
    std::string data;
    /// Unix mode bits stored with the entry (type and permissions), 0 for none. 0100755 marks a program.
    std::uint32_t unixMode = 0100644;
};

/// Writes a zip archive (Deflate) of the files to `zipPath`, replacing it only when complete.
/// Throws ombrix::Error naming the file.
void WriteZipArchive(const std::string& zipPath, const std::vector<PackageFile>& files);

/// The files of a release folder, paths relative to it with "/" between parts, sorted, executables marked; folders are
/// walked, links refused. An "update.ini" of the folder is left out: the package's list is made from what is there.
std::vector<PackageFile> CollectReleaseFiles(const std::string& folder);

/// The bytes of the list "update.ini" naming the files and itself: UTF-8 with its byte-order mark
/// (names need not fit GBK), "\" between the parts of a path as the program folder
/// lists them, CR LF after each line.
std::string PackageFileListBytes(const std::vector<PackageFile>& files);

/// A package of the release folder: its files plus "update.ini". Throws ombrix::Error.
void BuildUpdatePackage(const std::string& folder, const std::string& zipPath);

} // namespace ombrix
