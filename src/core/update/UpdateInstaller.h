// Installing a downloaded update package into the program folder, and the self-replacement scripts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// Where the package and its unpacked files go inside the program folder.
std::string UpdateFolderOf(const std::string& appDir);
std::string PackageFileOf(const std::string& appDir);

/// How the program replaces itself: a batch file on Windows, a shell script elsewhere.
enum class ReplacementStyle { WindowsBatch, Shell };

/// The style this build writes: WindowsBatch when built for Windows, Shell otherwise.
ReplacementStyle NativeReplacementStyle();

/// The lines of update.bat (joined by CR LF, no final line break added by the caller):
/// "@echo on", ":try", del "P", if exist "P" goto try, "del %0". A "%" in the path is doubled so
/// that the batch file reads it as itself.
std::string WindowsUpdateScript(std::string_view executablePath);

/// The shell script that waits until process `processId` has ended, then removes the old executable
/// and itself. The path is quoted so that no character of it is read by the shell.
std::string ShellUpdateScript(std::string_view executablePath, long long processId);

/// The files the running version installed, from the bytes of its built-in list (GBK, CR LF).
/// Lines that are blank or not a safe relative path are left out: this list only removes files.
std::vector<std::string> ParsePreviousVersionList(std::string_view bytes);

struct UpdateInstallation
{
    std::string appDir;                     ///< the program folder (UTF-8)
    std::string runningExecutable;          ///< full path of the running program as started
    long long processId = 0;                ///< of the running program (for the shell script)
    std::vector<std::string> previousFiles; ///< what the running version installed
    std::string signature;                  ///< the package's detached signature (64 bytes)
    std::string publicKey;                  ///< the program's 32-byte verification key
    bool updateFolderExisted = false;       ///< the update folder was there before the download
    ReplacementStyle style = NativeReplacementStyle();
    /// Asked between the steps; true stops the installation, leaving the program folder as it was.
    std::function<bool()> cancelled;
    /// Moves the progress bar on by the given amount.
    std::function<void(int)> advance;
};

struct InstallOutcome
{
    bool completed = false;                   ///< false: cancelled, nothing changed
    std::vector<std::string> programsToStart; ///< full paths of the new programs
    std::string script;                       ///< full path of the written self-replacement script, or empty
};

/// Installs the package at PackageFileOf(appDir), in this order: verify its signature; open and check
/// the archive and its file list; unpack it into the update folder; put every listed file in place
/// beside the program (each first copied to a temporary name, then renamed, the replaced file kept
/// aside until all are in); only then remove the files of the previous version that the new one does
/// not replace; clear the update folder; write the self-replacement script. The user's own files are
/// never removed or replaced, whatever either list says; the running executable is left to the script.
///
/// Throws ombrix::Error with the reason when a step before the new files are all in place fails; the
/// program folder is then as it was before, the package deleted. Failures afterwards (an old file that
/// cannot be removed) are passed over.
InstallOutcome InstallPackage(const UpdateInstallation& installation);

/// Takes away what a failed or cancelled download left: the package and, when it is empty, the
/// update folder.
void DiscardDownload(const std::string& appDir, bool updateFolderExisted);

} // namespace ombrix
