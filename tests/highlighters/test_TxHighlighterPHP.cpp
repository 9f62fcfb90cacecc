// The PHP highlighter: words, numbers, operators, comments, and strings with interpolated variables.
#include "highlighters/TxHighlighterPHP.h"
#include "platform/CodePage.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

using P = TTxPHPSyntax;

// Each row pairs a start range with an end range, since both kinds of string and the block comment
// may go on over a line end.
class PhpTokens : public ::testing::TestWithParam<HlCase> {};

TEST_P(PhpTokens, Scan)
{
    TTxPHPSyntax h;
    EXPECT_EQ(Tokenize(h, GetParam().line, GetParam().range), GetParam().Expected());
}

// Interpolation takes an index or a member just when it is complete. "$a['k']", "$b[0]" and
// "$c->d" are single variables, but "$e[$f]" stops at "$e", and "$h->" before a blank stops at
// "$h"; the rest returns to the string. An escaped brace keeps "{$c" as string text, and single
// quotes never interpolate. An unclosed "{$a" is a variable up to the line's end, yet the range
// stays rsDoubleQuoted. Operators have at most three characters here: "<<=" is whole, but "==="
// becomes "==" and "=".
const HlCase kCases[] = {
    {P::rsNone, "print \"The number is $number\";",
     {{P::tkKeyword, "print"}, {P::tkSpace, " "}, {P::tkString, "\"The number is "}, {P::tkVariable, "$number"},
      {P::tkString, "\""}, {P::tkSymbol, ";"}},
     P::rsNone},
    // One backslash escapes the '$', two do not.
    {P::rsNone, "\"a\\$b \\\\$c\"", {{P::tkString, "\"a\\$b \\\\"}, {P::tkVariable, "$c"}, {P::tkString, "\""}},
     P::rsNone},
    {P::rsNone, "\"x{$a['k']}y${b}\\{$c\"",
     {{P::tkString, "\"x"}, {P::tkVariable, "{$a['k']}"}, {P::tkString, "y"}, {P::tkVariable, "${b}"},
      {P::tkString, "\\{$c\""}},
     P::rsNone},
    {P::rsNone, "\"$a['k'] $b[0] $c->d $e[$f] $g[' $h-> $i[x\"",
     {{P::tkString, "\""}, {P::tkVariable, "$a['k']"}, {P::tkString, " "}, {P::tkVariable, "$b[0]"},
      {P::tkString, " "}, {P::tkVariable, "$c->d"}, {P::tkString, " "}, {P::tkVariable, "$e"}, {P::tkString, "["},
      {P::tkVariable, "$f"}, {P::tkString, "] "}, {P::tkVariable, "$g"}, {P::tkString, "[' "}, {P::tkVariable, "$h"},
      {P::tkString, "-> "}, {P::tkVariable, "$i"}, {P::tkString, "[x\""}},
     P::rsNone},
    {P::rsNone, "'$a \\' b' $", {{P::tkString, "'$a \\' b'"}, {P::tkSpace, " "}, {P::tkVariable, "$"}}, P::rsNone},
    // Strings over line ends: interpolation goes on, an empty continuation is only the line's end.
    {P::rsNone, "$s = \"one $x", {{P::tkVariable, "$s"}, {P::tkSpace, " "}, {P::tkSymbol, "="}, {P::tkSpace, " "},
                                  {P::tkString, "\"one "}, {P::tkVariable, "$x"}},
     P::rsDoubleQuoted},
    {P::rsDoubleQuoted, "", {}, P::rsDoubleQuoted},
    {P::rsDoubleQuoted, "{$a} two", {{P::tkVariable, "{$a}"}, {P::tkString, " two"}}, P::rsDoubleQuoted},
    {P::rsDoubleQuoted, "{$a", {{P::tkVariable, "{$a"}}, P::rsDoubleQuoted},
    // Backslashes at the very start of a continuation line escape within the line only.
    {P::rsDoubleQuoted, "\\\"x\"", {{P::tkString, "\\\"x\""}}, P::rsNone},
    {P::rsDoubleQuoted, "\\\\\"x", {{P::tkString, "\\\\\""}, {P::tkIdentifier, "x"}}, P::rsNone},
    {P::rsSingleQuoted, "\\'", {{P::tkString, "\\'"}}, P::rsSingleQuoted},
    {P::rsNone, "1-2 1..2 0x1Fl",
     {{P::tkNumber, "1-2"}, {P::tkSpace, " "}, {P::tkNumber, "1"}, {P::tkSymbol, "."}, {P::tkSymbol, "."},
      {P::tkNumber, "2"}, {P::tkSpace, " "}, {P::tkNumber, "0x1Fl"}},
     P::rsNone},
    {P::rsNone, "$a===$b<<=c->d||e|=f",
     {{P::tkVariable, "$a"}, {P::tkSymbol, "=="}, {P::tkSymbol, "="}, {P::tkVariable, "$b"}, {P::tkSymbol, "<<="},
      {P::tkIdentifier, "c"}, {P::tkSymbol, "->"}, {P::tkIdentifier, "d"}, {P::tkSymbol, "||"},
      {P::tkIdentifier, "e"}, {P::tkSymbol, "|="}, {P::tkIdentifier, "f"}},
     P::rsNone},
    {P::rsNone, "ECHO __FILE__ Function echo2",
     {{P::tkKeyword, "ECHO"}, {P::tkSpace, " "}, {P::tkKeyword, "__FILE__"}, {P::tkSpace, " "},
      {P::tkKeyword, "Function"}, {P::tkSpace, " "}, {P::tkIdentifier, "echo2"}},
     P::rsNone},
    {P::rsNone, "\\`\xE9", {{P::tkUnknown, "\\"}, {P::tkUnknown, "`"}, {P::tkUnknown, "\xE9"}}, P::rsNone},
    // Comments: a '/' right after the opener does not close it.
    {P::rsNone, "/*/ x */y # z", {{P::tkComment, "/*/ x */"}, {P::tkIdentifier, "y"}, {P::tkSpace, " "},
                                  {P::tkComment, "# z"}},
     P::rsNone},
    {P::rsNone, "a // b /*", {{P::tkIdentifier, "a"}, {P::tkSpace, " "}, {P::tkComment, "// b /*"}}, P::rsNone},
    {P::rsNone, "/* a", {{P::tkComment, "/* a"}}, P::rsComment},
    {P::rsComment, "b */ c", {{P::tkComment, "b */"}, {P::tkSpace, " "}, {P::tkIdentifier, "c"}}, P::rsNone},
};

