// The Borland Forms highlighter: keywords by letter tests, binary blocks over lines, numbers.
#include "highlighters/TxHighlighterDfm.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using D = TTxDfmSyntax;

// Scans single lines and then a small form, comparing the tokens of a line and the range left at
// its end. A table row holds the start range, the line, the expected tokens and the expected end
// range; the parameterized test passes the first two to Tokenize and compares the result with
// Expected(). Rows that start in rsBinaryData stand for lines inside an open block, and the last
// test follows that range from line to line through a form.
class DfmTokens : public ::testing::TestWithParam<HlCase> {};

TEST_P(DfmTokens, Scan)
{
    // A new highlighter per row, so a row that ends in rsBinaryData cannot affect the next one.
    TTxDfmSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

// A brace left open at the end of a line makes the end range rsBinaryData, and an empty line keeps
// it. "0F} x" closes the block and scans " x" as ordinary text, while a "}" with no open block is
// a one-byte tkIdentifier. "1.5" gives the numbers "1." and "5", but in "1..2" both dots become
// symbols.
const HlCase kCases[] = {
    {D::rsNone, "OBJECT Object object", {{D::tkKeyword, "OBJECT"}, {D::tkSpace, " "}, {D::tkKeyword, "Object"},
                                         {D::tkSpace, " "}, {D::tkKeyword, "object"}}, D::rsNone},
    {D::rsNone, "objects Object1 end_ ends", {{D::tkIdentifier, "objects"}, {D::tkSpace, " "},
                                              {D::tkIdentifier, "Object1"}, {D::tkSpace, " "},
                                              {D::tkIdentifier, "end_"}, {D::tkSpace, " "}, {D::tkIdentifier, "ends"}},
     D::rsNone},
    {D::rsNone, "Inherited inline inl", {{D::tkKeyword, "Inherited"}, {D::tkSpace, " "}, {D::tkKeyword, "inline"},
                                         {D::tkSpace, " "}, {D::tkIdentifier, "inl"}}, D::rsNone},
    {D::rsNone, "end.", {{D::tkKeyword, "end"}, {D::tkSymbol, "."}}, D::rsNone},
    {D::rsNone, "Data = {0A0B", {{D::tkIdentifier, "Data"}, {D::tkSpace, " "}, {D::tkSymbol, "="}, {D::tkSpace, " "},
                                 {D::tkComment, "{0A0B"}}, D::rsBinaryData},
    {D::rsBinaryData, "0C0D0E", {{D::tkComment, "0C0D0E"}}, D::rsBinaryData},
    {D::rsBinaryData, "", {}, D::rsBinaryData},
    {D::rsBinaryData, "}", {{D::tkComment, "}"}}, D::rsNone},
    {D::rsBinaryData, "0F} x", {{D::tkComment, "0F}"}, {D::tkSpace, " "}, {D::tkIdentifier, "x"}}, D::rsNone},
    {D::rsNone, "{ a } b", {{D::tkComment, "{ a }"}, {D::tkSpace, " "}, {D::tkIdentifier, "b"}}, D::rsNone},
    {D::rsNone, "}x", {{D::tkIdentifier, "}"}, {D::tkIdentifier, "x"}}, D::rsNone},
    {D::rsNone, "'It''s' #13#10", {{D::tkString, "'It''s'"}, {D::tkSpace, " "}, {D::tkString, "#13"},
                                   {D::tkString, "#10"}}, D::rsNone},
    {D::rsNone, "'open", {{D::tkString, "'open"}}, D::rsNone},
    {D::rsNone, "-5 $1F 1.5 1..2 2E3", {{D::tkUnknown, "-"}, {D::tkNumber, "5"}, {D::tkSpace, " "},
                                        {D::tkNumber, "$1F"}, {D::tkSpace, " "}, {D::tkNumber, "1."},
                                        {D::tkNumber, "5"}, {D::tkSpace, " "}, {D::tkNumber, "1"}, {D::tkSymbol, "."},
                                        {D::tkSymbol, "."}, {D::tkNumber, "2"}, {D::tkSpace, " "},
                                        {D::tkNumber, "2E3"}}, D::rsNone},
    {D::rsNone, "a: [b], +\"\xE9", {{D::tkIdentifier, "a"}, {D::tkUnknown, ":"}, {D::tkSpace, " "}, {D::tkSymbol, "["},
                                   {D::tkIdentifier, "b"}, {D::tkSymbol, "]"}, {D::tkSymbol, ","}, {D::tkSpace, " "},
                                   {D::tkUnknown, "+"}, {D::tkUnknown, "\""}, {D::tkUnknown, "\xE9"}}, D::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Lines, DfmTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(DfmSyntax, BinaryBlockOverLines)
{
    TTxDfmSyntax h;
    // The reset comes first because RangeState() is read below as the start range of both scans.
    h.ClearRange();
    const std::vector<std::string> lines = {
        "object Image1: TImage",
        "  Picture.Data = {",
        "    07544269746D617042",
        "",
        "    0000}",
        "  Left = 8",
        "end",
    };
    // An empty string is the passing result; any other text is printed by the failed comparison.
    EXPECT_EQ(CheckLines(h, lines, h.RangeState()), "");
    std::vector<HlScan> scans = TokenizeLines(h, lines, h.RangeState());
    EXPECT_EQ(scans[1].range, std::uintptr_t(D::rsBinaryData));
    // Inside the block the leading blanks belong to the comment token, with no tkSpace before it.
    EXPECT_EQ(scans[2].tokens, HlTokens({{D::tkComment, "    07544269746D617042"}}));
    // The empty line has to hand the open block on, or the next line would not start as a comment.
    EXPECT_EQ(scans[3].range, std::uintptr_t(D::rsBinaryData));
    EXPECT_EQ(scans[4].tokens, HlTokens({{D::tkComment, "    0000}"}}));
    EXPECT_EQ(scans[5].tokens, HlTokens({{D::tkSpace, "  "}, {D::tkIdentifier, "Left"}, {D::tkSpace, " "},
                                         {D::tkSymbol, "="}, {D::tkSpace, " "}, {D::tkNumber, "8"}}));
    EXPECT_EQ(scans[6].range, std::uintptr_t(D::rsNone));
    // The sample's lines are separated, not ended, by line breaks.
    EXPECT_EQ(h.SampleSourceText(), "{ Delphi/C++ Builder Form Definitions }\r\nobject TestForm: TTestForm\r\n"
                                    "  Left = 273\r\n  Top = 103\r\n  Caption = 'TxEdit sample source'\r\nend");
}

}  // namespace
