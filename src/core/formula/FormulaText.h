// The texts of a storm-intensity formula: the typeset parts, the display line and the computable text.
#pragma once

#include "catalogue/FormulaObject.h"

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// Everything the typeset formula panel shows, and the two one-line texts of the formula.
///
/// The panel reads, left to right: `symbol` | `numerator` over a fraction bar over `denominator` with
/// `exponent` as its superscript | `unit`. The window only places these texts.
struct FormulaTexts
{
    std::string symbol;      ///< "q=", "i=" or empty (LabelFormulaLeft)
    std::string logWord;     ///< "lg", "ln" or empty: the logarithm as written in the texts
    std::string numerator;   ///< LabelFormulaTop
    std::string denominator; ///< the parenthesised denominator, left part of the lower row (LabelFormulaBottom1)
    std::string exponent;    ///< right part of the lower row, drawn as a superscript (LabelFormulaBottom2)
    std::string unit;        ///< "(L/s.ha)", "(mm/min)", "(mm/h)" or empty (LabelFormulaRight)
    std::string display;     ///< the one-line display text, e.g. "q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"
    std::string computable;  ///< the text for the evaluator with P and t still as letters
};

/// Builds the texts of `formula` from its parameter texts and its type bits.
///
/// Bodies, by the first matching case:
/// - a1 is "@" (after trimming): the formula is given whole, numerator `c`, denominator `a1c`;
/// - style two (0x200): (A1 + A1C·log P)/(t + b)^n, b always written after a "+";
/// - style one (0x100): A1(1 + C·log P)/(t + b)^n, b keeping its own sign when it has one;
/// - anything else: no body, and an empty computable text (its evaluation then fails).
/// A logarithm coefficient (c in style one, a1c in style two) of "0" drops the log term.
/// `computable` has been through RewriteComputableText and holds the parameter texts as they stand.
/// The shown texts (numerator, denominator, exponent, display) are in EngineeringNotation; a whole
/// formula whose denominator ends in a power, "(t+7)^0.656", shows that power as the exponent.
FormulaTexts BuildFormulaTexts(const TFormulaObject& formula);

/// Builds the texts and stores the display and computable texts in the formula's A_显示公式 and
/// A_计算公式. Must run again before every evaluation: CalcIntensity writes P and t into A_计算公式.
FormulaTexts ShowFormula(TFormulaObject& formula);

/// A formula text as an engineer writes it, from the notation the evaluator reads: the logarithm
/// operators "10g" and "eg" (base 10 and base e before the operator "g") become "lg" and "ln", and a "*"
/// whose product reads without it is dropped: between a number, a letter or ")" and a following letter,
/// "(" or logarithm ("0.49*10g(x)" → "0.49lg(x)", "0.707*lgP" → "0.707lgP"). A "*" stays between two
/// numbers and before the constant e, where dropping it would change how the text reads. Powers keep
/// their "^"; where a display can raise them, SplitExponents finds them. Texts already written this
/// way come back unchanged.
std::string EngineeringNotation(std::string_view text);

/// A piece of a shown formula text: normal or raised as an exponent.
struct FormulaTextRun
{
    std::string text;
    bool raised = false;
};

/// Splits a shown formula text at its powers: every "^" followed by a number, a name or a group in
/// parentheses becomes a raised run holding that number, name or the group's inside; the "^" itself is
/// dropped. "(t+9.35P^0.031)" → "(t+9.35P", raised "0.031", ")". A text without "^" is one run.
std::vector<FormulaTextRun> SplitExponents(std::string_view text);

/// Turns a composed formula text into what the evaluator reads, in this order, each step once:
/// 1. "*" before every "(" that directly follows a digit (implicit multiplication made explicit);
/// 2. every "p", in either case, becomes "*p";
/// 3. every "lg*P" (any case) becomes "(10gP)";
/// 4. every "lg(*P" (any case) becomes "10g(P";
/// 5. every "ln*P" (any case) becomes "(egP)".
/// A "(" that a later step puts after a digit gets no "*": a whole formula given with "@" needs an
/// explicit "*" in front of a logarithm that follows a number.
std::string RewriteComputableText(const std::string& text);

/// Width of the denominator label so that denominator and exponent together sit centred under the
/// fraction bar: (top − denominator − exponent) div 2 + denominator, each width measured in its own
/// label's font, in pixels. Integer division truncates toward zero.
int DenominatorLabelWidth(int numeratorWidth, int denominatorWidth, int exponentWidth);

/// Text extents measured by the window for the formula picture, in pixels. "Large" is the canvas font
/// at 20 points, "small" at 16 points; the left text is symbol + " ", the right text " " + unit.
struct FormulaPictureMetrics
{
    int leftWidth = 0, leftHeight = 0;               ///< large
    int numeratorWidth = 0, numeratorHeight = 0;     ///< large
    int denominatorWidth = 0, denominatorHeight = 0; ///< large
    int rightWidth = 0, rightHeight = 0;             ///< large
    int exponentWidth = 0;                           ///< small
};

struct PicturePoint
{
    int x = 0;
    int y = 0;
};

/// Where each part of the formula picture goes; texts are drawn with their top-left corner at the point.
struct FormulaPictureLayout
{
    int width = 0;
    int height = 0;
    int fractionWidth = 0;
    PicturePoint left;        ///< large font
    PicturePoint numerator;   ///< large font
    PicturePoint denominator; ///< large font
    PicturePoint right;       ///< large font
    PicturePoint exponent;    ///< small font
    PicturePoint barFrom;     ///< the fraction bar, a black pen 2 pixels wide
    PicturePoint barTo;
};

/// The picture's geometry: fraction width F = max(numerator, denominator + exponent); the bitmap is
/// left + F + right + 8 wide and numerator + denominator + 8 high (H); the bar runs at H div 2; the
/// numerator is centred over F, denominator and exponent together under it.
FormulaPictureLayout LayoutFormulaPicture(const FormulaPictureMetrics& metrics);

} // namespace ombrix