INSTANTIATE_TEST_SUITE_P(Lines, PhpTokens, ::testing::ValuesIn(kCases), CaseName());

// Checks that the string scan steps over a two-byte character as a unit, whatever its second byte
// looks like.
TEST(PHPSyntax, DoubleByteCharacterInAStringStaysWhole)
{
    std::bitset<256> lead;
    // With 0x81 as the one lead byte, the pairs 81 24 and 81 22 are characters whose second bytes
    // equal the dollar sign and the double quote.
    lead.set(0x81);
    SetFakeLeadBytesForTest(lead);
    TTxPHPSyntax h;
    // The trail bytes '$' and '"' are part of the character, not a variable or the closing quote.
    const HlScan s = Tokenize(h, "\"\x81$a\x81\"\"", P::rsNone);
    // The lead byte table is shared by the whole test program, so it is put back right after the
    // scan; left in place, it would change how later tests read the byte 0x81.
    ClearFakeLeadBytesForTest();
    // All seven bytes form one string token. Only the last quote closes it, because the one before
    // is the second half of a pair, and the range returns to rsNone.
    EXPECT_EQ(s, (HlScan{{{P::tkString, "\"\x81$a\x81\"\""}}, P::rsNone}));
}

TEST(PHPSyntax, AttributesAndLanguage)
{
    TTxPHPSyntax h;
    EXPECT_EQ(h.LanguageTitle(), "PHP");
    // The patterns stand twice on purpose: before the bar as the text shown to the user, after it
    // as the masks a file dialog applies.
    EXPECT_EQ(h.DefaultFilter(), "PHP Files (*.php;*.php3;*.phtml;*.inc)|*.php;*.php3;*.phtml;*.inc");
    EXPECT_EQ(h.AttributeCount(), 8);
    EXPECT_TRUE(h.CommentAttri()->Style().Contains(fsItalic));
    // clNone means that variables bring no colour of their own.
    EXPECT_EQ(h.VariableAttri()->Foreground(), clNone);
    // Compares pointers: the standard lookup must return the highlighter's own attribute object,
    // so that a change made through one is seen through the other.
    EXPECT_EQ(h.StandardAttribute(siSymbol), h.SymbolAttri());
    // A highlighter that has not scanned anything must already report a usable start range.
    EXPECT_EQ(h.RangeState(), static_cast<std::uintptr_t>(P::rsNone));
}

}  // namespace
