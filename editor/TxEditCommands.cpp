// The path of a command through the events and hooks to its execution, the moving and
// mode commands, the command hooks and the standard edit actions.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/ScopeGuard.h"
#include <algorithm>

// The command is a local copy that the event and the hooks may rewrite, so later stages see what
// earlier ones left. If OnProcessCommand sets it to ecNone, hooks and execution are skipped; if a
// hook cancels it before execution, the command and the second round of hooks are skipped.
void TCustomTxEdit::ProcessCommand(TTxEditorCommand command, char aChar, const TTxCommandData& data)
{
    NotifyProcessCommand(command, aChar, data);
    if (command != ecNone) {
        RunCommandHooks(false, command, aChar, data);
        // Commands from ecUserFirst up have no built-in action: they pass through both rounds of
        // hooks but not through RunCommand.
        if (command != ecNone && command < ecUserFirst)
            RunCommand(command, aChar, data);
        if (command != ecNone)
            RunCommandHooks(true, command, aChar, data);
    }
    // Reached for a cancelled command too, which then arrives here as ecNone.
    NotifyCommandProcessed(command, aChar, data);
}

void TCustomTxEdit::NotifyProcessCommand(TTxEditorCommand& command, char& aChar, const TTxCommandData& data)
{
    // The event is picked by the command as it comes in. A handler that turns a user command into
    // a standard one does not cause OnProcessCommand to be called for it as well.
    const TProcessCommandEvent& e = command >= ecUserFirst ? OnProcessUserCommand : OnProcessCommand;
    if (e)
        e(this, command, aChar, data);
}

// Command and character are copies here, so a handler that writes to them changes nothing in
// ProcessCommand.
void TCustomTxEdit::NotifyCommandProcessed(TTxEditorCommand command, char aChar, const TTxCommandData& data)
{
    if (OnCommandProcessed) {
        char c = aChar;
        OnCommandProcessed(this, command, c, data);
    }
}

// Splits a movement into its plain command and a select flag, so that a movement and its selecting
// twin share one case. The flag is passed on to MoveCaretAndSelection, which extends the selection
// or drops it. What is no movement goes on to RunEditCommand.
void TCustomTxEdit::RunCommand(TTxEditorCommand command, char aChar, const TTxCommandData& data)
{
    Locked([&] {
        // The selecting commands form one range, and each lies ecSelection above its plain twin. A
        // new selecting movement has to keep that distance and fall inside the range, or it ends
        // up in the default case.
        const bool select = command >= ecSelLeft && command <= ecSelGotoXY;
        const TTxEditorCommand plain = select ? static_cast<TTxEditorCommand>(command - ecSelection) : command;
        // The caret is handed over as the old position; it becomes the anchor when nothing is
        // selected yet, while an existing selection keeps its own anchor.
        auto moveTo = [&](const TBufferCoord& p) { MoveCaretAndSelection(CaretPosition(), p, select); };
        switch (plain) {
        case ecLeft: MoveCaretHorz(-1, select); break;
        case ecRight: MoveCaretHorz(1, select); break;
        case ecUp: MoveCaretVert(-1, select); break;
        case ecDown: MoveCaretVert(1, select); break;
        case ecWordLeft: moveTo(PreviousWordStart()); break;
        case ecWordRight: moveTo(NextWordStart()); break;
        case ecLineStart: MoveToLineStart(select); break;
        case ecLineEnd: MoveToLineEnd(select); break;
        case ecPageUp:
        case ecPageDown: {
            // With 20 rows in the window a page is 20 rows, or 10 with eoHalfPageScroll;
            // eoScrollByOneLess makes that 19 or 9, so that a row of the old page stays in view.
            int d = options_.Contains(eoHalfPageScroll) ? linesInWindow_ / 2 : linesInWindow_;
            if (options_.Contains(eoScrollByOneLess))
                --d;
            if (plain == ecPageUp)
                d = -d;
            // Text and caret go by the same number of rows, so the caret keeps its height in the
            // window unless an end of the text stops one of them.
            ScrollToRow(topRow_ + d);
            MoveCaretVert(d, select);
            break;
        }
        case ecPageLeft: MoveCaretHorz(-charsInWindow_, select); break;
        case ecPageRight: MoveCaretHorz(charsInWindow_, select); break;
        case ecPageTop:
        case ecPageBottom: {
            // With topRow_ 11 and 20 rows in the window, the bottom is row 30. The clamp brings it
            // back to the last row of a short text, and to row 1 when there are no rows. The caret
            // keeps its view column.
            int row = plain == ecPageTop ? topRow_ : topRow_ + linesInWindow_ - 1;
            row = std::clamp(row, 1, std::max(1, RowCount()));
            moveTo(ViewToBuffer(ViewCoord(CaretViewColumn(), row)));
            break;
        }
        case ecEditorTop: moveTo(BufferCoord(1, 1)); break;
        case ecEditorBottom: {
            const int n = lines_->Count();
            // LineLength counts lines from 0 and BufferCoord from 1, hence n - 1 and n. The char
            // is one past the last, the place behind the text.
            moveTo(n > 0 ? BufferCoord(static_cast<int>(lines_->LineLength(n - 1)) + 1, n) : BufferCoord(1, 1));
            break;
        }
        case ecGotoXY:
            if (const TBufferCoord* p = data.Position())
                moveTo(*p);
            break;
        default:
            // Passes the command as it came, not plain: a code inside the selecting range without
            // a movement case would otherwise reach the edit commands as a different one.
            RunEditCommand(command, aChar, data);
            break;
        }
    });
}

