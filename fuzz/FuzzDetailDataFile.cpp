// Fuzz target: the detailed-calculation data file. Any input gives a table or ombrix::Error; a table that
// was read saves and reads back cell for cell.
#include "Error.h"
#include "detailcalc/DetailDataFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ombrix::SegmentTable table;
    try {
        table = ombrix::ParseDetailData(bytes, ombrix::SegmentTable());
    } catch (const ombrix::Error&) {
        return 0;
    }
    std::string saved;
    try {
        saved = ombrix::SerializeDetailData(table);
    } catch (const ombrix::Error&) {
        return 0; // a cell GBK cannot hold (the file came in UTF-8 or UTF-16) is refused on saving
    }
    if (ombrix::ParseDetailData(saved, ombrix::SegmentTable()).Rows() != table.Rows())
        std::abort();
    return 0;
}
