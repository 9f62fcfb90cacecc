// The editor control's paint lock and status reports, repaint requests, and how it follows
// its line list: invalidation while the list updates and the highlighter range rescan.
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/ScopeGuard.h"
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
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
    if (--paintLock_ > 0)
        return;
    // Trims no change of the edit recorded after them still belong to it.
    FlushTrims();
    if (!handleAllocated_)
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
    if (firstLine == -1 && lastLine == -1) {
        InvalidateArea(QRect(left, 0, ClientWidth() - left, ClientHeight()), false);
        return;
    }
    firstLine = std::max(firstLine, 1);
    lastLine = std::max(lastLine, 1);
    if (lastLine < firstLine)
        std::swap(firstLine, lastLine);
    // Below the window (a load adds millions of lines there): nothing to measure.
    if (!wordWrapper_ && firstLine > topRow_ + linesInWindow_)
        return;
    const int width = ClientWidth() - left;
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
    if (!wordWrapper_ && firstLine > topRow_ + linesInWindow_)
        return;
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

namespace {

// Rewrapping line by line costs the rows below each line whose row count changes; beyond a few
// lines one rebuild is cheaper.
constexpr std::size_t kRewrapOneByOne = 64;

// Lines waiting to be rewrapped follow lines inserted (count above 0) or deleted before them; once
// there are too many to rewrap one by one, the rows are rebuilt and which lines they were no longer matters.
void FollowLines(std::vector<int>& pending, int index, int count)
{
    if (pending.size() > kRewrapOneByOne)
        return;
    std::erase_if(pending, [&](int i) { return count < 0 && i >= index && i < index - count; });
    for (int& i : pending)
        if (i >= index)
            i += count;
}

} // namespace

void TCustomTxEdit::LinesChanging(TObject*)
{
    SetState(esLinesUpdating, true);
    rangeScanNow_ = kRangeScanNowBytes;
}

void TCustomTxEdit::HandleLinesChanged()
{
    SetState(esLinesUpdating, false);
    StartRangeScanSteps();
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
    rangeMarks_.Reset();
    scanMarks_.Clear();
    columnMarks_.Clear();
    if (wordWrapper_)
        wordWrapper_->Reset();
    ForgetHistory();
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
    rangeMarks_.Deleted(index, count);
    scanMarks_.Deleted(index, count);
    columnMarks_.Deleted(index, count);
    RescanRanges();
    if (wordWrapper_)
        wordWrapper_->LinesDeleted(index, count);
    FollowLines(wrapPending_, index, -count);
    InvalidateLines(index + 1, INT_MAX);
    InvalidateGutterLines(index + 1, INT_MAX);
}

// The undo and redo lists of a text replaced whole go. The new text counts as saved exactly when
// the old one did: a text loaded into an unmodified editor is the file's, one handed to a modified
// editor is no saved state; either way no undo leads back to a state saved before.
void TCustomTxEdit::ForgetHistory()
{
    undoList_->Clear();
    redoList_->Clear();
    undoList_->SetSavedPoint(true);
    if (modified_)
        undoList_->SetSavedPoint(false);
}

void TCustomTxEdit::LinesInserted(TObject*, int index, int count)
{
    // Lines loaded into an empty list start a new text: an empty list fires no clear, and no
    // step kept from the empty text changed a byte nor may replay over the new one. The editor's
    // own edits (and replays) run under a paint lock and go on with their history.
    if (index == 0 && count == lines_->Count() && paintLock_ == 0 && !replaying_)
        ForgetHistory();
    rangeMarks_.Inserted(index, count);
    scanMarks_.Inserted(index, count);
    columnMarks_.Inserted(index, count);
    RescanRanges();
    if (wordWrapper_)
        wordWrapper_->LinesInserted(index, count);
    FollowLines(wrapPending_, index, count);
    InvalidateLines(index + 1, INT_MAX);
    InvalidateGutterLines(index + 1, INT_MAX);
    if (options_.Contains(eoAutoSizeMaxScrollWidth))
        UpdateMaxScrollWidthFor(index);
}