// Commands that are not caret movements: scrolling, modes, bookmarks, and everything that
// changes the text.
void TCustomTxEdit::RunEditCommand(TTxEditorCommand command, char aChar, const TTxCommandData& data)
{
    const bool canEdit = !readOnly_;
    // The deleting and typing commands let transient drawings (bracket marks) go first and
    // come back after, also when the change fails.
    const bool transient = canEdit && ((command >= ecDeleteLastChar && command <= ecDeleteLine) || command == ecChar);
    if (transient)
        NotifyPaintTransient(ttpBeforePaint);
    // Runs when the scope is left, by return or by exception. It tests the same flag as the notice
    // before, so the two notices come as a pair or not at all.
    TScopeGuard afterPaint([&] {
        if (transient)
            NotifyPaintTransient(ttpAfterPaint);
    });
    RunEditCommandBody(command, aChar, data);
}

// Each case that changes the text tests canEdit itself; a command refused on a read-only text
// simply does nothing. Scrolling, modes, selecting, copying and bookmarks work there too.
void TCustomTxEdit::RunEditCommandBody(TTxEditorCommand command, char aChar, const TTxCommandData& data)
{
    const bool canEdit = !readOnly_;
    switch (command) {
    case ecScrollUp:
    case ecScrollDown: {
        const int row = CaretRow();
        // When the caret is out of view, the first scroll command just brings it back and does not
        // scroll.
        if (row < topRow_ || row >= topRow_ + linesInWindow_) {
            EnsureCaretVisible();
            break;
        }
        const int d = command == ecScrollUp ? -1 : 1;
        ScrollToRow(topRow_ + d);
        // The caret is pulled along when its row has left the window. With rows 5 to 14 shown and
        // the caret on row 14, scrolling up shows rows 4 to 13 and the caret moves by 4 + 10 - 1 -
        // 14 = -1. Such a move drops the selection; without one the selection stays.
        const int caretRow = CaretRow();
        if (caretRow >= topRow_ + linesInWindow_)
            MoveCaretVert(topRow_ + linesInWindow_ - 1 - caretRow, false);
        else if (caretRow < topRow_)
            MoveCaretVert(topRow_ - caretRow, false);
        EnsureCaretVisible();
        break;
    }
    case ecScrollLeft: ScrollToColumn(firstColumn_ - 1); break;
    case ecScrollRight: ScrollToColumn(firstColumn_ + 1); break;
    case ecInsertMode: SetInsertMode(true); break;
    case ecOverwriteMode: SetInsertMode(false); break;
    case ecToggleMode: SetInsertMode(!insertMode_); break;
    case ecNormalSelect: SetSelectionMode(smNormal); break;
    case ecColumnSelect: SetSelectionMode(smColumn); break;
    case ecLineSelect: SetSelectionMode(smLine); break;
    case ecSelWord: SelectWordAtCaret(); break;
    case ecSelectAll: SelectAllText(); break;
    case ecMatchBracket: JumpToMatchingBracket(); break;
    case ecContextHelp:
        if (OnContextHelp)
            OnContextHelp(this, WordAtCaret());
        break;
    case ecCopy: RunClipboardCommand(command); break;
    case ecCut:
        // Without a selection nothing is cut, so RunClipboardCommand is not reached.
        if (canEdit && HasSelection())
            RunClipboardCommand(command);
        break;
    case ecPaste:
        if (canEdit)
            RunClipboardCommand(command);
        break;
    case ecUndo:
        if (canEdit)
            UndoLastChange();
        break;
    case ecRedo:
        if (canEdit)
            RedoLastChange();
        break;
    case ecClearAll:
        if (canEdit)
            ClearBufferAndHistory();
        break;
    case ecBlockIndent:
        if (canEdit)
            BlockIndent();
        break;
    case ecBlockUnindent:
        if (canEdit)
            BlockUnindent();
        break;
    case ecTab:
        if (canEdit)
            InsertTab();
        break;
    case ecShiftTab:
        if (canEdit)
            RemoveTabBackwards();
        break;
    case ecUpperCase:
    case ecLowerCase:
    case ecToggleCase:
    case ecTitleCase:
    case ecUpperCaseBlock:
    case ecLowerCaseBlock:
    case ecToggleCaseBlock:
        if (canEdit)
            ChangeCase(command);
        break;
    case ecDeleteLastChar:
        if (canEdit)
            DeleteLastChar();
        break;
    case ecDeleteChar:
        if (canEdit)
            DeleteChar();
        break;
    case ecDeleteWord:
    case ecDeleteEOL:
        if (canEdit)
            DeleteWordOrEol(command);
        break;
    case ecDeleteLastWord:
    case ecDeleteBOL:
        if (canEdit)
            DeleteLastWordOrBol(command);
        break;
    case ecDeleteLine:
        if (canEdit)
            DeleteLine();
        break;
    case ecLineBreak:
    case ecInsertLine:
        if (canEdit)
            InsertLineBreak(command == ecLineBreak);
        break;
    case ecChar:
        if (canEdit)
            TypeChar(aChar);
        break;
    case ecImeStr:
        // The text travels in the command data, not in aChar; a command sent without text is
        // ignored.
        if (canEdit && data.Text())
            InsertImeString(*data.Text());
        break;
    default:
        // The ten codes of each group follow one another, so the distance from the first is the
        // bookmark number. EnableKeys switches both groups off.
        if (command >= ecGotoMarker0 && command <= ecGotoMarker9) {
            if (bookMarkOpt_->EnableKeys())
                JumpToBookmark(command - ecGotoMarker0);
        } else if (command >= ecSetMarker0 && command <= ecSetMarker9) {
            if (!bookMarkOpt_->EnableKeys())
                break;
            const int n = command - ecSetMarker0;
            const TBufferCoord p = data.Position() ? *data.Position() : CaretPosition();
            int c = 0;
            int l = 0;
            if (FindBookmark(n, c, l)) {
                RemoveBookmark(n);
                if (l != p.LineNo)
                    PlaceBookmark(n, p.CharPos, p.LineNo);
            } else {
                PlaceBookmark(n, p.CharPos, p.LineNo);
            }
        }
        break;
    }
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The blanks of a line from byte from up to end, and back from end, read in growing parts: the
// home and end keys on a long line edited in its middle need not have its bytes in one place.
// Answers the byte after them (or end), and the byte they start at (or 0).
int BlanksFrom(const TTxEditStringList& lines, int index, int from, int end)
{
    std::string scratch;
    // The parts grow from 4096 bytes by a factor of 16, so the usual short indent costs one small
    // read and a very long run of blanks few reads.
    for (std::size_t piece = 4096; from < end; piece *= 16) {
        const int to = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(end), from + piece));
        const std::string_view s = lines.LinePart(index, static_cast<std::size_t>(from),
                                                  static_cast<std::size_t>(to - from), scratch);
        const int stop = from + static_cast<int>(s.size());
        const int start = from;
        while (from < stop && IsBlank(s[static_cast<std::size_t>(from - start)]))
            ++from;
        // Stops at a non-blank, or when the list gave fewer bytes than asked; without the stop an
        // empty part would keep the loop going without progress.
        if (from < to || stop < to)
            break;
    }
    return std::min(from, end);
}

