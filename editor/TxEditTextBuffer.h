// The editor's line list with per-line caches, its text-file reader and buffered writer,
// and the undo and redo lists.
#pragma once
#include "editor/TxEditMiscProcs.h"
#include "editor/TxEditTypes.h"
#include "platform/Exception.h"
#include "platform/Set.h"
#include "platform/Strings.h"
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ETxEditStringList : public EListError {
public:
    using EListError::EListError;
};

enum TLineInfoFlag : uint8_t { lifHasTabs, lifHasNoTabs, lifLengthUnknown };
using TLineInfoFlags = TSet<TLineInfoFlag, 3>;

struct TTxEditStringRec {
    std::string Text;
    TObject* Obj = nullptr;
    // Highlighter range at the end of the line; -1 until the line is scanned.
    intptr_t Range = -1;
    // Caches filled on demand by the const length queries.
    mutable int ExpandedLength = -1;
    mutable TLineInfoFlags Flags{lifLengthUnknown};
};

using TStringListChangeEvent = std::function<void(TObject* Sender, int Index, int Count)>;

class TTxEditStringList : public TStrings {
public:
    TTxEditStringList();
    ~TTxEditStringList() override;

    int Count() const override { return count_; }
    int Capacity() const { return capacity_; }
    void SetCapacity(int value);

    // Outside 0..Count-1 these give '', nullptr and 0 instead of raising.
    std::string Get(int index) const override;
    TObject* GetObject(int index) const override;
    intptr_t LineRange(int index) const;

    void Put(int index, const std::string& s) override;
    void PutObject(int index, TObject* obj) override;
    void SetLineRange(int index, intptr_t range);

    int Add(const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int i, int j) override;
    void AddStrings(const TStrings& other) override;
    void RemoveLines(int index, int count);
    void InsertEmptyLines(int index, int count);

    // Lines joined by CR LF with no break after the last; the setter is its inverse, so a
    // break at the very end starts an empty last line.
    std::string Text() const override;
    void SetText(std::string_view text) override;

    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int value);
    std::string TabExpandedText(int index) const;
    int TabExpandedLength(int index) const;
    int LongestLineLength() const;

    // Read and written directly by the document's owner; no event.
    TLineEndingFormat LineEndingFormat() const { return format_; }
    void SetLineEndingFormat(TLineEndingFormat value) { format_ = value; }

    void LoadFromFile(const std::string& fileName) override;
    void LoadFromStream(std::istream& stream);
    // Writes a temporary file beside the target and renames it over the target, so a
    // failed save leaves the old file as it was.
    void SaveToFile(const std::string& fileName) const override;
    void SaveToStream(std::ostream& stream) const;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;
    TNotifyEvent OnCleared;
    TStringListChangeEvent OnLinesDeleted;
    TStringListChangeEvent OnLinesInserted;
    TStringListChangeEvent OnLinesReplaced;

protected:
    void SetUpdateState(bool updating) override;

private:
    friend class TTxLineReader;
    void CheckIndex(int index, int last) const;
    void Grow();
    void Reallocate(int capacity);
    void InsertRecord(int index, std::string&& text);
    std::string ExpandLine(int index) const;
    void Fire(const TStringListChangeEvent& event, int index, int count);
    void LoadStream(std::istream& stream, const std::string& name);
    std::string Join(std::string_view separator) const;

    std::vector<TTxEditStringRec> lines_;
    int count_ = 0;
    int capacity_ = 0;
    TLineEndingFormat format_ = lefCrLf;
    TTxTabExpander expander_;
    mutable int longestIndex_ = -1;
    int tabWidth_ = 8;
};

// Buffered output of a line list to an open file descriptor, which it owns.
class TTxEditFiler {
public:
    TTxEditFiler(int fd, std::string fileName, TLineEndingFormat format);
    virtual ~TTxEditFiler();
    TTxEditFiler(const TTxEditFiler&) = delete;
    TTxEditFiler& operator=(const TTxEditFiler&) = delete;

    void Flush();
    // Flushes and closes the file; raises EFileError on failure. The destructor only
    // releases the descriptor, so a failure is never lost in it.
    void Close();

protected:
    std::vector<char> buffer_;
    std::size_t bufferPos_ = 0;
    TLineEndingFormat format_;
    int fd_;
    std::string fileName_;
};

class TTxEditFileWriter : public TTxEditFiler {
public:
    using TTxEditFiler::TTxEditFiler;
    void Write(std::string_view s);
    // s followed by the format's terminator.
    void WriteLine(std::string_view s);

private:
    void Reserve(std::size_t n);
};

// ---- Undo and redo ----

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
    void AddChange(TTxUndoReason reason, const TBufferCoord& start, TTxSelectionMode selectionMode,
                   const std::string& text, const TBufferCoord& end);
    void BeginBlock();
    void EndBlock();
    void PushItem(std::unique_ptr<TTxEditUndoItem> item);
    std::unique_ptr<TTxEditUndoItem> PopItem();
    TTxEditUndoItem* PeekItem() const;
    void EnsureMaxEntries();
    void Clear();
    void Lock();
    void Unlock();
    bool CanUndo() const { return !items_.empty(); }
    int ItemCount() const { return static_cast<int>(items_.size()); }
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
    // Identity of the current text state: the newest item's change number, or for an empty
    // list the state below the oldest item (ids above 32 bits mark states no number names).
    uint64_t CurrentState() const;
    void AdvanceChangeNumber();

    uint32_t blockChangeNumber_ = 0;
    int blockCount_ = 0;
    std::deque<std::unique_ptr<TTxEditUndoItem>> items_;
    int lockCount_ = 0;
    int maxUndoActions_ = 1024;
    uint32_t nextChangeNumber_ = 1;
    uint64_t savedPoint_ = 0;
    uint64_t bottomState_ = 0;
    uint64_t nextSplitState_ = uint64_t(1) << 32;
    bool insideRedo_ = false;
};
