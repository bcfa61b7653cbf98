// Installing an update package: verify, check, unpack, put in place, remove the old, hand over.
#include "update/UpdateInstaller.h"

#include "Error.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"
#include "text/TextFile.h"
#include "text/Utf8.h"
#include "update/PackageSignature.h"
#include "update/UpdatePackage.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

namespace ombrix {

namespace fs = std::filesystem;

namespace {

/// Suffixes of the files an installation keeps beside their targets while it runs.
constexpr const char* StagedSuffix = ".ombrix-new";
constexpr const char* ReplacedSuffix = ".ombrix-old";

fs::path Under(const std::string& appDir, const std::string& relative)
{
    return PathFromUtf8(appDir) / PathFromUtf8(relative);
}

fs::path WithSuffix(const fs::path& path, const char* suffix)
{
    fs::path result = path;
    result += suffix;
    return result;
}

void RemoveQuietly(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

/// Removes the folder when it is empty; anything else leaves it.
void RemoveFolderIfEmpty(const fs::path& folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec) && fs::is_empty(folder, ec))
        fs::remove(folder, ec);
}

/// Removes what a step created, newest first (files before the folders that hold them).
void TakeAway(const std::vector<std::string>& created)
{
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        const fs::path path = PathFromUtf8(*it);
        std::error_code ec;
        if (fs::is_directory(path, ec))
            RemoveFolderIfEmpty(path);
        else
            fs::remove(path, ec);
    }
}

bool SamePath(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec))
        return fs::equivalent(a, b, ec);
    return a.lexically_normal() == b.lexically_normal();
}

bool HasExeExtension(const std::string& path)
{
    return path.size() >= 4 && EqualsIgnoreAsciiCase(std::string_view(path).substr(path.size() - 4), ".exe");
}

/// One listed file put in place: where it goes, its temporary copy and the file it replaced.
struct Placement
{
    fs::path target;
    fs::path staged;
    fs::path replaced; ///< empty when there was no file
    bool placed = false;
};

/// Puts the new files in place, all or none. Each is copied beside its target under a temporary
/// name first (the step that can run out of space); then every target is renamed aside and the copy
/// renamed onto it. Any failure undoes what was done and throws.
std::vector<Placement> PlaceFiles(const UpdateInstallation& installation, const std::vector<std::string>& files,
                                  const std::set<std::string>& executables)
{
    const fs::path unpacked = PathFromUtf8(UpdateFolderOf(installation.appDir));
    std::vector<Placement> placements;
    std::vector<std::string> createdFolders;
    auto undo = [&] {
        for (auto it = placements.rbegin(); it != placements.rend(); ++it) {
            std::error_code ec;
            if (it->placed) {
                fs::remove(it->target, ec);
                if (!it->replaced.empty())
                    fs::rename(it->replaced, it->target, ec);
            }
            fs::remove(it->staged, ec);
        }
        TakeAway(createdFolders);
    };
    try {
        for (const std::string& file : files) {
            Placement placement;
            placement.target = Under(installation.appDir, file);
            placement.staged = WithSuffix(placement.target, StagedSuffix);
            std::error_code ec;
            // Folders the program folder lacks, created parents first.
            std::vector<fs::path> missing;
            for (fs::path p = placement.target.parent_path(); !fs::exists(p, ec); p = p.parent_path())
                missing.push_back(p);
            for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
                if (!fs::create_directory(*it, ec) && ec)
                    throw Error("无法创建文件夹“" + PathToUtf8(*it) + "”：" + ec.message());
                createdFolders.push_back(PathToUtf8(*it));
            }
            if (!fs::is_directory(placement.target.parent_path(), ec))
                throw Error("无法安装“" + file + "”：“" + PathToUtf8(placement.target.parent_path()) +
                            "”是文件而不是文件夹");
            if (fs::is_directory(placement.target, ec))
                throw Error("无法安装“" + file + "”：同名的文件夹已存在");
            placements.push_back(placement);
            fs::copy_file(unpacked / PathFromUtf8(file), placement.staged, fs::copy_options::overwrite_existing, ec);
            if (ec)
                throw Error("无法复制“" + file + "”：" + ec.message());
            if (executables.count(file) && installation.style == ReplacementStyle::Shell)
                fs::permissions(placement.staged,
                                fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                                fs::perm_options::add, ec);
        }
        for (Placement& placement : placements) {
            std::error_code ec;
            if (fs::exists(placement.target, ec)) {
                placement.replaced = WithSuffix(placement.target, ReplacedSuffix);
                fs::remove(placement.replaced, ec);
                fs::rename(placement.target, placement.replaced, ec);
                if (ec) {
                    placement.replaced.clear();
                    throw Error("无法替换“" + PathToUtf8(placement.target) + "”：" + ec.message());
                }
            }
            placement.placed = true;
            fs::rename(placement.staged, placement.target, ec);
            if (ec)
                throw Error("无法安装“" + PathToUtf8(placement.target) + "”：" + ec.message());
        }
    } catch (...) {
        undo();
        throw;
    }
    return placements;
}

} // namespace

std::string UpdateFolderOf(const std::string& appDir)
{
    return PathToUtf8(PathFromUtf8(appDir) / "update");
}

std::string PackageFileOf(const std::string& appDir)
{
    return PathToUtf8(PathFromUtf8(appDir) / "update" / "update.zip");
}

ReplacementStyle NativeReplacementStyle()
{
#ifdef _WIN32
    return ReplacementStyle::WindowsBatch;
#else
    return ReplacementStyle::Shell;
#endif
}

std::string WindowsUpdateScript(std::string_view executablePath)
{
    const std::string path = ReplaceAll(executablePath, "%", "%%");
    return "@echo on\r\n:try\r\ndel \"" + path + "\"\r\nif exist \"" + path + "\" goto try\r\ndel %0";
}

