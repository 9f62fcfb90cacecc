// The Galaxy highlighter: the keyword list, ';' comments and message blocks over lines.
#include "highlighters/TxHighlighterGalaxy.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using G = TTxGalaxySyntax;

class GalaxyTokens : public ::testing::TestWithParam<HlCase> {};

TEST_P(GalaxyTokens, Scan)
{
    TTxGalaxySyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

const HlCase kCases[] = {
    {G::rsNone, "#GALAXY send #END", {{G::tkKeyword, "#GALAXY"}, {G::tkSpace, " "}, {G::tkKeyword, "send"},
                                      {G::tkSpace, " "}, {G::tkKeyword, "#END"}}, G::rsNone},
    {G::rsNone, "Fleet1 fleet 12", {{G::tkIdentifier, "Fleet1"}, {G::tkSpace, " "}, {G::tkKeyword, "fleet"},
                                    {G::tkSpace, " "}, {G::tkUnknown, "1"}, {G::tkUnknown, "2"}}, G::rsNone},
    {G::rsNone, "s a ; send b", {{G::tkKeyword, "s"}, {G::tkSpace, " "}, {G::tkKeyword, "a"}, {G::tkSpace, " "},
                                 {G::tkComment, "; send b"}}, G::rsNone},
    {G::rsNone, "xx @yy", {{G::tkIdentifier, "xx"}, {G::tkSpace, " "}, {G::tkUnknown, "@"}, {G::tkIdentifier, "yy"}},
     G::rsNone},
    {G::rsNone, "@ note ; x", {{G::tkMessage, "@"}, {G::tkMessage, " note ; x"}}, G::rsMessage},
    {G::rsMessage, "", {}, G::rsMessage},
    {G::rsMessage, "send ; text", {{G::tkMessage, "send ; text"}}, G::rsMessage},
    {G::rsMessage, " @", {{G::tkMessage, " @"}}, G::rsMessage},
    {G::rsMessage, "@ send", {{G::tkMessage, "@"}, {G::tkSpace, " "}, {G::tkKeyword, "send"}}, G::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Lines, GalaxyTokens, ::testing::ValuesIn(kCases), CaseName());

// A word longer than the bytes read one at a time ends just before the first byte that is none of
// its characters, wherever that falls among the steps of eight, 32 and 64, by the wide reader and
// by the byte table; the neighbours of each range of word characters, NUL and a high byte among
// them.
TEST(GalaxySyntax, ALongWordEndsAtItsFirstOtherByte)
{
    const std::string run = "aZ_9#qz0A";
    for (const bool wide : {true, false}) {
        const bool used = SetWideRunsForTest(wide);
        for (const int length : {63, 64, 65, 71, 72, 79, 95, 96, 97, 127, 128, 129, 160, 168, 200, 1000, 4099}) {
            std::string word;
            while (static_cast<int>(word.size()) < length)
                word += run[word.size() % run.size()];
            for (const char stop : {' ', ';', '/', ':', '@', '[', '`', '{', '\0', '\xe4', '\x7f'}) {
                SCOPED_TRACE(std::to_string(used) + " " + std::to_string(length) + " " +
                             std::to_string(static_cast<unsigned char>(stop)));
                TTxGalaxySyntax h;
                const HlScan scan = Tokenize(h, word + stop + std::string(100, 'x'), G::rsNone);
                ASSERT_FALSE(scan.tokens.empty());
                EXPECT_EQ(scan.tokens[0], (HlToken{G::tkIdentifier, word}));
            }
        }
    }
    SetWideRunsForTest(true);
}

TEST(GalaxySyntax, AttributeForUnknownIsSymbol)
{
    TTxGalaxySyntax h;
    h.BeginLine("x@", 0);
    h.ScanNextToken();
    EXPECT_EQ(h.CurrentTokenKind(), G::tkUnknown);
    EXPECT_EQ(h.CurrentTokenAttribute(), h.StandardAttribute(siSymbol));
    EXPECT_EQ(h.StandardAttribute(siString), nullptr);
}

// Words with '_' and '#' sort differently in locale order than byte by byte; the list is kept
// and searched in one order, so every word is found.
TEST(GalaxySyntax, KeywordListIsSearchedInItsOwnOrder)
{
    TTxGalaxySyntax h;
    TStringList words{"a_b", "ab", "a#", "az", "a", "_x", "#z", "a_"};
    h.SetKeyWords(&words);
    EXPECT_EQ(words.Get(0), "a_b");  // the caller's list is not rewritten
    for (int i = 0; i < words.Count(); ++i)
        EXPECT_TRUE(h.IsReservedWord(words.Get(i))) << words.Get(i);
    EXPECT_FALSE(h.IsReservedWord("send"));
    EXPECT_FALSE(h.IsReservedWord("a__"));
}

TEST(GalaxySyntax, DefaultWordsAreAllFound)
{
    TTxGalaxySyntax h;
    EXPECT_EQ(h.KeyWords().Count(), 58);
    for (int i = 0; i < h.KeyWords().Count(); ++i)
        EXPECT_TRUE(h.IsReservedWord(h.KeyWords().Get(i))) << h.KeyWords().Get(i);
}

TEST(GalaxySyntax, MessageBlockFixture)
{
    TTxGalaxySyntax h;
    const std::vector<std::string> lines = {"#GALAXY game race pw", "; orders", "@ to all", "hello ; there", "",
                                            "@", "send 1 2 ; go", "#END"};
    EXPECT_EQ(CheckLines(h, lines), "");
    std::vector<HlScan> scans = TokenizeLines(h, lines);
    EXPECT_EQ(scans[3].tokens, HlTokens({{G::tkMessage, "hello ; there"}}));
    EXPECT_EQ(scans[4].range, std::uintptr_t(G::rsMessage));
    EXPECT_EQ(scans[5].range, std::uintptr_t(G::rsNone));
    EXPECT_EQ(scans[6].tokens.front(), (HlToken{G::tkKeyword, "send"}));
}

TEST(GalaxySyntax, KeywordListTravelsWithTheSettings)
{
    TTxRegistry::ClearAll();
    TTxGalaxySyntax a;
    TStringList words{"WARPTO", "ZULU"};
    a.SetKeyWords(&words);
    a.KeyAttri()->SetForeground(clRed);
    ASSERT_TRUE(a.WriteToRegistry(rkCurrentUser, "Software\\tessivo\\Galaxy"));
    TTxGalaxySyntax b;
    EXPECT_FALSE(b.IsReservedWord("ZULU"));
    EXPECT_FALSE(b.ReadFromRegistry(rkCurrentUser, "Software\\tessivo\\missing"));
    EXPECT_FALSE(b.IsReservedWord("ZULU")) << "a missing key changes nothing";
    ASSERT_TRUE(b.ReadFromRegistry(rkCurrentUser, "Software\\tessivo\\Galaxy"));
    EXPECT_EQ(b.KeyWords().Text(), a.KeyWords().Text());
    EXPECT_TRUE(b.IsReservedWord("ZULU"));
    EXPECT_EQ(b.KeyAttri()->Foreground(), clRed);
    TTxRegistry::ClearAll();
}

}  // namespace
