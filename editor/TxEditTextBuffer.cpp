// Line list with per-line caches, its reader and buffered writer, and the undo lists.
#include "editor/TxEditTextBuffer.h"
#include "editor/TxEditMiscProcs.h"
#include "platform/FdCloser.h"
#include "platform/LargeBuffer.h"
#include "platform/ScopeGuard.h"
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <istream>
#include <new>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const char* kIndexError = "Invalid stringlist index %d";
const char* kCapacityError = "Stringlist capacity cannot be smaller than count";
// Counts and positions are 32-bit; a larger file would overflow them.
constexpr long long kMaxFileSize = INT_MAX;
// A decoded file is read in pieces of this size, each decoded at once.
constexpr std::size_t kReadPiece = std::size_t{1} << 18;
// Blocks from this size on are mapped, and lines from this length on move their pages out of
// the block at their first edit: a copy of a long line costs tens of milliseconds.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
// A line from this length on whose edit would move more than kPiecesMove bytes keeps its edits
// as runs instead, up to kMaxRuns runs and kMaxAdded added bytes. An edit walks the runs, and
// putting them in copies the line: keys scattered over a line of 50 MB cost a walk of a few
// microseconds each and that copy once in a thousand keys.
constexpr std::size_t kPiecesFrom = std::size_t{1} << 20;
constexpr std::size_t kPiecesMove = std::size_t{1} << 16;
constexpr std::size_t kMaxRuns = 2048;
constexpr std::size_t kMaxAdded = std::size_t{1} << 20;

// Runs f inside one update that is closed on every way out.
template <typename F>
void Updating(TStrings& list, F&& f)
{
    list.BeginUpdate();
    TScopeGuard end([&list] { list.EndUpdate(); });
    f();
}

std::string LoadName(const std::string& fileName)
{
    return fileName.empty() ? std::string("Datenstrom") : "\"" + fileName + "\"";
}

} // namespace

// ---- TTxEditStringRec ----

void TTxBlockRelease::operator()(char* p) const noexcept
{
    if (mapped > 0)
        UnmapPages(p, mapped);
    else
        delete[] p;
}

static_assert(sizeof(TTxEditStringRec) == 16, "a line record stays small for large files");

struct TTxEditStringRec::TNode {
    intptr_t range;
    TObject* obj;
    std::size_t length;
    // The bytes mapped for a node on pages of its own; 0 for one from the heap.
    std::size_t mapped;
    // Bytes after the header, and where the text starts in them: an edit in place gives room on
    // both sides, so that it moves the shorter side of the line.
    std::size_t capacity;
    std::size_t offset;
    // Edits waiting to be put into the bytes, or nil; length is then that of the bytes.
    TPieces* pieces;
    char* Bytes() { return reinterpret_cast<char*>(this + 1) + offset; }
};

// A long line edited far from both ends reads as runs of the node's bytes and of added ones, so
// that a key in its middle moves no megabytes. The runs go into the bytes when the whole text
// is read, or when they grow too many.
struct TTxEditStringRec::TPieces {
    struct Run {
        bool added;
        std::size_t at;
        std::size_t length;
    };
    std::vector<Run> runs;
    std::string added;
    std::size_t length = 0;
};

namespace {
constexpr unsigned kFlagBits = 3;
constexpr uint32_t kFlagMask = (1u << kFlagBits) - 1;
constexpr uint32_t kMaxCachedLength = UINT32_MAX >> kFlagBits;
// The ranges a record keeps without a node: -1 (unscanned) up to 2^32 - 2.
bool PlainRange(intptr_t r) { return r >= -1 && static_cast<long long>(r) < static_cast<long long>(UINT32_MAX); }
} // namespace

uint64_t TTxEditStringRec::NewNode(std::string_view text, intptr_t range, TObject* obj, std::size_t capacity)
{
    capacity = std::max(capacity, text.size());
    void* raw = ::operator new(sizeof(TNode) + capacity);
    TNode* n = static_cast<TNode*>(raw);
    n->range = range;
    n->obj = obj;
    n->length = text.size();
    n->capacity = capacity;
    n->offset = 0;
    n->mapped = 0;
    n->pieces = nullptr;
    if (!text.empty())
        std::memcpy(n->Bytes(), text.data(), text.size());
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(n));
}

TTxEditStringRec::TTxEditStringRec(const TTxEditStringRec& o) : word_(o.word_), range_(o.range_), cache_(o.cache_)
{
    if (o.IsNode()) {
        o.PutPieces();
        TNode* n = o.Node();
        word_ = NewNode(std::string_view(n->Bytes(), n->length), n->range, n->obj);
    }
}

TTxEditStringRec& TTxEditStringRec::operator=(const TTxEditStringRec& o)
{
    if (this != &o)
        *this = TTxEditStringRec(o);
    return *this;
}

TTxEditStringRec& TTxEditStringRec::operator=(TTxEditStringRec&& o) noexcept
{
    if (this != &o) {
        Release();
        word_ = o.word_;
        range_ = o.range_;
        cache_ = o.cache_;
        o.word_ = 0;
    }
    return *this;
}

uint64_t TTxEditStringRec::MovedNode(std::string_view text, intptr_t range, TObject* obj, std::size_t room)
{
    const std::size_t page = PageSize();
    const uintptr_t src = reinterpret_cast<uintptr_t>(text.data());
    // The text starts at the same place within a page as in the block, so whole pages move; a
    // long one at the same place within a huge page, so that the kernel moves the tables of
    // whole huge pages (a gigabyte moved page by page took a quarter of a second).
    const std::size_t align = text.size() >= 2 * kHugePageSize ? kHugePageSize : page;
    const std::size_t mapped = (sizeof(TNode) + room + align + text.size() + room + page - 1) / page * page;
    char* const raw = static_cast<char*>(MapPages(mapped));
    TNode* n = reinterpret_cast<TNode*>(raw);
    const uintptr_t base = reinterpret_cast<uintptr_t>(raw) + sizeof(TNode) + room;
    const uintptr_t at = base + ((src - base) & (align - 1));
    n->range = range;
    n->obj = obj;
    n->length = text.size();
    n->capacity = mapped - sizeof(TNode);
    n->offset = at - reinterpret_cast<uintptr_t>(n + 1);
    n->mapped = mapped;
    n->pieces = nullptr;
    char* const d = n->Bytes();
    const uintptr_t first = (src + page - 1) & ~uintptr_t{page - 1};
    const uintptr_t end = (src + text.size()) & ~uintptr_t{page - 1};
    if (end <= first) {
        std::memcpy(d, text.data(), text.size());
    } else {
        std::memcpy(d, text.data(), first - src);
        char* const to = d + (first - src);
        if (!MovePages(reinterpret_cast<char*>(first), to, end - first))
            std::memcpy(to, reinterpret_cast<const char*>(first), end - first);
        std::memcpy(d + (end - src), reinterpret_cast<const char*>(end), src + text.size() - end);
    }
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(n));
}

void TTxEditStringRec::Release()
{
    if (IsNode()) {
        TNode* n = Node();
        delete n->pieces;
        if (n->mapped > 0)
            UnmapPages(n, n->mapped);
        else
            ::operator delete(n);
    }
    word_ = 0;
}

