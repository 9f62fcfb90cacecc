// The CA-Clipper highlighter: the first-column star, directives, numbers, strings, block comments.
#include "highlighters/TxHighlighterCAC.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using C = TTxCACSyntax;
// Checks Clipper scanning in two ways: a table gives the start range, tokens and end range of
// single lines, and a second test scans a small program in shuffled order. The stored range is
// what links lines, since an open block comment ends its line in B and the next line has to start
// from there. The two constants keep the table rows short.
constexpr std::uintptr_t N = C::rsNone, B = C::rsCComment;

TEST(CACTokens, Table)
{
    const HlCase cases[] = {
        {N, "* all comment", {{C::tkComment, "* all comment"}}, N},
        {N, " * x", {{C::tkSpace, " "}, {C::tkOperator, "*"}, {C::tkSpace, " "}, {C::tkIdentifier, "x"}}, N},
        {N, "_x x_1", {{C::tkUnknown, "_"}, {C::tkIdentifier, "x"}, {C::tkSpace, " "}, {C::tkIdentifier, "x_1"}}, N},
        {N, "if EndIf Return1", {{C::tkKeyword, "if"}, {C::tkSpace, " "}, {C::tkKeyword, "EndIf"}, {C::tkSpace, " "},
                                 {C::tkIdentifier, "Return1"}}, N},
        // Latin letters belong to the hashed word but add nothing to the hash.
        {N, "USE\xE9", {{C::tkIdentifier, "USE\xE9"}}, N},
        {N, "'''a' \"b'\" 'c", {{C::tkString, "'''a'"}, {C::tkSpace, " "}, {C::tkString, "\"b'\""}, {C::tkSpace, " "},
                                {C::tkString, "'c"}}, N},
        {N, "'a''b'", {{C::tkString, "'a'"}, {C::tkString, "'b'"}}, N},
        {N, "1.5E3 1..2", {{C::tkNumber, "1.5E3"}, {C::tkSpace, " "}, {C::tkNumber, "1"}, {C::tkOperator, "."},
                           {C::tkOperator, "."}, {C::tkNumber, "2"}}, N},
        {N, "#define X \"t\" // c", {{C::tkDirective, "#define X "}, {C::tkString, "\"t\""}, {C::tkSpace, " "},
                                      {C::tkComment, "// c"}}, N},
        {N, "#include // c", {{C::tkDirective, "#include "}, {C::tkComment, "// c"}}, N},
        {N, "a /* b", {{C::tkIdentifier, "a"}, {C::tkSpace, " "}, {C::tkComment, "/* b"}}, B},
        {N, "/*/ x */y", {{C::tkComment, "/*/ x */"}, {C::tkIdentifier, "y"}}, N},
        {B, "", {}, B},
        {B, "still */ a/b", {{C::tkComment, "still */"}, {C::tkSpace, " "}, {C::tkIdentifier, "a"},
                             {C::tkOperator, "/"}, {C::tkIdentifier, "b"}}, N},
        {0, "x", {{C::tkIdentifier, "x"}}, 0},
        {N, "%\\`\x80", {{C::tkUnknown, "%"}, {C::tkUnknown, "\\"}, {C::tkUnknown, "`"}, {C::tkUnknown, "\x80"}}, N},
    };
    C h;
    for (const HlCase& c : cases)
        EXPECT_EQ(Tokenize(h, c.line, c.range), c.Expected()) << c.line;
    // Operators have a token kind of their own, yet asking for the standard symbol attribute
    // yields null, so callers must be ready for that.
    EXPECT_EQ(h.StandardAttribute(siSymbol), nullptr);
    EXPECT_EQ(h.StandardAttribute(siWhitespace), h.SpaceAttri());
}

TEST(CACTokens, LinesScanTheSameInAnyOrder)
{
    // The comment opened on the third line closes on the sixth, across an empty line, so the lines
    // between scan correctly only from their stored range.
    const std::vector<std::string> lines = {"* header", "FUNCTION Main()", "   LOCAL x := 1.5 /* start", "   still comment", "", "   end */ x++", "#include \"std.ch\"", "   ? '''a' // done", "RETURN NIL"};
    C h;
    // Reset first, so that the range read next is the highlighter's own starting range.
    h.ClearRange();
    const std::uintptr_t start = h.RangeState();
    for (unsigned seed = 1; seed <= 3; ++seed)
        EXPECT_EQ(CheckRandomOrder(h, lines, seed, start), "");
}

}  // namespace
