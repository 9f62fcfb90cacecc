// Buffer and view coordinates, pixels, caret placement and movement, and the selection.
#include "editor/TxEdit.h"
#include "editor/TxEditMiscProcs.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include "platform/ScopeGuard.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

namespace {

// Whether the 1-based position falls on the second byte of a double-byte character.
bool IsTrailByteAt(std::string_view text, int pos)
{
    // Without lead bytes no walk from the line start, which would cost a long line's length.
    if (pos < 2 || pos > static_cast<int>(text.size()) || !IsFarEastSystem())
        return false;
    // A byte alone does not tell whether it is a trail byte, since its value may also be that of a
    // lead byte, so the walk starts at the line start. For a double-byte char at 1 and 2, position
    // 2 gives i = 2 > 1, true; position 3 gives 2 > 2, false.
    int i = 0;
    while (i < pos - 1) {
        if (IsLeadByte(static_cast<unsigned char>(text[static_cast<std::size_t>(i)])) &&
            i + 1 < static_cast<int>(text.size()))
            i += 2;
        else
            i += 1;
    }
    return i > pos - 1;
}

// A line without tabs has a column per char (the list keeps that known): a long one is not searched.
bool LineWithoutTabs(const TTxEditStringList& lines, int index)
{
    // After an edit of a long line with tabs its length is unknown: that needs no expansion here.
    if (lines.TabWidth() > 1)
        return !lines.LineHasTabs(index);
    // At a tab width of 1 a tab fills one column like other chars, so equal lengths are what
    // counts, not whether there are tabs.
    return lines.TabExpandedLength(index) == static_cast<int>(lines.LineLength(index));
}

} // namespace

// ---- conversions ----

int TCustomTxEdit::CharToLineColumn(const TBufferCoord& p) const
{
    // Lines outside the text and lines without tabs have a column per char, so the position is its
    // own column.
    if (p.LineNo < 1 || p.LineNo > lines_->Count() || LineWithoutTabs(*lines_, p.LineNo - 1))
        return p.CharPos;
    const std::string_view s = lines_->View(p.LineNo - 1);
    // Long lines go through columnMarks_ and short ones are counted from their start. With a tab
    // width of 4 and a line starting with a tab, char 2 is in column 5.
    return s.size() >= TTxColumnMarks::kLongLine ? columnMarks_.CharToColumn(p.LineNo - 1, s, tabWidth_, p.CharPos)
                                                 : CharIndexToColumn(p.CharPos, tabWidth_, s);
}

// The reverse of CharToLineColumn. A column inside a tab gives the tab's own char: with a leading
// tab of width 4, columns 1 to 4 give char 1 and column 5 gives char 2.
int TCustomTxEdit::LineColumnToChars(int line, int column) const
{
    if (line < 1 || line > lines_->Count() || LineWithoutTabs(*lines_, line - 1))
        return column;
    const std::string_view s = lines_->View(line - 1);
    if (s.size() >= TTxColumnMarks::kLongLine)
        return columnMarks_.ColumnToChars(line - 1, s, tabWidth_, column);
    int width = 0, index = 0;
    // A tab fills up to the next multiple of the tab width: at width 5 with tabs of 4 it adds 4 -
    // 1 = 3.
    for (; width < column && index < static_cast<int>(s.size()); ++index)
        width += s[static_cast<std::size_t>(index)] == '\t' ? tabWidth_ - width % tabWidth_ : 1;
    // Past the line's end each further column counts as one char. A tab that overshoots the column
    // adds nothing, because width is cut to column first.
    return index + (column - std::min(width, column));
}

// Here column, start and the answer count from 0. For column 2 inside a leading tab of width 4, at
// is first 1, whose start 4 lies beyond 2, so it steps back to 0 and start becomes 0. Past the
// line's end the answer is the line's length.
int TCustomTxEdit::CharShowingColumn(int line, int column, int& start) const
{
    const int len = line >= 1 && line <= lines_->Count() ? static_cast<int>(lines_->LineLength(line - 1)) : 0;
    int at = std::min(LineColumnToChars(line, column), len);
    if (at > 0 && CharToLineColumn(BufferCoord(at + 1, line)) - 1 > column)
        --at;
    start = CharToLineColumn(BufferCoord(at + 1, line)) - 1;
    return at;
}

