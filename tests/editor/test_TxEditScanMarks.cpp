// The states kept inside a long line: an edit moves those past it with the bytes, and they count
// again only once a scan of the changed text meets one of them in the same state.
#include "editor/TxEditScanMarks.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLength = 1u << 20;

// A state inside one string token that began at byte 0.
TTxScanState InString(int pos)
{
    TTxScanState s;
    s.pos = pos;
    s.tokenStart = 0;
    s.resume = 7;
    s.kind = 3;
    return s;
}

// The marks a scan of the whole line left, every step from 64 KB on.
void ScanWhole(TTxScanMarkCache& cache, std::size_t length)
{
    ASSERT_EQ(cache.Before(0, 0, length, length), nullptr);
    TTxScanMarks* r = cache.Recorder();
    for (int pos = 65536; pos < static_cast<int>(length); pos = r->Next)
        r->Mark(InString(pos));
}

struct TMeetCase {
    const char* name;
    TTxScanState (*met)(int pos);  // what the scan of the changed text holds at the first moved mark
    bool taken;                    // whether the moved marks count again
};

const TMeetCase kMeetCases[] = {
    {"TheSameState", [](int pos) { return InString(pos); }, true},
    {"AnotherRange", [](int pos) { TTxScanState s = InString(pos); s.range = 1; return s; }, false},
    {"AnotherTokenStart", [](int pos) { TTxScanState s = InString(pos); s.tokenStart = 4; return s; }, false},
    {"AnotherKind", [](int pos) { TTxScanState s = InString(pos); s.kind = 4; return s; }, false},
    {"OwnStateOfTheLine", [](int pos) { TTxScanState s = InString(pos); s.extra[1] = 2; return s; }, false},
};

class ScanMarksMoved : public ::testing::TestWithParam<TMeetCase> {};

TEST_P(ScanMarksMoved, CountAgainWhenMetInTheSameState)
{
    TTxScanMarkCache cache;
    ScanWhole(cache, kLength);
    const int all = cache.MarkCount(0);
    ASSERT_GT(all, 900);
    // One byte typed at byte 10: no mark before it is left, those after wait, a byte further on.
    cache.Changed(0, 10, 11, kLength + 1, 8192);
    EXPECT_EQ(cache.MarkCount(0), 0);
    EXPECT_EQ(cache.MovedCount(0), all);
    const int first = cache.MovedBefore(0, kLength);
    EXPECT_EQ(first, 65537);
    EXPECT_EQ(cache.MovedBefore(0, 65537), -1) << "a reader before the moved marks needs none";
    // The scan of the changed text from the line's start is aimed at the first of them.
    ASSERT_EQ(cache.Before(0, 0, kLength + 1, static_cast<std::size_t>(first)), nullptr);
    TTxScanMarks* r = cache.Recorder();
    EXPECT_EQ(r->Next, 1024);
    while (r->Next < first)
        r->Mark(InString(r->Next));
    ASSERT_EQ(r->Next, first);
    r->Mark(GetParam().met(first));
    if (GetParam().taken) {
        EXPECT_EQ(cache.MovedCount(0), 0);
        EXPECT_EQ(cache.MarkCount(0), 64 + all);
        const TTxScanState* last = cache.Before(0, 0, kLength + 1, kLength);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->pos, 65537 + (all - 1) * 1024);
    } else {
        EXPECT_EQ(cache.MovedCount(0), all - 1) << "only the one met goes";
        EXPECT_EQ(cache.MarkCount(0), 64);
    }
}

INSTANTIATE_TEST_SUITE_P(Meets, ScanMarksMoved, ::testing::ValuesIn(kMeetCases),
                         [](const ::testing::TestParamInfo<TMeetCase>& info) { return std::string(info.param.name); });

