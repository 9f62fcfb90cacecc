// The ADSP-21xx highlighter: its three word lists, based numbers and comments across lines.
#include "highlighters/TxHighlighterADSP21xx.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using D = TTxADSP21xxSyntax;

// Each case gives the range the line starts in, the line, its tokens and the range it must end in,
// so comments that cross lines are tested one line at a time.
class ADSPTokens : public ::testing::TestWithParam<HlCase> {};

// A new highlighter for each case, so the start range comes from the case alone. Tokens and end
// range are compared together.
TEST_P(ADSPTokens, Scan)
{
    D h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

const HlCase kCases[] = {
    {D::rsNone, "AR ar Ar ENA EQ", {{D::tkRegister, "AR"}, {D::tkSpace, " "}, {D::tkRegister, "ar"},
                                    {D::tkSpace, " "}, {D::tkRegister, "Ar"}, {D::tkSpace, " "},
                                    {D::tkKeyword, "ENA"}, {D::tkSpace, " "}, {D::tkCondition, "EQ"}}, D::rsNone},
    {D::rsNone, "ax0 ax2 ax0abc topofpcstack", {{D::tkRegister, "ax0"}, {D::tkSpace, " "},
                                                {D::tkIdentifier, "ax2"}, {D::tkSpace, " "},
                                                {D::tkRegister, "ax0abc"}, {D::tkSpace, " "},
                                                {D::tkRegister, "topofpcstack"}}, D::rsNone},
    {D::rsNone, "h#1Fa", {{D::tkNumber, "h"}, {D::tkNumber, "#1Fa"}}, D::rsNone},
    {D::rsNone, "B#0110", {{D::tkNumber, "B"}, {D::tkNumber, "#0110"}}, D::rsNone},
    {D::rsNone, "b#0112", {{D::tkNumber, "b"}, {D::tkIdentifier, "#011"}, {D::tkNumber, "2"}}, D::rsNone},
    {D::rsNone, "h b x#1", {{D::tkIdentifier, "h"}, {D::tkSpace, " "}, {D::tkIdentifier, "b"}, {D::tkSpace, " "},
                            {D::tkIdentifier, "x"}, {D::tkUnknown, "#"}, {D::tkNumber, "1"}}, D::rsNone},
    {D::rsNone, "$FFz 0x1F 1..5", {{D::tkNumber, "$FF"}, {D::tkIdentifier, "z"}, {D::tkSpace, " "},
                                   {D::tkNumber, "0x1F"}, {D::tkSpace, " "}, {D::tkNumber, "1"},
                                   {D::tkUnknown, "."}, {D::tkUnknown, "."}, {D::tkNumber, "5"}}, D::rsNone},
    {D::rsNone, "(a,b);=\"", {{D::tkUnknown, "("}, {D::tkIdentifier, "a"}, {D::tkUnknown, ","},
                             {D::tkIdentifier, "b"}, {D::tkUnknown, ")"}, {D::tkUnknown, ";"}, {D::tkUnknown, "="},
                             {D::tkUnknown, "\""}}, D::rsNone},
    {D::rsNone, "nop ! rest {", {{D::tkKeyword, "nop"}, {D::tkSpace, " "}, {D::tkComment, "! rest {"}}, D::rsNone},
    {D::rsNone, "x { open", {{D::tkIdentifier, "x"}, {D::tkSpace, " "}, {D::tkComment, "{ open"}},
     D::rsBraceComment},
    {D::rsBraceComment, "still } a", {{D::tkComment, "still }"}, {D::tkSpace, " "}, {D::tkIdentifier, "a"}},
     D::rsNone},
    {D::rsNone, "/* c */ / >", {{D::tkComment, "/* c */"}, {D::tkSpace, " "}, {D::tkSymbol, "/"}, {D::tkSpace, " "},
                                {D::tkSymbol, ">"}}, D::rsNone},
    {D::rsNone, "/*/", {{D::tkComment, "/*/"}}, D::rsCComment},
    {D::rsCComment, "} */x", {{D::tkComment, "} */"}, {D::tkIdentifier, "x"}}, D::rsNone},
    {D::rsBraceComment, "", {}, D::rsBraceComment},
    {D::rsNone, "'a''b' '''", {{D::tkString, "'a'"}, {D::tkString, "'b'"}, {D::tkSpace, " "}, {D::tkString, "'''"}},
     D::rsNone},
};

INSTANTIATE_TEST_SUITE_P(Lines, ADSPTokens, ::testing::ValuesIn(kCases), CaseName());

// Samples ten words from the keyword, register and condition kinds, some in mixed or upper case.
TEST(ADSP21xxSyntax, EveryListedWordKeepsItsKind)
{
    D h;
    const std::pair<const char*, int> words[] = {
        {"abstract", D::tkKeyword}, {"go_mode", D::tkKeyword}, {"Until", D::tkKeyword}, {"xor", D::tkKeyword},
        {"DMOVLAY", D::tkRegister}, {"flag_out", D::tkRegister}, {"sec_reg", D::tkRegister},
        {"mr2", D::tkRegister}, {"forever", D::tkCondition}, {"uu", D::tkCondition}};
    // The expected list holds one token with the full word, so a word such as go_mode split at its
    // underscore fails as well as one of the wrong kind.
    for (const auto& [w, kind] : words)
        EXPECT_EQ(Tokenize(h, w).tokens, HlTokens({{kind, w}})) << w;
}

}  // namespace