TViewCoord TCustomTxEdit::BufferToView(const TBufferCoord& p) const
{
    TViewCoord v = ViewCoord(CharToLineColumn(p), p.LineNo);
    // Tabs are expanded before wrapping: the wrapper gets a column in the place of a char
    // position. ViewToBuffer undoes the two steps in the opposite order.
    if (wordWrapper_)
        v = wordWrapper_->BufferToDisplayPos(BufferCoord(v.ViewColumn, v.ViewRow));
    return v;
}

TBufferCoord TCustomTxEdit::ViewToBuffer(const TViewCoord& v) const
{
    TBufferCoord b = BufferCoord(v.ViewColumn, v.ViewRow);
    if (wordWrapper_)
        b = wordWrapper_->DisplayToBufferPos(v);
    // A line outside the text has no chars to count, so the position goes back with its column
    // unchanged.
    if (b.LineNo < 1 || b.LineNo > lines_->Count())
        return b;
    int index = LineColumnToChars(b.LineNo, b.CharPos);
    if (IsFarEastSystem()) {
        const std::string_view s = lines_->View(b.LineNo - 1);
        // A position on the second byte of a double-byte char moves behind that char, so the
        // result does not split it.
        if (index <= static_cast<int>(s.size()) && IsTrailByteAt(s, index))
            ++index;
    }
    b.CharPos = std::max(index, 1);
    return b;
}

// Answers the cell under the pixel. With a gutter of 30, chars 8 wide and firstColumn_ 1, x = 55
// gives 23 / 8 = 2, column 3. The cell sizes are held to at least 1 to avoid a division by zero.
TViewCoord TCustomTxEdit::PixelsToViewCoord(int x, int y) const
{
    const int cw = std::max(charWidth_, 1);
    const int lh = std::max(lineHeight_, 1);
    return ViewCoord(std::max(1, (x - gutterWidth_ - 2) / cw + firstColumn_), std::max(1, y / lh + topRow_));
}

// Answers the nearest boundary between chars, as a caret needs: where the cell under x = 55 is
// column 3, 23 / 8 = 2.875 rounds to 3 and gives column 4.
TViewCoord TCustomTxEdit::PixelsToNearestViewCoord(int x, int y) const
{
    const int cw = std::max(charWidth_, 1);
    const int lh = std::max(lineHeight_, 1);
    // nearbyint rounds a half to the even neighbour under the default rounding mode.
    const int n = static_cast<int>(std::nearbyint(static_cast<double>(x - gutterWidth_ - 2) / cw));
    const int bottom = linesInWindow_ * lh;
    // A point below the last full row counts as on it, so a partly shown row is not picked: with
    // 20 rows of 16 pixels, y = 325 becomes 319, which is row 19 from the top.
    if (y >= bottom)
        y = std::max(0, bottom - 1);
    return ViewCoord(std::max(1, firstColumn_ + n), std::max(1, y / lh + topRow_));
}

QPoint TCustomTxEdit::ViewCoordToPixels(const TViewCoord& v) const
{
    return QPoint((v.ViewColumn - 1) * charWidth_ + textOffset_, (v.ViewRow - topRow_) * lineHeight_);
}

int TCustomTxEdit::RowCount() const { return wordWrapper_ ? wordWrapper_->RowCount() : lines_->Count(); }

// Char 1 is on the line's first row, so for a wrapped line this is where it begins.
int TCustomTxEdit::LineToRow(int line) const { return BufferToView(BufferCoord(1, line)).ViewRow; }

int TCustomTxEdit::RowToLine(int row) const { return ViewToBuffer(ViewCoord(1, row)).LineNo; }

// ---- caret ----

TViewCoord TCustomTxEdit::CaretViewPosition() const
{
    TViewCoord v = BufferToView(CaretPosition());
    // Under word wrap a char that starts a row has two places. With rows of 40, char 41 is at
    // column 1 of row two, or with caretAtRowEnd_ set at column 41 of row one.
    if (wordWrapper_ && caretAtRowEnd_ && v.ViewColumn == 1 && v.ViewRow > 1) {
        v.ViewRow -= 1;
        v.ViewColumn = wordWrapper_->GetRowLength(v.ViewRow) + 1;
    }
    return v;
}

