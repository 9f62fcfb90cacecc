// Page sizes per scale mode, scrolling and paging, and painting of the print preview.
#include "editor/TxEditPrintPreview.h"
#include "editor/TxEditPrint.h"
#include "platform/Canvas.h"
#include "platform/Exception.h"
#include "platform/Fonts.h"
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
// Shows one page of the attached print component, sized by the scale mode, and handles scrolling,
// paging and painting. RecomputePageSize derives page and virtual sizes from the paper and
// viewport, resets the scroll offsets and refreshes the bars; PaintTo then places the sheet from
// those values. Offsets run from 0 down to negative values, while the bars hold their positive
// counterparts. In whole-page mode the vertical bar holds the page number instead.
constexpr int kBorder = 12;       // between the window's edge and the page
constexpr int kVirtualExtra = 26; // twice the border plus the shadow
constexpr int kWheelStep = 120;

// The scroll offset a bar command asks for in the scaled modes: a line is a tenth of the
// window, a page half of it; false for commands that do not scroll.
bool ScrolledOffset(int action, int client, int virtualSize, int thumb, int& offset)
{
    // The offset falls as the view moves down or right: with a window of 400, one line down takes
    // 0 to -40 and one page down to -200. The result may lie outside the page, as with
    // -virtualSize for the end, so callers pass it through ScrollToX or ScrollToY, which limit it.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: offset -= client / 10; return true;
    case QAbstractSlider::SliderSingleStepSub: offset += client / 10; return true;
    case QAbstractSlider::SliderPageStepAdd: offset -= client / 2; return true;
    case QAbstractSlider::SliderPageStepSub: offset += client / 2; return true;
    case QAbstractSlider::SliderToMinimum: offset = 0; return true;
    case QAbstractSlider::SliderToMaximum: offset = -virtualSize; return true;
    case QAbstractSlider::SliderMove: offset = -thumb; return true;
    default: return false;
    }
}
} // namespace

TTxEditPrintPreview::TTxEditPrintPreview(QWidget* parent) : QAbstractScrollArea(parent)
{
    resize(200, 120);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The viewport is not erased before painting, so PaintTo has to fill every pixel of the clip
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Listens to actionTriggered, which reports user actions, and not to value changes, so the
    // setValue calls in SetBarValue do not scroll the view again.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { VerticalAction(a); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { HorizontalAction(a); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { HideHint(); });
    RecomputePageSize();
}

TTxEditPrintPreview::~TTxEditPrintPreview() = default;

// The QPointer turns null when the component is destroyed but print_ keeps its old address, so
// print_ may only be reached through this getter.
TTxEditPrint* TTxEditPrintPreview::TxEditPrint() const { return printObject_ ? print_ : nullptr; }

int TTxEditPrintPreview::ClientWidth() const { return viewport()->width(); }
int TTxEditPrintPreview::ClientHeight() const { return viewport()->height(); }

