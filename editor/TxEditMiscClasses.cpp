// Editor option objects, marks, built-in image strips and the gradient fill.
#include "editor/TxEditMiscClasses.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include <QImage>
#include <QString>
#include <algorithm>
#include <map>

// The images live in the editor's static library: register its resources before the first load.
// (Outside any namespace, as the registration function is global.)
static void InitImageResources()
{
    // A function-local static runs its initializer once, so each later call costs only a check.
    static bool done = [] {
        Q_INIT_RESOURCE(TxEditImages);
        return true;
    }();
    (void)done;
}

namespace {

// Expects the name already in upper case, as both callers pass it. A missing resource throws, so
// callers never receive a null image. The RGB32 result carries no alpha channel; transparency
// comes from the colour given when drawing.
QImage LoadBitmapResource(const std::string& upperName)
{
    InitImageResources();
    QImage img(QStringLiteral(":/bitmaps/") + QString::fromStdString(upperName));
    if (img.isNull())
        throw Exception(Format("Resource %s not found", upperName.c_str()));
    return img.convertToFormat(QImage::Format_RGB32);
}

// Shared bitmaps of the internal image strips, by upper-case resource name.
struct TSharedBitmap {
    // Number of living TTxInternalImage objects that use this bitmap; the entry is erased when it
    // drops to zero.
    int uses = 0;
    QImage bitmap;
};
std::map<std::string, TSharedBitmap>& SharedBitmaps()
{
    // A std::map keeps its nodes in place, so the bitmap pointers held by TTxInternalImage stay
    // valid while other names are added or erased. A container that moves its elements would break
    // them.
    static std::map<std::string, TSharedBitmap> list;
    return list;
}

// A bitmap taller than the line shows its middle band; a shorter one is centred in the line.
void DrawFitted(TCanvas& canvas, const QImage& bitmap, TRect cell, int x, int y, int lineHeight, TColor transparent)
{
    // With a cell 20 high and a line of 16, rows 2 to 18 are drawn at y. With a cell 12 high and
    // the same line, the whole cell is drawn at y + 2.
    int h = cell.Height();
    if (lineHeight < h) {
        cell.Top += (h - lineHeight) / 2;
        cell.Bottom = cell.Top + lineHeight;
    } else {
        y += (lineHeight - h) / 2;
    }
    canvas.Draw(x, y, bitmap, cell, transparent);
}

} // namespace

// --- selection colours ---------------------------------------------------------------------------

void TTxSelectedColor::SetBackground(TColor v)
{
    Update(background_, v);
}

void TTxSelectedColor::SetForeground(TColor v)
{
    Update(foreground_, v);
}

void TTxSelectedColor::Assign(const TTxSelectedColor& other)
{
    // Writes the fields directly instead of through Update, so that listeners get one notification
    // after both colours are in place. It fires even when nothing differs.
    background_ = other.background_;
    foreground_ = other.foreground_;
    Changed();
}

// --- gutter --------------------------------------------------------------------------------------

TTxGutter::TTxGutter()
{
    // The defaults are set before the handler is attached, so construction notifies nobody.
    font_.SetName("Courier New");
    font_.SetSize(8);
    font_.SetStyle({});
    font_.OnChange = [this](TObject*) {
        if (!assigning_)
            Changed();
    };
}

void TTxGutter::SetColor(TColor v) { Update(color_, v); }
void TTxGutter::SetBorderColor(TColor v) { Update(borderColor_, v); }
// Negative widths become 0 before the comparison. This width counts only while line numbers are
// hidden; see RealGutterWidth.
void TTxGutter::SetWidth(int v) { Update(width_, std::max(0, v)); }
void TTxGutter::SetShowLineNumbers(bool v) { Update(showLineNumbers_, v); }
void TTxGutter::SetLeadingZeros(bool v) { Update(leadingZeros_, v); }
// Leaves lineNumberStart_ as it is, but ShownNumber tests this flag first, so a stored start
// number has no effect while it is set.
void TTxGutter::SetZeroStart(bool v) { Update(zeroStart_, v); }
void TTxGutter::SetLeftOffset(int v) { Update(leftOffset_, std::max(0, v)); }
void TTxGutter::SetRightOffset(int v) { Update(rightOffset_, std::max(0, v)); }
void TTxGutter::SetCursor(TCursor v) { Update(cursor_, v); }
void TTxGutter::SetVisible(bool v) { Update(visible_, v); }
void TTxGutter::SetUseFontStyle(bool v) { Update(useFontStyle_, v); }
void TTxGutter::SetAutoSize(bool v) { Update(autoSize_, v); }
void TTxGutter::SetGradient(bool v) { Update(gradient_, v); }
void TTxGutter::SetGradientStartColor(TColor v) { Update(gradientStartColor_, v); }
void TTxGutter::SetGradientEndColor(TColor v) { Update(gradientEndColor_, v); }

