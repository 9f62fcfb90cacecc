// The settled and unsettled lines of an editor's stored ranges.
#include "editor/TxEditRangeMarks.h"
#include <algorithm>

namespace {
// Every edit shifts the runs after it; past this many the last ones join the unsettled tail,
// which costs a rescan without early stops there, never a wrong range.
constexpr std::size_t kMaxRuns = 1024;
} // namespace

void TTxRangeMarks::Reset()
{
    runs_.clear();
    tail_ = 0;
}

void TTxRangeMarks::Unsettle(int first, int last)
{
    last = std::min(last, tail_);
    if (first >= last)
        return;
    // The runs that overlap or touch [first, last) melt into one.
    auto from = std::lower_bound(runs_.begin(), runs_.end(), first, [](const TRun& r, int v) { return r.last < v; });
    auto to = from;
    while (to != runs_.end() && to->first <= last) {
        first = std::min(first, to->first);
        last = std::max(last, to->last);
        ++to;
    }
    if (last == tail_) {
        // Only the last runs can reach the tail.
        runs_.erase(from, runs_.end());
        tail_ = first;
        return;
    }
    from = runs_.erase(from, to);
    runs_.insert(from, TRun{first, last});
    while (runs_.size() > kMaxRuns) {
        tail_ = runs_.back().first;
        runs_.pop_back();
    }
}

void TTxRangeMarks::Changed(int index, int count) { Unsettle(index, index + count); }

void TTxRangeMarks::Inserted(int index, int count)
{
    if (count <= 0 || index >= tail_)
        return;
    for (TRun& r : runs_) {
        if (r.first >= index)
            r.first += count;
        if (r.last > index)
            r.last += count;
    }
    tail_ += count;
    Unsettle(index, index + count + 1);
}

void TTxRangeMarks::Deleted(int index, int count)
{
    if (count <= 0)
        return;
    // Positions at or after the removed lines move up; those inside them end at index.
    auto moved = [index, count](int p) { return p <= index ? p : std::max(index, p - count); };
    std::vector<TRun> kept;
    kept.reserve(runs_.size());
    for (const TRun& r : runs_) {
        const TRun m{moved(r.first), moved(r.last)};
        if (m.first < m.last)
            kept.push_back(m);
    }
    runs_.swap(kept);
    tail_ = moved(tail_);
    // The gap closed at index: runs on both sides of it may touch now, which this merges.
    Unsettle(index, index + 1);
}

void TTxRangeMarks::Scanned(bool kept)
{
    const int line = FirstUnsettled();
    if (runs_.empty()) {
        tail_ = line + 1;
        return;
    }
    if (++runs_.front().first == runs_.front().last)
        runs_.erase(runs_.begin());
    if (!kept)
        Unsettle(line + 1, line + 2);
}
