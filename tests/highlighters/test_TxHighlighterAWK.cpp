// The AWK highlighter: exact word kinds, "next file", fields, strings and operators.
#include "highlighters/TxHighlighterAWK.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using A = TTxAWKSyntax;

// A line and its tokens. There is no start or end range, because the test expects the same end
// range for each line.
struct Case {
    const char* line;
    HlTokens tokens;
};
// Hands the case to the shared harness printer, so a failing case shows readable text instead of
// raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    PrintCaseText(CaseText(c), os);
}

// Holds no state of its own; the highlighter is made anew in the test body.
class AwkTokens : public ::testing::TestWithParam<Case> {};

// Besides the tokens, the range must be 0 at each line's end: even the unclosed string in "open
// leaves nothing behind for the next line.
TEST_P(AwkTokens, Scan)
{
    TTxAWKSyntax h;
    HlScan s = Tokenize(h, GetParam().line);
    EXPECT_EQ(s.tokens, GetParam().tokens) << GetParam().line;
    EXPECT_EQ(s.range, 0u);
}

// Kinds follow what the scanner does, not what AWK means: parentheses, a lone & or | and an
// unclosed string come out as identifiers. Only blanks join next and file; a tab between them
// gives separate tokens, and in next files the longer word keeps them apart. Operators are taken
// two characters at a time where a pair is known: !=!~!++ gives !=, !~, ! and ++, while ** stays
// two symbols. In ?:? the first two characters form one symbol and the last ? is left as an
// identifier. An underscore splits x_y into three tokens.
const Case kCases[] = {
    {"print Print BEGIN begin", {{A::tkKeyword, "print"}, {A::tkSpace, " "}, {A::tkIdentifier, "Print"},
                                 {A::tkSpace, " "}, {A::tkKeyword, "BEGIN"}, {A::tkSpace, " "},
                                 {A::tkIdentifier, "begin"}}},
    {"length(NR)", {{A::tkInternalFunction, "length"}, {A::tkIdentifier, "("}, {A::tkSystemValue, "NR"},
                    {A::tkIdentifier, ")"}}},
    // "next file" is one keyword token before the line's end, a blank or ';'.
    {"next file", {{A::tkKeyword, "next file"}}},
    {"next   file;", {{A::tkKeyword, "next   file"}, {A::tkSymbol, ";"}}},
    {"next file x", {{A::tkKeyword, "next file"}, {A::tkSpace, " "}, {A::tkIdentifier, "x"}}},
    {"next files", {{A::tkKeyword, "next"}, {A::tkSpace, " "}, {A::tkIdentifier, "files"}}},
    {"next\tfile", {{A::tkKeyword, "next"}, {A::tkSpace, "\t"}, {A::tkIdentifier, "file"}}},
    {"nextfile next", {{A::tkIdentifier, "nextfile"}, {A::tkSpace, " "}, {A::tkKeyword, "next"}}},
    // Fields: '$' and one digit; two digits or a name leave the '$' alone.
    {"$1 $12 $NF $1a", {{A::tkSymbol, "$1"}, {A::tkSpace, " "}, {A::tkIdentifier, "$"}, {A::tkNumber, "12"},
                        {A::tkSpace, " "}, {A::tkIdentifier, "$"}, {A::tkSystemValue, "NF"}, {A::tkSpace, " "},
                        {A::tkIdentifier, "$"}, {A::tkNumber, "1"}, {A::tkIdentifier, "a"}}},
    {"\"a\\\"b\" x", {{A::tkString, "\"a\\\"b\""}, {A::tkSpace, " "}, {A::tkIdentifier, "x"}}},
    {"\"open", {{A::tkIdentifier, "\"open"}}},
    // A single-quoted string ends only at a double quote; a control byte ends any string unclosed.
    {"'a' b\" c", {{A::tkString, "'a' b\""}, {A::tkSpace, " "}, {A::tkIdentifier, "c"}}},
    {"\"a\tb\"", {{A::tkIdentifier, "\"a"}, {A::tkSpace, "\t"}, {A::tkIdentifier, "b"}, {A::tkIdentifier, "\""}}},
    {"x_y 3.5", {{A::tkIdentifier, "x"}, {A::tkSymbol, "_"}, {A::tkIdentifier, "y"}, {A::tkSpace, " "},
                 {A::tkNumber, "3"}, {A::tkSymbol, "."}, {A::tkNumber, "5"}}},
    {"a && b & c || d | e", {{A::tkIdentifier, "a"}, {A::tkSpace, " "}, {A::tkSymbol, "&&"}, {A::tkSpace, " "},
                             {A::tkIdentifier, "b"}, {A::tkSpace, " "}, {A::tkIdentifier, "&"}, {A::tkSpace, " "},
                             {A::tkIdentifier, "c"}, {A::tkSpace, " "}, {A::tkSymbol, "||"}, {A::tkSpace, " "},
                             {A::tkIdentifier, "d"}, {A::tkSpace, " "}, {A::tkIdentifier, "|"}, {A::tkSpace, " "},
                             {A::tkIdentifier, "e"}}},
    {"!=!~!++--+=-=<=^=**?:?", {{A::tkSymbol, "!="}, {A::tkSymbol, "!~"}, {A::tkSymbol, "!"}, {A::tkSymbol, "++"},
                                {A::tkSymbol, "--"}, {A::tkSymbol, "+="}, {A::tkSymbol, "-="}, {A::tkSymbol, "<="},
                                {A::tkSymbol, "^="}, {A::tkSymbol, "*"}, {A::tkSymbol, "*"}, {A::tkSymbol, "?:"},
                                {A::tkIdentifier, "?"}}},
    // No double-byte rule: every high byte is a symbol of its own.
    {"# x\xE9", {{A::tkComment, "# x\xE9"}}},
    {"\xE9\xE9", {{A::tkSymbol, "\xE9"}, {A::tkSymbol, "\xE9"}}},
};

// CaseName comes from the harness and names the generated tests, so the rows need no name field.
INSTANTIATE_TEST_SUITE_P(Lines, AwkTokens, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
