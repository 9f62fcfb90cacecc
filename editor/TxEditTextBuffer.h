// The editor's line list with per-line caches, its text-file reader and buffered writer,
// and the undo and redo lists. Its units: TxEditTextBufferRecord.cpp (the line record and the
// mapped pages), TxEditTextBufferLineArray.cpp (the gap array), TxEditTextBuffer.cpp (the line
// list, tabs and lengths), TxEditTextBufferFiles.cpp (files, streams and line ends),
// TxEditTextBufferWriter.cpp (the writer), sharing TxEditTextBufferParts.h; the undo lists are
// TxEditTextBufferUndo.h and .cpp.
#pragma once
#include "editor/TxEditMiscProcs.h"
#include "editor/TxEditTextBufferUndo.h"
#include "editor/TxEditTypes.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/Set.h"
#include "platform/Strings.h"
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string_view>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class ETxEditStringList : public EListError {
public:
    using EListError::EListError;
};

enum TLineInfoFlag : uint8_t { lifHasTabs, lifHasNoTabs, lifLengthUnknown };

// The break after a line: leFormat is the list's LineEndingFormat (every line the user adds and
// every line of a file with one kind of break); a line of a mixed file keeps its own.
enum TTxLineEnd : uint8_t { leFormat = 0, leCrLf = 1, leLf = 2, leCr = 3 };

// Calls emit(begin, length) or emit(begin, length, end) for each line, end being the break that
// follows it (leFormat for the last line): a line ends at CR, LF or CR LF, LF CR is two breaks,
// and data that ends with a break ends with an empty line. No data, no line.
template <typename Emit>
void SplitTextLines(const char* p, std::size_t n, bool& sawCr, bool& sawLf, Emit&& emit)
{
    if (n == 0)
        return;
    auto put = [&emit](const char* b, std::size_t len, TTxLineEnd end) {
        if constexpr (std::is_invocable_v<Emit&, const char*, std::size_t, TTxLineEnd>)
            emit(b, len, end);
        else
            emit(b, len);
    };
    const char* end = p + n;
    const char* cr = nullptr;
    const char* lf = nullptr;
    auto find = [end](const char* from, char c) {
        const void* r = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return r ? static_cast<const char*>(r) : end;
    };
    for (const char* cursor = p;;) {
        if (!cr || cr < cursor)
            cr = find(cursor, '\r');
        if (!lf || lf < cursor)
            lf = find(cursor, '\n');
        const char* brk = cr < lf ? cr : lf;
        const std::size_t length = static_cast<std::size_t>(brk - cursor);
        if (brk == end) {
            put(cursor, length, leFormat);
            return;
        }
        const char* next = brk + 1;
        TTxLineEnd kind = leLf;
        if (*brk == '\r') {
            sawCr = true;
            kind = leCr;
            if (next < end && *next == '\n') {
                ++next;
                kind = leCrLf;
            }
        }
        if (kind != leCr)
            sawLf = true;
        put(cursor, length, kind);
        cursor = next;
    }
}

// Frees a block of text: mapped on pages of its own when large (mapped: the bytes mapped), so
// that a long line edited for the first time can take its pages instead of copying them.
struct TTxBlockRelease {
    std::size_t mapped = 0;
    void operator()(char* p) const noexcept;
};
// A block of loaded text that lines point into.
using TTxTextBlock = std::unique_ptr<char[], TTxBlockRelease>;

