// Logging canvas for the drawing tests.
#include "tests/support/RecordingCanvas.h"
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

// Logs drawing calls for tests while still painting them. The overrides for fills, lines, text and
// images build an op through Start, which snapshots the current font, colours and background mode,
// then add their own arguments, push it to Ops and forward the call to TImageCanvas. MoveTo only
// updates the pen position, which LineTo needs for its start point.
QString TestFontFamily()
{
    // Runs once, on the first call, which needs a live QGuiApplication because QFontDatabase
    // depends on it.
    static QString family = [] {
        QString found;
        for (const char* face : {"DejaVuSansMono", "DejaVuSansMono-Bold", "DejaVuSansMono-Oblique", "DejaVuSansMono-BoldOblique"}) {
            int id = QFontDatabase::addApplicationFont(QStringLiteral(TX_TEST_DATA "/fonts/") + face + ".ttf");
            QStringList families = QFontDatabase::applicationFontFamilies(id);
            // A face that fails to load yields no families, so the result stays empty only if all
            // four fail. The loop goes on after a match to register the other faces.
            if (found.isEmpty() && !families.isEmpty())
                found = families.first();
        }
        return found;
    }();
    return family;
}

std::vector<TDrawOp> TRecordingCanvas::OpsOf(TDrawOp::TKind kind) const
{
    std::vector<TDrawOp> r;
    for (const TDrawOp& op : Ops)
        if (op.Kind == kind)
            r.push_back(op);
    return r;
}

TDrawOp TRecordingCanvas::Start(TDrawOp::TKind kind) const
{
    TDrawOp op;
    op.Kind = kind;
    const QFont& f = Font();
    op.FontFamily = f.family().toStdString();
    // Qt gives -1 here for a font sized in points.
    op.FontPixelSize = f.pixelSize();
    op.Bold = f.bold();
    op.Italic = f.italic();
    op.Underline = f.underline();
    op.StrikeOut = f.strikeOut();
    op.TextColor = TextColor();
    op.BkColor = BkColor();
    op.BkMode = BkMode();
    op.BrushColor = BrushColor();
    op.PenColor = PenColor();
    return op;
}

void TRecordingCanvas::FillRect(const TRect& r)
{
    // A clear brush leaves no op, yet the call is still forwarded.
    if (!BrushClear()) {
        TDrawOp op = Start(TDrawOp::FillRect);
        op.Rect = r;
        Ops.push_back(op);
    }
    TImageCanvas::FillRect(r);
}

void TRecordingCanvas::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
    TImageCanvas::MoveTo(x, y);
}

void TRecordingCanvas::LineTo(int x, int y)
{
    TDrawOp op = Start(TDrawOp::Line);
    // MoveTo(2, 3) then LineTo(10, 3) logs {2, 3, 10, 3}, and the next line starts at (10, 3).
    op.Rect = TRect{penX_, penY_, x, y};
    Ops.push_back(op);
    penX_ = x;
    penY_ = y;
    TImageCanvas::LineTo(x, y);
}

void TRecordingCanvas::TextOut(int x, int y, const QString& text)
{
    TDrawOp op = Start(TDrawOp::Text);
    op.X = x;
    op.Y = y;
    op.String = text;
    Ops.push_back(op);
    TImageCanvas::TextOut(x, y, text);
}

void TRecordingCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text, const int* dx)
{
    TDrawOp op = Start(TDrawOp::ExtText);
    op.X = x;
    op.Y = y;
    op.Options = options;
    if (rect)
        op.Rect = *rect;
    op.String = text;
    // A non-null dx must hold one entry per UTF-16 unit of text; null leaves Dx empty.
    if (dx)
        op.Dx.assign(dx, dx + text.size());
    Ops.push_back(op);
    TImageCanvas::ExtTextOut(x, y, options, rect, text, dx);
}

void TRecordingCanvas::Draw(int x, int y, const QImage& image, const TRect& source, TColor transparent)
{
    TDrawOp op = Start(TDrawOp::Image);
    op.X = x;
    op.Y = y;
    op.Rect = source;
    op.Transparent = transparent;
    Ops.push_back(op);
    TImageCanvas::Draw(x, y, image, source, transparent);
}
