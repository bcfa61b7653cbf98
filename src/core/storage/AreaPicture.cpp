// The area picture search.
#include "storage/AreaPicture.h"

#include "storage/AtomicFile.h"

#include <filesystem>
#include <system_error>

namespace ombrix {

namespace {

bool UsableName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find(':') == std::string::npos && name != "." && name != "..";
}

} // namespace

std::optional<std::string> FindAreaPicture(const std::string& appDir, const std::string& province,
                                           const std::string& city)
{
    if (!UsableName(province))
        return std::nullopt;
    const std::filesystem::path res = PathFromUtf8(appDir) / "res";
    const bool cityUsable = UsableName(city) || city.empty();
    for (const char* extension : {".jpg", ".png", ".gif", ".bmp"}) {
        std::error_code ec;
        const std::filesystem::path provincePicture = res / PathFromUtf8(province + extension);
        if (std::filesystem::is_regular_file(provincePicture, ec))
            return PathToUtf8(provincePicture);
        if (!cityUsable)
            continue;
        const std::filesystem::path cityPicture = res / PathFromUtf8(province + "-" + city + extension);
        if (std::filesystem::is_regular_file(cityPicture, ec))
            return PathToUtf8(cityPicture);
    }
    return std::nullopt;
}

} // namespace ombrix
