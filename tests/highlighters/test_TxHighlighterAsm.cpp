// The x86 assembler highlighter: mnemonics regardless of case, "h" numbers, the three comment forms.
#include "highlighters/TxHighlighterAsm.h"
#include "platform/CodePage.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using A = TTxAsmSyntax;

// Scans short assembler lines and compares every token, kind and text, and the range left at the
// line's end with what is expected. Table rows run as separate parameterized tests, each with its
// own highlighter, so nothing passes from one row to the next. The tests after the table cover a
// very long word, an unclosed string followed by a second line, and double-byte text, which first
// needs the lead-byte set changed outside the highlighter.
struct Case {
    const char* line;
    HlTokens tokens;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing row would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.line;
}

class AsmTokens : public ::testing::TestWithParam<Case> {};

TEST_P(AsmTokens, Scan)
{
    A h;
    // The 0 holds for every row, also for those that end inside an unclosed string.
    EXPECT_EQ(Tokenize(h, GetParam().line), (HlScan{GetParam().tokens, 0}));
}

// Doubled quotes depend on where they stand: 'it''s' splits into two strings, but '''' is a single
// one.
const Case kCases[] = {
    {"MOV mov Mov movement", {{A::tkKeyword, "MOV"}, {A::tkSpace, " "}, {A::tkKeyword, "mov"}, {A::tkSpace, " "},
                              {A::tkKeyword, "Mov"}, {A::tkSpace, " "}, {A::tkIdentifier, "movement"}}},
    {"AX SEGMENT fld1 FLD2", {{A::tkIdentifier, "AX"}, {A::tkSpace, " "}, {A::tkIdentifier, "SEGMENT"},
                              {A::tkSpace, " "}, {A::tkKeyword, "fld1"}, {A::tkSpace, " "},
                              {A::tkIdentifier, "FLD2"}}},
    {"punpckhbw _mov", {{A::tkKeyword, "punpckhbw"}, {A::tkSpace, " "}, {A::tkIdentifier, "_mov"}}},
    {"255 0FFh FFh 1.5", {{A::tkNumber, "255"}, {A::tkSpace, " "}, {A::tkNumber, "0FFh"}, {A::tkSpace, " "},
                          {A::tkIdentifier, "FFh"}, {A::tkSpace, " "}, {A::tkNumber, "1.5"}}},
    {"[DI],$", {{A::tkIdentifier, "["}, {A::tkIdentifier, "DI"}, {A::tkIdentifier, "]"}, {A::tkIdentifier, ","},
                {A::tkIdentifier, "$"}}},
    {"nop ; rest 'x", {{A::tkKeyword, "nop"}, {A::tkSpace, " "}, {A::tkComment, "; rest 'x"}}},
    {"x#y", {{A::tkIdentifier, "x"}, {A::tkComment, "#y"}}},
    {"a // b", {{A::tkIdentifier, "a"}, {A::tkSpace, " "}, {A::tkComment, "// b"}}},
    {"a / b", {{A::tkIdentifier, "a"}, {A::tkSpace, " "}, {A::tkSymbol, "/"}, {A::tkSpace, " "},
               {A::tkIdentifier, "b"}}},
    {"<=<>>=>&", {{A::tkSymbol, "<="}, {A::tkSymbol, "<>"}, {A::tkSymbol, ">="}, {A::tkSymbol, ">"},
                  {A::tkSymbol, "&"}}},
    {"'it''s' \"open", {{A::tkString, "'it'"}, {A::tkString, "'s'"}, {A::tkSpace, " "}, {A::tkString, "\"open"}}},
    {"''''x' y", {{A::tkString, "''''"}, {A::tkIdentifier, "x"}, {A::tkString, "' y"}}},
    {"'a\rb", {{A::tkString, "'a\r"}, {A::tkIdentifier, "b"}}},
    {"a\r\nb\n", {{A::tkIdentifier, "a"}, {A::tkSpace, "\r\n"}, {A::tkIdentifier, "b"}, {A::tkSpace, "\n"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, AsmTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(AsmSyntax, LongWordsHashWithoutOverflow)
{
    // Forty letters pass 32 bits many times over; the sanitizer build catches a signed overflow.
    A h;
    const std::string longWord(40, 'z');
    EXPECT_EQ(Tokenize(h, longWord + " mov").tokens,
              HlTokens({{A::tkIdentifier, longWord}, {A::tkSpace, " "}, {A::tkKeyword, "mov"}}));
}

TEST(AsmSyntax, UnterminatedStringDoesNotCarry)
{
    A h;
    const std::vector<HlScan> scans = TokenizeLines(h, {"db 'open", "mov"});
    EXPECT_EQ(scans[0].range, 0u);
    EXPECT_EQ(scans[1].tokens, HlTokens({{A::tkKeyword, "mov"}}));
}

TEST(AsmSyntax, DoubleByteCharacterIsOneIdentifierToken)
{
    std::bitset<256> lead;
    lead.set(0x81);
    SetFakeLeadBytesForTest(lead);
    A h;
    // The literal is split because "a" is a hex digit and would otherwise extend the \x41 escape.
    // The last \x81 is a lead byte with nothing after it and must come out as a one-byte token.
    EXPECT_EQ(Tokenize(h, "\x81\x41" "a\x81").tokens,
              HlTokens({{A::tkIdentifier, "\x81\x41"}, {A::tkIdentifier, "a"}, {A::tkIdentifier, "\x81"}}));
    // EXPECT_EQ carries on after a mismatch, so the lead bytes are reset for later tests either
    // way.
    SetFakeLeadBytesForTest({});
}

}  // namespace