void TTxGutter::SetDigitCount(int v)
{
    // The clamped value is what gets compared, so asking for 20 when 12 is already set does
    // nothing.
    v = std::clamp(v, 2, 12);
    if (v == digitCount_)
        return;
    digitCount_ = v;
    // The effective count restarts from the new minimum; the next UpdateAutoSizeDigits widens it
    // again if the line count needs it.
    autoSizeDigitCount_ = v;
    Changed();
}

void TTxGutter::SetBorderStyle(TTxGutterBorderStyle v)
{
    borderStyle_ = v;
    Changed();
}

void TTxGutter::SetLineNumberStart(int v)
{
    // A start of 0 is expressed through zeroStart_, and any other start clears that flag. Both are
    // compared below, because SetZeroStart may have changed the flag alone: with start 1 and the
    // flag set, passing 1 must still clear it.
    v = std::max(0, v);
    bool zero = v == 0;
    if (v == lineNumberStart_ && zero == zeroStart_)
        return;
    lineNumberStart_ = v;
    zeroStart_ = zero;
    Changed();
}

void TTxGutter::SetGradientSteps(int v)
{
    if (v == gradientSteps_)
        return;
    // At least two steps are kept, one for each end colour.
    gradientSteps_ = std::max(2, v);
    Changed();
}

void TTxGutter::Assign(const TTxGutter& o)
{
    if (&o == this)
        return;
    // Holds back the font's own notification, which would reach listeners while the remaining
    // fields still have their old values. The single Changed at the end covers the font too.
    assigning_ = true;
    font_.Assign(o.font_);
    assigning_ = false;
    color_ = o.color_;
    borderColor_ = o.borderColor_;
    width_ = o.width_;
    showLineNumbers_ = o.showLineNumbers_;
    digitCount_ = o.digitCount_;
    leadingZeros_ = o.leadingZeros_;
    zeroStart_ = o.zeroStart_;
    leftOffset_ = o.leftOffset_;
    rightOffset_ = o.rightOffset_;
    cursor_ = o.cursor_;
    visible_ = o.visible_;
    useFontStyle_ = o.useFontStyle_;
    autoSize_ = o.autoSize_;
    autoSizeDigitCount_ = o.autoSizeDigitCount_;
    borderStyle_ = o.borderStyle_;
    lineNumberStart_ = o.lineNumberStart_;
    gradient_ = o.gradient_;
    gradientStartColor_ = o.gradientStartColor_;
    gradientEndColor_ = o.gradientEndColor_;
    gradientSteps_ = o.gradientSteps_;
    Changed();
}

int TTxGutter::ShownNumber(int line) const
{
    if (zeroStart_)
        return line - 1;
    if (lineNumberStart_ > 1)
        return line + lineNumberStart_ - 1;
    return line;
}

std::string TTxGutter::FormatLineNumber(int line) const
{
    std::string digits = std::to_string(ShownNumber(line));
    int pad = std::max(0, autoSizeDigitCount_ - static_cast<int>(digits.size()));
    return std::string(static_cast<size_t>(pad), leadingZeros_ ? '0' : ' ') + digits;
}

// Call this when the line count changes and before using RealGutterWidth or FormatLineNumber,
// since both rely on the digit count kept here.
void TTxGutter::UpdateAutoSizeDigits(int lineCount)
{
    if (!(visible_ && autoSize_ && showLineNumbers_)) {
        // Without automatic sizing the configured count applies again, and this reset sends no
        // notification.
        autoSizeDigitCount_ = digitCount_;
        return;
    }
    // Measures the number shown for the last line, not the line count itself: 10000 lines need
    // five digits, but only four when numbering starts at zero. digitCount_ is the lower limit, so
    // the gutter also shrinks back when lines go away.
    int n = std::max(static_cast<int>(std::to_string(ShownNumber(lineCount)).size()), digitCount_);
    if (n == autoSizeDigitCount_)
        return;
    autoSizeDigitCount_ = n;
    Changed();
}

int TTxGutter::RealGutterWidth(int charWidth) const
{
    if (!visible_)
        return 0;
    // With the default offsets, four digits and a character width of 8, this is 16 + 2 + 32 + 2 =
    // 52 pixels. The fixed width_ is not used in this case.
    if (showLineNumbers_)
        return leftOffset_ + rightOffset_ + charWidth * autoSizeDigitCount_ + 2;
    return width_;
}

// --- bookmark options ----------------------------------------------------------------------------

void TTxBookMarkOpt::SetBookmarkImages(TCustomImageList* v)
{
    // A destroyed list reads as null here, so setting null afterwards returns without a
    // notification.
    if (v == bookmarkImages_.data())
        return;
    bookmarkImages_ = v;
    Changed();
}

