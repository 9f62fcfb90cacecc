// Option objects an editor publishes (selection colours, gutter, bookmark display, wrap glyph),
// gutter marks, the shared strips of built-in images and the gutter's gradient fill.
#pragma once
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/Cursors.h"
#include "platform/Fonts.h"
#include "platform/Object.h"
#include <QPointer>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QImage;

// Base of the option objects: one change event, fired only on real changes.
class TTxPersistent : public TObject {
public:
    TNotifyEvent OnChange;

protected:
    void Changed()
    {
        if (OnChange)
            OnChange(this);
    }
    template <typename T>
    void Update(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }
};

class TTxSelectedColor : public TTxPersistent {
public:
    TColor Background() const { return background_; }
    void SetBackground(TColor v);
    TColor Foreground() const { return foreground_; }
    void SetForeground(TColor v);
    void Assign(const TTxSelectedColor& other);


private:
    TColor background_ = clHighlight;
    TColor foreground_ = clHighlightText;
};

enum TTxGutterBorderStyle { gbsNone, gbsMiddle, gbsRight };

class TTxGutter : public TTxPersistent {
public:
    TTxGutter();

    // Changes of the font, also through this reference, fire OnChange.
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& v) { font_.Assign(v); }
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v);
    int Width() const { return width_; }
    void SetWidth(int v);
    bool ShowLineNumbers() const { return showLineNumbers_; }
    void SetShowLineNumbers(bool v);
    int DigitCount() const { return digitCount_; }
    void SetDigitCount(int v);
    bool LeadingZeros() const { return leadingZeros_; }
    void SetLeadingZeros(bool v);
    bool ZeroStart() const { return zeroStart_; }
    void SetZeroStart(bool v);
    int LeftOffset() const { return leftOffset_; }
    void SetLeftOffset(int v);
    int RightOffset() const { return rightOffset_; }
    void SetRightOffset(int v);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool UseFontStyle() const { return useFontStyle_; }
    void SetUseFontStyle(bool v);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    int AutoSizeDigitCount() const { return autoSizeDigitCount_; }
    TTxGutterBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TTxGutterBorderStyle v);
    int LineNumberStart() const { return lineNumberStart_; }
    void SetLineNumberStart(int v);
    bool Gradient() const { return gradient_; }
    void SetGradient(bool v);
    TColor GradientStartColor() const { return gradientStartColor_; }
    void SetGradientStartColor(TColor v);
    TColor GradientEndColor() const { return gradientEndColor_; }
    void SetGradientEndColor(TColor v);
    int GradientSteps() const { return gradientSteps_; }
    void SetGradientSteps(int v);

    void Assign(const TTxGutter& other);

    // The text shown for the 1-based line.
    std::string FormatLineNumber(int line) const;
    void UpdateAutoSizeDigits(int lineCount);
    int RealGutterWidth(int charWidth) const;


private:
    int ShownNumber(int line) const;

    TFont font_;
    TColor color_ = clBtnFace;
    TColor borderColor_ = clWindow;
    int width_ = 30;
    bool showLineNumbers_ = false;
    int digitCount_ = 4;
    bool leadingZeros_ = false;
    bool zeroStart_ = false;
    int leftOffset_ = 16;
    int rightOffset_ = 2;
    TCursor cursor_ = crDefault;
    bool visible_ = true;
    bool useFontStyle_ = true;
    bool autoSize_ = false;
    int autoSizeDigitCount_ = 4;
    TTxGutterBorderStyle borderStyle_ = gbsMiddle;
    int lineNumberStart_ = 1;
    bool gradient_ = false;
    TColor gradientStartColor_ = clWindow;
    TColor gradientEndColor_ = clBtnFace;
    int gradientSteps_ = 48;
    bool assigning_ = false;
};

class TTxBookMarkOpt : public TTxPersistent {
public:
    // owner: the editor; it is not told anything, the image list reference clears itself.
    explicit TTxBookMarkOpt(QObject* owner = nullptr) : owner_(owner) {}

