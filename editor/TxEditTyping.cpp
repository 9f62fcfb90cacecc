// The typing commands: backspace, delete, word and line deletions, line breaks, characters
// and input-method strings, each recording how to take it back.
#include "editor/TxEdit.h"
#include "editor/TxEditEditing.h"
#include "editor/TxEditMiscProcs.h"
#include <algorithm>

namespace {

// Removes the text between two positions inside the text (from before to), joining lines;
// answers the removed text with the lines' recorded breaks between them.
std::string CutRange(TCustomTxEdit& edit, const TBufferCoord& from, const TBufferCoord& to)
{
    // LineNo counts from 1 while the list counts from 0, so line l has its recorded break at index
    // l - 1, and the break before line l is at l - 2.
    TTxEditStringList& lines = *edit.Lines();
    const std::string first = edit.LineText(from.LineNo);
    const std::string last = edit.LineText(to.LineNo);
    // Either position may lie past the end of its line, so both are clamped to one past the last
    // byte, which keeps the substr calls in range. In "abc", byte 9 becomes 4.
    const int a = std::min(from.CharPos, Len(first) + 1);
    const int b = std::min(to.CharPos, Len(last) + 1);
    std::string removed;
    if (from.LineNo == to.LineNo) {
        removed = first.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(std::max(b - a, 0)));
        std::string t = first;
        t.erase(static_cast<std::size_t>(a - 1), removed.size());
        edit.SetLineText(from.LineNo - 1, t);
        return removed;
    }
    // The removed text is put together before the list changes, with each line's own recorded
    // break, so that undo can insert it again as it was. From byte 3 of "abcd" to byte 2 of the
    // next line "xyz" gives "cd", the break and "x", and leaves "abyz".
    removed = first.substr(static_cast<std::size_t>(a - 1));
    for (int l = from.LineNo + 1; l < to.LineNo; ++l) {
        removed += lines.RecordedBreak(l - 2);
        removed += edit.LineText(l);
    }
    removed += lines.RecordedBreak(to.LineNo - 2);
    removed += last.substr(0, static_cast<std::size_t>(b - 1));
    TTxLinesUpdate update(lines);
    lines.JoinLineEnd(from.LineNo - 1, to.LineNo - 1);
    edit.SetLineText(from.LineNo - 1, first.substr(0, static_cast<std::size_t>(a - 1)) + last.substr(static_cast<std::size_t>(b - 1)));
    lines.RemoveLines(from.LineNo, to.LineNo - from.LineNo);
    edit.MarksLinesDeleted(from.LineNo, to.LineNo - from.LineNo);
    return removed;
}

// The nearest non-empty line at or above the line (1-based), '' when none.
std::string NearestNonEmptyAbove(const TCustomTxEdit& edit, int line)
{
    for (int l = line; l >= 1; --l) {
        std::string t = edit.LineText(l);
        if (!t.empty())
            return t;
    }
    return std::string();
}

} // namespace

// Pulls the next line up behind this one, padding with blanks up to caretChar when that lies past
// the line end. The caller must have checked that a next line exists.
void TCustomTxEdit::JoinNextLineRecorded(int line, int caretChar)
{
    const std::string t = LineText(line);
    // With "abc" and caretChar 6 the gap is 2, so the next line's text starts at byte 6, right at
    // the caret. A caret within the line or just behind it gives 0.
    const int gap = std::max(0, caretChar - 1 - Len(t));
    // Copied before the join, because the list no longer holds this break between the two lines
    // afterwards.
    const std::string brk(lines_->RecordedBreak(line - 1));
    TTxUndoBlock block(*undoList_);
    {
        TTxLinesUpdate update(*lines_);
        lines_->JoinLineEnd(line - 1, line);
        SetLineText(line - 1, t + std::string(static_cast<std::size_t>(gap), ' ') + LineText(line + 1));
        lines_->Delete(line);
        MarksLinesDeleted(line, 1);
    }
    // The join and the blanks that keep the caret in place are two changes, so undo restores
    // the line exactly.
    undoList_->AddChange(urSilentDeleteAfterCaret, BufferCoord(Len(t) + 1, line), smNormal, brk,
                         BufferCoord(1, line + 1));
    if (gap > 0)
        undoList_->AddChange(urInsert, BufferCoord(Len(t) + 1, line), smNormal, std::string(),
                             BufferCoord(Len(t) + 1 + gap, line));
    FlushTrims();
    PutCaretForced(BufferCoord(caretChar, line));
}

