// The program's folders: the profile folder and the delivered pictures.
#pragma once

#include <string>

namespace ombrix {

/// The per-user folder: `appDataFolder` + "nubivo/Nimbeo/", with exactly one separator between them.
std::string ProfileDirFrom(const std::string& appDataFolder);

/// Installs the pictures delivered by an update: when `appDir`/res does not exist, copies the tree
/// `appDir`/update/res into a sibling folder, renames that to res once complete and removes
/// `appDir`/update. Without a delivery res is created empty; nothing is done
/// when res exists.
/// Failures are swallowed: the pictures are a convenience and must never stop the program.
void InstallDeliveredPictures(const std::string& appDir);

} // namespace ombrix
