// Fuzz target: the INI reader and writer. Any input gives a file or ombrix::Error; on a file that
// was read, every listed key can be read, and a value that was written reads back as written.
#include "Error.h"
#include "text/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        ombrix::IniFile ini = ombrix::IniFile::Parse(bytes);
        for (const std::string& section : ini.Sections()) {
            for (const std::string& key : ini.Keys(section))
                ini.ReadString(section, key, "");
            try {
                ini.WriteString(section, "fuzz", "值 1");
            } catch (const ombrix::Error&) {
                continue; // a name that cannot be written back (it holds "]")
            }
            if (ini.ReadString(section, "fuzz", "") != "值 1")
                std::abort();
            ini.EraseKey(section, "fuzz");
            if (ini.ReadString(section, "fuzz", "<none>") != "<none>")
                std::abort();
        }
        ini.WriteInteger("OMBRIX", "n", -12);
        if (ini.ReadInteger("OMBRIX", "n", 0) != -12)
            std::abort();
        ini.EraseSection("OMBRIX");
        if (!ini.Keys("OMBRIX").empty())
            std::abort();
    } catch (const ombrix::Error&) {
    }
    return 0;
}