// Backspace in three cases: past the line end the caret just moves, at byte 1 the line joins the
// one above, and elsewhere bytes before the caret go. Each case sets to and deleted, from which
// one undo record is made at the end.
void TCustomTxEdit::DeleteLastChar()
{
    if (HasSelection()) {
        DeleteSelectionRecorded();
        return;
    }
    const TBufferCoord old = CaretPosition();
    const int line = old.LineNo;
    // The line is read in place and edited where it lies: a key on a long line copies nothing.
    const std::string_view t = lines_->View(line - 1);
    const int n = Len(t);
    const int caret = old.CharPos;
    const bool trim = options_.Contains(eoTrimTrailingSpaces);
    std::string deleted;
    TBufferCoord to = old;
    // The leading-blank count of the nearest non-empty line above with a count below limit.
    auto smallerIndentAbove = [&](int limit, bool expand, int& count) {
        for (int l = line - 1; l >= 1; --l) {
            const std::string above = LineText(l);
            if (above.empty())
                continue;
            const int k = LeadingBlanksEx(above, expand);
            if (k < limit) {
                count = k;
                return true;
            }
        }
        return false;
    };
    if (caret > n + 1) {
        // On an empty line the caret falls back to the next smaller indentation above: from byte
        // 9, with lines above indented by 8 and then 4, the limit is 8, the first does not count
        // and the caret goes to 5. On a line with text it goes straight to the end of the text.
        if (options_.Contains(eoSmartTabDelete)) {
            int k = 0;
            if (n == 0)
                to.CharPos = smallerIndentAbove(caret - 1, trim, k) ? k + 1 : 1;
            else
                to.CharPos = n + 1;
        } else {
            to.CharPos = caret - 1;
        }
        PutCaretForced(to);
    } else if (caret == 1) {
        if (line == 1)
            return;
        const std::string prev = LineText(line - 1);
        deleted = lines_->RecordedBreak(line - 2);
        {
            TTxLinesUpdate update(*lines_);
            lines_->JoinLineEnd(line - 2, line - 1);
            // t still views the line about to be deleted, so its text is copied into the joined
            // line before Delete.
            SetLineText(line - 2, prev + std::string(t));
            lines_->Delete(line - 1);
            MarksLinesDeleted(line - 1, 1);
        }
        // Where the line ended before trimming, even past the scroll width: undo breaks it there.
        to = BufferCoord(Len(prev) + 1, line - 1);
        PutCaretForced(to);
    } else {
        const int indent = LeadingBlanks(t);
        // Here the caret is between 2 and n + 1, so the index caret - 2 is inside the line.
        const unsigned char before = static_cast<unsigned char>(t[static_cast<std::size_t>(caret - 2)]);
        int from = caret - 1; // first char removed
        // Several blanks go at once just when the caret stands right behind the indentation;
        // inside it, or after other text, a single byte goes.
        if (before > 32 || caret - 1 != indent) {
            from = caret - 1;
        } else if (options_.Contains(eoSmartTabDelete)) {
            // With an indentation of 8 and a line above indented by 4, from is 5 and bytes 5 to 8
            // go. Without a smaller indentation above, k stays 0 and the whole indentation goes.
            int k = 0;
            smallerIndentAbove(indent, false, k);
            // The blanks just before the caret go, so that undo puts back the same bytes.
            from = k + 1;
        } else {
            const int column = CharIndexToColumn(caret, tabWidth_, t);
            // The distance back to the previous tab stop. With a tab width of 4, column 7 gives 7
            // - 5 = 2 and column 5 gives 5 - 1 = 4; the - 2 makes a caret already on a stop go
            // back to the one before. tabWidth_ must not be 0.
            const int count = column - (((column - 2) / tabWidth_) * tabWidth_ + 1);
            int j = caret - 1;
            for (int removed = 0; removed < std::max(count, 1) && j >= 1; ++removed) {
                const char ch = t[static_cast<std::size_t>(j - 1)];
                --j;
                // One tab can cover several columns, so the loop ends once it has taken one, even
                // if count is not used up.
                if (ch == '\t')
                    break;
            }
            from = j + 1;
        }
        // The copy must come before SetLinePart, which changes the very line that t views.
        deleted = std::string(t.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(caret - from)));
        SetLinePart(line - 1, from - 1, caret - from, std::string_view());
        to = BufferCoord(from, line);
        PutCaret(to);
    }
    // At the deletion point, not the caret: without room past the line end the caret is
    // clamped to the trimmed line, and undo would put the text back there.
    if (to != old) {
        // Undo inserts the text at to and then moves the caret to old. A mere caret move past the
        // line end is recorded too, with empty text, so undo brings the caret back.
        undoList_->AddChange(urSilentDelete, to, smNormal, deleted, old);
        FlushTrims();
    }
    EnsureCaretVisible();
}