int BlanksBack(const TTxEditStringList& lines, int index, int end)
{
    std::string scratch;
    for (std::size_t piece = 4096; end > 0; piece *= 16) {
        const int from = static_cast<std::size_t>(end) > piece ? end - static_cast<int>(piece) : 0;
        const std::string_view s = lines.LinePart(index, static_cast<std::size_t>(from),
                                                  static_cast<std::size_t>(end - from), scratch);
        // The indexes below count from the start of the part, so a part shorter than asked cannot
        // be searched from its end; the end found so far is answered.
        if (s.size() < static_cast<std::size_t>(end - from))
            return end;
        while (end > from && IsBlank(s[static_cast<std::size_t>(end - 1 - from)]))
            --end;
        // Bytes left in the part mean that a non-blank stands right before end. If the whole part
        // was blank, a larger one before it is read, down to byte 0.
        if (end > from)
            break;
    }
    return end;
}

} // namespace

// Describes the caret's row in chars of its line, with end exclusive. A line of 100 chars without
// tabs in rows of 40 has rows starting at 1, 41 and 81; on the second, first is 41 and end 81, on
// the last, end is 101. Without word wrap only end is worked out.
TCustomTxEdit::TCaretRowSpan TCustomTxEdit::CaretRowSpan() const
{
    TCaretRowSpan span;
    const int len = static_cast<int>(lines_->LineLength(caretLine_ - 1));
    span.end = len + 1;
    // An empty text has no rows; its one place is that of an unwrapped line.
    if (!wordWrapper_ || RowCount() == 0)
        return span;
    span.row = CaretRow();
    span.length = wordWrapper_->GetRowLength(span.row);
    span.first = ViewToBuffer(ViewCoord(1, span.row)).CharPos;
    span.firstOfLine = span.row == LineToRow(caretLine_);
    // The test for the text's last row comes first, so that no row behind it is asked for.
    span.lastOfLine = span.row >= RowCount() || RowToLine(span.row + 1) != caretLine_;
    if (!span.lastOfLine)
        span.end = ViewToBuffer(ViewCoord(1, span.row + 1)).CharPos;
    return span;
}