void TTxBookMarkOpt::SetDrawBookmarksFirst(bool v) { Update(drawBookmarksFirst_, v); }
void TTxBookMarkOpt::SetEnableKeys(bool v) { Update(enableKeys_, v); }
void TTxBookMarkOpt::SetGlyphsVisible(bool v) { Update(glyphsVisible_, v); }
void TTxBookMarkOpt::SetLeftMargin(int v) { Update(leftMargin_, v); }
void TTxBookMarkOpt::SetXoffset(int v) { Update(xoffset_, v); }

void TTxBookMarkOpt::Assign(const TTxBookMarkOpt& o)
{
    // Both objects then refer to the same image list, which neither owns. owner_ is deliberately
    // not part of the copy and keeps its value.
    bookmarkImages_ = o.bookmarkImages_;
    drawBookmarksFirst_ = o.drawBookmarksFirst_;
    enableKeys_ = o.enableKeys_;
    glyphsVisible_ = o.glyphsVisible_;
    leftMargin_ = o.leftMargin_;
    xoffset_ = o.xoffset_;
    Changed();
}

// --- internal images -----------------------------------------------------------------------------

TTxInternalImage::TTxInternalImage(int count, const std::string& resourceName)
    : name_(AnsiUpperCase(resourceName)), count_(std::max(1, count))
{
    // The key is upper-case, so names that differ only in case share one bitmap. Loading comes
    // before the insertion: if it throws, no empty entry is left behind.
    auto& list = SharedBitmaps();
    auto it = list.find(name_);
    if (it == list.end()) {
        QImage bitmap = LoadBitmapResource(name_);
        it = list.emplace(name_, TSharedBitmap{0, std::move(bitmap)}).first;
    }
    // Counted only after everything that can throw, because the destructor, which takes the use
    // back, does not run for a failed constructor.
    ++it->second.uses;
    bitmap_ = &it->second.bitmap;
    // Rounds to the nearest whole cell width: 160 pixels in 10 images give 16, and 101 pixels in 3
    // give 34. count_ is at least 1, so the division is always defined.
    width_ = (bitmap_->width() + count_ / 2) / count_;
    height_ = bitmap_->height();
}

TTxInternalImage::~TTxInternalImage()
{
    // Gives back this object's use. The last one frees the bitmap, and a later instance of the
    // same name loads it again.
    auto& list = SharedBitmaps();
    auto it = list.find(name_);
    if (it != list.end() && --it->second.uses == 0)
        list.erase(it);
}

int TTxInternalImage::SharedEntries() { return static_cast<int>(SharedBitmaps().size()); }

void TTxInternalImage::Draw(TCanvas& canvas, int index, int x, int y, int lineHeight) const
{
    if (index < 0 || index >= count_)
        return;
    // Cells lie side by side from the left: with a width of 16, index 2 covers columns 32 to 48.
    DrawFitted(canvas, *bitmap_, TRect{index * width_, 0, (index + 1) * width_, height_}, x, y, lineHeight, clNone);
}

// --- word-wrap glyph -----------------------------------------------------------------------------

TTxGlyph::TTxGlyph(TColor internalMaskColor, const std::string& resourceName)
    : internalGlyph_(std::make_unique<QImage>()), internalMaskColor_(internalMaskColor),
      glyph_(std::make_unique<QImage>())
{
    // Without a resource name the internal glyph stays a null image, and the mask colour passed in
    // is dropped.
    if (!resourceName.empty())
        *internalGlyph_ = LoadBitmapResource(AnsiUpperCase(resourceName));
    else
        internalMaskColor_ = clNone;
}

// Defined here because the header only forward-declares QImage, and unique_ptr needs the complete
// type to delete it.
TTxGlyph::~TTxGlyph() = default;

void TTxGlyph::Draw(TCanvas& canvas, int x, int y, int lineHeight) const
{
    // GlyphWidth makes the same choice between the two bitmaps; keep them in step, or the reserved
    // width will not match what is drawn. visible_ is not consulted here.
    const QImage* bitmap = !glyph_->isNull() ? glyph_.get() : internalGlyph_.get();
    if (bitmap->isNull())
        return;
    // Each bitmap has its own transparent colour, so the mask must follow the bitmap chosen above.
    TColor mask = bitmap == glyph_.get() ? maskColor_ : internalMaskColor_;
    DrawFitted(canvas, *bitmap, TRect{0, 0, bitmap->width(), bitmap->height()}, x, y, lineHeight, mask);
}

int TTxGlyph::GlyphWidth() const
{
    if (!glyph_->isNull())
        return glyph_->width();
    return internalGlyph_->isNull() ? 0 : internalGlyph_->width();
}

