// The texts of a storm-intensity formula: the typeset parts, the display line and the computable text.
#include "formula/FormulaText.h"

#include "text/Utf8.h"

#include <algorithm>
#include <optional>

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

bool IsLetter(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

/// Whether `ch` ends a factor: a number, a name or a closed group.
bool EndsFactor(char ch)
{
    return IsDigit(ch) || ch == '.' || IsLetter(ch) || ch == ')';
}

/// The length of the evaluator's logarithm at `at`: 3 for "10g", 2 for "eg", 0 for none. Either must
/// begin a token: in "210g" the base is 210, no common logarithm.
std::size_t LogarithmAt(std::string_view text, std::size_t at)
{
    if (at > 0 && (IsDigit(text[at - 1]) || text[at - 1] == '.' || IsLetter(text[at - 1])))
        return 0;
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("10g"))
        return 3;
    if (rest.starts_with("eg"))
        return 2;
    return 0;
}

/// The index of the ")" that closes the "(" at `open`, or npos.
std::size_t MatchingParenthesis(std::string_view text, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

/// The exponent that follows a "^" at `caret`: its shown text and the index after it; none when no
/// number, name or closed group follows.
struct ExponentToken
{
    std::string_view text;
    std::size_t end = 0;
};

std::optional<ExponentToken> ExponentAfter(std::string_view text, std::size_t caret)
{
    const std::size_t start = caret + 1;
    if (start >= text.size())
        return std::nullopt;
    if (text[start] == '(') {
        const std::size_t close = MatchingParenthesis(text, start);
        if (close == std::string_view::npos || close == start + 1)
            return std::nullopt;
        return ExponentToken{text.substr(start + 1, close - start - 1), close + 1};
    }
    std::size_t end = start;
    if (IsDigit(text[start]) || text[start] == '.') {
        while (end < text.size() && (IsDigit(text[end]) || text[end] == '.'))
            ++end;
    } else {
        while (end < text.size() && IsLetter(text[end]))
            ++end;
    }
    if (end == start)
        return std::nullopt;
    return ExponentToken{text.substr(start, end - start), end};
}

/// A whole formula's denominator "(t+7)^0.656" shown as "(t+7)" with the exponent "0.656"; any other
/// text stays whole with no exponent.
void SplitTrailingPower(const std::string& denominator, std::string& base, std::string& exponent)
{
    base = denominator;
    exponent.clear();
    if (denominator.empty() || denominator[0] != '(')
        return;
    const std::size_t close = MatchingParenthesis(denominator, 0);
    if (close == std::string::npos || close + 1 >= denominator.size() || denominator[close + 1] != '^')
        return;
    const std::optional<ExponentToken> power = ExponentAfter(denominator, close + 1);
    if (!power || power->end != denominator.size())
        return;
    base = denominator.substr(0, close + 1);
    exponent = std::string(power->text);
}

} // namespace

std::string EngineeringNotation(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::size_t length = LogarithmAt(text, i)) {
            shown += length == 3 ? "lg" : "ln";
            i += length - 1;
            continue;
        }
        if (text[i] == '*' && !shown.empty() && EndsFactor(shown.back()) && i + 1 < text.size()) {
            const char next = text[i + 1];
            // "2*e" is not "2e", which reads as a number's exponent; "2*3" is not 23.
            const bool constantE = (next == 'e' || next == 'E') && LogarithmAt(text, i + 1) == 0;
            if (LogarithmAt(text, i + 1) > 0 || next == '(' || (IsLetter(next) && !constantE))
                continue;
        }
        shown += text[i];
    }
    return shown;
}

std::vector<FormulaTextRun> SplitExponents(std::string_view text)
{
    std::vector<FormulaTextRun> runs;
    std::string normal;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::optional<ExponentToken> power =
            text[i] == '^' ? ExponentAfter(text, i) : std::optional<ExponentToken>();
        if (!power) {
            normal += text[i];
            continue;
        }
        if (!normal.empty())
            runs.push_back({std::move(normal), false});
        normal.clear();
        runs.push_back({std::string(power->text), true});
        i = power->end - 1;
    }
    if (!normal.empty() || runs.empty())
        runs.push_back({std::move(normal), false});
    return runs;
}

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
    std::string body;
    std::string computable;

    if (IsFreeForm(formula)) {
        texts.numerator = c;
        texts.denominator = a1c;
        body = c + "/" + a1c;
        computable = "(" + c + ")/(" + a1c + ")";
    } else if (type & StyleTwo) {
        texts.denominator = "(t+" + b + ")";
        texts.exponent = n;
        if (IsZeroCoefficient(a1c)) {
            texts.numerator = a1;
            body = "(" + a1 + ")/(t+" + b + ")^" + n;
            computable = "(" + a1 + ")/(t+" + b + ")^(" + n + ")";
        } else {
            texts.numerator = a1 + "+" + a1c + log + "P";
            body = "(" + a1 + "+" + a1c + log + "P)/(t+" + b + ")^" + n;
            computable = "(" + a1 + "+" + a1c + "*" + log + "P)/(t+" + b + ")^(" + n + ")";
        }
    } else if (type & StyleOne) {
        // A b written with its own sign shows (t-5), not (t+-5).
        const std::string signedB = (!b.empty() && (b[0] == '+' || b[0] == '-')) ? b : "+" + b;
        texts.denominator = "(t" + signedB + ")";
        texts.exponent = n;
        if (IsZeroCoefficient(c)) {
            texts.numerator = a1;
            body = a1 + "/(t" + signedB + ")^" + n;
            computable = a1 + "/(t" + signedB + ")^(" + n + ")";
        } else {
            texts.numerator = a1 + "(1+" + c + log + "P)";
            body = a1 + "(1+" + c + log + "P)/(t" + signedB + ")^" + n;
            computable = a1 + "*(1+" + c + "*" + log + "P)/(t" + signedB + ")^(" + n + ")";
        }
    }

    // What is shown reads as an engineer writes it; what is computed keeps the texts as they stand.
    texts.numerator = EngineeringNotation(texts.numerator);
    texts.denominator = EngineeringNotation(texts.denominator);
    texts.exponent = EngineeringNotation(texts.exponent);
    if (IsFreeForm(formula))
        SplitTrailingPower(std::string(texts.denominator), texts.denominator, texts.exponent);
    texts.unit = UnitText(type);
    texts.display = texts.symbol + EngineeringNotation(body) + " " + texts.unit;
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
