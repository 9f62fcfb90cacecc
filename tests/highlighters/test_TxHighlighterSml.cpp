// The Standard ML highlighter: character literals, the Basis switch, comments and strings over lines.
#include "highlighters/TxHighlighterSml.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using S = TTxSMLSyntax;

// Each case gives a start range, a line, the expected tokens and the range left at the line's end.
// The start range lets a single line stand for the continuation of a comment or string opened
// earlier.
class SmlTokens : public ::testing::TestWithParam<HlCase> {};

TEST_P(SmlTokens, Scan)
{
    TTxSMLSyntax h;
    // One comparison covers both tokens and closing range, so a line that splits correctly but
    // leaves the wrong state for its successor still fails.
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

// Comments do not nest: in "(* a (* b *) c" the first "*)" closes everything and c is an
// identifier. The star of an opener may also close it, as in "(*)". An unclosed string carries on
// to the next line only after a final backslash; "cut" without one ends in rsNone. An empty line
// hands its start range on unchanged. The out-of-range start value 7 is scanned as plain code and
// ends in rsNone.
const HlCase kCases[] = {
    {S::rsNone, "val Val VAL", {{S::tkKeyword, "val"}, {S::tkSpace, " "}, {S::tkIdentifier, "Val"}, {S::tkSpace, " "},
                                {S::tkIdentifier, "VAL"}}, S::rsNone},
    {S::rsNone, "x' x'' fn'", {{S::tkIdentifier, "x'"}, {S::tkSpace, " "}, {S::tkIdentifier, "x''"}, {S::tkSpace, " "},
                               {S::tkIdentifier, "fn'"}}, S::rsNone},
    {S::rsNone, "(*)x", {{S::tkComment, "(*)"}, {S::tkIdentifier, "x"}}, S::rsNone},
    {S::rsNone, "(* a (* b *) c", {{S::tkComment, "(* a (* b *)"}, {S::tkSpace, " "}, {S::tkIdentifier, "c"}},
     S::rsNone},
    {S::rsNone, "(* open", {{S::tkComment, "(* open"}}, S::rsComment},
    {S::rsComment, "", {}, S::rsComment},
    {S::rsComment, "end *) val", {{S::tkComment, "end *)"}, {S::tkSpace, " "}, {S::tkKeyword, "val"}}, S::rsNone},
    {S::rsNone, "\"a\\\"b\\\\\" x", {{S::tkString, "\"a\\\"b\\\\\""}, {S::tkSpace, " "}, {S::tkIdentifier, "x"}},
     S::rsNone},
    {S::rsNone, "\"cut", {{S::tkString, "\"cut"}}, S::rsNone},
    {S::rsNone, "\"goes on\\", {{S::tkString, "\"goes on\\"}}, S::rsString},
    {S::rsString, "", {}, S::rsString},
    {S::rsString, "rest\" x", {{S::tkString, "rest\""}, {S::tkSpace, " "}, {S::tkIdentifier, "x"}}, S::rsNone},
    {S::rsString, "more\\", {{S::tkString, "more\\"}}, S::rsString},
    {S::rsNone, "1.5e3 1..2", {{S::tkNumber, "1.5e3"}, {S::tkSpace, " "}, {S::tkNumber, "1"}, {S::tkSymbol, "."},
                               {S::tkSymbol, "."}, {S::tkNumber, "2"}}, S::rsNone},
    {S::rsNone, "a::b @ ^ :", {{S::tkIdentifier, "a"}, {S::tkOperator, "::"}, {S::tkIdentifier, "b"}, {S::tkSpace, " "},
                               {S::tkOperator, "@"}, {S::tkSpace, " "}, {S::tkOperator, "^"}, {S::tkSpace, " "},
                               {S::tkSymbol, ":"}}, S::rsNone},
    {S::rsNone, "~x+( )[!", {{S::tkOperator, "~"}, {S::tkIdentifier, "x"}, {S::tkOperator, "+"}, {S::tkIdentifier, "("},
                             {S::tkSpace, " "}, {S::tkUnknown, ")"}, {S::tkUnknown, "["}, {S::tkUnknown, "!"}},
     S::rsNone},
    {S::TSMLRange(7), "x", {{S::tkIdentifier, "x"}}, S::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Lines, SmlTokens, ::testing::ValuesIn(kCases), CaseName());

struct CharCase {
    const char* text;
    int kind;
    const char* token;  // the first token
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// CharCase; elsewhere a failure would print the raw bytes of the struct.
void PrintTo(const CharCase& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

class SmlCharLiterals : public ::testing::TestWithParam<CharCase> {};

TEST_P(SmlCharLiterals, Scan)
{
    TTxSMLSyntax h;
    const HlScan scan = Tokenize(h, GetParam().text, S::rsNone);
    // ASSERT leaves the test on an empty scan; with EXPECT the next line would index an empty
    // vector.
    ASSERT_FALSE(scan.tokens.empty());
    // Later tokens are ignored, so a case may have text after the literal. Comparing the token's
    // text as well as its kind catches a literal that ends too early or too late.
    EXPECT_EQ(scan.tokens[0], (HlToken{GetParam().kind, GetParam().token}));
}

// Decimal escapes stop at 255: \255 is a character, \256 an error. A faulty literal is still one
// token up to its closing quote, or to the line's end when there is none. Without a quote straight
// after it, '#' stands alone as an identifier.
const CharCase kChars[] = {
    {"#\"a\"", S::tkChar, "#\"a\""},
    {"#\"\\n\"", S::tkChar, "#\"\\n\""},
    {"#\"\\t\"", S::tkChar, "#\"\\t\""},
    {"#\"\\\\\"", S::tkChar, "#\"\\\\\""},
    {"#\"\\065\"", S::tkChar, "#\"\\065\""},
    {"#\"\\255\"", S::tkChar, "#\"\\255\""},
    {"#\"\\256\"", S::tkSyntaxError, "#\"\\256\""},
    // Only digits count as a code: nothing is read as a number that is not one.
    {"#\"\\a9z\"", S::tkSyntaxError, "#\"\\a9z\""},
    {"#\"ab\"", S::tkSyntaxError, "#\"ab\""},
    {"#\"\"", S::tkSyntaxError, "#\"\""},
    {"#\"\\q\"", S::tkSyntaxError, "#\"\\q\""},
    // An escaped quote does not end the literal.
    {"#\"\\\"\" x", S::tkChar, "#\"\\\"\""},
    {"#\"a", S::tkSyntaxError, "#\"a"},
    {"#\"\\", S::tkSyntaxError, "#\"\\"},
    {"#a", S::tkIdentifier, "#"},
};
INSTANTIATE_TEST_SUITE_P(Chars, SmlCharLiterals, ::testing::ValuesIn(kChars), CaseName());

TEST(SmlSyntax, EscapedQuoteLeavesNothingOpen)
{
    TTxSMLSyntax h;
    // If the escaped quote closed the literal, the real closing quote would open a string and
    // swallow " x"; the identifier and the rsNone range rule that out.
    EXPECT_EQ(Tokenize(h, "#\"\\\"\" x", S::rsNone),
              (HlScan{{{S::tkChar, "#\"\\\"\""}, {S::tkSpace, " "}, {S::tkIdentifier, "x"}}, S::rsNone}));
}

TEST(SmlSyntax, BasisOffMakesBasisOperatorsPlain)
{
    TTxSMLSyntax h;
    // The switch is on by default, which is why the table above expects "::", "@" and "^" to be
    // operators without setting it.
    EXPECT_TRUE(h.Basis());
    h.SetBasis(false);
    // With the switch off, "::" falls apart into two ':' symbols, while '@' and '^' turn into
    // identifiers rather than symbols.
    EXPECT_EQ(Tokenize(h, "a::b@c^", S::rsNone),
              (HlScan{{{S::tkIdentifier, "a"}, {S::tkSymbol, ":"}, {S::tkSymbol, ":"}, {S::tkIdentifier, "b"},
                       {S::tkIdentifier, "@"}, {S::tkIdentifier, "c"}, {S::tkIdentifier, "^"}}, S::rsNone}));
}

TEST(SmlSyntax, FixtureOverLines)
{
    TTxSMLSyntax h;
    const std::vector<std::string> lines = {"(* a comment", "", "   over lines *) fun f x =", "  \"long \\",
                                            "   string\" ^ str #\"c\"", "val l = 1 :: [] @ [2]"};
    EXPECT_EQ(CheckLines(h, lines), "");
    std::vector<HlScan> scans = TokenizeLines(h, lines);
    // The empty second line has no tokens, yet must pass the open comment on to the third.
    EXPECT_EQ(scans[1].range, std::uintptr_t(S::rsComment));
    EXPECT_EQ(scans[3].range, std::uintptr_t(S::rsString));
    // The leading blanks belong to the string, because the line before ended in a backslash inside
    // it.
    EXPECT_EQ(scans[4].tokens.front(), (HlToken{S::tkString, "   string\""}));
    EXPECT_EQ(scans[4].tokens.back(), (HlToken{S::tkChar, "#\"c\""}));
    EXPECT_EQ(scans[5].range, std::uintptr_t(S::rsNone));
}

}  // namespace
