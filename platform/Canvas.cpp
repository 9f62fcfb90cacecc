// Device-context state and text runs over QPainter.
#include "platform/Canvas.h"
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>

// Paints through a borrowed QPainter using the top of a stack of state records. Both constructors
// put one record on the stack and RestoreState never removes it, so the getters, setters and
// drawing calls can rely on Cur(). Text calls turn advances into cell offsets, fill the background
// and then hand over to DrawRun. With no painter attached, drawing calls paint nothing, while
// state changes and text measuring still work. TImageCanvas supplies a painter over its own image,
// and TCustomImageList draws its images through a canvas.
struct TCanvas::State {
    QFont font;
    TColor textColor = clBlack;
    TColor bkColor = clWhite;
    TBkMode bkMode = bkOpaque;
    int charExtra = 0;
    TColor brushColor = clWhite;
    bool brushClear = false;
    TColor penColor = clBlack;
    int penWidth = 1;
    int penX = 0;
    int penY = 0;
};

namespace {

// Right and Bottom are exclusive, so differences are sizes: {2, 3, 10, 8} becomes 8 by 5 pixels at
// (2, 3).
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

QFontMetrics MetricsOf(const QFont& f, QPainter* p)
{
    // Metrics depend on the device's resolution, so the painter's device is used whenever there is
    // one.
    return p && p->device() ? QFontMetrics(f, p->device()) : QFontMetrics(f);
}

// Where each character starts, relative to the run's x: the given advances, else the font's own
// plus the extra; answers the run's width.
int CellOffsets(const QString& text, const int* dx, int extra, const QFontMetrics& fm, std::vector<int>& offsets)
{
    // There is one cell per UTF-16 unit, so dx must hold at least text.size() entries.
    offsets.resize(static_cast<size_t>(text.size()));
    int pos = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        offsets[static_cast<size_t>(i)] = pos;
        // The extra counts only without dx, and also after the last character: advances 7 and 8
        // with extra 2 give offsets 0 and 9 and width 19.
        pos += dx ? dx[i] : fm.horizontalAdvance(text.at(i)) + extra;
    }
    return pos;
}

} // namespace

TCanvas::TCanvas() { states_.push_back(std::make_unique<State>()); }

// Delegating first puts the base state in place. The painter is not owned and must outlive its use
// here.
TCanvas::TCanvas(QPainter* painter) : TCanvas() { painter_ = painter; }

TCanvas::~TCanvas() = default;

const QFont& TCanvas::Font() const { return Cur().font; }
void TCanvas::SetFont(const QFont& font) { Cur().font = font; }
TColor TCanvas::TextColor() const { return Cur().textColor; }
void TCanvas::SetTextColor(TColor c) { Cur().textColor = c; }
TColor TCanvas::BkColor() const { return Cur().bkColor; }
void TCanvas::SetBkColor(TColor c) { Cur().bkColor = c; }
TBkMode TCanvas::BkMode() const { return Cur().bkMode; }
void TCanvas::SetBkMode(TBkMode m) { Cur().bkMode = m; }
int TCanvas::CharExtra() const { return Cur().charExtra; }
void TCanvas::SetCharExtra(int pixels) { Cur().charExtra = pixels; }
TColor TCanvas::BrushColor() const { return Cur().brushColor; }
void TCanvas::SetBrushColor(TColor c)
{
    Cur().brushColor = c;
    Cur().brushClear = false;
}
bool TCanvas::BrushClear() const { return Cur().brushClear; }
void TCanvas::SetBrushClear(bool clear) { Cur().brushClear = clear; }
TColor TCanvas::PenColor() const { return Cur().penColor; }
void TCanvas::SetPenColor(TColor c) { Cur().penColor = c; }
int TCanvas::PenWidth() const { return Cur().penWidth; }
void TCanvas::SetPenWidth(int w) { Cur().penWidth = w; }

int TCanvas::SaveState()
{
    // The copy becomes the current state, so later setters leave the saved one below untouched.
    // The first save makes two records and answers 1.
    states_.push_back(std::make_unique<State>(Cur()));
    return static_cast<int>(states_.size()) - 1;
}

void TCanvas::RestoreState(int saved)
{
    // Number 0 would empty the stack and leave Cur() without a record; a number past the top names
    // a state already dropped.
    if (saved < 1 || saved >= static_cast<int>(states_.size()))
        return;
    // Keeps records 0 to saved - 1, so saves nested above the restored one go too.
    states_.resize(static_cast<size_t>(saved));
}

int TCanvas::SavedStates() const { return static_cast<int>(states_.size()) - 1; }