// What an edit leaves: the marks too close before it go, those far enough past it move by what
// it added or took, and a second edit drops the moved marks it comes after.
TEST(ScanMarks, AnEditKeepsTheMarksBeforeItAndMovesThoseFarPastIt)
{
    TTxScanMarkCache cache;
    ScanWhole(cache, kLength);
    const int all = cache.MarkCount(0);
    // Three bytes taken at 500000: the marks up to 8 KB before stay, those from 8 KB after move.
    cache.Changed(0, 500000, 500000, kLength - 3, 8192);
    const int kept = (500000 - 8192 - 65536) / 1024 + 1;
    EXPECT_EQ(cache.MarkCount(0), kept);
    const int movedFirst = cache.MovedBefore(0, kLength);
    EXPECT_EQ((movedFirst + 3 - 65536) % 1024, 0);
    EXPECT_GE(movedFirst, 500003 + 8192 - 3);
    EXPECT_LT(movedFirst, 500003 + 8192 - 3 + 1024);
    const int moved = cache.MovedCount(0);
    EXPECT_LT(moved + kept, all);
    EXPECT_GT(moved + kept, all - 18);
    // A byte typed near the end: the moved marks before it can no longer be met alone.
    cache.Changed(0, kLength - 100, kLength - 99, kLength - 2, 8192);
    EXPECT_EQ(cache.MovedCount(0), 0);
    EXPECT_EQ(cache.MarkCount(0), kept);
    // A change that runs to the line's end, or replaces all of it, moves nothing.
    ScanWhole(cache, kLength);
    cache.Changed(0, 300000, kLength - 5, kLength - 5, 8192);
    EXPECT_EQ(cache.MovedCount(0), 0);
    ScanWhole(cache, kLength);
    cache.Changed(0, 0, kLength, kLength, 8192);
    EXPECT_EQ(cache.MovedCount(0), 0);
    EXPECT_EQ(cache.MarkCount(0), 0);
}

// A scan that passes a moved mark without a state at it (a token that is not marked inside ends
// after it) drops it; the next one it is aimed at still counts when met.
TEST(ScanMarks, AMovedMarkPassedGoesAndTheNextIsMet)
{
    TTxScanMarkCache cache;
    ScanWhole(cache, kLength);
    const int all = cache.MarkCount(0);
    cache.Changed(0, 10, 11, kLength + 1, 8192);
    ASSERT_EQ(cache.Before(0, 0, kLength + 1, 65537), nullptr);
    TTxScanMarks* r = cache.Recorder();
    r->Mark(InString(65600));
    EXPECT_EQ(cache.MovedCount(0), all - 1);
    EXPECT_EQ(r->Next, 65537 + 1024) << "aimed at the next moved mark";
    r->Mark(InString(r->Next));
    EXPECT_EQ(cache.MovedCount(0), 0);
    EXPECT_EQ(cache.MarkCount(0), all);
}

// The rules above on two plain lists, kept and waiting, each state moved one by one: what the
// cache must answer after any run of scans and edits. A state met in the same state makes right
// only the waiting ones its own edit moved (edit[i] for moved[i]).
class TPlainMarks : public TTxScanMarks {
public:
    std::vector<TTxScanState> marks, moved;
    std::vector<int> edit;
    int edits = 0;
    std::size_t length = 0;

    const TTxScanState* Before(std::size_t len, std::size_t from)
    {
        if (len != length)
            marks.clear(), moved.clear(), edit.clear();
        length = len;
        const TTxScanState* state = nullptr;
        for (const TTxScanState& s : marks)
            if (s.pos <= static_cast<int>(from))
                state = &s;
        AimFrom(state ? state->pos : 0);
        return state;
    }
    std::size_t Reached(std::size_t before) const
    {
        std::size_t at = 0;
        for (const TTxScanState& s : marks)
            if (s.pos <= static_cast<int>(before))
                at = static_cast<std::size_t>(s.pos);
        return at;
    }
    void AimFrom(int pos)
    {
        Next = pos + TTxScanMarkCache::kStep;
        for (const TTxScanState& s : moved)
            if (s.pos > pos) {
                Next = std::min(Next, s.pos);
                break;
            }
    }
    void Mark(const TTxScanState& state) override
    {
        while (!moved.empty() && moved.front().pos < state.pos)
            moved.erase(moved.begin()), edit.erase(edit.begin());
        if (!moved.empty() && moved.front().pos == state.pos) {
            if (Same(moved.front(), state)) {
                std::size_t n = 0;
                while (n < moved.size() && edit[n] == edit.front())
                    ++n;
                marks.insert(marks.end(), moved.begin(), moved.begin() + static_cast<std::ptrdiff_t>(n));
                moved.erase(moved.begin(), moved.begin() + static_cast<std::ptrdiff_t>(n));
                edit.erase(edit.begin(), edit.begin() + static_cast<std::ptrdiff_t>(n));
                AimFrom(state.pos);
                return;
            }
            moved.erase(moved.begin()), edit.erase(edit.begin());
        }
        AimFrom(state.pos);
        auto it = std::find_if(marks.begin(), marks.end(), [&](const TTxScanState& s) { return s.pos >= state.pos; });
        if ((it != marks.end() && it->pos - state.pos < TTxScanMarkCache::kStep / 2) ||
            (it != marks.begin() && state.pos - (it - 1)->pos < TTxScanMarkCache::kStep / 2))
            return;
        marks.insert(it, state);
    }
    void Changed(std::size_t from, std::size_t to, std::size_t len, int reach)
    {
        const long long delta = static_cast<long long>(len) - static_cast<long long>(length);
        length = len;
        const long long keepBelow = static_cast<long long>(from) - reach;
        const long long oldTo = static_cast<long long>(to) - delta;
        const long long moveFrom = oldTo + std::max(reach, TTxCustomHighlighter::kResumeLookBehind);
        std::vector<TTxScanState> kept, waiting;
        std::vector<int> waitingEdit;
        const bool move = to < len && oldTo >= static_cast<long long>(from);
        ++edits;
        for (const std::vector<TTxScanState>* v : {&marks, &moved})
            for (std::size_t i = 0; i < v->size(); ++i) {
                TTxScanState s = (*v)[i];
                if (move && s.pos >= moveFrom) {
                    s.pos = static_cast<int>(s.pos + delta);
                    if (s.tokenStart >= oldTo)
                        s.tokenStart = static_cast<int>(s.tokenStart + delta);
                    waiting.push_back(s);
                    waitingEdit.push_back(v == &marks ? edits : edit[i]);
                } else if (v == &marks && s.pos <= keepBelow) {
                    kept.push_back(s);
                }
            }
        // The waiting ones of the oldest edits past the latest 17 go.
        std::vector<int> seen;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (seen.empty() || seen.back() != waitingEdit[i])
                seen.push_back(waitingEdit[i]);
            if (seen.size() > TTxScanMarkCache::kOlderEdits + 1) {
                waiting.resize(i), waitingEdit.resize(i);
                break;
            }
        }
        marks = kept, moved = waiting, edit = waitingEdit;
    }
    static bool Same(const TTxScanState& a, const TTxScanState& b)
    {
        return a.pos == b.pos && a.tokenStart == b.tokenStart && a.resume == b.resume && a.kind == b.kind &&
               a.range == b.range && a.extra[0] == b.extra[0] && a.extra[1] == b.extra[1];
    }
};

