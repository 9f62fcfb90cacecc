// The GW-TEL highlighter: its neutral range 1 beside the open comment 0, in the scanner and in an
// editor's stored ranges; keywords, numbers, strings and operators.
#include "highlighters/TxHighlighterGWS.h"
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using G = TTxGWScriptSyntax;

class GWScriptTokens : public ::testing::TestWithParam<HlCase> {};

TEST_P(GWScriptTokens, Scan)
{
    TTxGWScriptSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

const HlCase kCases[] = {
    {G::rsNone, "while string While String", {{G::tkKeyword, "while"}, {G::tkSpace, " "}, {G::tkKeyword, "string"},
                                              {G::tkSpace, " "}, {G::tkIdentifier, "While"}, {G::tkSpace, " "},
                                              {G::tkIdentifier, "String"}}, G::rsNone},
    {G::rsNone, "0xFFUL 1.5 1..2", {{G::tkNumber, "0xFFUL"}, {G::tkSpace, " "}, {G::tkNumber, "1.5"}, {G::tkSpace, " "},
                                    {G::tkNumber, "1"}, {G::tkSymbol, "."}, {G::tkSymbol, "."}, {G::tkNumber, "2"}},
     G::rsNone},
    {G::rsNone, "@#\xE4", {{G::tkUnknown, "@"}, {G::tkUnknown, "#"}, {G::tkUnknown, "\xE4"}}, G::rsNone},
    {G::rsNone, "\"a\\\"b\" x", {{G::tkString, "\"a\\\"b\""}, {G::tkSpace, " "}, {G::tkIdentifier, "x"}}, G::rsNone},
    {G::rsNone, "\"a\\\\\" x", {{G::tkString, "\"a\\\\\""}, {G::tkSpace, " "}, {G::tkIdentifier, "x"}}, G::rsNone},
    {G::rsNone, "\"open", {{G::tkString, "\"open"}}, G::rsNone},
    {G::rsNone, "\"\"\"a\" b", {{G::tkString, "\"\"\"a\""}, {G::tkSpace, " "}, {G::tkIdentifier, "b"}}, G::rsNone},
    {G::rsNone, "'\\'' 'c'", {{G::tkString, "'\\''"}, {G::tkSpace, " "}, {G::tkString, "'c'"}}, G::rsNone},
    {G::rsNone, "a<<=b->c...d", {{G::tkIdentifier, "a"}, {G::tkSymbol, "<<="}, {G::tkIdentifier, "b"},
                                 {G::tkSymbol, "->"}, {G::tkIdentifier, "c"}, {G::tkSymbol, "..."},
                                 {G::tkIdentifier, "d"}}, G::rsNone},
    {G::rsNone, "x /= 2 // note", {{G::tkIdentifier, "x"}, {G::tkSpace, " "}, {G::tkSymbol, "/="}, {G::tkSpace, " "},
                                   {G::tkNumber, "2"}, {G::tkSpace, " "}, {G::tkComment, "// note"}}, G::rsNone},
    // The search for the closer starts after the opener: "/*/" stays open.
    {G::rsNone, "/*/", {{G::tkComment, "/*/"}}, G::rsComment},
    {G::rsNone, "a /* b */ c", {{G::tkIdentifier, "a"}, {G::tkSpace, " "}, {G::tkComment, "/* b */"}, {G::tkSpace, " "},
                                {G::tkIdentifier, "c"}}, G::rsNone},
    // 0 is the open comment: a line restored from it starts inside one.
    {G::rsComment, "int */ int", {{G::tkComment, "int */"}, {G::tkSpace, " "}, {G::tkKeyword, "int"}}, G::rsNone},
    {G::rsComment, "", {}, G::rsComment},
    {G::TGWScriptRange(9), "int", {{G::tkKeyword, "int"}}, G::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Lines, GWScriptTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(GWScriptSyntax, ClearRangeIsTheNeutralOne)
{
    TTxGWScriptSyntax h;
    EXPECT_EQ(h.RangeState(), std::uintptr_t(G::rsNone));
    h.RestoreRange(G::rsComment);
    h.ClearRange();
    EXPECT_EQ(h.RangeState(), std::uintptr_t(G::rsNone));
}

// An editor starts its first line from ClearRange and the others from the stored range, so a
// file that opens with code is not taken for one inside a comment.
TEST(GWScriptSyntax, EditorStoresTheNeutralRange)
{
    TTxEdit edit;
    TTxGWScriptSyntax syntax;
    edit.Lines()->SetText("int x = 1;\r\n/* open\r\nstill */ x++;\r\nreturn x;");
    edit.SetHighlighter(&syntax);
    std::vector<intptr_t> ranges;
    for (int i = 0; i < edit.Lines()->Count(); ++i)
        ranges.push_back(edit.Lines()->LineRange(i));
    EXPECT_EQ(ranges, (std::vector<intptr_t>{G::rsNone, G::rsComment, G::rsNone, G::rsNone}));

    // The first line again after an edit, and a line scanned from its stored neighbour.
    edit.Lines()->Put(0, "bool b;");
    EXPECT_EQ(edit.Lines()->LineRange(0), intptr_t(G::rsNone));
    EXPECT_EQ(Tokenize(syntax, edit.Lines()->Get(3), static_cast<std::uintptr_t>(edit.Lines()->LineRange(2))),
              (HlScan{{{G::tkKeyword, "return"}, {G::tkSpace, " "}, {G::tkIdentifier, "x"}, {G::tkSymbol, ";"}},
                      G::rsNone}));
    edit.SetHighlighter(nullptr);
}

TEST(GWScriptSyntax, FixtureKeepsInvariants)
{
    TTxGWScriptSyntax h;
    h.ClearRange();
    const std::vector<std::string> lines = {
        "int main() {",
        "  /* counts",
        "",
        "     up */ int n = 0x1F;",
        "  string s = \"a \\\"b\\\" c\";",
        "  while (n-- > 0) { s += 'x'; } // loop",
        "  return n;",
        "}",
    };
    EXPECT_EQ(CheckLines(h, lines, h.RangeState()), "");
    std::vector<HlScan> scans = TokenizeLines(h, lines, h.RangeState());
    EXPECT_EQ(scans[0].range, std::uintptr_t(G::rsNone));
    EXPECT_EQ(scans[2].range, std::uintptr_t(G::rsComment));
    EXPECT_EQ(scans[3].range, std::uintptr_t(G::rsNone));
}

}  // namespace
