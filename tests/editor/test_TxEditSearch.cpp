/*
 * Runs the search engine over fixed texts with known answers and over random ones whose answers a
 * byte-by-byte search works out. An engine is given its options and pattern, FindAllIn then scans
 * one text, and the matches stay in the engine to be read by index until another FindAllIn
 * replaces them. Positions count bytes from 1, so 0 can stand for no match. High bytes in the
 * literals are read as Windows-1252 unless the OEM switch is on.
 */
#include "editor/TxEditSearch.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {
std::vector<int> Found(TTxEditSearch& s, const std::string& text)
{
    int n = s.FindAllIn(text);
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(s.MatchPosition(i));
    return out;
}

// A new engine for each call, so no pattern, option or match of an earlier search can affect the
// result.
std::vector<int> Search(const std::string& pattern, const std::string& text, uint32_t options = 0)
{
    TTxEditSearch s;
    s.ApplyOptions(options);
    s.ChangePattern(pattern);
    return Found(s, text);
}

bool Delimiter(char c) { return !(IsAnsiAlnum(c) || c == '_'); }

// Leftmost, non-overlapping, byte by byte.
std::vector<int> Naive(const std::string& pattern, const std::string& text, bool matchCase, bool wholeWord)
{
    auto fold = [matchCase](char c) { return matchCase ? c : AnsiLowChar(c); };
    std::vector<int> out;
    const std::size_t m = pattern.size();
    // Adding m to i, rather than subtracting it from the size, keeps the unsigned sum right when
    // the pattern is longer than the text. The pattern must not be empty: i += m would then stand
    // still.
    for (std::size_t i = 0; i + m <= text.size();) {
        bool eq = true;
        for (std::size_t j = 0; j < m && eq; ++j)
            eq = fold(text[i + j]) == fold(pattern[j]);
        // Both ends of the text count as word borders; testing them first also keeps the index
        // inside the text.
        if (eq && wholeWord)
            eq = (i == 0 || Delimiter(text[i - 1])) && (i + m == text.size() || Delimiter(text[i + m]));
        if (eq) {
            out.push_back(static_cast<int>(i) + 1);
            i += m;
        } else {
            // A match refused as no whole word consumes one byte only, so an overlapping one can
            // still be found.
            ++i;
        }
    }
    return out;
}
} // namespace

