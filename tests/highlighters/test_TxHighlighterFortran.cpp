// The Fortran highlighter: column-one comments, dot operators, numbers and keywords in any case.
#include "highlighters/TxHighlighterFortran.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>
#include <sstream>

namespace {

using F = TTxFortranSyntax;

// Compares the tokens of single lines with a table, then looks up the words of the highlighter's
// own keyword string in lower and upper case. A row has no range fields: the scan starts from the
// default, and the test expects it to end at 0. Lines are independent of each other here, and a
// new highlighter is made for each table row.
struct Case {
    const char* line;
    HlTokens tokens;
};

// GoogleTest finds this function through the namespace of Case, so it must stay beside the type;
// without it a failing row would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.line;
}

class FortranTokens : public ::testing::TestWithParam<Case> {};

TEST_P(FortranTokens, Scan)
{
    F h;
    EXPECT_EQ(Tokenize(h, GetParam().line), (HlScan{GetParam().tokens, 0}));
}

// Most rows begin with a blank because a "c" in column one turns the line into a comment: "call x"
// is one comment, " call x" starts with a keyword. A doubled single quote ends one string and
// starts another, so 'it''s' gives two tokens. ".EQ" without its closing dot falls apart into "."
// and "EQ".
const Case kCases[] = {
    {"call x", {{F::tkComment, "call x"}}},
    {" call x", {{F::tkSpace, " "}, {F::tkKeyword, "call"}, {F::tkSpace, " "}, {F::tkIdentifier, "x"}}},
    {"C     IF (A) THEN", {{F::tkComment, "C     IF (A) THEN"}}},
    {"* star line", {{F::tkComment, "* star line"}}},
    {" A*B ! note", {{F::tkSpace, " "}, {F::tkIdentifier, "A"}, {F::tkSymbol, "*"}, {F::tkIdentifier, "B"},
                     {F::tkSpace, " "}, {F::tkComment, "! note"}}},
    {" END End end endx", {{F::tkSpace, " "}, {F::tkKeyword, "END"}, {F::tkSpace, " "}, {F::tkKeyword, "End"},
                           {F::tkSpace, " "}, {F::tkKeyword, "end"}, {F::tkSpace, " "}, {F::tkIdentifier, "endx"}}},
    {" a.eq.b .And. .true..FALSE.", {{F::tkSpace, " "}, {F::tkIdentifier, "a"}, {F::tkSymbol, ".eq."},
                                     {F::tkIdentifier, "b"}, {F::tkSpace, " "}, {F::tkSymbol, ".And."},
                                     {F::tkSpace, " "}, {F::tkSymbol, ".true."}, {F::tkSymbol, ".FALSE."}}},
    {" .EQ x", {{F::tkSpace, " "}, {F::tkSymbol, "."}, {F::tkIdentifier, "EQ"}, {F::tkSpace, " "},
                {F::tkIdentifier, "x"}}},
    {" 1.5E10 1..5 0x1F", {{F::tkSpace, " "}, {F::tkNumber, "1.5E10"}, {F::tkSpace, " "}, {F::tkNumber, "1"},
                           {F::tkSymbol, "."}, {F::tkSymbol, "."}, {F::tkNumber, "5"}, {F::tkSpace, " "},
                           {F::tkNumber, "0x1F"}}},
    {" <<= >= == = <", {{F::tkSpace, " "}, {F::tkSymbol, "<<="}, {F::tkSpace, " "}, {F::tkSymbol, ">="},
                        {F::tkSpace, " "}, {F::tkSymbol, "=="}, {F::tkSpace, " "}, {F::tkSymbol, "="},
                        {F::tkSpace, " "}, {F::tkSymbol, "<"}}},
    {" 'it''s' 'open", {{F::tkSpace, " "}, {F::tkString, "'it'"}, {F::tkString, "'s'"}, {F::tkSpace, " "},
                        {F::tkString, "'open"}}},
    {" \"\"\"a\" \"b\\\nc\" \"d\re", {{F::tkSpace, " "}, {F::tkString, "\"\"\"a\""}, {F::tkSpace, " "},
                                     {F::tkString, "\"b\\\nc\""}, {F::tkSpace, " "}, {F::tkString, "\"d\r"},
                                     {F::tkIdentifier, "e"}}},
    {" ''' x", {{F::tkSpace, " "}, {F::tkString, "''"}, {F::tkString, "' x"}}},
    {" x@", {{F::tkSpace, " "}, {F::tkIdentifier, "x"}, {F::tkUnknown, "@"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, FortranTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(FortranSyntax, EveryKeywordIsFoundInAnyCase)
{
    // "structure" and "subroutine" hash to 145 and 144, at the top of the table.
    F h;
    std::istringstream in(F::kKeywords);
    int count = 0;
    for (std::string w; in >> w; ++count) {
        // The blank keeps words such as "call" out of column one, where they would scan as
        // comments.
        EXPECT_EQ(Tokenize(h, " " + w).tokens, HlTokens({{F::tkSpace, " "}, {F::tkKeyword, w}}));
        // The reference changes w itself, so the scanned text and the expected token below are
        // both upper case. The cast is needed because toupper is undefined for negative char
        // values.
        for (char& ch : w)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(Tokenize(h, " " + w).tokens, HlTokens({{F::tkSpace, " "}, {F::tkKeyword, w}}));
    }
    // Proves that the loop ran over the full list; adding or removing a keyword means changing
    // this number.
    EXPECT_EQ(count, 49);
}

}  // namespace