TTxEditStringRec TTxEditStringRec::Slice(std::size_t offset, std::size_t length)
{
    TTxEditStringRec r;
    if (length > 0)
        r.word_ = (static_cast<uint64_t>(length) << 32) | (static_cast<uint64_t>(offset) << 1) | 1u;
    return r;
}

std::string_view TTxEditStringRec::Text(const char* block) const
{
    if (word_ & 1)
        return std::string_view(block + ((word_ & UINT32_MAX) >> 1), static_cast<std::size_t>(word_ >> 32));
    // Never a null pointer: callers copy from it.
    if (word_ == 0)
        return std::string_view("", 0);
    PutPieces();
    TNode* n = Node();
    return std::string_view(n->Bytes(), n->length);
}

std::size_t TTxEditStringRec::Length(const char* block) const
{
    if (IsNode() && Node()->pieces)
        return Node()->pieces->length;
    return Text(block).size();
}

std::string_view TTxEditStringRec::Part(const char* block, std::size_t from, std::size_t count,
                                        std::string& scratch) const
{
    if (!IsNode() || !Node()->pieces) {
        const std::string_view text = Text(block);
        from = std::min(from, text.size());
        return text.substr(from, count);
    }
    TNode* n = Node();
    const TPieces& p = *n->pieces;
    from = std::min(from, p.length);
    const std::size_t to = from + std::min(count, p.length - from);
    scratch.clear();
    scratch.reserve(to - from);
    std::size_t start = 0;
    for (const TPieces::Run& r : p.runs) {
        const std::size_t end = start + r.length;
        if (end > from && start < to) {
            const std::size_t a = std::max(from, start) - start;
            const std::size_t b = std::min(to, end) - start;
            const char* bytes = r.added ? p.added.data() : n->Bytes();
            scratch.append(bytes + r.at + a, b - a);
        }
        if (end >= to)
            break;
        start = end;
    }
    return scratch;
}

void TTxEditStringRec::SplicePieces(std::size_t pos, std::size_t count, std::string_view text, std::size_t dropAtEnd)
{
    TNode* n = Node();
    TPieces& p = *n->pieces;
    using Run = TPieces::Run;
    // The index of the run that starts at offset, splitting the one it falls in.
    auto cut = [&p](std::size_t offset) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < p.runs.size(); ++i) {
            Run& r = p.runs[i];
            if (start == offset)
                return i;
            if (offset < start + r.length) {
                const std::size_t head = offset - start;
                const Run tail{r.added, r.at + head, r.length - head};
                r.length = head;
                p.runs.insert(p.runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
                return i + 1;
            }
            start += r.length;
        }
        return p.runs.size();
    };
    pos = std::min(pos, p.length);
    count = std::min(count, p.length - pos);
    const std::size_t first = cut(pos);
    const std::size_t last = cut(pos + count);
    p.runs.erase(p.runs.begin() + static_cast<std::ptrdiff_t>(first), p.runs.begin() + static_cast<std::ptrdiff_t>(last));
    if (!text.empty()) {
        // Keys typed one after another extend one run.
        Run* before = first > 0 ? &p.runs[first - 1] : nullptr;
        if (before && before->added && before->at + before->length == p.added.size())
            before->length += text.size();
        else
            p.runs.insert(p.runs.begin() + static_cast<std::ptrdiff_t>(first), Run{true, p.added.size(), text.size()});
        p.added.append(text);
    }
    p.length = p.length - count + text.size();
    if (dropAtEnd > 0) {
        const std::size_t drop = std::min(dropAtEnd, p.length);
        const std::size_t from = cut(p.length - drop); // may grow the runs: before begin() is read
        p.runs.erase(p.runs.begin() + static_cast<std::ptrdiff_t>(from), p.runs.end());
        p.length -= drop;
    }
    // Runs that meet again in the same bytes are one (an edit that took nothing leaves a cut).
    std::size_t kept = 0;
    for (std::size_t i = 0; i < p.runs.size(); ++i) {
        Run& last = p.runs[kept > 0 ? kept - 1 : 0];
        const Run& r = p.runs[i];
        if (kept > 0 && last.added == r.added && last.at + last.length == r.at)
            last.length += r.length;
        else
            p.runs[kept++] = r;
    }
    p.runs.resize(kept);
    if (p.runs.size() > kMaxRuns || p.added.size() > kMaxAdded)
        PutPieces();
}

void TTxEditStringRec::PutPieces() const
{
    if (!IsNode() || !Node()->pieces)
        return;
    TNode* n = Node();
    std::unique_ptr<TPieces> p(n->pieces);
    n->pieces = nullptr;
    using Run = TPieces::Run;
    const std::vector<Run>& runs = p->runs;
    // One edit (the node's head, an added run, a later part of the node) goes in in place, as it
    // would have without the runs.
    std::size_t i = 0;
    std::size_t head = 0;
    if (i < runs.size() && !runs[i].added && runs[i].at == 0)
        head = runs[i++].length;
    std::string_view text;
    if (i < runs.size() && runs[i].added)
        text = std::string_view(p->added).substr(runs[i].at, runs[i].length), ++i;
    std::size_t tailAt = n->length;
    std::size_t tailEnd = n->length;
    if (i < runs.size() && !runs[i].added && runs[i].at >= head)
        tailAt = runs[i].at, tailEnd = runs[i].at + runs[i].length, ++i;
    auto* self = const_cast<TTxEditStringRec*>(this);
    if (i == runs.size()) {
        self->SpliceWhole(head, tailAt - head, text, n->length - tailEnd, nullptr);
        return;
    }
    const std::size_t length = p->length;
    if (n->capacity - n->offset >= length) {
        // In place, without new pages: the node's own runs keep their order, so each moves once,
        // those moving towards the start first from the front, then the others from the back, and
        // the added bytes go where they belong last.
        char* d = n->Bytes();
        std::vector<std::size_t> to(runs.size());
        for (std::size_t k = 0, at = 0; k < runs.size(); at += runs[k++].length)
            to[k] = at;
        for (std::size_t k = 0; k < runs.size(); ++k)
            if (!runs[k].added && to[k] <= runs[k].at)
                std::memmove(d + to[k], d + runs[k].at, runs[k].length);
        for (std::size_t k = runs.size(); k-- > 0;)
            if (!runs[k].added && to[k] > runs[k].at)
                std::memmove(d + to[k], d + runs[k].at, runs[k].length);
        for (std::size_t k = 0; k < runs.size(); ++k)
            if (runs[k].added)
                std::memcpy(d + to[k], p->added.data() + runs[k].at, runs[k].length);
        n->length = length;
        return;
    }
    const std::size_t room = std::max<std::size_t>(16, length / 16);
    const uint64_t fresh = NewNode(std::string_view(), n->range, n->obj, length + 2 * room);
    TNode* f = reinterpret_cast<TNode*>(static_cast<uintptr_t>(fresh));
    f->offset = room;
    char* d = f->Bytes();
    for (const Run& r : runs) {
        std::memcpy(d, (r.added ? p->added.data() : n->Bytes()) + r.at, r.length);
        d += r.length;
    }
    f->length = length;
    self->Release();
    word_ = fresh;
}

