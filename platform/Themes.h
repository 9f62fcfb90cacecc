// Named colour themes over the Fusion style; "Default" comes first and stands in for any name
// it does not know.
#pragma once
#include "platform/Color.h"

#include <string>
#include <vector>

class QColor;
class QPalette;

std::vector<std::string> ThemeNames();
// Applies the theme to the application; returns the name applied.
std::string ApplyTheme(const std::string& name);
std::string CurrentThemeName();

// The ground of row (from 0) in lists that band their rows: odd rows the base, even rows a
// step towards the text (on white the light grey $F0F0F0), so that both follow the theme.
QColor BandedRowColor(const QPalette& palette, int row);

// The contrast of two colours as the accessibility guidelines measure it: 1 (alike) to 21
// (black on white); text below 4.5 is hard to read.
double ContrastRatio(const QColor& a, const QColor& b);
// foreground where it reads well on background, else black or white, whichever reads better:
// for text on a background that stays the same in every theme.
TColor ReadableOn(TColor background, TColor foreground);
// foreground where it reaches contrast on background (4.5 reads as text; 3 is the least for
// frames and marks), else the nearest colour of its hue that does: lighter on a dark ground,
// darker on a light one (at the most white or black). For colours made for one ground and
// drawn on another.
TColor ReadableInk(TColor background, TColor foreground, double contrast = 4.5);
// White or black, whichever stands out more from ground.
QColor FarthestFrom(const QColor& ground);
// The least share t of a way (0 to 1, in rounds of halving) at which reaches(t) holds, for a
// reaches that, once it holds, holds for every larger t; 1 where it never does.
template <class Reaches>
double LeastStep(Reaches reaches, int rounds = 16)
{
    double lo = 0, hi = 1;
    for (int i = 0; i < rounds; ++i) {
        const double mid = (lo + hi) / 2;
        (reaches(mid) ? hi : lo) = mid;
    }
    return hi;
}
// The edge that marks the active page tab: the selection colour, made to stand out from the
// window's and the lists' ground.
QColor ActiveTabEdge(const QPalette& palette);
