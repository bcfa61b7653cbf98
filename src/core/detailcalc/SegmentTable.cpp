// The segment table: titles, the dialog's entry, and the row operations.
#include "detailcalc/SegmentTable.h"

#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <utility>

namespace ombrix {

namespace {

constexpr std::array<const char*, SegmentColumnCount> Titles = {
    "管段编号",       "管段长度m",  "本段面积ha",   "转输面积ha",     "重现期Y",     "汇流时间min", "管内时间min",
    "暴雨强度L/s.ha", "径流系数",   "平均径流系数", "单位流量L/s.ha", "附加流量L/s", "设计流量L/s", "管道材质",
    "设计管径",       "计算内径mm", "管道坡度‰",    "流速m/s",        "排水能力L/s", "管道坡降m",
};

std::size_t Index(SegmentColumn column)
{
    return static_cast<std::size_t>(column);
}

} // namespace

const std::array<const char*, SegmentColumnCount>& SegmentColumnTitles()
{
    return Titles;
}

const char* SegmentColumnTitle(SegmentColumn column)
{
    return Titles[Index(column)];
}

std::string SegmentNumber(int row)
{
    return std::to_string(row + 1) + "-" + std::to_string(row + 2);
}

const char* SegmentEntryFieldLabel(SegmentEntryField field)
{
    switch (field) {
    case SegmentEntryField::Length:
        return "[管段长度]";
    case SegmentEntryField::Area:
        return "[汇水面积]";
    case SegmentEntryField::ReturnPeriod:
        return "[重现期]";
    case SegmentEntryField::RunoffCoefficient:
        return "[径流系数]";
    case SegmentEntryField::Slope:
        return "[管段坡度]";
    case SegmentEntryField::AdditionalFlow:
        return "[附加流量]";
    }
    return "";
}

SegmentEntryReading ReadSegmentEntry(const SegmentEntryTexts& texts, SegmentEntry& entry)
{
    SegmentEntryReading reading;
    struct Field
    {
        SegmentEntryField field;
        const std::string& text;
        double& value;
        std::string& normalized;
        bool nonNegative;
    } fields[] = {
        {SegmentEntryField::Length, texts.length, entry.length, reading.normalized.length, true},
        {SegmentEntryField::Area, texts.area, entry.area, reading.normalized.area, true},
        {SegmentEntryField::ReturnPeriod, texts.returnPeriod, entry.returnPeriod, reading.normalized.returnPeriod,
         true},
        {SegmentEntryField::RunoffCoefficient, texts.runoffCoefficient, entry.runoffCoefficient,
         reading.normalized.runoffCoefficient, true},
        {SegmentEntryField::Slope, texts.slope, entry.slope, reading.normalized.slope, false},
        {SegmentEntryField::AdditionalFlow, texts.additionalFlow, entry.additionalFlow,
         reading.normalized.additionalFlow, false},
    };
    for (Field& field : fields) {
        std::optional<double> value = ParseNumber(field.text);
        // The return period goes into lg P: zero has none. The filtered fields cannot take a sign when
        // typed; a pasted one is refused as well, as a negative length or area would size pipes wrongly.
        if (value && field.nonNegative && *value < 0.0)
            value.reset();
        if (value && field.field == SegmentEntryField::ReturnPeriod && *value <= 0.0)
            value.reset();
        if (!value) {
            reading.failedField = field.field;
            reading.message = std::string("出错：") + SegmentEntryFieldLabel(field.field) + "数值有误，请检查！";
            return reading;
        }
        field.value = *value;
        field.normalized = FormatGeneral(*value);
    }
    return reading;
}

SegmentTable::SegmentTable() : rows_(1) {}

bool SegmentTable::IsEmpty() const
{
    return rows_.size() == 1 && Trim(rows_.front()[0]).empty();
}

const std::string& SegmentTable::Cell(int row, SegmentColumn column) const
{
    return rows_.at(static_cast<std::size_t>(row))[Index(column)];
}

void SegmentTable::SetCell(int row, SegmentColumn column, std::string text)
{
    rows_.at(static_cast<std::size_t>(row))[Index(column)] = std::move(text);
}

void SegmentTable::SetRows(std::vector<SegmentRow> rows)
{
    rows_ = std::move(rows);
    if (rows_.empty())
        rows_.resize(1);
}

void SegmentTable::SetRowCount(int rows)
{
    rows_.resize(static_cast<std::size_t>(rows < 1 ? 1 : rows));
}

void SegmentTable::CopyDataCells(const SegmentRow& from, SegmentRow& to)
{
    for (std::size_t column = 1; column < from.size(); ++column)
        to[column] = from[column];
}

void SegmentTable::WriteEntry(int row, const SegmentEntry& entry)
{
    SegmentRow& cells = rows_.at(static_cast<std::size_t>(row));
    const std::string number = cells[0];
    cells = SegmentRow{};
    cells[0] = number;
    cells[Index(SegmentColumn::Length)] = FormatDecimals(2, entry.lengthInKm ? entry.length * 1000.0 : entry.length);
    cells[Index(SegmentColumn::OwnArea)] =
        FormatDecimals(4, entry.areaInSquareMetres ? entry.area / 10000.0 : entry.area);
    cells[Index(SegmentColumn::ReturnPeriod)] = FormatDecimals(1, entry.returnPeriod);
    cells[Index(SegmentColumn::RunoffCoefficient)] = FormatDecimals(3, entry.runoffCoefficient);
    cells[Index(SegmentColumn::AdditionalFlow)] = FormatDecimals(2, entry.additionalFlow);
    cells[Index(SegmentColumn::Material)] = entry.material;
    if (entry.writesDiameter) {
        cells[Index(SegmentColumn::DesignDiameter)] = entry.diameterText;
        cells[Index(SegmentColumn::CalcDiameter)] = entry.innerDiameterText;
    }
    cells[Index(SegmentColumn::Slope)] = FormatDecimals(1, entry.slope);
}

int SegmentTable::Add(const SegmentEntry& entry)
{
    if (!rows_.back()[0].empty())
        rows_.emplace_back();
    const int row = RowCount() - 1;
    rows_.back() = SegmentRow{};
    Renumber();
    WriteEntry(row, entry);
    return row;
}

bool SegmentTable::Insert(int row, const SegmentEntry& entry)
{
    if (!IsDataRow(row))
        return false;
    rows_.emplace_back();
    // From the bottom up, so that no row is overwritten before it has moved.
    for (int r = RowCount() - 1; r > row; --r)
        CopyDataCells(rows_[static_cast<std::size_t>(r - 1)], rows_[static_cast<std::size_t>(r)]);
    rows_[static_cast<std::size_t>(row)] = SegmentRow{};
    Renumber();
    WriteEntry(row, entry);
    return true;
}

bool SegmentTable::Modify(int row, const SegmentEntry& entry)
{
    if (!IsDataRow(row))
        return false;
    rows_[static_cast<std::size_t>(row)] = SegmentRow{};
    Renumber();
    WriteEntry(row, entry);
    return true;
}

bool SegmentTable::Delete(int row)
{
    if (!IsDataRow(row))
        return false;
    if (RowCount() == 1) {
        rows_.front() = SegmentRow{};
        return true;
    }
    for (int r = row; r + 1 < RowCount(); ++r)
        CopyDataCells(rows_[static_cast<std::size_t>(r + 1)], rows_[static_cast<std::size_t>(r)]);
    rows_.pop_back();
    return true;
}

bool SegmentTable::MoveUp(int row)
{
    if (!IsDataRow(row) || row < 1)
        return false;
    SegmentRow& upper = rows_[static_cast<std::size_t>(row - 1)];
    SegmentRow& lower = rows_[static_cast<std::size_t>(row)];
    for (std::size_t column = 1; column < upper.size(); ++column)
        std::swap(upper[column], lower[column]);
    return true;
}

bool SegmentTable::MoveDown(int row)
{
    if (!IsDataRow(row) || row + 1 >= RowCount())
        return false;
    return MoveUp(row + 1);
}

void SegmentTable::Clear()
{
    rows_.assign(1, SegmentRow{});
    totals_ = {};
}

void SegmentTable::Renumber()
{
    for (int row = 0; row < RowCount(); ++row)
        rows_[static_cast<std::size_t>(row)][0] = SegmentNumber(row);
}

SegmentSheet SheetOf(const SegmentTable& table)
{
    SegmentSheet sheet;
    for (std::size_t column = 0; column < sheet.titles.size(); ++column)
        sheet.titles[column] = Titles[column];
    if (!table.IsEmpty())
        sheet.rows = table.Rows();
    sheet.totals = table.Totals();
    return sheet;
}

} // namespace ombrix