void TTxEditPrintPreview::SetBorderStyle(TBorderStyle v)
{
    borderStyle_ = v;
    setFrameShape(v == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    viewport()->update();
}

void TTxEditPrintPreview::SetColor(TColor v)
{
    color_ = v;
    viewport()->update();
}

void TTxEditPrintPreview::SetPageBGColor(TColor v)
{
    pageBGColor_ = v;
    viewport()->update();
}

void TTxEditPrintPreview::SetTxEditPrint(TTxEditPrint* v)
{
    printObject_ = v;
    print_ = v;
    RecomputePageSize();
    viewport()->update();
}

void TTxEditPrintPreview::SetScaleMode(TTxPreviewScale v)
{
    if (v == scaleMode_)
        return;
    scaleMode_ = v;
    scrollX_ = 0;
    scrollY_ = 0;
    RecomputePageSize();
    if (OnScaleChange)
        OnScaleChange(this);
    viewport()->update();
}

void TTxEditPrintPreview::SetScalePercent(int v)
{
    // Checked before any state changes, so a rejected value leaves mode, scale and scroll position
    // as they were.
    if (v <= 0)
        throw Exception(Format("Ungültiger Maßstab %d %%: er muss größer als 0 sein.", v));
    if (v == scalePercent_) {
        // The mode setter reports a change of mode; the same scale again is reported here.
        const bool modeChanges = scaleMode_ != pscUserScaled;
        SetScaleMode(pscUserScaled);
        if (!modeChanges && OnScaleChange)
            OnScaleChange(this);
        return;
    }
    // The mode is set directly and not through SetScaleMode, which would raise OnScaleChange while
    // the old percentage still applied and lead to a second report below.
    scaleMode_ = pscUserScaled;
    scrollX_ = 0;
    scrollY_ = 0;
    scalePercent_ = v;
    RecomputePageSize();
    viewport()->update();
    if (OnScaleChange)
        OnScaleChange(this);
}

// Also returns the view to the top left, so each resize, scale change or refresh loses the scroll
// position. Without a print component a 100 by 141 sheet at screen resolution stands in for the
// paper.
void TTxEditPrintPreview::RecomputePageSize()
{
    TTxEditPrint* print = TxEditPrint();
    int w = 100, h = 141;
    int printerDpiX = logicalDpiX(), printerDpiY = logicalDpiY();
    if (print) {
        w = print->PrinterInfo().PhysicalWidth();
        h = print->PrinterInfo().PhysicalHeight();
        printerDpiX = print->PrinterInfo().XPixPrInch();
        printerDpiY = print->PrinterInfo().YPixPrInch();
    }
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    switch (scaleMode_) {
    case pscWholePage:
        pageWidth_ = cw - kVirtualExtra;
        pageHeight_ = ch - kVirtualExtra;
        // Fits the paper into the window by whichever side is tighter. For paper of 1000 by 1500
        // and room for 500 by 600, the height allows a width of 400, giving 400 by 600; with room
        // for 300 by 600 the width decides, giving 300 by 450.
        if (MulDiv(pageHeight_, w, h) < pageWidth_)
            pageWidth_ = MulDiv(pageHeight_, w, h);
        else
            pageHeight_ = MulDiv(pageWidth_, h, w);
        break;
    case pscPageWidth:
        pageWidth_ = cw - kVirtualExtra;
        pageHeight_ = MulDiv(pageWidth_, h, w);
        break;
    case pscUserScaled:
        // Goes from printer pixels to screen pixels first, then applies the percentage: 4800
        // pixels at 600 dpi are 768 on a 96 dpi screen, and 384 at 50 percent.
        pageWidth_ = MulDiv(MulDiv(w, logicalDpiX(), printerDpiX), scalePercent_, 100);
        pageHeight_ = MulDiv(MulDiv(h, logicalDpiY(), printerDpiY), scalePercent_, 100);
        break;
    }
    virtualWidth_ = pageWidth_ + kVirtualExtra;
    virtualHeight_ = pageHeight_ + kVirtualExtra;
    // Centres the page when the window has room to spare; otherwise it starts right after the
    // border and scrolling reaches the rest.
    pageLeft_ = kBorder + (cw > virtualWidth_ ? (cw - virtualWidth_) / 2 : 0);
    pageTop_ = kBorder + (ch > virtualHeight_ ? (ch - virtualHeight_) / 2 : 0);
    scrollX_ = 0;
    scrollY_ = 0;
    RefreshScrollBars();
}

void TTxEditPrintPreview::SetBarValue(QScrollBar* bar, int min, int max, int page, int value)
{
    // The range comes before the value because Qt limits a value to the current range. A page
    // smaller than the window gives a max below min; the range then collapses to one position and
    // the bar is disabled.
    bar->setRange(min, std::max(min, max));
    bar->setPageStep(std::max(1, page));
    bar->setValue(value);
    bar->setEnabled(max > min);
}

void TTxEditPrintPreview::RefreshScrollBars()
{
    // While this is set, HorizontalAction and VerticalAction return at once, so adjusting the bars
    // cannot start a scroll.
    updatingBars_ = true;
    const Qt::ScrollBarPolicy horizontal = scaleMode_ == pscUserScaled ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != horizontal)
        setHorizontalScrollBarPolicy(horizontal);
    // Read after the policy change, since showing or hiding the horizontal bar alters the
    // viewport's height.
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    TTxEditPrint* print = TxEditPrint();
    if (scaleMode_ == pscWholePage) {
        const int count = print ? std::max(1, print->PageCount()) : 1;
        SetBarValue(verticalScrollBar(), 1, count, 1, pageNumber_);
    } else {
        // Qt counts positions, not the range's end: the last one shows the bottom of the page.
        SetBarValue(verticalScrollBar(), 0, virtualHeight_ - ch, ch, -scrollY_);
        verticalScrollBar()->setSingleStep(std::max(1, ch / 10));
        if (scaleMode_ == pscUserScaled) {
            SetBarValue(horizontalScrollBar(), 0, virtualWidth_ - cw, cw, -scrollX_);
            horizontalScrollBar()->setSingleStep(std::max(1, cw / 10));
        }
    }
    updatingBars_ = false;
}