// The set of line flags in one byte (a line record is kept small for large files).
class TLineInfoFlags {
public:
    constexpr TLineInfoFlags() = default;
    TLineInfoFlags(std::initializer_list<TLineInfoFlag> items) { for (auto f : items) Include(f); }
    bool Contains(TLineInfoFlag f) const { return bits_ & Bit(f); }
    TLineInfoFlags& Include(TLineInfoFlag f) { bits_ = static_cast<uint8_t>(bits_ | Bit(f)); return *this; }
    TLineInfoFlags& Exclude(TLineInfoFlag f) { bits_ = static_cast<uint8_t>(bits_ & ~Bit(f)); return *this; }
    bool operator==(const TLineInfoFlags& o) const { return bits_ == o.bits_; }
    uint8_t Bits() const { return bits_; }
    static TLineInfoFlags FromBits(uint8_t bits)
    {
        TLineInfoFlags f;
        f.bits_ = bits;
        return f;
    }

private:
    static uint8_t Bit(TLineInfoFlag f) { return static_cast<uint8_t>(1u << f); }
    uint8_t bits_ = 0;
};

// One line record, 16 bytes, so that a loaded file costs little more than its bytes. A loaded line
// is a slice of the block the list read in one piece (an offset and a length in one word); a line
// whose text was set, that carries an object or a range beyond 32 bits keeps all of it in a node
// of its own, with its own copy of the text. The tab caches sit beside the word.
class TTxEditStringRec {
public:
    TTxEditStringRec() = default;
    TTxEditStringRec(const TTxEditStringRec& o);
    TTxEditStringRec(TTxEditStringRec&& o) noexcept : word_(o.word_), range_(o.range_), cache_(o.cache_) { o.word_ = 0; }
    TTxEditStringRec& operator=(const TTxEditStringRec& o);
    TTxEditStringRec& operator=(TTxEditStringRec&& o) noexcept;
    ~TTxEditStringRec() { Release(); }

    // Bytes offset .. offset + length of the block (offset below 2^31).
    static TTxEditStringRec Slice(std::size_t offset, std::size_t length);
    // block: the list's loaded block, which slices point into.
    std::string_view Text(const char* block) const;
    // An own copy of s; the range and the object stay.
    void SetText(std::string_view s);
    // Replaces count bytes at pos by text, then drops dropAtEnd bytes from the end, in place
    // where the own copy has room (it is given room when it has none). takePages: the block is
    // mapped and nothing else sees it, so a long slice may move its pages out of it, not copy them.
    void Splice(std::size_t pos, std::size_t count, std::string_view text, std::size_t dropAtEnd, const char* block,
                bool takePages = false);
    TObject* Obj() const;
    void SetObj(TObject* obj, const char* block);
    // Highlighter range at the end of the line; -1 until the line is scanned.
    intptr_t Range() const;
    void SetRange(intptr_t value, const char* block);
    // Gives a slice its own copy of the text, before its block goes.
    void Detach(const char* block);
    // The text's length, and count bytes of it from from on, without putting the waiting edits
    // of a long line into its bytes (Text does): scratch holds the bytes where they are not in
    // one place, and the view stays valid until the record changes.
    std::size_t Length(const char* block) const;
    std::string_view Part(const char* block, std::size_t from, std::size_t count, std::string& scratch) const;

    // Tab caches, filled on demand by the const length queries; -1 while unknown. A line without
    // tabs keeps only its flag, its expanded length being its length, so that a line of any
    // length answers at once; a line with tabs beyond the cache's 29 bits keeps its flag and is
    // measured again when its length is asked.
    int ExpandedLength(const char* block) const;
    TLineInfoFlags Flags() const;
    void SetCache(int expandedLength, TLineInfoFlags flags) const;

private:
    struct TNode;
    struct TPieces;
    bool IsNode() const { return word_ != 0 && (word_ & 1) == 0; }
    TNode* Node() const { return reinterpret_cast<TNode*>(static_cast<uintptr_t>(word_)); }
    static uint64_t NewNode(std::string_view text, intptr_t range, TObject* obj, std::size_t capacity = 0);
    // A node on pages of its own with room on both sides, holding text, whose whole pages it
    // takes from the block (text's bytes read as zeros there afterwards).
    static uint64_t MovedNode(std::string_view text, intptr_t range, TObject* obj, std::size_t room);
    void MakeNode(const char* block);
    void Release();
    // The edit on the whole text, in place moving the shorter side where there is room.
    void SpliceWhole(std::size_t pos, std::size_t count, std::string_view text, std::size_t dropAtEnd,
                     const char* block);
    void SplicePieces(std::size_t pos, std::size_t count, std::string_view text, std::size_t dropAtEnd);
    // Puts the waiting edits into the bytes; the text may move.
    void PutPieces() const;

