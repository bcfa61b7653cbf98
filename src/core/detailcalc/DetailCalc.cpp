// The outdoor detailed calculation over the segment table.
#include "detailcalc/DetailCalc.h"

#include "Error.h"
#include "formula/Intensity.h"
#include "hydraulics/PipeSearch.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <cmath>
#include <map>

namespace ombrix {

namespace {

using Col = SegmentColumn;

/// Ends the run at a segment; caught in DetailCalc and turned into the outcome.
struct StopRun
{
    DetailCalcStop stop;
    int row;
    std::string message;
};

/// The segment's name as the messages quote it: 管段"1-2".
std::string Segment(const SegmentTable& table, int row)
{
    return "管段\"" + std::string(Trim(table.Cell(row, Col::Number))) + "\"";
}

[[noreturn]] void Fail(const SegmentTable& table, int row, const std::string& what)
{
    throw StopRun{DetailCalcStop::Other, row, "出错：" + Segment(table, row) + what};
}

/// A cell read back as a number; a blank, unreadable or negative cell stops the run naming segment and
/// column. No column holds a negative quantity: the segment dialog takes digits and a point only, so a
/// minus comes from a file edited by hand, and a negative length or area would give wrong flows silently.
double CellNumber(const SegmentTable& table, int row, Col column)
{
    const std::string& text = table.Cell(row, column);
    const std::optional<double> value = ParseNumber(text);
    if (value && *value >= 0.0)
        return *value;
    const std::string title = SegmentColumnTitle(column);
    if (value)
        Fail(table, row, "的[" + title + "]不能为负数：\"" + text + "\"");
    if (Trim(text).empty())
        Fail(table, row, "的[" + title + "]为空，请检查数据");
    Fail(table, row, "的[" + title + "]数值有误：\"" + text + "\"");
}

/// The intensity step of one segment: the city's formula chosen for P and t in the record and computed
/// in the detailed form, which stores q and Q = ψ·q·F/10000 and writes no text. The one place where the
/// detailed calculation meets the main calculation's formula choice.
FormulaChoiceResult ComputeSegmentIntensity(const SegmentFormulaSource& source, TAllData& data,
                                            TFormulaObject& workFormula)
{
    std::string calcProcessText;
    CalculationContext context{data, calcProcessText, workFormula, true, {}};
    return ChooseAndCalculate(source.formulas, source.autoChoice, source.listed, source.lookup, context);
}

/// Material data read once per run: the catalogue reads the custom pipe file afresh on every lookup.
class MaterialCache
{
public:
    explicit MaterialCache(const PipeCatalogue& pipes) : pipes_(pipes) {}

