// Undo and redo: replaying the recorded items, one user-visible step per call.
#include "editor/TxEdit.h"
#include "editor/TxEditEditing.h"
#include "platform/ScopeGuard.h"
#include <algorithm>

namespace {

bool IsDeleteReason(TTxUndoReason r)
{
    return r == urDeleteAfterCaret || r == urDelete || r == urSilentDelete || r == urSilentDeleteAfterCaret;
}

bool IsInsertReason(TTxUndoReason r) { return r == urInsert || r == urPaste || r == urDragDropInsert; }

// Whether undo goes on with the newest item of list. A step is whole changes: the change of
// the item just undone (current) goes on to its end. With grouping, the next change joins when
// its newest item has the reason of the item just undone (last), never for indent steps nor a
// replace-all, each a step of its own; so an overwritten character, whose change ends with its
// deletion, stays a step apart from the typing before it. Trimmed blanks only follow a change's
// own items.
bool ContinuesStep(const TTxEditUndoList& list, uint32_t current, TTxUndoReason last, bool groupUndo)
{
    const TTxEditUndoItem* next = list.PeekItem();
    if (next->ChangeNumber == current)
        return true;
    if (!groupUndo || last == urIndent || last == urUnindent || last == urReplacedLines)
        return false;
    for (int n = 1; next && next->Reason == urTrimBlanks; ++n)
        next = list.ItemBelowTop(n);
    return next && next->Reason == last;
}

// The items that only move the caret or the selection replay alike in both directions;
// target is the list that receives the reverse item. Answers false for other reasons.
bool ReplaySelectionItem(TCustomTxEdit& edit, TTxEditUndoList& target, TTxUndoReason reason, const TBufferCoord& s,
                         const TBufferCoord& e, TTxSelectionMode m)
{
    switch (reason) {
    case urIndent:
        edit.SetCaretAndSelection(e, s, e);
        target.AddChange(reason, s, m, std::string(), e);
        return true;
    case urCaret:
        target.AddChange(reason, edit.CaretPosition(), edit.ActiveSelectionMode(), std::string(), edit.CaretPosition());
        edit.PutCaret(s);
        return true;
    case urSelection:
        target.AddChange(reason, edit.SelectionStart(), edit.ActiveSelectionMode(), std::string(), edit.SelectionEnd());
        edit.SetCaretAndSelection(edit.CaretPosition(), s, e);
        return true;
    default:
        return false;
    }
}

} // namespace

void TCustomTxEdit::BreakUndoGroup()
{
    if (options_.Contains(eoGroupUndo) && undoList_->CanUndo())
        undoList_->AddGroupBreak();
}

bool TCustomTxEdit::UndoAvailable() const { return !readOnly_ && undoList_->CanUndo(); }

bool TCustomTxEdit::RedoAvailable() const { return !readOnly_ && redoList_->CanUndo(); }

void TCustomTxEdit::UndoLastChange()
{
    if (readOnly_)
        return;
    if (undoList_->CanUndo() && undoList_->PeekItem()->Reason == urGroupBreak)
        redoList_->PushItem(undoList_->PopItem());
    const TTxEditUndoItem* first = undoList_->PeekItem();
    if (!first)
        return;
    const uint32_t number = first->ChangeNumber;
    const bool pasteEnd = first->Reason == urPasteEnd;
    const uint32_t saved = redoList_->BlockChangeNumber();
    redoList_->SetBlockChangeNumber(number);
    TScopeGuard restore([&] {
        redoList_->SetBlockChangeNumber(saved);
        MarkModifiedFromUndo();
    });
    Locked([&] {
        TTxUndoReason last = first->Reason;
        for (;;) {
            const TTxEditUndoItem* item = undoList_->PeekItem();
            if (item->Reason != urTrimBlanks)
                last = item->Reason;
            const uint32_t current = item->ChangeNumber;
            UndoItem();
            const TTxEditUndoItem* next = undoList_->PeekItem();
            if (!next)
                break;
            if (pasteEnd ? next->Reason == urPasteBegin
                         : !ContinuesStep(*undoList_, current, last, options_.Contains(eoGroupUndo)))
                break;
        }
        if (pasteEnd && undoList_->CanUndo() && undoList_->PeekItem()->Reason == urPasteBegin)
            UndoItem();
    });
}

