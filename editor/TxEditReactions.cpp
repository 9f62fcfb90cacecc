// The editor control's paint lock and status reports, repaint requests, and how it follows
// its line list: invalidation while the list updates and the highlighter range rescan.
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/ScopeGuard.h"
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cassert>

// ---- paint lock and status ----

void TCustomTxEdit::IncPaintLock() { ++paintLock_; }

void TCustomTxEdit::DecPaintLock()
{
    assert(paintLock_ > 0 && "DecPaintLock without IncPaintLock");
    if (paintLock_ <= 0)
        return;
    if (--paintLock_ > 0 || !handleAllocated_)
        return;
    if (stateFlags_.Contains(esScrollBarsChanged))
        UpdateScrollBars();
    if (wordWrapper_ && charsInWindow_ > 0 &&
        (pendingStatusChanges_.Contains(stcCaretColumn) || pendingStatusChanges_.Contains(stcCaretLine)) &&
        CaretViewPosition().ViewColumn > charsInWindow_ + 1) {
        if (caretAtRowEnd_) {
            caretAtRowEnd_ = false;
        } else if (pendingStatusChanges_.Contains(stcCaretLine)) {
            const TViewCoord v = ViewCoord(charsInWindow_ + 1, CaretViewPosition().ViewRow);
            const TBufferCoord b = ViewToBuffer(v);
            caretChar_ = b.CharPos;
            pendingStatusChanges_.Include(stcCaretColumn);
        }
        SetState(esCaretChanged, true);
    }
    if (stateFlags_.Contains(esCaretChanged))
        UpdateCaret();
    if (!pendingStatusChanges_.Empty())
        NotifyStatusChange();
}

void TCustomTxEdit::StatusChanged(TTxStatusChanges changes)
{
    pendingStatusChanges_ += changes;
    if (paintLock_ == 0)
        NotifyStatusChange();
}

void TCustomTxEdit::NotifyStatusChange()
{
    // Kept while nobody listens, so that a handler assigned later hears what it missed.
    if (!OnStatusChange)
        return;
    const TTxStatusChanges changes = pendingStatusChanges_;
    pendingStatusChanges_.Clear();
    OnStatusChange(this, changes);
}

// ---- invalidation ----

void TCustomTxEdit::InvalidateArea(const QRect& rect, bool erase)
{
    (void)erase; // painting covers everything, no background erase exists
    if (rect.isEmpty())
        return;
    if (stateFlags_.Contains(esLinesUpdating)) {
        invalidArea_ = invalidArea_.united(rect);
        return;
    }
    if (!handleAllocated_ || !isVisible())
        return;
    viewport()->update(rect);
}

void TCustomTxEdit::Invalidate() { InvalidateArea(QRect(0, 0, ClientWidth(), ClientHeight()), false); }

void TCustomTxEdit::InvalidateLines(int firstLine, int lastLine)
{
    if (!handleAllocated_ || lineHeight_ <= 0)
        return;
    const int left = gutterWidth_;
    const int width = ClientWidth() - left;
    if (firstLine == -1 && lastLine == -1) {
        InvalidateArea(QRect(left, 0, width, ClientHeight()), false);
        return;
    }
    firstLine = std::max(firstLine, 1);
    lastLine = std::max(lastLine, 1);
    if (lastLine < firstLine)
        std::swap(firstLine, lastLine);
    int firstRow;
    int lastRow;
    if (lastLine >= lines_->Count())
        lastRow = std::max(topRow_ + linesInWindow_, RowCount());
    else if (wordWrapper_)
        lastRow = LineToRow(lastLine + 1) - 1;
    else
        lastRow = lastLine;
    firstRow = LineToRow(firstLine);
    firstRow = std::max(firstRow, topRow_);
    lastRow = std::min(lastRow, topRow_ + linesInWindow_);
    if (lastRow < firstRow)
        return;
    InvalidateArea(QRect(left, (firstRow - topRow_) * lineHeight_, width, (lastRow - firstRow + 1) * lineHeight_),
                   false);
}

void TCustomTxEdit::InvalidateGutterLines(int firstLine, int lastLine)
{
    if (!handleAllocated_ || lineHeight_ <= 0)
        return;
    if (firstLine == -1 && lastLine == -1) {
        InvalidateArea(QRect(0, 0, gutterWidth_, ClientHeight()), false);
        return;
    }
    if (lastLine < firstLine)
        std::swap(firstLine, lastLine);
    int firstRow = LineToRow(std::max(firstLine, 1));
    int lastRow;
    if (wordWrapper_ && lastLine > lines_->Count())
        lastRow = topRow_ + linesInWindow_;
    else
        lastRow = LineToRow(std::max(lastLine, 1));
    firstRow = std::max(firstRow, topRow_);
    lastRow = std::min(lastRow, topRow_ + linesInWindow_);
    if (lastRow < firstRow)
        return;
    InvalidateArea(QRect(0, (firstRow - topRow_) * lineHeight_, gutterWidth_, (lastRow - firstRow + 1) * lineHeight_),
                   false);
}

void TCustomTxEdit::InvalidateBufferLine(int line)
{
    if (line < 1 || line > lines_->Count() || lineHeight_ <= 0)
        return;
    if (wordWrapper_) {
        InvalidateLines(line, line);
        return;
    }
    if (line < topRow_ || line > topRow_ + linesInWindow_)
        return;
    InvalidateArea(QRect(gutterWidth_, (line - topRow_) * lineHeight_, ClientWidth() - gutterWidth_, lineHeight_),
                   false);
}

void TCustomTxEdit::InvalidateSelection() { InvalidateLines(SelectionStart().LineNo, SelectionEnd().LineNo); }