// Home: with eoEnhanceHomeKey it toggles between the first non-blank and char 1. Under word
// wrap it stays on the caret's row.
void TCustomTxEdit::MoveToLineStart(bool select)
{
    const TCaretRowSpan span = CaretRowSpan();
    int target = span.first;
    if (options_.Contains(eoEnhanceHomeKey) && span.firstOfLine) {
        const int rowEnd = span.end;
        // BlanksFrom counts bytes from 0, hence the + 1. A row of nothing but blanks gives rowEnd,
        // which is no non-blank, and the target falls back to char 1.
        int first = BlanksFrom(*lines_, caretLine_ - 1, 0, rowEnd - 1) + 1;
        if (first >= rowEnd)
            first = 1;
        // With four blanks before the text, first is 5: from char 8 the key goes to 5, from 5 or 3
        // to 1, and from 1 back to 5.
        target = caretChar_ <= first && caretChar_ != 1 ? 1 : first;
    }
    MoveCaretAndSelection(CaretPosition(), BufferCoord(target, caretLine_), select);
}

// End: with eoEnhanceEndKey it goes after the last non-blank, then to the true end. Under word
// wrap it stays on the caret's row; the enhanced key acts on the line's last row.
void TCustomTxEdit::MoveToLineEnd(bool select)
{
    const TCaretRowSpan span = CaretRowSpan();
    if (!span.lastOfLine) {
        // The place behind a wrapped row is the same char as the start of the next one. With rows
        // of 40 the target is char 41, held to the window width when the row is longer.
        const TViewCoord v = ViewCoord(std::min(span.length + 1, CharsInWindow() + 1), span.row);
        const TBufferCoord target = ViewToBuffer(v);
        Locked([&] {
            MoveCaretAndSelection(CaretPosition(), target, select);
            // PutCaretEx clears this flag, so it is set after the move. It makes CaretViewPosition
            // show char 41 behind row one and not at the start of row two; the goal column is then
            // taken from that place.
            caretAtRowEnd_ = BufferToView(target).ViewRow != span.row;
            UpdateGoalColumn();
        });
        return;
    }
    const int len = static_cast<int>(lines_->LineLength(caretLine_ - 1));
    int target = len + 1;
    if (options_.Contains(eoEnhanceEndKey)) {
        const int last = BlanksBack(*lines_, caretLine_ - 1, len);
        // With "foo" and three blanks afterLast is 4: from char 2 the key goes to 4, from 4 to 7,
        // and from 7 back to 4. The maximum keeps the caret on its row when the blanks began on a
        // row above.
        const int afterLast = std::max(last + 1, span.first);
        if (caretChar_ != afterLast)
            target = afterLast;
    }
    MoveCaretAndSelection(CaretPosition(), BufferCoord(target, caretLine_), select);
}

