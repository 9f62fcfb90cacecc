// The COAS Product Manager report highlighter: nested brace comments over lines, word kinds, strings.
#include "highlighters/TxHighlighterCPM.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using M = TTxCPMSyntax;
// Checks report scanning where brace comments nest and may span lines. The end range carries the
// nesting depth in steps of 65536, and N means that no comment is open. A table covers single
// lines, one test follows the depth from line to line, and the last compares shuffled scans, which
// agree only if the depth comes from the stored range.
constexpr std::uintptr_t N = M::rsNone;

TEST(CPMTokens, Table)
{
    // Depth is the start depth plus opening braces less closing ones: from 3, "{ }}" gives 3 + 1 -
    // 2 = 2, stored as 2 * 65536. A closing brace with no comment open is a plain symbol and
    // leaves the range at N.
    const HlCase cases[] = {
        {N, "{{ a }", {{M::tkComment, "{{ a }"}}, 65536},
        {65536, "", {}, 65536},
        {65536, "b } x", {{M::tkComment, "b }"}, {M::tkSpace, " "}, {M::tkIdentifier, "x"}}, N},
        {3 * 65536, "{ }}", {{M::tkComment, "{ }}"}}, 2 * 65536},
        {N, "S_Query V_DATE V_Count SQL_CREATE ASSIGN DEFINITION Sx_1",
         {{M::tkVariable, "S_Query"}, {M::tkSpace, " "}, {M::tkSpecialVariable, "V_DATE"}, {M::tkSpace, " "},
          {M::tkVariable, "V_Count"}, {M::tkSpace, " "}, {M::tkSQLKeyword, "SQL_CREATE"}, {M::tkSpace, " "},
          {M::tkSystem, "ASSIGN"}, {M::tkSpace, " "}, {M::tkKeyword, "DEFINITION"}, {M::tkSpace, " "},
          {M::tkIdentifier, "Sx_1"}}, N},
        // The misspelt word is the one stored; the right spelling is not a keyword.
        {N, "skipemtpty SKIPEMPTY", {{M::tkKeyword, "skipemtpty"}, {M::tkSpace, " "}, {M::tkIdentifier, "SKIPEMPTY"}},
         N},
        {N, "\"\" \"\"\" \"a\"\"b", {{M::tkString, "\"\""}, {M::tkSpace, " "}, {M::tkString, "\"\"\""},
                                     {M::tkSpace, " "}, {M::tkString, "\"a\"\""}, {M::tkIdentifier, "b"}}, N},
        {N, "\"open", {{M::tkString, "\"open"}}, N},
        {N, "-1.5;x:=2..3", {{M::tkSymbol, "-"}, {M::tkNumber, "1.5"}, {M::tkSymbol, ";"}, {M::tkIdentifier, "x"},
                             {M::tkSymbol, ":"}, {M::tkSymbol, "="}, {M::tkNumber, "2"}, {M::tkSymbol, "."},
                             {M::tkSymbol, "."}, {M::tkNumber, "3"}}, N},
        {N, "#$'|\xE4}", {{M::tkUnknown, "#"}, {M::tkUnknown, "$"}, {M::tkUnknown, "'"}, {M::tkUnknown, "|"},
                          {M::tkUnknown, "\xE4"}, {M::tkSymbol, "}"}}, N},
    };
    M h;
    for (const HlCase& c : cases)
        EXPECT_EQ(Tokenize(h, c.line, c.range), c.Expected()) << c.line;
}

TEST(CPMTokens, CommentNestedOverLines)
{
    M h;
    // Clears the range before it is read below as the start for the first line.
    h.ClearRange();
    const std::vector<HlScan> scans = TokenizeLines(h, {"a { b { c", "d } e", "", "f } g"}, h.RangeState());
    std::vector<std::uintptr_t> ranges;
    for (const HlScan& s : scans)
        ranges.push_back(s.range);
    // The depths run 2, 1, 1, 0: the first line opens two comments, the second closes one, the
    // empty line keeps the count, and the last closes the other.
    EXPECT_EQ(ranges, (std::vector<std::uintptr_t>{2 * 65536, 65536, 65536, N}));
    // Text after the final closing brace must be scanned as code again.
    EXPECT_EQ(scans[3].tokens.back(), (HlToken{M::tkIdentifier, "g"}));
}

TEST(CPMTokens, LinesScanTheSameInAnyOrder)
{
    // Comments here close one level at a time, cross an empty line and open two levels at once, so
    // a depth taken from the wrong line changes the tokens.
    const std::vector<std::string> lines = {"{ report { nested", "}", "}", "PARAM", "  S_X = \"a\"\"b\";", "{ open", "", "close } V_DATE", "{{ two", "} one }", "END;"};
    M h;
    h.ClearRange();
    const std::uintptr_t start = h.RangeState();
    for (unsigned seed = 1; seed <= 3; ++seed)
        EXPECT_EQ(CheckRandomOrder(h, lines, seed, start), "");
}

}  // namespace
