// The settled and unsettled lines behind lazy range scans, against a plain flag per line.
#include "editor/TxEditRangeMarks.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// One flag per line: true while the line's stored range is not to be trusted.
struct TPlainMarks {
    std::vector<bool> unsettled;
    // A new list starts with every line unsettled, the state the random test also expects from a
    // default-constructed TTxRangeMarks without a Reset.
    explicit TPlainMarks(int count) : unsettled(static_cast<std::size_t>(count), true) {}
    int Count() const { return static_cast<int>(unsettled.size()); }
    int First() const
    {
        // With no flag set, find gives end(), so the result equals Count(); callers take that as
        // "nothing left to scan".
        return static_cast<int>(std::find(unsettled.begin(), unsettled.end(), true) - unsettled.begin());
    }
    void Set(int i)
    {
        // Callers may name the line just past the end, as after an insert at the end or a removal
        // of the tail; there is no flag to set there.
        if (i >= 0 && i < Count())
            unsettled[static_cast<std::size_t>(i)] = true;
    }
};

// The whole unsettled set of marks, read the way a scan meets it: settle the first, find the next.
std::vector<int> UnsettledLines(TTxRangeMarks marks, int count)
{
    std::vector<int> lines;
    // marks is a copy, so settling lines here leaves the caller's marks alone. They are never told
    // the line count, so count bounds the walk. Scanned(true) settles one line without touching
    // the next; false would unsettle each following line and list them all.
    for (int i; (i = marks.FirstUnsettled()) < count;) {
        lines.push_back(i);
        marks.Scanned(true);
    }
    return lines;
}

std::vector<int> UnsettledLines(const TPlainMarks& plain)
{
    std::vector<int> lines;
    for (int i = 0; i < plain.Count(); ++i)
        if (plain.unsettled[static_cast<std::size_t>(i)])
            lines.push_back(i);
    return lines;
}

} // namespace

TEST(RangeMarks, EditsLeaveOnlyWhatTheyTouchedUnsettled)
{
    struct Case {
        const char* name;
        void (*edit)(TTxRangeMarks&);
        int count;  // lines after the edit
        std::vector<int> unsettled;
    };
    const Case cases[] = {
        {"changed line", [](TTxRangeMarks& m) { m.Changed(4, 1); }, 10, {4}},
        {"two changed lines", [](TTxRangeMarks& m) { m.Changed(4, 1), m.Changed(7, 2); }, 10, {4, 7, 8}},
        {"inserted lines and the one pushed down", [](TTxRangeMarks& m) { m.Inserted(3, 2); }, 12, {3, 4, 5}},
        {"inserted at the end", [](TTxRangeMarks& m) { m.Inserted(10, 1); }, 11, {10}},
        {"line that moved up", [](TTxRangeMarks& m) { m.Deleted(3, 2); }, 8, {3}},
        {"last lines removed", [](TTxRangeMarks& m) { m.Deleted(8, 2); }, 8, {}},
        {"run after a removal moves up", [](TTxRangeMarks& m) { m.Changed(7, 1), m.Deleted(2, 3); }, 7, {2, 4}},
        {"runs either side of a removal join",
         [](TTxRangeMarks& m) { m.Changed(2, 3), m.Changed(7, 2), m.Deleted(5, 2); }, 8, {2, 3, 4, 5, 6}},
        {"removal swallows a run", [](TTxRangeMarks& m) { m.Changed(4, 1), m.Deleted(3, 3); }, 7, {3}},
        {"insert inside a run widens it", [](TTxRangeMarks& m) { m.Changed(2, 3), m.Inserted(3, 2); }, 12,
         {2, 3, 4, 5, 6}},
        {"a changed range passes to the line below", [](TTxRangeMarks& m) { m.Changed(4, 1), m.Scanned(false); }, 10,
         {5}},
        {"a kept range settles the run", [](TTxRangeMarks& m) { m.Changed(4, 2), m.Scanned(true); }, 10, {5}},
    };
    for (const Case& c : cases) {
        TTxRangeMarks m;
        m.Reset();
        // Ten lines, all settled.
        for (int i = 0; i < 10; ++i)
            m.Scanned(false);
        c.edit(m);
        EXPECT_EQ(UnsettledLines(m, c.count), c.unsettled) << c.name;
    }
}

// Random edits and scans on both, compared after every step; the operations' edges (an insert
// at a run's end, a removal across the tail, a scan that leaves the line below unsettled) come
// up many times over.
TEST(RangeMarks, FollowsAPlainFlagPerLine)
{
    // A fixed seed and plain remainders, not a library distribution, give the same run with every
    // standard library, so a reported round and step can be replayed.
    std::mt19937 rng(48);
    for (int round = 0; round < 200; ++round) {
        TTxRangeMarks marks;
        TPlainMarks plain(static_cast<int>(rng() % 30));
        for (int step = 0; step < 60; ++step) {
            const int count = plain.Count();
            std::string op;
            switch (rng() % 4) {
            case 0:
                // An empty list is skipped, as a remainder by zero is undefined; op then stays
                // empty.
                if (count > 0) {
                    const int i = static_cast<int>(rng() % static_cast<unsigned>(count));
                    const int n = std::min(count - i, 1 + static_cast<int>(rng() % 3));
                    op = "changed " + std::to_string(i) + " " + std::to_string(n);
                    marks.Changed(i, n);
                    for (int k = i; k < i + n; ++k)
                        plain.Set(k);
                }
                break;
            case 1: {
                // count + 1 allows an insert after the last line, and into an empty list.
                const int i = static_cast<int>(rng() % static_cast<unsigned>(count + 1));
                const int n = 1 + static_cast<int>(rng() % 3);
                op = "inserted " + std::to_string(i) + " " + std::to_string(n);
                marks.Inserted(i, n);
                plain.unsettled.insert(plain.unsettled.begin() + i, static_cast<std::size_t>(n), true);
                // The line pushed down now starts from the end range of an inserted line, so its
                // own stored range is in doubt too.
                plain.Set(i + n);
                break;
            }
            case 2:
                if (count > 0) {
                    const int i = static_cast<int>(rng() % static_cast<unsigned>(count));
                    const int n = std::min(count - i, 1 + static_cast<int>(rng() % 3));
                    op = "deleted " + std::to_string(i) + " " + std::to_string(n);
                    marks.Deleted(i, n);
                    plain.unsettled.erase(plain.unsettled.begin() + i, plain.unsettled.begin() + i + n);
                    // The line that moved up to i has a new predecessor; if the tail went, Set
                    // ignores the index.
                    plain.Set(i);
                }
                break;
            default:
                // First is asked anew each time, since a scan that does not keep its range can
                // unsettle the next line.
                for (int k = static_cast<int>(rng() % 8); k > 0 && plain.First() < count; --k) {
                    const bool kept = rng() % 2 == 0;
                    op += kept ? "kept " : "scanned ";
                    const int i = plain.First();
                    // The marks may report a line past the end, which min turns into the count
                    // that plain gives.
                    ASSERT_EQ(std::min(marks.FirstUnsettled(), count), i);
                    marks.Scanned(kept);
                    plain.unsettled[static_cast<std::size_t>(i)] = false;
                    // A kept range leaves the next line's flag as it was, set or not.
                    if (!kept)
                        plain.Set(i + 1);
                }
            }
            // Uses the count after the step, which an insert or removal has changed. ASSERT ends
            // the test at the first difference, as later ones would only follow from it.
            ASSERT_EQ(UnsettledLines(marks, plain.Count()), UnsettledLines(plain))
                << "round " << round << " step " << step << ": " << op;
        }
    }
}