void TTxEditPrintPreview::ScrollToX(int x)
{
    // Keeps the offset between the far edge and 0: a window of 400 over a virtual width of 1000
    // allows -600 to 0. If the page fits, the lower limit is 0 or more and the result is 0.
    x = std::min(0, std::max(x, ClientWidth() - virtualWidth_));
    const int delta = x - scrollX_;
    if (delta == 0)
        return;
    scrollX_ = x;
    RefreshScrollBars();
    // Small moves shift the pixels already drawn, leaving only the uncovered strip to paint;
    // beyond half a window the whole viewport is repainted.
    if (std::abs(delta) > ClientWidth() / 2)
        viewport()->update();
    else
        viewport()->scroll(delta, 0);
}

void TTxEditPrintPreview::ScrollToY(int y)
{
    y = std::min(0, std::max(y, ClientHeight() - virtualHeight_));
    const int delta = y - scrollY_;
    if (delta == 0)
        return;
    scrollY_ = y;
    RefreshScrollBars();
    if (std::abs(delta) > ClientHeight() / 2)
        viewport()->update();
    else
        viewport()->scroll(0, delta);
}

void TTxEditPrintPreview::scrollContentsBy(int, int)
{
    // Scrolling is driven from the bar actions; Qt's own content shift is not used.
}

void TTxEditPrintPreview::HorizontalAction(int action)
{
    QScrollBar* bar = horizontalScrollBar();
    if (scaleMode_ == pscWholePage || updatingBars_)
        return;
    int x = scrollX_;
    if (!ScrolledOffset(action, ClientWidth(), virtualWidth_, bar->sliderPosition(), x))
        return;
    ScrollToX(x);
    // Qt has already moved the slider by its own step; this replaces it with the offset really
    // reached, before Qt takes the slider position over as the bar's value.
    bar->setSliderPosition(-scrollX_);
}

void TTxEditPrintPreview::VerticalAction(int action)
{
    QScrollBar* bar = verticalScrollBar();
    if (updatingBars_)
        return;
    // In whole-page mode there is nothing to scroll, so bar actions turn pages, kept within 1 and
    // the page count. OnPreviewPage fires even if the page stays the same, as with a step up on
    // page 1.
    if (scaleMode_ == pscWholePage) {
        if (!TxEditPrint())
            return;
        const int count = std::max(1, TxEditPrint()->PageCount());
        int page = pageNumber_;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
        case QAbstractSlider::SliderPageStepSub: page = std::max(1, page - 1); break;
        case QAbstractSlider::SliderSingleStepAdd:
        case QAbstractSlider::SliderPageStepAdd: page = std::min(count, page + 1); break;
        case QAbstractSlider::SliderToMinimum: page = 1; break;
        case QAbstractSlider::SliderToMaximum: page = count; break;
        case QAbstractSlider::SliderMove:
            page = std::min(count, std::max(1, bar->sliderPosition()));
            if (showScrollHint_) {
                if (!hint_) {
                    // Created on the first drag and then reused; as a child of this widget it is
                    // deleted with it. It is a sibling of the viewport, so it has to be raised to
                    // appear above it.
                    hint_ = new QLabel(this);
                    hint_->setAutoFillBackground(true);
                    QPalette pal = hint_->palette();
                    pal.setColor(QPalette::Window, ToQColor(clInfoBk));
                    pal.setColor(QPalette::WindowText, ToQColor(clInfoText));
                    hint_->setPalette(pal);
                    hint_->setFrameShape(QFrame::Box);
                }
                hint_->setText(QStringLiteral("Page: %1").arg(page));
                hint_->adjustSize();
                hint_->move(width() - hint_->width() - 4, 10);
                hint_->show();
                hint_->raise();
            }
            break;
        default: return;
        }
        pageNumber_ = page;
        bar->setSliderPosition(page);
        if (OnPreviewPage)
            OnPreviewPage(this, pageNumber_);
        viewport()->update();
        return;
    }
    int y = scrollY_;
    if (!ScrolledOffset(action, ClientHeight(), virtualHeight_, bar->sliderPosition(), y))
        return;
    ScrollToY(y);
    bar->setSliderPosition(-scrollY_);
}

