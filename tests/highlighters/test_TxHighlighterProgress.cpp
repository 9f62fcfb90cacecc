// The Progress highlighter: its word lists, nested comments and brace references whose depth
// travels in the range value, and preprocessor lines continued by a tilde.
#include "highlighters/TxHighlighterProgress.h"
#include "platform/CodePage.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>

namespace {

using P = TTxProgressSyntax;

// Splits on runs of white space, so line breaks and indentation inside a list add no empty words,
// and an empty text gives an empty vector.
std::vector<std::string> Words(const char* text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Each word is scanned alone, first as listed and then in upper case, and has to come back as one
// token of its list's kind. A word that also stood in a list of another kind would fail in one of
// the two.
TEST(ProgressWordLists, CountsAndEveryWordScansToItsKind)
{
    // Matched to the lists by position, so their order is checked as well as their size. Adding or
    // removing a word means changing its count here.
    const std::vector<std::pair<int, int>> expected = {
        {P::tkKeyword, 448}, {P::tkNonReservedKey, 752}, {P::tkEvent, 220}, {P::tkDatatype, 17}};
    const std::vector<P::WordList>& lists = P::WordLists();
    // This has to stop the test, since the loop runs to the size of lists but also indexes
    // expected, and a surplus list would read past its end.
    ASSERT_EQ(lists.size(), expected.size());
    P h;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(lists[i].kind, expected[i].first);
        const std::vector<std::string> words = Words(lists[i].words);
        EXPECT_EQ(static_cast<int>(words.size()), expected[i].second) << "list " << i;
        // The word is taken by value because the upper-casing below works in place, while the
        // vector is const.
        for (std::string w : words) {
            EXPECT_EQ(Tokenize(h, w).tokens, HlTokens({{lists[i].kind, w}}));
            std::transform(w.begin(), w.end(), w.begin(), [](char c) { return AnsiUpChar(c); });
            // The token must carry the upper-case text, so the lookup ignores case but the token
            // keeps the bytes of the line.
            EXPECT_EQ(Tokenize(h, w).tokens, HlTokens({{lists[i].kind, w}}));
        }
    }
}

// The ranges are plain integers because a value can hold a nesting depth beside the state. One
// row's endRange can serve as another's range to replay a construct over two lines: "{a {b" ends
// two braces deep, and the row "} } z" starts from that value and closes both.
struct Case {
    std::uintptr_t range;
    const char* line;
    HlTokens tokens;
    std::uintptr_t endRange;
};

// The start range is printed with the line because the text alone does not identify a row: the
// empty line appears once inside a preprocessor line and once inside a comment.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << "[" << c.range << "] " << c.line;
}

class ProgressTokens : public ::testing::TestWithParam<Case> {};

TEST_P(ProgressTokens, Scan)
{
    P h;
    // The start range stands in for the lines above, so a row can begin inside a comment or a
    // brace without scanning what opened it.
    HlScan s = Tokenize(h, GetParam().line, GetParam().range);
    EXPECT_EQ(s.tokens, GetParam().tokens);
    EXPECT_EQ(s.range, GetParam().endRange);
}

// Builds a range value with the state in the low 16 bits and the depth above them. The shift binds
// tighter than the or, so no parentheses are needed. With rsComment, depth 1 gives 65536 + 4 =
// 65540. A range of 65536 or more would spill into the depth.
constexpr std::uintptr_t Depth(std::uintptr_t range, std::uintptr_t depth)
{
    return depth << 16 | range;
}

