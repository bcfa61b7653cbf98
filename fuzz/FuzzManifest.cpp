// Fuzz target: the update manifest. Any answer gives a manifest or an ombrix::Error; a manifest read
// always has a numeric version, an HTTP address and change lines that come back in its change text.
#include "Error.h"
#include "update/UpdateManifest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const ombrix::UpdateManifest manifest = ombrix::ParseManifest(body);
        if (manifest.packageUrl.empty() || ombrix::VersionValue(manifest.version) != manifest.versionValue)
            std::abort();
        std::size_t length = 0;
        for (const auto& line : manifest.changeLines)
            length += line.size() + 2;
        if (manifest.ChangeText().size() != length)
            std::abort();
        ombrix::IsNewerVersion(manifest.version, "2.10");
    } catch (const ombrix::Error&) {
    }
    return 0;
}