void TTxEditPrintPreview::HideHint()
{
    if (hint_)
        hint_->hide();
}

QString TTxEditPrintPreview::ScrollHintText() const
{
    return hint_ && !hint_->isHidden() ? hint_->text() : QString();
}

// Collects wheel movement until a full step of 120 is reached, so fine-grained devices scroll too:
// three events of 50 give one step and leave 30 for the next event. Turning the wheel does not
// change the page in whole-page mode.
void TTxEditPrintPreview::wheelEvent(QWheelEvent* event)
{
    wheelAccumulator_ += event->angleDelta().y();
    while (wheelAccumulator_ >= kWheelStep) {
        wheelAccumulator_ -= kWheelStep;
        ScrollToY(scrollY_ + kWheelStep);
    }
    while (wheelAccumulator_ <= -kWheelStep) {
        wheelAccumulator_ += kWheelStep;
        ScrollToY(scrollY_ - kWheelStep);
    }
    event->accept();
}

void TTxEditPrintPreview::mousePressEvent(QMouseEvent* event)
{
    mousePressed_ = true;
    if (OnMouseDown)
        OnMouseDown(this, event->button() == Qt::RightButton ? mbRight : event->button() == Qt::MiddleButton ? mbMiddle : mbLeft,
                    ShiftStateOf(*event), event->position().toPoint().x(), event->position().toPoint().y());
}

void TTxEditPrintPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp)
        OnMouseUp(this, event->button() == Qt::RightButton ? mbRight : event->button() == Qt::MiddleButton ? mbMiddle : mbLeft,
                  ShiftStateOf(*event), event->position().toPoint().x(), event->position().toPoint().y());
    // A click needs a press received here first and a left-button release, and is reported after
    // OnMouseUp.
    if (mousePressed_ && event->button() == Qt::LeftButton && OnClick)
        OnClick(this);
    mousePressed_ = false;
}

void TTxEditPrintPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecomputePageSize();
}

// Does not check the page number; the callers limit it. The scroll offsets stay, so paging through
// an enlarged document keeps the same part of the sheet in view.
void TTxEditPrintPreview::ShowPage(int page)
{
    pageNumber_ = page;
    RefreshScrollBars();
    if (OnPreviewPage)
        OnPreviewPage(this, pageNumber_);
    viewport()->update();
}

void TTxEditPrintPreview::ShowFirstPage() { ShowPage(1); }
void TTxEditPrintPreview::ShowLastPage() { ShowPage(std::max(1, CountPages())); }
// The outer limit matters when there is no component or no page: the count is then 0, and page 1
// is shown.
void TTxEditPrintPreview::ShowNextPage() { ShowPage(std::max(1, std::min(pageNumber_ + 1, CountPages()))); }
void TTxEditPrintPreview::ShowPreviousPage() { ShowPage(std::max(1, pageNumber_ - 1)); }

int TTxEditPrintPreview::CountPages() { return TxEditPrint() ? TxEditPrint()->CountPages() : 0; }

void TTxEditPrintPreview::RefreshPreview()
{
    if (TTxEditPrint* print = TxEditPrint()) {
        // A canvas without a painter serves for measuring only. The layout must be prepared before
        // PageCount is used to limit the page number, which may now lie past the end of a
        // shortened document.
        TCanvas measure(nullptr);
        print->PrepareLayout(measure);
        pageNumber_ = std::max(1, std::min(pageNumber_, print->PageCount()));
    }
    RecomputePageSize();
    viewport()->update();
    if (OnPreviewPage)
        OnPreviewPage(this, pageNumber_);
}

void TTxEditPrintPreview::PrintDocument()
{
    if (TTxEditPrint* print = TxEditPrint()) {
        print->PrintAllPages();
        RefreshPreview();
    }
}

