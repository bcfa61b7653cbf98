// An update package: a zip archive with the new files and their list "update.ini", checked before use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// The most a package may unpack to; a package beyond it is refused before anything is written.
inline constexpr std::uint64_t MaxUnpackedBytes = 512ull * 1024 * 1024;

/// The package's own list of the files it installs, at the top of the archive.
inline constexpr std::string_view PackageListName = "update.ini";

/// `path` as a safe path relative to a folder, with "/" between its parts ("res\北京.jpg" gives
/// "res/北京.jpg"). Throws ombrix::Error for an empty path, an absolute one, a drive letter or any ":",
/// a "." or ".." part, an empty part, a part ending in a dot or a space (a Windows file system drops
/// those, so the file would land under another name), a control character (below U+0020, or U+007F),
/// one of < > " | ? * (no Windows file name holds them), and bytes that are not valid UTF-8.
std::string SafeRelativePath(std::string_view path);

/// The files a package installs, from the bytes of its "update.ini": the encoding its byte-order
/// mark gives, else GBK; one path per line, trimmed, blank lines skipped. Every path is checked with
/// SafeRelativePath. Throws ombrix::Error naming the line.
std::vector<std::string> ParsePackageFileList(std::string_view bytes);

/// True for the user's own files in the program folder, which no update removes or replaces.
bool IsUserFile(std::string_view relativePath);

struct PackageEntry
{
    std::string path; ///< SafeRelativePath of the entry's name; a folder's without the final "/"
    bool folder = false;
    bool executable = false; ///< Unix mode bits stored with the entry give its owner the execute right
    std::uint64_t size = 0;  ///< unpacked size
    std::uint64_t index = 0; ///< position in the archive
};

/// A package opened and checked: every entry is a plain file or folder at a safe relative path, none
/// is encrypted, no path comes twice, the sizes add up to at most MaxUnpackedBytes, and "update.ini"
/// is there and names only files of the package. Nothing is written by opening.
class UpdatePackage
{
public:
    /// Throws ombrix::Error with the reason ("更新包…") for a damaged or unsafe package.
    /// `limit` is the most the package may unpack to.
    static UpdatePackage Open(const std::string& zipPath, std::uint64_t limit = MaxUnpackedBytes);
    ~UpdatePackage();
    UpdatePackage(UpdatePackage&&) noexcept;
    UpdatePackage& operator=(UpdatePackage&&) noexcept;

    const std::vector<PackageEntry>& Entries() const { return entries_; }
    /// The paths listed in "update.ini", in its order.
    const std::vector<std::string>& FileList() const { return fileList_; }
    /// The entry of a listed path.
    const PackageEntry& EntryOf(const std::string& path) const;

    /// Unpacks every entry into `folder` (created when missing), replacing files of the same name.
    /// Each file and folder this creates is appended to `created` as it appears (UTF-8 paths), so that a
    /// caller can take them away again. Throws ombrix::Error for a read or write failure; what was
    /// written so far is listed in `created`.
    void UnpackInto(const std::string& folder, std::vector<std::string>& created) const;

private:
    UpdatePackage() = default;
    struct Archive;
    std::unique_ptr<Archive> archive_;
    std::vector<PackageEntry> entries_;
    std::vector<std::string> fileList_;
};

} // namespace ombrix
