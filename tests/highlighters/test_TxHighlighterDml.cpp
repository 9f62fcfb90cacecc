// The Gembase DML highlighter: words whose kind depends on the byte before them, Add/To and
// Find/In pairs across lines, "!" comments.
#include "highlighters/TxHighlighterDml.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using D = TTxDmlSyntax;
// Checks how the scanner classifies words by the byte before them and by an Add or Find that still
// waits for its partner. A table row scans one line from a given range and compares both the
// tokens and the end range; N is the neutral range in those rows. The second test spreads such
// pairs over several lines and scans them in shuffled order, so it relies on the range stored for
// one line being enough to scan the next.
constexpr std::uintptr_t N = D::rsNone;

TEST(DmlTokens, Table)
{
    // "ADD x" ends in rsAdd, and from there "To" is a keyword; from N the same word is an
    // identifier. "In" does not answer an open Add: it stays an identifier and the range stays
    // rsAdd. After "%" the word Add is a special variable and opens nothing, so that row ends in
    // N. A "!" starts a comment when only blanks precede it, and is a symbol in "x !y".
    const HlCase cases[] = {
        {N, "/Base Base %Status /Status", {{D::tkSymbol, "/"}, {D::tkQualifier, "Base"}, {D::tkSpace, " "},
                                           {D::tkIdentifier, "Base"}, {D::tkSpace, " "}, {D::tkUnknown, "%"},
                                           {D::tkSpecialVariable, "Status"}, {D::tkSpace, " "}, {D::tkSymbol, "/"},
                                           {D::tkQualifier, "Status"}}, N},
        {N, "Add x To y", {{D::tkKeyword, "Add"}, {D::tkSpace, " "}, {D::tkIdentifier, "x"}, {D::tkSpace, " "},
                           {D::tkKeyword, "To"}, {D::tkSpace, " "}, {D::tkIdentifier, "y"}}, N},
        {N, "to y", {{D::tkIdentifier, "to"}, {D::tkSpace, " "}, {D::tkIdentifier, "y"}}, N},
        {N, "ADD x", {{D::tkKeyword, "ADD"}, {D::tkSpace, " "}, {D::tkIdentifier, "x"}}, D::rsAdd},
        {D::rsAdd, "To y", {{D::tkKeyword, "To"}, {D::tkSpace, " "}, {D::tkIdentifier, "y"}}, N},
        {N, "Find a In b", {{D::tkKeyword, "Find"}, {D::tkSpace, " "}, {D::tkIdentifier, "a"}, {D::tkSpace, " "},
                            {D::tkKeyword, "In"}, {D::tkSpace, " "}, {D::tkIdentifier, "b"}}, N},
        {D::rsAdd, "In b", {{D::tkIdentifier, "In"}, {D::tkSpace, " "}, {D::tkIdentifier, "b"}}, D::rsAdd},
        {N, "%Add %Form Form %Text Text /Nobell Nobell",
         {{D::tkUnknown, "%"}, {D::tkSpecialVariable, "Add"}, {D::tkSpace, " "}, {D::tkUnknown, "%"},
          {D::tkSpecialVariable, "Form"}, {D::tkSpace, " "}, {D::tkForm, "Form"}, {D::tkSpace, " "},
          {D::tkUnknown, "%"}, {D::tkSpecialVariable, "Text"}, {D::tkSpace, " "}, {D::tkKeyword, "Text"},
          {D::tkSpace, " "}, {D::tkSymbol, "/"}, {D::tkFunction, "Nobell"}, {D::tkSpace, " "},
          {D::tkIdentifier, "Nobell"}}, N},
        {N, "Exit /Exit Len /Len", {{D::tkKeyword, "Exit"}, {D::tkSpace, " "}, {D::tkSymbol, "/"},
                                    {D::tkQualifier, "Exit"}, {D::tkSpace, " "}, {D::tkFunction, "Len"},
                                    {D::tkSpace, " "}, {D::tkSymbol, "/"}, {D::tkQualifier, "Len"}}, N},
        // One trailing digit takes part in the lookup, so "Log10" as stored can never be found.
        {N, "/Break0 /Break01 Atan2 Log10", {{D::tkSymbol, "/"}, {D::tkQualifier, "Break0"}, {D::tkSpace, " "},
                                             {D::tkSymbol, "/"}, {D::tkQualifier, "Break01"}, {D::tkSpace, " "},
                                             {D::tkFunction, "Atan2"}, {D::tkSpace, " "},
                                             {D::tkIdentifier, "Log10"}}, N},
        {N, "Begin_block End_form Heading_form", {{D::tkBlock, "Begin_block"}, {D::tkSpace, " "},
                                                  {D::tkForm, "End_form"}, {D::tkSpace, " "},
                                                  {D::tkQualifier, "Heading_form"}}, N},
        {N, " \t! note", {{D::tkSpace, " \t"}, {D::tkComment, "! note"}}, N},
        {N, "x !y", {{D::tkIdentifier, "x"}, {D::tkSpace, " "}, {D::tkSymbol, "!"}, {D::tkIdentifier, "y"}}, N},
        {N, "#v_1 \"\"\"a\" 1.5..2", {{D::tkVariable, "#v_1"}, {D::tkSpace, " "}, {D::tkString, "\"\"\"a\""},
                                      {D::tkSpace, " "}, {D::tkNumber, "1.5"}, {D::tkSymbol, ".."},
                                      {D::tkNumber, "2"}}, N},
        {N, ".) <> <= >= @@ '$|", {{D::tkSymbol, ".)"}, {D::tkSpace, " "}, {D::tkSymbol, "<>"}, {D::tkSpace, " "},
                                   {D::tkSymbol, "<="}, {D::tkSpace, " "}, {D::tkSymbol, ">="}, {D::tkSpace, " "},
                                   {D::tkSymbol, "@@"}, {D::tkSpace, " "}, {D::tkSymbol, "'"}, {D::tkUnknown, "$"},
                                   {D::tkUnknown, "|"}}, N},
    };
    // One highlighter serves the whole table, which works because the start range is passed for
    // each row: "Find a In b" starts from N although an earlier row ended in rsAdd.
    D h;
    for (const HlCase& c : cases)
        EXPECT_EQ(Tokenize(h, c.line, c.range), c.Expected()) << c.line;
}

TEST(DmlTokens, LinesScanTheSameInAnyOrder)
{
    // Add and To stand on neighbouring lines, while an empty line separates Find from In. "To z"
    // comes when no Add is open, and the last line leaves one open again.
    const std::vector<std::string> lines = {"! comment", "Add x", "  To y", "Find a", "", "In b", "  Display /Base %Status", "To z", "Add %Add"};
    D h;
    h.ClearRange();
    // Read once, before the scans below change the range held by h, so the three passes share one
    // neutral start.
    const std::uintptr_t start = h.RangeState();
    // Fixed seeds let a failing order be asked for again.
    for (unsigned seed = 1; seed <= 3; ++seed)
        EXPECT_EQ(CheckRandomOrder(h, lines, seed, start), "");
}

}  // namespace
