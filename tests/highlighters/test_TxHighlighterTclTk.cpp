// The Tcl/Tk highlighter: both word lists in any case, comments from '#' or '/', numbers, strings,
// and the word-list setters.
#include "highlighters/TxHighlighterTclTk.h"
#include "platform/Strings.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using T = TTxTclTkSyntax;

struct Case {
    const char* line;
    HlTokens tokens;
};
void PrintTo(const Case& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

class TclTokens : public ::testing::TestWithParam<Case> {};

TEST_P(TclTokens, Scan)
{
    TTxTclTkSyntax h;
    TStringList second{"myproc"};
    h.SetSecondKeyWords(second);
    HlScan s = Tokenize(h, GetParam().line);
    EXPECT_EQ(s.tokens, GetParam().tokens) << GetParam().line;
    EXPECT_EQ(s.range, 0u);
}

const Case kCases[] = {
    {"puts PUTS Puts x", {{T::tkKeyword, "puts"}, {T::tkSpace, " "}, {T::tkKeyword, "PUTS"}, {T::tkSpace, " "},
                          {T::tkKeyword, "Puts"}, {T::tkSpace, " "}, {T::tkIdentifier, "x"}}},
    {"tk_dialog tkerror tk_nothing", {{T::tkKeyword, "tk_dialog"}, {T::tkSpace, " "}, {T::tkKeyword, "tkerror"},
                                      {T::tkSpace, " "}, {T::tkIdentifier, "tk_nothing"}}},
    {"MyProc myproc2", {{T::tkSecondKeyword, "MyProc"}, {T::tkSpace, " "}, {T::tkIdentifier, "myproc2"}}},
    // '/' starts a comment wherever it stands, as '#' does; before '*' both are one-byte symbols.
    {"a / b", {{T::tkIdentifier, "a"}, {T::tkSpace, " "}, {T::tkComment, "/ b"}}},
    {"set x 1 ;# note", {{T::tkKeyword, "set"}, {T::tkSpace, " "}, {T::tkIdentifier, "x"}, {T::tkSpace, " "},
                         {T::tkNumber, "1"}, {T::tkSpace, " "}, {T::tkSymbol, ";"}, {T::tkComment, "# note"}}},
    {"/*#*", {{T::tkSymbol, "/"}, {T::tkUnknown, "*"}, {T::tkSymbol, "#"}, {T::tkUnknown, "*"}}},
    {"1.5e3 1.2.3 1..5", {{T::tkNumber, "1.5e3"}, {T::tkSpace, " "}, {T::tkNumber, "1.2.3"}, {T::tkSpace, " "},
                          {T::tkNumber, "1"}, {T::tkUnknown, "."}, {T::tkUnknown, "."}, {T::tkNumber, "5"}}},
    {"\"a\\\"b\" x", {{T::tkString, "\"a\\\"b\""}, {T::tkSpace, " "}, {T::tkIdentifier, "x"}}},
    {"\"open [x]", {{T::tkString, "\"open [x]"}}},
    // Only the byte before a quote is looked at: after two backslashes it still does not close.
    {"\"a\\\\\" x", {{T::tkString, "\"a\\\\\" x"}}},
    // The same decision on three opening quotes as every member with the rule: the third opens.
    {"\"\"\" x", {{T::tkString, "\"\"\" x"}}},
    {"\"\"\"\" x", {{T::tkString, "\"\"\"\""}, {T::tkSpace, " "}, {T::tkIdentifier, "x"}}},
    {"\"\" x", {{T::tkString, "\"\""}, {T::tkSpace, " "}, {T::tkIdentifier, "x"}}},
    {"{(;)}$", {{T::tkSymbol, "{"}, {T::tkSymbol, "("}, {T::tkSymbol, ";"}, {T::tkUnknown, ")"},
                {T::tkUnknown, "}"}, {T::tkUnknown, "$"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, TclTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(TclWordLists, SettersWorkOnACopyAndUpperCase)
{
    TTxTclTkSyntax h;
    int changes = 0;
    h.HookAttributeChange(TTxNotifyMethod(&changes, &changes, [&changes](TObject*) { ++changes; }));
    TStringList mine{"frob", "puts"};
    h.SetSecondKeyWords(mine);
    EXPECT_EQ(mine.Get(0), "frob");  // the caller's list keeps its case
    EXPECT_EQ(h.SecondKeyWords()->Text(), "FROB\r\nPUTS\r\n");
    EXPECT_EQ(changes, 1);
    // A word in both lists is a keyword of the first.
    EXPECT_EQ(Tokenize(h, "Frob puts").tokens,
              (HlTokens{{T::tkSecondKeyword, "Frob"}, {T::tkSpace, " "}, {T::tkKeyword, "puts"}}));

    TStringList own{"widget"};
    h.SetKeyWords(own);
    EXPECT_EQ(own.Get(0), "widget");
    EXPECT_TRUE(h.IsReservedWord("Widget"));
    EXPECT_FALSE(h.IsReservedWord("set"));
}

TEST(TclWordLists, StoredOnlyWhenTheWordsDiffer)
{
    TTxTclTkSyntax h;
    EXPECT_FALSE(h.StoresKeyWords());
    EXPECT_EQ(h.KeyWords()->Count(), 147);
    // The same words backwards and in lower case are no difference.
    TStringList same;
    for (int i = h.KeyWords()->Count() - 1; i >= 0; --i) {
        std::string w = h.KeyWords()->Get(i);
        for (char& c : w)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        same.Add(w);
    }
    h.SetKeyWords(same);
    EXPECT_FALSE(h.StoresKeyWords());
    same.Add("extra");
    h.SetKeyWords(same);
    EXPECT_TRUE(h.StoresKeyWords());
    same.Delete(same.Count() - 1);
    same.Delete(0);
    h.SetKeyWords(same);
    EXPECT_TRUE(h.StoresKeyWords());
}

TEST(TclWordLists, RegistryRoundTrip)
{
    TTxRegistry::ClearAll();
    TTxTclTkSyntax a;
    TStringList words{"alpha", "beta"};
    a.SetKeyWords(words);
    ASSERT_TRUE(a.WriteToRegistry(rkCurrentUser, "\\Software\\tessivo\\Tcl"));
    TTxTclTkSyntax b;
    EXPECT_FALSE(b.ReadFromRegistry(rkCurrentUser, "\\Software\\tessivo\\Missing"));
    EXPECT_TRUE(b.ReadFromRegistry(rkCurrentUser, "\\Software\\tessivo\\Tcl"));
    EXPECT_EQ(b.KeyWords()->Text(), "ALPHA\r\nBETA\r\n");
    TTxRegistry::ClearAll();
}

}  // namespace
