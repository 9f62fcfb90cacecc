// The diff engine TDiff (a shortest edit script between two integer sequences, handed out as
// runs of added, deleted and modified items) and the line keys the comparison feeds it.
// Lines are bytes in the document's code page.
#pragma once
#include "platform/LargeBuffer.h"
#include "platform/Object.h"
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TTxEditStringList;

enum TChangeKind : uint8_t { ckAdd = 0, ckDelete = 1, ckModify = 2 };

// ckAdd: B[Y .. Y+Range) go before A[X]; ckDelete: A[X .. X+Range) go (Y is 0);
// ckModify: A[X ..] are replaced one for one by B[Y ..].
struct TChangeRec {
    TChangeKind Kind = ckAdd;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Range = 0;
    bool operator==(const TChangeRec&) const = default;
};

// The large arrays of a comparison are filled once and then read at scattered places: on
// small pages their page faults and TLB misses cost more than the work.
template <typename T>
using TDiffAllocator = TLargeAllocator<T>;

using TDiffProgressEvent = std::function<void(TObject* Sender, int Percent)>;

// The linear-space O(ND) search: the middle snake of a chunk, found from both ends at once,
// then the two halves. Items that occur on one side only are set aside before it: they can pair
// with nothing, so the script stays as short, and the search only meets what it can pair.
// Between two paired items, the changes come as modifications, then the surplus added or
// deleted. Runs on one thread at a time; Cancelled may be set from any thread.
class TDiff : public TObject {
public:
    // The longest sequence a run accepts; the diagonal vectors are sized from it.
    static constexpr int kMaxItems = 16777215;

    TDiff() = default;
    ~TDiff() override { Clear(); }
    TDiff(const TDiff&) = delete;
    TDiff& operator=(const TDiff&) = delete;

    // False (and no runs) for a missing sequence, a sequence longer than kMaxItems, a
    // cancelled run, or no meeting within the step bound.
    bool Execute(const int32_t* A, const int32_t* B, int N, int M);
    // An empty vector may have no data; it still is a sequence, of no items.
    template <typename Alloc>
    bool Execute(const std::vector<int32_t, Alloc>& A, const std::vector<int32_t, Alloc>& B)
    {
        static const int32_t none = 0;
        return Execute(A.empty() ? &none : A.data(), B.empty() ? &none : B.data(), static_cast<int>(A.size()),
                       static_cast<int>(B.size()));
    }

    int Count() const { return static_cast<int>(changes_.size()); }
    TChangeRec Changes(int index) const { return changes_.at(static_cast<std::size_t>(index)); }
    const std::vector<TChangeRec>& ChangeList() const { return changes_; }
    void Clear() { changes_.clear(); }

    // Reset when a run starts; a run sees it at its next step.
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    void SetCancelled(bool value) { cancelled_.store(value, std::memory_order_relaxed); }

    // Called at most once a second from inside a run, when assigned.
    TDiffProgressEvent OnProgress;

private:
    using Clock = std::chrono::steady_clock;

    bool DiffChunk(int x0, int y0, int x1, int y1);
    // Marks an item of the searched sequences as changed.
    void Deleted(int x) { changedA_[static_cast<std::size_t>(keptA_[static_cast<std::size_t>(x)])] = 1; }
    void Added(int y) { changedB_[static_cast<std::size_t>(keptB_[static_cast<std::size_t>(y)])] = 1; }
    // The runs from the changed marks of A[x0 .. x1) and B[y0 .. y1).
    void EmitRuns(int x0, int y0, int x1, int y1);
    void AddItem(int x, int y);
    void DeleteItem(int x);
    void AppendModify();
    void FlushAdd();
    void FlushDelete();
    void ProgressStep();

