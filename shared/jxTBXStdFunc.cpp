// Drawing routines of the themed page control.
#include "shared/jxTBXStdFunc.h"
#include "platform/Fonts.h"
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

// Paints the themed tabs, page frames, captions and gradient fills, together with the colour
// arithmetic they need. Colours are split into channels, changed one channel at a time and packed
// again; GradientFill asks GradientStepColor for the colour of each strip, ring or sector. The
// public tab edge functions differ only in the open side and the join they hand to TabEdge, and a
// button edge is a page frame without a gap. GradientFill and DrawTabCaption restore the painter,
// while the edge functions leave their last pen set on it.
int RectWidth(const QRect& R) { return R.width(); }
int RectHeight(const QRect& R) { return R.height(); }
int MinInt(int A, int B) { return A < B ? A : B; }

namespace {

int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// Red goes into the lowest byte: 255, 128, 0 becomes 0x0080FF. Nothing is masked here, so a
// channel outside 0 to 255 would spill into its neighbours; callers clamp first.
TColor FromChannels(int r, int g, int b)
{
    return static_cast<TColor>((uint32_t(b) << 16) | (uint32_t(g) << 8) | uint32_t(r));
}

template <typename F>
TColor MapChannels(TColor c, F f)
{
    uint32_t rgb = ColorToRGB(c);
    return FromChannels(f(Channel(rgb, 0)), f(Channel(rgb, 8)), f(Channel(rgb, 16)));
}

QColor Q(TColor c) { return ToQColor(c); }

// Inclusive pixel line; nothing for clNone.
void Line(QPainter* p, TColor c, int x1, int y1, int x2, int y2)
{
    // A tab too small for its corners yields reversed ends, for example from T + 2 to B - 3 at a
    // height of 4. drawLine would still join those two points, so such a line has to be dropped
    // here.
    if (c == clNone || (x2 < x1 && y1 == y2) || (y2 < y1 && x1 == x2))
        return;
    p->setPen(QPen(Q(c), 1));
    if (x1 == x2 && y1 == y2)
        p->drawPoint(x1, y1);
    else
        p->drawLine(x1, y1, x2, y2);
}

// A horizontal or vertical inclusive line with the range [g1, g2] of its running coordinate left out.
void LineWithGap(QPainter* p, TColor c, bool horizontal, int fixed, int from, int to, int g1, int g2)
{
    auto seg = [&](int a, int b) {
        if (a > b) return;
        if (horizontal) Line(p, c, a, fixed, b, fixed);
        else Line(p, c, fixed, a, fixed, b);
    };
    // A reversed range means no gap; DrawPageFrame passes 1 and 0 for this.
    if (g1 > g2) { seg(from, to); return; }
    // The line is clipped to both sides of the gap: 0 to 99 with the gap 20 to 49 gives 0 to 19
    // and 50 to 99. A gap that reaches past an end leaves a reversed piece, which seg discards.
    seg(from, std::min(to, g1 - 1));
    seg(std::max(from, g2 + 1), to);
}

// The outer light line is divided by 1.2, so a channel of 240 is drawn as 200.
TColor OuterLight(const TTabEdgeColors& C) { return C.Light3D == clNone ? clNone : DarkenColor(C.Light3D, 20); }

enum TSide { sLeft, sTop, sRight, sBottom };

// Tab edges: light lines on the top and left sides, dark ones on the bottom and right, 2-pixel
// corners between closed sides; the side facing the page frame stays open, extended by Join pixels.
void TabEdge(QPainter* p, QRect r, TSide open, int join, const TTabEdgeColors& C)
{
    // The open side is moved outwards before any coordinate is taken, so the two neighbouring
    // sides grow by the join.
    switch (open) {
    case sLeft: r.adjust(-join, 0, 0, 0); break;
    case sTop: r.adjust(0, -join, 0, 0); break;
    case sRight: r.adjust(0, 0, join, 0); break;
    case sBottom: r.adjust(0, 0, 0, join); break;
    }
    // R and B lie one past the last pixel, unlike QRect::right() and bottom(). With x 10 and width
    // 20, R is 30 and the last column is R - 1 = 29.
    const int L = r.left(), T = r.top(), R = r.x() + r.width(), B = r.y() + r.height();
    const bool cl = open != sLeft, ct = open != sTop, cr = open != sRight, cb = open != sBottom;
    const TColor light3 = OuterLight(C);
    if (cl) {
        // Beside a closed side the line stops two pixels short to leave room for the corner;
        // towards an open side it runs to the edge. With T 0 and B 20 it covers rows 2 to 17 when
        // closed at both ends, and 2 to 19 when the bottom is open.
        Line(p, light3, L, ct ? T + 2 : T, L, cb ? B - 3 : B - 1);
        Line(p, C.Light, L + 1, ct ? T + 2 : T, L + 1, cb ? B - 3 : B - 1);
    }
    if (ct) {
        Line(p, light3, cl ? L + 2 : L, T, cr ? R - 3 : R - 1, T);
        Line(p, C.Light, cl ? L + 2 : L, T + 1, cr ? R - 3 : R - 1, T + 1);
    }
    if (cr) {
        Line(p, C.Dark3D, R - 1, ct ? T + 2 : T, R - 1, cb ? B - 3 : B - 1);
        Line(p, C.Dark, R - 2, ct ? T + 3 : T, R - 2, cb ? B - 3 : B - 1);
    }
    if (cb) {
        Line(p, C.Dark3D, cl ? L + 2 : L, B - 1, cr ? R - 3 : R - 1, B - 1);
        Line(p, C.Dark, cl ? L + 2 : L, B - 2, cr ? R - 4 : R - 1, B - 2);
    }
    // One pixel set diagonally inwards links the two outer lines. The outermost corner pixel stays
    // unpainted, which makes the corner look rounded.
    if (cl && ct) Line(p, light3, L + 1, T + 1, L + 1, T + 1);
    if (cr && ct) Line(p, C.Dark3D, R - 2, T + 1, R - 2, T + 1);
    if (cl && cb) Line(p, light3, L + 1, B - 2, L + 1, B - 2);
    if (cr && cb) Line(p, C.Dark3D, R - 2, B - 2, R - 2, B - 2);
}

// Equals the two lines, outer and inner, that DrawPageFrame draws on a side.
const int kActiveJoin = 2;

} // namespace

