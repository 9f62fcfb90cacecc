// The INI and MS-DOS batch highlighters: line-start rules, comments, variables, strings.
#include "highlighters/TxHighlighterBat.h"
#include "highlighters/TxHighlighterIni.h"
#include "platform/CodePage.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using I = TTxIniSyntax;
using B = TTxBatSyntax;

// A row for either highlighter. Neither carries anything to the next line in these tests, so there
// is no range field and both Scan tests expect 0.
struct Case {
    const char* line;
    HlTokens tokens;
};
void PrintTo(const Case& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

// INI and batch rows have the same type, so the compiler cannot tell them apart. Each fixture must
// be instantiated with its own table, or token kinds of one highlighter would be compared with
// those of the other.
class IniTokens : public ::testing::TestWithParam<Case> {};
class BatTokens : public ::testing::TestWithParam<Case> {};

TEST_P(IniTokens, Scan)
{
    TTxIniSyntax h;
    // The line is streamed as well, so a failure shows the input next to the two token lists.
    EXPECT_EQ(Tokenize(h, GetParam().line), (HlScan{GetParam().tokens, 0})) << GetParam().line;
}

TEST_P(BatTokens, Scan)
{
    TTxBatSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line), (HlScan{GetParam().tokens, 0})) << GetParam().line;
}

// Keys, sections and comments are recognised only in column 0: "  Key=v" gives text for the name,
// "a=[b]" has no section and "a=b;c" no comment. A key runs up to the "=" and keeps its blanks, as
// "my key " shows. A number running into letters turns into text, so "123abc" is one text token.
// An unclosed string runs to the line end, but a "\r" ends it and is the last byte of the token.
const Case kIniCases[] = {
    {"Key=value", {{I::tkKey, "Key"}, {I::tkSymbol, "="}, {I::tkText, "value"}}},
    {"my key =1.5e3", {{I::tkKey, "my key "}, {I::tkSymbol, "="}, {I::tkNumber, "1.5e3"}}},
    {"  Key=v", {{I::tkSpace, "  "}, {I::tkText, "Key"}, {I::tkSymbol, "="}, {I::tkText, "v"}}},
    {"no equals here", {{I::tkKey, "no equals here"}}},
    {"1=2", {{I::tkKey, "1"}, {I::tkSymbol, "="}, {I::tkNumber, "2"}}},
    {"a=123abc_", {{I::tkKey, "a"}, {I::tkSymbol, "="}, {I::tkText, "123abc"}, {I::tkText, "_"}}},
    {"; all comment = [x]", {{I::tkComment, "; all comment = [x]"}}},
    {"a=b;c", {{I::tkKey, "a"}, {I::tkSymbol, "="}, {I::tkText, "b"}, {I::tkText, ";"}, {I::tkText, "c"}}},
    {"[Section] x", {{I::tkSection, "[Section]"}, {I::tkSpace, " "}, {I::tkText, "x"}}},
    {"[Open", {{I::tkSection, "[Open"}}},
    {"a=[b]", {{I::tkKey, "a"}, {I::tkSymbol, "="}, {I::tkText, "["}, {I::tkText, "b"}, {I::tkText, "]"}}},
    {"\"q\"=x", {{I::tkString, "\"q\""}, {I::tkSymbol, "="}, {I::tkText, "x"}}},
    {"a='''x' \"open", {{I::tkKey, "a"}, {I::tkSymbol, "="}, {I::tkString, "'''x'"}, {I::tkSpace, " "},
                         {I::tkString, "\"open"}}},
    {"a=\"x\ry", {{I::tkKey, "a"}, {I::tkSymbol, "="}, {I::tkString, "\"x\r"}, {I::tkText, "y"}}},
    {"a=\xC4\xC4", {{I::tkKey, "a"}, {I::tkSymbol, "="}, {I::tkText, "\xC4"}, {I::tkText, "\xC4"}}},
};

