#include "platform/CodePage.h"
#include <QString>
#include <gtest/gtest.h>

namespace {
unsigned char Up(int b) { return static_cast<unsigned char>(AnsiUpChar(static_cast<char>(b))); }
unsigned char Low(int b) { return static_cast<unsigned char>(AnsiLowChar(static_cast<char>(b))); }
} // namespace

TEST(CodePageTest, AnsiCasePairs)
{
    std::vector<std::pair<int, int>> pairs = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
    for (int b = 'A'; b <= 'Z'; ++b)
        pairs.push_back({b, b + 0x20});
    for (int b = 0xC0; b <= 0xDE; ++b)
        if (b != 0xD7)
            pairs.push_back({b, b + 0x20});
    std::vector<bool> paired(256);
    for (auto [upper, lower] : pairs) {
        EXPECT_EQ(Up(lower), upper) << std::hex << lower;
        EXPECT_EQ(Low(upper), lower) << std::hex << upper;
        EXPECT_EQ(Up(upper), upper);
        EXPECT_EQ(Low(lower), lower);
        paired[upper] = paired[lower] = true;
    }
    // Every other byte, the signs × and ÷ and ß (no capital in the page) among them, stays.
    for (int b = 0; b < 256; ++b)
        if (!paired[b]) {
            EXPECT_EQ(Up(b), b) << std::hex << b;
            EXPECT_EQ(Low(b), b) << std::hex << b;
        }
    EXPECT_EQ(AnsiUpperCase("stra\xDF" "e \xE4\x9A"), "STRA\xDF" "E \xC4\x8A");
    EXPECT_EQ(AnsiLowerCase("\xDF\xD7\xC9X"), "\xDF\xD7\xE9x");
}

TEST(CodePageTest, Alphanumeric)
{
    struct { int byte; bool alnum; } cases[] = {
        {'0', true}, {'9', true}, {'a', true}, {'Z', true}, {'_', false}, {' ', false}, {'-', false},
        {0xC4, true}, {0xE9, true}, {0xDF, true}, {0xFF, true}, {0x8A, true}, {0xD7, false},
        {0xF7, false}, {0xA0, false}, {0xB2, false}, {0x80, false}, {0x81, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAnsiAlnum(static_cast<char>(c.byte)), c.alnum) << std::hex << c.byte;
    EXPECT_TRUE(IsOemAlnum('\x81'));  // ü
    EXPECT_FALSE(IsOemAlnum('\xB0')); // a box-drawing shade
}

TEST(CodePageTest, AnsiOemConversions)
{
    EXPECT_EQ(AnsiToOem("\xC4\xD6\xDC\xE4\xF6\xFC\xDF"), "\x8E\x99\x9A\x84\x94\x81\xE1");
    EXPECT_EQ(OemToAnsi("\x8E\x99\x9A\x84\x94\x81\xE1"), "\xC4\xD6\xDC\xE4\xF6\xFC\xDF");
    // Every byte whose character both pages hold survives the way there and back.
    for (int b = 0; b < 256; ++b) {
        std::string s(1, static_cast<char>(b));
        std::string oem = AnsiToOem(s);
        if (oem != "?" || b == '?') {
            EXPECT_EQ(OemToAnsi(oem), s) << std::hex << b;
        }
    }
    // A character the other page lacks becomes '?': the euro sign and Š have no CP850 byte,
    // a box-drawing corner none in 1252; 1252's undefined 0x81 holds the control U+0081.
    EXPECT_EQ(AnsiToOem("\x80\x8A\x81"), "???");
    EXPECT_EQ(OemToAnsi("\xC9"), "?");
    EXPECT_EQ(AnsiToUnicode(0x81), u'\x81');
    EXPECT_EQ(AnsiToUnicode(0x80), u'\x20AC');
    EXPECT_EQ(OemToUnicode(0x81), u'\xFC');
}

TEST(CodePageTest, UnicodeRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(QStringToAnsi(AnsiToQString(all)), all);
    EXPECT_EQ(QStringToOem(OemToQString(all)), all);
    EXPECT_EQ(BytesToQString("\x84", true), QString::fromUtf8("ä"));
    EXPECT_EQ(BytesToQString("\x84", false), QString::fromUtf8("„"));
    // Characters outside the page, a non-BMP one included, give one '?' each.
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("a\u0416\U0001F600b")), "a??b");
    EXPECT_EQ(QStringToOem(QString::fromUtf8("\u20AC")), "?");
}

TEST(CodePageTest, LeadBytes)
{
    for (int b = 0; b < 256; ++b)
        ASSERT_FALSE(IsLeadByte(static_cast<unsigned char>(b))) << b;
    std::bitset<256> fake;
    fake.set(0x81).set(0xFE);
    SetFakeLeadBytesForTest(fake);
    EXPECT_TRUE(IsLeadByte(0x81));
    EXPECT_TRUE(IsLeadByte(0xFE));
    EXPECT_FALSE(IsLeadByte(0x80));
    ClearFakeLeadBytesForTest();
    EXPECT_FALSE(IsLeadByte(0x81));
}
