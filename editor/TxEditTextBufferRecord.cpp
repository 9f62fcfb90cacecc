// The line record: a slice of the loaded block or a node of its own with the runs of a long line's
// edits, and the pages that large blocks and long lines are mapped on.
#include "editor/TxEditTextBuffer.h"
#include "editor/TxEditTextBufferParts.h"
#include "platform/LargeBuffer.h"
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace {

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

} // namespace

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

namespace text_buffer {

TTxTextBlock NewBlock(std::size_t size)
{
    if (size >= kMappedFrom)
        return TTxTextBlock(static_cast<char*>(MapPages(size)), TTxBlockRelease{size});
    return TTxTextBlock(new char[std::max<std::size_t>(size, 1)]);
}

} // namespace text_buffer