    // 0: empty and plain; bit 0 set: a slice (offset << 1 | 1, length in the high half); else a
    // node. A read of the whole text of a node with waiting edits gives it a new one.
    mutable uint64_t word_ = 0;
    // Range + 1 while the record has no node, so that 0 is the unscanned -1.
    uint32_t range_ = 0;
    // Flags in bits 0..2, the expanded length above them.
    mutable uint32_t cache_ = 1u << lifLengthUnknown;
};

// The line records in one array with a gap at the last edit. An edit moves only the records
// between it and the edit before, so edits that walk through a large text (a replace all,
// lines typed one after another) cost the text's length once and not once per edit.
class TTxLineArray {
public:
    int Size() const { return size_; }
    int Capacity() const { return static_cast<int>(slots_.size()); }
    TTxEditStringRec& operator[](int i) { return slots_[Slot(i)]; }
    const TTxEditStringRec& operator[](int i) const { return slots_[Slot(i)]; }
    // Empty records at index .. index + count - 1; grows the array when the gap is too small.
    void Open(int index, int count);
    void Erase(int index, int count);
    // At least Size(); the records keep their order.
    void Reallocate(int capacity);
    void Clear();
    template <typename F>
    void ForEach(F&& f)
    {
        for (int i = 0; i < size_; ++i)
            f((*this)[i]);
    }
    // Own line ends, a byte per slot beside the records, kept only once a line has one.
    TTxLineEnd End(int i) const { return ends_.empty() ? leFormat : static_cast<TTxLineEnd>(ends_[Slot(i)]); }
    void SetEnd(int i, TTxLineEnd end);
    bool HasEnds() const { return !ends_.empty(); }
    void ClearEnds() { std::vector<uint8_t>().swap(ends_); }

private:
    std::size_t Slot(int i) const { return static_cast<std::size_t>(i < gapStart_ ? i : i + GapLength()); }
    int GapLength() const { return Capacity() - size_; }
    void MoveGap(int index);

    std::vector<TTxEditStringRec> slots_;
    // Empty, or one TTxLineEnd per slot.
    std::vector<uint8_t> ends_;
    int gapStart_ = 0;
    int size_ = 0;
};

using TStringListChangeEvent = std::function<void(TObject* Sender, int Index, int Count)>;

// A document's file form where it differs from the list's bytes. The decoder rewrites a file's
// bytes in place as the list's (never longer) while they arrive: it is called after each piece
// read with the block and where the bytes in so far end, and returns where the next piece is to
// go; the last time, with complete set, it returns the length of the list's bytes. The encoder
// appends the file form of a piece of the list's bytes (pieces split anywhere).
using TTxFileDecoder = std::function<std::size_t(char* bytes, std::size_t arrived, bool complete)>;
using TTxFileEncoder = std::function<void(std::string_view bytes, std::string& out)>;
// Called between the pieces of a load with the bytes read so far and the file's size; false
// stops the load, which then raises ETxLoadCancelled and leaves the list as it was.
using TTxLoadProgress = std::function<bool(std::size_t done, std::size_t total)>;

class ETxLoadCancelled : public EAbort {
public:
    using EAbort::EAbort;
};

class TTxEditStringList : public TStrings {
public:
    TTxEditStringList();
    ~TTxEditStringList() override;

    int Count() const override { return lines_.Size(); }
    int Capacity() const { return lines_.Capacity(); }
    void SetCapacity(int value);