    QObject* Owner() const { return owner_; }
    // Cleared by itself when the list is destroyed.
    TCustomImageList* BookmarkImages() const { return bookmarkImages_; }
    void SetBookmarkImages(TCustomImageList* v);
    bool DrawBookmarksFirst() const { return drawBookmarksFirst_; }
    void SetDrawBookmarksFirst(bool v);
    bool EnableKeys() const { return enableKeys_; }
    void SetEnableKeys(bool v);
    bool GlyphsVisible() const { return glyphsVisible_; }
    void SetGlyphsVisible(bool v);
    int LeftMargin() const { return leftMargin_; }
    void SetLeftMargin(int v);
    int Xoffset() const { return xoffset_; }
    void SetXoffset(int v);

    void Assign(const TTxBookMarkOpt& other);


private:

    QObject* owner_;
    QPointer<TCustomImageList> bookmarkImages_;
    bool drawBookmarksFirst_ = true;
    bool enableKeys_ = true;
    bool glyphsVisible_ = true;
    int leftMargin_ = 2;
    int xoffset_ = 12;
};

// A strip of equal images from a built-in bitmap resource, shared by every instance of that name.
class TTxInternalImage : public TObject {
public:
    TTxInternalImage(int count, const std::string& resourceName);
    ~TTxInternalImage() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return count_; }
    // Copies image index's cell, fitted vertically to the line height; nothing for an index outside.
    void Draw(TCanvas& canvas, int index, int x, int y, int lineHeight) const;

    static int SharedEntries(); // bitmaps currently loaded

private:
    std::string name_;
    const QImage* bitmap_;
    int width_;
    int height_;
    int count_;
};

class TTxGlyph : public TTxPersistent {
public:
    // With a resource name the internal glyph is that built-in bitmap with the given transparent colour.
    explicit TTxGlyph(TColor internalMaskColor = clNone, const std::string& resourceName = {});
    ~TTxGlyph() override;

    // The user bitmap when it is not empty, else the internal one, fitted to the line height.
    void Draw(TCanvas& canvas, int x, int y, int lineHeight) const;
    int GlyphWidth() const;

    const QImage& Glyph() const { return *glyph_; }
    void SetGlyph(const QImage& v);
    TColor MaskColor() const { return maskColor_; }
    void SetMaskColor(TColor v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    const QImage& InternalGlyph() const { return *internalGlyph_; }
    TColor InternalMaskColor() const { return internalMaskColor_; }

    void Assign(const TTxGlyph& other);


private:

    bool visible_ = true;
    std::unique_ptr<QImage> internalGlyph_;
    TColor internalMaskColor_;
    std::unique_ptr<QImage> glyph_;
    TColor maskColor_ = clNone;
};

class TTxEditMark : public TObject {
public:
    int Line() const { return line_; }
    int Char() const { return char_; }
    int ImageIndex() const { return imageIndex_; }
    virtual void SetChar(int v) { char_ = v; }
    virtual void SetImageIndex(int v) { imageIndex_ = v; }
    virtual void SetLine(int v) { line_ = v; }

    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool InternalImage() const { return internalImage_; }
    void SetInternalImage(bool v) { internalImage_ = v; }
    int BookmarkNumber() const { return bookmarkNumber_; }
    void SetBookmarkNumber(int v) { bookmarkNumber_ = v; }
    bool IsBookmark() const { return bookmarkNumber_ >= 0; }

private:
    int line_ = 0;
    int char_ = 0;
    int imageIndex_ = 0;
    bool visible_ = false;
    bool internalImage_ = false;
    int bookmarkNumber_ = -1;
};

constexpr int kMaxMarksPerLine = 17;
using TTxEditMarks = std::array<TTxEditMark*, kMaxMarksPerLine>;

class TTxEditMarkList : public TObject {
public:
    // Takes the mark; answers its index.
    int Add(std::unique_ptr<TTxEditMark> mark);
    void Delete(int index); // frees the mark, no notification
    int Remove(TTxEditMark* mark); // -1 when it is not in the list
    void ClearAll();
    int Count() const { return static_cast<int>(marks_.size()); }
    TTxEditMark* Items(int index) const;
    // The marks of the line in list order, the rest of the array nil.
    void MarksForLine(int line, TTxEditMarks& marks) const;

    TNotifyEvent OnChange;

private:
    void Changed();
    std::vector<std::unique_ptr<TTxEditMark>> marks_;
};

// Bands from the start to the end colour across the rectangle (left to right when horizontal).
void GradientFill(TCanvas& canvas, TColor startColor, TColor endColor, bool horizontal, const TRect& rect, int steps);
