// The segment table of the outdoor detailed calculation: twenty columns of cell texts, one row per pipe
// segment, and the row operations of its editing dialog and context menu.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// The columns of the segment table, in display order.
enum class SegmentColumn : int {
    Number = 0,                ///< 管段编号 "1-2", positional
    Length = 1,                ///< 管段长度m, 2 decimals
    OwnArea = 2,               ///< 本段面积ha, 4 decimals
    TransferredArea = 3,       ///< 转输面积ha, 4 decimals (computed)
    ReturnPeriod = 4,          ///< 重现期Y, 1 decimal
    ConcentrationTime = 5,     ///< 汇流时间min, 3 decimals (computed)
    FlowTime = 6,              ///< 管内时间min, 3 decimals (computed)
    Intensity = 7,             ///< 暴雨强度L/s.ha, 2 decimals (computed)
    RunoffCoefficient = 8,     ///< 径流系数, 3 decimals
    MeanRunoffCoefficient = 9, ///< 平均径流系数, 3 decimals (computed)
    UnitFlow = 10,             ///< 单位流量L/s.ha, 2 decimals (computed)
    AdditionalFlow = 11,       ///< 附加流量L/s, 2 decimals
    DesignFlow = 12,           ///< 设计流量L/s, 2 decimals (computed)
    Material = 13,             ///< 管道材质, text
    DesignDiameter = 14,       ///< 设计管径: prefix + nominal diameter
    CalcDiameter = 15,         ///< 计算内径mm, general format
    Slope = 16,                ///< 管道坡度‰, 1 decimal
    Velocity = 17,             ///< 流速m/s, 2 decimals (computed)
    Capacity = 18,             ///< 排水能力L/s, 3 decimals (computed)
    Fall = 19,                 ///< 管道坡降m, 3 decimals (computed)
};

inline constexpr int SegmentColumnCount = 20;

/// The column titles as the table's title row, the data file and the report show them.
const std::array<const char*, SegmentColumnCount>& SegmentColumnTitles();

/// The title of one column.
const char* SegmentColumnTitle(SegmentColumn column);

/// One row of cell texts, indexed by SegmentColumn.
using SegmentRow = std::array<std::string, SegmentColumnCount>;

/// The segment number of data row `row` (0-based): "1-2" for the first row.
std::string SegmentNumber(int row);

/// What the dialog delivers for one segment, already read as numbers.
struct SegmentEntry
{
    double length = 0.0;            ///< as typed, in the unit below
    bool lengthInKm = false;        ///< "km": multiplied by 1000
    double area = 0.0;              ///< as typed, in the unit below
    bool areaInSquareMetres = true; ///< "m2": divided by 10000 (else "ha")
    double returnPeriod = 0.0;      ///< years
    double runoffCoefficient = 0.0;
    double slope = 0.0;          ///< ‰
    double additionalFlow = 0.0; ///< L/s
    std::string material;
    /// Modify only: whether the diameter cells are written at all, and the chosen item's text and
    /// inner diameter (both empty when no diameter is chosen: the cells are emptied).
    bool writesDiameter = false;
    std::string diameterText;
    std::string innerDiameterText;
};

/// The dialog's fields, in the order they are read and checked.
enum class SegmentEntryField { Length, Area, ReturnPeriod, RunoffCoefficient, Slope, AdditionalFlow };

/// The label a field's error names ("[管段长度]" …).
const char* SegmentEntryFieldLabel(SegmentEntryField field);

/// The texts of the dialog's number fields.
struct SegmentEntryTexts
{
    std::string length;
    std::string area;
    std::string returnPeriod;
    std::string runoffCoefficient;
    std::string slope;
    std::string additionalFlow;
};

/// The result of reading the dialog: the numbers, or the first field that does not read with the
/// balloon text "出错：" + label + "数值有误，请检查！". `normalized` holds every field that read, rewritten
/// in the general number format (the dialog puts these texts back), up to the failing one.
struct SegmentEntryReading
{
    std::optional<SegmentEntryField> failedField;
    std::string message;
    SegmentEntryTexts normalized;
};

