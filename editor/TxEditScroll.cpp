// Scrolling the editor: first visible column, top row, the scroll bars and the mouse wheel.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

void TCustomTxEdit::ScrollToColumn(int column)
{
    int limit;
    if (wordWrapper_)
        limit = 1;
    else if (options_.Contains(eoScrollPastEol))
        limit = options_.Contains(eoAutoSizeMaxScrollWidth) ? INT_MAX - charsInWindow_
                                                            : maxScrollWidth_ - charsInWindow_ + 1;
    else {
        const int longest = lines_->LongestLineLength();
        limit = longest > charsInWindow_ ? longest - charsInWindow_ + 1 : 1;
    }
    column = std::clamp(column, 1, std::max(1, limit));
    if (column == firstColumn_)
        return;
    firstColumn_ = column;
    textOffset_ = gutterWidth_ + 2 - (firstColumn_ - 1) * charWidth_;
    InvalidateLines(-1, -1);
    if (options_.Contains(eoAutoSizeMaxScrollWidth) && options_.Contains(eoScrollPastEol) &&
        maxScrollWidth_ < firstColumn_ + charsInWindow_)
        SetMaxScrollWidth(firstColumn_ + charsInWindow_);
    else
        UpdateScrollBars();
    StatusChanged({stcFirstColumn});
}

void TCustomTxEdit::ScrollToRow(int row)
{
    const int limit = options_.Contains(eoScrollPastEof) ? RowCount() : RowCount() - linesInWindow_ + 1;
    row = std::clamp(row, 1, std::max(1, limit));
    if (row == topRow_)
        return;
    topRow_ = row;
    Invalidate();
    UpdateScrollBars();
    StatusChanged({stcTopRow});
}

void TCustomTxEdit::UpdateScrollBars()
{
    if (paintLock_ > 0 || !handleAllocated_) {
        SetState(esScrollBarsChanged, true);
        return;
    }
    SetState(esScrollBarsChanged, false);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const QSignalBlocker bh(h);
    const QSignalBlocker bv(v);
    const bool hideShow = options_.Contains(eoHideShowScrollbars);
    const bool wantH = (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) && !wordWrapper_;
    const bool wantV = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const int hRange = options_.Contains(eoScrollPastEol) ? maxScrollWidth_ : std::max(lines_->LongestLineLength(), 1);
    int vRange = RowCount();
    if (options_.Contains(eoScrollPastEof))
        vRange += linesInWindow_ - 1;
    vRange = std::max(vRange, 1);
    const bool hNeeded = charsInWindow_ < hRange;
    const bool vNeeded = linesInWindow_ < vRange;
    setHorizontalScrollBarPolicy(!wantH || (hideShow && !hNeeded) ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(!wantV || (hideShow && !vNeeded) ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    // Qt's bars count positions, not a range with a page: the last position shows the last page.
    h->setPageStep(std::max(1, charsInWindow_));
    h->setRange(1, std::max(1, hRange - charsInWindow_ + 1));
    h->setValue(firstColumn_);
    h->setEnabled(hNeeded);
    v->setPageStep(std::max(1, linesInWindow_));
    v->setRange(1, std::max(1, vRange - linesInWindow_ + 1));
    v->setValue(topRow_);
    v->setEnabled(vNeeded);
}

void TCustomTxEdit::scrollContentsBy(int, int)
{
    // The bars drive the view through the editor's own scrolling.
    IncPaintLock();
    ScrollToColumn(horizontalScrollBar()->value());
    ScrollToRow(verticalScrollBar()->value());
    DecPaintLock();
}

void TCustomTxEdit::wheelEvent(QWheelEvent* event)
{
    event->accept();
    int lines = QApplication::wheelScrollLines();
    if (event->modifiers() & Qt::ControlModifier)
        lines = options_.Contains(eoHalfPageScroll) ? linesInWindow_ / 2 : linesInWindow_;
    if (lines < 0 || lines > linesInWindow_)
        lines = linesInWindow_;
    // Half notches of fine-grained wheels add up; only whole notches scroll.
    wheelAccumulator_ += event->angleDelta().y();
    const int notches = wheelAccumulator_ / 120;
    wheelAccumulator_ %= 120;
    if (notches == 0)
        return;
    ScrollToRow(topRow_ - notches * lines);
    viewport()->repaint();
    if (OnScroll)
        OnScroll(this, sbVertical);
}
