// The CSS highlighter: selectors, properties by the hash list, values, numbers, and comments that
// return to the range they interrupted whatever order lines are scanned in.
#include "highlighters/TxHighlighterCSS.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using C = TTxCssSyntax;

constexpr std::uintptr_t InComment(std::uintptr_t before)
{
    return C::rsComment | (before << 8);
}

class CssTokens : public ::testing::TestWithParam<HlCase> {};

TEST_P(CssTokens, Scan)
{
    TTxCssSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

const HlCase kCases[] = {
    {C::rsSelector, "H1 { font-size: 18pt; color: #000099; made-up-property: 1 }",
     {{C::tkKeyword, "H1 "}, {C::tkSymbol, "{"}, {C::tkSpace, " "}, {C::tkProperty, "font-size"},
      {C::tkSymbol, ":"}, {C::tkSpace, " "}, {C::tkNumber, "18"}, {C::tkValue, "pt"}, {C::tkSymbol, ";"},
      {C::tkSpace, " "}, {C::tkProperty, "color"}, {C::tkSymbol, ":"}, {C::tkSpace, " "}, {C::tkColor, "#000099"},
      {C::tkSymbol, ";"}, {C::tkSpace, " "}, {C::tkUndefProperty, "made-up-property"}, {C::tkSymbol, ":"},
      {C::tkSpace, " "}, {C::tkNumber, "1"}, {C::tkSpace, " "}, {C::tkSymbol, "}"}},
     C::rsSelector},
    // A value runs over blanks and ':' up to ',', ';' or '}'.
    {C::rsDeclaration, "FONT-Family: Tahoma, sans-serif:x}",
     {{C::tkProperty, "FONT-Family"}, {C::tkSymbol, ":"}, {C::tkSpace, " "}, {C::tkValue, "Tahoma"},
      {C::tkSymbol, ","}, {C::tkSpace, " "}, {C::tkValue, "sans-serif:x"}, {C::tkSymbol, "}"}},
     C::rsSelector},
    {C::rsValue, "8pt ", {{C::tkNumber, "8"}, {C::tkValue, "pt "}}, C::rsDeclaration},
    {C::rsNextDeclaration, "z-index\t:", {{C::tkProperty, "z-index"}, {C::tkSpace, "\t"}, {C::tkSymbol, ":"}},
     C::rsValue},
    {C::rsValue, "1..2", {{C::tkNumber, "1"}, {C::tkNumber, "..2"}}, C::rsValue},
    {C::rsDeclaration, "\"open string", {{C::tkString, "\"open string"}}, C::rsDeclaration},
    {C::rsSelector, "#id .c, p > a{", {{C::tkKeyword, "#id .c, p > a"}, {C::tkSymbol, "{"}}, C::rsDeclaration},
    {C::rsDeclaration, "/x", {{C::tkSymbol, "/"}, {C::tkUndefProperty, "x"}}, C::rsDeclaration},
    // A comment is one token with its opener and returns at once when it closes on its line.
    {C::rsDeclaration, "/* c */ b", {{C::tkComment, "/* c */"}, {C::tkSpace, " "}, {C::tkUndefProperty, "b"}},
     C::rsDeclaration},
    {C::rsSelector, "/**/a", {{C::tkComment, "/**/"}, {C::tkKeyword, "a"}}, C::rsSelector},
    {C::rsSelector, "/*/", {{C::tkComment, "/*/"}}, InComment(C::rsSelector)},
    {C::rsValue, "/*", {{C::tkComment, "/*"}}, InComment(C::rsValue)},
    // Closing on a later line, it returns to the range it interrupted, carried in the stored value.
    {InComment(C::rsDeclaration), "y */ color", {{C::tkComment, "y */"}, {C::tkSpace, " "}, {C::tkProperty, "color"}},
     C::rsDeclaration},
    {InComment(C::rsValue), "*/red", {{C::tkComment, "*/"}, {C::tkValue, "red"}}, C::rsDeclaration},
    {InComment(C::rsValue), "still", {{C::tkComment, "still"}}, InComment(C::rsValue)},
    // A bare comment range from outside has nothing to return to but the selector range.
    {C::rsComment, "*/a", {{C::tkComment, "*/"}, {C::tkKeyword, "a"}}, C::rsSelector},
};

INSTANTIATE_TEST_SUITE_P(Lines, CssTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(CssSyntax, CommentsOverLineEndsAgreeInAnyScanOrder)
{
    const std::vector<std::string> lines = {"a { /* one", "two */ b: c;", "d: /* three", "four */ e }",
                                            "f /* five", "", "six */ { g: h }"};
    TTxCssSyntax h;
    std::vector<HlScan> scans = TokenizeLines(h, lines, C::rsSelector);
    EXPECT_EQ(scans[0].range, InComment(C::rsDeclaration));
    EXPECT_EQ(scans[1].range, static_cast<std::uintptr_t>(C::rsNextDeclaration));
    EXPECT_EQ(scans[3].range, static_cast<std::uintptr_t>(C::rsSelector));
    EXPECT_EQ(scans[5].range, InComment(C::rsSelector));
    for (unsigned seed = 1; seed <= 5; ++seed)
        EXPECT_EQ(CheckRandomOrder(h, lines, seed, C::rsSelector), "");
}

TEST(CssSyntax, AttributesAndLanguage)
{
    TTxCssSyntax h;
    EXPECT_EQ(h.LanguageTitle(), "Cascading Style Sheet");
    EXPECT_EQ(h.DefaultFilter(), "Cascading Stylesheets (*.css)|*.css");
    EXPECT_EQ(h.AttributeCount(), 11);
    EXPECT_EQ(h.ValueAttri()->Foreground(), 0xFF8000);
    EXPECT_EQ(h.UndefPropertyAttri()->Name(), "Undefined Property");
    EXPECT_TRUE(h.PropertyAttri()->Style().Contains(fsBold));
    EXPECT_EQ(h.StandardAttribute(siString), h.StringAttri());
    EXPECT_EQ(h.StandardAttribute(siIdentifier), nullptr);
    EXPECT_EQ(h.RangeState(), static_cast<std::uintptr_t>(C::rsSelector));
    EXPECT_FALSE(h.IsKnownRange(InComment(1)));
    EXPECT_FALSE(h.IsKnownRange(C::rsDeclaration | (C::rsValue << 8)));
}

}  // namespace
