// What this build carries for its updates: the key packages are verified with, the list of its own files.
#pragma once

#include <string>
#include <vector>

namespace ombrix {

/// The 32 bytes of the program's Ed25519 verification key.
std::string ShippedUpdatePublicKey();

/// The built-in list of the files this build installs (the resource "UPDATEINI").
std::vector<std::string> PreviousVersionFiles();

} // namespace ombrix
