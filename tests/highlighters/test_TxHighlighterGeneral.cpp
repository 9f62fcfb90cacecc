// The General highlighter: comment-style sets, the string delimiter switch, preprocessor lines,
// keyword lists and the identifier characters.
#include "highlighters/TxHighlighterGeneral.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using G = TTxGeneralSyntax;

// Checks the configurable highlighter: first single lines under chosen comment styles, then its
// other settings one at a time, and last a save and reload. A row pairs a style set with a scan
// case; the styles are applied before Tokenize runs, as they decide which openers are recognized.
// The range carries an open comment to the next line, and the multi-line fixture checks this with
// several settings on together. Settings are made on a highlighter local to the test, but the
// registry is shared, so the last test clears it before and after.
struct GeneralCase {
    TCommentStyles comments;
    HlCase scan;
};
// Has to stay in the namespace of GeneralCase, where GoogleTest looks for it when it prints a
// failing row.
void PrintTo(const GeneralCase& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

class GeneralTokens : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(GeneralTokens, Scan)
{
    TTxGeneralSyntax h;
    h.SetComments(GetParam().comments);
    EXPECT_EQ(Tokenize(h, GetParam().scan.line, GetParam().scan.range), GetParam().scan.Expected());
}

const TCommentStyles kNone{};
const TCommentStyles kAll{csAnsiStyle, csPasStyle, csCStyle, csAsmStyle, csBasStyle, csCPPStyle};

const GeneralCase kCases[] = {
    // Without comment styles every opener is a one-byte token and no range opens.
    {kNone, {G::rsNone, "(*{/*//;", {{G::tkSymbol, "("}, {G::tkUnknown, "*"}, {G::tkSymbol, "{"}, {G::tkSymbol, "/"},
                                     {G::tkUnknown, "*"}, {G::tkSymbol, "/"}, {G::tkSymbol, "/"}, {G::tkSymbol, ";"}},
             G::rsNone}},
    {kNone, {G::rsNone, "(.", {{G::tkSymbol, "("}, {G::tkUnknown, "."}}, G::rsNone}},
    {{csAnsiStyle}, {G::rsNone, "a (* b", {{G::tkIdentifier, "a"}, {G::tkSpace, " "}, {G::tkComment, "(* b"}},
                     G::rsAnsiComment}},
    {{csAnsiStyle}, {G::rsNone, "(*)", {{G::tkComment, "(*)"}}, G::rsAnsiComment}},
    {{csAnsiStyle}, {G::rsNone, "(.", {{G::tkSymbol, "(."}}, G::rsNone}},
    {{csAnsiStyle}, {G::rsAnsiComment, "", {}, G::rsAnsiComment}},
    {{csAnsiStyle}, {G::rsAnsiComment, "c *) d", {{G::tkComment, "c *)"}, {G::tkSpace, " "}, {G::tkIdentifier, "d"}},
                     G::rsNone}},
    {{csPasStyle}, {G::rsNone, "{a} {b", {{G::tkComment, "{a}"}, {G::tkSpace, " "}, {G::tkComment, "{b"}},
                    G::rsBraceComment}},
    {{csCStyle}, {G::rsNone, "/*/ x", {{G::tkComment, "/*/ x"}}, G::rsCComment}},
    {{csCStyle}, {G::rsCComment, "*/ //", {{G::tkComment, "*/"}, {G::tkSpace, " "}, {G::tkSymbol, "/"},
                                           {G::tkSymbol, "/"}}, G::rsNone}},
    {{csCPPStyle}, {G::rsNone, "x // y /*", {{G::tkIdentifier, "x"}, {G::tkSpace, " "}, {G::tkComment, "// y /*"}},
                    G::rsNone}},
    {{csBasStyle}, {G::rsNone, "; rest", {{G::tkComment, "; rest"}}, G::rsNone}},
    {{csAsmStyle}, {G::rsNone, "a;b", {{G::tkIdentifier, "a"}, {G::tkComment, ";b"}}, G::rsNone}},
    // An open comment continues whatever the styles are now.
    {kNone, {G::rsBraceComment, "a} b", {{G::tkComment, "a}"}, {G::tkSpace, " "}, {G::tkIdentifier, "b"}}, G::rsNone}},
    {kAll, {G::rsNone, "1..9 1e-5 0x1F $AB $", {{G::tkNumber, "1"}, {G::tkUnknown, "."}, {G::tkUnknown, "."},
                                                {G::tkNumber, "9"}, {G::tkSpace, " "}, {G::tkNumber, "1e"},
                                                {G::tkUnknown, "-"}, {G::tkNumber, "5"}, {G::tkSpace, " "},
                                                {G::tkNumber, "0x1F"}, {G::tkSpace, " "}, {G::tkNumber, "$AB"},
                                                {G::tkSpace, " "}, {G::tkNumber, "$"}}, G::rsNone}},
    {kAll, {G::rsNone, "#13#10", {{G::tkString, "#13"}, {G::tkString, "#10"}}, G::rsNone}},
    {kAll, {G::rsNone, "'it' 'open", {{G::tkString, "'it'"}, {G::tkSpace, " "}, {G::tkString, "'open"}}, G::rsNone}},
    {kAll, {G::rsNone, "\"x\"", {{G::tkUnknown, "\""}, {G::tkIdentifier, "x"}, {G::tkUnknown, "\""}}, G::rsNone}},
    {kAll, {G::TGeneralRange(0), "x", {{G::tkIdentifier, "x"}}, 0}},
};
INSTANTIATE_TEST_SUITE_P(Lines, GeneralTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(GeneralSyntax, PreprocessorLines)
{
    TTxGeneralSyntax h;
    // With detection on, "#" starts a directive that runs to the end of the line, even after other
    // tokens. The table above leaves it off, and there "#13#10" is two strings.
    h.SetDetectPreprocessor(true);
    EXPECT_EQ(Tokenize(h, "x #13#10 y", G::rsNone),
              (HlScan{{{G::tkIdentifier, "x"}, {G::tkSpace, " "}, {G::tkDirective, "#13#10 y"}}, G::rsNone}));
}

TEST(GeneralSyntax, StringDelimiterSwitch)
{
    TTxGeneralSyntax h;
    EXPECT_EQ(h.StringDelim(), sdSingleQuote);
    h.SetStringDelim(sdDoubleQuote);
    EXPECT_EQ(h.StringDelim(), sdDoubleQuote);
    // The switch replaces the delimiter instead of adding one: the single quotes become one-byte
    // unknown tokens and the "a" between them an identifier.
    const HlScan scan = Tokenize(h, "'a' \"b\"", G::rsNone);
    EXPECT_EQ(scan, (HlScan{{{G::tkUnknown, "'"}, {G::tkIdentifier, "a"}, {G::tkUnknown, "'"}, {G::tkSpace, " "},
                             {G::tkString, "\"b\""}}, G::rsNone}));
    // BeginLine already makes the first token current, so its attribute can be read without
    // ScanNextToken. The quote is tkUnknown here and is drawn with the symbol attribute.
    h.BeginLine("'", 0);
    EXPECT_EQ(h.CurrentTokenAttribute(), h.SymbolAttri());
}

TEST(GeneralSyntax, KeywordsIgnoreCaseAndLeaveTheGivenListAlone)
{
    TTxGeneralSyntax h;
    int changes = 0;
    static const char tag = 0;
    h.HookAttributeChange(TTxNotifyMethod(&changes, &tag, [&](TObject*) { ++changes; }));
    TStringList words{"begin", "End", "begin"};
    h.SetKeyWords(&words);
    // The list is replaced as a whole, so three words give one notification.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(words.Get(0), "begin");  // the caller's list is not rewritten
    // The repeated "begin" is stored once, which leaves BEGIN and END.
    EXPECT_EQ(h.KeyWords().Count(), 2);
    EXPECT_EQ(h.KeyWords().Get(0), "BEGIN");
    for (const char* w : {"BEGIN", "Begin", "begin", "end"})
        EXPECT_TRUE(h.IsReservedWord(w)) << w;
    // A word must match in full; starting with a keyword is not enough.
    EXPECT_FALSE(h.IsReservedWord("beginning"));
    // Lookup ignores case, but the token keeps the spelling of the line.
    EXPECT_EQ(Tokenize(h, "Begin x", G::rsNone),
              (HlScan{{{G::tkKeyword, "Begin"}, {G::tkSpace, " "}, {G::tkIdentifier, "x"}}, G::rsNone}));
    // A null list is ignored and does not clear the stored words.
    h.SetKeyWords(nullptr);
    EXPECT_EQ(h.KeyWords().Count(), 2);
}

TEST(GeneralSyntax, IdentifierCharsChangeWordsNotTokens)
{
    TTxGeneralSyntax h;
    // The full default set comes back whole, byte 255 included.
    TTxGeneralSyntax full;
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    full.SetIdentifierChars(all);
    EXPECT_EQ(full.IdentifierChars().size(), 256u);
    // Where char is signed, byte 255 would compare as -1 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(h.IdentifierChars().back()), 255);

    h.SetIdentifierChars("abc-");
    // The characters come back in byte order, so "-" (45) precedes "a" (97).
    EXPECT_EQ(h.IdentifierChars(), "-abc");
    EXPECT_TRUE(h.IdentifierCharSet()['-']);
    // The two sets move together: a character added to the identifiers stops being a word break.
    EXPECT_FALSE(h.WordBreakChars()['-']);
    // The scanner does not consult the set, so "a-b" is still three tokens.
    EXPECT_EQ(Tokenize(h, "a-b", G::rsNone),
              (HlScan{{{G::tkIdentifier, "a"}, {G::tkUnknown, "-"}, {G::tkIdentifier, "b"}}, G::rsNone}));
}

TEST(GeneralSyntax, FixtureKeepsInvariants)
{
    TTxGeneralSyntax h;
    h.SetComments({csAnsiStyle, csCStyle, csCPPStyle});
    h.SetDetectPreprocessor(true);
    TStringList words{"if", "then", "end"};
    h.SetKeyWords(&words);
    h.ClearRange();
    const std::vector<std::string> lines = {"#define X 1", "if a then (* note", "", "  still *) b := 'x';",
                                            "/* c */ end // done", "$FF 0x10 1.5e3"};
    EXPECT_EQ(CheckLines(h, lines, h.RangeState()), "");
    std::vector<HlScan> scans = TokenizeLines(h, lines, h.RangeState());
    // The comment opened on the second line has to pass through the empty third one to reach its
    // closer on the fourth.
    EXPECT_EQ(scans[2].range, std::uintptr_t(G::rsAnsiComment));
    EXPECT_EQ(scans[5].range, std::uintptr_t(G::rsNone));
}

TEST(GeneralSyntax, KeywordListTravelsWithTheSettings)
{
    // Keys left by another test could otherwise be read back here.
    TTxRegistry::ClearAll();
    TTxGeneralSyntax a;
    TStringList words{"BEGIN", "ZULU"};
    a.SetKeyWords(&words);
    a.KeyAttri()->SetForeground(clRed);
    // An assertion, since the reads below depend on this key.
    ASSERT_TRUE(a.WriteToRegistry(rkCurrentUser, "Software\\tessivo\\General"));
    TTxGeneralSyntax b;
    // ZULU is not a default word, so finding it later proves that it came from the registry.
    EXPECT_FALSE(b.IsReservedWord("ZULU"));
    EXPECT_FALSE(b.ReadFromRegistry(rkCurrentUser, "Software\\tessivo\\missing"));
    EXPECT_FALSE(b.IsReservedWord("ZULU")) << "a missing key changes nothing";
    ASSERT_TRUE(b.ReadFromRegistry(rkCurrentUser, "Software\\tessivo\\General"));
    // Comparing the whole text also shows that the loaded list replaced the old one and was not
    // merged into it.
    EXPECT_EQ(b.KeyWords().Text(), a.KeyWords().Text());
    EXPECT_TRUE(b.IsReservedWord("ZULU"));
    EXPECT_EQ(b.KeyAttri()->Foreground(), clRed);
    TTxRegistry::ClearAll();
}

}  // namespace