    // Outside 0..Count-1 these give '', nullptr and 0 instead of raising.
    std::string Get(int index) const override;
    // The line's bytes without a copy, valid until the list changes; '' outside 0..Count-1.
    std::string_view View(int index) const;
    // Its length, and count of its bytes from from on (cut at its end), without the work a
    // long line edited in its middle needs to give all its bytes in one place; scratch holds
    // them where they are not. 0 and '' outside 0..Count-1.
    std::size_t LineLength(int index) const;
    std::string_view LinePart(int index, std::size_t from, std::size_t count, std::string& scratch) const;
    // The block that loaded lines point into, BlockSize() bytes. Nothing writes into it once it
    // is loaded: a holder of this keeps the views of lines in it valid however the list changes
    // after. Lines set since have their own texts, outside it.
    std::shared_ptr<const char[]> Block() const { return block_; }
    std::size_t BlockSize() const { return block_ ? blockSize_ : 0; }
    TObject* GetObject(int index) const override;
    intptr_t LineRange(int index) const;

    void Put(int index, const std::string& s) override;
    // Put of the line with count bytes at pos replaced by text and then dropAtEnd bytes cut from
    // its end, without building the whole line: an edit costs its own size and the moved tail.
    void PutPart(int index, std::size_t pos, std::size_t count, std::string_view text, std::size_t dropAtEnd = 0);
    // While the change of a line is reported: the first byte of it that changed (0 when any
    // other change than PutPart replaced it).
    std::size_t ChangedFrom(int index) const { return index == partIndex_ ? partFrom_ : 0; }
    // And the byte after the last that changed, in the new text (its length for another change).
    std::size_t ChangedTo(int index) const { return index == partIndex_ ? partTo_ : TextOf(index).size(); }
    void PutObject(int index, TObject* obj) override;
    void SetLineRange(int index, intptr_t range);
    // The same without an update: the editor keeps its ranges current while it paints, looks up
    // tokens or idles, where no text changes and an update's close would act as if one had.
    void CacheLineRange(int index, intptr_t range);

    int Add(const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int i, int j) override;
    void AddStrings(const TStrings& other) override;
    void RemoveLines(int index, int count);
    void InsertEmptyLines(int index, int count);
    // Inserts the texts as lines before index with one change notice for them all.
    void InsertTexts(int index, const std::vector<std::string>& texts);

