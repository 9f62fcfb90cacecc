// The Inno Setup highlighter: sections, keys and values, constants, comments only after blanks.
#include "highlighters/TxHighlighterInno.h"
#include "platform/CodePage.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using I = TTxInnoSyntax;

// One row: a line and its tokens. The end range is left out because Scan expects 0 throughout;
// open strings and constants end with their line.
struct Case {
    const char* line;
    HlTokens tokens;
};

// Called by GoogleTest to describe the parameter of a failing row, so the message shows the line
// itself.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.line;
}

class InnoTokens : public ::testing::TestWithParam<Case> {};

TEST_P(InnoTokens, Scan)
{
    I h;
    EXPECT_EQ(Tokenize(h, GetParam().line), (HlScan{GetParam().tokens, 0}));
}

// A "[" opens a section only in column 0. The value after "=" is one string token including the
// "=", and it stops after a ";", so "=a;b" leaves "b" over. After a keyword and ":" just the next
// word is a parameter: the second "string" is one although it is also a keyword, and "x" is not.
// Braces nest, so "{a{b}c}" is one constant, while "{{" outside a constant is a plain pair.
const Case kCases[] = {
    {"[Setup] x", {{I::tkSection, "[Setup]"}, {I::tkSpace, " "}, {I::tkIdentifier, "x"}}},
    {"[Open", {{I::tkSection, "[Open"}}},
    {" [Setup]", {{I::tkSpace, " "}, {I::tkUnknown, "["}, {I::tkIdentifier, "Setup"}, {I::tkUnknown, "]"}}},
    {"AppName=My App", {{I::tkKeyword, "AppName"}, {I::tkString, "=My App"}}},
    {"appname=a;b", {{I::tkKeyword, "appname"}, {I::tkString, "=a;"}, {I::tkIdentifier, "b"}}},
    {"  ; comment \"x", {{I::tkSpace, "  "}, {I::tkComment, "; comment \"x"}}},
    {"Flags: nowait; x", {{I::tkKeyword, "Flags"}, {I::tkSymbol, ":"}, {I::tkSpace, " "},
                          {I::tkParameter, "nowait"}, {I::tkUnknown, ";"}, {I::tkSpace, " "},
                          {I::tkIdentifier, "x"}}},
    {"Root: HKLM", {{I::tkKeyword, "Root"}, {I::tkSymbol, ":"}, {I::tkSpace, " "}, {I::tkParameter, "HKLM"}}},
    {"string \t: string x", {{I::tkKeyword, "string"}, {I::tkSpace, " \t"}, {I::tkSymbol, ":"},
                             {I::tkSpace, " "}, {I::tkParameter, "string"}, {I::tkSpace, " "},
                             {I::tkIdentifier, "x"}}},
    {"{app}\\x {{ {a{b}c} {x{{y}", {{I::tkConstant, "{app}"}, {I::tkUnknown, "\\"}, {I::tkIdentifier, "x"},
                                    {I::tkSpace, " "}, {I::tkUnknown, "{{"}, {I::tkSpace, " "},
                                    {I::tkConstant, "{a{b}c}"}, {I::tkSpace, " "}, {I::tkConstant, "{x{{y}"}}},
    {"{open", {{I::tkConstant, "{open"}}},
    {"\"a\"\"b\" \"c\"d \"open", {{I::tkString, "\"a\"\"b\""}, {I::tkSpace, " "}, {I::tkString, "\"c\""},
                                  {I::tkIdentifier, "d"}, {I::tkSpace, " "}, {I::tkString, "\"open"}}},
    {"#(1,2):", {{I::tkSymbol, "#"}, {I::tkSymbol, "("}, {I::tkNumber, "1"}, {I::tkSymbol, ","},
                 {I::tkNumber, "2"}, {I::tkSymbol, ")"}, {I::tkSymbol, ":"}}},
    {"BackColor7 12.5", {{I::tkKeyword, "BackColor7"}, {I::tkSpace, " "}, {I::tkNumber, "12"}, {I::tkUnknown, "."},
                         {I::tkNumber, "5"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, InnoTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(InnoSyntax, NothingCarriesToTheNextLine)
{
    I h;
    // The first line leaves both a constant and a quote open; if either were carried over, AppId
    // would not be seen as a keyword.
    const std::vector<HlScan> scans = TokenizeLines(h, {"{open \"x", "AppId"});
    EXPECT_EQ(scans[0].range, 0u);
    EXPECT_EQ(scans[1].tokens, HlTokens({{I::tkKeyword, "AppId"}}));
}

TEST(InnoSyntax, LongWordsHashWithoutOverflow)
{
    I h;
    // Forty times the last letter of the alphabet drives the hash far above that of ordinary
    // words. The lookup must still reject the word and return it whole as an identifier.
    const std::string longWord(40, 'z');
    EXPECT_EQ(Tokenize(h, longWord).tokens, HlTokens({{I::tkIdentifier, longWord}}));
}

TEST(InnoSyntax, LeadByteAtTheLineEndStaysInsideTheConstant)
{
    std::bitset<256> lead;
    lead.set(0x81);
    SetFakeLeadBytesForTest(lead);
    I h;
    // 0x7D is "}" by value, but as the second half of a character it must not close the constant;
    // the real "}" after it does.
    EXPECT_EQ(Tokenize(h, "{\x81\x7D}").tokens, HlTokens({{I::tkConstant, "{\x81\x7D}"}}));
    // Here the lead byte is the last one and has no second half, so a scanner that skips two bytes
    // would run past the end.
    EXPECT_EQ(Tokenize(h, "{a\x81").tokens, HlTokens({{I::tkConstant, "{a\x81"}}));
    // The explicit length of 4 keeps the NUL and the "x", so the byte after the lead byte is a NUL
    // inside the line.
    EXPECT_EQ(CheckLines(h, {"{a\x81", std::string("{\x81\0x", 4)}), "");
    // Takes 0x81 out again, since the set is not part of h and would affect tests that run later.
    SetFakeLeadBytesForTest({});
}

}  // namespace
