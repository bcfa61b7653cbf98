// Fuzz target: field splitting in both blank modes, and that written fields read back unchanged.
#include "text/DelimitedFields.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void CheckRoundTrip(std::string_view line, char delimiter, ombrix::Blanks blanks)
{
    const std::vector<std::string> fields = ombrix::SplitFields(line, delimiter, blanks);
    if (ombrix::SplitFields(ombrix::JoinFields(fields, delimiter), delimiter, blanks) != fields)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip(line, '|', ombrix::Blanks::AreText);
    CheckRoundTrip(line, ',', ombrix::Blanks::Separate);
    return 0;
}