// ---- command hooks ----

void TCustomTxEdit::RegisterCommandHandler(TMethodId id, THookedCommandEvent event, void* handlerData)
{
    // An empty event would fail when called, and a second entry with the same id is refused, so
    // the first registration stands and one unregistering removes it.
    if (!event || FindCommandHandler(id) >= 0)
        return;
    commandHooks_.push_back(THookedCommandHandlerEntry{id, std::move(event), handlerData});
}

void TCustomTxEdit::UnregisterCommandHandler(TMethodId id)
{
    const int i = FindCommandHandler(id);
    if (i >= 0)
        commandHooks_.erase(commandHooks_.begin() + i);
}

int TCustomTxEdit::FindCommandHandler(TMethodId id) const
{
    for (int i = CommandHandlerCount() - 1; i >= 0; --i)
        if (commandHooks_[static_cast<std::size_t>(i)].Id == id)
            return i;
    return -1;
}

// Runs the hooks in the order of registration. The command and the char are references, so a hook
// sees what the ones before it made of them, and the caller gets the result.
void TCustomTxEdit::RunCommandHooks(bool afterProcessing, TTxEditorCommand& command, char& aChar,
                                    const TTxCommandData& data)
{
    bool handled = false;
    // A copy: a hook may register or unregister hooks while they run.
    const std::vector<THookedCommandHandlerEntry> hooks = commandHooks_;
    // A handled command does not end the loop: the remaining hooks are called too. Because of the
    // copy, a hook removed during the round still gets its call, and a new one waits for the next
    // round.
    for (const THookedCommandHandlerEntry& h : hooks)
        h.Event(this, afterProcessing, handled, command, aChar, data, h.Data);
    // This holds in the round after execution as well: the command has been carried out, but
    // OnCommandProcessed then receives ecNone.
    if (handled)
        command = ecNone;
}

// ---- standard edit actions ----

void TCustomTxEdit::DeleteSelection()
{
    if (HasSelection())
        ReplaceSelectedText(std::string());
}

// Calls the editing methods directly instead of through ProcessCommand, so the command events and
// hooks around it do not run. The answer is true for eaOther too, although nothing is done.
bool TCustomTxEdit::ExecuteEditAction(TTxEditAction action)
{
    switch (action) {
    case eaCut: RunClipboardCommand(ecCut); break;
    case eaCopy: RunClipboardCommand(ecCopy); break;
    case eaPaste: RunClipboardCommand(ecPaste); break;
    case eaDelete:
        if (!readOnly_)
            DeleteSelection();
        break;
    case eaUndo: UndoLastChange(); break;
    case eaSelectAll: SelectAllText(); break;
    case eaOther: break;
    }
    return true;
}

bool TCustomTxEdit::UpdateEditAction(TTxEditAction action, bool& enabled) const
{
    // Without the focus the action is left to others: the answer is false and enabled keeps the
    // caller's value. For eaOther the value stays as well, but the answer is true.
    if (!hasFocus())
        return false;
    switch (action) {
    case eaCut:
    case eaCopy:
    case eaDelete: enabled = HasSelection(); break;
    case eaPaste: enabled = PasteAvailableForAction(); break;
    case eaUndo: enabled = UndoAvailable(); break;
    case eaSelectAll: enabled = true; break;
    case eaOther: break;
    }
    return true;
}