std::string ShellUpdateScript(std::string_view executablePath, long long processId)
{
    const std::string quoted = "'" + ReplaceAll(executablePath, "'", "'\\''") + "'";
    return "#!/bin/sh\n"
           "# Removes the old program once it has ended, then this script.\n"
           "while kill -0 " +
           std::to_string(processId) +
           " 2>/dev/null; do sleep 1; done\n"
           "rm -f -- " +
           quoted + "\nrm -f -- \"$0\"\n";
}

std::vector<std::string> ParsePreviousVersionList(std::string_view bytes)
{
    std::vector<std::string> files;
    for (const std::string& line : ParseTextFile(bytes).lines) {
        try {
            if (!Trim(line).empty())
                files.push_back(SafeRelativePath(Trim(line)));
        } catch (const Error&) {
            // Such a line names nothing this version may remove.
        }
    }
    return files;
}

void DiscardDownload(const std::string& appDir, bool updateFolderExisted)
{
    RemoveQuietly(PathFromUtf8(PackageFileOf(appDir)));
    if (!updateFolderExisted)
        RemoveFolderIfEmpty(PathFromUtf8(UpdateFolderOf(appDir)));
}

InstallOutcome InstallPackage(const UpdateInstallation& installation)
{
    InstallOutcome outcome;
    const std::string appDir = installation.appDir;
    const std::string packagePath = PackageFileOf(appDir);
    auto cancelled = [&installation] { return installation.cancelled && installation.cancelled(); };
    auto advance = [&installation](int amount) {
        if (installation.advance)
            installation.advance(amount);
    };
    std::vector<std::string> unpacked;
    auto clearUpdateFolder = [&] {
        TakeAway(unpacked);
        DiscardDownload(appDir, installation.updateFolderExisted);
    };

    // Nothing of the package is used before its signature verifies, and nothing is changed beside the
    // update folder before the archive and its list have been checked whole.
    std::vector<std::string> files;
    std::set<std::string> executables;
    try {
        VerifyPackageSignature(packagePath, installation.signature, installation.publicKey);
        if (cancelled()) {
            clearUpdateFolder();
            return outcome;
        }
        UpdatePackage package = UpdatePackage::Open(packagePath);
        for (const std::string& file : package.FileList()) {
            if (IsUserFile(file))
                continue; // the user's own files stay whatever the list says
            files.push_back(file);
            if (package.EntryOf(file).executable)
                executables.insert(file);
        }
        package.UnpackInto(UpdateFolderOf(appDir), unpacked);
    } catch (...) {
        clearUpdateFolder();
        throw;
    }
    RemoveQuietly(PathFromUtf8(packagePath));
    advance(450000);
    if (cancelled()) {
        clearUpdateFolder();
        return outcome;
    }

    std::vector<Placement> placements;
    try {
        placements = PlaceFiles(installation, files, executables);
    } catch (...) {
        clearUpdateFolder();
        throw;
    }

    // From here on the new version is in place: what follows only tidies up and hands over.
    const fs::path running = PathFromUtf8(installation.runningExecutable);
    fs::path oldExecutable = running;
    for (const Placement& placement : placements) {
        if (placement.replaced.empty())
            continue;
        if (SamePath(placement.target, running) || SamePath(placement.replaced, running)) {
            oldExecutable = placement.replaced; // the running program's file now has this name
            continue;
        }
        RemoveQuietly(placement.replaced);
    }

    // The previous version's files that the new one does not replace.
    for (const std::string& previous : installation.previousFiles) {
        if (IsUserFile(previous))
            continue;
        const bool replaced = std::any_of(files.begin(), files.end(), [&previous](const std::string& file) {
            return EqualsIgnoreAsciiCase(file, previous);
        });
        const fs::path path = Under(appDir, previous);
        if (replaced || SamePath(path, running))
            continue;
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(path, ec)))
            fs::remove(path, ec);
        if (previous.find('/') != std::string::npos)
            RemoveFolderIfEmpty(path.parent_path());
    }
    clearUpdateFolder();
    RemoveFolderIfEmpty(PathFromUtf8(UpdateFolderOf(appDir)));
    advance(450000);

    for (const std::string& file : files) {
        const bool program = installation.style == ReplacementStyle::WindowsBatch
                                 ? HasExeExtension(file)
                                 : executables.count(file) && file.find('/') == std::string::npos;
        if (program)
            outcome.programsToStart.push_back(PathToUtf8(Under(appDir, file)));
    }

    // The old executable goes once the old program has ended; a package without a program of its own
    // keeps it and starts it again, so that there is always a program to start.
    const bool runningReplaced = oldExecutable != running;
    const bool newProgram = !outcome.programsToStart.empty();
    if (!newProgram)
        outcome.programsToStart.push_back(installation.runningExecutable);
    std::error_code ec;
    if ((newProgram || runningReplaced) && fs::exists(oldExecutable, ec)) {
        const std::string oldPath = PathToUtf8(oldExecutable);
        try {
            if (installation.style == ReplacementStyle::WindowsBatch) {
                outcome.script = PathToUtf8(PathFromUtf8(appDir) / "update.bat");
                WriteFileAtomically(outcome.script, Utf8ToGbk(WindowsUpdateScript(oldPath)));
            } else {
                outcome.script = PathToUtf8(PathFromUtf8(appDir) / "update.sh");
                WriteFileAtomically(outcome.script, ShellUpdateScript(oldPath, installation.processId));
            }
        } catch (const Error&) {
            outcome.script.clear(); // the old executable stays; the new version runs all the same
        }
    }
    advance(100000);
    outcome.completed = true;
    return outcome;
}

} // namespace ombrix
