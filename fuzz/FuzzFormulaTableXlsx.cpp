// Fuzz target: an imported formula table as an xlsx workbook (ReadXlsxRows, then CheckFormulaTable).
// Random bytes rarely make a zip archive, so the input gives the parts of a workbook instead, separated
// by a line "----": the worksheet, the shared strings, the workbook and its relations. Parts left out
// take the form a spreadsheet program writes. An input beginning with "PK" is taken as the whole file.
// Any input gives rows or ombrix::Error; an accepted row has a positive intensity.
#include "Error.h"
#include "maintenance/FormulaTable.h"

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const DefaultWorkbook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char* const DefaultRelations =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";

std::vector<std::string> Parts(std::string_view input)
{
    std::vector<std::string> parts;
    constexpr std::string_view separator = "\n----\n";
    while (parts.size() < 3) {
        const std::size_t at = input.find(separator);
        if (at == std::string_view::npos)
            break;
        parts.emplace_back(input.substr(0, at));
        input.remove_prefix(at + separator.size());
    }
    parts.emplace_back(input);
    return parts;
}

/// Writes the workbook with the given parts to `path`; false when libzip refuses.
bool WriteWorkbook(const std::string& path, const std::vector<std::string>& parts)
{
    const std::string sheet = parts[0];
    const std::string shared = parts.size() > 1 ? parts[1] : std::string();
    const std::string workbook = parts.size() > 2 ? parts[2] : DefaultWorkbook;
    const std::string relations = parts.size() > 3 ? parts[3] : DefaultRelations;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    const auto add = [archive](const char* name, const std::string& bytes) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source)
            return false;
        if (zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            return false;
        }
        return true;
    };
    bool ok = add("xl/worksheets/sheet1.xml", sheet) && add("xl/workbook.xml", workbook) &&
              add("xl/_rels/workbook.xml.rels", relations);
    if (ok && parts.size() > 1)
        ok = add("xl/sharedStrings.xml", shared);
    if (!ok) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

const std::string& ScratchPath()
{
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder && *folder ? folder : "/tmp") + "/fuzz_formulatablexlsx." + std::to_string(getpid()) +
               ".xlsx";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ombrix;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string& path = ScratchPath();
    if (input.starts_with("PK")) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(input.data(), static_cast<std::streamsize>(size));
    } else if (!WriteWorkbook(path, Parts(input))) {
        std::remove(path.c_str());
        return 0;
    }
    try {
        const FormulaTable table = CheckFormulaTable(ReadXlsxRows(path));
        for (const FormulaTableRow& row : table.rows)
            if (row.Accepted())
                Check(row.lsHaAt2And10 > 0.0);
    } catch (const Error&) {
    }
    std::remove(path.c_str());
    return 0;
}
