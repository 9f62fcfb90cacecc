// The HP48 highlighter: RPL, the M assembler and the SASM fields, its own attribute order in colour
// files, and a NUL inside a line.
#include "highlighters/TxHighlighterHP48.h"
#include "tests/support/HighlighterHarness.h"
#include "tests/support/TempDir.h"
#include <gtest/gtest.h>

namespace {

using H = TTxHP48Syntax;

// Rows carry a start range and an end range besides line and tokens, because this highlighter
// switches language in mid-text and the same characters scan differently in each range.
class HP48Tokens : public ::testing::TestWithParam<HlCase> {};

TEST_P(HP48Tokens, Scan)
{
    H h;
    // Tokens and end range are compared in one step, so a row with the right tokens still fails if
    // it would hand the wrong range to the next line.
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

// The two blank runs pin where the comment field starts: after 30 blanks RTN sits at column 30,
// counted from 0, and is a comment, while after 29 it is still opcode text. Both strings must stay
// defined above kCases, which concatenates them during initialisation, and that runs in order of
// definition.
const std::string k30(30, ' ');
const std::string k29(29, ' ');

// In RPL a "(" opens a comment only with a blank after it, so "( x)" is one and "(z" is text; left
// open, it ends the line in rsComRpl. A "*" comments out the line only from column 0. CODE and
// ASSEMBLEM move to the other two languages, and ENDCODE, RPL and !RPL lead back. Rows with a NUL
// pass an explicit length of 5, because building the string from the bare literal would stop at
// the NUL.
const HlCase kCases[] = {
    // RPL
    {H::rsRpl, ":: DUP ; code", {{H::tkRplKey, "::"}, {H::tkRplText, " "}, {H::tkRplText, "DUP"},
                                 {H::tkRplText, " "}, {H::tkRplKey, ";"}, {H::tkRplText, " "},
                                 {H::tkRplText, "code"}}, H::rsRpl},
    {H::rsRpl, "( x)y (z", {{H::tkRplComment, "("}, {H::tkRplComment, " x)"}, {H::tkRplText, "y"},
                            {H::tkRplText, " "}, {H::tkRplText, "(z"}}, H::rsRpl},
    {H::rsRpl, "x ( open", {{H::tkRplText, "x"}, {H::tkRplText, " "}, {H::tkRplComment, "("},
                            {H::tkRplComment, " open"}}, H::rsComRpl},
    {H::rsRpl, "* all ( of it", {{H::tkRplComment, "* all ( of it"}}, H::rsRpl},
    {H::rsRpl, " *x", {{H::tkRplText, " "}, {H::tkRplText, "*x"}}, H::rsRpl},
    {H::rsRpl, "CODE", {{H::tkSAsmKey, "CODE"}}, H::rssasm1},
    {H::rsRpl, "ASSEMBLEM", {{H::tkAsmKey, "ASSEMBLEM"}}, H::rsAsm},
    // M assembler
    {H::rsAsm, "A=0 % c", {{H::tkAsmText, "A=0"}, {H::tkAsmText, " "}, {H::tkAsmComment, "% c"}}, H::rsAsm},
    {H::rsAsm, "GOTO *l // c", {{H::tkAsmKey, "GOTO"}, {H::tkAsmText, " "}, {H::tkAsmKey, "*l"},
                                {H::tkAsmText, " "}, {H::tkAsmComment, "// c"}}, H::rsAsm},
    {H::rsAsm, "(* c *) x(* y", {{H::tkAsmComment, "(*"}, {H::tkAsmComment, " c *)"}, {H::tkAsmText, " "},
                                 {H::tkAsmText, "x(*"}, {H::tkAsmText, " "}, {H::tkAsmText, "y"}}, H::rsAsm},
    {H::rsAsm, "/*", {{H::tkAsmComment, "/*"}}, H::rsComAsm2},
    {H::rsComAsm2, "a*/ b */", {{H::tkAsmComment, "a*/ b */"}}, H::rsAsm},
    {H::rsComAsm1, "*) !RPL", {{H::tkAsmComment, "*)"}, {H::tkAsmText, " "}, {H::tkAsmKey, "!RPL"}}, H::rsRpl},
    // SASM: label, opcode with operand, comment field
    {H::rssasm1, "LBL   A=0 W  note", {{H::tkSAsmKey, "LBL   "}, {H::tkSAsmText, "A=0 W  "},
                                       {H::tkSAsmComment, "note"}}, H::rssasm1},
    {H::rssasm1, "   RTN  note", {{H::tkSAsmKey, "   "}, {H::tkSAsmText, "RTN"}, {H::tkSAsmComment, "  note"}},
     H::rssasm1},
    {H::rssasm1, "* a comment line", {{H::tkSAsmComment, "* a comment line"}}, H::rssasm1},
    {H::rssasm1, k30 + "RTN", {{H::tkSAsmKey, k30}, {H::tkSAsmComment, "RTN"}}, H::rssasm1},
    {H::rssasm1, k29 + "RTN", {{H::tkSAsmKey, k29}, {H::tkSAsmText, "RTN"}}, H::rssasm1},
    {H::rssasm1, "  ENDCODE x", {{H::tkSAsmKey, "  "}, {H::tkSAsmKey, "ENDCODE"}, {H::tkRplText, " "},
                                 {H::tkRplText, "x"}}, H::rsRpl},
    {H::rssasm1, "RPL", {{H::tkSAsmKey, "RPL"}}, H::rsRpl},
    // An unknown range scans as RPL, its blanks with the "Null" kind.
    {9, "  x", {{H::tkLineEnd, "  "}, {H::tkRplText, "x"}}, 9},
    // The first NUL ends the line.
    {H::rsRpl, std::string("AB\0CD", 5), {{H::tkRplText, "AB"}}, H::rsRpl},
    {H::rssasm1, std::string("L \0 x", 5), {{H::tkSAsmKey, "L "}}, H::rssasm1},
};

INSTANTIATE_TEST_SUITE_P(Lines, HP48Tokens, ::testing::ValuesIn(kCases), CaseName());

TEST(HP48Syntax, NulInsideTheLineEndsTheScan)
{
    H h;
    // The loop tries the numeric ranges from rsRpl to rsComAsm1, so a range added outside that
    // interval is not covered. The length strlen + 2 keeps the NUL and one byte after it: "x\0y"
    // gives 1 + 2 = 3 bytes. For "\0" that second byte is the literal's own terminator, so the
    // read stays inside the array.
    for (std::uintptr_t r = H::rsRpl; r <= H::rsComAsm1; ++r)
        for (const char* text : {"x\0y", " \0 ", "\0", "(\0", "CODE\0"})
            EXPECT_EQ(CheckLines(h, {std::string(text, std::strlen(text) + 2)}, r), "") << r;
}

TEST(HP48Syntax, CodeBlockIsScannedFieldByField)
{
    H h;
    // Each line starts in the range the one before it left. CODE opens the field layout, the "*"
    // line keeps it, and the indented RPL ends it, which is why DUP comes out as RPL text.
    const std::vector<HlScan> scans = TokenizeLines(h, {"CODE", "* c", "L1  GOSBVL =x", "    RPL", "DUP"});
    EXPECT_EQ(scans[0].range, static_cast<std::uintptr_t>(H::rssasm1));
    // The label takes its trailing blanks with it into one key token, and opcode and operand share
    // the next one.
    EXPECT_EQ(scans[2].tokens, HlTokens({{H::tkSAsmKey, "L1  "}, {H::tkSAsmText, "GOSBVL =x"}}));
    EXPECT_EQ(scans[3].range, static_cast<std::uintptr_t>(H::rsRpl));
    EXPECT_EQ(scans[4].tokens, HlTokens({{H::tkRplText, "DUP"}}));
}

TEST(HP48Syntax, ClearRangeStartsInBaseRangeAndLineEndHasTheNullAttribute)
{
    H h;
    // The base range takes effect through ClearRange, so the order of these two calls matters.
    // GOTO as an assembler key then proves that scanning began in rsAsm.
    h.SetBaseRange(H::rsAsm);
    h.ClearRange();
    h.BeginLine("GOTO", 0);
    // BeginLine has already scanned the first token, so its kind is read before any call to
    // ScanNextToken.
    EXPECT_EQ(h.CurrentTokenKind(), H::tkAsmKey);
    h.ScanNextToken();
    // This has to hold before the attribute checks, which are about the state after the last token
    // and not about GOTO.
    ASSERT_TRUE(h.AtLineEnd());
    EXPECT_EQ(h.CurrentTokenAttribute(), h.AttributeByIndex(0));
    EXPECT_EQ(h.CurrentTokenAttribute()->Name(), "Null");
    // Three comment kinds exist, yet none is offered as the standard one, so callers of
    // StandardAttribute must be ready for null.
    EXPECT_EQ(h.StandardAttribute(siComment), nullptr);
}

TEST(HP48Syntax, ColourFilesAndAssignReachTheTenAttributes)
{
    H h;
    ASSERT_EQ(h.AttributeCount(), 10);
    EXPECT_EQ(h.AttributeByIndex(1)->Name(), "Asm Key");
    // Valid indexes run from 0 to 9; the first one past the end gives null.
    EXPECT_EQ(h.AttributeByIndex(10), nullptr);
    h.Attri(H::tkRplKey)->SetForeground(0x0000FF);
    h.Attri(H::tkSAsmComment)->SetStyle({fsItalic});

    TempDir dir;
    const std::string file = dir.File("HP48.syn");
    // An ASSERT, because the reads below make no sense without the file.
    ASSERT_TRUE(h.SaveAttributesToIni(file));
    EXPECT_NE(TempDir::Read(file).find("[Rpl Key]"), std::string::npos);
    // A fresh highlighter, so the changed colour and style can only have come from the file.
    H loaded;
    ASSERT_TRUE(loaded.LoadAttributesFromIni(file));
    EXPECT_EQ(loaded.Attri(H::tkRplKey)->Foreground(), 0x0000FF);
    EXPECT_EQ(loaded.Attri(H::tkSAsmComment)->Style(), TFontStyles({fsItalic}));

    H copy;
    // A new highlighter starts with the same default words, so without emptying this list first
    // the last comparison would pass even if Assign skipped it.
    copy.AsmWords().Clear();
    copy.Assign(&h);
    EXPECT_EQ(copy.Attri(H::tkRplKey)->Foreground(), 0x0000FF);
    EXPECT_EQ(copy.AsmWords().Text(), h.AsmWords().Text());
}

TEST(HP48Syntax, WordListTextRoundTrips)
{
    TSpeedStringList list;
    // The text mixes "\r\n", "\n" and a lone "\r", and holds "A" twice.
    list.LoadFromText("B\r\nA\nA\rC");
    EXPECT_TRUE(list.Contains("A", 1));
    EXPECT_FALSE(list.Contains("a", 1));
    TSpeedStringList again;
    again.LoadFromText(list.Text());
    // Text() is compared with Text(), not with the input, because the mixed line ends are not
    // expected to survive.
    EXPECT_EQ(again.Text(), list.Text());
    const std::string text = list.Text();
    // B, A, A and C make four line feeds: the lone "\r" splits too, the duplicate is kept, and the
    // last entry also gets a line end.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

}  // namespace