void TTxEditStringRec::Splice(std::size_t pos, std::size_t count, std::string_view text, std::size_t dropAtEnd,
                              const char* block, bool takePages)
{
    if (takePages && (word_ & 1) && (word_ >> 32) >= kMappedFrom) {
        // The slice becomes a node on the block's own pages, then is edited in place.
        const std::string_view whole = Text(block);
        const std::size_t room = std::max<std::size_t>(16, (whole.size() + text.size()) / 16);
        word_ = MovedNode(whole, Range(), nullptr, room);
    }
    if (IsNode()) {
        TNode* n = Node();
        const std::size_t size = n->pieces ? n->pieces->length : n->length;
        const std::size_t at = std::min(pos, size);
        const std::size_t tail = size - at - std::min(count, size - at);
        if (!n->pieces && size >= kPiecesFrom && std::min(at, tail) > kPiecesMove) {
            n->pieces = new TPieces;
            n->pieces->runs.push_back(TPieces::Run{false, 0, size});
            n->pieces->length = size;
        }
        if (n->pieces) {
            SplicePieces(pos, count, text, dropAtEnd);
            return;
        }
    }
    SpliceWhole(pos, count, text, dropAtEnd, block);
}

void TTxEditStringRec::SpliceWhole(std::size_t pos, std::size_t count, std::string_view text, std::size_t dropAtEnd,
                                   const char* block)
{
    const std::string_view old = Text(block);
    pos = std::min(pos, old.size());
    count = std::min(count, old.size() - pos);
    const std::size_t tail = old.size() - pos - count;
    const std::size_t length = old.size() - count + text.size();
    TNode* n = IsNode() ? Node() : nullptr;
    // The side before the edit moves when it is the shorter one and has room to move into.
    const bool moveHead = n && pos <= tail &&
                          (text.size() <= count || n->offset >= text.size() - count);
    if (moveHead) {
        char* d = n->Bytes();
        char* to = d + (static_cast<std::ptrdiff_t>(count) - static_cast<std::ptrdiff_t>(text.size()));
        std::memmove(to, d, pos);
        n->offset = static_cast<std::size_t>(to - reinterpret_cast<char*>(n + 1));
    } else if (n && n->capacity - n->offset >= length) {
        char* d = n->Bytes();
        std::memmove(d + pos + text.size(), d + pos + count, tail);
    } else {
        // A line edited in place is likely edited again: room for more keys on both sides, a
        // little for short lines and a sixteenth each for long ones.
        const std::size_t room = std::max<std::size_t>(16, length / 16);
        const uint64_t fresh = NewNode(std::string_view(), Range(), Obj(), length + 2 * room);
        TNode* f = reinterpret_cast<TNode*>(static_cast<uintptr_t>(fresh));
        f->offset = room;
        char* d = f->Bytes();
        std::memcpy(d, old.data(), pos);
        std::memcpy(d + pos + text.size(), old.data() + pos + count, tail);
        Release();
        word_ = fresh;
        n = f;
    }
    if (!text.empty())
        std::memcpy(n->Bytes() + pos, text.data(), text.size());
    n->length = length - std::min(dropAtEnd, length);
}

void TTxEditStringRec::SetText(std::string_view s)
{
    const intptr_t range = Range();
    TObject* obj = Obj();
    // An empty line needs no node unless it has something only a node can keep.
    const uint64_t fresh = s.empty() && obj == nullptr && PlainRange(range) ? 0 : NewNode(s, range, obj);
    Release();
    word_ = fresh;
    if (!IsNode())
        range_ = static_cast<uint32_t>(range + 1);
}

TObject* TTxEditStringRec::Obj() const { return IsNode() ? Node()->obj : nullptr; }

intptr_t TTxEditStringRec::Range() const
{
    return IsNode() ? Node()->range : static_cast<intptr_t>(static_cast<long long>(range_) - 1);
}

void TTxEditStringRec::MakeNode(const char* block)
{
    if (IsNode())
        return;
    const uint64_t fresh = NewNode(Text(block), Range(), nullptr);
    word_ = fresh;
}

void TTxEditStringRec::SetObj(TObject* obj, const char* block)
{
    if (!IsNode() && obj == nullptr)
        return;
    MakeNode(block);
    Node()->obj = obj;
}

void TTxEditStringRec::SetRange(intptr_t value, const char* block)
{
    if (!IsNode() && PlainRange(value)) {
        range_ = static_cast<uint32_t>(value + 1);
        return;
    }
    MakeNode(block);
    Node()->range = value;
}

void TTxEditStringRec::Detach(const char* block)
{
    if (word_ & 1)
        MakeNode(block);
}

int TTxEditStringRec::ExpandedLength(const char* block) const
{
    if (cache_ & (1u << lifLengthUnknown))
        return -1;
    if (cache_ & (1u << lifHasNoTabs))
        return static_cast<int>(std::min<std::size_t>(Length(block), INT_MAX));
    return static_cast<int>(cache_ >> kFlagBits);
}

TLineInfoFlags TTxEditStringRec::Flags() const { return TLineInfoFlags::FromBits(static_cast<uint8_t>(cache_ & kFlagMask)); }

void TTxEditStringRec::SetCache(int expandedLength, TLineInfoFlags flags) const
{
    uint32_t bits = flags.Bits();
    if (flags.Contains(lifHasNoTabs) && !flags.Contains(lifLengthUnknown))
        expandedLength = 0; // the text's length
    else if (expandedLength < 0 || static_cast<uint32_t>(expandedLength) > kMaxCachedLength) {
        bits |= 1u << lifLengthUnknown;
        expandedLength = 0;
    }
    cache_ = (static_cast<uint32_t>(expandedLength) << kFlagBits) | bits;
}

namespace {
// Not zeroed: the read fills it.
TTxTextBlock NewBlock(std::size_t size)
{
    if (size >= kMappedFrom)
        return TTxTextBlock(static_cast<char*>(MapPages(size)), TTxBlockRelease{size});
    return TTxTextBlock(new char[std::max<std::size_t>(size, 1)]);
}

TTxEditStringRec Owned(std::string_view s)
{
    TTxEditStringRec r;
    r.SetText(s);
    return r;
}

// The display length of a line with tabs after count bytes at pos became text, from its length
// before; -1 when that cannot be told without measuring. Only the stretch from the last tab before
// the edit to the first after it is read: past a tab every column moves by the same multiple of
// the tab width, so a key on a long line with tabs is not a count of all its columns.
long long LengthAfterSplice(std::string_view old, long long oldLength, int tabWidth, std::size_t pos,
                            std::size_t count, std::string_view text)
{
    if (tabWidth < 1 || oldLength < 0 || pos + count > old.size() ||
        old.substr(pos, count).find('\t') != std::string_view::npos)
        return -1;
    const std::string_view after = old.substr(pos + count);
    const std::size_t nextTab = after.find('\t');
    // Without a tab after it or in it, an edit moves the rest by its own size: typing at the end
    // of a long line is not a search back through it.
    if (nextTab == std::string_view::npos && text.find('\t') == std::string_view::npos)
        return oldLength + static_cast<long long>(text.size()) - static_cast<long long>(count);
    // A tab ends on a multiple of the width: the columns from there are known modulo it.
    const void* lastTab = pos > 0 ? memrchr(old.data(), '\t', pos) : nullptr;
    const long long col = static_cast<long long>(
        lastTab ? pos - static_cast<std::size_t>(static_cast<const char*>(lastTab) - old.data()) - 1 : pos);
    const long long plain = static_cast<long long>(nextTab == std::string_view::npos ? after.size() : nextTab);
    const long long before = col + static_cast<long long>(count) + plain;
    const long long now = ColumnAfter(text, col, tabWidth) + plain;
    if (nextTab == std::string_view::npos)
        return oldLength + now - before;
    return oldLength + (now / tabWidth - before / tabWidth) * tabWidth;
}
} // namespace

