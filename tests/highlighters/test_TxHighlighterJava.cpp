// The Java highlighter: documentation comments, identifiers, numbers, strings and escapes.
#include "highlighters/TxHighlighterJava.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using J = TTxJavaSyntax;

using Case = HlCase;

// A row gives a start range, a line, the tokens expected from it and the range expected at its
// end, so each row checks both the split into tokens and the state handed to the following line.
class JavaTokens : public ::testing::TestWithParam<Case> {};

TEST_P(JavaTokens, Scan)
{
    // A new highlighter for every row keeps one row's end state out of the next; the start range
    // comes from the row alone.
    TTxJavaSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

const Case kComments[] = {
    {J::rsNone, "/** doc", {{J::tkDocument, "/** doc"}}, J::rsDocument},
    {J::rsNone, "/**/ x", {{J::tkComment, "/**/"}, {J::tkSpace, " "}, {J::tkIdentifier, "x"}}, J::rsNone},
    {J::rsNone, "/*** x */", {{J::tkDocument, "/*** x */"}}, J::rsNone},
    {J::rsNone, "/**/", {{J::tkComment, "/**/"}}, J::rsNone},
    {J::rsNone, "/*/ x", {{J::tkComment, "/*/ x"}}, J::rsComment},
    {J::rsDocument, "still */ int", {{J::tkDocument, "still */"}, {J::tkSpace, " "}, {J::tkKeyword, "int"}}, J::rsNone},
    {J::rsComment, "still", {{J::tkComment, "still"}}, J::rsComment},
    {J::rsDocument, "", {}, J::rsDocument},
    {J::rsNone, "a // c", {{J::tkIdentifier, "a"}, {J::tkSpace, " "}, {J::tkComment, "// c"}}, J::rsNone},
    {J::rsNone, "a/=b/c", {{J::tkIdentifier, "a"}, {J::tkSymbol, "/="}, {J::tkIdentifier, "b"}, {J::tkSymbol, "/"},
                           {J::tkIdentifier, "c"}}, J::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Comments, JavaTokens, ::testing::ValuesIn(kComments), CaseName());

// A number takes a minus sign but not a plus: "1-2" is one token, while "1e+5" splits into "1e",
// "+" and "5". The bytes FC and DF count as letters, D7 does not. The literal is split before the
// "e" because C++ would otherwise read that letter as part of the hex escape.
const Case kWordsAndNumbers[] = {
    {J::rsNone, "$value Gr\xFC\xDF" "e", {{J::tkIdentifier, "$value"}, {J::tkSpace, " "},
                                         {J::tkIdentifier, "Gr\xFC\xDF" "e"}}, J::rsNone},
    {J::rsNone, "strictfp Class", {{J::tkKeyword, "strictfp"}, {J::tkSpace, " "}, {J::tkIdentifier, "Class"}}, J::rsNone},
    {J::rsNone, "0x1F 10L 1.5e-3 1-2", {{J::tkNumber, "0x1F"}, {J::tkSpace, " "}, {J::tkNumber, "10L"},
                                        {J::tkSpace, " "}, {J::tkNumber, "1.5e-3"}, {J::tkSpace, " "},
                                        {J::tkNumber, "1-2"}}, J::rsNone},
    {J::rsNone, "1e+5", {{J::tkNumber, "1e"}, {J::tkSymbol, "+"}, {J::tkNumber, "5"}}, J::rsNone},
    {J::rsNone, ".5..", {{J::tkNumber, ".5"}, {J::tkSymbol, "."}, {J::tkSymbol, "."}}, J::rsNone},
    {J::rsNone, "@Override #", {{J::tkInvalid, "@"}, {J::tkIdentifier, "Override"}, {J::tkSpace, " "},
                                {J::tkInvalid, "#"}}, J::rsNone},
    {J::rsNone, "x>>>=y>>>z", {{J::tkIdentifier, "x"}, {J::tkSymbol, ">>>="}, {J::tkIdentifier, "y"},
                               {J::tkSymbol, ">>>"}, {J::tkIdentifier, "z"}}, J::rsNone},
    {J::rsNone, "\\`\x7F\xD7", {{J::tkUnknown, "\\"}, {J::tkUnknown, "`"}, {J::tkUnknown, "\x7F"},
                                {J::tkUnknown, "\xD7"}}, J::rsNone},
};
INSTANTIATE_TEST_SUITE_P(WordsAndNumbers, JavaTokens, ::testing::ValuesIn(kWordsAndNumbers), CaseName());

// An unclosed string ends with its line and leaves rsNone, so the next line starts as code. Three
// quotes in a row form one token, after which x is an identifier. The last row passes its length
// of 5 because a plain literal would be cut at the embedded zero byte.
const Case kStrings[] = {
    {J::rsNone, "\"a\\\"b\" x", {{J::tkString, "\"a\\\"b\""}, {J::tkSpace, " "}, {J::tkIdentifier, "x"}}, J::rsNone},
    {J::rsNone, "'x' '\\''", {{J::tkString, "'x'"}, {J::tkSpace, " "}, {J::tkString, "'\\''"}}, J::rsNone},
    {J::rsNone, "\"open", {{J::tkString, "\"open"}}, J::rsNone},
    {J::rsNone, "\"\"\"x", {{J::tkString, "\"\"\""}, {J::tkIdentifier, "x"}}, J::rsNone},
    // A backslash at the line's end takes nothing past it.
    {J::rsNone, "\"ab\\", {{J::tkString, "\"ab\\"}}, J::rsNone},
    {J::rsNone, std::string("'\\\0x'", 5), {{J::tkString, "'\\"}}, J::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Strings, JavaTokens, ::testing::ValuesIn(kStrings), CaseName());

TEST(JavaSyntax, CommentKindHoldsOnEveryLine)
{
    TTxJavaSyntax h;
    // The reset has to come first, since RangeState is read below as the start range of the first
    // line.
    h.ClearRange();
    std::vector<HlScan> scans = TokenizeLines(h, {"/** a", "b", "", "c */ d"}, h.RangeState());
    EXPECT_EQ(scans[1].tokens, HlTokens({{J::tkDocument, "b"}}));
    // The empty line must hand on rsDocument; if it fell back to rsComment or rsNone, the closing
    // line after it would get the wrong token kind.
    EXPECT_EQ(scans[2].range, std::uintptr_t(J::rsDocument));
    EXPECT_EQ(scans[3].tokens, HlTokens({{J::tkDocument, "c */"}, {J::tkSpace, " "}, {J::tkIdentifier, "d"}}));
    EXPECT_EQ(scans[3].range, std::uintptr_t(J::rsNone));
}

}  // namespace
