// Filling the workbook template with the segment table.
#include "detailcalc/DetailXlsx.h"

#include "Error.h"
#include "detailcalc/XmlPlaceholders.h"
#include "storage/AtomicFile.h"
#include "storage/PrivateTempFolder.h"
#include "storage/ZipFolder.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"
#include "text/XmlText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

namespace ombrix {

namespace fs = std::filesystem;

namespace {

constexpr const char* SharedStringsPart = "xl/sharedStrings.xml";
constexpr const char* RowSharedStringsPart = "xl/Row_sharedStrings.xml";
constexpr const char* SheetPart = "xl/worksheets/sheet1.xml";
constexpr const char* RowSheetPart = "xl/worksheets/Row_sheet1.xml";
constexpr const char* WorkbookPart = "xl/workbook.xml";

/// Rows of the template above the table: the table's row r is sheet row r + 13.
constexpr long long FixedRows = 13;
/// Fixed shared strings of the template: the table's strings start at index 31.
constexpr long long FixedStrings = 31;

Error TemplateBroken(const std::string& reason)
{
    return Error("计算书模板已损坏：" + reason);
}

void AppendNumber(std::string& out, long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string ReadPart(const fs::path& folder, const char* part)
{
    const fs::path path = folder / part;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        throw TemplateBroken(std::string("缺少") + part);
    return ReadFileBytes(PathToUtf8(path));
}

void WritePart(const fs::path& folder, const char* part, const std::string& bytes)
{
    const fs::path path = folder / part;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw Error("无法写入临时文件“" + PathToUtf8(path) + "”（磁盘空间不足或没有写入权限）");
}

void RemovePart(const fs::path& folder, const char* part)
{
    std::error_code error;
    fs::remove(folder / part, error);
    if (error)
        throw Error("无法删除临时文件“" + PathToUtf8(folder / part) + "”：" + error.message());
}

/// Checks that each of the placeholders `required` (indices into the names) occurs exactly once.
void RequireOnce(const std::vector<TemplatePiece>& pieces, std::span<const std::string_view> names,
                 std::span<const int> required, const char* part)
{
    for (const int slot : required) {
        int count = 0;
        for (const TemplatePiece& piece : pieces)
            count += piece.slot == slot ? 1 : 0;
        if (count != 1)
            throw TemplateBroken(std::string(part) + "中的“<!--" + std::string(names[static_cast<std::size_t>(slot)]) +
                                 "-->”应出现一次");
    }
}

// ---------------------------------------------------------------------------------------------------
// A number cell's value

enum class CellKind { Blank, Number, Text };

/// Whether the text is written as a number exactly as it stands: an optional minus, digits, an optional
/// decimal part and an optional exponent (the lexical form every reader takes for a cell value).
bool IsPlainNumber(std::string_view text)
{
    std::size_t pos = 0;
    const auto digits = [&]() {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        return pos > start;
    };
    if (pos < text.size() && text[pos] == '-')
        ++pos;
    if (!digits())
        return false;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (!digits())
            return false;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        if (!digits())
            return false;
    }
    return pos == text.size();
}

struct CellValue
{
    CellKind kind = CellKind::Blank;
    std::string number; ///< the value text of a Number cell
};

CellValue ClassifyCell(std::string_view cell)
{
    const std::string_view trimmed = Trim(cell);
    if (trimmed.empty())
        return {};
    if (IsPlainNumber(trimmed))
        return {CellKind::Number, std::string(trimmed)};
    const std::optional<double> value = ParseNumber(trimmed);
    if (value && std::isfinite(*value))
        return {CellKind::Number, FormatGeneral(*value)};
    return {CellKind::Text, {}};
}

// ---------------------------------------------------------------------------------------------------
// The sheet's row fragment

/// Placeholders of the row fragment: the sheet row, the three shared-string indices, then the cells
/// "2" to "20" holding table columns 1 to 19.
constexpr int SlotRow = 0;
constexpr int SlotMaterialString = 1;
constexpr int SlotDiameterString = 2;
constexpr int SlotNumberString = 3;
constexpr int FirstCellSlot = 4;

const std::vector<std::string_view>& RowSheetNames()
{
    static const std::vector<std::string_view> names = {"id13+1",
                                                        "字符串编号30+1",
                                                        "字符串编号30+2",
                                                        "字符串编号30+3",
                                                        "2",
                                                        "3",
                                                        "4",
                                                        "5",
                                                        "6",
                                                        "7",
                                                        "8",
                                                        "9",
                                                        "10",
                                                        "11",
                                                        "12",
                                                        "13",
                                                        "16",
                                                        "17",
                                                        "18",
                                                        "19",
                                                        "20"};
    return names;
}

/// Table column of a cell placeholder ("2" holds column 1 …).
int CellColumn(std::string_view name)
{
    int k = 0;
    std::from_chars(name.data(), name.data() + name.size(), k);
    return k - 1;
}

struct RowOp
{
    enum class Kind { Literal, RowNumber, StringIndex, CellType, CellValue, CellText } kind;
    std::string text; ///< Literal
    int arg = 0;      ///< StringIndex: the offset in 3r + offset; Cell…: the table column
};

/// The row fragment as operations. A cell placeholder standing alone in a value element,
/// `<c …><v><!--k--></v></c>`, becomes a type marker in the cell's start tag and the whole value
/// element, so that a blank cell gets no value element and a text an inline string.
std::vector<RowOp> CompileRowFragment(std::string_view fragment)
{
    const std::vector<std::string_view>& names = RowSheetNames();
    const std::vector<TemplatePiece> pieces = SplitPlaceholders(fragment, names);
    std::vector<RowOp> ops;
    bool stripValueEnd = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const TemplatePiece& piece = pieces[i];
        if (piece.slot < 0) {
            std::string_view text = piece.text;
            if (stripValueEnd)
                text.remove_prefix(4); // "</v>"
            stripValueEnd = false;
            ops.push_back({RowOp::Kind::Literal, std::string(text), 0});
            continue;
        }
        switch (piece.slot) {
        case SlotRow:
            ops.push_back({RowOp::Kind::RowNumber, {}, 0});
            continue;
        case SlotMaterialString:
            ops.push_back({RowOp::Kind::StringIndex, {}, 28});
            continue;
        case SlotDiameterString:
            ops.push_back({RowOp::Kind::StringIndex, {}, 29});
            continue;
        case SlotNumberString:
            ops.push_back({RowOp::Kind::StringIndex, {}, 30});
            continue;
        default:
            break;
        }
        const int column = CellColumn(names[static_cast<std::size_t>(piece.slot)]);
        const bool afterValueStart = !ops.empty() && ops.back().kind == RowOp::Kind::Literal &&
                                     std::string_view(ops.back().text).ends_with("><v>");
        const bool beforeValueEnd =
            i + 1 < pieces.size() && pieces[i + 1].slot < 0 && std::string_view(pieces[i + 1].text).starts_with("</v>");
        if (afterValueStart && beforeValueEnd) {
            std::string& before = ops.back().text;
            before.resize(before.size() - 4); // "><v>" without its ">"
            ops.push_back({RowOp::Kind::CellType, {}, column});
            ops.push_back({RowOp::Kind::Literal, ">", 0});
            ops.push_back({RowOp::Kind::CellValue, {}, column});
            stripValueEnd = true;
        } else {
            ops.push_back({RowOp::Kind::CellText, {}, column});
        }
    }
    return ops;
}

void AppendSheetRow(std::string& out, const std::vector<RowOp>& ops, long long r, const DetailSheetRow& row)
{
    std::array<CellValue, DetailSheetColumnCount> cells;
    for (std::size_t column = 0; column < cells.size(); ++column)
        cells[column] = ClassifyCell(row[column]);
    for (const RowOp& op : ops) {
        switch (op.kind) {
        case RowOp::Kind::Literal:
            out += op.text;
            break;
        case RowOp::Kind::RowNumber:
            AppendNumber(out, r + FixedRows);
            break;
        case RowOp::Kind::StringIndex:
            AppendNumber(out, 3 * r + op.arg);
            break;
        case RowOp::Kind::CellType:
            if (cells[static_cast<std::size_t>(op.arg)].kind == CellKind::Text)
                out += " t=\"inlineStr\"";
            break;
        case RowOp::Kind::CellValue: {
            const CellValue& cell = cells[static_cast<std::size_t>(op.arg)];
            if (cell.kind == CellKind::Number) {
                out += "<v>";
                out += cell.number;
                out += "</v>";
            } else if (cell.kind == CellKind::Text) {
                out += "<is><t xml:space=\"preserve\">";
                AppendXmlText(out, row[static_cast<std::size_t>(op.arg)]);
                out += "</t></is>";
            }
            break;
        }
        case RowOp::Kind::CellText:
            AppendXmlText(out, row[static_cast<std::size_t>(op.arg)]);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The parts

void FillSharedStrings(const fs::path& work, const DetailSheet& sheet)
{
    static constexpr std::array<std::string_view, 6> names = {"字符串数量31+3", "重现期",   "暴雨强度公式",
                                                              "地区",           "默认管材", "Row_sharedStrings"};
    static constexpr std::array<std::string_view, 3> rowNames = {"管材", "管径", "编号"};
    static constexpr std::array<int, 3> rowColumns = {13, 14, 0};
    const std::vector<TemplatePiece> pieces = SplitPlaceholders(ReadPart(work, SharedStringsPart), names);
    const std::vector<TemplatePiece> rowPieces = SplitPlaceholders(ReadPart(work, RowSharedStringsPart), rowNames);
    static constexpr std::array<int, 1> required = {5};
    RequireOnce(pieces, names, required, SharedStringsPart);

    std::size_t rowSize = 0;
    for (const TemplatePiece& piece : rowPieces)
        rowSize += piece.text.size() + 16;
    std::string out;
    out.reserve(sheet.rows.size() * rowSize + 8192);
    for (const TemplatePiece& piece : pieces) {
        switch (piece.slot) {
        case -1:
            out += piece.text;
            break;
        case 0:
            AppendNumber(out, 3 * static_cast<long long>(sheet.rows.size()) + FixedStrings);
            break;
        case 1:
            AppendXmlText(out, FormatGeneral(sheet.returnPeriod));
            break;
        case 2:
            AppendXmlText(out, sheet.formula);
            break;
        case 3:
            AppendXmlText(out, DetailSheetRegion(sheet) + "   ");
            break;
        case 4:
            AppendXmlText(out, sheet.defaultMaterial);
            break;
        case 5:
            for (const DetailSheetRow& row : sheet.rows)
                for (const TemplatePiece& rowPiece : rowPieces) {
                    if (rowPiece.slot < 0)
                        out += rowPiece.text;
                    else
                        AppendXmlText(
                            out, row[static_cast<std::size_t>(rowColumns[static_cast<std::size_t>(rowPiece.slot)])]);
                }
            break;
        default:
            break;
        }
    }
    WritePart(work, SharedStringsPart, out);
    RemovePart(work, RowSharedStringsPart);
}

void FillSheet(const fs::path& work, const DetailSheet& sheet)
{
    static constexpr std::array<std::string_view, 2> names = {"Row_sheet1", "末行13+n"};
    const std::vector<TemplatePiece> pieces = SplitPlaceholders(ReadPart(work, SheetPart), names);
    const std::string fragment = ReadPart(work, RowSheetPart);
    const std::vector<RowOp> ops = CompileRowFragment(fragment);
    static constexpr std::array<int, 1> required = {0};
    RequireOnce(pieces, names, required, SheetPart);

    const long long n = static_cast<long long>(sheet.rows.size());
    std::string out;
    out.reserve(static_cast<std::size_t>(n) * (fragment.size() + 64) + 16384);
    for (const TemplatePiece& piece : pieces) {
        if (piece.slot < 0) {
            out += piece.text;
        } else if (piece.slot == 1) {
            AppendNumber(out, n + FixedRows);
        } else {
            for (long long r = 1; r <= n; ++r)
                AppendSheetRow(out, ops, r, sheet.rows[static_cast<std::size_t>(r - 1)]);
        }
    }
    WritePart(work, SheetPart, out);
    RemovePart(work, RowSheetPart);
}

void FillWorkbook(const fs::path& work, const DetailSheet& sheet)
{
    static constexpr std::array<std::string_view, 1> names = {"末行13+n"};
    const std::vector<TemplatePiece> pieces = SplitPlaceholders(ReadPart(work, WorkbookPart), names);
    std::string out;
    for (const TemplatePiece& piece : pieces) {
        if (piece.slot < 0)
            out += piece.text;
        else
            AppendNumber(out, static_cast<long long>(sheet.rows.size()) + FixedRows);
    }
    WritePart(work, WorkbookPart, out);
}

} // namespace

std::string BuildDetailXlsx(const DetailSheet& sheet, std::span<const unsigned char> workbookTemplate)
{
    if (sheet.rows.empty())
        throw Error(NoDetailResultMessage);
    if (workbookTemplate.empty())
        throw TemplateBroken("程序中没有计算书模板");
    const PrivateTempFolder work;
    UnpackZipToFolder(workbookTemplate, work.Path());
    FillSharedStrings(work.Path(), sheet);
    FillSheet(work.Path(), sheet);
    FillWorkbook(work.Path(), sheet);
    return PackFolderToZip(work.Path());
}

void ExportDetailXlsx(const DetailSheet& sheet, const std::string& target,
                      std::span<const unsigned char> workbookTemplate)
{
    WriteFileAtomically(target, BuildDetailXlsx(sheet, workbookTemplate));
}

} // namespace ombrix