const Case kCases[] = {
    {0, "1.5", {{P::tkNumber, "1"}, {P::tkSymbol, "."}, {P::tkNumber, "5"}}, 0},
    {0, "active-window my-name x-1 abc\xE9", {{P::tkKeyword, "active-window"}, {P::tkSpace, " "},
                                               {P::tkIdentifier, "my-name"}, {P::tkSpace, " "},
                                               {P::tkIdentifier, "x-1"}, {P::tkSpace, " "},
                                               {P::tkIdentifier, "abc\xE9"}}, 0},
    {0, "DISPLAY Widget-Handle", {{P::tkKeyword, "DISPLAY"}, {P::tkSpace, " "}, {P::tkDatatype, "Widget-Handle"}}, 0},
    // Strings have no escapes: a doubled quote is two strings, a tilde escapes nothing.
    {0, "\"a\"\"b\" 'c~'d'", {{P::tkString, "\"a\""}, {P::tkString, "\"b\""}, {P::tkSpace, " "},
                              {P::tkString, "'c~'"}, {P::tkIdentifier, "d"}, {P::tkString, "'"}}, 0},
    {0, "\"/* not a comment\" z", {{P::tkString, "\"/* not a comment\""}, {P::tkSpace, " "},
                                   {P::tkIdentifier, "z"}}, 0},
    // Brace references nest; a brace before anything else is an unknown byte.
    {0, "{&FirstChar}z", {{P::tkPreprocessor, "{&FirstChar}"}, {P::tkIdentifier, "z"}}, 0},
    {0, "{inc/file.i {&a}} b", {{P::tkInclude, "{inc/file.i {&a}}"}, {P::tkSpace, " "}, {P::tkIdentifier, "b"}}, 0},
    {0, "{ z}", {{P::tkUnknown, "{"}, {P::tkSpace, " "}, {P::tkIdentifier, "z"}, {P::tkUnknown, "}"}}, 0},
    {0, "{a {b", {{P::tkInclude, "{a {b"}}, Depth(P::rsInclude, 2)},
    {Depth(P::rsInclude, 2), "} } z", {{P::tkInclude, "} }"}, {P::tkSpace, " "}, {P::tkIdentifier, "z"}}, 0},
    {Depth(P::rsPreprocessorBrace, 1), "x}", {{P::tkPreprocessor, "x}"}}, 0},
    // Preprocessor lines, continued while they end in a tilde.
    {0, "z &global-define A 1 ~", {{P::tkIdentifier, "z"}, {P::tkSpace, " "},
                                   {P::tkPreprocessor, "&global-define A 1 ~"}}, P::rsPreprocessorLine},
    {P::rsPreprocessorLine, "  + 2 ~", {{P::tkPreprocessor, "  + 2 ~"}}, P::rsPreprocessorLine},
    {P::rsPreprocessorLine, "  + 3", {{P::tkPreprocessor, "  + 3"}}, 0},
    {P::rsPreprocessorLine, "", {}, 0},
    {0, "&if 1 &then", {{P::tkPreprocessor, "&if 1 &then"}}, 0},
    // Comments nest.
    {0, "/* a /* b */ c */d", {{P::tkComment, "/* a /* b */ c */"}, {P::tkIdentifier, "d"}}, 0},
    {0, "/*/ x", {{P::tkComment, "/*/ x"}}, Depth(P::rsComment, 1)},
    {0, "a/b", {{P::tkIdentifier, "a"}, {P::tkSymbol, "/"}, {P::tkIdentifier, "b"}}, 0},
    {Depth(P::rsComment, 1), "", {}, Depth(P::rsComment, 1)},
    // Punctuation and control bytes.
    {0, "()*+-.:<=>@[]^", {{P::tkSymbol, "("}, {P::tkSymbol, ")"}, {P::tkSymbol, "*"}, {P::tkSymbol, "+"},
                           {P::tkSymbol, "-"}, {P::tkSymbol, "."}, {P::tkSymbol, ":"}, {P::tkSymbol, "<"},
                           {P::tkSymbol, "="}, {P::tkSymbol, ">"}, {P::tkSymbol, "@"}, {P::tkSymbol, "["},
                           {P::tkSymbol, "]"}, {P::tkSymbol, "^"}}, 0},
    {0, "!,;~}\r\n\t ", {{P::tkUnknown, "!"}, {P::tkUnknown, ","}, {P::tkUnknown, ";"}, {P::tkUnknown, "~"},
                         {P::tkUnknown, "}"}, {P::tkUnknown, "\r"}, {P::tkUnknown, "\n"}, {P::tkSpace, "\t "}}, 0},
};