void TCustomTxEdit::LinesPutted(TObject*, int index, int count)
{
    rangeMarks_.Changed(index, count);
    const int reach = highlighter_ ? highlighter_->ScanReach() : TTxCustomHighlighter::kDefaultScanReach;
    for (int i = index; i < index + count; ++i) {
        scanMarks_.Changed(i, lines_->ChangedFrom(i), lines_->ChangedTo(i), lines_->LineLength(i), reach);
        columnMarks_.Changed(i, lines_->ChangedFrom(i), lines_->ChangedTo(i), lines_->LineLength(i));
    }
    bool rowsChanged = false;
    if (wordWrapper_ && wrapDeferred_ > 0) {
        for (int i = index; i < index + count; ++i)
            wrapPending_.push_back(i);
    } else if (wordWrapper_) {
        rowsChanged = wordWrapper_->LinesPutted(index, count) != 0;
        InvalidateGutterLines(index + 1, rowsChanged ? INT_MAX : index + 1);
    }
    // The rescan repaints the lines after it whose start range changed.
    RescanRanges();
    // A part put on a wrapped line changes its rows only from the last one that can reach the
    // change on: a key on a line that fills the window repaints what it changed.
    const std::size_t from = count == 1 ? lines_->ChangedFrom(index) : 0;
    if (wordWrapper_ && wrapDeferred_ == 0 && !rowsChanged && from > 0 && from <= INT_MAX - 1 && handleAllocated_ &&
        lineHeight_ > 0) {
        const int column = CharToLineColumn(BufferCoord(static_cast<int>(from) + 1, index + 1)) - 1;
        const int c0 = std::max(1, column - CharsInWindow());
        const int firstRow = std::max(wordWrapper_->BufferToDisplayPos(BufferCoord(c0, index + 1)).ViewRow, topRow_);
        const int lastRow = std::min(LineToRow(index + 2) - 1, topRow_ + linesInWindow_);
        if (lastRow >= firstRow)
            InvalidateArea(QRect(gutterWidth_, (firstRow - topRow_) * lineHeight_, ClientWidth() - gutterWidth_,
                                 (lastRow - firstRow + 1) * lineHeight_),
                           false);
    } else {
        InvalidateLines(index + 1, rowsChanged ? INT_MAX : index + count);
    }
    if (options_.Contains(eoAutoSizeMaxScrollWidth))
        UpdateMaxScrollWidthFor(index);
}

void TCustomTxEdit::BeginWrapDeferral() { ++wrapDeferred_; }