void TCustomTxEdit::DeleteChar()
{
    if (HasSelection()) {
        DeleteSelectionRecorded();
        return;
    }
    const TBufferCoord caret = CaretPosition();
    const std::string_view t = lines_->View(caret.LineNo - 1);
    // At or past the line end there is no byte to delete, so the next line is joined instead; on
    // the last line nothing happens.
    if (caret.CharPos > Len(t)) {
        if (caret.LineNo < lines_->Count())
            JoinNextLineRecorded(caret.LineNo, caret.CharPos);
        return;
    }
    const std::string deleted(t.substr(static_cast<std::size_t>(caret.CharPos - 1), 1));
    SetLinePart(caret.LineNo - 1, caret.CharPos - 1, 1, std::string_view());
    // The after-caret reason makes undo leave the caret at the start of the restored text, where
    // it stood; with urSilentDelete it would go to the end.
    undoList_->AddChange(urSilentDeleteAfterCaret, caret, smNormal, deleted,
                         BufferCoord(caret.CharPos + 1, caret.LineNo));
    FlushTrims();
}

// Works out an end position first and then cuts from the caret to it. For commands other than
// ecDeleteWord the end is the line end, so a caret at or past it deletes nothing.
void TCustomTxEdit::DeleteWordOrEol(TTxEditorCommand command)
{
    const TBufferCoord caret = CaretPosition();
    const std::string t = CaretLineText();
    const int len = Len(t);
    TBufferCoord end = BufferCoord(len + 1, caret.LineNo);
    if (command == ecDeleteWord) {
        end = CurrentWordEnd();
        // With no word end ahead, the command still makes progress: it takes one byte, or the line
        // break when the caret is at or past the line end. On the last line it gives up there.
        if (!(caret < end)) {
            if (caret.CharPos <= len)
                end = BufferCoord(caret.CharPos + 1, caret.LineNo);
            else if (caret.LineNo < lines_->Count())
                end = BufferCoord(1, caret.LineNo + 1);
            else
                return;
        }
        const std::string endLine = LineText(end.LineNo);
        // Blanks behind the word go with it, but tabs stay, and the scan does not leave the end's
        // line.
        while (end.CharPos <= Len(endLine) && endLine[static_cast<std::size_t>(end.CharPos - 1)] == ' ')
            ++end.CharPos;
    }
    if (!(caret < end))
        return;
    Locked([&] {
        // The join and the cut may record separate changes; the block makes them one undo step.
        TTxUndoBlock block(*undoList_);
        TBufferCoord from = caret;
        if (caret.CharPos > len + 1 && end.LineNo > caret.LineNo) {
            // A caret past the line end: the join fills the gap, then the rest goes.
            JoinNextLineRecorded(caret.LineNo, caret.CharPos);
            // Byte c of the next line is now at caret.CharPos + c - 1 of the joined line. With the
            // caret at 6 behind "abc" and the end at byte 3 of "  def", the end becomes 8, bytes 6
            // and 7 go and "abc  def" is left.
            end = BufferCoord(caret.CharPos + end.CharPos - 1, caret.LineNo);
        } else {
            from.CharPos = std::min(from.CharPos, len + 1);
        }
        if (from < end) {
            const std::string removed = CutRange(*this, from, end);
            if (!removed.empty())
                undoList_->AddChange(urSilentDeleteAfterCaret, from, smNormal, removed, end);
            FlushTrims();
        }
        PutCaretForced(caret);
        CollapseSelectionOnCaret();
    });
}

