// The texts of a storm-intensity formula: the typeset parts, the display line and the computable text.
#include "formula/FormulaText.h"

#include "text/Utf8.h"

#include <algorithm>

namespace ombrix {

namespace {

using namespace FormulaTypeBits;

bool IsFreeForm(const TFormulaObject& formula)
{
    return Trim(formula.a1) == "@";
}

/// A log coefficient of "0" means the formula has no lgP term at all.
bool IsZeroCoefficient(const std::string& text)
{
    return Trim(text) == "0";
}

std::string SymbolText(std::int32_t type)
{
    if (type & SymbolI)
        return "i=";
    if (type & SymbolQ)
        return "q=";
    return {};
}

std::string LogWord(std::int32_t type)
{
    if (type & LogCommon)
        return "lg";
    if (type & LogNatural)
        return "ln";
    return {};
}

std::string UnitText(std::int32_t type)
{
    if ((type & UnitMmH) == UnitMmH)
        return "(mm/h)";
    if (type & UnitMmMin)
        return "(mm/min)";
    if (type & UnitLsHa)
        return "(L/s.ha)";
    return {};
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

} // namespace

FormulaTexts BuildFormulaTexts(const TFormulaObject& formula)
{
    const std::int32_t type = formula.Formula_Type;
    const std::string& a1 = formula.a1;
    const std::string& c = formula.c;
    const std::string& a1c = formula.a1c;
    const std::string& b = formula.b;
    const std::string& n = formula.n;

    FormulaTexts texts;
    texts.symbol = SymbolText(type);
    texts.logWord = LogWord(type);
    const std::string& log = texts.logWord;
    texts.display = texts.symbol;
    std::string computable;

    if (IsFreeForm(formula)) {
        texts.numerator = c;
        texts.denominator = a1c;
        texts.display += c + "/" + a1c;
        computable = "(" + c + ")/(" + a1c + ")";
    } else if (type & StyleTwo) {
        texts.denominator = "(t+" + b + ")";
        texts.exponent = n;
        if (IsZeroCoefficient(a1c)) {
            texts.numerator = a1;
            texts.display += "(" + a1 + ")/(t+" + b + ")^" + n;
            computable = "(" + a1 + ")/(t+" + b + ")^(" + n + ")";
        } else {
            texts.numerator = a1 + "+" + a1c + log + "P";
            texts.display += "(" + a1 + "+" + a1c + log + "P)/(t+" + b + ")^" + n;
            computable = "(" + a1 + "+" + a1c + "*" + log + "P)/(t+" + b + ")^(" + n + ")";
        }
    } else if (type & StyleOne) {
        // A b written with its own sign shows (t-5), not (t+-5).
        const std::string signedB = (!b.empty() && (b[0] == '+' || b[0] == '-')) ? b : "+" + b;
        texts.denominator = "(t" + signedB + ")";
        texts.exponent = n;
        if (IsZeroCoefficient(c)) {
            texts.numerator = a1;
            texts.display += a1 + "/(t" + signedB + ")^" + n;
            computable = a1 + "/(t" + signedB + ")^(" + n + ")";
        } else {
            texts.numerator = a1 + "(1+" + c + log + "P)";
            texts.display += a1 + "(1+" + c + log + "P)/(t" + signedB + ")^" + n;
            computable = a1 + "*(1+" + c + "*" + log + "P)/(t" + signedB + ")^(" + n + ")";
        }
    }

    texts.unit = UnitText(type);
    texts.display += " " + texts.unit;
    texts.computable = RewriteComputableText(computable);
    return texts;
}

FormulaTexts ShowFormula(TFormulaObject& formula)
{
    FormulaTexts texts = BuildFormulaTexts(formula);
    formula.A_显示公式 = texts.display;
    formula.A_计算公式 = texts.computable;
    return texts;
}

std::string RewriteComputableText(const std::string& text)
{
    std::string explicitProducts;
    explicitProducts.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(' && i > 0 && IsDigit(text[i - 1]))
            explicitProducts += '*';
        explicitProducts += text[i];
    }
    std::string result = ReplaceAllIgnoreCase(explicitProducts, "p", "*p");
    result = ReplaceAllIgnoreCase(result, "lg*P", "(10gP)");
    result = ReplaceAllIgnoreCase(result, "lg(*P", "10g(P");
    result = ReplaceAllIgnoreCase(result, "ln*P", "(egP)");
    return result;
}

int DenominatorLabelWidth(int numeratorWidth, int denominatorWidth, int exponentWidth)
{
    return (numeratorWidth - denominatorWidth - exponentWidth) / 2 + denominatorWidth;
}

FormulaPictureLayout LayoutFormulaPicture(const FormulaPictureMetrics& m)
{
    FormulaPictureLayout layout;
    const int denominatorRowWidth = m.denominatorWidth + m.exponentWidth;
    const int fraction = std::max(m.numeratorWidth, denominatorRowWidth);
    layout.fractionWidth = fraction;
    layout.width = m.leftWidth + fraction + m.rightWidth + 8;
    layout.height = m.numeratorHeight + m.denominatorHeight + 8;
    const int h = layout.height;
    layout.left = {4, (h - m.leftHeight) / 2};
    layout.numerator = {m.leftWidth + (fraction - m.numeratorWidth) / 2 + 4, (h / 2 - m.numeratorHeight) / 2};
    layout.denominator = {m.leftWidth + (fraction - denominatorRowWidth) / 2 + 4,
                          (h / 2 + m.denominatorHeight) / 2 + 2};
    layout.right = {m.leftWidth + fraction + 4, (h - m.rightHeight) / 2};
    layout.exponent = {layout.denominator.x + m.denominatorWidth, layout.denominator.y};
    layout.barFrom = {m.leftWidth + 4, h / 2};
    layout.barTo = {m.leftWidth + fraction + 4, h / 2};
    return layout;
}

} // namespace ombrix