void TCustomTxEdit::RedoLastChange()
{
    if (readOnly_)
        return;
    const TTxEditUndoItem* first = redoList_->PeekItem();
    if (!first)
        return;
    const uint32_t number = first->ChangeNumber;
    const uint32_t saved = undoList_->BlockChangeNumber();
    undoList_->SetBlockChangeNumber(number);
    {
        // On success the group break moves over before the modified flag is worked out.
        TScopeGuard restore([&] {
            undoList_->SetBlockChangeNumber(saved);
            MarkModifiedFromUndo();
        });
        // Each undo step recorded its reverse under one change number: redo gives back
        // exactly that step, never the next one with it.
        Locked([&] {
            do
                RedoItem();
            while (redoList_->CanUndo() && redoList_->PeekItem()->ChangeNumber == number);
        });
        restore.Dismiss();
    }
    undoList_->SetBlockChangeNumber(saved);
    if (redoList_->CanUndo() && redoList_->PeekItem()->Reason == urGroupBreak)
        undoList_->PushItem(redoList_->PopItem());
    MarkModifiedFromUndo();
}

// The frame both replays share: the item's mode is active (and used for selecting), positions
// past line ends are reachable, line insertions never overwrite, and nothing is trimmed: what
// trimming took was recorded as items of its own, so replays put back exact bytes.
template <typename F>
static void Replay(TTxSelectionMode& active, TTxSelectionMode& selection, TTxEditorOptions& options, bool& replaying,
                   bool& recordedText, TTxSelectionMode mode, F&& f)
{
    const TTxSelectionMode oldSelection = selection;
    active = mode;
    selection = mode;
    TTxForcedOption<TTxEditorOptions, TTxEditorOption> forced(options, eoScrollPastEol, true);
    TTxForcedOption<TTxEditorOptions, TTxEditorOption> noTrim(options, eoTrimTrailingSpaces, false);
    replaying = true;
    recordedText = true;
    TScopeGuard restore([&] {
        replaying = false;
        recordedText = false;
        selection = oldSelection;
    });
    f();
}

void TCustomTxEdit::UndoItem()
{
    std::unique_ptr<TTxEditUndoItem> item = undoList_->PopItem();
    if (!item)
        return;
    const TBufferCoord s = item->StartPos;
    const TBufferCoord e = item->EndPos;
    const std::string& t = item->Text;
    const TTxSelectionMode m = item->SelectionMode;
    const TTxUndoReason reason = item->Reason;
    Locked([&] {
        Replay(activeSelectionMode_, selectionMode_, options_, replaying_, recordedText_, m, [&] {
            if (IsInsertReason(reason)) {
                SetCaretAndSelection(s, s, e);
                const std::string x = SelectedTextForUndo();
                SetSelTextEx(m, t, false, 0, nullptr, nullptr);
                redoList_->AddChange(reason, s, m, x, e);
                MoveCaretTo(s);
            } else if (IsDeleteReason(reason)) {
                TBufferCoord p = MinBufferCoord(s, e);
                if (m == smColumn)
                    p = BufferCoord(std::min(s.CharPos, e.CharPos), std::min(s.LineNo, e.LineNo));
                const bool afterCaret = reason == urDeleteAfterCaret || reason == urSilentDeleteAfterCaret;
                if (afterCaret && p.LineNo > lines_->Count()) {
                    MoveCaretTo(BufferCoord(1, lines_->Count()));
                    lines_->Add(std::string());
                }
                MoveCaretTo(p);
                SetSelTextEx(m, t, false, 0, nullptr, nullptr);
                const TBufferCoord target = afterCaret ? s : e;
                if (reason == urSilentDelete || reason == urSilentDeleteAfterCaret)
                    MoveCaretTo(target);
                else
                    SetCaretAndSelection(target, s, e);
                redoList_->AddChange(reason, s, m, std::string(), e);
                EnsureCaretVisible();
            } else if (reason == urLineBreak) {
                MoveCaretTo(s);
                const int line = s.LineNo;
                std::string text = LineText(line);
                const std::string next = LineText(line + 1);
                // What the break put before the moved text (indentation), so redo makes it again.
                const std::string indent = next.substr(0, static_cast<std::size_t>(std::max(0, Len(next) - Len(t))));
                // Only a moved text needs the caret column; a break past the line end added nothing.
                if (!t.empty() && Len(text) < s.CharPos - 1)
                    text += std::string(static_cast<std::size_t>(s.CharPos - 1 - Len(text)), ' ');
                {
                    TTxLinesUpdate update(*lines_);
                    SetLineText(line - 1, text + t);
                    if (line < lines_->Count()) {
                        lines_->JoinLineEnd(line - 1, line);
                        lines_->Delete(line);
                        MarksLinesDeleted(line, 1);
                    }
                }
                redoList_->AddChange(urLineBreak, s, m, indent, BufferCoord(Len(indent) + 1, line + 1));
                MoveCaretTo(s);
            } else if (ReplaySelectionItem(*this, *redoList_, reason, s, e, m)) {
            } else if (reason == urLineTexts) {
                ReplayLineTexts(*item, *redoList_);
            } else if (reason == urTrimBlanks) {
                ReplayTrimBlanks(*item, true, *redoList_);
            } else if (reason == urReplacedLines) {
                ReplayReplacedLines(*item, *redoList_);
            } else if (reason == urUnindent) {
                // By char on every line, where the blanks were taken, not by display column.
                const int column = m == smColumn ? std::min(s.CharPos, e.CharPos) : 1;
                InsertBlock(BufferCoord(column, s.LineNo), BufferCoord(column, s.LineNo), false, t);
                activeSelectionMode_ = m;
                SetCaretAndSelection(s, s, e);
                redoList_->AddChange(reason, s, m, t, e);
            }
        });
    });
}

