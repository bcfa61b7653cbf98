// Lookup of the binary resources compiled into the program.
#pragma once

#include <span>
#include <string_view>

namespace ombrix {

/// The bytes of the embedded resource called `name`, or an empty span when there is none.
/// Defined in the generated resource library (ombrix_resources).
std::span<const unsigned char> FindResource(std::string_view name);

} // namespace ombrix
