// The Python highlighter: words, numbers with their error kind, prefixed, triple-quoted and
// continued strings.
#include "highlighters/TxHighlighterPython.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using P = TTxPythonSyntax;

// The two ranges come last and have defaults, so a row that starts and ends outside a string gives
// only its line and tokens. A row that needs an end range has to spell out the start range as
// well.
struct Case {
    const char* line;
    HlTokens tokens;
    std::uintptr_t start = P::rsNone;
    std::uintptr_t end = P::rsNone;
};
// Has to stay in the namespace of Case, where Google Test looks it up by argument type.
void PrintTo(const Case& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

class PythonTokens : public ::testing::TestWithParam<Case> {};

TEST_P(PythonTokens, Scan)
{
    TTxPythonSyntax h;
    // The start range is the only knowledge of earlier lines the scanner gets, as the highlighter
    // is new for each row.
    HlScan s = Tokenize(h, GetParam().line, GetParam().start);
    EXPECT_EQ(s.tokens, GetParam().tokens) << GetParam().line;
    EXPECT_EQ(s.range, GetParam().end) << GetParam().line;
}

// A system name needs exactly two underscores at each end, so ___x__ and __x___ are plain
// identifiers, and a listed word such as __future__ keeps its list kind. A leading zero is judged
// by the whole number: 017 is octal, 09 is an error, but 09.5 is a float. In "1ex2)" the error
// token swallows the x and the 2 and stops at the bracket. The prefix ur belongs to its string,
// whereas ru is a separate identifier.
const Case kCases[] = {
    // Words: exact case, built-in names, system names.
    {"print Print None none", {{P::tkKeyword, "print"}, {P::tkSpace, " "}, {P::tkIdentifier, "Print"},
                               {P::tkSpace, " "}, {P::tkNonKeyword, "None"}, {P::tkSpace, " "},
                               {P::tkIdentifier, "none"}}},
    {"__init__ __a__ ___x__ __x___ __x _x__ __future__",
     {{P::tkSystemName, "__init__"}, {P::tkSpace, " "}, {P::tkSystemName, "__a__"}, {P::tkSpace, " "},
      {P::tkIdentifier, "___x__"}, {P::tkSpace, " "}, {P::tkIdentifier, "__x___"}, {P::tkSpace, " "},
      {P::tkIdentifier, "__x"}, {P::tkSpace, " "}, {P::tkIdentifier, "_x__"}, {P::tkSpace, " "},
      {P::tkNonKeyword, "__future__"}}},
    // Numbers.
    {"123", {{P::tkNumber, "123"}}},
    {"0x1F", {{P::tkHex, "0x1F"}}},
    {"0x1FL", {{P::tkHex, "0x1FL"}}},
    {"017", {{P::tkOctal, "017"}}},
    {"1.5", {{P::tkFloat, "1.5"}}},
    {".5", {{P::tkFloat, ".5"}}},
    {"1e10", {{P::tkFloat, "1e10"}}},
    {"1.5e-3", {{P::tkFloat, "1.5e-3"}}},
    {"2j", {{P::tkFloat, "2j"}}},
    {"09.5", {{P::tkFloat, "09.5"}}},
    {"09", {{P::tkSyntaxError, "09"}}},
    {"0x1G", {{P::tkSyntaxError, "0x1G"}}},
    {"12abc", {{P::tkSyntaxError, "12abc"}}},
    // The exponent's error rule stops at the line's end.
    {"1e", {{P::tkSyntaxError, "1e"}}},
    {"1e+", {{P::tkSyntaxError, "1e+"}}},
    {"1ex2)", {{P::tkSyntaxError, "1ex2"}, {P::tkSymbol, ")"}}},
    {"1...x", {{P::tkNumber, "1"}, {P::tkSymbol, "..."}, {P::tkIdentifier, "x"}}},
    {"a.b", {{P::tkIdentifier, "a"}, {P::tkSymbol, "."}, {P::tkIdentifier, "b"}}},
    // Symbols and syntax errors.
    {"<><=>=<>", {{P::tkSymbol, "<>"}, {P::tkSymbol, "<="}, {P::tkSymbol, ">="}, {P::tkSymbol, "<>"}}},
    {"$?@", {{P::tkSyntaxError, "$"}, {P::tkSyntaxError, "?"}, {P::tkSyntaxError, "@"}}},
    {"x # c 'x'", {{P::tkIdentifier, "x"}, {P::tkSpace, " "}, {P::tkComment, "# c 'x'"}}},
    // Strings: prefixes, escapes, continuation.
    {"r'a' u'b' ur'c' ru'd'", {{P::tkString, "r'a'"}, {P::tkSpace, " "}, {P::tkString, "u'b'"}, {P::tkSpace, " "},
                               {P::tkString, "ur'c'"}, {P::tkSpace, " "}, {P::tkIdentifier, "ru"},
                               {P::tkString, "'d'"}}},
    {"'a\\'b' x", {{P::tkString, "'a\\'b'"}, {P::tkSpace, " "}, {P::tkIdentifier, "x"}}},
    {"'a\\\\' x", {{P::tkString, "'a\\\\'"}, {P::tkSpace, " "}, {P::tkIdentifier, "x"}}},
    {"'open", {{P::tkString, "'open"}}},
    {"'open\\", {{P::tkString, "'open\\"}}, P::rsNone, P::rsContinuedString},
    {"\"open\\", {{P::tkString, "\"open\\"}}, P::rsNone, P::rsContinuedStringDouble},
    // The continued string closes only at its own quote, known from the range alone.
    {"a'b\" x", {{P::tkString, "a'b\""}, {P::tkSpace, " "}, {P::tkIdentifier, "x"}}, P::rsContinuedStringDouble},
    {"a\"b' x", {{P::tkString, "a\"b'"}, {P::tkSpace, " "}, {P::tkIdentifier, "x"}}, P::rsContinuedString},
    {"still\\", {{P::tkString, "still\\"}}, P::rsContinuedString, P::rsContinuedString},
    {"ends", {{P::tkString, "ends"}}, P::rsContinuedString, P::rsNone},
    {"", {}, P::rsContinuedString, P::rsContinuedString},
    // Triple quotes.
    {"x = \"\"\"doc", {{P::tkIdentifier, "x"}, {P::tkSpace, " "}, {P::tkSymbol, "="}, {P::tkSpace, " "},
                       {P::tkDocString, "\"\"\"doc"}}, P::rsNone, P::rsTripleDouble},
    {"a ' \\\"\"\"\" b", {{P::tkDocString, "a ' \\\"\"\"\""}, {P::tkSpace, " "}, {P::tkIdentifier, "b"}},
     P::rsTripleDouble, P::rsNone},
    {"'' still", {{P::tkDocString, "'' still"}}, P::rsTripleSingle, P::rsTripleSingle},
    {"r'''x''' 1", {{P::tkDocString, "r'''x'''"}, {P::tkSpace, " "}, {P::tkNumber, "1"}}},
    {"''x", {{P::tkString, "''"}, {P::tkIdentifier, "x"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, PythonTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(PythonSyntax, TripleQuotedStringOverLines)
{
    TTxPythonSyntax h;
    // Each line starts from the range the previous one left, the first from rsNone.
    std::vector<HlScan> s = TokenizeLines(h, {"'''one", "", "two", "three''' + x"}, P::rsNone);
    // Guards the indexes 0 to 3 used below.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].tokens, HlTokens({{P::tkDocString, "'''one"}}));
    // The empty line yields no token but must hand the open state on, or "two" would be scanned as
    // a word.
    EXPECT_EQ(s[1].range, static_cast<std::uintptr_t>(P::rsTripleSingle));
    // This line has no quote at all, so its kind comes from the range alone.
    EXPECT_EQ(s[2].tokens, HlTokens({{P::tkDocString, "two"}}));
    // The closing quotes belong to the string token, and the rest of the line is scanned as code
    // again.
    EXPECT_EQ(s[3].tokens, HlTokens({{P::tkDocString, "three'''"}, {P::tkSpace, " "}, {P::tkSymbol, "+"},
                                     {P::tkSpace, " "}, {P::tkIdentifier, "x"}}));
    EXPECT_EQ(s[3].range, static_cast<std::uintptr_t>(P::rsNone));
}

TEST(PythonSyntax, Attributes)
{
    TTxPythonSyntax h;
    EXPECT_EQ(h.StandardAttribute(siComment), h.CommentAttri());
    // Identifiers and strings have attributes of their own but are not offered through the
    // standard indexes, so a caller gets null for them and has to check.
    EXPECT_EQ(h.StandardAttribute(siIdentifier), nullptr);
    EXPECT_EQ(h.StandardAttribute(siString), nullptr);
    EXPECT_EQ(h.AttributeCount(), 14);
    // The opening quotes are the whole line, so this first token leaves the triple-quoted state
    // open, and ClearRange below has something to reset.
    h.BeginLine("'''", 0);
    EXPECT_EQ(h.CurrentTokenAttribute(), h.DocStringAttri());
    EXPECT_EQ(h.RangeState(), static_cast<std::uintptr_t>(P::rsTripleSingle));
    h.ClearRange();
    EXPECT_EQ(h.RangeState(), static_cast<std::uintptr_t>(P::rsNone));
}

TEST(PythonSyntax, TheSharedKeywordListHoldsEveryWordWithItsKind)
{
    TTxPythonSyntax a;
    TTxPythonSyntax b;
    const TStringList& words = a.KeywordList();
    // The addresses are compared, not the contents: both highlighters must refer to one list, so a
    // change to it would reach both.
    EXPECT_EQ(&words, &b.KeywordList());
    // Words of both kinds sit in this one list, which makes 95 entries. The sum has to follow when
    // a word is added or removed.
    EXPECT_EQ(words.Count(), 29 + 66);
    // Looks a word up and returns its kind, or -1 if it is absent. The list keeps the kind as an
    // integer in the object pointer, so the pointer is first turned into an integer of its own
    // width and then narrowed to int. Find sets i only as an output, and i is read only after a
    // hit.
    auto kindOf = [&](const char* w) {
        int i = -1;
        return words.Find(w, i) ? static_cast<int>(reinterpret_cast<std::intptr_t>(words.GetObject(i))) : -1;
    };
    EXPECT_EQ(kindOf("yield"), TTxPythonSyntax::tkKeyword);
    EXPECT_EQ(kindOf("NotImplemented"), TTxPythonSyntax::tkNonKeyword);
    // A hit in this list does not settle the kind of a token: the scan rows make "none" an
    // identifier although "None" is listed, so exact case has to be checked beyond this search.
    EXPECT_EQ(kindOf("notimplemented"), TTxPythonSyntax::tkNonKeyword) << "the search ignores case";
    EXPECT_EQ(kindOf("spam"), -1);
}

}  // namespace
