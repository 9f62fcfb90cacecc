// The Object Pascal highlighter: asm blocks, gated keywords, comments and directives by context,
// numbers and strings.
#include "highlighters/TxHighlighterPas.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using P = TTxPasSyntax;

// The ranges are plain integers and not enumerators, which lets a row pass a raw 0 as well as a
// named range. The start range stands first, before the line.
struct Case {
    std::uintptr_t range;
    const char* line;
    HlTokens tokens;
    std::uintptr_t endRange;
};
// Has to share the namespace of Case, as GoogleTest looks it up through the argument's type.
void PrintTo(const Case& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

class PasTokens : public ::testing::TestWithParam<Case> {};

// The highlighter is built anew for each row, so its version and package settings are the
// defaults; the gated keywords in the table depend on that.
TEST_P(PasTokens, Scan)
{
    TTxPasSyntax h;
    const Case& c = GetParam();
    EXPECT_EQ(Tokenize(h, c.line, c.range), (HlScan{c.tokens, c.endRange})) << c.line;
}

// A comment must remember the construct around it, hence separate ranges for comments in asm,
// property and exports. "{ open" in rsAsm ends in rsBraceCommentAsm; the next "}" gives rsAsm
// back, so x is assembler, whereas after rsBraceComment it is an identifier. Words such as "read"
// and "name" are keywords just while their declaration is open, and a semicolon ends a property. A
// "$" makes a directive only right behind the brace. "(*)" stays open, as its star belongs to the
// opener. In "1..2" the dots form one symbol and neither side becomes a float.
const Case kCases[] = {
    {P::rsNone, "", {}, P::rsNone},
    {P::rsAnsiComment, "", {}, P::rsAnsiComment},
    {P::rsNone, "BEGIN begin End1 End_ end",
     {{P::tkKeyword, "BEGIN"}, {P::tkSpace, " "}, {P::tkKeyword, "begin"}, {P::tkSpace, " "},
      {P::tkIdentifier, "End1"}, {P::tkSpace, " "}, {P::tkIdentifier, "End_"}, {P::tkSpace, " "},
      {P::tkKeyword, "end"}},
     P::rsNone},
    // asm block: everything but blanks, comments and directives is assembler.
    {P::rsNone, "asm mov", {{P::tkKeyword, "asm"}, {P::tkSpace, " "}, {P::tkAsm, "mov"}}, P::rsAsm},
    {P::rsAsm, "x, 'a' 12 {c} {$R+} (*d*) // e",
     {{P::tkAsm, "x"}, {P::tkAsm, ","}, {P::tkSpace, " "}, {P::tkAsm, "'a'"}, {P::tkSpace, " "},
      {P::tkAsm, "12"}, {P::tkSpace, " "}, {P::tkComment, "{c}"}, {P::tkSpace, " "},
      {P::tkDirective, "{$R+}"}, {P::tkSpace, " "}, {P::tkComment, "(*d*)"}, {P::tkSpace, " "},
      {P::tkComment, "// e"}},
     P::rsAsm},
    {P::rsAsm, "end;", {{P::tkKeyword, "end"}, {P::tkSymbol, ";"}}, P::rsNone},
    {P::rsAsm, "{ open", {{P::tkComment, "{ open"}}, P::rsBraceCommentAsm},
    {P::rsBraceCommentAsm, "} x", {{P::tkComment, "}"}, {P::tkSpace, " "}, {P::tkAsm, "x"}}, P::rsAsm},
    {P::rsAnsiCommentAsm, "*) x", {{P::tkComment, "*)"}, {P::tkSpace, " "}, {P::tkAsm, "x"}}, P::rsAsm},
    {P::rsBraceComment, "} x", {{P::tkComment, "}"}, {P::tkSpace, " "}, {P::tkIdentifier, "x"}}, P::rsNone},
    // Comments
    {P::rsNone, "a (*", {{P::tkIdentifier, "a"}, {P::tkSpace, " "}, {P::tkComment, "(*"}}, P::rsAnsiComment},
    {P::rsNone, "(*) x", {{P::tkComment, "(*) x"}}, P::rsAnsiComment},
    {P::rsNone, "(*a*)b", {{P::tkComment, "(*a*)"}, {P::tkIdentifier, "b"}}, P::rsNone},
    {P::rsNone, "{$R+}{ $R+}", {{P::tkDirective, "{$R+}"}, {P::tkComment, "{ $R+}"}}, P::rsNone},
    {P::rsDirective, "x}", {{P::tkDirective, "x}"}}, P::rsNone},
    {P::rsNone, "a//b", {{P::tkIdentifier, "a"}, {P::tkComment, "//b"}}, P::rsNone},
    // Context keywords
    {P::rsNone, "read property P read",
     {{P::tkIdentifier, "read"}, {P::tkSpace, " "}, {P::tkKeyword, "property"}, {P::tkSpace, " "},
      {P::tkIdentifier, "P"}, {P::tkSpace, " "}, {P::tkKeyword, "read"}},
     P::rsProperty},
    {P::rsProperty, "write FX; read", {{P::tkKeyword, "write"}, {P::tkSpace, " "}, {P::tkIdentifier, "FX"},
                                       {P::tkSymbol, ";"}, {P::tkSpace, " "}, {P::tkIdentifier, "read"}},
     P::rsNone},
    {P::rsNone, "name exports F index 1 name",
     {{P::tkIdentifier, "name"}, {P::tkSpace, " "}, {P::tkKeyword, "exports"}, {P::tkSpace, " "},
      {P::tkIdentifier, "F"}, {P::tkSpace, " "}, {P::tkKeyword, "index"}, {P::tkSpace, " "},
      {P::tkNumber, "1"}, {P::tkSpace, " "}, {P::tkKeyword, "name"}},
     P::rsExports},
    // A comment inside a property declaration returns to it, so the gated words after it stay keywords.
    {P::rsProperty, "{c} read (*d*) stored {$X} write",
     {{P::tkComment, "{c}"}, {P::tkSpace, " "}, {P::tkKeyword, "read"}, {P::tkSpace, " "},
      {P::tkComment, "(*d*)"}, {P::tkSpace, " "}, {P::tkKeyword, "stored"}, {P::tkSpace, " "},
      {P::tkDirective, "{$X}"}, {P::tkSpace, " "}, {P::tkKeyword, "write"}},
     P::rsProperty},
    {P::rsProperty, "(* open", {{P::tkComment, "(* open"}}, P::rsAnsiCommentProperty},
    {P::rsAnsiCommentProperty, "*) read", {{P::tkComment, "*)"}, {P::tkSpace, " "}, {P::tkKeyword, "read"}},
     P::rsProperty},
    {P::rsExports, "{ open", {{P::tkComment, "{ open"}}, P::rsBraceCommentExports},
    {P::rsBraceCommentExports, "} name", {{P::tkComment, "}"}, {P::tkSpace, " "}, {P::tkKeyword, "name"}},
     P::rsExports},
    // Numbers, strings, characters
    {P::rsNone, "1.5e-3 1+2 1..2",
     {{P::tkFloat, "1.5e-3"}, {P::tkSpace, " "}, {P::tkNumber, "1"}, {P::tkSymbol, "+"}, {P::tkNumber, "2"},
      {P::tkSpace, " "}, {P::tkNumber, "1"}, {P::tkSymbol, ".."}, {P::tkNumber, "2"}},
     P::rsNone},
    {P::rsNone, "$5E #13#$0a", {{P::tkHex, "$5E"}, {P::tkSpace, " "}, {P::tkChar, "#13"}, {P::tkChar, "#$0a"}},
     P::rsNone},
    {P::rsNone, "'It''s' 'open", {{P::tkString, "'It''s'"}, {P::tkSpace, " "}, {P::tkString, "'open"}}, P::rsNone},
    {P::rsNone, ":= <> <= (. .) @@ |",
     {{P::tkSymbol, ":="}, {P::tkSpace, " "}, {P::tkSymbol, "<>"}, {P::tkSpace, " "}, {P::tkSymbol, "<="},
      {P::tkSpace, " "}, {P::tkSymbol, "(."}, {P::tkSpace, " "}, {P::tkSymbol, ".)"}, {P::tkSpace, " "},
      {P::tkSymbol, "@@"}, {P::tkSpace, " "}, {P::tkUnknown, "|"}},
     P::rsNone},
    {P::rsNone, "\xC4x", {{P::tkUnknown, "\xC4"}, {P::tkIdentifier, "x"}}, P::rsNone},
    {0, "x", {{P::tkIdentifier, "x"}}, 0},
};

INSTANTIATE_TEST_SUITE_P(Lines, PasTokens, ::testing::ValuesIn(kCases), CaseName());

// One highlighter goes through three versions, and each setting governs the scans after it, so the
// order of the calls matters. A word newer than the version falls back to an identifier:
// "deprecated" is a keyword from Delphi 6 but not in 5, while "overload" already is one in 5.
TEST(PasSyntax, VersionGatesKeywordsAndLineComments)
{
    TTxPasSyntax h;
    h.SetDelphiVersion(dvDelphi5);
    EXPECT_EQ(Tokenize(h, "deprecated").tokens, HlTokens({{P::tkIdentifier, "deprecated"}}));
    EXPECT_EQ(Tokenize(h, "overload").tokens, HlTokens({{P::tkKeyword, "overload"}}));
    h.SetDelphiVersion(dvDelphi6);
    EXPECT_EQ(Tokenize(h, "deprecated").tokens, HlTokens({{P::tkKeyword, "deprecated"}}));
    h.SetDelphiVersion(dvDelphi1);
    // Without line comments in this version, the two slashes are separate symbols and not one
    // token.
    EXPECT_EQ(Tokenize(h, "//").tokens, HlTokens({{P::tkSymbol, "/"}, {P::tkSymbol, "/"}}));
    EXPECT_EQ(Tokenize(h, "package").tokens, HlTokens({{P::tkIdentifier, "package"}}));
}

// Package source needs at least Delphi 3. Choosing an older version switches it off, and switching
// it on again lifts the version, so the two settings can never contradict each other here.
TEST(PasSyntax, PackageSourceAndVersionPullEachOther)
{
    TTxPasSyntax h;
    int changes = 0;
    h.HookAttributeChange(TTxNotifyMethod(&changes, &changes, [&changes](TObject*) { ++changes; }));
    // "contains" is a keyword straight after construction, which shows that package source is on
    // by default.
    EXPECT_EQ(Tokenize(h, "contains").tokens, HlTokens({{P::tkKeyword, "contains"}}));
    h.SetDelphiVersion(dvDelphi2);
    EXPECT_FALSE(h.PackageSource());
    h.SetPackageSource(true);
    EXPECT_EQ(h.DelphiVersion(), dvDelphi3);
    h.SetPackageSource(true);
    // Three setter calls give two notices. The second SetPackageSource(true) changes nothing and
    // stays silent, and a setting pulled along by the other does not add a notice of its own.
    EXPECT_EQ(changes, 2);
}

// Covers the drawing side of an asm block: the token kind alone would not show which attribute an
// assembler word gets.
TEST(PasSyntax, AsmBlockAcrossLinesUsesTheAssemblerAttribute)
{
    TTxPasSyntax h;
    std::vector<HlScan> scans = TokenizeLines(h, {"asm", "  mov AX, 1234H", "end;"}, P::rsNone);
    EXPECT_EQ(scans[0].range, P::rsAsm);
    // The range has to be restored before BeginLine, because BeginLine scans at once; started from
    // another range, "mov" would be an identifier.
    h.RestoreRange(scans[0].range);
    h.BeginLine("  mov", 1);
    // BeginLine stops on the leading blanks, so one more step is needed to reach "mov".
    h.ScanNextToken();
    EXPECT_EQ(h.CurrentTokenAttribute(), h.AsmAttri());
    // "end" is the one word that leaves the block: it is a keyword and not assembler, and the
    // range goes back to rsNone behind it.
    EXPECT_EQ(scans[2].tokens.front(), (HlToken{P::tkKeyword, "end"}));
    EXPECT_EQ(scans[2].range, P::rsNone);
}

TEST(PasSyntax, Attributes)
{
    TTxPasSyntax h;
    EXPECT_EQ(h.AttributeCount(), 12);
    EXPECT_TRUE(h.CommentAttri()->Style().Contains(fsItalic));
    EXPECT_TRUE(h.KeyAttri()->Style().Contains(fsBold));
    EXPECT_EQ(h.StandardAttribute(siComment), h.CommentAttri());
    EXPECT_EQ(h.StandardAttribute(siKeyword), h.KeyAttri());
    // An index without a standard attribute gives a null pointer, so callers must check the result
    // before using it.
    EXPECT_EQ(h.StandardAttribute(6), nullptr);
    // No other program's settings exist here to import colours from.
    EXPECT_FALSE(h.SupportedFeatures().Contains(hfUserSettings));
    // The set holds the byte C4 although the scanner returns that same byte as tkUnknown in the
    // table above; the two answers are independent, and changing one does not change the other.
    EXPECT_TRUE(h.IdentifierCharSet()[0xC4]);
}

}  // namespace