void TCustomTxEdit::EndWrapDeferral()
{
    if (wrapDeferred_ <= 0 || --wrapDeferred_ > 0)
        return;
    std::vector<int> pending = std::move(wrapPending_);
    wrapPending_.clear();
    if (!wordWrapper_ || pending.empty())
        return;
    bool rowsChanged = false;
    if (pending.size() > kRewrapOneByOne) {
        wordWrapper_->Reset();
        rowsChanged = true;
    } else {
        for (int i : pending)
            if (i < lines_->Count() && wordWrapper_->LinesPutted(i, 1) != 0)
                rowsChanged = true;
    }
    if (rowsChanged) {
        InvalidateLines(-1, -1);
        InvalidateGutter();
        SetState(esScrollBarsChanged, true);
    }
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

void TCustomTxEdit::BeginHighlightedLine(TTxTokenWalk& walk, int line, std::string_view text, std::size_t need,
                                         std::size_t from)
{
    TTxCustomHighlighter& h = walk.Highlighter();
    // An empty line gives no token from any range: a long line above it is not scanned for it.
    const std::uintptr_t range = RangeBeforeLine(h, line, !text.empty());
    // Only this editor's highlighter keeps its marks here, and only for the line's own bytes (a
    // painted line with tabs is scanned expanded).
    if (text.size() >= TTxScanMarkCache::kLongLine && &h == highlighter_ && h.CanResumeScan() &&
        text.data() == lines_->View(line - 1).data()) {
        walk.ResumeLine(text, line - 1, ResumeState(walk, line, range, std::min(from, need)), need);
        return;
    }
    walk.BeginLine(text, line - 1, range, need);
}

std::uintptr_t TCustomTxEdit::RangeBeforeLine(TTxCustomHighlighter& h, int line, bool scan)
{
    if (line == 1) {
        h.ClearRange();
        return h.RangeState();
    }
    if (scan)
        EnsureRangeScanned(line - 2);
    return static_cast<std::uintptr_t>(lines_->LineRange(line - 2));
}

bool TCustomTxEdit::BeginHighlightedPart(TTxTokenWalk& walk, int line, std::size_t need, std::size_t from)
{
    TTxCustomHighlighter& h = walk.Highlighter();
    if (line < 1 || line > lines_->Count() || lines_->LineLength(line - 1) < TTxScanMarkCache::kLongLine ||
        &h != highlighter_ || !h.CanResumeScan())
        return false;
    const std::uintptr_t range = RangeBeforeLine(h, line, true);
    const TTxScanState state = ResumeState(walk, line, range, std::min(from, need));
    partSource_.Set(lines_.get(), line - 1);
    walk.ResumeLineFrom(partSource_, line - 1, state, need);
    return true;
}

TTxScanState TCustomTxEdit::StateBefore(TTxTokenWalk& walk, int line, std::uintptr_t range, int startKind,
                                        std::size_t byte)
{
    const TTxScanState* state = scanMarks_.Before(line - 1, range, lines_->LineLength(line - 1), byte);
    walk.SetScanMarks(scanMarks_.Recorder());
    if (state)
        return *state;
    // Without a mark before the reader the line goes on from its start, read the same way: a run
    // of megabytes that the part cuts is handed out cut, not scanned to its end.
    TTxScanState start;
    start.range = range;
    start.kind = startKind;
    return start;
}

void TCustomTxEdit::ScanLineTo(int line, std::uintptr_t range, int startKind, std::size_t target, int parts)
{
    TTxCustomHighlighter& h = *highlighter_;
    for (int last = -1; parts > 0; --parts) {
        TTxTokenWalk part(h);
        const TTxScanState from = StateBefore(part, line, range, startKind, target);
        if (from.pos <= last)
            return; // no state taken further on: the reader's own walk copies what it needs
        last = from.pos;
        const std::size_t to = std::min(target, static_cast<std::size_t>(from.pos) + TTxScanMarkCache::kScanPart);
        TLineSource source;
        source.Set(lines_.get(), line - 1);
        // A run far longer than a part (a line of a gigabyte of one token) is read in place with
        // its states taken, not copied part by part; in steps, so that an idle step stays short.
        constexpr std::size_t kRunReach = std::size_t{64} << 20;
        source.SetRunReach(std::min(target, static_cast<std::size_t>(from.pos) + kRunReach));
        part.ResumeLineFrom(source, line - 1, from, to + 1);
        TTxLineToken t;
        while (part.Next(t) && static_cast<std::size_t>(t.start) <= to) {
        }
        if (to == target)
            return;
    }
}

void TCustomTxEdit::SettleMovedMarks(int line, std::uintptr_t range, int startKind, std::size_t at)
{
    // The marks after an edit are right again from the first one that a scan of the text as it is
    // meets in the same state: the scan from the edit to it spares a reader far past the edit the
    // scan of all the bytes between. A few tries, as a state may differ just after the edit.
    constexpr int kTries = 4;
    for (int tries = 0; tries < kTries; ++tries) {
        const int moved = scanMarks_.MovedBefore(line - 1, at);
        if (moved < 0)
            break;
        ScanLineTo(line, range, startKind, static_cast<std::size_t>(moved));
        // A scan that took no state there (a token that is not marked inside) never will.
        if (scanMarks_.MovedBefore(line - 1, at) == moved) {
            scanMarks_.DropMoved(line - 1);
            break;
        }
    }
}

TTxScanState TCustomTxEdit::ResumeState(TTxTokenWalk& walk, int line, std::uintptr_t range, std::size_t at)
{
    const int startKind = walk.Highlighter().CurrentTokenKind();
    SettleMovedMarks(line, range, startKind, at);
    if (at - scanMarks_.Reached(line - 1, range, lines_->LineLength(line - 1), at) > TTxScanMarkCache::kScanPart)
        ScanLineTo(line, range, startKind, at);
    return StateBefore(walk, line, range, startKind, at);
}

bool TCustomTxEdit::CaretLineAhead(bool scan)
{
    const int line = caretLine_;
    if (!highlighter_ || !highlighter_->CanResumeScan() || line < 1 || line > lines_->Count())
        return false;
    const std::size_t length = lines_->LineLength(line - 1);
    if (length < TTxScanMarkCache::kLongLine || (line > 1 && RangesKnownTo() < line - 1))
        return false;
    const std::uintptr_t range = RangeBeforeLine(*highlighter_, line, false);
    std::size_t reached = scanMarks_.Reached(line - 1, range, length, length);
    if (length - reached <= 2 * static_cast<std::size_t>(TTxScanMarkCache::kStep))
        return false;
    if (!scan)
        return true;
    // After an edit the marks past it wait to be met: a scan up to the first of them, not a part
    // of half a megabyte, gives them all back.
    if (scanMarks_.MovedBefore(line - 1, length) >= 0) {
        SettleMovedMarks(line, range, highlighter_->CurrentTokenKind(), length);
        const std::size_t settled = scanMarks_.Reached(line - 1, range, length, length);
        if (settled > reached)
            return true;
    }
    ScanLineTo(line, range, highlighter_->CurrentTokenKind(), length, 1);
    return scanMarks_.Reached(line - 1, range, length, length) > reached;
}

std::size_t TCustomTxEdit::TLineSource::Length() const { return lines_->LineLength(index_); }

std::string_view TCustomTxEdit::TLineSource::Part(std::size_t from, std::size_t count, std::string& scratch) const
{
    // A scan over megabytes (far from the last state kept) reads them in place: a copy of them
    // would cost more than putting the waiting edits in.
    constexpr std::size_t kCopiedUpTo = std::size_t{1} << 20;
    if (count > kCopiedUpTo) {
        const std::string_view whole = lines_->View(index_);
        return whole.substr(std::min(from, whole.size()), count);
    }
    return lines_->LinePart(index_, from, count, scratch);
}

std::string_view TCustomTxEdit::TLineSource::Whole() const { return lines_->View(index_); }

int TCustomTxEdit::RangesKnownTo() const { return std::min(rangeMarks_.FirstUnsettled(), lines_->Count()); }

template <typename F>
void TCustomTxEdit::ScanUnsettled(F&& more)
{
    if (!highlighter_)
        return;
    const int count = lines_->Count();
    int firstChanged = -1;
    int lastChanged = -1;
    TTxTokenWalk walk(*highlighter_);
    for (int i; (i = rangeMarks_.FirstUnsettled()) < count && more(i);) {
        std::uintptr_t before = 0;
        if (i == 0) {
            highlighter_->ClearRange();
            before = highlighter_->RangeState();
        } else {
            before = static_cast<std::uintptr_t>(lines_->LineRange(i - 1));
        }
        const intptr_t range = static_cast<intptr_t>(walk.EndRange(lines_->View(i), i, before));
        const bool kept = lines_->LineRange(i) == range;
        if (!kept) {
            // Stored without an update: a scan while painting or idling changes no text, and
            // the close of an update would collapse the selection.
            lines_->CacheLineRange(i, range);
            if (firstChanged < 0)
                firstChanged = i;
            lastChanged = i;
        }
        rangeMarks_.Scanned(kept);
    }
    if (firstChanged >= 0)
        InvalidateLines(firstChanged + 2, lastChanged + 2);
}

void TCustomTxEdit::ScanRangesThrough(int index)
{
    ScanUnsettled([index](int line) { return line <= index; });
}

int TCustomTxEdit::RangeNeededThrough(int line) const
{
    // A file that ends with a break ends with an empty line; a few are looked at, not millions.
    for (int steps = 0; line >= 0 && steps < 1024 && (lines_->LineLength(line) == 0); ++steps)
        --line;
    return line - 1;
}

int TCustomTxEdit::LastShownRangeLine() const
{
    if (!handleAllocated_ || !isVisible() || linesInWindow_ <= 0)
        return -1;
    return RangeNeededThrough(std::min(lines_->Count(), RowToLine(topRow_ + linesInWindow_)) - 1);
}

void TCustomTxEdit::RescanRanges()
{
    // Far-apart edits each leave a run to settle; settling the first ones now costs about a line
    // each and keeps the marks from handing what the later runs know to the tail.
    constexpr int kRunsKept = 256;
    if (!highlighter_)
        return;
    const int from = rangeMarks_.FirstUnsettled();
    if (from >= lines_->Count())
        return;
    // A load adds its lines one by one: once the share is spent, each must cost next to
    // nothing. A row shows at most the line of its own number.
    if (from > topRow_ + linesInWindow_ && rangeMarks_.RunCount() <= kRunsKept &&
        static_cast<long>(lines_->LineLength(from)) >= rangeScanNow_)
        return;
    // One update for the whole scan, as an edit's rescan always had; it opens the share of
    // kRangeScanNowBytes when no update is open yet.
    InLinesUpdate([this] {
        const int shown = LastShownRangeLine();
        ScanUnsettled([&](int line) {
            if (line <= shown || rangeMarks_.RunCount() > kRunsKept)
                return true;
            // A line that does not fit waits, however short the lines after it.
            const long bytes = static_cast<long>(lines_->LineLength(line)) + 1;
            if (bytes > rangeScanNow_)
                return false;
            rangeScanNow_ -= bytes;
            return true;
        });
    });
}

void TCustomTxEdit::StartRangeScanSteps()
{
    if (rangeTimer_ && highlighter_ && !destroying_ && !rangeTimer_->isActive() &&
        (rangeMarks_.FirstUnsettled() <= RangeNeededThrough(lines_->Count() - 1) || CaretLineAhead(false)))
        rangeTimer_->start();
}

void TCustomTxEdit::RangeScanStep()
{
    // An update left open across the event loop (a load in steps) holds lines in flux; its close
    // starts the steps again.
    if (!highlighter_ || destroying_ || stateFlags_.Contains(esLinesUpdating)) {
        rangeTimer_->stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Nothing starts from the end range of the last line with text; a reader scans it.
    const int last = RangeNeededThrough(lines_->Count() - 1);
    // The clock is read about every 16 KB of text (a line counts 64 bytes more), not once a line:
    // reading it cost about as much as scanning a short line.
    long sinceClock = 0;
    ScanUnsettled([&](int line) {
        if (line > last)
            return false;
        sinceClock += static_cast<long>(lines_->LineLength(line)) + 64;
        if (sinceClock < 16 * 1024)
            return true;
        sinceClock = 0;
        return !clock.hasExpired(kRangeStepMs);
    });
    if (rangeMarks_.FirstUnsettled() <= last || clock.hasExpired(kRangeStepMs))
        return;
    if (!CaretLineAhead(true))
        rangeTimer_->stop();
}