// "rem" must be a whole word, so "remark" and "rem_" are identifiers, but it may follow other
// words, as in "echo rem x". The same goes for "::", while a single ":" scans as an identifier.
// "%1", "%%", "%path%" and even a lone "%" are variables. Keywords match in any case, as "EcHo"
// shows.
const Case kBatCases[] = {
    {"REM", {{B::tkComment, "REM"}}},
    {"rem\tx", {{B::tkComment, "rem\tx"}}},
    {"remark rem_", {{B::tkIdentifier, "remark"}, {B::tkSpace, " "}, {B::tkIdentifier, "rem_"}}},
    {"echo rem x", {{B::tkKeyword, "echo"}, {B::tkSpace, " "}, {B::tkComment, "rem x"}}},
    {"set a :: c", {{B::tkKeyword, "set"}, {B::tkSpace, " "}, {B::tkIdentifier, "a"}, {B::tkSpace, " "},
                    {B::tkComment, ":: c"}}},
    {":label", {{B::tkIdentifier, ":"}, {B::tkIdentifier, "label"}}},
    {"@EcHo %1 %%  %path% %", {{B::tkUnknown, "@"}, {B::tkKeyword, "EcHo"}, {B::tkSpace, " "},
                               {B::tkVariable, "%1"}, {B::tkSpace, " "}, {B::tkVariable, "%%"},
                               {B::tkSpace, "  "}, {B::tkVariable, "%path%"}, {B::tkSpace, " "},
                               {B::tkVariable, "%"}}},
    {"if errorlevel 1.2 goto x", {{B::tkKeyword, "if"}, {B::tkSpace, " "}, {B::tkKeyword, "errorlevel"},
                                  {B::tkSpace, " "}, {B::tkNumber, "1.2"}, {B::tkSpace, " "},
                                  {B::tkKeyword, "goto"}, {B::tkSpace, " "}, {B::tkIdentifier, "x"}}},
    {"copy c:\\x", {{B::tkKeyword, "copy"}, {B::tkSpace, " "}, {B::tkIdentifier, "c"}, {B::tkIdentifier, ":"},
                    {B::tkUnknown, "\\"}, {B::tkIdentifier, "x"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, IniTokens, ::testing::ValuesIn(kIniCases), CaseName());
INSTANTIATE_TEST_SUITE_P(Lines, BatTokens, ::testing::ValuesIn(kBatCases), CaseName());

TEST(BatSyntax, DoubleByteCharacterIsOneToken)
{
    std::bitset<256> lead;
    // Makes 0x81 the first half of a two-byte character, whatever code page the machine uses.
    lead.set(0x81);
    SetFakeLeadBytesForTest(lead);
    TTxBatSyntax h;
    // 0x41 alone is the letter "A"; here it must stay with its lead byte and not begin a word with
    // the "x". The hex escape ends before that "x", which is no hex digit.
    EXPECT_EQ(Tokenize(h, "\x81\x41x").tokens, HlTokens({{B::tkUnknown, "\x81\x41"}, {B::tkIdentifier, "x"}}));
    h.BeginLine("\x81\x41", 0);
    // The kind is tkUnknown, but it is drawn with the identifier attribute, so the two must not be
    // taken for each other.
    EXPECT_EQ(h.CurrentTokenAttribute(), h.StandardAttribute(siIdentifier));
    // The fake set lives outside h and would reach later tests. The checks above are EXPECT, which
    // carries on after a failure; an ASSERT would return before this line.
    ClearFakeLeadBytesForTest();
}

TEST(IniBatSyntax, Attributes)
{
    TTxIniSyntax ini;
    EXPECT_EQ(ini.AttributeCount(), 8);
    // Values and names in an INI file are keys or text, so there is no identifier attribute to
    // return.
    EXPECT_EQ(ini.StandardAttribute(siIdentifier), nullptr);
    EXPECT_EQ(ini.StandardAttribute(siComment), ini.CommentAttri());
    EXPECT_EQ(ini.CommentAttri()->Foreground(), 0x008000);
    EXPECT_TRUE(ini.SectionAttri()->Style().Contains(fsBold));
    TTxBatSyntax bat;
    EXPECT_EQ(bat.AttributeCount(), 6);
    // The batch table has no string or symbol kinds either, and callers get null for both.
    EXPECT_EQ(bat.StandardAttribute(siString), nullptr);
    EXPECT_EQ(bat.StandardAttribute(siSymbol), nullptr);
    EXPECT_EQ(bat.StandardAttribute(siKeyword), bat.KeyAttri());
    EXPECT_EQ(bat.VariableAttri()->Foreground(), 0x008000);
    EXPECT_EQ(bat.CommentAttri()->Foreground(), 0x800000);
}

}  // namespace