void TCustomTxEdit::RedoItem()
{
    std::unique_ptr<TTxEditUndoItem> item = redoList_->PopItem();
    if (!item)
        return;
    const TBufferCoord s = item->StartPos;
    const TBufferCoord e = item->EndPos;
    const std::string& t = item->Text;
    const TTxSelectionMode m = item->SelectionMode;
    const TTxUndoReason reason = item->Reason;
    undoList_->SetInsideRedo(true);
    TScopeGuard outsideRedo([this] { undoList_->SetInsideRedo(false); });
    Locked([&] {
        Replay(activeSelectionMode_, selectionMode_, options_, replaying_, recordedText_, m, [&] {
            if (IsInsertReason(reason)) {
                MoveCaretTo(s);
                SetSelTextEx(m, t, false, 0, nullptr, nullptr);
                MoveCaretTo(e);
                undoList_->AddChange(reason, s, m, std::string(), e);
                if (reason == urDragDropInsert)
                    SetCaretAndSelection(s, s, e);
            } else if (IsDeleteReason(reason)) {
                SetCaretAndSelection(s, s, e);
                const std::string x = SelectedTextForUndo();
                SetSelTextEx(m, t, false, 0, nullptr, nullptr);
                undoList_->AddChange(reason, s, m, x, e);
                const bool afterCaret = reason == urDeleteAfterCaret || reason == urSilentDeleteAfterCaret;
                MoveCaretTo(afterCaret ? e : s);
            } else if (reason == urLineBreak) {
                // The recorded break itself, not the command again: hooks, a recording macro
                // and the current auto-indent setting must not change what redo does.
                const int line = s.LineNo;
                const std::string text = LineText(line);
                const int split = std::min(s.CharPos - 1, Len(text));
                const std::string right = text.substr(static_cast<std::size_t>(split));
                {
                    TTxLinesUpdate update(*lines_);
                    if (lines_->Count() == 0)
                        lines_->Add(std::string());
                    SetLineText(line - 1, text.substr(0, static_cast<std::size_t>(split)));
                    lines_->Insert(line, std::string());
                    lines_->SplitLineEnd(line - 1);
                    SetLineText(line, t + right);
                    MarksLinesInserted(s.CharPos == 1 ? line : line + 1, 1);
                }
                undoList_->AddChange(urLineBreak, s, m, right, s);
                MoveCaretTo(e);
            } else if (ReplaySelectionItem(*this, *undoList_, reason, s, e, m)) {
            } else if (reason == urLineTexts) {
                ReplayLineTexts(*item, *undoList_);
            } else if (reason == urTrimBlanks) {
                ReplayTrimBlanks(*item, false, *undoList_);
            } else if (reason == urReplacedLines) {
                ReplayReplacedLines(*item, *undoList_);
            } else if (reason == urUnindent) {
                const int column = m == smColumn ? std::min(s.CharPos, e.CharPos) : 1;
                const std::vector<std::string> pieces = SplitAtLineBreaks(t, true);
                {
                    TTxLinesUpdate update(*lines_);
                    for (std::size_t i = 0; i < pieces.size(); ++i) {
                        const int line = s.LineNo + static_cast<int>(i);
                        std::string text = LineText(line);
                        if (pieces[i].empty() || column - 1 >= Len(text))
                            continue;
                        text.erase(static_cast<std::size_t>(column - 1), pieces[i].size());
                        SetLineText(line - 1, text);
                    }
                }
                auto lost = [&](int line) {
                    const int i = line - s.LineNo;
                    return i >= 0 && i < static_cast<int>(pieces.size()) ? Len(pieces[static_cast<std::size_t>(i)]) : 0;
                };
                if (m == smColumn)
                    SetCaretAndSelection(s, s, e);
                else
                    SetCaretAndSelection(BufferCoord(std::max(1, s.CharPos - lost(s.LineNo)), s.LineNo),
                                         BufferCoord(std::max(1, s.CharPos - lost(s.LineNo)), s.LineNo),
                                         BufferCoord(std::max(1, e.CharPos - lost(e.LineNo)), e.LineNo));
                undoList_->AddChange(reason, s, m, t, e);
            }
        });
    });
}
