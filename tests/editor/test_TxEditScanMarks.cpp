// The states kept inside a long line: an edit moves those past it with the bytes, and they count
// again only once a scan of the changed text meets one of them in the same state.
#include "editor/TxEditScanMarks.h"
#include <gtest/gtest.h>
#include <string>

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

} // namespace