// With 20 percent, 200 becomes 240 and 230 is capped at 255. A channel of 0 stays 0, so black
// cannot be lightened this way. clNone passes through unchanged so that Line still skips it.
TColor LightenColor(TColor Color, int Percent)
{
    if (Color == clNone) return clNone;
    const double f = 1.0 + Percent / 100.0;
    return MapChannels(Color, [f](int v) { return std::min(255, static_cast<int>(std::lround(v * f))); });
}

// Undoes LightenColor apart from rounding and capping: 240 at 20 percent gives 200. Percent must
// not be -100, which would make the divisor zero.
TColor DarkenColor(TColor Color, int Percent)
{
    if (Color == clNone) return clNone;
    const double f = 1.0 + Percent / 100.0;
    return MapChannels(Color, [f](int v) { return std::clamp(static_cast<int>(std::lround(v / f)), 0, 255); });
}

TColor GradientStepColor(TColor From, TColor To, int Step, int Steps)
{
    const uint32_t a = ColorToRGB(From), b = ColorToRGB(To);
    // One step has no span to divide: it is the start colour.
    auto ch = [&](int shift) {
        // Dividing by Steps - 1 makes the last step land on the end colour: from 0 to 200 in 5
        // steps, step 2 gives 100 and step 4 gives 200. The difference may be negative for a
        // falling channel.
        int fa = Channel(a, shift), fb = Channel(b, shift);
        return Steps <= 1 ? fa : std::clamp(fa + MulDiv(Step, fb - fa, Steps - 1), 0, 255);
    };
    return FromChannels(ch(0), ch(8), ch(16));
}

int GradientStepCount(int Style, const QRect& R)
{
    switch (Style) {
    case gsHorizontal:
    case gsVertical: return 255;
    case gsRectangles:
    case gsRoundRects:
    // A ring takes one pixel from every side, so half the shorter side is the limit: 40 by 20
    // gives 10 rings. A side of one pixel gives 0, and GradientFill then paints nothing.
    case gsEllipses: return std::max(0, std::min(R.height() / 2, R.width() / 2));
    case gsCircular: return 360;
    default: return 0;
    }
}

