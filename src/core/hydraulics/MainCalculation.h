// The main calculation: reading the inputs of a calculation mode, the formula step, the pipe sizing of
// the roof and outdoor-estimate jobs, and the calculation text.
#pragma once

#include "catalogue/FormulaChoice.h"
#include "catalogue/FormulaObject.h"
#include "hydraulics/AllData.h"
#include "hydraulics/PipeCatalogue.h"
#include "hydraulics/TextPadding.h"

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ombrix {

/// The four jobs of the main window; the value is the Tag of the mode's radio button.
enum class CalculationMode {
    RoofSingleBucket = 1,    ///< 屋面单斗重力流
    RoofMultipleBuckets = 2, ///< 屋面多斗重力流
    OutdoorEstimate = 3,     ///< 室外估算
    OutdoorDetailed = 4,     ///< 室外详算: one run per pipe segment, nothing shown
};

// ---------------------------------------------------------------------------------------------------
// Inputs

/// The numeric inputs of the main calculation.
enum class InputField {
    Duration,          ///< rainfall duration t (in the detailed calculation: ground collection time t1), min
    OutletSlope,       ///< slope of the outlet pipe, of the pipe (estimate), the default slope (detailed), ‰
    ReturnPeriod,      ///< return period P, years
    CatchmentArea,     ///< catchment area F, m²
    RunoffCoefficient, ///< composite runoff coefficient ψ
    PipeCount,         ///< number of pipes n sharing the flow
    HangingSlope,      ///< slope of the hanging pipe (several buckets), ‰
    FlowCorrection,    ///< flow correction factor k
};

/// The texts of the numeric inputs as the user typed them; a missing field reads as an empty text.
using FieldTexts = std::map<InputField, std::string>;

/// One row of the input table: a field, the record field it is read into, and the caption its error
/// message names in each mode (nullptr in a mode that does not read the row). Two captions follow the
/// field's name button, whose text changes with the mode.
struct MainInputRow
{
    InputField field;
    double TAllData::*target;
    std::array<const char*, 4> captionByMode; ///< modes 1 to 4

    /// The caption in `mode`, or nullptr when the row is not read in it.
    const char* Caption(CalculationMode mode) const;
};

/// The rows in reading order: t into t1 (every mode), the outlet slope (every mode), then in modes
/// 1–3 P, F, t, ψ and n, the hanging-pipe slope in mode 2 and k in modes 1 and 2. The first row that
/// fails stops the reading.
std::span<const MainInputRow> MainInputTable();

/// The caption of the return period: its value must also have a logarithm.
inline constexpr const char* ReturnPeriodCaption = "[重现期P]";
/// The caption of the number of pipes: a whole number of at least 1.
inline constexpr const char* PipeCountCaption = "[管道数量]";

/// The balloon text for a field that does not read: "出错：" + caption + "数值有误，请检查！".
std::string InputErrorMessage(std::string_view caption);

/// One field's value, or the message to show at the field.
struct InputReading
{
    std::optional<double> value;
    std::string message; ///< InputErrorMessage(caption) when there is no value
};

/// Reads a field's text as a number: digits with at most one "." as the decimal point, blanks around
/// allowed; no sign, no exponent (the field's key filter lets nothing else through).
/// Fails with no city selected (`selectedCity` none), whatever the field. For the caption
/// ReturnPeriodCaption the value must have a common and a natural logarithm (P > 0), and for the
/// cities "成都" and "广汉", whose formulas raise lg P to the power −0.017, also P ≥ 1. For
/// PipeCountCaption it must be a whole number of at least 1: the flow is shared among n pipes.
InputReading ReadInputValue(std::string_view text, std::string_view caption,
                            const std::optional<std::string>& selectedCity);

/// What the window (or a script) holds for one calculation besides the formula.
struct MainInputs
{
    CalculationMode mode = CalculationMode::RoofSingleBucket;
    FieldTexts fields;                   ///< the texts of the numeric inputs
    std::optional<std::string> province; ///< selected items; none when nothing is selected
    std::optional<std::string> city;
    std::string material; ///< the selected pipe material
    bool byInner = false; ///< 按内径计算
};

/// A field that did not read: where to show `message`.
struct InputFailure
{
    InputField field;
    std::string message;
};

/// The record after reading the inputs, or the first field that did not read.
struct InputsRead
{
    TAllData data;                       ///< the rows read before a failure keep their new values
    std::optional<InputFailure> failure; ///< none when every field of the mode read
};

/// Sets n and k to 1, reads the mode's rows of MainInputTable in order into a copy of `record`, then
/// the material (modes 1–3), the by-inner flag, province and city. Stops at the first field that
/// fails. Modes 3 and 4 leave k at 1, mode 4 leaves n at 1 and P, F, t and ψ as the detailed
/// calculation put them into `record`.
InputsRead ReadMainInputs(const MainInputs& inputs, TAllData record);

// ---------------------------------------------------------------------------------------------------
// The run

/// Where the formula of a run comes from.
struct FormulaSource
{
    std::span<TFormulaObject> formulas; ///< the city's formula list, in list order
    /// The city's automatic-choice row; none for a city without one and when the user asked for the
    /// main formula only (总公式优先).
    std::optional<AutoChoiceRow> autoChoice;
    TFormulaObject* listed = nullptr; ///< the formula picked in the list (used without an automatic row)
    TableLookupFunction lookup;       ///< tabulated intensities (calculation type 3)
};

/// Sizes the pipes of modes 1 to 3 from the per-pipe flow in `data` and appends their text.
///
/// - Riser (modes 1, 2): the catalogue's riser for A_管道材质 and A_雨水流量_ls into A_立管管径 and
///   A_立管排水能力_ls (empty and 0 when none is large enough).
/// - Outlet pipe (estimate: the pipe): FindPipeForFlow at fullness 1.0 and slope A_横管坡度 into the
///   A_横管… fields; hanging pipe (mode 2): fullness 0.8 and slope A_悬吊管坡度 into A_悬吊管….
///   A capacity in L/s and m³/h is derived only when the search succeeded.
/// - The text: the inputs in two columns (first column padded to 180 px), the flow Q = k·ψ·q·F/10000
///   and Q/n, then the blocks of the hanging pipe, the riser and the outlet pipe (first and second
///   column padded to 145 px); a pipe nothing carries is written as two "×" lines.
/// `measure` gives pixel widths in the window's font; an empty one stands for FixedWidthMeasure.
/// Does nothing in mode 4.
void CalcPipes(CalculationMode mode, const PipeCatalogue& pipes, const TextMeasure& measure, TAllData& data,
               std::string& calcProcessText);

/// What a calculation produced.
struct MainCalculationResult
{
    /// An input that did not read: nothing was computed, `data` holds what was read before it and
    /// `calcProcessText` is empty.
    std::optional<InputFailure> inputFailure;
    TAllData data;               ///< the record: inputs and results
    std::string calcProcessText; ///< the calculation text, CR LF line ends
    FormulaChoiceResult choice;  ///< how the formula came about and what the formula panel shows
};

/// The whole calculation after the inputs were read: n and k of 1 where the mode does not read them,
/// the text started as "计算过程：" CR LF, the formula chosen and computed (ChooseAndCalculate; in
/// mode 4 in the detailed form: no per-pipe flow, no text), and CalcPipes in modes 1–3 when the
/// intensity came from a formula (not after a table lookup, which writes its own flow block).
/// `workFormula` receives interpolated or evaluated parameters; `choice.currentFormula` may point at
/// it. Errors of the evaluation and of the division by n = 0 ("Floating point division by zero", or
/// "Invalid floating point operation" when the flow is 0 as well) propagate as ombrix::Error.
MainCalculationResult RunMainCalculation(CalculationMode mode, const FormulaSource& source, const PipeCatalogue& pipes,
                                         const TextMeasure& measure, TAllData record, TFormulaObject& workFormula);

/// ReadMainInputs, then RunMainCalculation when every field read: one calculation of the main window
/// from the texts of its fields, as after a change of any input.
MainCalculationResult CalculateMain(const MainInputs& inputs, const FormulaSource& source, const PipeCatalogue& pipes,
                                    const TextMeasure& measure, TAllData record, TFormulaObject& workFormula);

} // namespace ombrix
