// The storm intensity of a city's formulas for one return period as a function of the duration.
#include "rainfall/IntensityCurve.h"

#include "Error.h"
#include "formula/Intensity.h"
#include "formula/UnitFormula.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

namespace {

using namespace FormulaTypeBits;

bool MentionsLetter(const std::string& text, char letter)
{
    return UpperAscii(text).find(letter) != std::string::npos;
}

bool ParametersMention(const TFormulaObject& formula, char letter)
{
    for (const std::string* parameter : {&formula.a1, &formula.c, &formula.a1c, &formula.b, &formula.n})
        if (MentionsLetter(*parameter, letter))
            return true;
    return false;
}

/// The conditions of a list that speak of P ("P≥2|T≤120" → "P≥2").
std::string ConditionsOnP(const std::string& conditionList)
{
    std::string onP;
    for (const std::string& condition : Split(conditionList, "|")) {
        if (!MentionsLetter(condition, 'P'))
            continue;
        if (!onP.empty())
            onP += "|";
        onP += condition;
    }
    return onP;
}

/// Whether a condition compares t ("T<60", "t≥5").
bool IsConditionOnT(const std::string& condition)
{
    const std::string upper = UpperAscii(condition);
    for (const char* op : {"T=", "T>", "T≥", "T<", "T≤"})
        if (upper.find(op) != std::string::npos)
            return true;
    return false;
}

/// A value of a formula, stored by its unit bits and converted as the calculation record does.
IntensityValue ValueOfFormula(double value, std::int32_t type, const std::string& label)
{
    IntensityValue q;
    if ((type & UnitMmH) == UnitMmH)
        q.mmH = value;
    else if (type & UnitMmMin)
        q.mmMin = value;
    else if (type & UnitLsHa)
        q.lsHa = value;
    else
        throw Error("公式“" + label + "”没有标明暴雨强度的单位，无法计算");
    ConvertIntensityUnits(q.lsHa, q.mmMin, q.mmH);
    return q;
}

} // namespace

const char* IntensityUnitText(IntensityUnit unit)
{
    switch (unit) {
    case IntensityUnit::MmMin:
        return "mm/min";
    case IntensityUnit::MmH:
        return "mm/h";
    case IntensityUnit::LsHa:
        break;
    }
    return "L/s·ha";
}

double InUnit(const IntensityValue& value, IntensityUnit unit)
{
    switch (unit) {
    case IntensityUnit::MmMin:
        return value.mmMin;
    case IntensityUnit::MmH:
        return value.mmH;
    case IntensityUnit::LsHa:
        break;
    }
    return value.lsHa;
}

int ShownDecimals(IntensityUnit unit)
{
    return unit == IntensityUnit::MmMin ? 4 : 3;
}