// ---- TTxLineArray ----

namespace {
// Grown by a quarter, so that records added one after another are not copied each time.
int GrownCapacity(int capacity, int needed) { return std::max(needed, capacity + (capacity <= 64 ? 16 : capacity / 4)); }
} // namespace

void TTxLineArray::MoveGap(int index)
{
    const int gap = GapLength();
    if (gap == 0) {
        gapStart_ = index;
        return;
    }
    auto at = [this](int slot) { return slots_.begin() + slot; };
    auto end = [this](int slot) { return ends_.begin() + slot; };
    if (index < gapStart_) {
        std::move_backward(at(index), at(gapStart_), at(gapStart_ + gap));
        if (!ends_.empty())
            std::move_backward(end(index), end(gapStart_), end(gapStart_ + gap));
    } else if (index > gapStart_) {
        std::move(at(gapStart_ + gap), at(index + gap), at(gapStart_));
        if (!ends_.empty())
            std::move(end(gapStart_ + gap), end(index + gap), end(gapStart_));
    }
    gapStart_ = index;
}

void TTxLineArray::SetEnd(int i, TTxLineEnd end)
{
    if (ends_.empty()) {
        if (end == leFormat)
            return;
        ends_.assign(slots_.size(), leFormat);
    }
    ends_[Slot(i)] = end;
}

void TTxLineArray::Open(int index, int count)
{
    if (count <= 0)
        return;
    if (GapLength() < count)
        Reallocate(GrownCapacity(Capacity(), size_ + count));
    MoveGap(index);
    for (int i = 0; i < count; ++i)
        slots_[static_cast<std::size_t>(index + i)] = TTxEditStringRec();
    if (!ends_.empty())
        std::fill_n(ends_.begin() + index, count, uint8_t{leFormat});
    gapStart_ += count;
    size_ += count;
}

void TTxLineArray::Erase(int index, int count)
{
    if (count <= 0)
        return;
    MoveGap(index);
    // The erased records join the gap, emptied so that their nodes go now.
    const std::size_t first = static_cast<std::size_t>(index + GapLength());
    for (int i = 0; i < count; ++i)
        slots_[first + static_cast<std::size_t>(i)] = TTxEditStringRec();
    size_ -= count;
}

void TTxLineArray::Reallocate(int capacity)
{
    std::vector<TTxEditStringRec> fresh;
    fresh.reserve(static_cast<std::size_t>(std::max(capacity, size_)));
    const auto gapEnd = slots_.begin() + gapStart_ + GapLength();
    fresh.insert(fresh.end(), std::make_move_iterator(slots_.begin()), std::make_move_iterator(slots_.begin() + gapStart_));
    fresh.insert(fresh.end(), std::make_move_iterator(gapEnd), std::make_move_iterator(slots_.end()));
    fresh.resize(fresh.capacity());
    if (!ends_.empty()) {
        std::vector<uint8_t> ends(fresh.size(), leFormat);
        std::copy(ends_.begin(), ends_.begin() + gapStart_, ends.begin());
        std::copy(ends_.begin() + gapStart_ + GapLength(), ends_.end(), ends.begin() + gapStart_);
        ends_.swap(ends);
    }
    slots_.swap(fresh);
    gapStart_ = size_;
}

void TTxLineArray::Clear()
{
    std::vector<TTxEditStringRec>().swap(slots_);
    ClearEnds();
    gapStart_ = 0;
    size_ = 0;
}

// ---- TTxEditStringList ----

TTxEditStringList::TTxEditStringList() : expander_(SelectTabExpander(tabWidth_)) {}

TTxEditStringList::~TTxEditStringList()
{
    OnChange = nullptr;
    OnChanging = nullptr;
}

void TTxEditStringList::CheckIndex(int index, int last) const
{
    if (index < 0 || index > last)
        throw ETxEditStringList(Format(kIndexError, index));
}

void TTxEditStringList::Fire(const TStringListChangeEvent& event, int index, int count)
{
    if (event)
        event(this, index, count);
}

void TTxEditStringList::SetUpdateState(bool updating)
{
    const TNotifyEvent& e = updating ? OnChanging : OnChange;
    if (e)
        e(this);
}

void TTxEditStringList::SetCapacity(int value)
{
    if (value < lines_.Size())
        throw ETxEditStringList(kCapacityError);
    if (value != Capacity())
        lines_.Reallocate(value);
}

void TTxEditStringList::InsertRecord(int index, TTxEditStringRec&& rec)
{
    lines_.Open(index, 1);
    lines_[index] = std::move(rec);
    if (longestIndex_ >= index)
        ++longestIndex_;
    if (longestIndex_ >= 0 && TabExpandedLength(index) > TabExpandedLength(longestIndex_))
        longestIndex_ = index;
    Fire(OnLinesInserted, index, 1);
}

std::string TTxEditStringList::Get(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return std::string();
    return std::string(TextOf(index));
}

std::string_view TTxEditStringList::View(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return std::string_view();
    return TextOf(index);
}

std::size_t TTxEditStringList::LineLength(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return 0;
    return lines_[index].Length(block_.get());
}

std::string_view TTxEditStringList::LinePart(int index, std::size_t from, std::size_t count, std::string& scratch) const
{
    if (index < 0 || index >= lines_.Size())
        return std::string_view();
    return lines_[index].Part(block_.get(), from, count, scratch);
}

TObject* TTxEditStringList::GetObject(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return nullptr;
    return lines_[index].Obj();
}

intptr_t TTxEditStringList::LineRange(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return 0;
    return lines_[index].Range();
}

void TTxEditStringList::Put(int index, const std::string& s)
{
    if (index == lines_.Size()) {
        Add(s);
        return;
    }
    CheckIndex(index, lines_.Size() - 1);
    Updating(*this, [&] {
        const int before = lines_[index].ExpandedLength(block_.get()); // -1 while unknown
        auto& rec = lines_[index];
        rec.SetCache(-1, TLineInfoFlags{lifLengthUnknown});
        rec.SetText(s);
        FollowLongestAfterChange(index, before);
        Fire(OnLinesReplaced, index, 1);
    });
}

