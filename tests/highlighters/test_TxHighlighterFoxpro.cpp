// The FoxPro highlighter: star and "&&" comments, dot literals, strings, numbers, symbols.
#include "highlighters/TxHighlighterFoxpro.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using F = TTxFoxproSyntax;

// Scans a table of single lines with one highlighter and compares tokens and end range. All rows
// start and end at 0, the unclosed string and brace rows among them, so nothing is carried to a
// following line.
TEST(FoxproTokens, Table)
{
    // A star is a comment at the start of the line and a symbol after a blank. ".t." is one
    // symbol, while ".TRUE." gives a dot, an identifier and a dot. "0x1F" stays whole, but in
    // "0xAB" the number stops after "0x" and the letters become an identifier.
    const HlCase cases[] = {
        {0, "* note", {{F::tkComment, "* note"}}, 0},
        {0, " *", {{F::tkSpace, " "}, {F::tkSymbol, "*"}}, 0},
        {0, "x && note", {{F::tkIdentifier, "x"}, {F::tkSpace, " "}, {F::tkComment, "&& note"}}, 0},
        {0, "&x", {{F::tkSymbol, "&"}, {F::tkIdentifier, "x"}}, 0},
        {0, ".t. .AND. .Or.", {{F::tkSymbol, ".t."}, {F::tkSpace, " "}, {F::tkSymbol, ".AND."}, {F::tkSpace, " "},
                                {F::tkSymbol, ".Or."}}, 0},
        {0, ".TRUE.", {{F::tkSymbol, "."}, {F::tkIdentifier, "TRUE"}, {F::tkSymbol, "."}}, 0},
        {0, "'open", {{F::tkString, "'open"}}, 0},
        {0, "{^2001-01-01", {{F::tkString, "{^2001-01-01"}}, 0},
        {0, "{d} \"\"\"q\"", {{F::tkString, "{d}"}, {F::tkSpace, " "}, {F::tkString, "\"\"\"q\""}}, 0},
        {0, "0x1F 0xAB 1..2", {{F::tkNumber, "0x1F"}, {F::tkSpace, " "}, {F::tkNumber, "0x"}, {F::tkIdentifier, "AB"},
                               {F::tkSpace, " "}, {F::tkNumber, "1"}, {F::tkSymbol, "."}, {F::tkSymbol, "."},
                               {F::tkNumber, "2"}}, 0},
        {0, "<<= >> == =", {{F::tkSymbol, "<<="}, {F::tkSpace, " "}, {F::tkSymbol, ">>"}, {F::tkSpace, " "},
                            {F::tkSymbol, "=="}, {F::tkSpace, " "}, {F::tkSymbol, "="}}, 0},
        {0, "@ 1,2 SAY _screen", {{F::tkKeyword, "@"}, {F::tkSpace, " "}, {F::tkNumber, "1"}, {F::tkSymbol, ","},
                                  {F::tkNumber, "2"}, {F::tkSpace, " "}, {F::tkKeyword, "SAY"}, {F::tkSpace, " "},
                                  {F::tkKeyword, "_screen"}}, 0},
        {0, "#$}\xE4", {{F::tkUnknown, "#"}, {F::tkUnknown, "$"}, {F::tkUnknown, "}"}, {F::tkUnknown, "\xE4"}}, 0},
    };
    F h;
    // A failed EXPECT_EQ does not end the loop, so the line is added to the message to tell the
    // rows apart.
    for (const HlCase& c : cases)
        EXPECT_EQ(Tokenize(h, c.line, c.range), c.Expected()) << c.line;
}

}  // namespace
