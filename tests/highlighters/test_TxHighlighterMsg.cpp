// The TxGen Msg highlighter: keywords without digits, the terminator, comments over lines.
#include "highlighters/TxHighlighterMsg.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using M = TTxMsgSyntax;

// Rows use the shared case type, because comments can start open or end open and both ranges have
// to be given.
class MsgTokens : public ::testing::TestWithParam<HlCase> {};

TEST_P(MsgTokens, Scan)
{
    TTxMsgSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

// Digits end a word, so "KEYS2" is the keyword "KEYS" and an unknown "2", while an underscore
// belongs to the word. The terminator needs all four characters: "|>" falls back to a symbol and
// an unknown byte. A backslash escapes nothing in a string, so '\' is complete after three
// characters and the x behind it is an identifier. A string left open stops at the line's end, but
// an open brace comment carries on in rsComment.
const HlCase kCases[] = {
    {M::rsNone, "keys Keys KEYS", {{M::tkKeyword, "keys"}, {M::tkSpace, " "}, {M::tkKeyword, "Keys"}, {M::tkSpace, " "},
                                   {M::tkKeyword, "KEYS"}}, M::rsNone},
    {M::rsNone, "KEYS2 BeginProc_", {{M::tkKeyword, "KEYS"}, {M::tkUnknown, "2"}, {M::tkSpace, " "},
                                     {M::tkIdentifier, "BeginProc_"}}, M::rsNone},
    {M::rsNone, "|><| |>", {{M::tkTerminator, "|><|"}, {M::tkSpace, " "}, {M::tkSymbol, "|"}, {M::tkUnknown, ">"}},
     M::rsNone},
    {M::rsNone, "'a'..'z'::", {{M::tkString, "'a'"}, {M::tkUnknown, "."}, {M::tkUnknown, "."}, {M::tkString, "'z'"},
                               {M::tkSymbol, ":"}, {M::tkSymbol, ":"}}, M::rsNone},
    {M::rsNone, "'\\'x", {{M::tkString, "'\\'"}, {M::tkIdentifier, "x"}}, M::rsNone},
    {M::rsNone, "'open", {{M::tkString, "'open"}}, M::rsNone},
    {M::rsNone, "tk {prefix} x", {{M::tkIdentifier, "tk"}, {M::tkSpace, " "}, {M::tkComment, "{prefix}"},
                                  {M::tkSpace, " "}, {M::tkIdentifier, "x"}}, M::rsNone},
    {M::rsNone, "{ open", {{M::tkComment, "{ open"}}, M::rsComment},
    {M::rsNone, "{", {{M::tkComment, "{"}}, M::rsComment},
    {M::rsComment, "", {}, M::rsComment},
    {M::rsComment, "still } KEYS", {{M::tkComment, "still }"}, {M::tkSpace, " "}, {M::tkKeyword, "KEYS"}}, M::rsNone},
    // A blank run takes line-break bytes that follow it.
    {M::rsNone, " \r\nx", {{M::tkSpace, " \r\n"}, {M::tkIdentifier, "x"}}, M::rsNone},
    {M::rsNone, "\"*\\=()", {{M::tkSymbol, "\""}, {M::tkSymbol, "*"}, {M::tkSymbol, "\\"}, {M::tkUnknown, "="},
                             {M::tkUnknown, "("}, {M::tkUnknown, ")"}}, M::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Lines, MsgTokens, ::testing::ValuesIn(kCases), CaseName());

// Runs one comment over three lines: it opens behind the first word, passes an empty line and
// closes after "name".
TEST(MsgSyntax, CommentOverLinesAndFixture)
{
    TTxMsgSyntax h;
    const std::vector<std::string> lines = {"TTxDemoSyntax {class", "", "  name} tk", "KEYS", "begin end", "|><|"};
    // An empty text from CheckLines means it found nothing to report; anything else is shown by
    // the failed comparison.
    EXPECT_EQ(CheckLines(h, lines), "");
    std::vector<HlScan> scans = TokenizeLines(h, lines);
    EXPECT_EQ(scans[1].range, std::uintptr_t(M::rsComment));
    // The leading blanks are part of the comment token, not a space token, because the line starts
    // inside the comment.
    EXPECT_EQ(scans[2].tokens, HlTokens({{M::tkComment, "  name}"}, {M::tkSpace, " "}, {M::tkIdentifier, "tk"}}));
    EXPECT_EQ(scans[5].tokens, HlTokens({{M::tkTerminator, "|><|"}}));
    // The sample's lines are separated, not ended, by line breaks.
    EXPECT_EQ(h.SampleSourceText(), "TTxSampleSyntax   {first identifier is the class name }\r\n"
                                    "tk              {second identifier is the prefix }\r\n"
                                    "IdentStart 'a'..'z':: 'a'..'z'::\r\nKEYS\r\nSample\r\nSource\r\n|><|");
}

}  // namespace
