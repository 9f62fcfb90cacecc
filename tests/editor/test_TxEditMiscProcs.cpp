// Tab arithmetic, position helpers and the double-byte aware scans.
#include "editor/TxEditMiscProcs.h"
#include "platform/CodePage.h"
#include <gtest/gtest.h>

// Checks small text helpers against fixed inputs, mostly tables of cases. Character indexes and
// columns count from 1, and the scans return 0 when nothing is found, while the first-tab helper
// reports a count of characters and the line-end helper a pointer. The double-byte tests install a
// fake lead-byte set that lives outside the fixture, so teardown has to clear it before another
// test relies on single-byte behaviour.
TEST(TxEditMiscProcs, SmallHelpers)
{
    EXPECT_EQ(MinMax(5, 1, 3), 3);
    EXPECT_EQ(MinMax(-2, 1, 3), 1);
    EXPECT_EQ(MinMax(2, 1, 3), 2);
    int a = 1, b = 2;
    SwapInt(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    // Lines are compared before characters: (5, 2) comes before (1, 3) although its character is
    // larger. The character decides only on equal lines.
    EXPECT_EQ(MinBufferCoord(BufferCoord(5, 2), BufferCoord(1, 3)), BufferCoord(5, 2));
    EXPECT_EQ(MinBufferCoord(BufferCoord(4, 3), BufferCoord(2, 3)), BufferCoord(2, 3));
    for (int v : {2, 4, 8, 1024, 65536})
        EXPECT_TRUE(IsPowerOfTwo(v)) << v;
    // 131072 is 2 to the 17th and is still refused, because the accepted range ends at 65536. 1 is
    // refused as well.
    for (int v : {-2, 0, 1, 6, 131072})
        EXPECT_FALSE(IsPowerOfTwo(v)) << v;
    // Seeded with -1 to show that the count is written even when no tab exists; it is then the
    // whole length, 0 or 3 here.
    int before = -1;
    EXPECT_FALSE(FindFirstTab("", before));
    EXPECT_EQ(before, 0);
    EXPECT_FALSE(FindFirstTab("abc", before));
    EXPECT_EQ(before, 3);
    EXPECT_TRUE(FindFirstTab("ab\tc\t", before));
    EXPECT_EQ(before, 2);
}

TEST(TxEditMiscProcs, TabExpansionTable)
{
    struct Case {
        const char* line;
        int width;
        const char* expanded;
        bool hasTabs;
    };
    // A tab grows to the next multiple of the width and is filled with tab characters, not blanks.
    // At width 3, "ab" leaves one cell for the first tab and the second takes three, four in all.
    // Widths 1 and 0 turn each tab into one space.
    const Case cases[] = {
        {"a\tb", 4, "a\t\t\tb", true},
        {"\t\tx", 4, "\t\t\t\t\t\t\t\tx", true},
        {"abcd\tb", 4, "abcd\t\t\t\tb", true},
        {"a\tb", 3, "a\t\tb", true},
        {"ab\t\tc", 3, "ab\t\t\t\tc", true},
        {"a\tb\t", 1, "a b ", true},
        {"a\tb", 0, "a b", true},
        {"abc", 4, "abc", false},
        {"", 8, "", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so an expander that never writes the flag
        // fails.
        bool hasTabs = !c.hasTabs;
        EXPECT_EQ(SelectTabExpander(c.width)(c.line, c.width, hasTabs), c.expanded) << c.line << " w" << c.width;
        EXPECT_EQ(hasTabs, c.hasTabs) << c.line;
        EXPECT_EQ(SelectTabExpanderPlain(c.width)(c.line, c.width), c.expanded);
        if (c.width >= 1) {
            EXPECT_EQ(ExpandedLength(c.line, c.width), static_cast<int>(std::string(c.expanded).size())) << c.line;
        }
    }
    EXPECT_EQ(ExpandedLength("ab\tc", 4), 5);
    EXPECT_EQ(ExpandedLength("ab\tc", 8), 9);
}

TEST(TxEditMiscProcs, CharIndexToColumn)
{
    struct Case {
        int index, width;
        const char* text;
        int column;
    };
    // The result is the column where the character starts: in "a\t\tb" at width 3 the tabs cover
    // columns 2-3 and 4-6, which puts b at 7. Past the end each index adds one column, and index 0
    // gives column 1.
    const Case cases[] = {
        {1, 4, "\tx", 1}, {2, 4, "\tx", 5}, {3, 4, "\tx", 6}, {5, 4, "\tx", 8},
        {0, 4, "abc", 1}, {3, 4, "abc", 3}, {7, 4, "abc", 7},
        {3, 1, "\t\tx", 3}, {3, 4, "ab\tc", 3}, {4, 4, "ab\tc", 5},
        {4, 3, "a\t\tb", 7}, {5, 8, "a\tb\tc", 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharIndexToColumn(c.index, c.width, c.text), c.column) << c.text << " @" << c.index;
}

TEST(TxEditMiscProcs, FindLineEnd)
{
    const char text[] = "ab\r\ncd";
    EXPECT_EQ(FindLineEnd(text), text + 2);
    EXPECT_EQ(FindLineEnd(text + 4), text + 6);
    // The first NUL ends the line even though the array goes on with y.
    const char nul[] = "x\0y";
    EXPECT_EQ(FindLineEnd(nul), nul + 1);
    EXPECT_EQ(FindLineEnd(nullptr), nullptr);
}

class TxEditScans : public ::testing::Test {
protected:
    void TearDown() override { ClearFakeLeadBytesForTest(); }
    // 0x81 and 0x82 act as lead bytes; any byte may follow them.
    static void UseFakeDoubleByteSet()
    {
        std::bitset<256> lead;
        lead.set(0x81);
        lead.set(0x82);
        SetFakeLeadBytesForTest(lead);
    }
    TTxByteSet blanks{' ', '.'};
};

TEST_F(TxEditScans, SingleByteScans)
{
    EXPECT_FALSE(IsFarEastSystem());
    const std::string t = "ab cd.e";
    EXPECT_EQ(ScanForCharInSet(t, 0, blanks), 0);
    // Text of 7 characters: starts 0 and 8 lie outside it and give 0 instead of reading out of
    // range.
    EXPECT_EQ(ScanForCharInSet(t, 8, blanks), 0);
    EXPECT_EQ(ScanForCharInSet(t, 1, blanks), 3);
    EXPECT_EQ(ScanForCharInSet(t, 3, blanks), 3);
    EXPECT_EQ(ScanForCharInSet(t, 4, blanks), 6);
    EXPECT_EQ(ScanForCharInSet(t, 7, blanks), 0);
    EXPECT_EQ(ReverseScanForCharInSet(t, 7, blanks), 6);
    EXPECT_EQ(ReverseScanForCharInSet(t, 5, blanks), 3);
    EXPECT_EQ(ReverseScanForCharInSet(t, 2, blanks), 0);
    EXPECT_EQ(ReverseScanForCharInSet(t, 0, blanks), 0);
    EXPECT_EQ(ReverseScanForCharInSet(t, 8, blanks), 0);
    // Bytes that would be lead bytes elsewhere mean nothing here.
    EXPECT_EQ(ScanForLeadByte("a\x81 b", 1), 0);
    EXPECT_EQ(ReverseScanForLeadByte("a\x81 b", 4), 0);
}

TEST_F(TxEditScans, DoubleByteCharactersStayWhole)
{
    UseFakeDoubleByteSet();
    EXPECT_TRUE(IsFarEastSystem());
    // Index: 1 'a', 2-3 lead+' ' (one character whose trail looks like a blank), 4 ' ', 5-6 lead+'.', 7 'x'.
    const std::string t = "a\x81 \x20\x82.x";
    EXPECT_EQ(ScanForCharInSet(t, 1, blanks), 4);
    EXPECT_EQ(ScanForCharInSet(t, 3, blanks), 4); // starts on a trail byte: moves past it
    EXPECT_EQ(ScanForCharInSet(t, 5, blanks), 0);
    EXPECT_EQ(ScanForCharInSet("ab\x81", 1, blanks), 0); // lead byte at the end
    EXPECT_EQ(ReverseScanForCharInSet(t, 7, blanks), 4);
    // Index 3 is a blank by value but the trail of the character at 2, so it does not count and
    // nothing else precedes it.
    EXPECT_EQ(ReverseScanForCharInSet(t, 3, blanks), 0);
    EXPECT_EQ(ScanForLeadByte(t, 1), 2);
    EXPECT_EQ(ScanForLeadByte(t, 3), 5);
    EXPECT_EQ(ScanForLeadByte(t, 6), 0);
    EXPECT_EQ(ScanForLeadByte(t, 0), 0);
    EXPECT_EQ(ReverseScanForLeadByte(t, 7), 5);
    EXPECT_EQ(ReverseScanForLeadByte(t, 4), 2);
    EXPECT_EQ(ReverseScanForLeadByte(t, 1), 0);
    // A trail byte with a lead byte's value is not a lead byte.
    EXPECT_EQ(ReverseScanForLeadByte("\x81\x81z", 3), 1);
    // Index 2 is the trail of the pair at 1-2; the scan moves on to z and finds nothing.
    EXPECT_EQ(ScanForLeadByte("\x81\x81z", 2), 0);
}
