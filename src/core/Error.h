// The one exception type of the core: carries the message text the user is shown.
#pragma once

#include <stdexcept>
#include <string>

namespace ombrix {

/// A failure with a user-facing message (UTF-8). Handlers show "出错：" + what().
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace ombrix