TEST(ScanMarks, ScansAndEditsAnswerAsOnPlainLists)
{
    std::mt19937 random(11);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Between tokens, or inside one that began up to 30 KB before: the token starts do not grow
    // with the places everywhere, as after edits inside long tokens.
    auto stateAt = [&](int pos) {
        TTxScanState s;
        s.pos = pos;
        s.tokenStart = below(4) ? pos : std::max(0, pos - below(30000));
        s.kind = below(9) == 0 ? 2 : 1;
        return s;
    };
    TTxScanMarkCache cache;
    TPlainMarks plain;
    std::size_t length = 4u << 20;
    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        const int what = below(10);
        if (what < 5) {
            // A scan from anywhere for up to some megabytes; its states are drawn afresh, so some
            // meet the waiting ones in another state.
            const std::size_t from = static_cast<std::size_t>(below(static_cast<int>(length)));
            const TTxScanState* got = cache.Before(0, 0, length, from);
            const TTxScanState* want = plain.Before(length, from);
            ASSERT_EQ(got == nullptr, want == nullptr);
            if (got) {
                ASSERT_TRUE(TPlainMarks::Same(*got, *want));
            }
            TTxScanMarks* r = cache.Recorder();
            ASSERT_EQ(r->Next, plain.Next);
            const int stop = static_cast<int>(std::min<std::size_t>(length, from + static_cast<std::size_t>(below(3 << 20))));
            while (r->Next < stop) {
                // At a waiting state, mostly the one it holds.
                TTxScanState s = stateAt(r->Next);
                if (below(3) != 0) {
                    for (const TTxScanState& m : plain.moved) {
                        if (m.pos == r->Next) {
                            s = m;
                            break;
                        }
                    }
                }
                r->Mark(s);
                plain.Mark(s);
                ASSERT_EQ(r->Next, plain.Next);
            }
        } else if (what < 9) {
            const std::size_t from = static_cast<std::size_t>(below(static_cast<int>(length)));
            const std::size_t taken = std::min(length - from, static_cast<std::size_t>(below(4) ? below(3000) : below(200000)));
            const std::size_t put = static_cast<std::size_t>(below(4) ? below(3000) : below(200000));
            length = length - taken + put;
            const int reach = below(2) ? 16 : 8192;
            cache.Changed(0, from, from + put, length, reach);
            plain.Changed(from, from + put, length, reach);
        } else {
            cache.DropMoved(0);
            plain.moved.clear();
            plain.edit.clear();
        }
        ASSERT_EQ(cache.MarkCount(0), static_cast<int>(plain.marks.size()));
        ASSERT_EQ(cache.MovedCount(0), static_cast<int>(plain.moved.size()));
        ASSERT_EQ(cache.MovedBefore(0, length), plain.moved.empty() ? -1 : plain.moved.front().pos);
        ASSERT_EQ(cache.Reached(0, 0, length, length), plain.Reached(length));
    }
}

} // namespace
