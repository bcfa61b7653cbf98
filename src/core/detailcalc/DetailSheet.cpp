// The columns of the calculation sheet and the display of its cells.
#include "detailcalc/DetailSheet.h"

#include "detailcalc/SegmentTable.h"

#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <cmath>

namespace ombrix {

const std::array<DetailSheetColumn, DetailSheetColumnCount>& DetailSheetColumns()
{
    // The headings and number formats of the workbook template's heading row and row fragment.
    static const std::array<DetailSheetColumn, DetailSheetColumnCount> columns = {{
        {"设计管段\n编号", -1, false},
        {"管长L\n（米）", 2, false},
        {"本段汇水面积（公顷）", 4, false},
        {"转输汇水面积（公顷）", 3, false},
        {"重现期（年）", 1, false},
        {"汇流时间t=t1+t2\n（分钟）", 3, false},
        {"管内流动时间t2=L/V\n（分钟）", 3, false},
        {"暴雨强度（升/秒·公顷）", 2, false},
        {"综合径流系数Ψ", 3, false},
        {"平均径流系数Ψ", 3, false},
        {"单位面积\n径流量q\n（升/秒·公顷）", 2, false},
        {"附加流量\n（升·秒）", 2, false},
        {"设计流量Q\n（升·秒）", 2, false},
        {"管道材质", -1, true},
        {"设计管径", -1, false},
        {"计算管内径D\n（毫米）", 1, false},
        {"管道坡度I\n（‰）", 1, false},
        {"计算流速V\n（米/秒）", 2, false},
        {"排水能力Q'\n（升/秒）", 3, false},
        {"管道坡降I*L\n（m）", 3, false},
    }};
    return columns;
}

DetailSheetCell FormatDetailSheetCell(int column, std::string_view text)
{
    const int decimals = column >= 0 && column < DetailSheetColumnCount
                             ? DetailSheetColumns()[static_cast<std::size_t>(column)].decimals
                             : -1;
    if (decimals < 0)
        return {std::string(text), false};
    const std::optional<double> value = ParseNumber(text);
    if (!value || !std::isfinite(*value))
        return {std::string(text), false};
    // Rounded on the magnitude, so that a negative value rounds as its positive counterpart does.
    const std::string magnitude = FormatDecimals(decimals, std::fabs(*value));
    if (*value < 0 && magnitude.find_first_not_of("0.") != std::string::npos)
        return {"(" + magnitude + ")", true};
    return {magnitude, false};
}

DetailSheet DetailSheetOf(const SegmentTable& table)
{
    static_assert(SegmentColumnCount == DetailSheetColumnCount);
    const SegmentSheet segments = SheetOf(table);
    DetailSheet sheet;
    sheet.rows.assign(segments.rows.begin(), segments.rows.end());
    sheet.totalLength = segments.totals.totalLength;
    sheet.totalArea = segments.totals.totalArea;
    return sheet;
}

std::string DetailSheetRegion(const DetailSheet& sheet)
{
    return sheet.province + "-" + sheet.city;
}

std::string SafeFileName(std::string_view name)
{
    std::string result;
    result.reserve(name.size());
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool forbidden =
            byte < 0x20 || byte == 0x7F || std::string_view("\\/:*?\"<>|").find(ch) != std::string_view::npos;
        result += forbidden ? '_' : ch;
    }
    return result;
}

std::string DetailSheetFileName(std::string_view province, std::string_view city, std::string_view extension)
{
    return SafeFileName(std::string(province) + "-" + std::string(city) + " 室外详算结果" + std::string(extension));
}

} // namespace ombrix