    const PipeMaterialData& Get(const std::string& name)
    {
        auto found = cache_.find(name);
        if (found == cache_.end())
            found = cache_.emplace(name, pipes_.MaterialData(name)).first;
        return found->second;
    }

private:
    const PipeCatalogue& pipes_;
    std::map<std::string, PipeMaterialData> cache_;
};

/// The nominal diameter of a design-diameter text: the material's own prefix taken off, the rest a
/// number. A text without that prefix stops the run: reading it by position would size another pipe.
double NominalFromDesignText(const SegmentTable& table, int row, std::string_view design, const std::string& prefix,
                             const std::string& material)
{
    if (design.substr(0, prefix.size()) != prefix)
        Fail(table, row,
             "的设计管径\"" + std::string(design) + "\"不以管材“" + material + "”的管径前缀\"" + prefix +
                 "\"开头，请检查或先初算");
    const std::optional<double> nominal = ParseNumber(design.substr(prefix.size()));
    if (!nominal)
        Fail(table, row, "的设计管径\"" + std::string(design) + "\"不是前缀加管径数值，请检查或先初算");
    return *nominal;
}

void StorePipe(const PipeSearchResult& pipe, TAllData& data)
{
    data.A_横管状态 = pipe.success;
    data.A_横管管径 = pipe.nominalDiameter;
    data.A_横管计算管径 = pipe.calcDiameter;
    data.A_横管管径前缀 = pipe.symbol;
    data.A_横管流速_ms = pipe.velocity;
    data.A_横管排水能力_m3s = pipe.capacity;
    data.A_横管排水能力_ls = 0.0;
    data.A_横管排水能力_m3h = 0.0;
    ConvertFlowUnits(data.A_横管排水能力_ls, data.A_横管排水能力_m3s, data.A_横管排水能力_m3h);
}

/// Steps before the pass: totals, transferred areas, default slopes, falls, mean coefficients, t1.
void PrepareColumns(SegmentTable& table, const DetailCalcSettings& settings)
{
    const int rows = table.RowCount();
    SegmentTotals totals = table.Totals();

    double totalLength = 0.0;
    for (int row = 0; row < rows; ++row)
        totalLength += CellNumber(table, row, Col::Length);
    totals.totalLength = FormatDecimals(2, totalLength);
    table.SetTotals(totals);

    table.SetCell(0, Col::TransferredArea, FormatDecimals(4, 0.0));
    for (int row = 1; row < rows; ++row)
        table.SetCell(row, Col::TransferredArea,
                      FormatDecimals(4, CellNumber(table, row - 1, Col::TransferredArea) +
                                            CellNumber(table, row - 1, Col::OwnArea)));
    totals.totalArea = FormatDecimals(4, CellNumber(table, rows - 1, Col::TransferredArea) +
                                             CellNumber(table, rows - 1, Col::OwnArea));
    table.SetTotals(totals);

    for (int row = 0; row < rows; ++row)
        if (Trim(table.Cell(row, Col::Slope)).empty())
            table.SetCell(row, Col::Slope, FormatDecimals(1, settings.defaultSlope));
    for (int row = 0; row < rows; ++row)
        table.SetCell(
            row, Col::Fall,
            FormatDecimals(3, CellNumber(table, row, Col::Slope) * CellNumber(table, row, Col::Length) / 1000.0));

    table.SetCell(0, Col::MeanRunoffCoefficient, FormatDecimals(3, CellNumber(table, 0, Col::RunoffCoefficient)));
    for (int row = 1; row < rows; ++row) {
        const double own = CellNumber(table, row, Col::OwnArea);
        const double transferred = CellNumber(table, row, Col::TransferredArea);
        const double psi = CellNumber(table, row, Col::RunoffCoefficient);
        const double meanAbove = CellNumber(table, row - 1, Col::MeanRunoffCoefficient);
        const double total = own + transferred;
        if (total == 0.0)
            Fail(table, row, "的本段面积与转输面积之和为0，无法计算平均径流系数，请检查汇水面积");
        table.SetCell(row, Col::MeanRunoffCoefficient,
                      FormatDecimals(3, psi * own / total + meanAbove * transferred / total));
    }

    table.SetCell(0, Col::ConcentrationTime, FormatDecimals(3, settings.t1));
}

/// Step 5 of DetailCalc for one row: q for the row's P and t, the design flow, the pipe (chosen in 初算,
/// the row's own in 复算), its velocity, capacity and time of flow, and the next row's t.
FormulaChoiceResult ComputeRow(SegmentTable& table, int row, const DetailCalcSettings& settings,
                               const SegmentFormulaSource& source, MaterialCache& materials, TAllData& data,
                               TFormulaObject& workFormula)
{
    const double P = CellNumber(table, row, Col::ReturnPeriod);
    // The formulas take lg P: a return period of 0 years has no intensity.
    if (P == 0.0)
        Fail(table, row,
             "的[" + std::string(SegmentColumnTitle(Col::ReturnPeriod)) + "]须大于0：\"" +
                 table.Cell(row, Col::ReturnPeriod) + "\"");
    const double t = CellNumber(table, row, Col::ConcentrationTime);
    const double own = CellNumber(table, row, Col::OwnArea);
    const double transferred = CellNumber(table, row, Col::TransferredArea);
    const double psi = CellNumber(table, row, Col::MeanRunoffCoefficient);
    const double slope = CellNumber(table, row, Col::Slope);
    const std::string material(Trim(table.Cell(row, Col::Material)));

    data.A_重现期 = P;
    data.A_降雨历时 = t;
    data.A_汇水面积 = (own + transferred) * 10000.0;
    data.A_综合径流系数 = psi;
    data.A_横管坡度 = slope;
    data.A_管道数量 = 1;
    data.A_流量校正系数 = 1;
    data.A_管道材质 = material;

    const std::string pt = "P=" + FormatGeneral(P) + "年、t=" + FormatGeneral(t) + "分钟";
    FormulaChoiceResult choice;
    try {
        choice = ComputeSegmentIntensity(source, data, workFormula);
    } catch (const std::exception& e) {
        Fail(table, row, "（" + pt + "）：" + e.what());
    }
    if (!choice.intensityComputed)
        Fail(table, row, "：" + pt + "没有对应的公式");
    const double q = data.A_暴雨强度_LSha;
    // The formula's own value was checked where it was computed; a formula without a unit leaves the
    // record's intensity as it was, which passes the same one check here.
    try {
        CheckIntensity(q, "暴雨强度", data.A_重现期, data.A_降雨历时);
    } catch (const std::exception& e) {
        Fail(table, row, "（" + pt + "）：" + e.what());
    }

    table.SetCell(row, Col::Intensity, FormatDecimals(2, q));
    table.SetCell(row, Col::UnitFlow, FormatDecimals(2, psi * q));
    const double additional = ParseNumber(table.Cell(row, Col::AdditionalFlow)).value_or(0.0);
    table.SetCell(row, Col::DesignFlow, FormatDecimals(2, data.A_总雨水流量_ls + additional));
    const double flowM3s = data.A_总雨水流量_m3s + additional / 1000.0;

    const PipeMaterialData& pipeData = materials.Get(material);
    if (pipeData.nominalDiameters.empty())
        Fail(table, row, "的[管道材质]\"" + material + "\"不在管道材质列表中（或没有管径），请检查数据");

    PipeSearchResult pipe;
    if (settings.recalc) {
        const std::string_view design = Trim(table.Cell(row, Col::DesignDiameter));
        if (design.empty())
            throw StopRun{DetailCalcStop::BlankDiameter, row,
                          "在管段\"" + std::string(Trim(table.Cell(row, Col::Number))) +
                              "\"发现错误管径数据，请检查或先初算"};
        const double nominal = NominalFromDesignText(table, row, design, pipeData.prefix, material);
        pipe = PipeForDiameter(pipeData, settings.byInner, nominal, 1.0, slope);
        if (pipe.success)
            pipe.nominalDiameter = nominal;
    } else {
        pipe = FindPipeForFlow(pipeData, settings.byInner, flowM3s, 1.0, slope);
    }
    StorePipe(pipe, data);
    if (!pipe.success)
        throw StopRun{DetailCalcStop::Capacity, row,
                      Segment(table, row) + "流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！"};

    // A zero slope gives a pipe that carries nothing at no speed: the water would never leave it.
    if (!std::isfinite(pipe.velocity) || pipe.velocity <= 0.0)
        Fail(table, row, "的流速为" + FormatGeneral(pipe.velocity) + "m/s，无法计算管内时间，请检查管道坡度");
    const double length = CellNumber(table, row, Col::Length);
    table.SetCell(row, Col::FlowTime, FormatDecimals(3, length / pipe.velocity / 60.0));
    if (row + 1 < table.RowCount())
        table.SetCell(
            row + 1, Col::ConcentrationTime,
            FormatDecimals(3, CellNumber(table, row, Col::ConcentrationTime) + CellNumber(table, row, Col::FlowTime)));

    table.SetCell(row, Col::DesignDiameter, pipe.symbol + FormatGeneral(pipe.nominalDiameter));
    table.SetCell(row, Col::CalcDiameter, FormatGeneral(pipe.calcDiameter));
    table.SetCell(row, Col::Velocity, FormatDecimals(2, pipe.velocity));
    table.SetCell(row, Col::Capacity, FormatDecimals(3, data.A_横管排水能力_ls));
    return choice;
}

} // namespace

DetailCalcOutcome DetailCalc(SegmentTable& table, const DetailCalcSettings& settings,
                             const SegmentFormulaSource& source, const PipeCatalogue& pipes, TAllData& data,
                             TFormulaObject& workFormula)
{
    DetailCalcOutcome outcome;
    if (table.IsEmpty())
        return outcome;

    data.A_是复算 = settings.recalc;
    data.A_地面集水时间t1 = settings.t1;
    data.A_横管坡度 = settings.defaultSlope;
    data.A_按内径计算 = settings.byInner;
    data.Province = settings.province;
    data.City = settings.city;

    MaterialCache materials(pipes);
    try {
        PrepareColumns(table, settings);
        for (int row = 0; row < table.RowCount(); ++row)
            outcome.lastChoice = ComputeRow(table, row, settings, source, materials, data, workFormula);
    } catch (const StopRun& stop) {
        outcome.stop = stop.stop;
        outcome.failedRow = stop.row;
        outcome.message = stop.message;
    } catch (const std::exception& e) {
        // A failure of the catalogue itself (the database, the custom pipe file).
        outcome.stop = DetailCalcStop::Other;
        outcome.message = std::string("出错：") + e.what();
    }
    return outcome;
}

} // namespace ombrix
