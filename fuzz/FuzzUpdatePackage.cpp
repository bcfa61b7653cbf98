// Fuzz target: an update package archive. Any bytes are refused with an ombrix::Error or opened; an
// opened package unpacks only inside the folder it is given.
#include "Error.h"
#include "storage/AtomicFile.h"
#include "update/UpdatePackage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    static const fs::path work = fs::temp_directory_path() / ("ombrix-fuzz-package-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string zip = ombrix::PathToUtf8(work / "p.zip");
    const fs::path target = work / "out";
    ombrix::WriteFileAtomically(zip, std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const ombrix::UpdatePackage package = ombrix::UpdatePackage::Open(zip, 1 << 20);
        std::vector<std::string> created;
        try {
            package.UnpackInto(ombrix::PathToUtf8(target), created);
        } catch (const ombrix::Error&) {
        }
        const std::string inside = ombrix::PathToUtf8(target);
        for (const std::string& path : created)
            if (path.compare(0, inside.size(), inside) != 0)
                std::abort();
        for (const auto& entry : fs::recursive_directory_iterator(work))
            if (fs::is_symlink(entry.symlink_status()))
                std::abort();
    } catch (const ombrix::Error&) {
    }
    std::error_code ec;
    fs::remove_all(target, ec);
    return 0;
}