void TCustomTxEdit::UpdateGoalColumn()
{
    goalColumn_ = CaretViewColumn();
    goalAdjusted_ = false;
}

void TCustomTxEdit::SetCaretChar(int value) { PutCaret(BufferCoord(value, caretLine_)); }

void TCustomTxEdit::SetCaretLine(int value) { PutCaret(BufferCoord(caretChar_, value)); }

// Brings the position into the allowed range, stores it and reports what changed. The selection is
// left alone, so callers that move it too do so themselves. The row-end flag is cleared at the
// start; a caller that wants it sets it afterwards.
void TCustomTxEdit::PutCaretEx(bool scrollIntoView, const TBufferCoord& p)
{
    caretAtRowEnd_ = false;
    if (handleAllocated_)
        NotifyPaintTransient(ttpBeforePaint);
    const bool pastEol = options_.Contains(eoScrollPastEol);
    long long limit = wordWrapper_ ? LLONG_MAX : static_cast<long long>(maxScrollWidth_) + 1;
    TBufferCoord c = p;
    c.LineNo = std::min(c.LineNo, lines_->Count());
    if (c.LineNo < 1) {
        c.LineNo = 1;
        if (!pastEol)
            limit = 1;
    } else if (!pastEol) {
        limit = static_cast<long long>(lines_->LineLength(c.LineNo - 1)) + 1;
    } else if (caretUnlimited_) {
        limit = LLONG_MAX;
    } else {
        // With maxScrollWidth_ 1024 a line of 10 chars allows char 1025 and one of 2000 chars
        // allows 2001. The limit is a long long so that adding 1 to a large width does not
        // overflow.
        limit = std::max(limit, static_cast<long long>(PastEolCharLimit(c.LineNo)));
    }
    if (!(pastEol && options_.Contains(eoAutoSizeMaxScrollWidth)) && c.CharPos > limit)
        c.CharPos = static_cast<int>(limit);
    c.CharPos = std::max(c.CharPos, 1);
    // An unchanged position raises no status change and does not scroll, even with scrollIntoView;
    // only the goal column is taken anew.
    if (c.CharPos == caretChar_ && c.LineNo == caretLine_) {
        UpdateGoalColumn();
    } else {
        Locked([&] {
            if (c.CharPos != caretChar_) {
                caretChar_ = c.CharPos;
                StatusChanged({stcCaretColumn});
            }
            if (c.LineNo != caretLine_) {
                // Both lines are repainted: the new one gains the active line colour and the old
                // one loses it.
                if (activeLineColor_ != clNone) {
                    InvalidateBufferLine(c.LineNo);
                    InvalidateBufferLine(caretLine_);
                }
                caretLine_ = c.LineNo;
                StatusChanged({stcCaretLine});
            }
            UpdateGoalColumn();
            if (scrollIntoView)
                EnsureCaretVisible();
            SetState(esCaretChanged, true);
            SetState(esScrollBarsChanged, true);
        });
    }
    if (handleAllocated_)
        NotifyPaintTransient(ttpAfterPaint);
}

void TCustomTxEdit::MoveCaretTo(const TBufferCoord& p)
{
    Locked([&] {
        StatusChanged({stcSelection});
        // The caret goes first, since the selection collapses onto the position that was really
        // stored, after its limits were applied.
        PutCaretEx(true, p);
        CollapseSelectionOnCaret();
    });
}

void TCustomTxEdit::SetCaretViewPosition(const TViewCoord& v)
{
    Locked([&] {
        PutCaret(ViewToBuffer(v));
        // A place behind a row's end is the first char of the next row, and would show there. The
        // flag is set only when the caret did land on another row than asked for, and after
        // PutCaret, as PutCaretEx clears it.
        if (wordWrapper_ && v.ViewRow >= 1 && v.ViewRow <= RowCount() &&
            v.ViewColumn > wordWrapper_->GetRowLength(v.ViewRow) &&
            BufferToView(CaretPosition()).ViewRow != v.ViewRow)
            caretAtRowEnd_ = true;
        UpdateGoalColumn();
    });
}