void TTxGlyph::SetGlyph(const QImage& v)
{
    // QImage compares by content, so assigning a different image object with equal pixels sends no
    // notification.
    Update(*glyph_, v);
}

void TTxGlyph::SetMaskColor(TColor v)
{
    Update(maskColor_, v);
}

void TTxGlyph::SetVisible(bool v)
{
    Update(visible_, v);
}

void TTxGlyph::Assign(const TTxGlyph& o)
{
    if (&o == this)
        return;
    // The internal glyph and its mask are taken over as well, and both images are deep copies that
    // share no pixel data with the source.
    visible_ = o.visible_;
    internalMaskColor_ = o.internalMaskColor_;
    maskColor_ = o.maskColor_;
    *internalGlyph_ = o.internalGlyph_->copy();
    *glyph_ = o.glyph_->copy();
    Changed();
}

// --- marks ---------------------------------------------------------------------------------------

void TTxEditMarkList::Changed()
{
    if (OnChange)
        OnChange(this);
}

// The list owns the mark from here on. Appending leaves the indices of the existing marks
// unchanged.
int TTxEditMarkList::Add(std::unique_ptr<TTxEditMark> mark)
{
    marks_.push_back(std::move(mark));
    Changed();
    return Count() - 1;
}

// The pointer is only lent: it dangles once the mark is deleted, removed or cleared.
TTxEditMark* TTxEditMarkList::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    return marks_[static_cast<size_t>(index)].get();
}

void TTxEditMarkList::Delete(int index)
{
    // Called only for its range check, which throws before erase could receive an invalid
    // position.
    Items(index);
    marks_.erase(marks_.begin() + index);
}

int TTxEditMarkList::Remove(TTxEditMark* mark)
{
    // Compares addresses without dereferencing the argument. When found, the mark is destroyed, so
    // the caller's pointer must not be used afterwards.
    auto it = std::find_if(marks_.begin(), marks_.end(), [mark](const auto& m) { return m.get() == mark; });
    if (it == marks_.end())
        return -1;
    int index = static_cast<int>(it - marks_.begin());
    Delete(index);
    // Delete is silent, so the notification is sent here, once the list no longer holds the mark.
    Changed();
    return index;
}

void TTxEditMarkList::ClearAll()
{
    marks_.clear();
    Changed();
}

void TTxEditMarkList::MarksForLine(int line, TTxEditMarks& marks) const
{
    // Clearing first lets callers stop at the first null entry. Marks beyond the array's size are
    // left out, the earliest in the list winning; hidden marks are included.
    marks.fill(nullptr);
    size_t n = 0;
    for (const auto& m : marks_) {
        if (n == marks.size())
            break;
        if (m->Line() == line)
            marks[n++] = m.get();
    }
}

// --- gradient ------------------------------------------------------------------------------------

void GradientFill(TCanvas& canvas, TColor startColor, TColor endColor, bool horizontal, const TRect& rect, int steps)
{
    uint32_t from = ColorToRGB(startColor);
    uint32_t to = ColorToRGB(endColor);
    // Two is the minimum because the colour formula divides by n - 1. More than 256 bands could
    // not add shades to an 8-bit channel.
    int n = std::clamp(steps, 2, 256);
    int size = horizontal ? rect.Width() : rect.Height();
    // Interpolates one 8-bit channel and puts it back at its own position. From 0 to 240 in 4
    // steps the values are 0, 80, 160 and 240, so the first and last bands have exactly the end
    // colours.
    auto channel = [&](int shift, int i) {
        int a = static_cast<int>((from >> shift) & 0xFF);
        int b = static_cast<int>((to >> shift) & 0xFF);
        return static_cast<uint32_t>((a + MulDiv(i, b - a, n - 1)) & 0xFF) << shift;
    };
    // The brush belongs to the caller, so its colour and clear state are kept and put back after
    // the last band.
    TColor saved = canvas.BrushColor();
    bool clear = canvas.BrushClear();
    for (int i = 0; i < n; ++i) {
        TRect band = rect;
        // Each band ends where the next begins, as both edges come from the same expression;
        // rounding leaves no gaps or overlaps. A size of 100 in 4 steps gives edges 0, 25, 50, 75
        // and 100.
        int lo = MulDiv(i, size, n);
        int hi = MulDiv(i + 1, size, n);
        if (horizontal) {
            band.Left = rect.Left + lo;
            band.Right = rect.Left + hi;
        } else {
            band.Top = rect.Top + lo;
            band.Bottom = rect.Top + hi;
        }
        // With more steps than pixels some bands have no extent and are skipped.
        if (band.IsEmpty())
            continue;
        canvas.SetBrushColor(static_cast<TColor>(channel(0, i) | channel(8, i) | channel(16, i)));
        canvas.FillRect(band);
    }
    canvas.SetBrushColor(saved);
    canvas.SetBrushClear(clear);
}
