// The Baan 4GL highlighter: dotted words, numbers, strings, comments and operators.
#include "highlighters/TxHighlighterBaan.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using B = TTxBaanSyntax;

// Runs a table of Baan lines through one highlighter and compares tokens and end range with each
// row. Every row starts and ends in range 0, so even the unclosed 'x leaves nothing open for a
// following line.
TEST(BaanTokens, Table)
{
    // Tokens must join up to the whole line, blanks included. A number stops at the first
    // character that cannot belong to it, so 1abc gives 1 and abc, and operators take the longest
    // match, so <<= is one token.
    const HlCase cases[] = {
        {0, "brp.open sql.close db.x", {{B::tkVariable, "brp.open"}, {B::tkSpace, " "}, {B::tkKeyword, "sql.close"},
                                        {B::tkSpace, " "}, {B::tkIdentifier, "db.x"}}, 0},
        {0, "strip$ STRIP$", {{B::tkKeyword, "strip$"}, {B::tkSpace, " "}, {B::tkKeyword, "STRIP$"}}, 0},
        // Digits weigh nothing in the keyword hash and match any digit, so "__int99" is a keyword too.
        {0, "__int99 __declspe __declspec", {{B::tkKeyword, "__int99"}, {B::tkSpace, " "}, {B::tkKeyword, "__declspe"},
                                             {B::tkSpace, " "}, {B::tkIdentifier, "__declspec"}}, 0},
        {0, "0x1F 1.5e3L 1abc", {{B::tkNumber, "0x1F"}, {B::tkSpace, " "}, {B::tkNumber, "1.5e3L"}, {B::tkSpace, " "},
                                 {B::tkNumber, "1"}, {B::tkIdentifier, "abc"}}, 0},
        {0, "\"a|b\" | c", {{B::tkString, "\"a|b\""}, {B::tkSpace, " "}, {B::tkComment, "| c"}}, 0},
        {0, "'x", {{B::tkString, "'x"}}, 0},
        {0, "#pragma x", {{B::tkDirective, "#pragma x"}}, 0},
        {0, "a<<=b->c!=d", {{B::tkIdentifier, "a"}, {B::tkSymbol, "<<="}, {B::tkIdentifier, "b"}, {B::tkSymbol, "->"},
                            {B::tkIdentifier, "c"}, {B::tkSymbol, "!="}, {B::tkIdentifier, "d"}}, 0},
        {0, "?\\`\xFF", {{B::tkUnknown, "?"}, {B::tkUnknown, "\\"}, {B::tkUnknown, "`"}, {B::tkUnknown, "\xFF"}}, 0},
    };
    // All rows share this object, so state left behind by one row can show up as a mismatch in the
    // next.
    B h;
    for (const HlCase& c : cases)
        EXPECT_EQ(Tokenize(h, c.line, c.range), c.Expected()) << c.line;
}

}  // namespace