void TCustomTxEdit::PlaceCaretAtPixel(int x, int y)
{
    TViewCoord v = PixelsToNearestViewCoord(x, y);
    // A click below the text goes to the last row, and in an empty text to row 1.
    v.ViewRow = std::clamp(v.ViewRow, 1, std::max(1, RowCount()));
    SetCaretViewPosition(v);
}

void TCustomTxEdit::EnsureCaretVisibleEx(bool centre)
{
    Locked([&] {
        const TViewCoord v = CaretViewPosition();
        // Scrolls no further than needed: with columns 1 to 80 shown, a caret in column 81 makes
        // 81 - 80 + 1 = 2 the first column.
        if (v.ViewColumn < firstColumn_)
            ScrollToColumn(v.ViewColumn);
        else if (charsInWindow_ > 0 && v.ViewColumn >= firstColumn_ + charsInWindow_)
            ScrollToColumn(v.ViewColumn - charsInWindow_ + 1);
        else
            ScrollToColumn(firstColumn_);
        const int row = v.ViewRow;
        if (centre) {
            // A caret row already in the window is not centred. Otherwise, with 21 rows, row 100
            // gives 100 - 10 = 90 as the top row.
            if (row < topRow_ || row >= topRow_ + linesInWindow_)
                ScrollToRow(row - (linesInWindow_ - 1) / 2);
            else
                ScrollToRow(topRow_);
        } else if (row < topRow_) {
            ScrollToRow(row);
        } else if (row > topRow_ + std::max(1, linesInWindow_) - 1) {
            // Puts the row at the bottom: row 30 in a window of 20 makes row 11 the top. The
            // window counts as at least one row, so a very low one still shows the caret's row.
            ScrollToRow(row - std::max(1, linesInWindow_) + 1);
        } else {
            ScrollToRow(topRow_);
        }
    });
}

bool TCustomTxEdit::CaretInView() const
{
    const TViewCoord v = CaretViewPosition();
    return v.ViewColumn >= firstColumn_ && v.ViewColumn <= firstColumn_ + charsInWindow_ && v.ViewRow >= topRow_ &&
           v.ViewRow <= topRow_ + linesInWindow_;
}

// Under word wrap the end of a row and the start of the next are one char but two places, and the
// caret stops at both. Such a step changes the flag and not the char, and returns before the
// selection is touched.
void TCustomTxEdit::MoveCaretHorz(int delta, bool select)
{
    const TBufferCoord oldCaret = CaretPosition();
    if (wordWrapper_) {
        const TViewCoord v = BufferToView(oldCaret);
        if (delta < 0 && !caretAtRowEnd_ && oldCaret.CharPos > 1 && v.ViewColumn == 1) {
            IncPaintLock();
            const int above = v.ViewRow - 1;
            const int column = wordWrapper_->GetRowLength(above) + 1;
            if (column > charsInWindow_ + 1) {
                SetCaretViewPosition(ViewCoord(charsInWindow_ + 1, above));
            } else {
                // The position is unchanged, so PutCaretEx clears the flag but does not set
                // esCaretChanged; both are therefore set here.
                PutCaret(oldCaret);
                caretAtRowEnd_ = true;
                SetState(esCaretChanged, true);
            }
            DecPaintLock();
            return;
        }
        if (delta > 0 && caretAtRowEnd_) {
            IncPaintLock();
            caretAtRowEnd_ = false;
            SetState(esCaretChanged, true);
            UpdateGoalColumn();
            DecPaintLock();
            return;
        }
    }
    const std::string_view line = lines_->View(oldCaret.LineNo - 1);
    const int len = static_cast<int>(line.size());
    TBufferCoord target = oldCaret;
    const bool pastEol = options_.Contains(eoScrollPastEol);
    // Without eoScrollPastEol a step over a line's edge goes on in the neighbouring line, at its
    // end or its start. At the two ends of the text the caret stays. With the option, char 1 stops
    // a step left and a step right runs on past the line's end.
    if (!pastEol && delta < 0 && oldCaret.CharPos == 1 && oldCaret.LineNo > 1) {
        target = BufferCoord(static_cast<int>(lines_->LineLength(oldCaret.LineNo - 2)) + 1, oldCaret.LineNo - 1);
    } else if (!pastEol && delta > 0 && oldCaret.CharPos >= len + 1 && oldCaret.LineNo < lines_->Count()) {
        target = BufferCoord(1, oldCaret.LineNo + 1);
    } else {
        target.CharPos = std::max(1, oldCaret.CharPos + delta);
        if (delta > 0 && !pastEol)
            target.CharPos = std::min(target.CharPos, len + 1);
        // A double-byte char is crossed in the direction of the move: with one on bytes 5 and 6, a
        // step right from 5 goes to 7 and a step left from 7 goes to 5.
        if (target.CharPos <= len && IsTrailByteAt(line, target.CharPos))
            target.CharPos += delta > 0 ? 1 : -1;
    }
    MoveCaretAndSelection(selectionAnchor_, target, select);
    if (wordWrapper_ && delta > 0 && caretChar_ <= len) {
        const TViewCoord v = BufferToView(CaretPosition());
        // A step right that reaches a later row of the same line stops behind the row above first.
        // With rows of 40, char 40 goes to 41 shown at the end of row one; the next step clears
        // the flag and shows it on row two.
        if (v.ViewColumn == 1 && v.ViewRow != LineToRow(caretLine_)) {
            caretAtRowEnd_ = true;
        } else if (v.ViewColumn > charsInWindow_ + 1) {
            SetCaretViewPosition(ViewCoord(1, v.ViewRow + 1));
        }
    }
}

