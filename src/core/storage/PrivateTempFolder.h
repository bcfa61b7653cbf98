// A fresh folder in the system's temporary folder that only this user can enter, removed with its content.
#pragma once

#include <filesystem>

namespace ombrix {

/// Creates a new, empty folder under a unique name in the system's temporary folder (exclusively: an
/// existing folder is never reused), readable only by the current user. The folder and everything in it
/// are removed when the object is destroyed, whether the work in it succeeded or not.
class PrivateTempFolder
{
public:
    /// Throws ombrix::Error when no folder can be created.
    PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
    ~PrivateTempFolder();

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace ombrix
