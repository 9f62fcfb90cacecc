// Drawing routines of the themed page control: colour arithmetic, gradients, tab edges, tab captions.
// Captions are shown, so they are QStrings.
#pragma once
#include "platform/Color.h"
#include <QString>
#include <string>
#include <vector>

class QPainter;
class QPixmap;
class QRect;

int RectWidth(const QRect& R);
int RectHeight(const QRect& R);
int MinInt(int A, int B);

// Channels times (1 + Percent/100), rounded and capped at 255; system colours are resolved first.
TColor LightenColor(TColor Color, int Percent);
// Channels divided by (1 + Percent/100), rounded.
TColor DarkenColor(TColor Color, int Percent);

// 0 horizontal strips, 1 rectangles, 2 rounded rectangles, 3 ellipses, 4 circular sweep, 5 vertical strips.
enum TGradientStyle { gsHorizontal, gsRectangles, gsRoundRects, gsEllipses, gsCircular, gsVertical };

// Colour of step Step (from 0) of Steps: From + MulDiv(Step, To - From, Steps - 1) per channel.
TColor GradientStepColor(TColor From, TColor To, int Step, int Steps);
// The number of steps GradientFill draws for a style over a rectangle.
int GradientStepCount(int Style, const QRect& R);
void GradientFill(QPainter* Canvas, TColor FromColor, TColor ToColor, int Style, const QRect& R);

// The four edge colours of tabs and the page frame; clNone leaves that line out.
struct TTabEdgeColors {
    TColor Light = clBtnHighlight;
    TColor Light3D = cl3DLight; // drawn darkened by 20 %
    TColor Dark = clBtnShadow;
    TColor Dark3D = cl3DDkShadow;
};

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

void DrawTabEdgeTop(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C);
void DrawTabEdgeBottom(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C);
void DrawActiveTabEdgeBottom(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C);
void DrawTabEdgeLeft(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C);
void DrawActiveTabEdgeLeft(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C);
void DrawTabEdgeRight(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C);
void DrawActiveTabEdgeRight(QPainter* Canvas, const QRect& R, const TTabEdgeColors& C);
// The page frame for tabs at Position; Gap is the active tab's rectangle (empty: the frame is closed).
void DrawPageFrame(QPainter* Canvas, const QRect& Frame, const QRect& Gap, TTabPosition Position, const TTabEdgeColors& C);

// A raised (Sunken false) or sunken button frame in the edge colours.
void DrawButtonEdge(QPainter* Canvas, const QRect& R, bool Sunken, const TTabEdgeColors& C);

// A tab's image and one line of text in the palette's button text colour (greyed when not Enabled).
void DrawTabCaption(QPainter* Canvas, const QRect& R, const QString& Text, bool Horizontal,
                    const std::vector<QPixmap>* Images, int ImageIndex, bool Enabled, bool Active);
