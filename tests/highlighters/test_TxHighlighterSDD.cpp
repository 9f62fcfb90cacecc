// The Semanta Data Dictionary highlighter: its neutral range 1 beside the open comment 0, in the
// scanner and in an editor's stored ranges; keywords, data types, numbers and symbols.
#include "highlighters/TxHighlighterSDD.h"
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using S = TTxSDDSyntax;

class SddTokens : public ::testing::TestWithParam<HlCase> {};

TEST_P(SddTokens, Scan)
{
    TTxSDDSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

const HlCase kCases[] = {
    {S::rsNone, "STRING String string Database", {{S::tkDatatype, "STRING"}, {S::tkSpace, " "},
                                                  {S::tkDatatype, "String"}, {S::tkSpace, " "},
                                                  {S::tkDatatype, "string"}, {S::tkSpace, " "},
                                                  {S::tkKeyword, "Database"}}, S::rsNone},
    {S::rsNone, "end.", {{S::tkKeyword, "end"}, {S::tkSymbol, "."}}, S::rsNone},
    {S::rsNone, "Sample.001;", {{S::tkIdentifier, "Sample"}, {S::tkSymbol, "."}, {S::tkNumber, "001"},
                                {S::tkSymbol, ";"}}, S::rsNone},
    {S::rsNone, "1.5e3 1..2 ends", {{S::tkNumber, "1.5e3"}, {S::tkSpace, " "}, {S::tkNumber, "1"}, {S::tkSymbol, "."},
                                    {S::tkSymbol, "."}, {S::tkNumber, "2"}, {S::tkSpace, " "},
                                    {S::tkIdentifier, "ends"}}, S::rsNone},
    {S::rsNone, "'a\"#\xE9=", {{S::tkUnknown, "'"}, {S::tkIdentifier, "a"}, {S::tkUnknown, "\""}, {S::tkUnknown, "#"},
                               {S::tkUnknown, "\xE9"}, {S::tkSymbol, "="}}, S::rsNone},
    {S::rsNone, " \r\n\tx", {{S::tkSpace, " \r\n\t"}, {S::tkIdentifier, "x"}}, S::rsNone},
    {S::rsNone, "x { note } y", {{S::tkIdentifier, "x"}, {S::tkSpace, " "}, {S::tkComment, "{ note }"},
                                 {S::tkSpace, " "}, {S::tkIdentifier, "y"}}, S::rsNone},
    {S::rsNone, "{ open", {{S::tkComment, "{ open"}}, S::rsComment},
    // 0 is the open comment: a line restored from it starts inside one.
    {S::rsComment, "", {}, S::rsComment},
    {S::rsComment, "keys } keys", {{S::tkComment, "keys }"}, {S::tkSpace, " "}, {S::tkKeyword, "keys"}}, S::rsNone},
    {S::TSDDRange(5), "var", {{S::tkKeyword, "var"}}, S::TSDDRange(5)},
};
INSTANTIATE_TEST_SUITE_P(Lines, SddTokens, ::testing::ValuesIn(kCases), CaseName());

// An editor starts its first line from ClearRange and the others from the stored range, so a
// file that opens with code is not taken for one inside a comment.
TEST(SddSyntax, EditorStoresTheNeutralRange)
{
    TTxEdit edit;
    TTxSDDSyntax syntax;
    edit.Lines()->SetText("database Demo;\r\n{ a comment\r\n\r\n  ends } objects\r\nend.");
    edit.SetHighlighter(&syntax);
    std::vector<intptr_t> ranges;
    for (int i = 0; i < edit.Lines()->Count(); ++i)
        ranges.push_back(edit.Lines()->LineRange(i));
    EXPECT_EQ(ranges, (std::vector<intptr_t>{S::rsNone, S::rsComment, S::rsComment, S::rsNone, S::rsNone}));
    edit.SetHighlighter(nullptr);
}

TEST(SddSyntax, SampleFixture)
{
    TTxSDDSyntax h;
    h.ClearRange();
    EXPECT_EQ(h.RangeState(), std::uintptr_t(S::rsNone));
    const std::vector<std::string> lines = {"{ Semanta", "  data dictionary }", "database Sample.001;", "objects",
                                            "  Test = object", "    Code : string[4];", "  end;", "end."};
    EXPECT_EQ(CheckLines(h, lines, h.RangeState()), "");
    std::vector<HlScan> scans = TokenizeLines(h, lines, h.RangeState());
    EXPECT_EQ(scans[0].range, std::uintptr_t(S::rsComment));
    EXPECT_EQ(scans[1].range, std::uintptr_t(S::rsNone));
    EXPECT_EQ(scans[5].tokens[5], (HlToken{S::tkDatatype, "string"}));
}

}  // namespace