void GradientFill(QPainter* Canvas, TColor FromColor, TColor ToColor, int Style, const QRect& R)
{
    const int n = GradientStepCount(Style, R);
    if (n <= 0 || R.isEmpty()) return;
    Canvas->save();
    // Smoothed edges would blend neighbouring strips with what lies beneath and show seams.
    Canvas->setRenderHint(QPainter::Antialiasing, false);
    const int L = R.left(), T = R.top(), W = R.width(), H = R.height();
    switch (Style) {
    case gsHorizontal:
    case gsVertical: {
        const bool horz = Style == gsHorizontal;
        const int origin = horz ? L : T, length = horz ? W : H;
        // Fills from a up to but not including b.
        auto line = [&](int a, int b, int step) {
            const QRect strip = horz ? QRect(a, T, b - a, H) : QRect(L, a, W, b - a);
            Canvas->fillRect(strip, Q(GradientStepColor(FromColor, ToColor, step, n)));
        };
        if (length < n) {
            // Fewer lines than steps would leave strips without a line, the last one among them:
            // each line takes the step that lands on it, so both ends keep their exact colours.
            for (int j = 0; j < length; ++j) line(origin + j, origin + j + 1, length == 1 ? 0 : MulDiv(j, n - 1, length - 1));
        } else {
            int from = origin;
            for (int i = 0; i < n; ++i) {
                // Each border is computed from the origin instead of adding up strip widths, so
                // rounding errors do not accumulate. The last one is exactly origin + length, and
                // starting at the previous border leaves no gaps.
                const int to = origin + MulDiv(i + 1, length, n);
                line(from, to, i);
                from = to;
            }
        }
        break;
    }
    case gsRectangles:
    case gsRoundRects:
    case gsEllipses: {
        QRect cur = R;
        Canvas->setBrush(Qt::NoBrush);
        for (int i = 0; i < n && cur.width() > 0 && cur.height() > 0; ++i) {
            Canvas->setPen(QPen(Q(GradientStepColor(FromColor, ToColor, i, n)), 1));
            // A one-pixel pen paints one column and one row more than the rectangle's size, so the
            // outline is made smaller to stay inside cur.
            QRect outline = cur.adjusted(0, 0, -1, -1);
            if (Style == gsRectangles) Canvas->drawRect(outline);
            else if (Style == gsRoundRects) Canvas->drawRoundedRect(outline, 15, 15);
            else Canvas->drawEllipse(outline);
            cur.adjust(1, 1, -1, -1);
        }
        break;
    }
    case gsCircular: {
        // Colour runs to the end colour over the first half and back over the second.
        const int half = n / 2;
        for (int i = 0; i < n; ++i) {
            // With n = 360, sectors 179 and 180 both get k = 179, the end colour, and sector 359
            // returns to k = 0. The sweep therefore closes without a visible jump.
            int k = i < half ? i : n - 1 - i;
            QColor c = Q(GradientStepColor(FromColor, ToColor, k, half));
            Canvas->setPen(c);
            Canvas->setBrush(c);
            // Qt counts angles in sixteenths of a degree, so 16 is a sector of one degree.
            Canvas->drawPie(R, i * 16, 16);
        }
        break;
    }
    default: break;
    }
    Canvas->restore();
}

// The open side lies opposite the one in the name: a tab above the page is open at its bottom.
void DrawTabEdgeTop(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C) { TabEdge(Canvas, R, sBottom, 0, C); }
void DrawTabEdgeBottom(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C) { TabEdge(Canvas, R, sTop, 0, C); }
void DrawActiveTabEdgeBottom(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C) { TabEdge(Canvas, R, sTop, kActiveJoin, C); }
void DrawTabEdgeLeft(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C) { TabEdge(Canvas, R, sRight, 0, C); }
void DrawActiveTabEdgeLeft(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C) { TabEdge(Canvas, R, sRight, kActiveJoin, C); }
void DrawTabEdgeRight(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C) { TabEdge(Canvas, R, sLeft, 0, C); }
void DrawActiveTabEdgeRight(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C) { TabEdge(Canvas, R, sLeft, kActiveJoin, C); }

