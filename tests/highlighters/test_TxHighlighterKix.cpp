// The KiXtart highlighter: folded keywords with digits matching any digit, variables and macros,
// strings, character codes and comments.
#include "highlighters/TxHighlighterKix.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using X = TTxKixSyntax;

// There are no range fields, because every row starts without a range and must end with range 0.
struct Case {
    const char* line;
    HlTokens tokens;
};
// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Case; otherwise a failing row is not printed as its text.
void PrintTo(const Case& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

class KixTokens : public ::testing::TestWithParam<Case> {};

TEST_P(KixTokens, Scan)
{
    TTxKixSyntax h;
    HlScan s = Tokenize(h, GetParam().line);
    EXPECT_EQ(s.tokens, GetParam().tokens) << GetParam().line;
    // Even the row with the open quote must give 0: a string ends with its line and never reaches
    // the next one.
    EXPECT_EQ(s.range, 0u);
}

// A digit in a keyword stands for exactly one digit, so "cookie7" matches and "COOKIE12" does not.
// An underscore cannot start a macro name, which leaves "@" alone before "_x", yet it may stand
// inside a variable as in "$a_1". A second dot ends a number: "1..2" gives 1, two dots and 2.
const Case kCases[] = {
    {"color COLOR Color colors", {{X::tkKeyword, "color"}, {X::tkSpace, " "}, {X::tkKeyword, "COLOR"},
                                  {X::tkSpace, " "}, {X::tkKeyword, "Color"}, {X::tkSpace, " "},
                                  {X::tkIdentifier, "colors"}}},
    {"cookie7 COOKIE12", {{X::tkKeyword, "cookie7"}, {X::tkSpace, " "}, {X::tkIdentifier, "COOKIE12"}}},
    {"$USERID=@USERID USERID", {{X::tkVariable, "$USERID"}, {X::tkUnknown, "="}, {X::tkMacro, "@USERID"},
                                {X::tkSpace, " "}, {X::tkKeyword, "USERID"}}},
    {"@_x $a_1", {{X::tkMacro, "@"}, {X::tkIdentifier, "_x"}, {X::tkSpace, " "}, {X::tkVariable, "$a_1"}}},
    {"? #13#", {{X::tkKeyword, "?"}, {X::tkSpace, " "}, {X::tkString, "#13"}, {X::tkString, "#"}}},
    {"\"it's\" 'say \"hi\"'", {{X::tkString, "\"it's\""}, {X::tkSpace, " "}, {X::tkString, "'say \"hi\"'"}}},
    {"AT(1, 30) 'open", {{X::tkKeyword, "AT"}, {X::tkUnknown, "("}, {X::tkNumber, "1"}, {X::tkUnknown, ","},
                         {X::tkSpace, " "}, {X::tkNumber, "30"}, {X::tkUnknown, ")"}, {X::tkSpace, " "},
                         {X::tkString, "'open"}}},
    {"1.5e3 1..2 ; note", {{X::tkNumber, "1.5e3"}, {X::tkSpace, " "}, {X::tkNumber, "1"}, {X::tkUnknown, "."},
                           {X::tkUnknown, "."}, {X::tkNumber, "2"}, {X::tkSpace, " "}, {X::tkComment, "; note"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, KixTokens, ::testing::ValuesIn(kCases), CaseName());

// The token kind and the attribute used for drawing are separate answers: "(" stays tkUnknown but
// takes the identifier attribute.
TEST(Kix, PunctuationIsDrawnAsIdentifier)
{
    TTxKixSyntax h;
    // BeginLine already scans the first token, so its kind can be read without a call to
    // ScanNextToken.
    h.BeginLine("(", 0);
    EXPECT_EQ(h.CurrentTokenKind(), X::tkUnknown);
    EXPECT_EQ(h.CurrentTokenAttribute(), h.IdentifierAttri());
}

}  // namespace
