// Drawing surface of the components: device-context state (font, colours, brush, pen) over a QPainter,
// text runs with a given advance per character, and a list of equal-sized images.
#pragma once
#include "platform/Color.h"
#include <QObject>
#include <vector>
#include <memory>

class QFont;
class QImage;
class QPainter;
class QString;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0; // exclusive
    int Bottom = 0; // exclusive
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const TSize&) const = default;
};

struct TTextMetric {
    int Height = 0; // ascent + descent
    int Ascent = 0;
    int Descent = 0;
    int InternalLeading = 0;
    int ExternalLeading = 0;
    int AveCharWidth = 0;
    int MaxCharWidth = 0;
    int Overhang = 0;
};

// A: space before the glyph's ink, B: the ink's width, C: space after (negative where the ink overhangs).
struct TABC {
    int A = 0;
    int B = 0;
    int C = 0;
};

enum TBkMode { bkTransparent = 1, bkOpaque = 2 };

// Options of ExtTextOut: fill the rectangle with the background colour, clip the text to it.
constexpr unsigned ETO_OPAQUE = 2;
constexpr unsigned ETO_CLIPPED = 4;

class TCanvas {
public:
    explicit TCanvas(QPainter* painter);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    const QFont& Font() const;
    void SetFont(const QFont& font);
    TColor TextColor() const;
    void SetTextColor(TColor c);
    TColor BkColor() const;
    void SetBkColor(TColor c);
    TBkMode BkMode() const;
    void SetBkMode(TBkMode m);
    int CharExtra() const; // pixels added after each character by TextOut
    void SetCharExtra(int pixels);
    TColor BrushColor() const;
    void SetBrushColor(TColor c); // also makes the brush solid again
    bool BrushClear() const;
    void SetBrushClear(bool clear);
    TColor PenColor() const;
    void SetPenColor(TColor c);
    int PenWidth() const;
    void SetPenWidth(int w);

    // Pushes the state and answers its number (from 1); RestoreState goes back to that state.
    int SaveState();
    void RestoreState(int saved);
    int SavedStates() const;

    // The area drawing may reach (the painter's clip, else the whole device).
    TRect ClipRect() const;

    virtual void FillRect(const TRect& r); // the brush colour; nothing with a clear brush
    virtual void MoveTo(int x, int y);
    virtual void LineTo(int x, int y); // the end point itself is not drawn
    // Text at (x, y) as its top left, with the font's own advances plus the character extra;
    // with an opaque background mode the text's cells are filled with the background colour.
    virtual void TextOut(int x, int y, const QString& text);
    // Text whose character i starts dx[0] + ... + dx[i-1] pixels right of x (the font's own
    // advances when dx is null); options ETO_OPAQUE and ETO_CLIPPED refer to rect.
    virtual void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text, const int* dx);
    // The source cell of the image at (x, y); pixels of the transparent colour are left out.
    virtual void Draw(int x, int y, const QImage& image, const TRect& source, TColor transparent = clNone);

    TSize TextExtent(const QString& text) const;
    int TextWidth(const QString& text) const { return TextExtent(text).cx; }
    int TextHeight(const QString& text) const { return TextExtent(text).cy; }
    TTextMetric TextMetrics() const;
    bool CharABCWidths(char16_t ch, TABC& abc) const;

protected:
    TCanvas();
    void AttachPainter(QPainter* painter) { painter_ = painter; }
    QPainter* Painter() const { return painter_; }

private:
    struct State;
    const State& Cur() const { return *states_.back(); }
    State& Cur() { return *states_.back(); }
    void DrawRun(int x, int y, const QString& text, const std::vector<int>& offsets, int total);

    QPainter* painter_ = nullptr;
    std::vector<std::unique_ptr<State>> states_;
};

// A canvas that draws into an image of its own (measuring, tests, off-screen pictures).
class TImageCanvas : public TCanvas {
public:
    TImageCanvas(int width, int height, TColor fill = clWhite);
    ~TImageCanvas() override;
    const QImage& Image() const;

private:
    std::unique_ptr<QImage> image_;
    std::unique_ptr<QPainter> painter_;
};

// Equal-sized images drawn by index; a QObject so that holders can watch it go away.
class TCustomImageList : public QObject {
public:
    TCustomImageList(int width, int height, QObject* parent = nullptr);
    ~TCustomImageList() override;
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const;
    // Appends the image, scaled to the list's size when it differs; answers its index.
    int Add(const QImage& image);
    // Draws image index with its top left at (x, y); nothing for an index outside the list.
    void Draw(TCanvas& canvas, int x, int y, int index) const;

private:
    int width_;
    int height_;
    std::vector<QImage> images_;
};
