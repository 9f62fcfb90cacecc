// The URI highlighter: links, their cut-off punctuation, "www" addresses, bare e-mail addresses.
#include "highlighters/TxHighlighterURI.h"
#include "platform/CodePage.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using U = TTxURISyntax;

// There is no range here, unlike the cases that carry a start and end state: a URI line is tested
// by its tokens alone.
struct Case {
    const char* line;
    HlTokens tokens;
};
// This must share a namespace with Case, since GoogleTest looks it up through the argument's type.
void PrintTo(const Case& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

class URITokens : public ::testing::TestWithParam<Case> {};

TEST_P(URITokens, Scan)
{
    TTxURISyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line).tokens, GetParam().tokens) << GetParam().line;
}

const Case kCases[] = {
    {"", {}},
    {"see http://example.com/a.html.", {{U::tkIdentifier, "see"}, {U::tkSpace, " "},
                                        {U::tkHttpLink, "http://example.com/a.html"}, {U::tkIdentifier, "."}}},
    {"HTTPS://Example.COM/", {{U::tkHttpsLink, "HTTPS://Example.COM/"}}},
    {"(ftp://h.org/x),", {{U::tkIdentifier, "("}, {U::tkFtpLink, "ftp://h.org/x"}, {U::tkIdentifier, ")"},
                          {U::tkIdentifier, ","}}},
    {"http://a/b..c", {{U::tkHttpLink, "http://a/b"}, {U::tkIdentifier, "."}, {U::tkIdentifier, "."},
                       {U::tkIdentifier, "c"}}},
    {"http://a/../c", {{U::tkHttpLink, "http://a/../c"}}},
    {"http://", {{U::tkIdentifier, "http://"}}},
    {"news:comp.lang", {{U::tkNewsLink, "news:comp.lang"}}},
    {"news://x", {{U::tkIdentifier, "news://"}, {U::tkIdentifier, "x"}}},
    {"gopher://g telnet://t wais://w nntp://n prospero://p",
     {{U::tkGopherLink, "gopher://g"}, {U::tkSpace, " "}, {U::tkTelnetLink, "telnet://t"}, {U::tkSpace, " "},
      {U::tkWaisLink, "wais://w"}, {U::tkSpace, " "}, {U::tkNntpLink, "nntp://n"}, {U::tkSpace, " "},
      {U::tkProsperoLink, "prospero://p"}}},
    {"mailto:a@b.c", {{U::tkMailtoLink, "mailto:a@b.c"}}},
    {"www.example.org", {{U::tkWebLink, "www.example.org"}}},
    {"WWW.a.b.", {{U::tkWebLink, "WWW.a.b"}, {U::tkIdentifier, "."}}},
    {"www.example", {{U::tkIdentifier, "www"}, {U::tkIdentifier, "."}, {U::tkIdentifier, "example"}}},
    {"www..a.b", {{U::tkIdentifier, "www"}, {U::tkIdentifier, "."}, {U::tkIdentifier, "."}, {U::tkIdentifier, "a"},
                  {U::tkIdentifier, "."}, {U::tkIdentifier, "b"}}},
    {"wwwx.a.b", {{U::tkIdentifier, "wwwx"}, {U::tkIdentifier, "."}, {U::tkIdentifier, "a"}, {U::tkIdentifier, "."},
                  {U::tkIdentifier, "b"}}},
    {"mail first.last-x@host.de.", {{U::tkIdentifier, "mail"}, {U::tkSpace, " "},
                                    {U::tkMailtoLink, "first.last-x@host.de"}, {U::tkIdentifier, "."}}},
    {"7a@b.cd", {{U::tkMailtoLink, "7a@b.cd"}}},
    {"<x@y.z>", {{U::tkIdentifier, "<"}, {U::tkMailtoLink, "x@y.z"}, {U::tkIdentifier, ">"}}},
    {"a@b", {{U::tkIdentifier, "a"}, {U::tkIdentifier, "@"}, {U::tkIdentifier, "b"}}},
    {"a@.b", {{U::tkIdentifier, "a"}, {U::tkIdentifier, "@"}, {U::tkIdentifier, "."}, {U::tkIdentifier, "b"}}},
    {"@b.c", {{U::tkIdentifier, "@"}, {U::tkIdentifier, "b"}, {U::tkIdentifier, "."}, {U::tkIdentifier, "c"}}},
    {"a@b.c@", {{U::tkIdentifier, "a"}, {U::tkIdentifier, "@"}, {U::tkIdentifier, "b"}, {U::tkIdentifier, "."},
                {U::tkIdentifier, "c"}, {U::tkIdentifier, "@"}}},
    {"12a@b.c", {{U::tkMailtoLink, "12a@b.c"}}},
    {"\t \r\n x", {{U::tkSpace, "\t "}, {U::tkSpace, "\r\n"}, {U::tkSpace, " "}, {U::tkIdentifier, "x"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, URITokens, ::testing::ValuesIn(kCases), CaseName());

TEST(URISyntax, NulInsideTheLineIsAToken)
{
    TTxURISyntax h;
    // The explicit length keeps the zero byte; built from a plain literal, the string would end in
    // front of it. The same holds for the lines passed below, and it is why this case cannot sit
    // in the table of C strings.
    HlTokens expected{{U::tkIdentifier, "a"}, {U::tkNullChar, std::string(1, '\0')}, {U::tkIdentifier, "b"}};
    EXPECT_EQ(Tokenize(h, std::string("a\0b", 3)).tokens, expected);
    h.BeginLine(std::string("\0", 1), 0);
    // A zero byte has a token kind but no attribute, so a caller that draws tokens has to be ready
    // for null.
    EXPECT_EQ(h.CurrentTokenAttribute(), nullptr);
}

TEST(URISyntax, AddressRunsGiveTheSameTokensFromEveryStart)
{
    // Starts inside a run already looked at reuse its first scan.
    TTxURISyntax h;
    // Without an '@' the run is no address, and each digit becomes a token of its own. The four
    // lines share one highlighter, so anything remembered about a run must not leak into the next
    // line.
    EXPECT_EQ(Tokenize(h, "12.3").tokens, HlTokens({{U::tkIdentifier, "1"}, {U::tkIdentifier, "2"},
                                                    {U::tkIdentifier, "."}, {U::tkIdentifier, "3"}}));
    EXPECT_EQ(Tokenize(h, "1.2a@b.c").tokens, HlTokens({{U::tkMailtoLink, "1.2a@b.c"}}));
    // A doubled '@' is accepted when a dotted part follows it.
    EXPECT_EQ(Tokenize(h, "9@@x.y").tokens, HlTokens({{U::tkMailtoLink, "9@@x.y"}}));
    // The '@' signs at the end spoil the whole run, so no start within it, such as "b.c@@", may
    // yield an address either. The blank ends the run.
    EXPECT_EQ(Tokenize(h, "a@b.c@@ 1").tokens,
              HlTokens({{U::tkIdentifier, "a"}, {U::tkIdentifier, "@"}, {U::tkIdentifier, "b"},
                        {U::tkIdentifier, "."}, {U::tkIdentifier, "c"}, {U::tkIdentifier, "@"},
                        {U::tkIdentifier, "@"}, {U::tkSpace, " "}, {U::tkIdentifier, "1"}}));
}

TEST(URISyntax, AttributesAndVisitedLinks)
{
    TTxURISyntax h;
    // Although the count is two, identifiers and whitespace can still be asked for through
    // StandardAttribute below.
    EXPECT_EQ(h.AttributeCount(), 2);
    EXPECT_EQ(h.LanguageTitle(), "URI");
    EXPECT_EQ(h.DefaultFilter(), "All Files (*.*)|*.*");
    EXPECT_EQ(h.URIAttri()->Foreground(), 0xFF0000);
    EXPECT_TRUE(h.URIAttri()->Style().Contains(fsUnderline));
    EXPECT_EQ(h.VisitedURIAttri()->Foreground(), 0x800080);
    EXPECT_NE(h.StandardAttribute(siIdentifier), nullptr);
    EXPECT_NE(h.StandardAttribute(siWhitespace), nullptr);
    // The link attributes answer to the plain indices 6 and 7, next to the named si constants; the
    // loop below checks that neighbours such as 5 and 8 give null.
    EXPECT_EQ(h.StandardAttribute(6), h.URIAttri());
    EXPECT_EQ(h.StandardAttribute(7), h.VisitedURIAttri());
    for (int i : {0, 2, 3, 5, 8})
        EXPECT_EQ(h.StandardAttribute(i), nullptr) << i;

    h.BeginLine("http://a.b", 0);
    EXPECT_EQ(h.CurrentTokenAttribute(), h.URIAttri());
    // The check is installed after the token was scanned, and no new BeginLine follows. The
    // changed result shows that the attribute is worked out when asked for, not stored with the
    // token.
    h.SetVisitedCheck([](const std::string& uri) { return uri == "http://a.b"; });
    EXPECT_EQ(h.CurrentTokenAttribute(), h.VisitedURIAttri());
    h.BeginLine("http://c.d", 0);
    // The check stays installed but rejects this address, so the ordinary link attribute returns.
    EXPECT_EQ(h.CurrentTokenAttribute(), h.URIAttri());
}

TEST(URISyntax, LeadByteTakesItsTrailByte)
{
    std::bitset<256> lead;
    lead.set(0x81);
    SetFakeLeadBytesForTest(lead);
    TTxURISyntax h;
    HlTokens expected{{U::tkIdentifier, "\x81\x40"}, {U::tkIdentifier, "\x81"}};
    // 0x40 is '@' in ASCII and would be its own token, but after a lead byte it is taken as the
    // trail byte. The last 0x81 has nothing after it and stands alone.
    EXPECT_EQ(Tokenize(h, "\x81\x40\x81").tokens, expected);
    // The fake lead bytes outlive the highlighter, so they are cleared for later tests. The check
    // above is an EXPECT, which lets this line run even when it fails.
    ClearFakeLeadBytesForTest();
}

}  // namespace
