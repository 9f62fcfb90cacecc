#include "app/diff/DiffUnit.h"
#include "platform/CodePage.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <deque>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace {

using Seq = std::vector<int32_t>;

struct EngineCase {
    const char* name;
    Seq a, b;
    std::vector<TChangeRec> runs;
};
void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }

class DiffEngineTable : public ::testing::TestWithParam<EngineCase> {};

TEST_P(DiffEngineTable, GivesTheRuns)
{
    const EngineCase& c = GetParam();
    TDiff diff;
    // Exactly sized copies, so that a read past either end is caught.
    auto a = std::make_unique<int32_t[]>(c.a.size() + 1);
    auto b = std::make_unique<int32_t[]>(c.b.size() + 1);
    std::copy(c.a.begin(), c.a.end(), a.get());
    std::copy(c.b.begin(), c.b.end(), b.get());
    ASSERT_TRUE(diff.Execute(a.get(), b.get(), static_cast<int>(c.a.size()), static_cast<int>(c.b.size())));
    EXPECT_EQ(diff.ChangeList(), c.runs);
    ASSERT_EQ(diff.Count(), static_cast<int>(c.runs.size()));
    for (int i = 0; i < diff.Count(); ++i)
        EXPECT_EQ(diff.Changes(i), c.runs[static_cast<std::size_t>(i)]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiffEngineTable,
    ::testing::Values(EngineCase{"Equal", {1, 2, 3}, {1, 2, 3}, {}}, EngineCase{"BothEmpty", {}, {}, {}},
                      EngineCase{"EmptyFirst", {}, {1, 2, 3}, {{ckAdd, 0, 0, 3}}},
                      EngineCase{"EmptySecond", {1, 2, 3}, {}, {{ckDelete, 0, 0, 3}}},
                      EngineCase{"OneChangedInTheMiddle", {1, 2, 3}, {1, 5, 3}, {{ckModify, 1, 1, 1}}},
                      EngineCase{"ChangedThenAdded", {1, 2, 3}, {1, 9, 9, 3}, {{ckModify, 1, 1, 1}, {ckAdd, 2, 2, 1}}},
                      // The equal last item pairs instead of showing as changed.
                      EngineCase{"EqualLastItemPairs", {3, 3, 1}, {1}, {{ckDelete, 0, 0, 2}}},
                      // The second side longer than the first reaches the lowest diagonal.
                      EngineCase{"LongerSecondSide", {2}, {3, 3, 1, 1, 1}, {{ckModify, 0, 0, 1}, {ckAdd, 1, 1, 4}}},
                      EngineCase{"DeletedBlockAmongEqual", {1, 2, 3, 4, 5}, {1, 4, 5}, {{ckDelete, 1, 0, 2}}}),
    ByCaseName());

TEST(DiffEngine, RefusesWhatItCannotCompare)
{
    TDiff diff;
    const Seq one{1};
    ASSERT_TRUE(diff.Execute(one.data(), Seq{2}.data(), 1, 1));
    ASSERT_EQ(diff.Count(), 1);
    EXPECT_FALSE(diff.Execute(nullptr, one.data(), 0, 1));
    EXPECT_EQ(diff.Count(), 0);
    EXPECT_FALSE(diff.Execute(one.data(), nullptr, 1, 0));

    // One item more than the diagonal vectors can hold.
    Seq longer(TDiff::kMaxItems + 1, 7);
    EXPECT_FALSE(diff.Execute(longer.data(), one.data(), static_cast<int>(longer.size()), 1));
    EXPECT_EQ(diff.Count(), 0);
}

// Random items of two values: every item could pair, and the shortest script is about a third of
// the items, which the search takes very long to find. Long enough that the two searches cannot
// meet before the second tick, however fast the machine.
std::pair<Seq, Seq> SlowPair()
{
    std::mt19937 rng(400000);
    Seq a(400000), b(400000);
    for (Seq* s : {&a, &b})
        for (int32_t& v : *s)
            v = static_cast<int32_t>(rng() & 1);
    return {a, b};
}

TEST(DiffEngine, CancelledFromAnotherThreadStopsWithNoRuns)
{
    const std::pair<Seq, Seq> pair = SlowPair();
    const Seq& a = pair.first;
    const Seq& b = pair.second;
    TDiff diff;
    std::atomic<bool> done{false};
    bool result = true;
    std::thread run([&] {
        result = diff.Execute(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()));
        done = true;
    });
    // The run clears the flag when it starts, so it is set until the run has seen it.
    while (!done) {
        diff.SetCancelled(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(diff.Count(), 0);
}

// A long run reports its progress once a second on the running thread, between 0 and 46
// percent before the two searches meet; a handler may cancel the run.
TEST(DiffEngine, ProgressComesOnceASecondAndMayCancel)
{
    const auto [a, b] = SlowPair();
    TDiff diff;
    std::vector<int> percents;
    std::vector<std::chrono::steady_clock::time_point> ticks;
    const std::thread::id caller = std::this_thread::get_id();
    diff.OnProgress = [&](TObject* sender, int percent) {
        EXPECT_EQ(sender, &diff);
        EXPECT_EQ(std::this_thread::get_id(), caller);
        percents.push_back(percent);
        ticks.push_back(std::chrono::steady_clock::now());
        if (percents.size() == 2)
            diff.SetCancelled(true);
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(diff.Execute(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size())));
    EXPECT_EQ(diff.Count(), 0);
    ASSERT_EQ(percents.size(), 2u);
    for (int p : percents)
        EXPECT_TRUE(p >= 0 && p <= 46) << p;
    EXPECT_LE(percents[0], percents[1]) << "the searches only advance";
    // The run reads its clock before the handler does, so the handler's own readings may
    // stand a little closer together than the run's.
    const auto slack = std::chrono::milliseconds(20);
    EXPECT_GE(ticks[0] - start, std::chrono::seconds(1) - slack);
    EXPECT_GE(ticks[1] - ticks[0], std::chrono::seconds(1) - slack);
}

// Length of the longest common subsequence, by dynamic programming.
int Lcs(const Seq& a, const Seq& b)
{
    std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    return t[a.size()][b.size()];
}

// Applies the runs to a and answers the result, failing the test on runs out of order or place.
Seq Apply(const Seq& a, const Seq& b, const std::vector<TChangeRec>& runs)
{
    Seq out;
    int next = 0; // first item of a not yet taken
    for (const TChangeRec& r : runs) {
        EXPECT_GE(r.Range, 1);
        EXPECT_GE(r.X, next) << "runs overlap or are out of order";
        if (r.X < next || r.Range < 1)
            return {};
        out.insert(out.end(), a.begin() + next, a.begin() + r.X);
        next = r.X;
        switch (r.Kind) {
        case ckAdd:
            EXPECT_EQ(r.Y, static_cast<int>(out.size()));
            out.insert(out.end(), b.begin() + r.Y, b.begin() + std::min<int>(r.Y + r.Range, b.size()));
            break;
        case ckDelete:
            EXPECT_EQ(r.Y, 0);
            next = r.X + r.Range;
            break;
        case ckModify:
            EXPECT_EQ(r.Y, static_cast<int>(out.size()));
            out.insert(out.end(), b.begin() + r.Y, b.begin() + std::min<int>(r.Y + r.Range, b.size()));
            next = r.X + r.Range;
            break;
        }
        if (next > static_cast<int>(a.size()))
            return {};
    }
    out.insert(out.end(), a.begin() + next, a.end());
    return out;
}

// Short pairs of few values, where most items could pair, and of many values, where most occur on
// one side only; and longer texts with a few lines deleted, inserted or changed, the inserted ones
// new or copies of other lines, as real versions differ.
TEST(DiffEngine, RandomPairsGiveAMinimalScriptThatTurnsFirstIntoSecond)
{
    std::mt19937 rng(20261215);
    auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
    TDiff diff;
    for (int round = 0; round < 4600; ++round) {
        Seq a, b;
        if (round < 4000) {
            const int values = round % 2 ? 3 : 14;
            a.resize(static_cast<std::size_t>(pick(13)));
            b.resize(static_cast<std::size_t>(pick(13)));
            for (auto& v : a)
                v = pick(values);
            for (auto& v : b)
                v = pick(values);
        } else {
            a.resize(static_cast<std::size_t>(pick(300)));
            for (auto& v : a)
                v = pick(60);
            for (std::size_t i = 0; i < a.size(); ++i) {
                const int what = pick(40);
                if (what == 0)
                    continue; // deleted
                if (what == 1 || what == 2) // changed or inserted: a new line or another one
                    b.push_back(pick(2) ? 1000 + pick(1000) : a[static_cast<std::size_t>(pick(static_cast<int>(a.size())))]);
                if (what != 1)
                    b.push_back(a[i]);
            }
        }
        ASSERT_TRUE(diff.Execute(a, b)) << ::testing::PrintToString(a) << " / " << ::testing::PrintToString(b);
        const std::vector<TChangeRec>& runs = diff.ChangeList();
        ASSERT_EQ(Apply(a, b, runs), b) << "round " << round;
        int cost = 0;
        for (const TChangeRec& r : runs)
            cost += r.Kind == ckModify ? 2 * r.Range : r.Range;
        ASSERT_EQ(cost, static_cast<int>(a.size() + b.size()) - 2 * Lcs(a, b)) << "round " << round;
    }
}

TEST(DiffLineHash, IsTheStandardCrcOfTheNormalisedLine)
{
    EXPECT_EQ(DiffLineHash("123456789"), 0xCBF43926u);
    EXPECT_EQ(DiffLineHash(""), 0u);
    EXPECT_EQ(DiffLineHash(" \t "), 0u);
    EXPECT_EQ(DiffLineHash("  Foo\tBar"), DiffLineHash("foobar"));
    EXPECT_EQ(DiffLineHash("\xC4" "B"), DiffLineHash("\xE4" "b")); // Ä B and ä b in Windows-1252
}

TEST(DiffLineKeys, PairExactlyTheLinesThatAreEqualOnceNormalised)
{
    struct Pair {
        const char* a;
        const char* b;
        bool equal;
    } pairs[] = {
        {"  Foo\tBar", "foobar", true}, {"\xC4" "B", "\xE4" "b", true}, {"", " \t", true},
        {"a b c", "abc", true},         {"abc", "abd", false},          {"ab", "abc", false},
        {"a\xA0" "b", "ab", false}, // a no-break space is not a blank
    };
    for (const Pair& p : pairs) {
        TDiffLineKeys keys;
        EXPECT_EQ(DiffLinesEqual(p.a, p.b), p.equal) << p.a << " | " << p.b;
        EXPECT_EQ(keys.Key(p.a) == keys.Key(p.b), p.equal) << p.a << " | " << p.b;
    }
}

TEST(DiffLineKeys, DifferentLinesWithTheSameCrcDoNotPair)
{
    // Birthday search over random lines for two of equal CRC; it also grows the key table a lot.
    std::mt19937 rng(32);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::unordered_map<uint32_t, std::string> seen;
    std::deque<std::string> lines; // the keys keep views of them
    TDiffLineKeys keys;
    std::string first, second;
    for (int i = 0; first.empty(); ++i) {
        std::string& line = lines.emplace_back(12, ' ');
        for (char& c : line)
            c = static_cast<char>(letter(rng));
        ASSERT_EQ(keys.Key(line), i) << "every line so far differs";
        auto [it, inserted] = seen.emplace(DiffLineHash(line), line);
        if (!inserted) {
            first = it->second;
            second = line;
        }
    }
    ASSERT_EQ(DiffLineHash(first), DiffLineHash(second));
    EXPECT_NE(keys.Key(first), keys.Key(second));
    std::string spaced = first;
    spaced.insert(3, " \t");
    spaced[0] = AnsiUpChar(spaced[0]);
    EXPECT_EQ(keys.Key(first), keys.Key(spaced));
}

TEST(DiffLineKeys, KeysOfAListFollowItsLines)
{
    TTxEditStringList lines;
    lines.SetText("a\r\nB\r\n a\r\n\r\nc");
    TDiffLineKeys keys;
    EXPECT_EQ(DiffKeysOf(keys, lines), (Seq{0, 1, 0, 2, 3}));
    EXPECT_EQ(keys.DistinctCount(), 4);
}

TEST(DiffLineKeys, BothSidesLoadedTogetherPairExactlyAsOneKeyTable)
{
    // Enough distinct lines that both halves of the hash range are used.
    std::string leftText, rightText;
    for (int i = 0; i < 300; ++i) {
        leftText += "line " + std::to_string(i % 120) + "\r\n";
        rightText += (i % 7 ? " LINE " : "other ") + std::to_string(i % 90) + "\r\n";
    }
    TDiffText left, right;
    TDiffSequence a, b;
    LoadDiffSides(
        left, right, [&](TDiffText& t) { t.SetText(leftText); }, [&](TDiffText& t) { t.SetText(rightText); }, a, b);
    ASSERT_EQ(a.size(), static_cast<std::size_t>(left.Count()));
    ASSERT_EQ(b.size(), static_cast<std::size_t>(right.Count()));
    Seq all(a.begin(), a.end());
    all.insert(all.end(), b.begin(), b.end());
    auto lineOf = [&](std::size_t i) {
        return i < a.size() ? left.View(static_cast<int>(i)) : right.View(static_cast<int>(i - a.size()));
    };
    for (std::size_t i = 0; i < all.size(); i += 7)
        for (std::size_t j = 0; j < all.size(); ++j)
            ASSERT_EQ(all[i] == all[j], DiffLinesEqual(lineOf(i), lineOf(j))) << lineOf(i) << " | " << lineOf(j);

    TDiffText l2, r2;
    EXPECT_THROW(LoadDiffSides(
                     l2, r2, [](TDiffText&) {}, [](TDiffText&) { throw std::runtime_error("unreadable"); }, a, b),
                 std::runtime_error);
}

struct SplitCase {
    const char* name;
    std::string text;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class DiffTextSplit : public ::testing::TestWithParam<SplitCase> {};

// The comparison's line numbers must be those of the file opened in an editor.
TEST_P(DiffTextSplit, GivesTheLineListsLinesWithTheirHashes)
{
    const std::string& text = GetParam().text;
    TempDir dir;
    const std::string file = dir.Write("t.txt", text);
    TTxEditStringList list;
    list.LoadFromFile(file);
    TDiffText fromFile, fromText;
    fromFile.LoadFromFile(file);
    fromText.SetText(text);
    for (const TDiffText* t : {&fromFile, &fromText}) {
        ASSERT_EQ(t->Count(), list.Count());
        for (int i = 0; i < list.Count(); ++i) {
            ASSERT_EQ(t->View(i), list.View(i)) << "line " << i;
            ASSERT_EQ(t->Hash(i), DiffLineHash(list.View(i))) << "line " << i;
        }
    }
}

std::string ManyShortLines()
{
    // Past the huge-page threshold and with more lines than the records are first sized for.
    std::string s;
    for (int i = 0; s.size() < (std::size_t{3} << 20); ++i)
        s += i % 3 == 0 ? "\n" : i % 3 == 1 ? "A\r\n" : "b c\r";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiffTextSplit,
    ::testing::Values(SplitCase{"Empty", ""}, SplitCase{"NoFinalBreak", "a\nb"},
                      SplitCase{"FinalBreakEndsWithAnEmptyLine", "a\nb\n"}, SplitCase{"CrLf", "a\r\n\r\nb\r\n"},
                      SplitCase{"LoneCrAndLfCr", "a\rb\n\rc\r"}, SplitCase{"OnlyBreaks", "\n\r\n\r"},
                      SplitCase{"NulBytesStayInTheLine", std::string("a\0b\n\0\n", 6)},
                      SplitCase{"ManyShortLines", ManyShortLines()}), ByCaseName());

TEST(DiffText, ReportsWhatTheLineListReportsForANameItCannotRead)
{
    TempDir dir;
    for (const std::string& name : {dir.File("missing.txt"), dir.Path()}) {
        std::string expected;
        try {
            TTxEditStringList().LoadFromFile(name);
        } catch (const std::exception& e) {
            expected = e.what();
        }
        ASSERT_FALSE(expected.empty()) << name;
        try {
            TDiffText().LoadFromFile(name);
            ADD_FAILURE() << name << " loaded";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
}

} // namespace
