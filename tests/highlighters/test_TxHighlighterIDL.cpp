// The CORBA IDL highlighter: directives, words without digits, strings, comments.
#include "highlighters/TxHighlighterIDL.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using I = TTxIdlSyntax;

using Case = HlCase;

// Rows of the shared HlCase type give a start range, a line, its tokens and the end range. The
// start range matters for block comments, which can run over line ends.
class IdlTokens : public ::testing::TestWithParam<Case> {};

TEST_P(IdlTokens, Scan)
{
    TTxIdlSyntax h;
    // The row's range is handed in as if a previous line had ended there, which lets one line test
    // the inside of a comment.
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

// Directives match whole and in exact case: "#include" before a blank is one, while "#Include" and
// "#include<a>" are identifiers. Words stop at digits, so "long2" is the datatype "long" and the
// number "2". A number takes an exponent but no sign, hence "1e", "-", "5", and two dots in a row
// end it, hence "1", ".", ".", "2". A backslash escapes the quote in a double-quoted string, but
// 'c\' closes at its second quote.
const Case kCases[] = {
    {I::rsNone, "#include <sample.idl>", {{I::tkPreprocessor, "#include"}, {I::tkSpace, " "}, {I::tkSymbol, "<"},
                                          {I::tkIdentifier, "sample"}, {I::tkSymbol, "."}, {I::tkIdentifier, "idl"},
                                          {I::tkSymbol, ">"}}, I::rsNone},
    {I::rsNone, "#pragma\tx", {{I::tkPreprocessor, "#pragma"}, {I::tkSpace, "\t"}, {I::tkIdentifier, "x"}}, I::rsNone},
    {I::rsNone, "#define #Include #include<a>", {{I::tkIdentifier, "#define"}, {I::tkSpace, " "},
                                                 {I::tkIdentifier, "#Include"}, {I::tkSpace, " "},
                                                 {I::tkIdentifier, "#include<a>"}}, I::rsNone},
    {I::rsNone, "long2 x_1", {{I::tkDatatype, "long"}, {I::tkNumber, "2"}, {I::tkSpace, " "}, {I::tkIdentifier, "x_"},
                              {I::tkNumber, "1"}}, I::rsNone},
    {I::rsNone, "TRUE FALSE true", {{I::tkKeyword, "TRUE"}, {I::tkSpace, " "}, {I::tkKeyword, "FALSE"},
                                    {I::tkSpace, " "}, {I::tkIdentifier, "true"}}, I::rsNone},
    {I::rsNone, "Object ValueBase wstring", {{I::tkKeyword, "Object"}, {I::tkSpace, " "}, {I::tkKeyword, "ValueBase"},
                                             {I::tkSpace, " "}, {I::tkDatatype, "wstring"}}, I::rsNone},
    {I::rsNone, "1.5e10 1e-5 1..2", {{I::tkNumber, "1.5e10"}, {I::tkSpace, " "}, {I::tkNumber, "1e"},
                                     {I::tkSymbol, "-"}, {I::tkNumber, "5"}, {I::tkSpace, " "}, {I::tkNumber, "1"},
                                     {I::tkSymbol, "."}, {I::tkSymbol, "."}, {I::tkNumber, "2"}}, I::rsNone},
    {I::rsNone, "\"a\\\"b\" 'c\\' x", {{I::tkString, "\"a\\\"b\""}, {I::tkSpace, " "}, {I::tkString, "'c\\'"},
                                       {I::tkSpace, " "}, {I::tkIdentifier, "x"}}, I::rsNone},
    {I::rsNone, "\"open\\", {{I::tkString, "\"open\\"}}, I::rsNone},
    {I::rsNone, "/*/ x", {{I::tkComment, "/*/"}, {I::tkSpace, " "}, {I::tkIdentifier, "x"}}, I::rsNone},
    {I::rsNone, "a /*", {{I::tkIdentifier, "a"}, {I::tkSpace, " "}, {I::tkComment, "/*"}}, I::rsComment},
    {I::rsComment, "", {}, I::rsComment},
    {I::rsComment, "b */ / // c", {{I::tkComment, "b */"}, {I::tkSpace, " "}, {I::tkSymbol, "/"}, {I::tkSpace, " "},
                                   {I::tkComment, "// c"}}, I::rsNone},
    {I::rsNone, " \t x!$", {{I::tkSpace, " \t "}, {I::tkIdentifier, "x"}, {I::tkUnknown, "!"}, {I::tkUnknown, "$"}},
     I::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Lines, IdlTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(IdlSyntax, UnterminatedStringEndsWithItsLine)
{
    TTxIdlSyntax h;
    // The second line is there to show the effect of the first: a string state carried over would
    // swallow the "x".
    std::vector<HlScan> scans = TokenizeLines(h, {"\"abc", "x"});
    // Strings have no range of their own here, so an open one ends with its line; of the
    // constructs in the table, only the block comment leaves a range behind.
    EXPECT_EQ(scans[0].range, std::uintptr_t(I::rsNone));
    EXPECT_EQ(scans[1].tokens, HlTokens({{I::tkIdentifier, "x"}}));
}

}  // namespace