TEST(TxEditSearchTest, PositionsAndOptions)
{
    EXPECT_EQ(Search("aa", "aaaa"), (std::vector<int>{1, 3}));
    EXPECT_EQ(Search("abc", "abc"), std::vector<int>{1});
    EXPECT_EQ(Search("ab", "ab x ab"), (std::vector<int>{1, 6}));
    EXPECT_EQ(Search("abcd", "abc"), std::vector<int>{});
    EXPECT_EQ(Search("FOO", "foo Foo FOO"), (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(Search("FOO", "foo Foo FOO", kSearchMatchCase), std::vector<int>{9});
    // The full stop ends a word, the underscore does not.
    EXPECT_EQ(Search("cat", "cat bobcat cat. cat_ cat", kSearchWholeWord), (std::vector<int>{1, 12, 22}));
    EXPECT_EQ(Search("\xC4RGER", "\xE4rger", 0), std::vector<int>{1});       // Ä/ä
    // The literals are split because a \x escape would take the following E and F as hex digits.
    EXPECT_EQ(Search("\x8A" "EF", "\x9A" "ef", kSearchMatchCase), std::vector<int>{});  // Š/š
    // Letters of the code page are word characters.
    EXPECT_EQ(Search("ab", "\xE9" "ab ab", kSearchWholeWord), std::vector<int>{5});
}

TEST(TxEditSearchTest, StateAnswersTheCurrentPattern)
{
    TTxEditSearch s;
    EXPECT_EQ(s.MatchCount(), 0);
    EXPECT_THROW(s.FindAllIn("abc"), Exception);
    try {
        s.FindAllIn("abc");
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Pattern is empty");
    }
    s.ChangePattern("ab");
    EXPECT_EQ(s.FindAllIn("abab"), 2);
    s.ChangePattern("abcde");
    EXPECT_EQ(s.PatternLength(), 5);  // before any table was built for it
    EXPECT_EQ(s.CurrentPattern(), "abcde");
    // A new pattern leaves the last results alone: these are still the two matches of "ab".
    EXPECT_EQ(s.MatchCount(), 2);
    EXPECT_EQ(s.MatchPosition(-1), 0);
    EXPECT_EQ(s.MatchPosition(2), 0);
    EXPECT_EQ(s.FindAllIn("xx"), 0);
    EXPECT_EQ(s.MatchCount(), 0);
    s.ApplyOptions(kSearchMatchCase | kSearchWholeWord);
    EXPECT_TRUE(s.MatchCase() && s.WholeWord());
    EXPECT_EQ(s.FindAllIn("ABCDE abcde"), 1);
    EXPECT_EQ(s.ReplacementFor("abcde", "x"), "x");
}

TEST(TxEditSearchTest, ReadsNothingBeyondTheText)
{
    // A view into a larger buffer: bytes past its end must not count.
    const std::string buffer = "xxab" "ab";
    std::string_view text(buffer.data(), 3);  // "xxa"
    EXPECT_EQ(Search("ab", std::string(text)), std::vector<int>{});
    TTxEditSearch s;
    s.ChangePattern("ab");
    // Unlike the copy above, this view has the "b" right behind its end, so reading one byte too
    // far would report a match at 3.
    EXPECT_EQ(s.FindAllIn(text), 0);
    s.ChangePattern("a");
    s.ApplyOptions(kSearchWholeWord);
    EXPECT_EQ(s.FindAllIn(std::string_view(buffer.data() + 1, 2)), 0);  // "xa": no word
    EXPECT_EQ(s.FindAllIn(std::string_view(buffer.data() + 4, 1)), 1);  // "a" alone, though "b" follows in memory
}

TEST(TxEditSearchTest, AgreesWithANaiveSearch)
{
    // The fixed seed lets a failure be repeated with the same standard library.
    std::mt19937 rng(20261215);
    struct Alphabet { std::string chars; };
    // Small alphabets make matches, overlaps and near misses frequent; the 1252 pairs fold.
    const std::vector<std::string> alphabets = {"ab", "aB ", "a_.", "\xC4\xE4" "b", "\x8A\x9A ", "a\xE9-"};
    for (const std::string& alpha : alphabets) {
        std::uniform_int_distribution<std::size_t> pick(0, alpha.size() - 1);
        auto make = [&](std::size_t n) {
            std::string s(n, ' ');
            for (char& c : s)
                c = alpha[pick(rng)];
            return s;
        };
        for (int round = 0; round < 150; ++round) {
            // Short patterns, some on either side of the length whose last windows are tested in
            // a copy, and long ones.
            const std::size_t m = round % 10 == 9 ? 257 + round : round % 10 == 8 ? 60 + round % 12 : 1 + round % 6;
            // The text may be shorter than the pattern, and then no match is expected.
            std::string text = make(round % 10 == 9 ? 2000 : round % 10 == 8 ? 60 + rng() % 100 : 1 + rng() % 60);
            std::string pattern = make(m);
            // A long random pattern would hardly ever occur by chance. Round 9 plants its 266
            // bytes in upper case, round 18 plants an exact copy. The size test also keeps the
            // modulus above zero.
            if (round % 3 == 0 && text.size() >= m)  // plant a copy in another case
                for (std::size_t j = 0, at = rng() % (text.size() - m + 1); j < m; ++j)
                    text[at + j] = round % 2 ? AnsiUpChar(pattern[j]) : pattern[j];
            for (uint32_t options = 0; options < 4; ++options) {
                auto want = Naive(pattern, text, options & kSearchMatchCase, options & kSearchWholeWord);
                ASSERT_EQ(Search(pattern, text, options), want)
                    << "alphabet " << alpha << " options " << options << "\npattern " << pattern << "\ntext " << text;
            }
        }
    }
}

TEST(TxEditSearchTest, LongPatternsAreFoundLikeShortOnes)
{
    for (std::size_t m : {255u, 256u, 257u, 600u}) {
        std::string pattern(m, 'a');
        pattern[m / 2] = 'b';
        // For m = 255 the copies start at 2, 257 and 513. Only the last is a whole word: the first
        // follows "x" and the second follows the first directly.
        std::string text = "x" + pattern + pattern + " " + pattern;
        EXPECT_EQ(Search(pattern, text), (std::vector<int>{2, int(m) + 2, 2 * int(m) + 3})) << m;
        EXPECT_EQ(Search(pattern, text, kSearchWholeWord), std::vector<int>{2 * int(m) + 3}) << m;
    }
}

// CP850 puts its umlauts where 1252 has punctuation: 0x84 is "ä" there and a low quote here.
TEST(TxEditSearchTest, OemSwitchFoldsCaseAndEndsWordsByTheOemPage)
{
    struct Case {
        const char* name;
        bool oem;
        const char* pattern;
        const char* text;
        uint32_t options;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"oem: \xE4 ignoring case finds \xC4", true, "\x84", "x\x8E", 0, {2}},
        {"ansi: the same bytes are no case pair", false, "\x84", "x\x8E", 0, {}},
        {"oem: B is no whole word inside B\xE4r", true, "B", "B\x84r B", kSearchWholeWord, {5}},
        {"ansi: 0x84 ends the word", false, "B", "B\x84r B", kSearchWholeWord, {1, 5}},
        {"oem: ANSI \xE4 (0xE4) is another letter there", true, "\xE4", "\x84", 0, {}},
    };
    // One engine serves all cases, so the switch has to work in both directions. The first two
    // cases differ in nothing else, yet one expects a match at 2 and the other none.
    TTxEditSearch s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.SetOem(c.oem);
        s.ApplyOptions(c.options);
        s.ChangePattern(c.pattern);
        EXPECT_EQ(Found(s, c.text), c.want);
    }
}