    // Lines joined by CR LF with no break after the last; the setter is its inverse, so a
    // break at the very end starts an empty last line.
    std::string Text() const override;
    void SetText(std::string_view text) override;

    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int value);
    std::string TabExpandedText(int index) const;
    // The same without a copy when the line has no tabs; else the expansion, kept in scratch.
    std::string_view TabExpandedView(int index, std::string& scratch) const;
    int TabExpandedLength(int index) const;
    // Whether the line holds a tab: known, or found up to the first one without expanding it.
    bool LineHasTabs(int index) const;
    int LongestLineLength() const;

    // The format the load detected and that added lines take (a mixed file reads as lefCrLf);
    // setting it gives every line this break. Read and written by the document's owner; no event.
    TLineEndingFormat LineEndingFormat() const { return format_; }
    void SetLineEndingFormat(TLineEndingFormat value);
    // The break saved after the line (the last line's is never written); leFormat outside
    // 0..Count-1. A set break equal to the format is kept as leFormat.
    TTxLineEnd LineEnd(int index) const;
    void SetLineEnd(int index, TTxLineEnd end);
    // The bytes of that break.
    std::string_view LineBreak(int index) const;
    // Whether any line has a break of its own (a mixed file); else every line's is the format's.
    bool HasLineEnds() const { return lines_.HasEnds(); }
    // A line split in two: the first part's break is a new one, the second part keeps the
    // line's own (the lines are index and index + 1).
    void SplitLineEnd(int index);
    // Lines index .. last joined into index: it takes the break of the last.
    void JoinLineEnd(int index, int last);
    // The recorded form of the line's break in a text undo keeps: CR LF for the format's, LF
    // for LF and CR CR for CR, so that any sequence of breaks reads back as it was.
    std::string_view RecordedBreak(int index) const;

    void LoadFromFile(const std::string& fileName) override;
    void LoadFromFile(const std::string& fileName, const TTxFileDecoder& decode,
                      const TTxLoadProgress& progress = nullptr);
    // The lines, their block and line-end format of other, which is left empty, in one change:
    // a text loaded aside arrives at once.
    void TakeLines(TTxEditStringList& other);
    void LoadFromStream(std::istream& stream);
    // Replaces the file only when the new content is complete (TAtomicFile): a failed or
    // killed save leaves the old file as it was.
    void SaveToFile(const std::string& fileName) const override;
    // The file starts with head and holds the encoded lines.
    void SaveToFile(const std::string& fileName, const TTxFileEncoder& encode, std::string_view head) const;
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
    void CheckIndex(int index, int last) const;
    int partIndex_ = -1;  // the line PutPart reports, from byte partFrom_ on
    std::size_t partFrom_ = 0;
    std::size_t partTo_ = 0;
    void InsertRecord(int index, TTxEditStringRec&& rec);
    std::string_view TextOf(int index) const { return lines_[index].Text(block_.get()); }
    // True when a long loaded line may give its pages up at its first edit: the block is mapped
    // and held by nobody but the list.
    bool BlockPagesFree() const;
    // ownEnds: a mixed text keeps each line's break (a load; the text setter adds plain lines).
    void ReadLines(TTxTextBlock block, std::size_t size, bool& sawCr, bool& sawLf, bool ownEnds);
    void LinesGone(int index, int count);
    void FollowLongestAfterChange(int index, int lengthBefore);
    std::string ExpandLine(int index) const;
    void Fire(const TStringListChangeEvent& event, int index, int count);
    void LoadStream(std::istream& stream, const std::string& name);
    // Reads size bytes through readAll (false: a read failed) and splits them into the lines.
    void LoadBytes(long long size, const std::string& name, const std::function<bool(char*, std::size_t)>& readAll,
                   const TTxFileDecoder& decode = nullptr, const TTxLoadProgress& progress = nullptr);
    std::string Join(std::string_view separator) const;

    TTxLineArray lines_;
    // The block that loaded lines point into; let go when the list is emptied.
    std::shared_ptr<const char[]> block_;
    std::size_t blockSize_ = 0;
    TLineEndingFormat format_ = lefCrLf;
    // Before the expander, which is chosen from it when the list is made.
    int tabWidth_ = 8;
    TTxTabExpander expander_;
    mutable int longestIndex_ = -1;
};

// Buffered output of a line list to a file being replaced; the owner of the file commits it.
class TTxEditFiler {
public:
    // encode, when given, turns each buffered piece into the file's form as it is written.
    TTxEditFiler(TAtomicFile& file, TLineEndingFormat format, const TTxFileEncoder* encode = nullptr);
    virtual ~TTxEditFiler();
    TTxEditFiler(const TTxEditFiler&) = delete;
    TTxEditFiler& operator=(const TTxEditFiler&) = delete;

    // Raises EFileError on failure.
    void Flush();

protected:
    std::vector<char> buffer_;
    std::size_t bufferPos_ = 0;
    TLineEndingFormat format_;
    TAtomicFile& file_;
    const TTxFileEncoder* encode_;
    std::string encoded_;
};

class TTxEditFileWriter : public TTxEditFiler {
public:
    using TTxEditFiler::TTxEditFiler;
    void Write(std::string_view s);
    // s followed by the format's terminator, or by the given one.
    void WriteLine(std::string_view s);
    void WriteLine(std::string_view s, std::string_view terminator);

private:
    void Reserve(std::size_t n);
};
