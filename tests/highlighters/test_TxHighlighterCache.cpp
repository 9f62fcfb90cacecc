// The Cache Object Script highlighter: labels, command position, "$" and "#" forms, and embedded
// blocks whose depth travels in the stored range.
#include "highlighters/TxHighlighterCache.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using K = TTxCacheSyntax;
constexpr std::uintptr_t Embedded(std::uintptr_t range, bool first, std::uintptr_t depth)
{
    return range | (first ? 0x100u : 0u) | depth << 16;
}

TEST(CacheTokens, Table)
{
    const HlCase cases[] = {
        {0, "lbl set x=1", {{K::tkLabel, "lbl"}, {K::tkSpace, " "}, {K::tkKeyword, "set"}, {K::tkSpace, " "},
                            {K::tkIdentifier, "x"}, {K::tkSymbol, "="}, {K::tkNumber, "1"}}, 0},
        {0, " set  write x", {{K::tkSpace, " "}, {K::tkKeyword, "set"}, {K::tkSpace, "  "}, {K::tkKeyword, "write"},
                              {K::tkSpace, " "}, {K::tkIdentifier, "x"}}, 0},
        // A command needs end of line, a blank or ":" after it.
        {0, " set(x) sets", {{K::tkSpace, " "}, {K::tkIdentifier, "set"}, {K::tkSymbol, "("}, {K::tkIdentifier, "x"},
                             {K::tkSymbol, ")"}, {K::tkSpace, " "}, {K::tkIdentifier, "sets"}}, K::rsCommand},
        {0, " q:x tcommint", {{K::tkSpace, " "}, {K::tkKeyword, "q"}, {K::tkSymbol, ":"}, {K::tkKeyword, "x"},
                              {K::tkSpace, " "}, {K::tkIdentifier, "tcommint"}}, 0},
        // The misspelt word is the one stored.
        {0, " tcommint", {{K::tkSpace, " "}, {K::tkKeyword, "tcommint"}}, K::rsCommand},
        {0, "$piece(y) $$fn $$$mac", {{K::tkFunction, "$piece"}, {K::tkSymbol, "("}, {K::tkIdentifier, "y"},
                                      {K::tkSymbol, ")"}, {K::tkSpace, " "}, {K::tkUserFunction, "$$fn"},
                                      {K::tkSpace, " "}, {K::tkMacro, "$$$mac"}}, 0},
        {0, "##class(A) @ind", {{K::tkClass, "##class"}, {K::tkSymbol, "("}, {K::tkIdentifier, "A"}, {K::tkSymbol, ")"},
                                {K::tkSpace, " "}, {K::tkIndirect, "@ind"}}, 0},
        {0, " #include x", {{K::tkSpace, " "}, {K::tkDirective, "#include"}, {K::tkSpace, " "}, {K::tkKeyword, "x"}},
         K::rsCommand},
        {0, "a #y", {{K::tkLabel, "a"}, {K::tkSpace, " "}, {K::tkSymbol, "#"}, {K::tkIdentifier, "y"}}, K::rsCommand},
        {0, "1 ; note", {{K::tkLabel, "1"}, {K::tkSpace, " "}, {K::tkComment, "; note"}}, 0},
        {0, " ;; kept", {{K::tkSpace, " "}, {K::tkEmbeddedText, ";; kept"}}, 0},
        {0, " w \"\"\"a\" \"b\"\"c\"", {{K::tkSpace, " "}, {K::tkKeyword, "w"}, {K::tkSpace, " "},
                                           {K::tkString, "\"\"\"a\""}, {K::tkSpace, " "}, {K::tkString, "\"b\""},
                                           {K::tkString, "\"c\""}}, 0},
        {0, " &sql(select (a) from b", {{K::tkSpace, " "}, {K::tkEmbedded, "&sql"},
                                        {K::tkEmbedded, "(select (a) from b"}}, Embedded(K::rsEmbeddedSQL, false, 1)},
        {Embedded(K::rsEmbeddedSQL, false, 1), "where c) set x",
         {{K::tkEmbedded, "where c)"}, {K::tkSpace, " "}, {K::tkKeyword, "set"}, {K::tkSpace, " "},
          {K::tkIdentifier, "x"}}, 0},
        {0, " &html", {{K::tkSpace, " "}, {K::tkEmbedded, "&html"}}, Embedded(K::rsEmbeddedHTML, true, 1)},
        {Embedded(K::rsEmbeddedHTML, true, 1), "", {}, Embedded(K::rsEmbeddedHTML, true, 1)},
        {Embedded(K::rsEmbeddedHTML, true, 1), "<b>x</b>", {{K::tkEmbedded, "<b>"}, {K::tkIdentifier, "x"},
                                                           {K::tkSymbol, "<"}, {K::tkSymbol, "/"},
                                                           {K::tkIdentifier, "b"}, {K::tkSymbol, ">"}}, 0},
        {0, " &x", {{K::tkSpace, " "}, {K::tkSymbol, "&"}, {K::tkKeyword, "x"}}, K::rsCommand},
        // "^" and "$" weigh as little as "&": they find the embedded words but never open a block.
        {0, " ^sql(1) $html", {{K::tkSpace, " "}, {K::tkIdentifier, "^sql"}, {K::tkSymbol, "("}, {K::tkNumber, "1"},
                               {K::tkSymbol, ")"}, {K::tkSpace, " "}, {K::tkIdentifier, "$html"}}, 0},
        // A line break ends "just after a command": one blank at the next line's start opens a command.
        {K::rsCommand, " set y", {{K::tkSpace, " "}, {K::tkKeyword, "set"}, {K::tkSpace, " "}, {K::tkIdentifier, "y"}},
         0},
        {0, "`{\xE4", {{K::tkUnknown, "`"}, {K::tkUnknown, "{"}, {K::tkUnknown, "\xE4"}}, 0},
    };
    K h;
    for (const HlCase& c : cases)
        EXPECT_EQ(Tokenize(h, c.line, c.range), c.Expected()) << c.line;
}

TEST(CacheTokens, LinesScanTheSameInAnyOrder)
{
    // The command position and the embedded block's depth and first-bracket flag belong to the
    // line or its stored range, never to whatever line was scanned before.
    const std::vector<std::string> lines = {
        "start ; begin", " set  x=1", " &sql(select a", "  from (t)", " where b)", "\"s\"set y", " quit",
        " set z=2", " &html<div", "<p>text", "</div>>", "##class(X).M()", "$$f x", " w y"};
    K h;
    for (unsigned seed = 1; seed <= 5; ++seed)
        EXPECT_EQ(CheckRandomOrder(h, lines, seed, 0), "");
}

}  // namespace
