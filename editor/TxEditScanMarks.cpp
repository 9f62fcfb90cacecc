// Highlighter states at marks inside long lines.
#include "editor/TxEditScanMarks.h"
#include <algorithm>
#include <limits>

namespace {

bool ByPos(const TTxScanState& a, int pos) { return a.pos < pos; }

int ClampedPos(std::size_t at)
{
    return static_cast<int>(std::min<std::size_t>(at, static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

bool SameState(const TTxScanState& a, const TTxScanState& b)
{
    return a.pos == b.pos && a.tokenStart == b.tokenStart && a.resume == b.resume && a.kind == b.kind &&
           a.range == b.range && a.extra[0] == b.extra[0] && a.extra[1] == b.extra[1];
}

} // namespace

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
    l->used = ++clock_;
    recorder_.line = l;
    auto it = std::lower_bound(l->marks.begin(), l->marks.end(), ClampedPos(from) + 1, ByPos);
    // The walk marks from the last state known before the reader on.
    const TTxScanState* state = it == l->marks.begin() ? nullptr : &*(it - 1);
    recorder_.AimFrom(state ? state->pos : 0);
    return state;
}

std::size_t TTxScanMarkCache::Reached(int line, std::uintptr_t startRange, std::size_t length,
                                      std::size_t before) const
{
    const TLineMarks* l = Find(line);
    if (!l || l->startRange != startRange || l->length != length)
        return 0;
    auto it = std::lower_bound(l->marks.begin(), l->marks.end(), ClampedPos(before) + 1, ByPos);
    return it == l->marks.begin() ? 0 : static_cast<std::size_t>((it - 1)->pos);
}

void TTxScanMarkCache::TRecorder::AimFrom(int pos)
{
    Next = pos + kStep;
    if (!line)
        return;
    auto it = std::upper_bound(line->moved.begin(), line->moved.end(), pos,
                               [](int p, const TTxScanState& s) { return p < s.pos; });
    if (it != line->moved.end())
        Next = std::min(Next, it->pos);
}

void TTxScanMarkCache::TRecorder::Mark(const TTxScanState& state)
{
    if (!line) {
        Next = state.pos + kStep;
        return;
    }
    std::vector<TTxScanState>& moved = line->moved;
    // Moved marks the walk passed are not met: they stay unsure and go.
    auto passed = std::lower_bound(moved.begin(), moved.end(), state.pos, ByPos);
    moved.erase(moved.begin(), passed);
    if (!moved.empty() && moved.front().pos == state.pos) {
        if (SameState(moved.front(), state)) {
            // The scan of the new text is where the old one was: every state after is the old one.
            line->marks.erase(std::lower_bound(line->marks.begin(), line->marks.end(), state.pos, ByPos),
                              line->marks.end());
            line->marks.insert(line->marks.end(), moved.begin(), moved.end());
            moved.clear();
            AimFrom(state.pos);
            return;
        }
        moved.erase(moved.begin());
    }
    AimFrom(state.pos);
    std::vector<TTxScanState>& marks = line->marks;
    // A state near one already kept adds nothing: both are right for the same text.
    auto it = std::lower_bound(marks.begin(), marks.end(), state.pos, ByPos);
    if ((it != marks.end() && it->pos - state.pos < kStep / 2) ||
        (it != marks.begin() && state.pos - (it - 1)->pos < kStep / 2))
        return;
    marks.insert(it, state);
}

void TTxScanMarkCache::Changed(int line, std::size_t from, std::size_t to, std::size_t length, int reach)
{
    TLineMarks* l = Find(line);
    if (!l)
        return;
    const long long delta = static_cast<long long>(length) - static_cast<long long>(l->length);
    l->length = length;
    // A state is right where the scan that reached it read nothing changed: it may have read reach
    // bytes ahead, and a scan resumed from it looks back as far.
    const long long keepBelow = static_cast<long long>(from) - reach;
    const long long oldTo = static_cast<long long>(to) - delta;
    const long long moveFrom = oldTo + std::max(reach, TTxCustomHighlighter::kResumeLookBehind);
    auto firstAfter = [](std::vector<TTxScanState>& v, long long pos) {
        // Sorted by place: a key on a line of tens of thousands of marks is not a walk over them.
        return std::lower_bound(v.begin(), v.end(), pos,
                                [](const TTxScanState& s, long long p) { return s.pos < p; });
    };
    if (to < length && oldTo >= static_cast<long long>(from)) {
        // Moved marks wait behind one window of change: those before this change go. The marks
        // all lie before those that wait.
        l->moved.erase(l->moved.begin(), firstAfter(l->moved, moveFrom));
        l->moved.insert(l->moved.begin(), firstAfter(l->marks, moveFrom), l->marks.end());
        for (TTxScanState& s : l->moved) {
            s.pos = static_cast<int>(s.pos + delta);
            if (s.tokenStart >= oldTo)
                s.tokenStart = static_cast<int>(s.tokenStart + delta);
        }
    } else {
        l->moved.clear();
    }
    l->marks.erase(firstAfter(l->marks, keepBelow + 1), l->marks.end());
}

int TTxScanMarkCache::MovedBefore(int line, std::size_t before)
{
    TLineMarks* l = Find(line);
    if (!l || l->moved.empty() || l->moved.front().pos >= ClampedPos(before))
        return -1;
    return l->moved.front().pos;
}

void TTxScanMarkCache::DropMoved(int line)
{
    if (TLineMarks* l = Find(line))
        l->moved.clear();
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
    recorder_.line = nullptr;
}

int TTxScanMarkCache::MarkCount(int line) const
{
    const TLineMarks* l = Find(line);
    return l ? static_cast<int>(l->marks.size()) : 0;
}

int TTxScanMarkCache::MovedCount(int line) const
{
    const TLineMarks* l = Find(line);
    return l ? static_cast<int>(l->moved.size()) : 0;
}
