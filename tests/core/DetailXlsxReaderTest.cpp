// Exported workbooks read back by an independent reader (openpyxl): values in the right cells with the
// sheet's number formats, shared strings in table order, print area and merged title rows intact, no
// warning.
#include "DetailSheetFixtures.h"
#include "ScratchFolder.h"

#include "detailcalc/DetailXlsx.h"
#include "storage/AtomicFile.h"
#include "storage/Resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ombrix {
namespace {

using test::ScratchFolder;

/// A JSON string literal of a UTF-8 text.
std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

/// The text a reader must find: the characters XML 1.0 cannot carry are left out of the workbook.
std::string Readable(std::string_view text)
{
    std::string out;
    for (const char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\t' || ch == '\n')
            out += ch;
    return out;
}

/// The number format of each column as a reader reports it (null for the text columns).
const char* const ColumnFormats[DetailSheetColumnCount] = {
    nullptr,
    "0.00_);[Red]\\\\(0.00\\\\)",
    "0.0000_);[Red]\\\\(0.0000\\\\)",
    "0.000_);[Red]\\\\(0.000\\\\)",
    "0.0_);[Red]\\\\(0.0\\\\)",
    "0.000_);[Red]\\\\(0.000\\\\)",
    "0.000_);[Red]\\\\(0.000\\\\)",
    "0.00_);[Red]\\\\(0.00\\\\)",
    "0.000_);[Red]\\\\(0.000\\\\)",
    "0.000_);[Red]\\\\(0.000\\\\)",
    "0.00_);[Red]\\\\(0.00\\\\)",
    "0.00_);[Red]\\\\(0.00\\\\)",
    "0.00_);[Red]\\\\(0.00\\\\)",
    nullptr,
    nullptr,
    "0.0_);[Red]\\\\(0.0\\\\)",
    "0.0_);[Red]\\\\(0.0\\\\)",
    "0.00_);[Red]\\\\(0.00\\\\)",
    "0.000_);[Red]\\\\(0.000\\\\)",
    "0.000_);[Red]\\\\(0.000\\\\)",
};

std::string Expectations(const DetailSheet& sheet)
{
    std::string json = "{\"title\": \"排水管道计算表\", \"headings\": [";
    for (int c = 0; c < DetailSheetColumnCount; ++c)
        json += (c ? ", " : "") + JsonString(DetailSheetColumns()[static_cast<std::size_t>(c)].heading);
    json += "], \"formats\": [";
    for (int c = 0; c < DetailSheetColumnCount; ++c)
        json += std::string(c ? ", " : "") + (ColumnFormats[c] ? "\"" + std::string(ColumnFormats[c]) + "\"" : "null");
    json += "], \"rows\": [";
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        json += r ? ", [" : "[";
        for (int c = 0; c < DetailSheetColumnCount; ++c)
            json += (c ? ", " : "") + JsonString(Readable(sheet.rows[r][static_cast<std::size_t>(c)]));
        json += "]";
    }
    json += "], \"region\": " + JsonString(DetailSheetRegion(sheet)) +
            ", \"material\": " + JsonString(sheet.defaultMaterial) + ", \"period\": \"" +
            (sheet.returnPeriod == 3 ? "3" : "5") + "\", \"formula\": " + JsonString(sheet.formula) + "}";
    return json;
}

/// `text` as one word of a POSIX shell command.
std::string ShellWord(std::string_view text)
{
    std::string out = "'";
    for (const char ch : text)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

/// Runs the reader on the exported workbook; returns its verdict and what it printed.
int ReadBack(const DetailSheet& sheet, const ScratchFolder& folder, const std::string& name, std::string& output)
{
    const std::string workbook = folder.File(name);
    ExportDetailXlsx(sheet, workbook, FindResource(CalcbookResource));
    WriteFileAtomically(folder.File("expected.json"), Expectations(sheet));
    const std::string command = ShellWord(OMBRIX_PYTHON3) + " " +
                                ShellWord(OMBRIX_READERS_DIR "/check_detail_xlsx.py") + " " + ShellWord(workbook) +
                                " " + ShellWord(folder.File("expected.json")) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    return ::pclose(pipe);
}

TEST(DetailXlsxReaderTest, AnIndependentReaderFindsTheTableAsShown)
{
    ASSERT_NE(std::string(OMBRIX_PYTHON3), "") << "python3 with python3-openpyxl is needed (tools/setup.sh)";
    struct Case
    {
        const char* label;
        DetailSheet sheet;
    };
    DetailSheet withTexts = test::ThreeSegmentSheet();
    withTexts.rows[0][16] = "约3";
    const Case cases[] = {
        {"three segments: escaping, a blank cell, a control character, a negative", test::ThreeSegmentSheet()},
        {"a text in a number column", withTexts},
        {"a long line", test::GeneratedSheet(250)},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        std::string output;
        EXPECT_EQ(ReadBack(c.sheet, folder, "广东-广州 室外详算结果 & 'x'.xlsx", output), 0) << c.label << "\n"
                                                                                             << output;
    }
}

} // namespace
} // namespace ombrix