void TCustomTxEdit::DeleteLastWordOrBol(TTxEditorCommand command)
{
    const TBufferCoord caret = CaretPosition();
    const TBufferCoord start = command == ecDeleteLastWord ? PreviousWordStart() : BufferCoord(1, caret.LineNo);
    // The cut ends at the real text, while the caret may stand past it. If there is no text
    // between start and this point, the caret moves but nothing is cut or recorded.
    const TBufferCoord to = BufferCoord(std::min(caret.CharPos, Len(CaretLineText()) + 1), caret.LineNo);
    if (!(start < caret))
        return;
    Locked([&] {
        if (start < to) {
            const std::string removed = CutRange(*this, start, to);
            undoList_->AddChange(urSilentDelete, start, smNormal, removed, to);
            FlushTrims();
        }
        MoveCaretTo(start);
    });
}

// Does nothing on an empty list or an empty last line. The caret ends at byte 1 of the same line
// number, which is then the line that followed.
void TCustomTxEdit::DeleteLine()
{
    const int count = lines_->Count();
    const int line = caretLine_;
    const std::string t = CaretLineText();
    if (count == 0 || (line == count && t.empty()))
        return;
    Locked([&] {
        CollapseSelectionOnCaret();
        // The last line is emptied rather than removed, so its record holds the text without a
        // break.
        if (line == count) {
            SetCaretLineText(std::string());
            undoList_->AddChange(urSilentDeleteAfterCaret, BufferCoord(1, line), smNormal, t,
                                 BufferCoord(Len(t) + 1, line));
        } else {
            // The break belongs to the record: inserting text and break at the line start makes
            // the line again and pushes the following one back down.
            const std::string removed = t + std::string(lines_->RecordedBreak(line - 1));
            lines_->Delete(line - 1);
            MarksLinesDeleted(line, 1);
            undoList_->AddChange(urSilentDeleteAfterCaret, BufferCoord(1, line), smNormal, removed,
                                 BufferCoord(1, line + 1));
        }
        MoveCaretTo(BufferCoord(1, line));
    });
}

// Handles an empty line, a caret past the text, a caret at byte 1 and a split inside the text
// separately. With moveCaret false the line is still broken, but the caret is not sent to the new
// line.
void TCustomTxEdit::InsertLineBreak(bool moveCaret)
{
    Locked([&] {
        TTxUndoBlock block(*undoList_);
        // The selection goes first, because the caret and line text read below must be those left
        // after the deletion.
        DeleteSelectionRecorded(false);
        TTxLinesUpdate update(*lines_);
        if (lines_->Count() == 0)
            lines_->Add(std::string());
        const TBufferCoord caret = CaretPosition();
        const int line = caret.LineNo;
        const std::string t = CaretLineText();
        const TTxSelectionMode mode = activeSelectionMode_;
        if (t.empty()) {
            // The new line gets no blanks; the caret alone is put at the indentation column, past
            // the end of the empty line, hence the forced move.
            const int width = LeadingBlanksEx(NearestNonEmptyAbove(*this, line), true);
            lines_->Insert(line - 1, std::string());
            MarksLinesInserted(line, 1);
            undoList_->AddChange(urLineBreak, caret, mode, std::string(), caret);
            if (moveCaret)
                PutCaretForced(BufferCoord(width + 1, line + 1));
        } else if (caret.CharPos > Len(t) + 1) {
            // The caret line is not empty here, so the search stops at once and source is the
            // caret line itself.
            const std::string source = NearestNonEmptyAbove(*this, line);
            const int k = LeadingBlanks(source);
            lines_->Insert(line, moveCaret ? source.substr(0, static_cast<std::size_t>(k)) : std::string());
            lines_->SplitLineEnd(line - 1);
            MarksLinesInserted(line + 1, 1);
            undoList_->AddChange(urLineBreak, caret, mode, std::string(), caret);
            if (moveCaret)
                PutCaret(BufferCoord(k + 1, line + 1));
        } else if (caret.CharPos == 1) {
            lines_->Insert(line - 1, std::string());
            MarksLinesInserted(line, 1);
            // The line's text moves down whole. It is recorded because undo rebuilds the upper
            // line from the recorded text and then deletes the lower one.
            undoList_->AddChange(urLineBreak, caret, mode, t, caret);
            if (moveCaret)
                PutCaret(BufferCoord(1, line + 1));
        } else {
            const std::string left = t.substr(0, static_cast<std::size_t>(caret.CharPos - 1));
            const std::string right = t.substr(static_cast<std::size_t>(caret.CharPos - 1));
            // Only blanks left of the caret count, so a break inside the indentation does not add
            // more than stood before it. Breaking "    foo bar" before "bar" gives an indentation
            // of width 4 on the new line.
            const std::string indent = IndentString(LeadingBlanksEx(left, true), true);
            SetLineText(line - 1, left);
            lines_->Insert(line, std::string());
            lines_->SplitLineEnd(line - 1);
            SetLineText(line, indent + right);
            MarksLinesInserted(line + 1, 1);
            // right is recorded without indent: undo takes whatever the lower line holds in front
            // of it as the indentation and keeps that for redo.
            undoList_->AddChange(urLineBreak, caret, mode, right, caret);
            FlushTrims();
            if (moveCaret)
                PutCaretForced(BufferCoord(Len(indent) + 1, line + 1));
        }
    });
    CollapseSelectionOnCaret();
    EnsureCaretVisible();
    UpdateGoalColumn();
}