void TTxEditStringList::PutPart(int index, std::size_t pos, std::size_t count, std::string_view text,
                                std::size_t dropAtEnd)
{
    CheckIndex(index, lines_.Size() - 1);
    Updating(*this, [&] {
        const int before = lines_[index].ExpandedLength(block_.get()); // -1 while unknown
        auto& rec = lines_[index];
        // A line known to be free of tabs stays so when no tab comes in: its length needs no
        // measuring, which on a long line would cost a pass over it per key.
        const TLineInfoFlags flags = rec.Flags();
        const bool noTabs = flags.Contains(lifHasNoTabs) && !flags.Contains(lifLengthUnknown) &&
                            text.find('\t') == std::string_view::npos && tabWidth_ > 0;
        // One with tabs keeps them when none goes; its length follows from the edit's stretch.
        const long long tabbed = flags.Contains(lifHasTabs) && before >= 0 && dropAtEnd == 0
            ? LengthAfterSplice(TextOf(index), before, tabWidth_, pos, count, text)
            : -1;
        rec.Splice(pos, count, text, dropAtEnd, block_.get(), BlockPagesFree());
        const std::size_t size = rec.Length(block_.get());
        if (noTabs)
            rec.SetCache(0, TLineInfoFlags{lifHasNoTabs});
        else if (tabbed >= 0 && tabbed <= INT_MAX)
            rec.SetCache(static_cast<int>(tabbed), TLineInfoFlags{lifHasTabs});
        else
            rec.SetCache(-1, TLineInfoFlags{lifLengthUnknown});
        FollowLongestAfterChange(index, before);
        // Bytes cut at the end changed there too.
        partFrom_ = dropAtEnd > 0 ? std::min(pos, size) : pos;
        partTo_ = dropAtEnd > 0 ? size : std::min(pos + text.size(), size);
        partIndex_ = index;
        TScopeGuard reported([this] { partIndex_ = -1; });
        Fire(OnLinesReplaced, index, 1);
    });
}

void TTxEditStringList::PutObject(int index, TObject* obj)
{
    CheckIndex(index, lines_.Size() - 1);
    Updating(*this, [&] { lines_[index].SetObj(obj, block_.get()); });
}

void TTxEditStringList::SetLineRange(int index, intptr_t range)
{
    CheckIndex(index, lines_.Size() - 1);
    Updating(*this, [&] { lines_[index].SetRange(range, block_.get()); });
}

void TTxEditStringList::CacheLineRange(int index, intptr_t range)
{
    CheckIndex(index, lines_.Size() - 1);
    lines_[index].SetRange(range, block_.get());
}

int TTxEditStringList::Add(const std::string& s)
{
    Updating(*this, [&] { InsertRecord(lines_.Size(), Owned(s)); });
    return lines_.Size() - 1;
}

void TTxEditStringList::Insert(int index, const std::string& s)
{
    CheckIndex(index, lines_.Size());
    Updating(*this, [&] { InsertRecord(index, Owned(s)); });
}

void TTxEditStringList::Delete(int index)
{
    CheckIndex(index, lines_.Size() - 1);
    Updating(*this, [&] {
        lines_.Erase(index, 1);
        LinesGone(index, 1);
        Fire(OnLinesDeleted, index, 1);
    });
}

void TTxEditStringList::RemoveLines(int index, int count)
{
    if (count <= 0)
        return;
    CheckIndex(index, lines_.Size() - 1);
    count = std::min(count, lines_.Size() - index);
    Updating(*this, [&] {
        lines_.Erase(index, count);
        LinesGone(index, count);
    });
    Fire(OnLinesDeleted, index, count);
}

void TTxEditStringList::InsertEmptyLines(int index, int count)
{
    CheckIndex(index, lines_.Size());
    if (count <= 0)
        return;
    Updating(*this, [&] {
        lines_.Open(index, count);
        // Empty lines are never the longest: the longest line is followed, not measured again.
        if (longestIndex_ >= index)
            longestIndex_ += count;
        Fire(OnLinesInserted, index, count);
    });
}

void TTxEditStringList::InsertTexts(int index, const std::vector<std::string>& texts)
{
    CheckIndex(index, lines_.Size());
    const int count = static_cast<int>(texts.size());
    if (count == 0)
        return;
    Updating(*this, [&] {
        lines_.Open(index, count);
        if (longestIndex_ >= index)
            longestIndex_ += count;
        // The longest line is followed, at the cost of the new lines only: a long line broken
        // into many would else be measured again with every line of the text.
        for (int i = 0; i < count; ++i) {
            lines_[index + i].SetText(texts[static_cast<std::size_t>(i)]);
            if (longestIndex_ >= 0 && TabExpandedLength(index + i) > TabExpandedLength(longestIndex_))
                longestIndex_ = index + i;
        }
        // One notice for the block, with every text in place.
        Fire(OnLinesInserted, index, count);
    });
}

void TTxEditStringList::AddStrings(const TStrings& other)
{
    const int n = other.Count();
    if (n == 0)
        return;
    longestIndex_ = -1;
    Updating(*this, [&] {
        const int first = lines_.Size();
        if (first + n > Capacity())
            lines_.Reallocate((first + n + 15) / 16 * 16);
        lines_.Open(first, n);
        for (int i = 0; i < n; ++i) {
            TTxEditStringRec& rec = lines_[first + i];
            rec.SetText(other.Get(i));
            rec.SetObj(other.GetObject(i), nullptr);
        }
        Fire(OnLinesInserted, first, n);
    });
}

void TTxEditStringList::Exchange(int i, int j)
{
    CheckIndex(i, lines_.Size() - 1);
    CheckIndex(j, lines_.Size() - 1);
    Updating(*this, [&] {
        std::swap(lines_[i], lines_[j]);
        const TTxLineEnd end = lines_.End(i);
        lines_.SetEnd(i, lines_.End(j));
        lines_.SetEnd(j, end);
        if (longestIndex_ == i)
            longestIndex_ = j;
        else if (longestIndex_ == j)
            longestIndex_ = i;
    });
}

void TTxEditStringList::Clear()
{
    if (lines_.Size() > 0) {
        Updating(*this, [&] {
            lines_.Clear();
            block_.reset();
            if (OnCleared)
                OnCleared(this);
        });
    }
    longestIndex_ = -1;
}

std::string TTxEditStringList::Join(std::string_view separator) const
{
    if (lines_.Size() == 0)
        return std::string();
    std::size_t size = separator.size() * static_cast<std::size_t>(lines_.Size() - 1);
    for (int i = 0; i < lines_.Size(); ++i)
        size += TextOf(i).size();
    std::string t;
    t.reserve(size);
    for (int i = 0; i < lines_.Size(); ++i) {
        if (i > 0)
            t += separator;
        t += TextOf(i);
    }
    return t;
}

std::string TTxEditStringList::Text() const { return Join("\r\n"); }

void TTxEditStringList::SetText(std::string_view text)
{
    Updating(*this, [&] {
        Clear();
        TTxTextBlock block = NewBlock(text.size());
        std::memcpy(block.get(), text.data(), text.size());
        bool sawCr = false, sawLf = false;
        ReadLines(std::move(block), text.size(), sawCr, sawLf, false);
    });
}

