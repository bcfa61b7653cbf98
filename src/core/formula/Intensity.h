// Storm intensity of a formula for P and t, the flows derived from it, and its block of the calculation text.
#pragma once

#include "Error.h"
#include "catalogue/FormulaObject.h"
#include "hydraulics/AllData.h"

#include <cstdint>
#include <string>

namespace ombrix {

/// Line end of the calculation text.
inline constexpr const char* CrLf = "\r\n";

/// A formula gave an intensity that is no finite positive number for the P and t asked: nothing can be
/// sized with it (a negative q would size a pipe for a negative flow, q = 0 a pipe for nothing).
class IntensityNotPositive : public Error
{
public:
    IntensityNotPositive(const std::string& message, double q) : Error(message), q_(q) {}
    /// The value the formula gave, in the formula's own unit.
    double Value() const { return q_; }

private:
    double q_;
};

/// Every calculation that gets an intensity passes it through here before it uses it. Throws
/// IntensityNotPositive naming where the value came from (`source`, e.g. FormulaSourceText), P, t and
/// the value when `q` is not a finite number above 0.
void CheckIntensity(double q, const std::string& source, double P, double t);

/// How a message names a formula: "公式“<display text>”", or its title before it has a display text.
std::string FormulaSourceText(const TFormulaObject& formula);

/// Fills the two zero fields of an intensity from the first non-zero one, in the order L/s·ha, mm/min,
/// mm/h (1 mm/min = 10000/60 L/s·ha). All zero: nothing changes.
void ConvertIntensityUnits(double& lsHa, double& mmMin, double& mmH);

/// Fills the two zero fields of a flow from the first non-zero one, in the order L/s, m³/h, m³/s.
/// All zero: nothing changes.
void ConvertFlowUnits(double& ls, double& m3s, double& m3h);

/// Stores an intensity `value` in the field named by the unit bits of `formulaType` (0x30 mm/h, 0x20
/// mm/min, 0x10 L/s·ha; the two other fields become 0 and are converted) and derives the flows:
///   unit flow  = k·ψ·q            [L/s per ha] (extended precision)
///   total flow = unit flow · F / 10000  [L/s, F in m²]
///   per pipe   = total / n        [L/s] — not in the detailed mode
/// with their m³/s and m³/h forms. Without unit bits the intensity fields stay as they were and the
/// flows come from the previous intensity. Throws ombrix::Error "Floating point division by zero"
/// (or "Invalid floating point operation" for 0/0) when n is 0 outside the detailed mode; the
/// intensity and total flow are stored by then.
void StoreIntensityAndFlows(TAllData& data, double value, std::int32_t formulaType, bool detailedMode);

/// Appends the formula's block of the calculation text: "暴雨强度公式：", the display text, and its
/// source, area and (when it has conditions) its title as the applicable condition.
void AppendFormulaBlock(const TFormulaObject& formula, std::string& calcProcessText);

/// The storm intensity of `formula` for P = data.A_重现期 and t = data.A_降雨历时.
///
/// `formula` must have been through ShowFormula: its A_计算公式 gets every "T" then every "P" (either
/// case) replaced by the numbers (general format) and keeps that substituted text. The value is
/// evaluated with TFormula and stored by StoreIntensityAndFlows. Outside the detailed mode the formula
/// block is appended to `calcProcessText`; the pipe sizing appends after it.
/// An evaluation error propagates with the evaluator's message and changes nothing in `data`; so does
/// an intensity that is not a finite positive number (CheckIntensity).
void CalcIntensity(TFormulaObject& formula, TAllData& data, std::string& calcProcessText, bool detailedMode);

/// Evaluates one parameter text that depends on P or T: upper-cased, "LN" → "*eg", "LG" → "*10g"
/// (so "0.5LGP" is 0.5·log10 P), then P and then T replaced by their numbers. Appends the value in
/// the pattern "###0.#####" and CR LF to `calcProcessText` and returns that value text.
/// Example: "0.5LGP+T" at P = 5, t = 10 is 0.5·lg 5 + 10 = 10.349485 → "10.34949".
std::string EvalIntervalExpression(const std::string& parameterText, double P, double t, std::string& calcProcessText);

/// The formula to compute with. When none of a1, c, a1c, b, n mentions P or T (either case) this is
/// `current`, unchanged and not copied. Otherwise `work` receives a copy of `current` (type,
/// parameters, title, source, area, conditions) with every non-blank parameter evaluated for P and t
/// (c of "0" is kept), the evaluation is logged under "区间变量计算：", and `work` is returned.
/// `current` itself — an entry of the city's formula list — keeps its texts. A formula given whole
/// (a1 "@") is returned unchanged: its c and a1c are the formula's halves, not parameters.
TFormulaObject& CalcIntervalVariables(TFormulaObject& current, TFormulaObject& work, double P, double t,
                                      std::string& calcProcessText);

} // namespace ombrix