// The move is made in rows. The goal column outlives it: with eoKeepCaretX a caret from column 50
// that passes a short line returns to 50 on the next long one.
void TCustomTxEdit::MoveCaretVert(int delta, bool select)
{
    const int savedGoal = goalColumn_;
    const TViewCoord from = CaretViewPosition();
    TViewCoord to = from;
    to.ViewRow = from.ViewRow + delta;
    if (delta >= 0) {
        if (to.ViewRow > RowCount())
            to.ViewRow = std::max(1, RowCount());
    } else if (to.ViewRow < 1) {
        to.ViewRow = 1;
    }
    const bool rowChanged = to.ViewRow != from.ViewRow;
    if (rowChanged && options_.Contains(eoKeepCaretX))
        to.ViewColumn = goalColumn_;
    TBufferCoord target = ViewToBuffer(to);
    bool adjusted = goalAdjusted_;
    if (rowChanged) {
        const std::string_view line = lines_->View(target.LineNo - 1);
        // The last vertical move stepped one char left off a trail byte; adding it back keeps the
        // caret from drifting left from row to row.
        if (goalAdjusted_ && !options_.Contains(eoKeepCaretX))
            ++target.CharPos;
        // ViewToBuffer already steps right off a trail byte; only the extra step can land on one.
        if (target.CharPos <= static_cast<int>(line.size()) && IsTrailByteAt(line, target.CharPos)) {
            --target.CharPos;
            adjusted = true;
        } else {
            adjusted = false;
        }
    }
    Locked([&] {
        MoveCaretAndSelection(selectionAnchor_, target, select);
        if (wordWrapper_) {
            const TViewCoord v = BufferToView(target);
            // When the asked place is behind a row's end, its char shows at the start of the next
            // row; the flag keeps the caret on the row asked for.
            caretAtRowEnd_ = v.ViewColumn == 1 && v.ViewRow != to.ViewRow;
        }
    });
    // Placing the caret calls UpdateGoalColumn, which overwrites both values, so they are put back
    // after the move.
    goalAdjusted_ = adjusted;
    goalColumn_ = savedGoal;
}

// oldPos matters only when a selection starts here: it becomes the anchor. Without select the
// selection becomes empty at newPos. The undo group ends even if the caret does not move.
void TCustomTxEdit::MoveCaretAndSelection(const TBufferCoord& oldPos, const TBufferCoord& newPos, bool select)
{
    BreakUndoGroup();
    Locked([&] {
        if (select) {
            if (!HasSelection())
                StartSelectionAt(oldPos);
            ExtendSelectionTo(newPos);
        } else {
            StartSelectionAt(newPos);
        }
        PutCaret(newPos);
    });
}

