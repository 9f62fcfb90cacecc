// The Perl highlighter: words and variables, "x" forms, numbers, strings.
#include "highlighters/TxHighlighterPerl.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using P = TTxPerlSyntax;

// There is no range column because the scan test wants range 0 after each row, even after the
// unclosed string in the row "open. A row for a construct that carries over a line end would need
// a start and an end range added here.
struct Case {
    const char* line;
    HlTokens tokens;
};
// Google Test finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

class PerlTokens : public ::testing::TestWithParam<Case> {};

TEST_P(PerlTokens, Scan)
{
    // A new highlighter for each row keeps one row's state out of the next.
    TTxPerlSyntax h;
    HlScan s = Tokenize(h, GetParam().line);
    // Kind and text are compared token by token, so a row has to list its blanks too.
    EXPECT_EQ(s.tokens, GetParam().tokens) << GetParam().line;
    EXPECT_EQ(s.range, 0u);
}

// Several rows pin where a token stops. In 1..10 the number gives up its dot because another dot
// follows, while 1.5 keeps it. In $_x the variable ends after $_ and x becomes a word. A backslash
// escapes the quote in a double-quoted string but not in a single-quoted one, so 'a\' is already
// closed and the 1 after it is a number.
const Case kCases[] = {
    {"print Print $NR $nr use strict", {{P::tkKeyword, "print"}, {P::tkSpace, " "}, {P::tkIdentifier, "Print"},
                                        {P::tkSpace, " "}, {P::tkVariable, "$NR"}, {P::tkSpace, " "},
                                        {P::tkIdentifier, "$nr"}, {P::tkSpace, " "}, {P::tkKeyword, "use"},
                                        {P::tkSpace, " "}, {P::tkPragma, "strict"}}},
    {"$_x $0 $$ $! %INC @ARGV", {{P::tkVariable, "$_"}, {P::tkIdentifier, "x"}, {P::tkSpace, " "},
                                 {P::tkVariable, "$0"}, {P::tkSpace, " "}, {P::tkVariable, "$$"}, {P::tkSpace, " "},
                                 {P::tkVariable, "$!"}, {P::tkSpace, " "}, {P::tkVariable, "%INC"}, {P::tkSpace, " "},
                                 {P::tkVariable, "@ARGV"}}},
    {"$^W $^", {{P::tkVariable, "$^W"}, {P::tkSpace, " "}, {P::tkVariable, "$^"}}},
    {"x= x", {{P::tkSymbol, "x="}, {P::tkSpace, " "}, {P::tkSymbol, "x"}}},
    {"xor x1 %= %", {{P::tkOperator, "xor"}, {P::tkSpace, " "}, {P::tkIdentifier, "x1"}, {P::tkSpace, " "},
                     {P::tkSymbol, "%="}, {P::tkSpace, " "}, {P::tkSymbol, "%"}}},
    {"1.5 .5 0xFF 1_000", {{P::tkNumber, "1.5"}, {P::tkSpace, " "}, {P::tkNumber, ".5"}, {P::tkSpace, " "},
                           {P::tkNumber, "0xFF"}, {P::tkSpace, " "}, {P::tkNumber, "1_000"}}},
    {"1..10", {{P::tkNumber, "1"}, {P::tkSymbol, ".."}, {P::tkNumber, "10"}}},
    {"1e-5 1-5", {{P::tkNumber, "1e-5"}, {P::tkSpace, " "}, {P::tkNumber, "1"}, {P::tkSymbol, "-"},
                  {P::tkNumber, "5"}}},
    {".= ... .xy", {{P::tkSymbol, ".="}, {P::tkSpace, " "}, {P::tkSymbol, "..."}, {P::tkSpace, " "},
                   {P::tkSymbol, "."}, {P::tkIdentifier, "xy"}}},
    {"<=>||=**->", {{P::tkSymbol, "<=>"}, {P::tkSymbol, "||="}, {P::tkSymbol, "**"}, {P::tkSymbol, "->"}}},
    {"\"a\\\"b\" 1", {{P::tkString, "\"a\\\"b\""}, {P::tkSpace, " "}, {P::tkNumber, "1"}}},
    {"\"a\\\\\" 1", {{P::tkString, "\"a\\\\\""}, {P::tkSpace, " "}, {P::tkNumber, "1"}}},
    {"'a\\' 1", {{P::tkString, "'a\\'"}, {P::tkSpace, " "}, {P::tkNumber, "1"}}},
    {"\"open", {{P::tkString, "\"open"}}},
    // The third of three opening quotes opens the string; a fourth closes it.
    {"\"\"\" x", {{P::tkString, "\"\"\" x"}}},
    {"\"\"\"\" x", {{P::tkString, "\"\"\"\""}, {P::tkSpace, " "}, {P::tkSymbol, "x"}}},
    {"\"\" x", {{P::tkString, "\"\""}, {P::tkSpace, " "}, {P::tkSymbol, "x"}}},
    {"a # \"b", {{P::tkIdentifier, "a"}, {P::tkSpace, " "}, {P::tkComment, "# \"b"}}},
    {"`\xE9", {{P::tkUnknown, "`"}, {P::tkUnknown, "\xE9"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, PerlTokens, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