/// Reads the number fields in the order length, area, return period, runoff coefficient, slope and
/// additional flow into `entry`; stops at the first that is not a number. Length, area and return period
/// must not be negative and the return period must be above 0 (a logarithm is taken of it).
SegmentEntryReading ReadSegmentEntry(const SegmentEntryTexts& texts, SegmentEntry& entry);

/// Totals of a computed table, as the panel's two fields show them.
struct SegmentTotals
{
    std::string totalLength; ///< m, 2 decimals; empty until a calculation
    std::string totalArea;   ///< ha, 4 decimals; empty until a calculation

    bool operator==(const SegmentTotals& other) const = default;
};

/// The table. Its cell texts are the only store of the segment data: every number is the text shown,
/// already rounded, and the calculation reads these texts back. There is always at least one row; a
/// table whose only row has a blank number cell is empty (no data).
class SegmentTable
{
public:
    SegmentTable();

    /// Rows including the blank row of an empty table.
    int RowCount() const { return static_cast<int>(rows_.size()); }
    /// True when the table holds one row whose number cell is blank.
    bool IsEmpty() const;
    /// Rows holding data: 0 for an empty table, else RowCount().
    int DataRowCount() const { return IsEmpty() ? 0 : RowCount(); }

    const SegmentRow& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    const std::vector<SegmentRow>& Rows() const { return rows_; }
    const std::string& Cell(int row, SegmentColumn column) const;
    void SetCell(int row, SegmentColumn column, std::string text);

    /// Replaces every row (a load). At least one row is kept: an empty list gives the empty table.
    void SetRows(std::vector<SegmentRow> rows);
    /// Sets the row count: new rows are blank, rows beyond the count are dropped (at least one stays).
    void SetRowCount(int rows);

    const SegmentTotals& Totals() const { return totals_; }
    void SetTotals(SegmentTotals totals) { totals_ = std::move(totals); }

    /// "添加": appends a row unless the last row's number cell is blank (the first add fills the blank
    /// row of an empty table), empties it, renumbers, writes the entry. Returns the row written.
    int Add(const SegmentEntry& entry);
    /// "插入": appends a row, moves rows `row` … last one down (all columns but the number), empties
    /// `row`, renumbers and writes the entry there. Returns false (nothing changed) when `row` is not a
    /// data row.
    bool Insert(int row, const SegmentEntry& entry);
    /// "修改": empties `row` (computed cells included), renumbers and writes the entry. Returns false
    /// (nothing changed) when `row` is not a data row.
    bool Modify(int row, const SegmentEntry& entry);
    /// Moves every row below `row` up by one (all columns but the number) and drops the last row; the
    /// only data row leaves the empty table. False (nothing changed) when `row` is not a data row.
    bool Delete(int row);
    /// Swaps `row` with the row above (all columns but the number). False for the first row.
    bool MoveUp(int row);
    /// Swaps `row` with the row below. False for the last row.
    bool MoveDown(int row);
    /// The empty table: one blank row, no totals.
    void Clear();
    /// Writes "1-2", "2-3" … into the number cells of all rows.
    void Renumber();

    bool operator==(const SegmentTable& other) const = default;

private:
    bool IsDataRow(int row) const { return !IsEmpty() && row >= 0 && row < RowCount(); }
    void WriteEntry(int row, const SegmentEntry& entry);
    static void CopyDataCells(const SegmentRow& from, SegmentRow& to);

    std::vector<SegmentRow> rows_;
    SegmentTotals totals_;
};

/// What a report of the table needs: the titles, the rows of twenty cell texts, and the totals.
struct SegmentSheet
{
    std::array<std::string, SegmentColumnCount> titles;
    std::vector<SegmentRow> rows; ///< data rows only (none for an empty table)
    SegmentTotals totals;
};

/// The table as a sheet for reports and exports.
SegmentSheet SheetOf(const SegmentTable& table);

} // namespace ombrix