// ---- selection ----

TBufferCoord TCustomTxEdit::SelectionStart() const { return MinBufferCoord(selectionAnchor_, selectionFocus_); }

// The anchor is the end that stays and the focus the end that moves, so either may come first in
// the text.
TBufferCoord TCustomTxEdit::SelectionEnd() const
{
    return selectionFocus_ < selectionAnchor_ ? selectionAnchor_ : selectionFocus_;
}

bool TCustomTxEdit::HasSelection() const
{
    return selectionAnchor_.CharPos != selectionFocus_.CharPos ||
           (selectionAnchor_.LineNo != selectionFocus_.LineNo && activeSelectionMode_ != smColumn);
}

int TCustomTxEdit::PastEolCharLimit(int line) const
{
    // The scroll width bounds only the room past a line's end: every char of a longer line stays
    // reachable, else a key typed there lands before the one typed last.
    const long long len = static_cast<long long>(lines_->LineLength(line - 1)); // 0 outside the text
    // Counted in long long and cut to INT_MAX, since the + 1 could overflow an int.
    return static_cast<int>(std::min<long long>(std::max<long long>(len, maxScrollWidth_) + 1, INT_MAX));
}

TBufferCoord TCustomTxEdit::ClampSelectionEnd(TBufferCoord p) const
{
    p.CharPos = std::max(p.CharPos, 1);
    p.LineNo = std::clamp(p.LineNo, 1, std::max(1, lines_->Count()));
    // Outside normal mode an end may lie behind its line, here up to the same limit the caret has.
    // In normal mode the check below holds it to one past the last char.
    if (options_.Contains(eoScrollPastEol) && !wordWrapper_ && activeSelectionMode_ != smNormal)
        p.CharPos = std::min(p.CharPos, PastEolCharLimit(p.LineNo));
    if (activeSelectionMode_ == smNormal) {
        const int len = static_cast<int>(lines_->LineLength(p.LineNo - 1));
        p.CharPos = std::min(p.CharPos, len + 1);
    }
    return p;
}

void TCustomTxEdit::StartSelectionAt(const TBufferCoord& p)
{
    // Set first, because both ClampSelectionEnd and HasSelection decide by the active mode.
    activeSelectionMode_ = selectionMode_;
    const TBufferCoord c = ClampSelectionEnd(p);
    if (HasSelection()) {
        // The old selection is marked for repainting while its ends are still known; after the
        // assignment below it could no longer be found.
        InvalidateSelection();
        selectionAnchor_ = selectionFocus_ = c;
        InvalidateBufferLine(c.LineNo);
        StatusChanged({stcSelection});
    } else if (selectionAnchor_ != c || selectionFocus_ != c) {
        selectionAnchor_ = selectionFocus_ = c;
        StatusChanged({stcSelection});
    }
}

void TCustomTxEdit::ExtendSelectionTo(const TBufferCoord& p)
{
    // Switched as directly: a normal selection's anchor comes back from past a line end.
    SetActiveSelectionMode(selectionMode_);
    // With eoNoSelection the focus stays where StartSelectionAt put it, so the selection remains
    // empty.
    if (options_.Contains(eoNoSelection))
        return;
    TBufferCoord c = ClampSelectionEnd(p);
    const std::string_view line = lines_->View(c.LineNo - 1);
    if (c.CharPos <= static_cast<int>(line.size()) && IsTrailByteAt(line, c.CharPos))
        --c.CharPos;
    if (c == selectionFocus_)
        return;
    // A changed column moves the edge on every line of the block, so the lines between the
    // outermost of anchor, old focus and new focus are repainted. Otherwise the lines from the old
    // focus to the new are enough, and a block without width needs none.
    if (activeSelectionMode_ == smColumn && c.CharPos != selectionFocus_.CharPos) {
        const int first = std::min({selectionAnchor_.LineNo, selectionFocus_.LineNo, c.LineNo});
        const int last = std::max({selectionAnchor_.LineNo, selectionFocus_.LineNo, c.LineNo});
        InvalidateLines(first, last);
    } else if (!(activeSelectionMode_ == smColumn && selectionAnchor_.CharPos == c.CharPos)) {
        InvalidateLines(selectionFocus_.LineNo, c.LineNo);
    }
    selectionFocus_ = c;
    StatusChanged({stcSelection});
}