    int maxD_ = 0;
    std::vector<TChangeRec> changes_;
    std::optional<TChangeRec> pendingAdd_;
    std::optional<TChangeRec> pendingDelete_;
    std::optional<TChangeRec> pendingModify_;
    // Indexed -maxD_-1 .. maxD_ through the offset; only during a run.
    std::unique_ptr<int[]> vb_;
    std::unique_ptr<int[]> vf_;
    // The searched sequences: the items of each side that the other side has too, and where
    // each stands in its side (from the first item after the common head).
    const int32_t* a_ = nullptr;
    const int32_t* b_ = nullptr;
    std::vector<int32_t, TDiffAllocator<int32_t>> keptA_, keptB_;
    // One byte per item after the common head: 1 where the item is changed.
    std::vector<uint8_t, TDiffAllocator<uint8_t>> changedA_, changedB_;
    std::atomic<bool> cancelled_{false};
    Clock::time_point start_;
    std::optional<Clock::time_point> met_;
    Clock::time_point lastTick_;
    int firstLength_ = 0;
    int maxForwardX_ = 0;
    int minBackwardX_ = 0;
};

// CRC-32 (IEEE 802.3, reflected) of the line without blanks and tabs, lower-cased in the ANSI
// code page; an empty remainder gives 0.
uint32_t DiffLineHash(std::string_view line);

// Whether two lines are the same once blanks and tabs are dropped and case is ignored.
bool DiffLinesEqual(std::string_view a, std::string_view b);

// Numbers lines so that two lines get the same key exactly when DiffLinesEqual holds: the CRC
// finds the candidates and the texts decide, so a CRC collision never pairs different lines.
// Keeps a view of the first line of each key: the lines must outlive the keys.
class TDiffLineKeys {
public:
    // Room for this many lines without growing on the way.
    void Reserve(std::size_t lines);
    int32_t Key(std::string_view line) { return Key(line, DiffLineHash(line)); }
    // hash must be DiffLineHash(line).
    int32_t Key(std::string_view line, uint32_t hash);
    int DistinctCount() const { return static_cast<int>(lines_.size()); }

private:
    struct Slot {
        uint32_t hash = 0;
        int32_t key = -1;
    };
    void Grow(std::size_t slots);

    std::vector<Slot, TDiffAllocator<Slot>> slots_;
    std::vector<std::string_view, TDiffAllocator<std::string_view>> lines_;
};

// The keys of every line of a list, in order; both sides of a comparison share one TDiffLineKeys.
std::vector<int32_t> DiffKeysOf(TDiffLineKeys& keys, const TTxEditStringList& lines);

// One side of a comparison: its bytes split into lines exactly as the line list splits them,
// and each line's DiffLineHash. The lines are views into the bytes.
class TDiffText {
public:
    // Fails with the line list's error for a name it could not load.
    void LoadFromFile(const std::string& fileName);
    void SetText(std::string_view text);

    int Count() const { return static_cast<int>(spans_.size()); }
    std::string_view View(int index) const
    {
        const TSpan& s = spans_[static_cast<std::size_t>(index)];
        return std::string_view(bytes_.data() + s.begin, s.length);
    }
    uint32_t Hash(int index) const { return hashes_[static_cast<std::size_t>(index)]; }

private:
    struct TSpan {
        uint32_t begin;
        uint32_t length;
    };
    void Split();

    std::vector<char, TDiffAllocator<char>> bytes_;
    std::vector<TSpan, TDiffAllocator<TSpan>> spans_;
    std::vector<uint32_t, TDiffAllocator<uint32_t>> hashes_;
};

using TDiffSequence = std::vector<int32_t, TDiffAllocator<int32_t>>;

// Fills both sides through their loaders, the right one on a thread of its own, then numbers
// both as one shared TDiffLineKeys would pair them (the two halves of the hash range on two
// threads). A loader's exception reaches the caller after both have ended.
using TDiffLoader = std::function<void(TDiffText& text)>;
void LoadDiffSides(TDiffText& left, TDiffText& right, const TDiffLoader& loadLeft, const TDiffLoader& loadRight,
                   TDiffSequence& a, TDiffSequence& b);