TRect TCanvas::ClipRect() const
{
    QRect r;
    // The clip may have fractional edges; toAlignedRect rounds them outwards to whole pixels.
    if (painter_ && painter_->hasClipping())
        r = painter_->clipBoundingRect().toAlignedRect();
    else if (painter_ && painter_->device())
        r = QRect(0, 0, painter_->device()->width(), painter_->device()->height());
    // QRect::right() is left + width - 1, so the exclusive edges are computed from the sizes.
    // Without a painter the result is empty.
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TCanvas::FillRect(const TRect& r)
{
    if (!painter_ || Cur().brushClear || r.IsEmpty())
        return;
    painter_->fillRect(ToQRect(r), ToQColor(Cur().brushColor));
}

void TCanvas::MoveTo(int x, int y)
{
    Cur().penX = x;
    Cur().penY = y;
}

void TCanvas::LineTo(int x, int y)
{
    const State& s = Cur();
    if (painter_ && s.penWidth > 0) {
        // Lines of the gutter and the right edge are axis-parallel: draw them as filled pixels,
        // which keeps them exact whatever the painter's pen rules.
        QColor c = ToQColor(s.penColor);
        int w = s.penWidth;
        // The min with y + 1 leaves out the end point in both directions: from 2 to 5 fills rows 2
        // to 4, from 5 to 2 fills rows 3 to 5. Width 3 covers x - 1 to x + 1, width 2 covers x and
        // x + 1.
        if (s.penX == x)
            painter_->fillRect(QRect(x - (w - 1) / 2, std::min(s.penY, y + 1), w, std::abs(y - s.penY)), c);
        else if (s.penY == y)
            painter_->fillRect(QRect(std::min(s.penX, x + 1), y - (w - 1) / 2, std::abs(x - s.penX), w), c);
        else {
            // The pen is set on the shared painter, so its former one must come back afterwards.
            painter_->save();
            painter_->setPen(QPen(c, w));
            painter_->drawLine(s.penX, s.penY, x, y);
            painter_->restore();
        }
    }
    // The position moves even when nothing was drawn, so a chain of LineTo calls stays connected.
    MoveTo(x, y);
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    if (!painter_)
        return;
    QFontMetrics fm = MetricsOf(Cur().font, painter_);
    std::vector<int> offsets;
    int pos = CellOffsets(text, nullptr, Cur().charExtra, fm, offsets);
    // The background goes first, as it would cover the glyphs; its width includes the extra after
    // the last character.
    if (Cur().bkMode == bkOpaque)
        painter_->fillRect(QRect(x, y, pos, fm.height()), ToQColor(Cur().bkColor));
    DrawRun(x, y, text, offsets, pos);
}

void TCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text, const int* dx)
{
    if (!painter_)
        return;
    QFontMetrics fm = MetricsOf(Cur().font, painter_);
    std::vector<int> offsets;
    // The extra is passed as 0: CharExtra has no effect here, even when dx is null.
    int pos = CellOffsets(text, dx, 0, fm, offsets);
    // Confines the clip set below to this call.
    painter_->save();
    QColor bk = ToQColor(Cur().bkColor);
    if (rect && (options & ETO_OPAQUE))
        painter_->fillRect(ToQRect(*rect), bk);
    // An existing clip is narrowed, never widened, so the text cannot leave the area the caller
    // set.
    if (rect && (options & ETO_CLIPPED))
        painter_->setClipRect(ToQRect(*rect), painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // The cells are filled only if the rectangle was not; the clip above limits this fill too.
    if (!(rect && (options & ETO_OPAQUE)) && Cur().bkMode == bkOpaque)
        painter_->fillRect(QRect(x, y, pos, fm.height()), bk);
    DrawRun(x, y, text, offsets, pos);
    painter_->restore();
}

void TCanvas::DrawRun(int x, int y, const QString& text, const std::vector<int>& offsets, int total)
{
    if (text.isEmpty())
        return;
    const QFont& font = Cur().font;
    QFontMetrics fm = MetricsOf(font, painter_);
    QColor color = ToQColor(Cur().textColor);
    // Glyphs go to the given cells; decorations are drawn over the whole run, as the cells
    // need not match the font's own advances.
    QFont plain(font);
    // Both decorations are taken off the font here and drawn as bars at the end; otherwise they
    // would appear only under separately drawn characters and with those characters' widths.
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    // Qt places glyphs by their baseline, while y is the top of the text.
    int baseline = y + fm.ascent();
    QRawFont raw = QRawFont::fromFont(plain);
    QList<quint32> glyphs = raw.isValid() ? raw.glyphIndexesForString(text) : QList<quint32>();
    painter_->save();
    painter_->setPen(color);
    painter_->setFont(plain);
    QList<quint32> runGlyphs;
    QList<QPointF> runPositions;
    // Glyph i belongs to character i only when the counts agree. A surrogate pair is two units but
    // one glyph, and an invalid raw font gives no glyphs; then the whole run goes character by
    // character.
    bool oneToOne = glyphs.size() == text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar ch = text.at(i);
        int cx = x + offsets[static_cast<size_t>(i)];
        // Glyph index 0 means the face has no glyph for the character.
        if (oneToOne && (glyphs[i] != 0 || ch.isSpace())) {
            runGlyphs.append(glyphs[i]);
            runPositions.append(QPointF(cx, baseline));
        } else if (!ch.isSpace() && !ch.isSurrogate()) {
            // Not in the face: let Qt's fallback find a font for this one character.
            painter_->drawText(QPoint(cx, baseline), QString(ch));
        }
    }
    if (!runGlyphs.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(runGlyphs);
        run.setPositions(runPositions);
        painter_->drawGlyphRun(QPointF(0, 0), run);
    }
    // A thin font may report a line width of 0; the bar still needs one pixel.
    int line = std::max(1, fm.lineWidth());
    if (font.underline())
        painter_->fillRect(QRect(x, baseline + fm.underlinePos(), total, line), color);
    if (font.strikeOut())
        painter_->fillRect(QRect(x, baseline - fm.strikeOutPos(), total, line), color);
    painter_->restore();
}

