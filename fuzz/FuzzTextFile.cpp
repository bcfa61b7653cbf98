// Fuzz target: bytes to lines. Any input gives lines or ombrix::Error, and lines that were read
// are written back in the same encoding and read again unchanged.
#include "Error.h"
#include "text/TextFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ombrix::TextFile file;
    try {
        file = ombrix::ParseTextFile(bytes);
    } catch (const ombrix::Error&) {
        return 0;
    }
    // A successful read must be storable as it is: otherwise a save would fail or lose text.
    const ombrix::TextFile again = ombrix::ParseTextFile(ombrix::SerializeTextFile(file));
    if (again.lines != file.lines || again.encoding != file.encoding || again.hasByteOrderMark != file.hasByteOrderMark)
        std::abort();
    return 0;
}