void TCustomTxEdit::TypeChar(char c)
{
    // The unsigned value matters: where char is signed, bytes from 128 up would be negative and
    // fail the test below as control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127)
        return;
    Locked([&] {
        if (HasSelection()) {
            ReplaceSelectedText(std::string(1, c));
            return;
        }
        // A key is a character in every selection mode: it goes into the caret line, in
        // overwrite mode over the character at the caret (a line selection would be the line).
        // From the caret, collapsed first: an empty selection need not stand there, and one
        // of zero width over several lines would not be empty in normal mode.
        CollapseSelectionOnCaret();
        SetActiveSelectionMode(smNormal);
        // Overwriting is done by selecting the character ahead, so that the replacement below
        // takes it out.
        if (!insertMode_)
            SelectCharsForward(1);
        ReplaceSelectionOrInsert(std::string(1, c), smNormal);
        // The mode chosen stays the one in use, for the next selection as for the status.
        SetActiveSelectionMode(selectionMode_);
    });
}

void TCustomTxEdit::InsertImeString(const std::string& s)
{
    if (s.empty())
        return;
    if (HasSelection()) {
        ReplaceSelectedText(s);
        InvalidateGutter();
        return;
    }
    Locked([&] {
        TTxUndoBlock block(*undoList_);
        std::string t = CaretLineText();
        const TBufferCoord caret = CaretPosition();
        TBufferCoord start = caret;
        if (Len(t) < caret.CharPos - 1) {
            // The record starts at the old line end, so undo removes the padding along with the
            // string. With "ab", the caret at 5 and "xy", the line becomes "ab  xy" and the record
            // runs from 3 to 7.
            start.CharPos = Len(t) + 1;
            t += std::string(static_cast<std::size_t>(caret.CharPos - 1 - Len(t)), ' ');
        }
        if (!insertMode_) {
            // What the string overwrites is a deletion of its own, so that redo overwrites again.
            const std::string over = t.substr(static_cast<std::size_t>(caret.CharPos - 1), s.size());
            if (!over.empty()) {
                RecordChange(urDelete, caret, smNormal, over,
                             BufferCoord(caret.CharPos + Len(over), caret.LineNo));
                t.erase(static_cast<std::size_t>(caret.CharPos - 1), over.size());
            }
        }
        t.insert(static_cast<std::size_t>(caret.CharPos - 1), s);
        if (lines_->Count() == 0)
            lines_->Add(std::string());
        SetCaretLineText(t);
        const TBufferCoord after = BufferCoord(caret.CharPos + Len(s), caret.LineNo);
        PutCaretForced(after);
        CollapseSelectionOnCaret();
        undoList_->AddChange(urInsert, start, smNormal, std::string(), after);
        FlushTrims();
        // Once the caret reaches the right edge, the view jumps by up to 25 columns: with 80
        // columns from column 1, a caret at 81 scrolls to 26. The smaller term keeps the jump
        // below the width of a narrow window.
        if (charsInWindow_ > 0 && CaretViewColumn() >= firstColumn_ + charsInWindow_)
            ScrollToColumn(firstColumn_ + std::min(25, charsInWindow_ - 1));
    });
}