void TTxEditStringList::ReadLines(TTxTextBlock block, std::size_t size, bool& sawCr, bool& sawLf, bool ownEnds)
{
    if (size == 0)
        return;
    const char* p = block.get();
    // Slices point into one block: lines read before keep copies of their own.
    if (block_) {
        lines_.ForEach([this](TTxEditStringRec& r) { r.Detach(block_.get()); });
    }
    block_ = std::move(block);
    blockSize_ = size;
    // Counted first, so the records are allocated once at their final size.
    int lines = 0;
    unsigned kinds = 0;
    bool cr = false, lf = false;
    SplitTextLines(p, size, cr, lf, [&](const char*, std::size_t, TTxLineEnd end) {
        ++lines;
        kinds |= 1u << end;
    });
    if (lines_.Size() + lines > Capacity())
        lines_.Reallocate(lines_.Size() + lines);
    auto slice = [&](const char* b, std::size_t n) {
        InsertRecord(lines_.Size(), TTxEditStringRec::Slice(static_cast<std::size_t>(b - p), n));
    };
    // Only a text with more than one kind of break keeps a break per line; it reads as CR LF,
    // so the lines that end so follow the format.
    kinds &= ~(1u << leFormat);
    if (!ownEnds || (kinds & (kinds - 1)) == 0) {
        SplitTextLines(p, size, sawCr, sawLf, slice);
        return;
    }
    SplitTextLines(p, size, sawCr, sawLf, [&](const char* b, std::size_t n, TTxLineEnd end) {
        slice(b, n);
        if (end != leCrLf)
            lines_.SetEnd(lines_.Size() - 1, end);
    });
}

void TTxEditStringList::TakeLines(TTxEditStringList& other)
{
    Updating(*this, [&] {
        Clear();
        std::swap(lines_, other.lines_);
        other.lines_.Clear();
        block_ = std::move(other.block_);
        blockSize_ = std::exchange(other.blockSize_, 0);
        format_ = other.format_;
        longestIndex_ = -1;
        other.longestIndex_ = -1;
        // Lengths measured with another tab width are measured again.
        if (other.tabWidth_ != tabWidth_)
            lines_.ForEach([](TTxEditStringRec& r) { r.SetCache(-1, TLineInfoFlags{lifLengthUnknown}); });
        if (lines_.Size() > 0)
            Fire(OnLinesInserted, 0, lines_.Size());
    });
}

bool TTxEditStringList::BlockPagesFree() const
{
    const TTxBlockRelease* release = block_ ? std::get_deleter<TTxBlockRelease>(block_) : nullptr;
    return release && release->mapped > 0 && block_.use_count() == 1;
}

void TTxEditStringList::LinesGone(int index, int count)
{
    if (longestIndex_ >= index + count)
        longestIndex_ -= count;
    else if (longestIndex_ >= index)
        longestIndex_ = -1;
    if (lines_.Size() == 0)
        block_.reset();
}

// ---- Tabs and lengths ----

void TTxEditStringList::SetTabWidth(int value)
{
    if (value == tabWidth_)
        return;
    tabWidth_ = value;
    expander_ = SelectTabExpander(value);
    longestIndex_ = -1;
    lines_.ForEach([](TTxEditStringRec& r) { r.SetCache(-1, r.Flags().Exclude(lifHasNoTabs).Include(lifLengthUnknown)); });
}

std::string TTxEditStringList::ExpandLine(int index) const
{
    const auto& rec = lines_[index];
    const std::string_view text = TextOf(index);
    if (text.empty()) {
        rec.SetCache(0, TLineInfoFlags{lifHasNoTabs});
        return std::string();
    }
    bool hasTabs;
    std::string r = expander_(text, tabWidth_, hasTabs);
    rec.SetCache(static_cast<int>(r.size()), TLineInfoFlags{hasTabs ? lifHasTabs : lifHasNoTabs});
    return r;
}

std::string TTxEditStringList::TabExpandedText(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return std::string();
    const auto& rec = lines_[index];
    if (rec.Flags().Contains(lifHasNoTabs))
        return std::string(TextOf(index));
    return ExpandLine(index);
}

std::string_view TTxEditStringList::TabExpandedView(int index, std::string& scratch) const
{
    if (index < 0 || index >= lines_.Size())
        return std::string_view();
    TabExpandedLength(index); // learns cheaply whether the line has tabs
    if (lines_[index].Flags().Contains(lifHasNoTabs))
        return TextOf(index);
    scratch = ExpandLine(index);
    return scratch;
}

int TTxEditStringList::TabExpandedLength(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return 0;
    const auto& rec = lines_[index];
    const int cached = rec.ExpandedLength(block_.get());
    if (cached >= 0)
        return cached;
    // A line without tabs needs no expanded copy to know its length.
    const std::string_view text = TextOf(index);
    int before;
    if (!FindFirstTab(text, before) && tabWidth_ > 0) {
        rec.SetCache(0, TLineInfoFlags{lifHasNoTabs});
        return static_cast<int>(text.size());
    }
    // Counted, not expanded: an edit of a long line with tabs asks this once per key.
    const int length = ExpandedLength(text, tabWidth_);
    rec.SetCache(length, TLineInfoFlags{before < static_cast<int>(text.size()) ? lifHasTabs : lifHasNoTabs});
    return length;
}

bool TTxEditStringList::LineHasTabs(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return false;
    // A tab stays known through a new tab width, and a line beyond the length cache keeps its flag.
    const TLineInfoFlags flags = lines_[index].Flags();
    if (flags.Contains(lifHasTabs) || !flags.Contains(lifLengthUnknown))
        return flags.Contains(lifHasTabs);
    int before;
    if (FindFirstTab(TextOf(index), before))
        return true;
    TabExpandedLength(index); // keeps it known that there is none
    return false;
}

void TTxEditStringList::FollowLongestAfterChange(int index, int lengthBefore)
{
    // The longest line stays known where that needs no pass over every line: the scroll range
    // asks for it after each key. Only a longest line that got shorter must be looked for again.
    if (longestIndex_ < 0)
        return;
    const int length = TabExpandedLength(index);
    if (longestIndex_ == index) {
        if (lengthBefore < 0 || length < lengthBefore)
            longestIndex_ = -1;
    } else if (length > TabExpandedLength(longestIndex_)) {
        longestIndex_ = index;
    }
}

int TTxEditStringList::LongestLineLength() const
{
    if (lines_.Size() == 0)
        return 0;
    if (longestIndex_ < 0) {
        int best = -1;
        for (int i = 0; i < lines_.Size(); ++i) {
            int len = TabExpandedLength(i);
            if (len > best) {
                best = len;
                longestIndex_ = i;
            }
        }
    }
    return TabExpandedLength(longestIndex_);
}

// ---- Files and streams ----

namespace {

// Pipes, sockets and devices would block the load or never end, a folder holds no text.
void RequireRegularFile(const struct stat& st, const std::string& fileName)
{
    if (S_ISDIR(st.st_mode))
        throw EFileError(Format("\"%s\" ist ein Ordner und keine Datei", fileName.c_str()));
    if (!S_ISREG(st.st_mode))
        throw EFileError(Format("\"%s\" ist keine reguläre Datei und kann nicht geladen werden", fileName.c_str()));
}

} // namespace