void TCustomTxEdit::SetActiveSelectionMode(TTxSelectionMode value)
{
    if (value == activeSelectionMode_)
        return;
    // Marked before and after the change, as the two modes cover different areas. The ends are
    // clamped in between, once the new mode is active, because the clamping depends on it.
    InvalidateSelection();
    activeSelectionMode_ = value;
    // A line or column selection may reach past line ends; a normal one never does.
    if (value == smNormal) {
        selectionAnchor_ = ClampSelectionEnd(selectionAnchor_);
        selectionFocus_ = ClampSelectionEnd(selectionFocus_);
    }
    InvalidateSelection();
    StatusChanged({stcSelection});
}

void TCustomTxEdit::CollapseSelectionOnCaret()
{
    if (HasSelection())
        InvalidateSelection();
    // Uses the stored caret without clamping and sends no status change; a caller such as
    // MoveCaretTo does that itself.
    selectionAnchor_ = selectionFocus_ = CaretPosition();
}

void TCustomTxEdit::SetCaretAndSelection(const TBufferCoord& caret, const TBufferCoord& anchor,
                                         const TBufferCoord& focus)
{
    // StartSelectionAt and ExtendSelectionTo switch to selectionMode_, so the mode active before
    // is kept here and put back by the guard, which also releases the paint lock.
    const TTxSelectionMode mode = activeSelectionMode_;
    IncPaintLock();
    TScopeGuard restore([&] {
        // The ends were clamped in the mode new selections get; a normal selection still never
        // reaches past its lines' ends (trimming may have shortened them).
        activeSelectionMode_ = mode;
        if (mode == smNormal) {
            selectionAnchor_ = ClampSelectionEnd(selectionAnchor_);
            selectionFocus_ = ClampSelectionEnd(selectionFocus_);
        }
        DecPaintLock();
    });
    PutCaret(caret);
    StartSelectionAt(anchor);
    ExtendSelectionTo(focus);
}

void TCustomTxEdit::SelectAllText()
{
    const int count = lines_->Count();
    const TBufferCoord end = count > 0 ? BufferCoord(static_cast<int>(lines_->LineLength(count - 1)) + 1, count)
                                       : BufferCoord(1, 1);
    IncPaintLock();
    SetCaretAndSelection(end, BufferCoord(1, 1), end);
    StatusChanged({stcSelection});
    DecPaintLock();
}

void TCustomTxEdit::SelectWordAt(const TBufferCoord& p)
{
    TBufferCoord c = p;
    c.CharPos = std::max(c.CharPos, 1);
    c.LineNo = std::clamp(c.LineNo, 1, std::max(1, lines_->Count()));
    if (options_.Contains(eoScrollPastEol) && !wordWrapper_)
        c.CharPos = std::min(c.CharPos, PastEolCharLimit(c.LineNo));
    const int len = static_cast<int>(lines_->LineLength(c.LineNo - 1));
    // Far behind the line there is no word: the caret goes to the line's end and the selection is
    // dropped.
    if (c.CharPos > len + 1) {
        MoveCaretTo(BufferCoord(len + 1, c.LineNo));
        return;
    }
    const TBufferCoord start = CurrentWordStartAt(c);
    const TBufferCoord end = CurrentWordEndAt(c);
    // Where no word is found, caret and selection stay as they were.
    if (start.LineNo == end.LineNo && start.CharPos < end.CharPos)
        SetCaretAndSelection(end, start, end);
}

// The end is exclusive: a selection from char 5 to 8 of one line holds 5, 6 and 7. In line mode
// the char does not matter, and in column mode the same char range holds on each line.
bool TCustomTxEdit::IsInSelection(const TBufferCoord& p) const
{
    const TBufferCoord s = SelectionStart();
    const TBufferCoord e = SelectionEnd();
    if (p.LineNo < s.LineNo || p.LineNo > e.LineNo || !HasSelection())
        return false;
    switch (activeSelectionMode_) {
    case smLine:
        return true;
    case smColumn: {
        const int lo = std::min(s.CharPos, e.CharPos);
        const int hi = std::max(s.CharPos, e.CharPos);
        return p.CharPos >= lo && p.CharPos < hi;
    }
    case smNormal:
    default:
        if (p.LineNo == s.LineNo && p.CharPos < s.CharPos)
            return false;
        if (p.LineNo < e.LineNo)
            return true;
        return p.CharPos < e.CharPos;
    }
}

