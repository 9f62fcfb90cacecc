// The XML highlighter: markup ranges, namespace attributes, references, and constructs over line ends.
#include "highlighters/TxHighlighterXML.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using X = TTxXMLSyntax;

// Cases start in a chosen range, so a line can begin inside a tag, a quoted value or a comment
// without the lines that opened it.
class XmlTokens : public ::testing::TestWithParam<HlCase> {};

TEST_P(XmlTokens, Scan)
{
    TTxXMLSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

// An attribute's opening quote is joined to the '=' in one value symbol, while the closing quote
// is a plain symbol. A reference ends after ';' or before a blank: in "x &amp y" the value splits
// into "x ", "&amp", a space and "y". In text a blank belongs to the text token, but a tab is a
// space token. The '>' of a declaration inside a DOCTYPE subset does not end the DOCTYPE; only
// after ']' does '>' return to text. In CDATA a single ']' before '>' on the same line is enough
// to close.
const HlCase kCases[] = {
    {X::rsText, "<?xml version=\"1.0\"?>",
     {{X::tkProcessingInstruction, "<?"}, {X::tkProcessingInstruction, "xml version=\"1.0\"?>"}}, X::rsText},
    // The opener stops one byte short of "DOCTYPE" and of "[CDATA["; the rest is the next token.
    {X::rsText, "<!DOCTYPE root [", {{X::tkDocType, "<!DOCTYP"}, {X::tkDocType, "E root ["}}, X::rsDocTypeSubset},
    {X::rsDocTypeSubset, "  ]>t", {{X::tkDocType, "  ]"}, {X::tkDocType, ">"}, {X::tkText, "t"}}, X::rsText},
    {X::rsText, "<!DOCTYPE a [<!ENTITY x \"y\">]>t",
     {{X::tkDocType, "<!DOCTYP"}, {X::tkDocType, "E a [<!ENTITY x \"y\">]"}, {X::tkDocType, ">"}, {X::tkText, "t"}},
     X::rsText},
    {X::rsText, "  <![CDATA[ **x** ]]>",
     {{X::tkText, "  "}, {X::tkCData, "<![CDATA"}, {X::tkCData, "[ **x** ]]>"}}, X::rsText},
    {X::rsText, "<root version=\"&test;\">",
     {{X::tkSymbol, "<"}, {X::tkElementName, "root"}, {X::tkSpace, " "}, {X::tkAttributeName, "version"},
      {X::tkValueSymbol, "=\""}, {X::tkDoubleQuotedReference, "&test;"}, {X::tkSymbol, "\""}, {X::tkSymbol, ">"}},
     X::rsText},
    {X::rsText, "</root><br/>",
     {{X::tkSymbol, "</"}, {X::tkElementName, "root"}, {X::tkSymbol, ">"}, {X::tkSymbol, "<"},
      {X::tkElementName, "br"}, {X::tkSymbol, "/"}, {X::tkSymbol, ">"}},
     X::rsText},
    // "xmlns" anywhere in the name makes a namespace declaration.
    {X::rsText, "<a xmlns:x='u&v;w' p_xmlns=\"n\" x:y=\"v\">",
     {{X::tkSymbol, "<"}, {X::tkElementName, "a"}, {X::tkSpace, " "}, {X::tkNsAttributeName, "xmlns:x"},
      {X::tkNsValueSymbol, "='"}, {X::tkNsSingleQuotedValue, "u"}, {X::tkNsSingleQuotedReference, "&v;"},
      {X::tkNsSingleQuotedValue, "w"}, {X::tkSymbol, "'"}, {X::tkSpace, " "}, {X::tkNsAttributeName, "p_xmlns"},
      {X::tkNsValueSymbol, "=\""}, {X::tkNsDoubleQuotedValue, "n"}, {X::tkSymbol, "\""}, {X::tkSpace, " "},
      {X::tkAttributeName, "x:y"}, {X::tkValueSymbol, "=\""}, {X::tkDoubleQuotedValue, "v"}, {X::tkSymbol, "\""},
      {X::tkSymbol, ">"}},
     X::rsText},
    // Kept as it is: after an attribute name everything up to a quote or '/' is one token, '>' too.
    {X::rsText, "<a b= c>t",
     {{X::tkSymbol, "<"}, {X::tkElementName, "a"}, {X::tkSpace, " "}, {X::tkAttributeName, "b"},
      {X::tkValueSymbol, "= c>t"}},
     X::rsAfterAttribute},
    {X::rsInTag, "b='x", {{X::tkAttributeName, "b"}, {X::tkValueSymbol, "='"}, {X::tkSingleQuotedValue, "x"}},
     X::rsSingleQuoted},
    // Values over line ends, with a reference that ends at a blank.
    {X::rsText, "<a b=\"x &amp y",
     {{X::tkSymbol, "<"}, {X::tkElementName, "a"}, {X::tkSpace, " "}, {X::tkAttributeName, "b"},
      {X::tkValueSymbol, "=\""}, {X::tkDoubleQuotedValue, "x "}, {X::tkDoubleQuotedReference, "&amp"},
      {X::tkSpace, " "}, {X::tkDoubleQuotedValue, "y"}},
     X::rsDoubleQuoted},
    {X::rsDoubleQuoted, "z\"/>", {{X::tkDoubleQuotedValue, "z"}, {X::tkSymbol, "\""}, {X::tkSymbol, "/"},
                                  {X::tkSymbol, ">"}},
     X::rsText},
    {X::rsText, "x &lt; y&#169;\tz",
     {{X::tkText, "x "}, {X::tkReference, "&lt;"}, {X::tkText, " y"}, {X::tkReference, "&#169;"},
      {X::tkSpace, "\t"}, {X::tkText, "z"}},
     X::rsText},
    // A comment opener followed by '>' stays open.
    {X::rsText, "<!-->x-->y", {{X::tkSymbol, "<!--"}, {X::tkComment, ">x"}, {X::tkSymbol, "-->"}, {X::tkText, "y"}},
     X::rsText},
    {X::rsComment, "a -- b", {{X::tkComment, "a -- b"}}, X::rsComment},
    // A '>' at the start of a continuation line has no byte before it on this line, so it never closes.
    {X::rsProcessingInstruction, ">x", {{X::tkProcessingInstruction, ">x"}}, X::rsProcessingInstruction},
    {X::rsProcessingInstruction, "?>t", {{X::tkProcessingInstruction, "?>"}, {X::tkText, "t"}}, X::rsText},
    {X::rsCData, ">", {{X::tkCData, ">"}}, X::rsCData},
    {X::rsCData, "]>", {{X::tkCData, "]>"}}, X::rsText},
    {X::rsTagName, "\t/p", {{X::tkSpace, "\t"}, {X::tkElementName, "/p"}}, X::rsInTag},
};

INSTANTIATE_TEST_SUITE_P(Lines, XmlTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(XMLSyntax, TagOverSeveralLinesThenText)
{
    TTxXMLSyntax h;
    // The last argument is the range the first line starts in; each later line starts in the range
    // its predecessor left.
    std::vector<HlScan> scans = TokenizeLines(h, {"<item", "  id=\"1\"", "  name='a", "b'>text"}, X::rsText);
    // The checks below index up to scans[3], so a wrong count has to stop the test here.
    ASSERT_EQ(scans.size(), 4u);
    // The line's end finishes the element name. Were the range still rsTagName, the next line's
    // "id" would be read as an element name instead of an attribute.
    EXPECT_EQ(scans[0].range, static_cast<std::uintptr_t>(X::rsInTag));
    // Closing the value returns to rsInTag rather than to text, since no '>' has ended the tag
    // yet.
    EXPECT_EQ(scans[1], (HlScan{{{X::tkSpace, "  "}, {X::tkAttributeName, "id"}, {X::tkValueSymbol, "=\""},
                                 {X::tkDoubleQuotedValue, "1"}, {X::tkSymbol, "\""}},
                                X::rsInTag}));
    // The range records which quote is open, not merely that a value is, so that the next line
    // knows which character ends it.
    EXPECT_EQ(scans[2].range, static_cast<std::uintptr_t>(X::rsSingleQuoted));
    // "b" goes on as a single-quoted value, the apostrophe closes it, and '>' then leaves the tag,
    // so one line passes through three states before it ends in text.
    EXPECT_EQ(scans[3], (HlScan{{{X::tkSingleQuotedValue, "b"}, {X::tkSymbol, "'"}, {X::tkSymbol, ">"},
                                 {X::tkText, "text"}},
                                X::rsText}));
}

TEST(XMLSyntax, AttributesAndLanguage)
{
    TTxXMLSyntax h;
    EXPECT_EQ(h.LanguageTitle(), "XML");
    EXPECT_EQ(h.AttributeCount(), 13);
    EXPECT_EQ(h.ElementAttri()->Foreground(), 0x000080);
    EXPECT_EQ(h.CommentAttri()->Background(), 0xC0C0C0);
    EXPECT_TRUE(h.CommentAttri()->Style().Contains(fsItalic));
    EXPECT_EQ(h.NamespaceAttributeValueAttri()->Name(), "Namespace Attribute Value");
    // The general kinds are mapped onto XML parts: identifiers take the attribute-name look and
    // keywords the element look. Strings have no counterpart, even though quoted values have
    // attributes of their own, so callers must handle null.
    EXPECT_EQ(h.StandardAttribute(siIdentifier), h.AttributeAttri());
    EXPECT_EQ(h.StandardAttribute(siKeyword), h.ElementAttri());
    EXPECT_EQ(h.StandardAttribute(siString), nullptr);
    // This is read before any line is scanned, so it pins the range a new highlighter starts in:
    // text, outside all markup.
    EXPECT_EQ(h.RangeState(), static_cast<std::uintptr_t>(X::rsText));
    EXPECT_FALSE(h.WantBracesParsed());
    // The sample's lines end in text, its DOCTYPE subset closing on the second line.
    std::vector<HlScan> scans = TokenizeLines(h, SplitLines(h.SampleSourceText()), X::rsText);
    // Changing the sample text may change this count and the line positions used below. ASSERT
    // also protects the index that follows.
    ASSERT_EQ(scans.size(), 7u);
    // The second line ends inside the DOCTYPE's bracketed part, which is why the loop for text
    // ranges starts at index 2. The first line's range is not checked.
    EXPECT_EQ(scans[1].range, static_cast<std::uintptr_t>(X::rsDocTypeSubset));
    for (std::size_t i = 2; i < scans.size(); ++i)
        EXPECT_EQ(scans[i].range, static_cast<std::uintptr_t>(X::rsText)) << i;
}

}  // namespace
