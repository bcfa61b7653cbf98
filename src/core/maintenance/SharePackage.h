// The package a shared formula is sent in: a fresh private temporary folder holding 信息.txt (GBK) and the
// attachments, packed into one zip archive.
#pragma once

#include <string>
#include <vector>

namespace ombrix {

/// A folder made for one share under the system's temporary folder: a fresh name no one else can have
/// made or linked beforehand, readable by its owner only, removed with its content when this object goes.
class ShareFolder
{
public:
    /// Creates the folder under `parent` (UTF-8; empty: the system's temporary folder). Throws
    /// ombrix::Error when no folder can be made.
    explicit ShareFolder(const std::string& parent = {});
    ~ShareFolder();
    ShareFolder(const ShareFolder&) = delete;
    ShareFolder& operator=(const ShareFolder&) = delete;

    /// UTF-8, without a trailing separator.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

/// What goes into a share.
struct ShareContent
{
    std::string memo;                     ///< 留言
    std::string source;                   ///< 出处
    std::vector<std::string> customLines; ///< every line of the custom formula file, in file order
    std::vector<std::string> attachments; ///< full paths (UTF-8), in list order
};

/// The name of the information file and of the archive in the share folder.
inline constexpr const char* ShareInfoFileName = "信息.txt";
inline constexpr const char* ShareArchiveName = "formula-share.zip";

/// Writes 信息.txt ("留言=…", "出处=…", then the custom lines; GBK, CR LF; a character GBK cannot hold
/// becomes "?"), copies each existing attachment under its own name (a later one of the same name,
/// 信息.txt included, replaces the earlier; a missing one is skipped), and packs every file of the
/// folder with Deflate into ShareArchiveName inside it. Returns the archive's path. Throws
/// ombrix::Error for a file that cannot be written or copied, or an archive that cannot be made.
std::string BuildSharePackage(const ShareFolder& folder, const ShareContent& content);

} // namespace ombrix
