// The build's update verification key.
#include "update/UpdateKey.h"

#include "update/PackageSignature.h"

namespace ombrix {

std::string ShippedUpdatePublicKey()
{
    return HexDecode(OMBRIX_UPDATE_PUBLIC_KEY);
}

} // namespace ombrix
