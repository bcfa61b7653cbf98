// Fuzz target: a custom pipe file's sections turned into materials and run through the diameter and
// slope searches. Any input gives a material or ombrix::Error; the searches never throw or crash.
#include "Error.h"
#include "hydraulics/CataloguePipeCatalogue.h"
#include "hydraulics/PipeSearch.h"
#include "text/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const ombrix::IniFile ini = ombrix::IniFile::Parse(bytes);
        for (const std::string& section : ini.Sections()) {
            ombrix::PipeMaterialData base;
            base.name = section;
            base.category = ombrix::PlasticPipeCategory;
            const ombrix::PipeMaterialData material = ombrix::MaterialFromCustomSection(ini, section, base);
            for (const bool byInner : {false, true}) {
                ombrix::FindPipeForFlow(material, byInner, 0.01, 1.0, 10.0);
                ombrix::PipeForDiameter(material, byInner, 100.0, 0.8, 5.0);
                ombrix::MinSlopeForDiameter(material, byInner, 100.0, 0.01, 1.0);
            }
        }
    } catch (const ombrix::Error&) {
    }
    return 0;
}
