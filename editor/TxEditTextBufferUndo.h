// The editor's undo and redo lists.
#pragma once
#include "editor/TxEditTypes.h"
#include "platform/Object.h"
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

enum TTxUndoReason : uint8_t {
    urInsert = 0,
    urPaste = 1,
    urDragDropInsert = 2,
    urDeleteAfterCaret = 3,
    urDelete = 4,
    urLineBreak = 5,
    urIndent = 6,
    urUnindent = 7,
    urSilentDelete = 8,
    urSilentDeleteAfterCaret = 9,
    urPasteBegin = 12,
    urPasteEnd = 13,
    urCaret = 18,
    urSelection = 19,
    urNothing = 20,
    urGroupBreak = 21,
    urLineTexts = 22, // texts of whole lines replaced in place; Text holds the other side's texts
    urTrimBlanks = 23, // blanks eoTrimTrailingSpaces took from a line's end; Text holds them
    urReplacedLines = 24, // pieces of lines a replace-all changed in place; Text holds the other side's pieces
};

class TTxEditUndoItem : public TObject {
public:
    TTxUndoReason Reason = urNothing;
    TTxSelectionMode SelectionMode = smNormal;
    TBufferCoord StartPos;
    TBufferCoord EndPos;
    std::string Text;
    uint32_t ChangeNumber = 0;
};

class TTxEditUndoList : public TObject {
public:
    // text is taken over: a long deleted text is not copied again.
    void AddChange(TTxUndoReason reason, const TBufferCoord& start, TTxSelectionMode selectionMode,
                   std::string text, const TBufferCoord& end);
    void BeginBlock();
    void EndBlock();
    void PushItem(std::unique_ptr<TTxEditUndoItem> item);
    std::unique_ptr<TTxEditUndoItem> PopItem();
    TTxEditUndoItem* PeekItem() const;
    // The item n places below the newest (0: the newest), nil past the oldest.
    const TTxEditUndoItem* ItemBelowTop(int n) const;
    void EnsureMaxEntries();
    void Clear();
    void Lock();
    void Unlock();
    bool CanUndo() const { return !items_.empty(); }
    int ItemCount() const { return static_cast<int>(items_.size()); }
    // User-visible steps kept: runs of items with one change number, group breaks not counted.
    int StepCount() const { return stepCount_; }
    TTxUndoReason LastChangeReason() const;
    void AddGroupBreak();
    void SetSavedPoint(bool atSavedPoint);
    bool IsAtSavedPoint() const;

    int MaxUndoActions() const { return maxUndoActions_; }
    void SetMaxUndoActions(int value);
    bool InsideRedo() const { return insideRedo_; }
    void SetInsideRedo(bool value) { insideRedo_ = value; }
    int BlockCount() const { return blockCount_; }
    uint32_t BlockChangeNumber() const { return blockChangeNumber_; }
    void SetBlockChangeNumber(uint32_t value) { blockChangeNumber_ = value; }
    uint32_t NextChangeNumber() const { return nextChangeNumber_; }
    void SetNextChangeNumberForTest(uint32_t value);

    TNotifyEvent OnAddedUndo;

private:
    // Identity of the current text state: the change number of the newest item that is not a
    // group break, or without one the state below the oldest item (the newest dropped step's).
    uint64_t CurrentState() const;
    void AdvanceChangeNumber();

    uint32_t blockChangeNumber_ = 0;
    int blockCount_ = 0;
    std::deque<std::unique_ptr<TTxEditUndoItem>> items_;
    int lockCount_ = 0;
    int maxUndoActions_ = 1024; // counts steps, so that no step is ever kept in part
    int stepCount_ = 0;
    uint32_t nextChangeNumber_ = 1;
    uint64_t savedPoint_ = 0;
    uint64_t bottomState_ = 0;
    bool insideRedo_ = false;
};
