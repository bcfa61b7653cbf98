// Program constants shared by the windows, the command line and the catalogue check.
#pragma once

namespace ombrix {

/// Must equal the first row of the catalogue's `options` table; shown by the about box.
inline constexpr const char* ProgramVersion = "2.10";

/// The maker's web address, shown in the title bar and on the task bar.
inline constexpr const char* MakerWebAddress = "www.nubivo.cn";

} // namespace ombrix
