// Highlighter states at marks inside long lines.
#include "editor/TxEditScanMarks.h"
#include <algorithm>
#include <limits>

namespace {

// Keeps highlighter states for a few long lines, ordered by place, so that a scan can go on from
// one of them. Before chooses a line's entry, aims the recorder at it and gives the state to
// resume from; the walk then reports through Mark, which adds states or settles those an edit has
// moved. Changed drops the states around an edit and shifts the later ones. One boundary,
// movedFrom, divides each line: states below it are kept, those from it on wait until a scan meets
// them. The recorder points into the cache's own entries, so Before has to come ahead of the walk
// whose marks it is to take.
int ClampedPos(std::size_t at)
{
    return static_cast<int>(std::min<std::size_t>(at, static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

bool SameState(const TTxScanState& a, const TTxScanState& b)
{
    // Place and token start must agree too: a match lets Mark accept the moved states after this
    // one without scanning them.
    return a.pos == b.pos && a.tokenStart == b.tokenStart && a.resume == b.resume && a.kind == b.kind &&
           a.range == b.range && a.extra[0] == b.extra[0] && a.extra[1] == b.extra[1];
}

} // namespace

// ---- a line's states ----

void TTxScanMarkCache::TChunk::Recount()
{
    // An empty chunk would end up with LLONG_MAX; Erase removes such chunks after its cuts, so
    // Shift adds delta to real token starts only.
    firstToken = LLONG_MAX;
    for (const TTxScanState& s : states)
        firstToken = std::min<long long>(firstToken, s.tokenStart);
}

TTxScanState TTxScanMarkCache::TLineMarks::StateAt(TAt at) const
{
    const TChunk& c = chunks[at.chunk];
    TTxScanState s = c.states[at.index];
    s.pos = static_cast<int>(s.pos + c.delta);
    s.tokenStart = static_cast<int>(s.tokenStart + c.delta);
    return s;
}

TTxScanMarkCache::TAt TTxScanMarkCache::TLineMarks::LowerBound(long long pos) const
{
    // No chunk is empty: the first whose last state lies at or past pos holds the one sought.
    const auto c = std::partition_point(chunks.begin(), chunks.end(),
                                        [pos](const TChunk& k) { return k.states.back().pos + k.delta < pos; });
    if (c == chunks.end())
        return TAt{chunks.size(), 0};
    // Taking delta off once lets the search compare stored places directly: pos 3000 in a chunk
    // with delta 1000 is looked up as 2000.
    const long long own = pos - c->delta;
    const auto it = std::partition_point(c->states.begin(), c->states.end(),
                                         [own](const TTxScanState& s) { return s.pos < own; });
    return TAt{static_cast<std::size_t>(c - chunks.begin()), static_cast<std::size_t>(it - c->states.begin())};
}

TTxScanMarkCache::TAt TTxScanMarkCache::TLineMarks::Next(TAt at) const
{
    // The place must not be the end already, as its chunk is read here; stepping off the last
    // state of the last chunk gives the end.
    if (++at.index >= chunks[at.chunk].states.size())
        at = TAt{at.chunk + 1, 0};
    return at;
}

bool TTxScanMarkCache::TLineMarks::Prev(TAt at, TAt& before) const
{
    if (at.chunk < chunks.size() && at.index > 0) {
        before = TAt{at.chunk, at.index - 1};
        return true;
    }
    if (at.chunk == 0 || chunks.empty())
        return false;
    // An end place is accepted as well: with three chunks, {3, 0} leads to the last state of chunk
    // 2.
    const std::size_t c = std::min(at.chunk, chunks.size()) - 1;
    before = TAt{c, chunks[c].states.size() - 1};
    return true;
}

bool TTxScanMarkCache::TLineMarks::KeptAtOrBefore(long long pos, TAt& at) const
{
    // The first state past pos is found and then one step taken back; the bound movedFrom keeps
    // waiting states out. With states at 1024, 2048 and 3072 and movedFrom 3072, pos 5000 gives
    // 2048.
    return Prev(LowerBound(std::min(pos + 1, movedFrom)), at);
}

void TTxScanMarkCache::TLineMarks::Insert(TAt at, const TTxScanState& state)
{
    if (chunks.empty()) {
        chunks.emplace_back();
        at = TAt{0, 0};
    } else if (at.chunk >= chunks.size()) {
        at = TAt{chunks.size() - 1, chunks.back().states.size()};
    }
    TChunk& c = chunks[at.chunk];
    TTxScanState s = state;
    s.pos = static_cast<int>(s.pos - c.delta);
    s.tokenStart = static_cast<int>(s.tokenStart - c.delta);
    c.states.insert(c.states.begin() + static_cast<std::ptrdiff_t>(at.index), s);
    // A fresh chunk has firstToken 0, which would win every minimum, so its first state sets the
    // value instead.
    c.firstToken = c.states.size() == 1 ? s.tokenStart : std::min<long long>(c.firstToken, s.tokenStart);
    // The 513th state splits the chunk into 256 and 257. The tail takes the same delta because its
    // stored places are copied unchanged.
    if (c.states.size() > 2 * kChunk) {
        TChunk tail;
        tail.delta = c.delta;
        tail.states.assign(c.states.begin() + kChunk, c.states.end());
        c.states.resize(kChunk);
        c.states.shrink_to_fit();  // a scan appends: the head is full for good
        c.Recount();
        tail.Recount();
        // Inserting may move the chunks and leave c dangling, so this stays the last step.
        chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(at.chunk) + 1, std::move(tail));
    }
}

void TTxScanMarkCache::TLineMarks::Erase(long long from, long long to)
{
    if (from >= to)
        return;
    // Both ends are looked up before anything is cut, since a cut shifts indexes and may leave a
    // chunk empty, which LowerBound can't handle.
    const TAt a = LowerBound(from), b = LowerBound(to);
    if (AtEnd(a))
        return;
    auto cut = [](TChunk& c, std::size_t first, std::size_t last) {
        c.states.erase(c.states.begin() + static_cast<std::ptrdiff_t>(first),
                       c.states.begin() + static_cast<std::ptrdiff_t>(last));
        c.Recount();
    };
    if (a.chunk == b.chunk) {
        cut(chunks[a.chunk], a.index, b.index);
    } else {
        cut(chunks[a.chunk], a.index, chunks[a.chunk].states.size());
        if (!AtEnd(b))
            cut(chunks[b.chunk], 0, b.index);
        chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(a.chunk) + 1,
                     chunks.begin() + static_cast<std::ptrdiff_t>(b.chunk));
    }
    // Brings back the rule that no chunk is empty, on which LowerBound and Prev rely.
    std::erase_if(chunks, [](const TChunk& c) { return c.states.empty(); });
}

void TTxScanMarkCache::TLineMarks::Shift(long long from, long long delta, long long tokenFrom)
{
    const TAt a = LowerBound(from);
    if (AtEnd(a) || delta == 0)
        return;
    TChunk& first = chunks[a.chunk];
    // Only part of this chunk may move, so its states are changed one by one; later chunks move
    // whole through their delta.
    for (std::size_t i = a.index; i < first.states.size(); ++i) {
        TTxScanState& s = first.states[i];
        s.pos = static_cast<int>(s.pos + delta);
        if (s.tokenStart + first.delta >= tokenFrom)
            s.tokenStart = static_cast<int>(s.tokenStart + delta);
    }
    first.Recount();
    // A token that began before tokenFrom still begins where it did: the chunks holding one keep
    // its start while their places move.
    for (std::size_t c = a.chunk + 1; c < chunks.size(); ++c) {
        TChunk& k = chunks[c];
        if (k.firstToken + k.delta < tokenFrom) {
            // The stored start is lowered by what the chunk's delta is about to gain: a start of
            // 50 with delta 0, shifted by 10, becomes 40 with delta 10 and still means 50.
            for (TTxScanState& s : k.states)
                if (s.tokenStart + k.delta < tokenFrom)
                    s.tokenStart = static_cast<int>(s.tokenStart - delta);
            k.Recount();
        }
        // Must follow the tests above, which compare token starts in their places before the move.
        k.delta += delta;
    }
}

void TTxScanMarkCache::TLineMarks::SettleMovedFrom()
{
    if (movedFrom != kNoneMoved) {
        const TAt at = LowerBound(movedFrom);
        movedFrom = AtEnd(at) ? kNoneMoved : PosAt(at);
    }
    // A boundary equal to movedFrom goes too: with movedFrom 5000, the list 4000, 5000, 9000 keeps
    // only 9000. The search needs the list ascending.
    if (movedFrom == kNoneMoved)
        olderFrom.clear();
    else
        olderFrom.erase(olderFrom.begin(), std::upper_bound(olderFrom.begin(), olderFrom.end(), movedFrom));
}

std::size_t TTxScanMarkCache::TLineMarks::CountBefore(long long pos) const
{
    const TAt at = LowerBound(pos);
    std::size_t n = at.index;
    for (std::size_t c = 0; c < at.chunk && c < chunks.size(); ++c)
        n += chunks[c].states.size();
    return n;
}

std::size_t TTxScanMarkCache::TLineMarks::Count() const
{
    std::size_t n = 0;
    for (const TChunk& c : chunks)
        n += c.states.size();
    return n;
}

// ---- the cache ----

TTxScanMarkCache::TTxScanMarkCache() { lines_.reserve(kLines); }

TTxScanMarkCache::TLineMarks* TTxScanMarkCache::Find(int line)
{
    for (TLineMarks& l : lines_)
        if (l.line == line)
            return &l;
    return nullptr;
}

const TTxScanMarkCache::TLineMarks* TTxScanMarkCache::Find(int line) const
{
    return const_cast<TTxScanMarkCache*>(this)->Find(line);
}

const TTxScanState* TTxScanMarkCache::Before(int line, std::uintptr_t startRange, std::size_t length, std::size_t from)
{
    TLineMarks* l = Find(line);
    if (!l) {
        if (static_cast<int>(lines_.size()) < kLines) {
            // The constructor reserved kLines entries, so adding one never reallocates and
            // recorder_.line stays valid.
            lines_.emplace_back();
            l = &lines_.back();
        } else {
            l = &*std::min_element(lines_.begin(), lines_.end(),
                                   [](const TLineMarks& a, const TLineMarks& b) { return a.used < b.used; });
        }
        l->line = line;
        l->startRange = startRange;
        l->Reset();
    } else if (l->startRange != startRange || l->length != length) {
        // The line above ends in another construct now (every state of this one is another), or
        // the line changed unreported.
        l->startRange = startRange;
        l->Reset();
    }
    l->length = length;
    // The growing clock makes the smallest used value the entry read longest ago, which is the one
    // replaced when all are taken.
    l->used = ++clock_;
    recorder_.line = l;
    // The walk marks from the last state kept at or before the reader on.
    TAt before;
    if (!l->KeptAtOrBefore(ClampedPos(from), before)) {
        recorder_.AimFrom(0);
        return nullptr;
    }
    // Stored places are relative to their chunk, so the caller gets a pointer to this converted
    // copy, which the next call may overwrite.
    before_ = l->StateAt(before);
    recorder_.AimFrom(before_.pos);
    return &before_;
}

std::size_t TTxScanMarkCache::Reached(int line, std::uintptr_t startRange, std::size_t length,
                                      std::size_t before) const
{
    // A different start or length counts as no states, matching Before, which would reset the
    // entry; nothing is changed here.
    const TLineMarks* l = Find(line);
    if (!l || l->startRange != startRange || l->length != length)
        return 0;
    TAt at;
    if (!l->KeptAtOrBefore(ClampedPos(before), at))
        return 0;
    return static_cast<std::size_t>(l->PosAt(at));
}

void TTxScanMarkCache::TRecorder::AimFrom(int pos)
{
    Next = pos + kStep;
    if (!line || line->movedFrom == kNoneMoved)
        return;
    // The search begins past pos so that the walk can't be aimed at where it already stands. From
    // 4096 the next mark is due at 5120, but a moved one at 4700 pulls it back to 4700.
    const TAt at = line->LowerBound(std::max<long long>(pos + 1LL, line->movedFrom));
    if (!line->AtEnd(at))
        Next = static_cast<int>(std::min<long long>(Next, line->PosAt(at)));
}

void TTxScanMarkCache::TRecorder::Mark(const TTxScanState& state)
{
    if (!line) {
        Next = state.pos + kStep;
        return;
    }
    TLineMarks& l = *line;
    // Moved marks the walk passed are not met: they stay unsure and go.
    if (l.movedFrom < state.pos) {
        l.Erase(l.movedFrom, state.pos);
        l.SettleMovedFrom();
    }
    if (l.movedFrom == state.pos) {
        if (SameState(l.StateAt(l.LowerBound(state.pos)), state)) {
            // The scan of the new text is where the old one was: every state after that the same
            // edit moved is the old one. Those of older edits still wait.
            if (l.olderFrom.empty()) {
                l.movedFrom = kNoneMoved;
            } else {
                // Only this edit's group becomes kept: with movedFrom 5000 and an older boundary
                // at 9000, states from 5000 up to 9000 are accepted and those from 9000 on still
                // wait.
                l.movedFrom = l.olderFrom.front();
                l.olderFrom.erase(l.olderFrom.begin());
            }
            l.SettleMovedFrom();
            AimFrom(state.pos);
            return;
        }
        // The scan disagrees with the moved state, so that one alone goes; the next waiting state
        // gets its own comparison.
        l.Erase(state.pos, state.pos + 1);
        l.SettleMovedFrom();
    }
    AimFrom(state.pos);
    // A scan on past the last state kept appends: no search of a line's hundreds of thousands.
    const bool past = l.chunks.empty() || l.chunks.back().states.back().pos + l.chunks.back().delta < state.pos;
    const TAt at = past ? TAt{l.chunks.size(), 0} : l.LowerBound(state.pos);
    // A state near one already kept adds nothing: both are right for the same text.
    if (!l.AtEnd(at) && l.PosAt(at) < l.movedFrom && l.PosAt(at) - state.pos < kStep / 2)
        return;
    // Marks closer than half a step are skipped: after one at 1024, a state at 1500 is not stored,
    // one at 1536 is.
    TAt before;
    if (l.Prev(at, before) && state.pos - l.PosAt(before) < kStep / 2)
        return;
    // Waiting states up to here are gone or settled, so this place lies below movedFrom and the
    // new state counts as kept.
    l.Insert(at, state);
}

void TTxScanMarkCache::Changed(int line, std::size_t from, std::size_t to, std::size_t length, int reach)
{
    TLineMarks* l = Find(line);
    if (!l)
        return;
    // The difference is taken from the length last recorded, so each edit has to be reported by
    // itself and in order. Ten bytes inserted at 5000 give to 5010, delta 10 and oldTo 5000.
    const long long delta = static_cast<long long>(length) - static_cast<long long>(l->length);
    l->length = length;
    // A state is right where the scan that reached it read nothing changed: it may have read reach
    // bytes ahead, and a scan resumed from it looks back as far.
    const long long keepBelow = static_cast<long long>(from) - reach;
    const long long oldTo = static_cast<long long>(to) - delta;
    const long long moveFrom = oldTo + std::max(reach, TTxCustomHighlighter::kResumeLookBehind);
    if (to < length && oldTo >= static_cast<long long>(from)) {
        // Those within one window of the change go, and those that waited before it; those past
        // it, kept or waiting, move with their bytes and wait, the kept ones as this edit's own.
        const TAt first = l->LowerBound(moveFrom);
        // If kept states lie past the edit, they form the newest group and the former movedFrom
        // must survive as an older boundary behind them. Otherwise the first states left were
        // waiting already and begin at the new movedFrom.
        const bool keptMove = !l->AtEnd(first) && l->PosAt(first) < l->movedFrom;
        std::vector<long long> older;
        if (l->movedFrom != kNoneMoved) {
            if (keptMove)
                older.push_back(l->movedFrom);
            for (long long at : l->olderFrom)
                if (at > moveFrom)
                    older.push_back(at);
        }
        // With from 5000 and reach 100, a state at 4900 stays and one at 4901 goes. This runs
        // before Shift, while the places are still those of the old text.
        l->Erase(std::min(keepBelow + 1, l->movedFrom), moveFrom);
        const bool past = !l->AtEnd(l->LowerBound(moveFrom));
        l->Shift(moveFrom, delta, oldTo);
        for (long long& at : older)
            at += delta;
        // The list runs from the newest edit to the oldest, so cutting at the seventeenth boundary
        // drops the states of the oldest edits.
        if (older.size() > kOlderEdits) {
            l->Erase(older[kOlderEdits], LLONG_MAX);
            older.resize(kOlderEdits);
        }
        l->olderFrom = std::move(older);
        // This is only a lower bound; SettleMovedFrom raises it to the first state really there.
        l->movedFrom = past ? moveFrom + delta : kNoneMoved;
        l->SettleMovedFrom();
    } else {
        // No states can be carried over, so everything from just before the change to the line's
        // end goes.
        l->Erase(std::min(keepBelow + 1, l->movedFrom), LLONG_MAX);
        l->movedFrom = kNoneMoved;
        l->olderFrom.clear();
    }
}

int TTxScanMarkCache::MovedBefore(int line, std::size_t before)
{
    TLineMarks* l = Find(line);
    if (!l || l->movedFrom >= ClampedPos(before))
        return -1;
    return static_cast<int>(l->movedFrom);
}

void TTxScanMarkCache::DropMoved(int line)
{
    if (TLineMarks* l = Find(line)) {
        // With nothing waiting, movedFrom is LLONG_MAX and the range is empty.
        l->Erase(l->movedFrom, LLONG_MAX);
        l->movedFrom = kNoneMoved;
        l->olderFrom.clear();
    }
}

void TTxScanMarkCache::Inserted(int index, int count)
{
    for (TLineMarks& l : lines_)
        if (l.line >= index)
            l.line += count;
}

void TTxScanMarkCache::Deleted(int index, int count)
{
    for (TLineMarks& l : lines_) {
        if (l.line >= index + count) {
            l.line -= count;
        } else if (l.line >= index) {
            l.line = -1;
            l.Reset();
        }
    }
}

void TTxScanMarkCache::Clear()
{
    lines_.clear();
    // The entry it pointed to is gone; with no line, Mark only advances Next.
    recorder_.line = nullptr;
}

int TTxScanMarkCache::MarkCount(int line) const
{
    const TLineMarks* l = Find(line);
    return l ? static_cast<int>(l->CountBefore(l->movedFrom)) : 0;
}

int TTxScanMarkCache::MovedCount(int line) const
{
    const TLineMarks* l = Find(line);
    return l ? static_cast<int>(l->Count() - l->CountBefore(l->movedFrom)) : 0;
}