void DrawPageFrame(QPainter* Canvas, const QRect& F, const QRect& Gap, TTabPosition Position, const TTabEdgeColors& C)
{
    const int L = F.left(), T = F.top(), R = F.x() + F.width(), B = F.y() + F.height();
    const TColor light3 = OuterLight(C);
    // The gap leaves the frame open where the active tab joins it, its own edges excluded.
    const bool hasGap = !Gap.isEmpty();
    // Two pixels at either end of the gap stay painted: a gap at 20 of width 50 leaves out 22 to
    // 67. Without a gap, 1 and 0 form the reversed range that LineWithGap draws through.
    const int gx1 = hasGap ? Gap.left() + 2 : 1, gx2 = hasGap ? Gap.x() + Gap.width() - 3 : 0;
    const int gy1 = hasGap ? Gap.top() + 2 : 1, gy2 = hasGap ? Gap.y() + Gap.height() - 3 : 0;
    auto gapX = [&](TTabPosition side, int& a, int& b) { a = Position == side ? gx1 : 1; b = Position == side ? gx2 : 0; };
    auto gapY = [&](TTabPosition side, int& a, int& b) { a = Position == side ? gy1 : 1; b = Position == side ? gy2 : 0; };
    int a, b;
    // The order top, left, bottom, right matters: lines meet in the corners, and the dark ones
    // drawn later win at the bottom left and top right.
    gapX(tpTop, a, b);
    LineWithGap(Canvas, light3, true, T, L, R - 1, a, b);
    LineWithGap(Canvas, C.Light, true, T + 1, L + 1, R - 2, a, b);
    gapY(tpLeft, a, b);
    LineWithGap(Canvas, light3, false, L, T, B - 1, a, b);
    LineWithGap(Canvas, C.Light, false, L + 1, T + 1, B - 2, a, b);
    gapX(tpBottom, a, b);
    LineWithGap(Canvas, C.Dark3D, true, B - 1, L, R - 1, a, b);
    LineWithGap(Canvas, C.Dark, true, B - 2, L + 1, R - 2, a, b);
    gapY(tpRight, a, b);
    LineWithGap(Canvas, C.Dark3D, false, R - 1, T, B - 1, a, b);
    LineWithGap(Canvas, C.Dark, false, R - 2, T + 1, B - 2, a, b);
}

void DrawButtonEdge(QPainter* Canvas, const QRect& R, bool Sunken, const TTabEdgeColors& C)
{
    // The empty gap closes the frame, so tpTop has no effect. The swapped colours follow the field
    // order of TTabEdgeColors. OuterLight still darkens whatever stands in Light3D, so a sunken
    // edge shows Dark3D darkened and Light3D unchanged.
    DrawPageFrame(Canvas, R, QRect(), tpTop,
                  Sunken ? TTabEdgeColors{C.Dark, C.Dark3D, C.Light, C.Light3D} : C);
}

void DrawTabCaption(QPainter* Canvas, const QRect& R, const QString& Text, bool Horizontal,
                    const std::vector<QPixmap>* Images, int ImageIndex, bool Enabled, bool Active)
{
    Canvas->save();
    QRect r = R;
    if (Active) r.translate(0, -1);
    const QPalette pal = QApplication::palette();
    // Without a list, or with an index outside it such as -1, the caption is text only.
    if (Images && ImageIndex >= 0 && ImageIndex < static_cast<int>(Images->size())) {
        const QPixmap& img = (*Images)[static_cast<size_t>(ImageIndex)];
        if (Horizontal) {
            Canvas->drawPixmap(r.left() + 4, r.top() + (r.height() - img.height()) / 2, img);
            // The text is centred in what the image leaves: a 16-pixel image in a tab starting at
            // 0 moves the left edge to 20.
            r.setLeft(r.left() + 4 + img.width());
        } else {
            // Upward text begins at the bottom, so the image goes there, ahead of it.
            Canvas->drawPixmap(r.left() + (r.width() - img.width()) / 2, r.bottom() - 4 - img.height(), img);
            r.setBottom(r.bottom() - 4 - img.height());
        }
    }
    Canvas->setPen(pal.color(Enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QString& text = Text;
    if (Horizontal) {
        Canvas->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
    } else {
        // Vertical tabs read upwards.
        Canvas->translate(r.left(), r.bottom() + 1);
        // With the origin at the lower left corner, x now runs upwards and y to the right. Width
        // and height therefore change places: a tab 20 wide and 80 high gives a text box of 80 by
        // 20.
        Canvas->rotate(-90);
        Canvas->drawText(QRect(0, 0, r.height(), r.width()), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    Canvas->restore();
}