void TTxEditPrintPreview::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    try {
        // PaintTo draws the sheet before it asks for the layout, so a failure there still leaves
        // the sheet visible. The exception is stopped here because it must not pass through Qt's
        // event handling.
        PaintTo(painter, event->rect());
    } catch (const std::exception&) {
        // A layout that fails (margins without room) shows an empty sheet; printing reports it.
    }
}

void TTxEditPrintPreview::PaintTo(QPainter& painter, const QRect& clip)
{
    if (clip.isEmpty())
        return;
    const QColor back = ToQColor(color_);
    TTxEditPrint* print = TxEditPrint();
    if (!print) {
        painter.fillRect(clip, back);
        painter.fillRect(QRect(QPoint(12, 12), QPoint(55, 42)), ToQColor(pageBGColor_));
        painter.setPen(Qt::black);
        painter.drawRect(QRect(QPoint(12, 12), QPoint(54, 41)));
        return;
    }
    // The vertical offset is ignored in whole-page mode, where the bar stands for pages.
    const QRect page(pageLeft_ + scrollX_, pageTop_ + (scaleMode_ == pscWholePage ? 0 : scrollY_), pageWidth_, pageHeight_);
    // Everything around the page and its shadow in the background colour.
    const QRect sheet = page.adjusted(0, 0, 2, 2);
    const QRect all = clip;
    // Four bands around the sheet, without painting over it, which avoids flicker; then the two
    // corners that the shadow, shifted by 2 pixels, leaves open. For a page at 12, 12 of 100 by
    // 141, the right shadow covers columns 112 to 113 and rows 14 to 154.
    painter.fillRect(QRect(QPoint(all.left(), all.top()), QPoint(all.right(), sheet.top() - 1)), back);
    painter.fillRect(QRect(QPoint(all.left(), sheet.bottom() + 1), QPoint(all.right(), all.bottom())), back);
    painter.fillRect(QRect(QPoint(all.left(), sheet.top()), QPoint(sheet.left() - 1, sheet.bottom())), back);
    painter.fillRect(QRect(QPoint(sheet.right() + 1, sheet.top()), QPoint(all.right(), sheet.bottom())), back);
    painter.fillRect(QRect(page.left(), page.bottom() + 1, 2, 2), back);
    painter.fillRect(QRect(page.right() + 1, page.top(), 2, 2), back);
    painter.fillRect(QRect(page.left() + 2, page.bottom() + 1, page.width(), 2), Qt::black);
    painter.fillRect(QRect(page.right() + 1, page.top() + 2, 2, page.height()), Qt::black);
    painter.fillRect(page, ToQColor(pageBGColor_));
    painter.setPen(Qt::black);
    // Qt draws the outline one pixel beyond the rectangle's width and height, hence the smaller
    // rectangle to keep the frame on the page.
    painter.drawRect(page.adjusted(0, 0, -1, -1));

    // A layout another printer left behind (a job printed to a file) would draw the page at
    // that printer's scale: the print component lays the pages out again when asked.
    print->CountPages();
    TTxEditPrinterInfo& info = print->PrinterInfo();
    const int w = info.PhysicalWidth();
    const int h = info.PhysicalHeight();
    if (w <= 0 || h <= 0 || print->PageCount() == 0)
        return;
    // Preview pixels per printer pixel: a 384 pixel page for 4800 printer pixels gives 0.08.
    const double sx = static_cast<double>(page.width()) / w;
    const double sy = static_cast<double>(page.height()) / h;
    painter.save();
    painter.setClipRect(clip);
    // Moves the origin to the printable area's corner, from which the page is laid out. The shift
    // is in viewport pixels and so comes before the scaling; a gutter of 100 printer pixels at
    // 0.08 moves it by 8.
    painter.translate(page.left() + info.LeftGutter() * sx, page.top() + info.TopGutter() * sy);
    painter.scale(sx, sy);
    // Given in printer pixels, now that the scale applies, and intersected so that the clip set
    // above stays in force.
    painter.setClipRect(QRect(0, 0, info.PrintableWidth(), info.PrintableHeight()), Qt::IntersectClip);
    painter.setRenderHint(QPainter::TextAntialiasing);
    {
        // The inner block ends the canvas's life before the painter's state is restored.
        TCanvas canvas(&painter);
        print->PrintPageToCanvas(canvas, pageNumber_);
    }
    painter.restore();
}
