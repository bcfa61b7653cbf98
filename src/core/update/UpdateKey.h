// The public key that update packages are verified with, fixed when the program is built.
#pragma once

#include <string>

namespace ombrix {

/// The 32 bytes of the program's Ed25519 verification key.
std::string ShippedUpdatePublicKey();

} // namespace ombrix