std::string TCustomTxEdit::SelectedText() const
{
    if (!HasSelection())
        return std::string();
    const TBufferCoord s = SelectionStart();
    const TBufferCoord e = SelectionEnd();
    std::string out;
    // Views of the lines: the selected text is copied once, however long its lines are.
    auto line = [this](int l) { return lines_->View(l - 1); };
    // Cuts the range to the line, so ends behind it are allowed: from 2 to 10 of "abc" gives "bc",
    // and INT_MAX means up to the line's end. A range wholly outside gives nothing.
    auto piece = [](std::string_view line, int from, int to) { // 1-based, to exclusive
        const int len = static_cast<int>(line.size());
        from = std::max(from, 1);
        to = std::min(to, len + 1);
        return from < to ? line.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from))
                         : std::string_view();
    };
    switch (activeSelectionMode_) {
    case smNormal:
        if (s.LineNo == e.LineNo)
            return std::string(piece(line(s.LineNo), s.CharPos, e.CharPos));
        out = piece(line(s.LineNo), s.CharPos, INT_MAX);
        out += "\r\n";
        for (int l = s.LineNo + 1; l < e.LineNo; ++l) {
            out += line(l);
            out += "\r\n";
        }
        out += piece(line(e.LineNo), 1, e.CharPos);
        return out;
    case smLine:
        // A text without lines reads as one empty line, the last.
        for (int l = s.LineNo; l <= e.LineNo; ++l) {
            out += line(l);
            // A line break follows each line but the text's last: of three lines, selecting the
            // second gives its text with a break, the third without.
            if (l < std::max(lines_->Count(), 1))
                out += "\r\n";
        }
        return out;
    case smColumn: {
        const TViewCoord vs = BufferToView(s);
        const TViewCoord ve = BufferToView(e);
        // Start and end are ordered by line, so the start may be the right edge. The block is
        // measured in view columns and turned back into chars on each row, as tabs put the same
        // column at different chars.
        const int left = std::min(vs.ViewColumn, ve.ViewColumn);
        const int right = std::max(vs.ViewColumn, ve.ViewColumn);
        const bool trim = options_.Contains(eoTrimTrailingSpaces);
        for (int row = vs.ViewRow; row <= ve.ViewRow; ++row) {
            const TBufferCoord l = ViewToBuffer(ViewCoord(left, row));
            const TBufferCoord r = ViewToBuffer(ViewCoord(right, row));
            const std::string_view text = line(l.LineNo);
            out += piece(text, l.CharPos, r.CharPos);
            const int len = static_cast<int>(text.size());
            // Short lines are filled with blanks to the block's width. For chars 5 to 9, a line of
            // 6 chars gives two and 8 - max(6, 4) = 2 blanks; one of 2 chars gives 8 - 4 = 4
            // blanks. With eoTrimTrailingSpaces the filling is left out.
            if (!trim && len < r.CharPos - 1)
                out.append(static_cast<std::size_t>(r.CharPos - 1 - std::max(len, l.CharPos - 1)), ' ');
            if (row != ve.ViewRow)
                out += "\r\n";
        }
        return out;
    }
    }
    return out;
}

std::string TCustomTxEdit::WordAtPosition(const TBufferCoord& p) const
{
    const TBufferCoord start = CurrentWordStartAt(p);
    const TBufferCoord end = CurrentWordEndAt(p);
    // No word, or a line outside the text, gives an empty string; the test also keeps the start
    // and length passed to substr from going negative.
    if (start.LineNo != end.LineNo || start.CharPos >= end.CharPos || start.LineNo < 1 ||
        start.LineNo > lines_->Count())
        return std::string();
    return LineText(start.LineNo)
        .substr(static_cast<std::size_t>(start.CharPos - 1), static_cast<std::size_t>(end.CharPos - start.CharPos));
}
