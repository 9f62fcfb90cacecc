// The JavaScript highlighter: case-variant words of the three lists, numbers, escapes, comments.
#include "highlighters/TxHighlighterJScript.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using S = TTxJScriptSyntax;

using Case = HlCase;

// Rows hold a start range, a line, its tokens and the end range. Only the block comment uses a
// range other than rsNone here.
class JScriptTokens : public ::testing::TestWithParam<Case> {};

TEST_P(JScriptTokens, Scan)
{
    TTxJScriptSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

const Case kCases[] = {
    {S::rsNone, "0x1F 1.5 1e5", {{S::tkNumber, "0x1F"}, {S::tkSpace, " "}, {S::tkNumber, "1.5"}, {S::tkSpace, " "},
                                 {S::tkNumber, "1"}, {S::tkIdentifier, "e5"}}, S::rsNone},
    {S::rsNone, "1..2", {{S::tkNumber, "1"}, {S::tkSymbol, "."}, {S::tkSymbol, "."}, {S::tkNumber, "2"}}, S::rsNone},
    {S::rsNone, "0xg 10x1", {{S::tkNumber, "0"}, {S::tkIdentifier, "xg"}, {S::tkSpace, " "}, {S::tkNumber, "10"},
                             {S::tkIdentifier, "x1"}}, S::rsNone},
    {S::rsNone, "\"a\\\"b\" x", {{S::tkString, "\"a\\\"b\""}, {S::tkSpace, " "}, {S::tkIdentifier, "x"}}, S::rsNone},
    // The quote closes after an even run of backslashes and is escaped after an odd one.
    {S::rsNone, "'a\\\\' x", {{S::tkString, "'a\\\\'"}, {S::tkSpace, " "}, {S::tkIdentifier, "x"}}, S::rsNone},
    {S::rsNone, "'a\\\\\\'b' x", {{S::tkString, "'a\\\\\\'b'"}, {S::tkSpace, " "}, {S::tkIdentifier, "x"}}, S::rsNone},
    {S::rsNone, "'''x", {{S::tkString, "'''"}, {S::tkIdentifier, "x"}}, S::rsNone},
    {S::rsNone, "\"open\\", {{S::tkString, "\"open\\"}}, S::rsNone},
    {S::rsNone, "$@#", {{S::tkUnknown, "$"}, {S::tkUnknown, "@"}, {S::tkUnknown, "#"}}, S::rsNone},
    {S::rsNone, "a<=b||c...", {{S::tkIdentifier, "a"}, {S::tkSymbol, "<"}, {S::tkSymbol, "="}, {S::tkIdentifier, "b"},
                               {S::tkSymbol, "||"}, {S::tkIdentifier, "c"}, {S::tkSymbol, "..."}}, S::rsNone},
    {S::rsNone, "x /* a", {{S::tkIdentifier, "x"}, {S::tkSpace, " "}, {S::tkComment, "/* a"}}, S::rsComment},
    {S::rsNone, "/*/ a */b", {{S::tkComment, "/*/ a */"}, {S::tkIdentifier, "b"}}, S::rsNone},
    {S::rsComment, "", {}, S::rsComment},
    {S::rsComment, "b */ c // d", {{S::tkComment, "b */"}, {S::tkSpace, " "}, {S::tkIdentifier, "c"},
                                   {S::tkSpace, " "}, {S::tkComment, "// d"}}, S::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Lines, JScriptTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(JScriptSyntax, WordsThatDifferOnlyInCaseKeepTheirOwnKinds)
{
    TTxJScriptSyntax h;
    // The lookup must compare exact case: "Float", "float" and "FLOAT" have three different kinds,
    // and folding case would merge them. Some words are listed in two spellings, so "Select" and
    // "select" both match while "SELECT" does not.
    const std::pair<const char*, int> words[] = {
        {"Float", S::tkNonReservedKey}, {"float", S::tkKeyword},      {"FLOAT", S::tkIdentifier},
        {"onClick", S::tkEvent},        {"onclick", S::tkIdentifier}, {"NaN", S::tkKeyword},
        {"callee", S::tkKeyword},       {"constructor", S::tkKeyword}, {"prototype", S::tkKeyword},
        {"start", S::tkKeyword},        {"Select", S::tkNonReservedKey}, {"select", S::tkNonReservedKey},
        {"SELECT", S::tkIdentifier},    {"All", S::tkNonReservedKey},  {"all", S::tkNonReservedKey},
        {"Boolean", S::tkNonReservedKey}, {"boolean", S::tkKeyword},   {"Null", S::tkNonReservedKey},
        {"null", S::tkKeyword},         {"E", S::tkNonReservedKey},    {"e", S::tkIdentifier},
        // The longest words still hash inside the table.
        {"POSITIVE_INFINITY", S::tkNonReservedKey}, {"setUTCMilliseconds", S::tkNonReservedKey},
        {"getTimezoneOffset", S::tkNonReservedKey}, {"onMouseOver", S::tkEvent},
    };
    // One highlighter serves all the words, each scanned as a line of its own. The word is
    // streamed because a failure inside a loop would not otherwise say which entry it was.
    for (const auto& [word, kind] : words)
        EXPECT_EQ(Tokenize(h, word).tokens, HlTokens({{kind, word}})) << word;
}

TEST(JScriptSyntax, UnknownBytesShowAsIdentifiers)
{
    TTxJScriptSyntax h;
    // Scans the first token at once, so kind and attribute can be read without a further call.
    h.BeginLine("@", 0);
    EXPECT_EQ(h.CurrentTokenKind(), S::tkUnknown);
    // The kind still says unknown while the attribute is the identifier's, so code that must tell
    // the two apart has to ask for the kind.
    EXPECT_EQ(h.CurrentTokenAttribute(), h.IdentifierAttri());
}

}  // namespace
