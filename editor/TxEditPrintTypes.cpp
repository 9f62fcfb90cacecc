// Roman numerals, rounding and printer-resolution fonts.
#include "editor/TxEditPrintTypes.h"
#include <QFont>
#include <cfenv>
#include <cmath>

// Turns positive integers into roman numerals, rounds to integers with halves going to even, and
// builds a QFont sized in device pixels from a point size and a resolution.
std::string ToRoman(int value)
{
    // Descending order, with the subtractive pairs as steps of their own, makes greedy taking
    // right: 1994 gives M, CM, XC, IV.
    static const struct {
        int value;
        const char* text;
    } kSteps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                  {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string out;
    for (const auto& step : kSteps)
        while (value >= step.value) {
            out += step.text;
            value -= step.value;
        }
    return out;
}

int RoundHalfEven(double x)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even unless changed.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(x);
    std::fesetround(saved);
    return static_cast<int>(r);
}

QFont FontAtResolution(const TFont& font, int pixelsPerInch, TFontStyles style)
{
    TLogFont lf = font.LogFont();
    // By the LOGFONT convention a negative height means character height without internal leading;
    // MulDiv rounds, so 10 points at 300 per inch gives -42.
    lf.Height = -MulDiv(font.Size(), pixelsPerInch, 72);
    lf.Weight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.Italic = style.Contains(fsItalic);
    lf.Underline = style.Contains(fsUnderline);
    lf.StrikeOut = style.Contains(fsStrikeOut);
    return QFontFromLogFont(lf);
}

QFont FontAtResolution(const TFont& font, int pixelsPerInch) { return FontAtResolution(font, pixelsPerInch, font.Style()); }
