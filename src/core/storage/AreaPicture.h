// Finding the picture of the area in which a city's formulas apply, in the res folder beside the program.
#pragma once

#include <optional>
#include <string>

namespace ombrix {

/// The first existing file, for each extension in the order ".jpg", ".png", ".gif", ".bmp", of
/// `appDir`/res/<province><ext>, then `appDir`/res/<province>-<city><ext>. So a province picture wins over a
/// city picture of the same extension, and any ".jpg" over any ".png". A name that could lead out of the
/// res folder (a separator, "..") finds nothing.
std::optional<std::string> FindAreaPicture(const std::string& appDir, const std::string& province,
                                           const std::string& city);

} // namespace ombrix
