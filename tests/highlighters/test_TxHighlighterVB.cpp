// The Visual Basic and VBScript highlighters: "rem", date literals, doubled quotes, numbers,
// symbols, and where the twins differ.
#include "highlighters/TxHighlighterVB.h"
#include "highlighters/TxHighlighterVBScript.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using B = TTxBasicSyntax;

struct Case {
    const char* line;
    HlTokens tokens;
};
void PrintTo(const Case& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

class VBTokens : public ::testing::TestWithParam<Case> {};

// Lines that both dialects scan alike.
TEST_P(VBTokens, BothDialects)
{
    TTxVBSyntax vb;
    TTxVBScriptSyntax vbs;
    for (TTxCustomHighlighter* h : {static_cast<TTxCustomHighlighter*>(&vb), static_cast<TTxCustomHighlighter*>(&vbs)}) {
        HlScan s = Tokenize(*h, GetParam().line);
        EXPECT_EQ(s.tokens, GetParam().tokens) << h->LanguageTitle() << ": " << GetParam().line;
        EXPECT_EQ(s.range, 0u);
    }
}

const Case kCases[] = {
    // "rem" in any case comments out the rest of the line from its 'r'; longer words do not.
    {"x = 1 REM note", {{B::tkIdentifier, "x"}, {B::tkSpace, " "}, {B::tkSymbol, "="}, {B::tkSpace, " "},
                        {B::tkNumber, "1"}, {B::tkSpace, " "}, {B::tkComment, "REM note"}}},
    {"rem", {{B::tkComment, "rem"}}},
    {"Rem: x", {{B::tkComment, "Rem: x"}}},
    {"remark rem1", {{B::tkIdentifier, "remark"}, {B::tkSpace, " "}, {B::tkIdentifier, "rem1"}}},
    {"Dim DIM ' c", {{B::tkKeyword, "Dim"}, {B::tkSpace, " "}, {B::tkKeyword, "DIM"}, {B::tkSpace, " "},
                     {B::tkComment, "' c"}}},
    // Date literals are strings between '#'; left open they run to the line's end.
    {"#1/2/2003# x", {{B::tkString, "#1/2/2003#"}, {B::tkSpace, " "}, {B::tkIdentifier, "x"}}},
    {"#1/2", {{B::tkString, "#1/2"}}},
    // A doubled quote ends one string token and starts the next.
    {"\"a\"\"b\"", {{B::tkString, "\"a\""}, {B::tkString, "\"b\""}}},
    {"\"\" x", {{B::tkString, "\"\""}, {B::tkSpace, " "}, {B::tkIdentifier, "x"}}},
    // Two quotes right after the opening one belong to it: the third opens, a fourth closes.
    {"\"\"\"a\" x", {{B::tkString, "\"\"\"a\""}, {B::tkSpace, " "}, {B::tkIdentifier, "x"}}},
    {"\"\"\"\" x", {{B::tkString, "\"\"\"\""}, {B::tkSpace, " "}, {B::tkIdentifier, "x"}}},
    {"\"open", {{B::tkString, "\"open"}}},
    // A line break byte ends a string and belongs to it.
    {"\"a\rb", {{B::tkString, "\"a\r"}, {B::tkIdentifier, "b"}}},
    {"<> <= =< >= >", {{B::tkSymbol, "<>"}, {B::tkSpace, " "}, {B::tkSymbol, "<="}, {B::tkSpace, " "},
                       {B::tkSymbol, "="}, {B::tkSymbol, "<"}, {B::tkSpace, " "}, {B::tkSymbol, ">="},
                       {B::tkSpace, " "}, {B::tkSymbol, ">"}}},
    {"1.5E10 1e-5", {{B::tkNumber, "1.5E10"}, {B::tkSpace, " "}, {B::tkNumber, "1e"}, {B::tkSymbol, "-"},
                     {B::tkNumber, "5"}}},
    {"&h4c", {{B::tkSymbol, "&"}, {B::tkIdentifier, "h4c"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, VBTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(VBDialects, WordsAndUnknownBytesDiffer)
{
    TTxVBSyntax vb;
    TTxVBScriptSyntax vbs;
    EXPECT_EQ(Tokenize(vb, "msgbox debug").tokens,
              (HlTokens{{B::tkKeyword, "msgbox"}, {B::tkSpace, " "}, {B::tkIdentifier, "debug"}}));
    EXPECT_EQ(Tokenize(vbs, "msgbox debug").tokens,
              (HlTokens{{B::tkIdentifier, "msgbox"}, {B::tkSpace, " "}, {B::tkKeyword, "debug"}}));
    // '@' is unknown: kind 8 in Visual Basic, an identifier in VBScript; both drawn as identifier.
    vb.BeginLine("@", 0);
    EXPECT_EQ(vb.CurrentTokenKind(), B::tkUnknown);
    EXPECT_EQ(vb.CurrentTokenAttribute(), vb.IdentifierAttri());
    vbs.BeginLine("@", 0);
    EXPECT_EQ(vbs.CurrentTokenKind(), B::tkIdentifier);
    EXPECT_EQ(vbs.CurrentTokenAttribute(), vbs.IdentifierAttri());
}

}  // namespace