void TTxEditStringList::LoadFromFile(const std::string& fileName) { LoadFromFile(fileName, nullptr); }

void TTxEditStringList::LoadFromFile(const std::string& fileName, const TTxFileDecoder& decode,
                                     const TTxLoadProgress& progress)
{
    const std::string cantOpen = Format("Datei \"%s\" kann nicht geöffnet werden", fileName.c_str());
    // Checked before opening, so that not even the open touches a device; links are followed.
    struct stat st;
    if (stat(fileName.c_str(), &st) != 0)
        throw EFileError(cantOpen);
    RequireRegularFile(st, fileName);
    // Not blocking, and checked again: the name may have been replaced in between.
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EFileError(cantOpen);
    const TFdCloser closer(fd);
    if (fstat(fd, &st) != 0)
        throw EFileError(Format("Fehler beim Lesen von %s", LoadName(fileName).c_str()));
    RequireRegularFile(st, fileName);
    LoadBytes(static_cast<long long>(st.st_size), fileName, [fd](char* p, std::size_t n) {
        while (n > 0) {
            const ssize_t got = read(fd, p, n);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            p += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }, decode, progress);
}

void TTxEditStringList::LoadFromStream(std::istream& stream) { LoadStream(stream, std::string()); }

void TTxEditStringList::LoadStream(std::istream& stream, const std::string& name)
{
    stream.seekg(0, std::ios::end);
    const long long size = static_cast<long long>(stream.tellg());
    if (size < 0 || !stream.seekg(0, std::ios::beg))
        throw EFileError(Format("Fehler beim Lesen von %s", LoadName(name).c_str()));
    LoadBytes(size, name, [&stream](char* p, std::size_t n) {
        stream.read(p, static_cast<std::streamsize>(n));
        return !stream.bad() && stream.gcount() == static_cast<std::streamsize>(n);
    });
}

void TTxEditStringList::LoadBytes(long long size, const std::string& name,
                                  const std::function<bool(char*, std::size_t)>& readAll,
                                  const TTxFileDecoder& decode, const TTxLoadProgress& progress)
{
    if (size > kMaxFileSize)
        throw EFileError(Format("%s ist zu groß (%lld Bytes): es können nur Dateien bis 2 GiB geladen werden",
                                LoadName(name).c_str(), size));
    bool sawCr = false, sawLf = false;
    Updating(*this, [&] {
        // One read of the whole file; the lines point into this block.
        TTxTextBlock block;
        try {
            block = NewBlock(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            throw EFileError(Format("Nicht genug Speicher, um %s zu laden", LoadName(name).c_str()));
        }
        // A decoded file is read in pieces, each decoded while it is still in the cache and
        // the next read where the decoder wants it: the bytes come from memory once. Between
        // pieces the caller hears how far the load is.
        const std::size_t total = static_cast<std::size_t>(size);
        std::size_t done = 0;
        std::size_t at = 0;
        do {
            const std::size_t piece = decode || progress ? std::min(kReadPiece, total - done) : total;
            if (!readAll(block.get() + at, piece))
                throw EFileError(Format("Fehler beim Lesen von %s", LoadName(name).c_str()));
            done += piece;
            at += piece;
            if (decode && done < total)
                at = decode(block.get(), at, false);
            if (progress && !progress(done, total))
                throw ETxLoadCancelled(Format("Das Laden von %s wurde abgebrochen", LoadName(name).c_str()));
        } while (done < total);
        const std::size_t used = decode ? std::min(decode(block.get(), at, true), total) : total;
        Clear();
        ReadLines(std::move(block), used, sawCr, sawLf, true);
    });
    if (sawCr && !sawLf)
        format_ = lefCr;
    else if (sawLf && !sawCr)
        format_ = lefLf;
    else
        format_ = lefCrLf;
}

namespace {

std::size_t TerminatorLength(TLineEndingFormat f) { return f == lefCrLf ? 2 : 1; }

const char* Terminator(TLineEndingFormat f) { return f == lefCrLf ? "\r\n" : (f == lefLf ? "\n" : "\r"); }

} // namespace

void TTxEditStringList::SetLineEndingFormat(TLineEndingFormat value)
{
    format_ = value;
    lines_.ClearEnds();
}

TTxLineEnd TTxEditStringList::LineEnd(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return leFormat;
    return lines_.End(index);
}

namespace {
TTxLineEnd EndOfFormat(TLineEndingFormat f) { return f == lefCrLf ? leCrLf : (f == lefLf ? leLf : leCr); }
} // namespace

void TTxEditStringList::SetLineEnd(int index, TTxLineEnd end)
{
    if (index < 0 || index >= lines_.Size())
        return;
    lines_.SetEnd(index, end == EndOfFormat(format_) ? leFormat : end);
}

std::string_view TTxEditStringList::LineBreak(int index) const
{
    switch (LineEnd(index)) {
    case leCrLf: return "\r\n";
    case leLf: return "\n";
    case leCr: return "\r";
    case leFormat: break;
    }
    return std::string_view(Terminator(format_), TerminatorLength(format_));
}

void TTxEditStringList::SplitLineEnd(int index)
{
    if (!lines_.HasEnds())
        return;
    SetLineEnd(index + 1, LineEnd(index));
    SetLineEnd(index, leFormat);
}

void TTxEditStringList::JoinLineEnd(int index, int last)
{
    if (lines_.HasEnds() && last != index)
        SetLineEnd(index, LineEnd(last));
}

std::string_view TTxEditStringList::RecordedBreak(int index) const
{
    switch (LineEnd(index)) {
    case leLf: return "\n";
    case leCr: return "\r\r";
    default: return "\r\n";
    }
}

void TTxEditStringList::SaveToStream(std::ostream& stream) const
{
    if (lines_.HasEnds()) {
        std::string bytes;
        for (int i = 0; i < lines_.Size(); ++i) {
            bytes += TextOf(i);
            if (i < lines_.Size() - 1)
                bytes += LineBreak(i);
        }
        if (!stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            throw EFileError("Fehler beim Schreiben in den Datenstrom");
        return;
    }
    const std::string bytes = Join(std::string_view(Terminator(format_), TerminatorLength(format_)));
    if (!stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw EFileError("Fehler beim Schreiben in den Datenstrom");
}

void TTxEditStringList::SaveToFile(const std::string& fileName) const { SaveToFile(fileName, nullptr, {}); }

void TTxEditStringList::SaveToFile(const std::string& fileName, const TTxFileEncoder& encode,
                                   std::string_view head) const
{
    TAtomicFile file(fileName);
    file.Write(head);
    {
        TTxEditFileWriter writer(file, format_, encode ? &encode : nullptr);
        const bool ownEnds = lines_.HasEnds();
        for (int i = 0; i < lines_.Size(); ++i) {
            std::string_view text = TextOf(i);
            if (i == lines_.Size() - 1)
                writer.Write(text);
            else if (ownEnds)
                writer.WriteLine(text, LineBreak(i));
            else
                writer.WriteLine(text);
        }
        writer.Flush();
    }
    file.Commit();
}

// ---- TTxEditFiler, TTxEditFileWriter ----

TTxEditFiler::TTxEditFiler(TAtomicFile& file, TLineEndingFormat format, const TTxFileEncoder* encode)
    : buffer_(16384), format_(format), file_(file), encode_(encode)
{
}

TTxEditFiler::~TTxEditFiler() = default;

void TTxEditFiler::Flush()
{
    if (bufferPos_ > 0 && encode_) {
        encoded_.clear();
        (*encode_)(std::string_view(buffer_.data(), bufferPos_), encoded_);
        file_.Write(encoded_);
    } else if (bufferPos_ > 0) {
        file_.Write(buffer_.data(), bufferPos_);
    }
    bufferPos_ = 0;
}

void TTxEditFileWriter::Reserve(std::size_t n)
{
    if (bufferPos_ + n <= buffer_.size())
        return;
    Flush();
    if (n > buffer_.size())
        buffer_.resize(n);
}

void TTxEditFileWriter::Write(std::string_view s)
{
    Reserve(s.size());
    std::memcpy(buffer_.data() + bufferPos_, s.data(), s.size());
    bufferPos_ += s.size();
}

void TTxEditFileWriter::WriteLine(std::string_view s)
{
    WriteLine(s, std::string_view(Terminator(format_), TerminatorLength(format_)));
}

void TTxEditFileWriter::WriteLine(std::string_view s, std::string_view terminator)
{
    Reserve(s.size() + terminator.size());
    std::memcpy(buffer_.data() + bufferPos_, s.data(), s.size());
    std::memcpy(buffer_.data() + bufferPos_ + s.size(), terminator.data(), terminator.size());
    bufferPos_ += s.size() + terminator.size();
}

// ---- TTxEditUndoList ----

namespace {
constexpr uint32_t kNoChange = 0xFFFFFFFFu;
constexpr uint64_t kUnreachable = UINT64_MAX;
} // namespace

void TTxEditUndoList::AdvanceChangeNumber()
{
    // 0 means "no number" and 0xFFFFFFFF "no reachable saved state": neither is handed out.
    if (++nextChangeNumber_ == 0 || nextChangeNumber_ == kNoChange)
        nextChangeNumber_ = 1;
}

void TTxEditUndoList::SetNextChangeNumberForTest(uint32_t value)
{
    nextChangeNumber_ = (value == 0 || value == kNoChange) ? 1 : value;
}

void TTxEditUndoList::AddChange(TTxUndoReason reason, const TBufferCoord& start, TTxSelectionMode selectionMode,
                                std::string text, const TBufferCoord& end)
{
    if (lockCount_ > 0)
        return;
    auto item = std::make_unique<TTxEditUndoItem>();
    item->Reason = reason;
    item->SelectionMode = selectionMode;
    item->StartPos = start;
    item->EndPos = end;
    item->Text = std::move(text);
    if (blockChangeNumber_ != 0) {
        item->ChangeNumber = blockChangeNumber_;
    } else {
        item->ChangeNumber = nextChangeNumber_;
        if (blockCount_ == 0)
            AdvanceChangeNumber();
    }
    PushItem(std::move(item));
}

void TTxEditUndoList::BeginBlock()
{
    ++blockCount_;
    blockChangeNumber_ = nextChangeNumber_;
}

void TTxEditUndoList::EndBlock()
{
    if (blockCount_ == 0)
        return;
    if (--blockCount_ > 0)
        return;
    const uint32_t closed = blockChangeNumber_;
    blockChangeNumber_ = 0;
    AdvanceChangeNumber();
    if (!items_.empty() && items_.back()->ChangeNumber == closed && OnAddedUndo)
        OnAddedUndo(this);
}

void TTxEditUndoList::PushItem(std::unique_ptr<TTxEditUndoItem> item)
{
    if (!item)
        return;
    // A group break only separates steps: it is none of its own, nor counts for the limit.
    const bool notify = item->Reason != urGroupBreak;
    if (notify && (items_.empty() || items_.back()->ChangeNumber != item->ChangeNumber))
        ++stepCount_;
    items_.push_back(std::move(item));
    EnsureMaxEntries();
    if (notify && OnAddedUndo)
        OnAddedUndo(this);
}

std::unique_ptr<TTxEditUndoItem> TTxEditUndoList::PopItem()
{
    if (items_.empty())
        return nullptr;
    auto item = std::move(items_.back());
    items_.pop_back();
    if (item->Reason != urGroupBreak && (items_.empty() || items_.back()->ChangeNumber != item->ChangeNumber))
        --stepCount_;
    return item;
}

TTxEditUndoItem* TTxEditUndoList::PeekItem() const { return items_.empty() ? nullptr : items_.back().get(); }

const TTxEditUndoItem* TTxEditUndoList::ItemBelowTop(int n) const
{
    if (n < 0 || static_cast<std::size_t>(n) >= items_.size())
        return nullptr;
    return items_[items_.size() - 1 - static_cast<std::size_t>(n)].get();
}

void TTxEditUndoList::EnsureMaxEntries()
{
    // Whole steps go, oldest first: undo never rebuilds a text that half a step would leave.
    while (stepCount_ > maxUndoActions_) {
        const uint32_t dropped = items_.front()->ChangeNumber;
        const bool step = items_.front()->Reason != urGroupBreak;
        while (!items_.empty() && items_.front()->ChangeNumber == dropped)
            items_.pop_front();
        if (step) {
            --stepCount_;
            bottomState_ = dropped;
        }
    }
}

void TTxEditUndoList::SetMaxUndoActions(int value)
{
    value = std::max(value, 0);
    if (value == maxUndoActions_)
        return;
    maxUndoActions_ = value;
    EnsureMaxEntries();
}

void TTxEditUndoList::Clear()
{
    items_.clear();
    stepCount_ = 0;
    bottomState_ = 0;
}

void TTxEditUndoList::Lock() { ++lockCount_; }

void TTxEditUndoList::Unlock()
{
    if (lockCount_ > 0)
        --lockCount_;
}

TTxUndoReason TTxEditUndoList::LastChangeReason() const { return items_.empty() ? urNothing : items_.back()->Reason; }

void TTxEditUndoList::AddGroupBreak()
{
    // Inside a step a break would separate nothing, and undo and redo would move it apart from
    // the step: a drop's caret move is part of the drop.
    if (LastChangeReason() != urGroupBreak && blockCount_ == 0)
        AddChange(urGroupBreak, TBufferCoord(), smNormal, std::string(), TBufferCoord());
}

// Group breaks change no text: the state is that of the newest change below them, so a break
// that a caret move, a save or a switched grouping option put on top leaves the saved point
// where it was.
uint64_t TTxEditUndoList::CurrentState() const
{
    for (auto i = items_.rbegin(); i != items_.rend(); ++i)
        if ((*i)->Reason != urGroupBreak)
            return (*i)->ChangeNumber;
    return bottomState_;
}

void TTxEditUndoList::SetSavedPoint(bool atSavedPoint)
{
    if (atSavedPoint)
        savedPoint_ = CurrentState();
    else if (IsAtSavedPoint())
        savedPoint_ = kUnreachable;
}

bool TTxEditUndoList::IsAtSavedPoint() const { return CurrentState() == savedPoint_; }
