// The C/C++ highlighter: number forms, directives with their comments and continuations,
// continued strings, asm statements and blocks.
#include "highlighters/TxHighlighterCpp.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using C = TTxCppSyntax;

using Case = HlCase;

// Checks C++ scanning line by line: each row gives a start range, a line, its tokens and the range
// handed to the next line. Three tables feed the same parameterized test, one for numbers, one for
// directives, and one for strings and comments, while a fourth covers assembler code. Separate
// tests chain several lines, look up keywords and read token attributes. The range is the sole
// link between lines, so it has to record both what is open and what to return to when that
// closes.
class CppTokens : public ::testing::TestWithParam<Case> {};

TEST_P(CppTokens, Scan)
{
    // A new highlighter for each row, so the start range in the row is the only state it begins
    // with.
    TTxCppSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

// A malformed number becomes tkUnknown up to the character that breaks it, and scanning starts
// afresh there: 1LLL gives unknown 1LL and identifier L. Where the break falls depends on what
// follows, so 0x at the end of the line stays whole but 0xg splits into 0 and xg. Two dots do not
// spoil the number before them: 1..2 gives 1, a dot and .2.
const Case kNumbers[] = {
    {C::rsNone, "0x1F", {{C::tkHex, "0x1F"}}, C::rsNone},
    {C::rsNone, "017", {{C::tkOctal, "017"}}, C::rsNone},
    {C::rsNone, "019", {{C::tkUnknown, "019"}}, C::rsNone},
    {C::rsNone, "1.5 1e10 1.5f .5", {{C::tkFloat, "1.5"}, {C::tkSpace, " "}, {C::tkFloat, "1e10"}, {C::tkSpace, " "},
                                     {C::tkFloat, "1.5f"}, {C::tkSpace, " "}, {C::tkFloat, ".5"}}, C::rsNone},
    {C::rsNone, "1e-5 1e+", {{C::tkFloat, "1e-5"}, {C::tkSpace, " "}, {C::tkUnknown, "1e+"}}, C::rsNone},
    {C::rsNone, "10UL 1LL", {{C::tkNumber, "10UL"}, {C::tkSpace, " "}, {C::tkNumber, "1LL"}}, C::rsNone},
    {C::rsNone, "1LLL", {{C::tkUnknown, "1LL"}, {C::tkIdentifier, "L"}}, C::rsNone},
    {C::rsNone, "1UU", {{C::tkUnknown, "1U"}, {C::tkIdentifier, "U"}}, C::rsNone},
    {C::rsNone, "0x.1", {{C::tkUnknown, "0x"}, {C::tkFloat, ".1"}}, C::rsNone},
    {C::rsNone, "0x", {{C::tkUnknown, "0x"}}, C::rsNone},
    {C::rsNone, "0xg", {{C::tkUnknown, "0"}, {C::tkIdentifier, "xg"}}, C::rsNone},
    {C::rsNone, "0x1.5", {{C::tkUnknown, "0x1"}, {C::tkFloat, ".5"}}, C::rsNone},
    {C::rsNone, "123abc", {{C::tkUnknown, "123"}, {C::tkIdentifier, "abc"}}, C::rsNone},
    {C::rsNone, "1e", {{C::tkUnknown, "1"}, {C::tkIdentifier, "e"}}, C::rsNone},
    {C::rsNone, "1_0", {{C::tkUnknown, "1"}, {C::tkIdentifier, "_0"}}, C::rsNone},
    {C::rsNone, "1.5fL", {{C::tkUnknown, "1.5f"}, {C::tkIdentifier, "L"}}, C::rsNone},
    {C::rsNone, "1..2", {{C::tkNumber, "1"}, {C::tkSymbol, "."}, {C::tkFloat, ".2"}}, C::rsNone},
    {C::rsNone, "a...b", {{C::tkIdentifier, "a"}, {C::tkSymbol, "..."}, {C::tkIdentifier, "b"}}, C::rsNone},
};
// The first argument prefixes the test names. It must differ between the instantiations of
// CppTokens and can be used to run one table through the test filter.
INSTANTIATE_TEST_SUITE_P(Numbers, CppTokens, ::testing::ValuesIn(kNumbers), CaseName());

const Case kDirectives[] = {
    {C::rsNone, "  #include <a.h>", {{C::tkSpace, "  "}, {C::tkDirective, "#include <a.h>"}}, C::rsNone},
    {C::rsNone, "x # y", {{C::tkIdentifier, "x"}, {C::tkSpace, " "}, {C::tkUnknown, "#"}, {C::tkSpace, " "},
                          {C::tkIdentifier, "y"}}, C::rsNone},
    {C::rsNone, "#if X // c", {{C::tkDirective, "#if X "}, {C::tkComment, "// c"}}, C::rsNone},
    {C::rsNone, "#define A \\", {{C::tkDirective, "#define A \\"}}, C::rsDirectiveContinued},
    {C::rsDirectiveContinued, "", {}, C::rsDirectiveContinued},
    {C::rsDirectiveContinued, "  1 + 2", {{C::tkDirective, "  1 + 2"}}, C::rsNone},
    {C::rsDirectiveContinued, "// c", {{C::tkComment, "// c"}}, C::rsNone},
    {C::rsNone, "#define A /* x", {{C::tkDirective, "#define A "}, {C::tkComment, "/* x"}}, C::rsDirectiveComment},
    {C::rsDirectiveComment, "y */ 1", {{C::tkComment, "y */"}, {C::tkDirective, " 1"}}, C::rsNone},
    {C::rsDirectiveComment, "y */", {{C::tkComment, "y */"}}, C::rsNone},
    {C::rsNone, "#x /*/ y", {{C::tkDirective, "#x "}, {C::tkComment, "/*/ y"}}, C::rsDirectiveComment},
    {C::rsNone, "#x /* a *//* b */", {{C::tkDirective, "#x "}, {C::tkComment, "/* a */"}, {C::tkComment, "/* b */"}},
     C::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Directives, CppTokens, ::testing::ValuesIn(kDirectives), CaseName());

const Case kStringsAndComments[] = {
    {C::rsNone, "\"a\\\"b\" 'x' '\\''", {{C::tkString, "\"a\\\"b\""}, {C::tkSpace, " "}, {C::tkChar, "'x'"},
                                         {C::tkSpace, " "}, {C::tkChar, "'\\''"}}, C::rsNone},
    {C::rsNone, "s = \"ab\\", {{C::tkIdentifier, "s"}, {C::tkSpace, " "}, {C::tkSymbol, "="}, {C::tkSpace, " "},
                               {C::tkString, "\"ab\\"}}, C::rsStringContinued},
    {C::rsStringContinued, "cd\" x", {{C::tkString, "cd\""}, {C::tkSpace, " "}, {C::tkIdentifier, "x"}}, C::rsNone},
    {C::rsStringContinued, "\"", {{C::tkString, "\""}}, C::rsNone},
    {C::rsNone, "'ab\\", {{C::tkChar, "'ab\\"}}, C::rsNone},
    {C::rsNone, "/*/ x", {{C::tkComment, "/*/ x"}}, C::rsComment},
    {C::rsComment, "x */y", {{C::tkComment, "x */"}, {C::tkIdentifier, "y"}}, C::rsNone},
    {C::rsComment, "", {}, C::rsComment},
    {C::rsNone, "a /= b / c", {{C::tkIdentifier, "a"}, {C::tkSpace, " "}, {C::tkSymbol, "/="}, {C::tkSpace, " "},
                               {C::tkIdentifier, "b"}, {C::tkSpace, " "}, {C::tkSymbol, "/"}, {C::tkSpace, " "},
                               {C::tkIdentifier, "c"}}, C::rsNone},
    {C::rsNone, "x<<=y->z", {{C::tkIdentifier, "x"}, {C::tkSymbol, "<<="}, {C::tkIdentifier, "y"}, {C::tkSymbol, "->"},
                             {C::tkIdentifier, "z"}}, C::rsNone},
    {C::rsNone, "$@`", {{C::tkUnknown, "$"}, {C::tkUnknown, "@"}, {C::tkUnknown, "`"}}, C::rsNone},
};
INSTANTIATE_TEST_SUITE_P(StringsAndComments, CppTokens, ::testing::ValuesIn(kStringsAndComments), CaseName());

const Case kAsm[] = {
    {C::rsNone, "asm { mov ax, 1 }", {{C::tkKeyword, "asm"}, {C::tkSpace, " "}, {C::tkSymbol, "{"}, {C::tkSpace, " "},
                                      {C::tkAsm, "mov"}, {C::tkSpace, " "}, {C::tkAsm, "ax"}, {C::tkAsm, ","},
                                      {C::tkSpace, " "}, {C::tkAsm, "1"}, {C::tkSpace, " "}, {C::tkSymbol, "}"}},
     C::rsNone},
    {C::rsNone, "__asm mov ax, 1; x", {{C::tkKeyword, "__asm"}, {C::tkSpace, " "}, {C::tkAsm, "mov"},
                                       {C::tkSpace, " "}, {C::tkAsm, "ax"}, {C::tkAsm, ","}, {C::tkSpace, " "},
                                       {C::tkAsm, "1"}, {C::tkSymbol, ";"}, {C::tkSpace, " "},
                                       {C::tkIdentifier, "x"}}, C::rsNone},
    {C::rsAsmBlock, "mov /* c */ ax", {{C::tkAsm, "mov"}, {C::tkSpace, " "}, {C::tkComment, "/* c */"},
                                       {C::tkSpace, " "}, {C::tkAsm, "ax"}}, C::rsAsmBlock},
    {C::rsAsmBlock, "mov /* c", {{C::tkAsm, "mov"}, {C::tkSpace, " "}, {C::tkComment, "/* c"}}, C::rsCommentAsmBlock},
    {C::rsCommentAsmBlock, "*/ }", {{C::tkComment, "*/"}, {C::tkSpace, " "}, {C::tkSymbol, "}"}}, C::rsNone},
    {C::rsAsm, "mov /* c", {{C::tkAsm, "mov"}, {C::tkSpace, " "}, {C::tkComment, "/* c"}}, C::rsCommentAsm},
    {C::rsCommentAsm, "*/;", {{C::tkComment, "*/"}, {C::tkSymbol, ";"}}, C::rsNone},
    {C::rsAsmBlock, "  #ifdef X", {{C::tkSpace, "  "}, {C::tkAsm, "#ifdef X"}}, C::rsAsmBlock},
    // Directives that end before a comment or continue keep the block they lie in.
    {C::rsAsmBlock, "#if X // c", {{C::tkAsm, "#if X "}, {C::tkComment, "// c"}}, C::rsAsmBlock},
    {C::rsAsmBlock, "#if X /* c", {{C::tkAsm, "#if X "}, {C::tkComment, "/* c"}}, C::rsDirectiveCommentAsmBlock},
    {C::rsDirectiveCommentAsmBlock, "*/ Y", {{C::tkComment, "*/"}, {C::tkAsm, " Y"}}, C::rsAsmBlock},
    {C::rsAsmBlock, "#if X \\", {{C::tkAsm, "#if X \\"}}, C::rsDirectiveContinuedAsmBlock},
    {C::rsDirectiveContinuedAsmBlock, "Y", {{C::tkAsm, "Y"}}, C::rsAsmBlock},
    {C::rsAsm, "db \"a\\", {{C::tkAsm, "db"}, {C::tkSpace, " "}, {C::tkAsm, "\"a\\"}}, C::rsStringContinuedAsm},
    {C::rsStringContinuedAsm, "b\";", {{C::tkAsm, "b\""}, {C::tkSymbol, ";"}}, C::rsNone},
};
INSTANTIATE_TEST_SUITE_P(Asm, CppTokens, ::testing::ValuesIn(kAsm), CaseName());

TEST(CppSyntax, DirectiveContinuesOverAnEmptyLine)
{
    TTxCppSyntax h;
    // The ranges pass from line to line here, which the single-row tables cannot show.
    std::vector<HlScan> scans = TokenizeLines(h, {"#define A \\", "", "  B", "int"});
    // ASSERT rather than EXPECT, because the checks below index into scans and would read past its
    // end if lines were missing.
    ASSERT_EQ(scans.size(), 4u);
    // The empty line has no tokens and keeps the continuation open, so "  B" still belongs to the
    // directive.
    EXPECT_EQ(scans[1].range, std::uintptr_t(C::rsDirectiveContinued));
    EXPECT_EQ(scans[2].tokens, HlTokens({{C::tkDirective, "  B"}}));
    // "  B" has no trailing backslash, so the directive is over and int is a keyword again.
    EXPECT_EQ(scans[3].tokens, HlTokens({{C::tkKeyword, "int"}}));
}

TEST(CppSyntax, KeywordsAreExactAndAllReachable)
{
    TTxCppSyntax h;
    // Several of these words differ only in their digits, underscores or ending, so each one must
    // be matched on its full spelling.
    for (const char* w : {"__asm", "auto", "__automated", "const_cast", "dynamic_cast", "__int8", "__int64",
                          "reinterpret_cast", "static_cast", "__published", "wchar_t", "typename", "while"}) {
        HlScan s = Tokenize(h, w);
        // Guards the tokens[0] below. A failure leaves the whole test, so the remaining words are
        // not tried.
        ASSERT_EQ(s.tokens.size(), 1u) << w;
        EXPECT_EQ(s.tokens[0].kind, C::tkKeyword) << w;
    }
    // Keywords are case-sensitive, unlike the assembler mnemonics, and int8 needs its two leading
    // underscores to count as one.
    EXPECT_EQ(Tokenize(h, "Int").tokens, HlTokens({{C::tkIdentifier, "Int"}}));
    EXPECT_EQ(Tokenize(h, "int8").tokens, HlTokens({{C::tkIdentifier, "int8"}}));
}

TEST(CppSyntax, AsmTokensUseTheAssemblerAttribute)
{
    TTxCppSyntax h;
    // The range must be set before BeginLine, which already scans the first token and would
    // otherwise treat mov as an ordinary identifier.
    h.RestoreRange(C::rsAsmBlock);
    h.BeginLine("mov // c", 0);
    // No ScanNextToken is needed yet, as BeginLine leaves the highlighter standing on mov.
    EXPECT_EQ(h.CurrentTokenAttribute(), h.AsmAttri());
    // Two steps are needed: the first reaches the blank after mov, the second the comment.
    h.ScanNextToken();
    h.ScanNextToken();
    // Comments keep their own attribute even inside an assembler block.
    EXPECT_EQ(h.CurrentTokenAttribute(), h.CommentAttri());
    // No other program's settings exist here to import colours from.
    EXPECT_FALSE(h.SupportedFeatures().Contains(hfUserSettings));
}

}  // namespace