IntensityCurve::IntensityCurve(const RainfallSource& source, double P) : source_(source), P_(P)
{
    if (!std::isfinite(P) || P <= 0.0)
        throw Error("重现期P应为正数（当前为" + FormatGeneral(P) + "）");
    PText_ = FormatGeneral(P);

    if (!source_.row) {
        const int count = static_cast<int>(source_.formulas.size());
        if (source_.listedIndex < 0 || source_.listedIndex >= count)
            throw Error(source_.Where() + "：没有第" + std::to_string(source_.listedIndex + 1) + "个公式（共有" +
                        std::to_string(count) + "个公式）");
        const TFormulaObject& listed = source_.formulas[static_cast<std::size_t>(source_.listedIndex)];
        // The list does not check a picked formula's conditions; a curve must not draw it where it
        // does not hold.
        const std::string onP = ConditionsOnP(listed.A_condition);
        if (!onP.empty() && !ConditionsHold(onP, P, 1.0))
            throw Error("重现期P=" + PText_ + "年不在所选公式的适用条件（" + listed.A_title + "）之内");
        regions_.resize(1);
        return;
    }

    // A table, or parameters that depend on t, leave nothing to share between durations.
    perDuration_ = source_.row->calc_type == 3;
    std::vector<double> numbers;
    for (const TFormulaObject& formula : source_.formulas) {
        if (ParametersMention(formula, 'T'))
            perDuration_ = true;
        for (const std::string& condition : Split(formula.A_condition, "|")) {
            if (!IsConditionOnT(condition))
                continue;
            try {
                numbers.push_back(ConditionNumber(condition));
            } catch (const Error&) {
                perDuration_ = true; // the choice itself reports the unreadable condition
            }
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    breakpoints_ = std::move(numbers);
    regions_.resize(2 * breakpoints_.size() + 1);
}

std::size_t IntensityCurve::RegionOf(double t) const
{
    // Regions alternate: below the first number, at it, between it and the next, at the next, …
    const auto at = std::lower_bound(breakpoints_.begin(), breakpoints_.end(), t);
    const auto index = static_cast<std::size_t>(at - breakpoints_.begin());
    return at != breakpoints_.end() && *at == t ? 2 * index + 1 : 2 * index;
}

IntensityCurve::Piece IntensityCurve::Choose(double t, IntensityValue* value)
{
    if (!std::isfinite(t) || t <= 0.0)
        throw Error("降雨历时t应为正数（当前为" + FormatGeneral(t) + "）");
    TAllData data = IntensityOnlyData(source_.province, source_.city, P_, t);
    std::string calcText;
    TFormulaObject work;
    CalculationContext context{data, calcText, work, false, {}};
    std::vector<TFormulaObject>& formulas = source_.formulas;
    TFormulaObject* listed = source_.row ? nullptr : &formulas[static_cast<std::size_t>(source_.listedIndex)];
    const FormulaChoiceResult result = ChooseAndCalculate(formulas, source_.row, listed, source_.lookup, context);

    if (!result.intensityComputed)
        throw Error(NotComputedMessage(result.kind, source_.province, source_.city, P_, t));

    Piece piece;
    if (result.kind == FormulaChoiceKind::TableLookup) {
        piece.label = ChoiceTexts::TableLookup;
        piece.perDuration = true;
    } else {
        const TFormulaObject& used = *result.currentFormula;
        if (result.kind == FormulaChoiceKind::Interpolated)
            piece.label = result.automaticEntryText;
        else if (result.kind == FormulaChoiceKind::ByCondition && result.selectedIndex >= 0)
            piece.label = formulas[static_cast<std::size_t>(result.selectedIndex)].A_title;
        else
            piece.label = used.A_title;
        if (piece.label.empty() && result.texts)
            piece.label = result.texts->display;
        piece.type = used.Formula_Type;
        if (result.texts) {
            piece.display = result.texts->display;
            piece.text = ReplaceAllIgnoreCase(result.texts->computable, "P", PText_);
        } else {
            piece.perDuration = true;
        }
        if (!(used.Formula_Type & UnitMask))
            ValueOfFormula(0.0, used.Formula_Type, piece.label); // throws: no unit, no value to draw
    }
    if (value) {
        value->lsHa = data.A_暴雨强度_LSha;
        value->mmMin = data.A_暴雨强度_MmMin;
        value->mmH = data.A_暴雨强度_MmH;
    }
    return piece;
}

double IntensityCurve::Evaluate(const Piece& piece, double t)
{
    // The program converted the text once; the text itself gives the same value, more slowly.
    if (piece.program)
        return piece.program->Calc(t);
    return TFormula().Calc(ReplaceAllIgnoreCase(piece.text, "T", FormatGeneral(t)));
}

IntensityCurve::Piece& IntensityCurve::PieceAt(double t)
{
    std::optional<Piece>& slot = regions_[RegionOf(t)];
    if (!slot) {
        IntensityValue chosen;
        Piece piece = Choose(t, &chosen);
        if (!piece.perDuration) {
            // The shared text must give exactly what the choice gave; if it ever does not, every
            // duration of this region goes through the choice.
            TFormulaProgram program(piece.text, 'T');
            if (program.Usable())
                piece.program = std::move(program);
            const IntensityValue direct = ValueOfFormula(Evaluate(piece, t), piece.type, piece.label);
            if (direct.lsHa != chosen.lsHa || direct.mmMin != chosen.mmMin || direct.mmH != chosen.mmH)
                piece.perDuration = true;
        }
        piece.labelId = NameId(piece.label);
        slot = std::move(piece);
    }
    return *slot;
}

std::size_t IntensityCurve::NameId(const std::string& name)
{
    const auto known = std::find(names_.begin(), names_.end(), name);
    if (known != names_.end())
        return static_cast<std::size_t>(known - names_.begin());
    names_.push_back(name);
    return names_.size() - 1;
}

IntensityValue IntensityCurve::At(double t, std::size_t* formulaId)
{
    if (!std::isfinite(t) || t <= 0.0)
        throw Error("降雨历时t应为正数（当前为" + FormatGeneral(t) + "）");
    if (perDuration_) {
        IntensityValue value;
        const Piece piece = Choose(t, &value);
        if (formulaId)
            *formulaId = NameId(piece.label);
        return value;
    }
    const Piece& piece = PieceAt(t);
    if (formulaId)
        *formulaId = piece.labelId;
    if (piece.perDuration) {
        IntensityValue value;
        Choose(t, &value);
        return value;
    }
    return ValueOfFormula(Evaluate(piece, t), piece.type, piece.label);
}

std::size_t IntensityCurve::FormulaIdAt(double t)
{
    if (perDuration_)
        return NameId(Choose(t, nullptr).label);
    return PieceAt(t).labelId;
}

std::string IntensityCurve::DisplayAt(double t)
{
    if (perDuration_)
        return Choose(t, nullptr).display;
    return PieceAt(t).display;
}

std::string FormulaChangeText(const FormulaChange& change)
{
    return "t=" + FormatGeneral(RoundDecimals(2, change.fromT)) + "至" + FormatGeneral(RoundDecimals(2, change.toT)) +
           "分钟之间公式由「" + change.before + "」改为「" + change.after + "」";
}

} // namespace ombrix