void TCanvas::Draw(int x, int y, const QImage& image, const TRect& source, TColor transparent)
{
    if (!painter_ || source.IsEmpty())
        return;
    // A copy, so that clearing pixels below leaves the caller's image unchanged.
    QImage cell = image.copy(ToQRect(source));
    if (transparent != clNone) {
        // The loop reads pixels as 32-bit QRgb and needs an alpha channel to clear; this format
        // provides both, with colours not premultiplied.
        cell = cell.convertToFormat(QImage::Format_ARGB32);
        // Alpha is masked off on both sides, so only the colour decides a match.
        QRgb key = ToQColor(transparent).rgb() & 0xFFFFFF;
        for (int row = 0; row < cell.height(); ++row) {
            auto* px = reinterpret_cast<QRgb*>(cell.scanLine(row));
            for (int col = 0; col < cell.width(); ++col)
                if ((px[col] & 0xFFFFFF) == key)
                    px[col] = 0;
        }
    }
    painter_->drawImage(QPoint(x, y), cell);
}

// Sums single-character advances just as CellOffsets does without dx, so the width equals what
// TextOut fills. Empty text has width 0 but the full height.
TSize TCanvas::TextExtent(const QString& text) const
{
    QFontMetrics fm = MetricsOf(Cur().font, painter_);
    int w = 0;
    for (QChar ch : text)
        w += fm.horizontalAdvance(ch) + Cur().charExtra;
    return TSize{w, fm.height()};
}

TTextMetric TCanvas::TextMetrics() const
{
    QFontMetrics fm = MetricsOf(Cur().font, painter_);
    TTextMetric tm;
    tm.Ascent = fm.ascent();
    tm.Descent = fm.descent();
    tm.Height = tm.Ascent + tm.Descent;
    int em = Cur().font.pixelSize();
    // pixelSize() is -1 for a font sized in points, which gives 0 here. Height 19 with a 16-pixel
    // font gives 3.
    tm.InternalLeading = em > 0 ? std::max(0, tm.Height - em) : 0;
    tm.ExternalLeading = std::max(0, fm.leading());
    tm.AveCharWidth = fm.averageCharWidth();
    tm.MaxCharWidth = fm.maxWidth();
    return tm;
}

bool TCanvas::CharABCWidths(char16_t ch, TABC& abc) const
{
    QFontMetrics fm = MetricsOf(Cur().font, painter_);
    QChar c(ch);
    // On false, abc is left as it was.
    if (!fm.inFontUcs4(ch))
        return false;
    abc.A = fm.leftBearing(c);
    abc.C = fm.rightBearing(c);
    // Makes A + B + C equal the advance: advance 10, A 1 and C -1 give B 10.
    abc.B = fm.horizontalAdvance(c) - abc.A - abc.C;
    return true;
}

// Sizes below 1 are raised to 1, since a QPainter cannot paint on a null image.
TImageCanvas::TImageCanvas(int width, int height, TColor fill)
    : image_(std::make_unique<QImage>(std::max(1, width), std::max(1, height), QImage::Format_RGB32))
{
    image_->fill(ToQColor(fill));
    painter_ = std::make_unique<QPainter>(image_.get());
    AttachPainter(painter_.get());
}

TImageCanvas::~TImageCanvas()
{
    // The painter must end before its image goes, and the base class, destroyed last, must not
    // keep a pointer to it.
    AttachPainter(nullptr);
    painter_.reset();
}

const QImage& TImageCanvas::Image() const { return *image_; }

TCustomImageList::TCustomImageList(int width, int height, QObject* parent)
    : QObject(parent), width_(width), height_(height)
{
}

TCustomImageList::~TCustomImageList() = default;

int TCustomImageList::Count() const { return static_cast<int>(images_.size()); }

int TCustomImageList::Add(const QImage& image)
{
    // Stretches without keeping proportions. Draw relies on the stored size, as it takes the whole
    // width_ by height_ cell.
    images_.push_back(image.size() == QSize(width_, height_) ? image : image.scaled(width_, height_));
    return Count() - 1;
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index) const
{
    if (index < 0 || index >= Count())
        return;
    // No transparent colour is passed, so an image's own alpha decides what shows.
    canvas.Draw(x, y, images_[static_cast<size_t>(index)], TRect{0, 0, width_, height_});
}
