// Fuzz target: a package's file list "update.ini" and the previous version's list. Every path read
// must be relative and stay inside the program folder.
#include "Error.h"
#include "update/UpdateInstaller.h"
#include "update/UpdatePackage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckInside(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos)
        std::abort();
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part(path.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            std::abort();
        start = end + 1;
    }
    if (ombrix::SafeRelativePath(path) != path) // checking again changes nothing
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        for (const std::string& path : ombrix::ParsePackageFileList(bytes))
            CheckInside(path);
    } catch (const ombrix::Error&) {
    }
    try {
        for (const std::string& path : ombrix::ParsePreviousVersionList(bytes))
            CheckInside(path);
    } catch (const ombrix::Error&) {
    }
    return 0;
}
