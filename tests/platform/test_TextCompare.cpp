#include "platform/TextCompare.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {
std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::stable_sort(v.begin(), v.end(), TAnsiTextLess());
    return v;
}
} // namespace

TEST(TextCompareTest, SortsNamesWithoutRegardToCase)
{
    EXPECT_EQ(Sorted({"Comment", "Text", "Section", "Key", "Number", "Space", "String", "Symbol"}),
              (std::vector<std::string>{"Comment", "Key", "Number", "Section", "Space", "String", "Symbol", "Text"}));
    EXPECT_EQ(Sorted({"reserved word", "Reserved", "Identifier", "assembler"}),
              (std::vector<std::string>{"assembler", "Identifier", "Reserved", "reserved word"}));
    EXPECT_EQ(AnsiCompareText("Reserved Word", "reserved WORD"), 0);
}

TEST(TextCompareTest, AccentedLettersSortBesideTheirBaseLetter)
{
    // Windows-1252: \xC4 Ä, \xE4 ä, \x8A Š, \x9A š, \xDF ß, \xE6 æ, \xE9 é
    EXPECT_EQ(Sorted({"Zebra", "\xC4rger", "Birne", "\xE4pfel", "Apfel", "Azur"}),
              (std::vector<std::string>{"Apfel", "\xE4pfel", "\xC4rger", "Azur", "Birne", "Zebra"}));
    EXPECT_EQ(AnsiCompareText("\xC4PFEL", "\xE4pfel"), 0);
    EXPECT_EQ(AnsiCompareText("\x8A" "ek", "\x9A" "EK"), 0);
    EXPECT_LT(AnsiCompareText("Sek", "\x8A" "ek"), 0);    // accent decides only on a tie
    EXPECT_LT(AnsiCompareText("\x8A" "ea", "Seb"), 0);
    EXPECT_LT(AnsiCompareText("Stra\xDF" "e", "Strasz"), 0);  // ß weighs as ss
    EXPECT_LT(AnsiCompareText("Strasse", "Stra\xDF" "e"), 0);
    EXPECT_LT(AnsiCompareText("\xE6on", "af"), 0);        // æ weighs as ae
    EXPECT_LT(AnsiCompareText("caf\xE9", "cafes"), 0);
    EXPECT_GT(AnsiCompareText("caf\xE9", "cafe"), 0);
}

TEST(TextCompareTest, ClassesAndIgnorablesOrder)
{
    EXPECT_LT(AnsiCompareText("#1", "1"), 0);   // symbols before digits
    EXPECT_LT(AnsiCompareText("9", "a"), 0);    // digits before letters
    EXPECT_LT(AnsiCompareText("Ab", "Abc"), 0);
    EXPECT_LT(AnsiCompareText("A b", "Ab"), 0);  // the blank is a symbol, not ignored
    EXPECT_LT(AnsiCompareText("coop", "co-op"), 0);
    EXPECT_LT(AnsiCompareText("co-op", "cop"), 0);  // the hyphen is passed over
    EXPECT_EQ(AnsiCompareText("", ""), 0);
    EXPECT_LT(AnsiCompareText("", "a"), 0);
}

TEST(TextCompareTest, CompareStrBreaksTiesByCaseOnly)
{
    EXPECT_LT(AnsiCompareStr("abc", "Abc"), 0);
    EXPECT_GT(AnsiCompareStr("Abc", "abc"), 0);
    EXPECT_LT(AnsiCompareStr("Abc", "abd"), 0);  // the letters decide before the case
    EXPECT_EQ(AnsiCompareStr("\xC4x", "\xC4x"), 0);
}
