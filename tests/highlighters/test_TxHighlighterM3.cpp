// The Modula 3 highlighter: nesting comments and pragmas with their depth, word lists, numbers.
#include "highlighters/TxHighlighterM3.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using M = TTxM3Syntax;

// Packs a range the way the highlighter reports it: the kind in the low 16 bits and the nesting
// depth above them. Nested(rsComment, 2) is 0x20000 with the kind in its low bits. The kind must
// fit in 16 bits or it would change the depth. The depth is widened before the shift so that the
// shift works on the full width of the range.
constexpr std::uintptr_t Nested(M::TM3Range kind, unsigned depth)
{
    return (std::uintptr_t(depth) << 16) | kind;
}

class M3Tokens : public ::testing::TestWithParam<HlCase> {};

TEST_P(M3Tokens, Scan)
{
    TTxM3Syntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

// Each opener adds one to the depth and each closer takes one away. "(* a (* b *) c" goes 1, 2, 1
// and so ends at depth 1, all in a single comment token. When the depth falls to zero the range is
// plain rsNone again. Words are matched whole and by case: "begin" and "REFS" are identifiers,
// while "REFANY" is a reserved word of its own and not "REF" with a tail.
const HlCase kCases[] = {
    // Nesting: the first *) leaves depth 1 and the comment goes on.
    {M::rsNone, "(* a (* b *) c *) x", {{M::tkComment, "(* a (* b *) c *)"}, {M::tkSpace, " "}, {M::tkIdentifier, "x"}},
     M::rsNone},
    {M::rsNone, "(* a (* b *) c", {{M::tkComment, "(* a (* b *) c"}}, Nested(M::rsComment, 1)},
    {M::rsNone, "(* (*", {{M::tkComment, "(* (*"}}, Nested(M::rsComment, 2)},
    {M::rsNone, "(*", {{M::tkComment, "(*"}}, Nested(M::rsComment, 1)},
    {Nested(M::rsComment, 2), "*) x *)y", {{M::tkComment, "*) x *)"}, {M::tkIdentifier, "y"}}, M::rsNone},
    {Nested(M::rsComment, 1), "", {}, Nested(M::rsComment, 1)},
    // Only the same opener nests.
    {M::rsNone, "(* <* *) x", {{M::tkComment, "(* <* *)"}, {M::tkSpace, " "}, {M::tkIdentifier, "x"}}, M::rsNone},
    {M::rsNone, "<* INLINE *>", {{M::tkPragma, "<* INLINE *>"}}, M::rsNone},
    {M::rsNone, "<* a", {{M::tkPragma, "<* a"}}, Nested(M::rsPragma, 1)},
    {Nested(M::rsPragma, 1), "b *> c", {{M::tkPragma, "b *>"}, {M::tkSpace, " "}, {M::tkIdentifier, "c"}}, M::rsNone},
    {M::rsNone, "a<b(.", {{M::tkIdentifier, "a"}, {M::tkSymbol, "<"}, {M::tkIdentifier, "b"}, {M::tkSymbol, "(."}},
     M::rsNone},
    // An unknown range kind is no construct and carries no depth.
    {Nested(M::TM3Range(7), 3), "x", {{M::tkIdentifier, "x"}}, M::rsNone},

    {M::rsNone, "BEGIN begin END TRUE NIL", {{M::tkKeyword, "BEGIN"}, {M::tkSpace, " "}, {M::tkIdentifier, "begin"},
                                             {M::tkSpace, " "}, {M::tkKeyword, "END"}, {M::tkSpace, " "},
                                             {M::tkReserved, "TRUE"}, {M::tkSpace, " "}, {M::tkReserved, "NIL"}},
     M::rsNone},
    {M::rsNone, "REF REFANY REFS", {{M::tkKeyword, "REF"}, {M::tkSpace, " "}, {M::tkReserved, "REFANY"},
                                    {M::tkSpace, " "}, {M::tkIdentifier, "REFS"}}, M::rsNone},

    {M::rsNone, "\"a\\\"b\" 'c'", {{M::tkString, "\"a\\\"b\""}, {M::tkSpace, " "}, {M::tkString, "'c'"}}, M::rsNone},
    {M::rsNone, "'''' '\\'' x", {{M::tkString, "''''"}, {M::tkSpace, " "}, {M::tkString, "'\\''"}, {M::tkSpace, " "},
                                 {M::tkIdentifier, "x"}}, M::rsNone},
    // A backslash escapes a backslash in character literals too, so '\\' closes.
    {M::rsNone, "'\\\\' x", {{M::tkString, "'\\\\'"}, {M::tkSpace, " "}, {M::tkIdentifier, "x"}}, M::rsNone},
    {M::rsNone, "\"open", {{M::tkString, "\"open"}}, M::rsNone},
    {M::rsNone, "`~\xE4!", {{M::tkUnknown, "`"}, {M::tkUnknown, "~"}, {M::tkUnknown, "\xE4"}, {M::tkSymbol, "!"}},
     M::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Lines, M3Tokens, ::testing::ValuesIn(kCases), CaseName());

// Leaves out the ranges because the test body starts and ends every number in rsNone.
struct NumberCase {
    const char* text;
    HlTokens tokens;
};
// Needs its own overload, as the one lookup finds must take exactly the parameter type of the
// suite.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

class M3Numbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(M3Numbers, Scan)
{
    TTxM3Syntax h;
    EXPECT_EQ(Tokenize(h, GetParam().text, M::rsNone), (HlScan{GetParam().tokens, M::rsNone}));
}

// The digits after the underscore must fit the base before it: "2_1010" is a number, but the last
// digit of "2_102" is too large for base 2 and the whole run becomes one error token. A real needs
// a digit after its point and after its exponent letter, so "1.E3" and "1E" are errors. After a
// nonzero start, "1..5" loses its first dot to the error token "1."; after a zero, "0..5" keeps
// both dots as symbols. Leading zeros do not change the base, as "016_A" shows.
const NumberCase kNumbers[] = {
    {"16_FF", {{M::tkNumber, "16_FF"}}},
    {"16_ff", {{M::tkNumber, "16_ff"}}},
    {"2_1010", {{M::tkNumber, "2_1010"}}},
    {"8_777", {{M::tkNumber, "8_777"}}},
    {"2_102", {{M::tkSyntaxError, "2_102"}}},
    {"2_ x", {{M::tkSyntaxError, "2_"}, {M::tkSpace, " "}, {M::tkIdentifier, "x"}}},
    {"1.5E+3", {{M::tkNumber, "1.5E+3"}}},
    {"1.0D0", {{M::tkNumber, "1.0D0"}}},
    {"1.E3", {{M::tkSyntaxError, "1.E3"}}},
    {"1E", {{M::tkSyntaxError, "1E"}}},
    {"12abc", {{M::tkSyntaxError, "12abc"}}},
    {"1..5", {{M::tkSyntaxError, "1."}, {M::tkSymbol, "."}, {M::tkNumber, "5"}}},
    {"0x1F", {{M::tkSyntaxError, "0x1F"}}},
    {"0 000;", {{M::tkNumber, "0"}, {M::tkSpace, " "}, {M::tkNumber, "000"}, {M::tkSymbol, ";"}}},
    // A real literal after leading zeros stays one number.
    {"0.5", {{M::tkNumber, "0.5"}}},
    {"00.25E-1", {{M::tkNumber, "00.25E-1"}}},
    {"0..5", {{M::tkNumber, "0"}, {M::tkSymbol, "."}, {M::tkSymbol, "."}, {M::tkNumber, "5"}}},
    {"016_A", {{M::tkNumber, "016_A"}}},
};
INSTANTIATE_TEST_SUITE_P(Numbers, M3Numbers, ::testing::ValuesIn(kNumbers), CaseName());

// Follows the depth from line to line: 2 after the first, still 2 after the empty one, 1 after "*)
// c" and none after "d *)".
TEST(M3Syntax, CommentDepthCarriesOverLines)
{
    TTxM3Syntax h;
    std::vector<HlScan> scans = TokenizeLines(h, {"x (* a (* b", "", "*) c", "d *) END"}, M::rsNone);
    EXPECT_EQ(scans[0].range, Nested(M::rsComment, 2));
    EXPECT_EQ(scans[1].range, Nested(M::rsComment, 2));
    // The closer ends just the inner comment, so the text after it is still comment and the line
    // is one token.
    EXPECT_EQ(scans[2].tokens, HlTokens({{M::tkComment, "*) c"}}));
    EXPECT_EQ(scans[2].range, Nested(M::rsComment, 1));
    EXPECT_EQ(scans[3].tokens, HlTokens({{M::tkComment, "d *)"}, {M::tkSpace, " "}, {M::tkKeyword, "END"}}));
    EXPECT_EQ(scans[3].range, std::uintptr_t(M::rsNone));
}

TEST(M3Syntax, FixtureKeepsInvariants)
{
    TTxM3Syntax h;
    const std::vector<std::string> lines = {
        "MODULE Main EXPORTS Main;  (* a (* nested *)",
        "   comment *)",
        "IMPORT IO, Fmt;",
        "<* FATAL ANY",
        "*>",
        "PROCEDURE Half(x: REAL): REAL = BEGIN RETURN x * 0.5 END Half;",
        "VAR n := 16_FF; c := 'a'; s := \"text\\n\";",
        "BEGIN IO.Put(Fmt.Int(n) & \"\\n\") END Main.",
    };
    // CheckLines reports by text, so comparing with an empty string puts its message into the
    // failure output.
    EXPECT_EQ(CheckLines(h, lines), "");
    // A final rsNone shows that each opener in the module met its closer; a miscounted depth would
    // surface here.
    EXPECT_EQ(TokenizeLines(h, lines).back().range, std::uintptr_t(M::rsNone));
}

}  // namespace