// ---- line-list reactions ----

void TCustomTxEdit::LinesChanging(TObject*) { SetState(esLinesUpdating, true); }

void TCustomTxEdit::HandleLinesChanged()
{
    SetState(esLinesUpdating, false);
    if (!handleAllocated_)
        return;
    UpdateScrollBars();
    // Collapse onto the caret, keeping the active mode.
    const TTxSelectionMode mode = activeSelectionMode_;
    selectionAnchor_ = selectionFocus_ = ClampSelectionEnd(CaretPosition());
    activeSelectionMode_ = mode;
    if (!invalidArea_.isEmpty()) {
        const QRect r = invalidArea_;
        invalidArea_ = QRect();
        InvalidateArea(r, false);
    }
    if (gutter_->ShowLineNumbers() && gutter_->AutoSize())
        gutter_->UpdateAutoSizeDigits(lines_->Count());
    if (!options_.Contains(eoScrollPastEof))
        ScrollToRow(topRow_);
}

void TCustomTxEdit::LinesCleared(TObject*)
{
    if (wordWrapper_)
        wordWrapper_->Reset();
    undoList_->Clear();
    redoList_->Clear();
    invalidArea_ = QRect();
    Invalidate();
    IncPaintLock();
    caretAtRowEnd_ = false;
    if (caretChar_ != 1 || caretLine_ != 1) {
        caretChar_ = 1;
        caretLine_ = 1;
        SetState(esCaretChanged, true);
    }
    UpdateGoalColumn();
    selectionAnchor_ = selectionFocus_ = CaretPosition();
    topRow_ = 1;
    firstColumn_ = 1;
    textOffset_ = gutterWidth_ + 2;
    SetState(esScrollBarsChanged, true);
    StatusChanged({stcAll});
    DecPaintLock();
}

void TCustomTxEdit::LinesDeleted(TObject*, int index, int count)
{
    if (highlighter_ && lines_->Count() > 0)
        ScanFrom(index);
    if (wordWrapper_)
        wordWrapper_->LinesDeleted(index, count);
    InvalidateLines(index + 1, INT_MAX);
    InvalidateGutterLines(index + 1, INT_MAX);
}

void TCustomTxEdit::LinesInserted(TObject*, int index, int count)
{
    if (highlighter_ && lines_->Count() > 0) {
        // A scan may stop early on a line whose stored range happens to match; every inserted
        // line still needs its own range.
        int last = index - 1;
        while (last < index + count - 1)
            last = ScanFrom(last + 1);
    }
    if (wordWrapper_)
        wordWrapper_->LinesInserted(index, count);
    InvalidateLines(index + 1, INT_MAX);
    InvalidateGutterLines(index + 1, INT_MAX);
    if (options_.Contains(eoAutoSizeMaxScrollWidth))
        UpdateMaxScrollWidthFor(index);
}

void TCustomTxEdit::LinesPutted(TObject*, int index, int count)
{
    int last = index;
    if (wordWrapper_) {
        if (wordWrapper_->LinesPutted(index, count) != 0) {
            InvalidateGutterLines(index + 1, INT_MAX);
            last = INT_MAX - 1;
        } else {
            InvalidateGutterLines(index + 1, index + 1);
        }
    }
    if (highlighter_)
        last = std::max(last, ScanFrom(index));
    InvalidateLines(index + 1, last == INT_MAX - 1 ? INT_MAX : last + 1);
    if (options_.Contains(eoAutoSizeMaxScrollWidth))
        UpdateMaxScrollWidthFor(index);
}

void TCustomTxEdit::UpdateMaxScrollWidthFor(int index)
{
    const int len = lines_->TabExpandedLength(index);
    if (len > maxScrollWidth_)
        SetMaxScrollWidth(len);
}

// ---- range rescan ----

template <typename F>
void TCustomTxEdit::InLinesUpdate(F&& f)
{
    lines_->BeginUpdate();
    TScopeGuard end([this] { lines_->EndUpdate(); });
    f();
}

void TCustomTxEdit::BeginHighlightedLine(TTxTokenWalk& walk, int line, std::string_view text) const
{
    if (line == 1) {
        walk.Highlighter().ClearRange();
        walk.BeginLine(text, 0);
    } else {
        walk.BeginLine(text, line - 1, static_cast<std::uintptr_t>(lines_->LineRange(line - 2)));
    }
}

int TCustomTxEdit::ScanFrom(int index)
{
    if (!highlighter_ || index < 0 || index >= lines_->Count())
        return index;
    // One update for the whole scan: storing each range would otherwise close an update of
    // its own, and every close collapses the selection and refreshes the scroll bars.
    int i = index;
    InLinesUpdate([&] {
        TTxTokenWalk walk(*highlighter_);
        for (;;) {
            BeginHighlightedLine(walk, i + 1, lines_->View(i));
            walk.ScanToLineEnd();
            const intptr_t range = static_cast<intptr_t>(walk.RangeState());
            if (lines_->LineRange(i) == range)
                break;
            lines_->SetLineRange(i, range);
            if (i + 1 >= lines_->Count())
                break;
            ++i;
        }
    });
    return i;
}

void TCustomTxEdit::ScanAllRanges()
{
    if (!highlighter_ || lines_->Count() == 0)
        return;
    InLinesUpdate([&] {
        TTxTokenWalk walk(*highlighter_);
        highlighter_->ClearRange();
        for (int i = 0; i < lines_->Count(); ++i) {
            walk.BeginLine(lines_->View(i), i);
            walk.ScanToLineEnd();
            lines_->SetLineRange(i, static_cast<intptr_t>(walk.RangeState()));
        }
    });
}