INSTANTIATE_TEST_SUITE_P(Lines, ProgressTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(ProgressSyntax, CommentNestedThreeDeepCarriesItsDepth)
{
    P h;
    std::vector<HlScan> scans = TokenizeLines(h, {"/* one", "/* two", "/* three", "", "*/ x */", "*/ b"});
    // The checks below index up to 5, so a wrong count has to stop the test here.
    ASSERT_EQ(scans.size(), 6u);
    // Written as plain numbers, these pin the packing without relying on Depth: 1, 2 and 3 times
    // 65536, plus 4 for the comment state.
    EXPECT_EQ(scans[0].range, 65540u);   // depth 1
    EXPECT_EQ(scans[1].range, 131076u);  // depth 2
    EXPECT_EQ(scans[2].range, 196612u);  // depth 3
    EXPECT_EQ(scans[3], (HlScan{{}, 196612u}));
    // The x between the two closers is still one level deep, so the line is a single comment
    // token, and 3 - 2 leaves depth 1.
    EXPECT_EQ(scans[4], (HlScan{{{P::tkComment, "*/ x */"}}, 65540u}));
    EXPECT_EQ(scans[5], (HlScan{{{P::tkComment, "*/"}, {P::tkSpace, " "}, {P::tkIdentifier, "b"}}, 0}));
}

TEST(ProgressSyntax, TildeContinuesOverLinesUntilAnEmptyLine)
{
    P h;
    std::vector<HlScan> scans = TokenizeLines(h, {"&scoped-define A ~", "1 ~", "", "display"});
    ASSERT_EQ(scans.size(), 4u);
    EXPECT_EQ(scans[0].range, static_cast<std::uintptr_t>(P::rsPreprocessorLine));
    EXPECT_EQ(scans[1], (HlScan{{{P::tkPreprocessor, "1 ~"}}, P::rsPreprocessorLine}));
    // The empty line does not end in a tilde, so it finishes the directive although the line
    // before asked for more.
    EXPECT_EQ(scans[2], (HlScan{{}, P::rsNone}));
    // Only with the state dropped can this word be a keyword; inside a continued directive it
    // would be preprocessor text.
    EXPECT_EQ(scans[3], (HlScan{{{P::tkKeyword, "display"}}, P::rsNone}));
}

TEST(ProgressSyntax, RestoreRangeKeepsOnlyTheOpenConstructsDepth)
{
    P h;
    // A preprocessor line has no nesting, so the 7 is dropped and the range reads back as the bare
    // state.
    h.RestoreRange(Depth(P::rsPreprocessorLine, 7));
    EXPECT_EQ(h.RangeState(), static_cast<std::uintptr_t>(P::rsPreprocessorLine));
    // A depth wrapped to 0 still closes at the next "*/" instead of never closing.
    EXPECT_EQ(Tokenize(h, "*/ z", Depth(P::rsComment, 0)),
              (HlScan{{{P::tkComment, "*/"}, {P::tkSpace, " "}, {P::tkIdentifier, "z"}}, 0}));
    h.ClearRange();
    EXPECT_EQ(h.RangeState(), 0u);
}

// Besides titles and colours, this pins which attribute is used for a byte the scanner does not
// know.
TEST(ProgressSyntax, Attributes)
{
    P h;
    EXPECT_EQ(h.AttributeCount(), 12);
    EXPECT_EQ(h.LanguageTitle(), "Progress");
    EXPECT_EQ(h.DefaultFilter(), "Progress Files (*.w;*.p;*.i)|*.w;*.p;*.i");
    EXPECT_EQ(h.CommentAttri()->Foreground(), 0x0000FF);
    EXPECT_EQ(h.DataTypeAttri()->Foreground(), 0xC0C0C0);
    EXPECT_EQ(h.SpaceAttri()->Foreground(), clNone);
    // None of the standard indexes 0 to 7 is mapped to an attribute here.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(h.StandardAttribute(i), nullptr) << i;
    // The hyphen belongs to words, as in the rows for my-name and x-1.
    EXPECT_TRUE(h.IdentifierCharSet().test('-'));
    // BeginLine already scans the first token, so its attribute can be read at once. "!" has the
    // kind tkUnknown, yet it is drawn with the symbol attribute.
    h.BeginLine("!", 0);
    EXPECT_EQ(h.CurrentTokenAttribute(), h.SymbolAttri());
    EXPECT_EQ(SplitLines(h.SampleSourceText())[0], "&scoped-define FirstChar 65");
}

}  // namespace
