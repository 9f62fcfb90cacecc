// Which stored end ranges of an editor's lines can be trusted: the bookkeeping that lets the
// editor scan ranges lazily, on demand and in idle steps.
#pragma once
#include <cstddef>
#include <vector>

// A line is settled when its stored end range is what scanning it from the stored range of the
// line before gives. A line's range is right when it and every line above it are settled: so
// everything above the first unsettled line is known, and a scan that ends a line in the range
// it held already may jump to the next unsettled line, since all between are settled.
class TTxRangeMarks {
public:
    // Nothing settled: new text, another highlighter.
    void Reset();
    // Every line above it holds its right range; at or beyond the line count when all do.
    int FirstUnsettled() const { return runs_.empty() ? tail_ : runs_.front().first; }
    // Runs of unsettled lines before the unsettled tail (each edit far from the others adds one).
    int RunCount() const { return static_cast<int>(runs_.size()); }

    // The texts of count lines from index were replaced.
    void Changed(int index, int count);
    // count lines were inserted before index: they and the line they pushed down are unsettled.
    void Inserted(int index, int count);
    // count lines from index were removed: the line that moved up to index is unsettled.
    void Deleted(int index, int count);
    // The first unsettled line was scanned from the range above it and its range stored; kept:
    // it ended in the range it held already, so the line below stays as it was.
    void Scanned(bool kept);

private:
    void Unsettle(int first, int last);

    struct TRun {
        int first;
        int last;  // exclusive
    };
    // Sorted, neither touching nor overlapping, all below tail_.
    std::vector<TRun> runs_;
    // Every line from here on is unsettled.
    int tail_ = 0;
};
