// The 68HC11 assembler highlighter: the operand state decides what a blank or a "*" starts.
#include "highlighters/TxHighlighterHC11.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using H = TTxHC11Syntax;

// One table row: a source line and the kind and text of each token it must scan into. It has no
// range field because Scan expects end range 0 for every row.
struct Case {
    const char* line;
    HlTokens tokens;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Case. A failing row then shows its source line instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.line;
}

class HC11Tokens : public ::testing::TestWithParam<Case> {};

TEST_P(HC11Tokens, Scan)
{
    H h;
    EXPECT_EQ(Tokenize(h, GetParam().line), (HlScan{GetParam().tokens, 0}));
}

// After a mnemonic the first blank is a space and the next one starts the comment, as in "STAA
// SCCR2 x"; NOP takes no operand, so its first blank already does. A "*" in column 0 opens a
// comment but is a symbol as the operand of EQU. "%0102" splits into "%010" and "2", since 2 is no
// binary digit. After "RTS\r\n" the blank is a plain space again.
const Case kCases[] = {
    {"STAA SCCR2 x", {{H::tkKeyword, "STAA"}, {H::tkSpace, " "}, {H::tkIdentifier, "SCCR2"}, {H::tkComment, " x"}}},
    {"NOP x y", {{H::tkKeyword, "NOP"}, {H::tkComment, " x y"}}},
    {"MAIN    EQU     *        ;here", {{H::tkIdentifier, "MAIN"}, {H::tkSpace, "    "}, {H::tkDirective, "EQU"},
                                         {H::tkSpace, "     "}, {H::tkSymbol, "*"},
                                         {H::tkComment, "        ;here"}}},
    {"* whole line", {{H::tkComment, "* whole line"}}},
    {"loop: NOP", {{H::tkIdentifier, "loop"}, {H::tkSymbol, ":"}, {H::tkSpace, " "}, {H::tkKeyword, "NOP"}}},
    {"staa EQU_ x", {{H::tkIdentifier, "staa"}, {H::tkSpace, " "}, {H::tkIdentifier, "EQU_"}, {H::tkSpace, " "},
                     {H::tkIdentifier, "x"}}},
    {"\tLDAA\t#$05,X;c", {{H::tkSpace, "\t"}, {H::tkKeyword, "LDAA"}, {H::tkSpace, "\t"}, {H::tkSymbol, "#"},
                          {H::tkNumber, "$05"}, {H::tkSymbol, ","}, {H::tkIdentifier, "X"}, {H::tkSymbol, ";"},
                          {H::tkIdentifier, "c"}}},
    {"FCB %0102 $ % 12", {{H::tkKeyword, "FCB"}, {H::tkSpace, " "}, {H::tkNumber, "%010"}, {H::tkNumber, "2"},
                          {H::tkComment, " $ % 12"}}},
    {"LDX *+2", {{H::tkKeyword, "LDX"}, {H::tkSpace, " "}, {H::tkSymbol, "*"}, {H::tkUnknown, "+"},
                 {H::tkNumber, "2"}}},
    {"FCC 'ab' c", {{H::tkKeyword, "FCC"}, {H::tkSpace, " "}, {H::tkString, "'ab'"}, {H::tkComment, " c"}}},
    {"RTS\r\n x", {{H::tkKeyword, "RTS"}, {H::tkSpace, "\r\n"}, {H::tkSpace, " "}, {H::tkIdentifier, "x"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, HC11Tokens, ::testing::ValuesIn(kCases), CaseName());

TEST(HC11Syntax, OpenQuoteStringEndsTheOperand)
{
    // An unclosed "'" string gives up the operand state, so the blank after it is no comment.
    H h;
    EXPECT_EQ(Tokenize(h, "FCC 'ab").tokens,
              HlTokens({{H::tkKeyword, "FCC"}, {H::tkSpace, " "}, {H::tkString, "'ab"}}));
    // A closed string, by contrast, still counts as the operand, so " x" becomes a comment just as
    // it does after 'ab' in the table.
    EXPECT_EQ(Tokenize(h, "FCC \"ab\" x").tokens,
              HlTokens({{H::tkKeyword, "FCC"}, {H::tkSpace, " "}, {H::tkString, "\"ab\""}, {H::tkComment, " x"}}));
}

}  // namespace
