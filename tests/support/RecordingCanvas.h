// A canvas for tests: draws into its own image like TImageCanvas and logs every drawing call.
#pragma once
#include "platform/Canvas.h"
#include <QString>
#include <string>
#include <vector>

// Loads the fonts bundled with the tests (DejaVu Sans Mono in four faces) once, so that metrics are
// the same on every machine; answers their family.
QString TestFontFamily();

struct TDrawOp {
    enum TKind { FillRect, Line, Text, ExtText, Image };
    TKind Kind = FillRect;
    TRect Rect; // FillRect, the rectangle of ExtText, the source of Image; Line: from (Left, Top) to (Right, Bottom)
    int X = 0;
    int Y = 0;
    unsigned Options = 0;
    QString String;
    std::vector<int> Dx; // ExtText: the advance of every character
    // The state the call ran with.
    std::string FontFamily;
    int FontPixelSize = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor TextColor = 0;
    TColor BkColor = 0;
    TBkMode BkMode = bkOpaque;
    TColor BrushColor = 0;
    TColor PenColor = 0;
    TColor Transparent = clNone;
};

class TRecordingCanvas : public TImageCanvas {
public:
    TRecordingCanvas(int width, int height, TColor fill = clWhite) : TImageCanvas(width, height, fill) {}

    std::vector<TDrawOp> Ops;
    void Clear() { Ops.clear(); }
    std::vector<TDrawOp> OpsOf(TDrawOp::TKind kind) const;

    void FillRect(const TRect& r) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, const QString& text) override;
    void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text, const int* dx) override;
    void Draw(int x, int y, const QImage& image, const TRect& source, TColor transparent = clNone) override;

private:
    TDrawOp Start(TDrawOp::TKind kind) const;
    int penX_ = 0;
    int penY_ = 0;
};
