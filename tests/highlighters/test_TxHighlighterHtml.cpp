// The HTML highlighter: tags and tag names, references, comments and values over line ends.
#include "highlighters/TxHighlighterHtml.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using H = TTxHTMLSyntax;

// One row: the line with the range it starts in, and the tokens and range it must give. Both
// ranges are needed because tags, comments and quoted values can stay open at a line end.
struct Case {
    // What the line before left open, such as rsComment or rsSingleQuoted.
    std::uintptr_t range;
    const char* line;
    HlTokens tokens;
    // The range the following line would start in.
    std::uintptr_t end;
};
void PrintTo(const Case& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

class HtmlTokens : public ::testing::TestWithParam<Case> {};

TEST_P(HtmlTokens, Scan)
{
    TTxHTMLSyntax h;
    const Case& c = GetParam();
    // Each row gets its own highlighter, so its start range comes from the row alone and not from
    // a row scanned earlier.
    EXPECT_EQ(Tokenize(h, c.line, c.range), (HlScan{c.tokens, c.end})) << c.line;
}

// A ">" outside a tag is plain text, while a final "<" leaves the line in rsTagName. In "<!-->x"
// the opener's own dashes count, so the ">" closes the comment; in a carried comment ">b" and
// "->b" do not close it and "-->b" does. "&#169 x" lacks its ";" and falls back to text. Inside a
// single-quoted value the double quote is ordinary, so the value ends at the "'" before ">".
// Closing a carried double quote returns to rsInTag, since the tag itself is still open.
const Case kCases[] = {
    {H::rsText, "", {}, H::rsText},
    {H::rsComment, "", {}, H::rsComment},
    {H::rsText, "<body bgcolor=\"red\">",
     {{H::tkSymbol, "<"}, {H::tkKeyword, "body"}, {H::tkSpace, " "}, {H::tkIdentifier, "bgcolor"},
      {H::tkSymbol, "="}, {H::tkValue, "\"red\""}, {H::tkSymbol, ">"}},
     H::rsText},
    {H::rsText, "<a href=x.html>go",
     {{H::tkSymbol, "<"}, {H::tkKeyword, "a"}, {H::tkSpace, " "}, {H::tkIdentifier, "href"}, {H::tkSymbol, "="},
      {H::tkValue, "x.html"}, {H::tkSymbol, ">"}, {H::tkText, "go"}},
     H::rsText},
    // Closing forms exist only for the names that have them; the table's sum decides past 250.
    {H::rsText, "<br></BR></bR><H1><i></OPTGROUP><!DOCTYPE>",
     {{H::tkSymbol, "<"}, {H::tkKeyword, "br"}, {H::tkSymbol, ">"}, {H::tkSymbol, "<"}, {H::tkUnknownTag, "/BR"},
      {H::tkSymbol, ">"}, {H::tkSymbol, "<"}, {H::tkUnknownTag, "/bR"}, {H::tkSymbol, ">"}, {H::tkSymbol, "<"},
      {H::tkKeyword, "H1"}, {H::tkSymbol, ">"}, {H::tkSymbol, "<"}, {H::tkKeyword, "i"}, {H::tkSymbol, ">"},
      {H::tkSymbol, "<"}, {H::tkKeyword, "/OPTGROUP"}, {H::tkSymbol, ">"}, {H::tkSymbol, "<"},
      {H::tkKeyword, "!DOCTYPE"}, {H::tkSymbol, ">"}},
     H::rsText},
    {H::rsText, "<invalid><zzzzzzzzzz>",
     {{H::tkSymbol, "<"}, {H::tkUnknownTag, "invalid"}, {H::tkSymbol, ">"}, {H::tkSymbol, "<"},
      {H::tkIdentifier, "zzzzzzzzzz"}, {H::tkSymbol, ">"}},
     H::rsText},
    // No tag name after '<': the attribute-name scanner takes the byte.
    {H::rsText, "<@x><&y",
     {{H::tkSymbol, "<"}, {H::tkIdentifier, "@x"}, {H::tkSymbol, ">"}, {H::tkSymbol, "<"}, {H::tkText, "&"},
      {H::tkText, "y"}},
     H::rsText},
    {H::rsText, "<a \t  b>",
     {{H::tkSymbol, "<"}, {H::tkKeyword, "a"}, {H::tkSpace, " "}, {H::tkSpace, "\t  "}, {H::tkIdentifier, "b"},
      {H::tkSymbol, ">"}},
     H::rsText},
    // References: named ones exactly as listed, numeric ones only with their ';'.
    {H::rsText, "a &copy; &Copy; &copy b",
     {{H::tkText, "a "}, {H::tkReference, "&copy;"}, {H::tkText, " &Copy; &copy b"}}, H::rsText},
    {H::rsText, "&amp;&#169;&#xA9;&#XaF;x",
     {{H::tkReference, "&amp;"}, {H::tkReference, "&#169;"}, {H::tkReference, "&#xA9;"},
      {H::tkReference, "&#XaF;"}, {H::tkText, "x"}},
     H::rsText},
    {H::rsText, "&#169 x&#xZ", {{H::tkText, "&#169"}, {H::tkText, " x&#x"}, {H::tkText, "Z"}}, H::rsText},
    {H::rsText, "1 > 0 <", {{H::tkText, "1 > 0 "}, {H::tkSymbol, "<"}}, H::rsTagName},
    // Comments: the '>' needs two dashes before it on its own line.
    {H::rsText, "<!-->x", {{H::tkComment, "<!--"}, {H::tkComment, ">"}, {H::tkText, "x"}}, H::rsText},
    {H::rsText, "t<!-- a", {{H::tkText, "t"}, {H::tkComment, "<!--"}, {H::tkComment, " a"}}, H::rsComment},
    {H::rsComment, ">b", {{H::tkComment, ">b"}}, H::rsComment},
    {H::rsComment, "->b", {{H::tkComment, "->b"}}, H::rsComment},
    {H::rsComment, "-->b", {{H::tkComment, "-->"}, {H::tkText, "b"}}, H::rsText},
    {H::rsComment, "x --> <p>",
     {{H::tkComment, "x -->"}, {H::tkText, " "}, {H::tkSymbol, "<"}, {H::tkKeyword, "p"}, {H::tkSymbol, ">"}},
     H::rsText},
    // Quoted values continue over line ends.
    {H::rsText, "<input value='any",
     {{H::tkSymbol, "<"}, {H::tkKeyword, "input"}, {H::tkSpace, " "}, {H::tkIdentifier, "value"},
      {H::tkSymbol, "="}, {H::tkValue, "'any"}},
     H::rsSingleQuoted},
    {H::rsSingleQuoted, "  value\"'>x", {{H::tkValue, "  value\"'"}, {H::tkSymbol, ">"}, {H::tkText, "x"}},
     H::rsText},
    {H::rsDoubleQuoted, "\"", {{H::tkValue, "\""}}, H::rsInTag},
};

INSTANTIATE_TEST_SUITE_P(Lines, HtmlTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(HTMLSyntax, CommentOverSeveralLinesThenText)
{
    TTxHTMLSyntax h;
    // Only the first line gets rsText from the test; every later one starts in the range its
    // predecessor ended with.
    std::vector<HlScan> scans = TokenizeLines(h, {"<!-- one", "two", "", "three --> after"}, H::rsText);
    // Stops the test here on a wrong count, since the checks below index up to scans[3].
    ASSERT_EQ(scans.size(), 4u);
    EXPECT_EQ(scans[1], (HlScan{{{H::tkComment, "two"}}, H::rsComment}));
    // An empty line has no tokens but must still pass rsComment on, or "three" on the next line
    // would scan as text.
    EXPECT_EQ(scans[2], (HlScan{{}, H::rsComment}));
    // The comment token ends with its "-->", and the blank after it already belongs to the text.
    EXPECT_EQ(scans[3], (HlScan{{{H::tkComment, "three -->"}, {H::tkText, " after"}}, H::rsText}));
}

TEST(HTMLSyntax, AttributesAndLanguage)
{
    TTxHTMLSyntax h;
    EXPECT_EQ(h.LanguageTitle(), "HTML");
    EXPECT_EQ(h.DefaultFilter(), "HTML Documents (*.htm;*.html)|*.htm;*.html");
    EXPECT_EQ(h.AttributeCount(), 9);
    EXPECT_EQ(h.KeyAttri()->Foreground(), 0xFF0080);
    EXPECT_EQ(h.UndefKeyAttri()->Foreground(), 0x0000FF);
    EXPECT_EQ(h.ValueAttri()->Foreground(), 0xFF8000);
    EXPECT_EQ(h.AndAttri()->Name(), "Escape Ampersand");
    EXPECT_TRUE(h.SymbolAttri()->Style().Contains(fsBold));
    // These compare pointers: the standard attribute must be the very object the accessor returns,
    // so that a colour changed through one shows through the other.
    EXPECT_EQ(h.StandardAttribute(siKeyword), h.KeyAttri());
    EXPECT_EQ(h.StandardAttribute(siSymbol), h.SymbolAttri());
    // Quoted attribute values have ValueAttri, but it is not offered as the standard string
    // attribute, so null is the expected answer.
    EXPECT_EQ(h.StandardAttribute(siString), nullptr);
    // No line has been scanned yet, so this is the range a new highlighter starts in.
    EXPECT_EQ(h.RangeState(), static_cast<std::uintptr_t>(H::rsText));
}

}  // namespace
