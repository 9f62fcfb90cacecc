// Highlighter states at marks inside long lines.
#include "editor/TxEditScanMarks.h"
#include <algorithm>
#include <limits>

namespace {

bool ByPos(const TTxScanState& a, int pos) { return a.pos < pos; }

} // namespace

TTxScanMarkCache::TTxScanMarkCache() { lines_.reserve(kLines); }

TTxScanMarkCache::TLineMarks* TTxScanMarkCache::Find(int line)
{
    for (TLineMarks& l : lines_)
        if (l.line == line)
            return &l;
    return nullptr;
}

const TTxScanState* TTxScanMarkCache::Before(int line, std::uintptr_t startRange, std::size_t from)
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
        l->marks.clear();
    } else if (l->startRange != startRange) {
        // The line above ends in another construct now: every state of this one is another.
        l->startRange = startRange;
        l->marks.clear();
    }
    l->used = ++clock_;
    recorder_.marks = &l->marks;
    const int at = static_cast<int>(std::min<std::size_t>(from, static_cast<std::size_t>(std::numeric_limits<int>::max())));
    auto it = std::lower_bound(l->marks.begin(), l->marks.end(), at + 1, ByPos);
    // The walk marks from the last state known before the reader on.
    const TTxScanState* state = it == l->marks.begin() ? nullptr : &*(it - 1);
    recorder_.Next = (state ? state->pos : 0) + kStep;
    return state;
}

void TTxScanMarkCache::TRecorder::Mark(const TTxScanState& state)
{
    Next = state.pos + kStep;
    if (!marks)
        return;
    // A state near one already kept adds nothing: both are right for the same text.
    auto it = std::lower_bound(marks->begin(), marks->end(), state.pos, ByPos);
    if ((it != marks->end() && it->pos - state.pos < kStep / 2) ||
        (it != marks->begin() && state.pos - (it - 1)->pos < kStep / 2))
        return;
    marks->insert(it, state);
}

void TTxScanMarkCache::Changed(int line, std::size_t from, int reach)
{
    TLineMarks* l = Find(line);
    if (!l)
        return;
    const long keepBelow = static_cast<long>(std::min<std::size_t>(from, static_cast<std::size_t>(std::numeric_limits<int>::max()))) - reach;
    // Sorted by place: a key on a line of tens of thousands of marks is not a walk over them.
    auto it = std::upper_bound(l->marks.begin(), l->marks.end(), keepBelow,
                               [](long pos, const TTxScanState& s) { return pos < s.pos; });
    l->marks.erase(it, l->marks.end());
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
            l.marks.clear();
        }
    }
}

void TTxScanMarkCache::Clear()
{
    lines_.clear();
    recorder_.marks = nullptr;
}

int TTxScanMarkCache::MarkCount(int line) const
{
    for (const TLineMarks& l : lines_)
        if (l.line == line)
            return static_cast<int>(l.marks.size());
    return 0;
}
