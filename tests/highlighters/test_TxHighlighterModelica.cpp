// The Modelica highlighter: strings and quoted names over lines, escapes, numbers, directives.
#include "highlighters/TxHighlighterModelica.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using M = TTxModelicaSyntax;

using Case = HlCase;

// The end range matters in most rows here, since strings, quoted names and block comments can all
// stay open at a line's end.
class ModelicaTokens : public ::testing::TestWithParam<Case> {};

TEST_P(ModelicaTokens, Scan)
{
    TTxModelicaSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

// Strings and quoted names leave different ranges, because the next line must know whether a
// double or a single quote closes the token. In the row with two backslashes the first is followed
// by a backslash and passes alone, then the second takes the quote along, so the string is still
// open at the end. Operators pair up from a limited set: ">=" and "||" are one token, but ":=" is
// two and "<>=" is read as "<" and ">=". A directive runs to the line's end, so the quote inside
// it opens nothing.
const Case kCases[] = {
    {M::rsNone, "s = \"ab", {{M::tkIdentifier, "s"}, {M::tkSpace, " "}, {M::tkSymbol, "="}, {M::tkSpace, " "},
                             {M::tkString, "\"ab"}}, M::rsString},
    {M::rsNone, "\"", {{M::tkString, "\""}}, M::rsString},
    {M::rsString, "", {}, M::rsString},
    {M::rsString, "cd\" x", {{M::tkString, "cd\""}, {M::tkSpace, " "}, {M::tkIdentifier, "x"}}, M::rsNone},
    {M::rsNone, "\"a\\\"b\"", {{M::tkString, "\"a\\\"b\""}}, M::rsNone},
    // A backslash takes only a double quote along: the second of two escapes the quote.
    {M::rsNone, "\"a\\\\\"b", {{M::tkString, "\"a\\\\\"b"}}, M::rsString},
    {M::rsNone, "'my name' x", {{M::tkString, "'my name'"}, {M::tkSpace, " "}, {M::tkIdentifier, "x"}}, M::rsNone},
    {M::rsNone, "'open", {{M::tkString, "'open"}}, M::rsQuotedName},
    {M::rsQuotedName, "name'", {{M::tkString, "name'"}}, M::rsNone},
    {M::rsNone, "Real real Integer", {{M::tkKeyword, "Real"}, {M::tkSpace, " "}, {M::tkIdentifier, "real"},
                                      {M::tkSpace, " "}, {M::tkKeyword, "Integer"}}, M::rsNone},
    {M::rsNone, "1.5e3 10L 1..3", {{M::tkNumber, "1.5e3"}, {M::tkSpace, " "}, {M::tkNumber, "10L"}, {M::tkSpace, " "},
                                   {M::tkNumber, "1"}, {M::tkSymbol, "."}, {M::tkSymbol, "."}, {M::tkNumber, "3"}},
     M::rsNone},
    {M::rsNone, "x := 1; # a \"b", {{M::tkIdentifier, "x"}, {M::tkSpace, " "}, {M::tkSymbol, ":"}, {M::tkSymbol, "="},
                                    {M::tkSpace, " "}, {M::tkNumber, "1"}, {M::tkSymbol, ";"}, {M::tkSpace, " "},
                                    {M::tkDirective, "# a \"b"}}, M::rsNone},
    {M::rsNone, "/*", {{M::tkComment, "/*"}}, M::rsComment},
    {M::rsNone, "/*/ x", {{M::tkComment, "/*/ x"}}, M::rsComment},
    {M::rsComment, "a */ // b", {{M::tkComment, "a */"}, {M::tkSpace, " "}, {M::tkComment, "// b"}}, M::rsNone},
    {M::rsNone, "a<>=b||c", {{M::tkIdentifier, "a"}, {M::tkSymbol, "<"}, {M::tkSymbol, ">="}, {M::tkIdentifier, "b"},
                             {M::tkSymbol, "||"}, {M::tkIdentifier, "c"}}, M::rsNone},
    {M::rsNone, "$?@", {{M::tkUnknown, "$"}, {M::tkUnknown, "?"}, {M::tkSymbol, "@"}}, M::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Lines, ModelicaTokens, ::testing::ValuesIn(kCases), CaseName());

// Every line starts from the end range of the one before, so a range lost on the empty second line
// would turn "b" into an identifier.
TEST(ModelicaSyntax, StringOverSeveralLines)
{
    TTxModelicaSyntax h;
    std::vector<HlScan> scans = TokenizeLines(h, {"x = \"a", "", "b", "c\";"});
    // The empty line has no tokens to compare, so its range is the one sign that the string is
    // still open.
    EXPECT_EQ(scans[1].range, std::uintptr_t(M::rsString));
    EXPECT_EQ(scans[2].tokens, HlTokens({{M::tkString, "b"}}));
    // The closing quote belongs to the string token; scanning then goes on as code, which makes
    // the semicolon a symbol.
    EXPECT_EQ(scans[3].tokens, HlTokens({{M::tkString, "c\""}, {M::tkSymbol, ";"}}));
    EXPECT_EQ(scans[3].range, std::uintptr_t(M::rsNone));
}

}  // namespace
