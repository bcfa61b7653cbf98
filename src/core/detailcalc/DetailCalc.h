// The outdoor detailed calculation: one pass down a line of storm sewers in series, filling the computed
// columns of the segment table (初算 chooses diameters, 复算 keeps them).
#pragma once

#include "catalogue/CatalogueRows.h"
#include "catalogue/FormulaChoice.h"
#include "catalogue/FormulaObject.h"
#include "detailcalc/SegmentTable.h"
#include "hydraulics/AllData.h"
#include "hydraulics/PipeCatalogue.h"

#include <optional>
#include <span>
#include <string>

namespace ombrix {

/// The city's formulas the intensities come from, as the main window holds them.
struct SegmentFormulaSource
{
    std::span<TFormulaObject> formulas; ///< the city's formula list, in list order
    /// The city's automatic-choice row; none for a city without one and when the user asked for the
    /// main formula only (总公式优先).
    std::optional<AutoChoiceRow> autoChoice;
    TFormulaObject* listed = nullptr; ///< the formula picked in the list (used without an automatic row)
    TableLookupFunction lookup;       ///< tabulated intensities
};

/// The main window's inputs of the detailed mode.
struct DetailCalcSettings
{
    double t1 = 10.0;          ///< surface collection time of the first segment, minutes
    double defaultSlope = 3.0; ///< ‰, for segments whose slope cell is blank
    bool byInner = false;      ///< hydraulics with inner diameters (按内径计算)
    bool recalc = false;       ///< 复算: keep the design diameters; else 初算: choose them
    std::string province;
    std::string city;
};

/// How a run ended.
enum class DetailCalcStop {
    None,          ///< every segment computed (or the table was empty)
    BlankDiameter, ///< 复算 with a blank design diameter
    Capacity,      ///< no diameter found, diameter not in the list, or the pipe computation failed
    Other,         ///< any other failure; the message starts "出错："
};

struct DetailCalcOutcome
{
    DetailCalcStop stop = DetailCalcStop::None;
    int failedRow = -1;  ///< 0-based data row of the stop, -1 when there was none or it was before the rows
    std::string message; ///< the text of the error box (title "错误"), empty when nothing stopped the run
    /// The formula choice of the last segment computed: the formula the report names.
    FormulaChoiceResult lastChoice;
};

/// Computes the segment table in one pass from the first row to the last:
///
/// 1. totals: Σ length (2 decimals) and the last row's own + transferred area (4 decimals);
/// 2. transferred area of row r = transferred + own area of row r−1, read back from the cells;
/// 3. blank slopes get the default slope; fall = I·L/1000 m;
/// 4. mean runoff coefficient ψm(r) = (ψ·A + ψm(r−1)·At)/(A + At);
/// 5. per row, with t(1) = t1: q for P and t = t1 + Σ t2 of the rows above (GB 50014-2021 4.2.1, the
///    rational method Q = ψ·q·F), design flow Q + Qa, the pipe at full bore by Manning's formula
///    (初算 the smallest catalogue diameter of the row's material that carries the flow at the row's
///    slope; 复算 the row's own design diameter), velocity V and the time of flow t2 = L/V/60.
///
/// Every value taken from the table is the cell's rounded text; values within one segment are not rounded.
/// The record `data` is driven per segment (P, t, F in m², ψ, slope, material) and keeps the last
/// segment's values. A stop leaves the rows above computed and the failing row partly written; the
/// outcome names the segment. `workFormula` receives interpolated or evaluated formula parameters.
DetailCalcOutcome DetailCalc(SegmentTable& table, const DetailCalcSettings& settings,
                             const SegmentFormulaSource& source, const PipeCatalogue& pipes, TAllData& data,
                             TFormulaObject& workFormula);

} // namespace ombrix
