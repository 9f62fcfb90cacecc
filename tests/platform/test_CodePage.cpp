#include "platform/CodePage.h"
#include <QString>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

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

namespace {
struct Utf8Case {
    const char* name;
    std::string bytes;
    TUtf8Form form;
    bool mark;
    std::string decoded; // for u8Decoded; the others keep their bytes
};

// Runs the decoder with blocks of a given size (the processor may offer fewer) while it lives.
struct BlockSize {
    explicit BlockSize(int bytes) : got(SetUtf8BlockSizeForTest(bytes)) {}
    ~BlockSize() { SetUtf8BlockSizeForTest(64); }
    int got;
};
} // namespace

TEST(CodePageTest, Utf8DetectionAndDecoding)
{
    // Sixteen ASCII bytes first, so that the word-wise path moves text before the fault.
    const std::string lead = "0123456789abcdef";
    const std::vector<Utf8Case> cases = {
        {"empty", "", u8Decoded, false, ""},
        {"ascii only", "plain\r\ntext\n", u8Decoded, false, "plain\r\ntext\n"},
        {"windows-1252", "Gr\xFC\xDF" "e \x80", u8None, false, ""},
        {"in range", "Gr\xC3\xBC\xC3\x9F" "e", u8Decoded, false, "Gr\xFC\xDF" "e"},
        {"three-byte forms in range", "\xE2\x82\xAC \xE2\x80\x9E\xE2\x80\xA6\xE2\x80\x9C \xC5\xA0",
         u8Decoded, false, "\x80 \x84\x85\x93 \x8A"},
        {"undefined 1252 byte as its control code", "\xC2\x81", u8Decoded, false, "\x81"},
        {"with mark", "\xEF\xBB\xBF" + lead + "\xC3\xA4", u8Decoded, true, lead + "\xE4"},
        {"mark and ascii", "\xEF\xBB\xBFok", u8Decoded, true, "ok"},
        {"mark alone", "\xEF\xBB\xBF", u8Decoded, true, ""},
        {"outside the page", lead + "\xC3\xA4 \xE2\x86\x92 \xC3\xB6", u8Outside, false, ""},
        {"outside with mark", "\xEF\xBB\xBF\xC3\xA4" + lead + "\xCE\xB1", u8Outside, true, ""},
        {"C1 control 0x80 lacks a byte", "\xC2\x80", u8Outside, false, ""},
        {"emoji", "\xC3\xA4\xF0\x9F\x98\x80", u8Outside, false, ""},
        {"outside then broken", "\xE2\x86\x92\xC3", u8None, false, ""},
        {"broken after decoded text", lead + "\xC3\xBC" + lead + "\xFC", u8None, false, ""},
        {"broken with mark", "\xEF\xBB\xBF\xC3\xBC" + lead + "\xFF", u8None, true, ""},
        {"lone trail byte", "a\x9F" "b", u8None, false, ""},
        {"overlong two-byte", "\xC0\xAF", u8None, false, ""},
        {"overlong three-byte", "\xC3\xA4\xE0\x80\xAF", u8None, false, ""},
        {"overlong four-byte", "\xF0\x80\x80\xAF", u8None, false, ""},
        {"surrogate", "\xED\xA0\x80", u8None, false, ""},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u8None, false, ""},
        {"cut at the end", "Gr\xC3\xBC\xC3", u8None, false, ""},
        {"cut three-byte at the end", "\xC3\xBC\xE2\x82", u8None, false, ""},
    };
    // Blocks of each size the processor has, and character by character.
    for (int size : {64, 16, 0}) {
        const BlockSize blocks(size);
        SCOPED_TRACE(blocks.got);
        for (const Utf8Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::string bytes = c.bytes;
            const TUtf8Decoding d = DecodeUtf8ToAnsiInPlace(bytes.data(), bytes.size());
            EXPECT_EQ(d.form, c.form);
            EXPECT_EQ(d.mark, c.mark);
            const bool ascii = std::all_of(c.bytes.begin(), c.bytes.end(), [](char ch) { return ch >= 0; });
            EXPECT_EQ(IsValidUtf8(c.bytes), c.form != u8None || ascii);
            if (c.form == u8Decoded) {
                const std::string decoded = bytes.substr(0, d.size);
                EXPECT_EQ(decoded, c.decoded);
                // Written back, the decoded text gives the file's bytes again.
                EXPECT_EQ((c.mark ? std::string(kUtf8Mark) : std::string()) + AnsiToUtf8(decoded), c.bytes);
            } else {
                EXPECT_EQ(d.size, c.bytes.size());
                EXPECT_EQ(bytes, c.bytes);
            }
        }
    }
}

// Long texts of every kind of character, faults among them at any place: blocks of each size
// and pieces of any length give what the character-wise decoder gives, and a text that is not
// decoded keeps every byte.
TEST(CodePageTest, Utf8BlocksAndPiecesAgreeWithCharacterWise)
{
    const char* const kinds[] = {"a", " ", "\r\n", "\n", "\xC3\xBC", "\xC3\x9F", "\xC2\xA7", "\xC2\x81",
                                 "\xE2\x82\xAC", "\xE2\x80\x9E", "\xE2\x84\xA2",
                                 // outside the page, broken, overlong, the mark inside
                                 "\xE2\x86\x92", "\xF0\x9F\x98\x80", "\xC2\x80", "\xC3", "\x80", "\xFC",
                                 "\xC0\x80", "\xED\xA0\x80", "\xEF\xBB\xBF"};
    constexpr int kInPage = 11; // the kinds before this one decode
    std::mt19937 random(2024);
    int decoded = 0, other = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string text = round % 5 == 0 ? std::string(kUtf8Mark) : std::string();
        const int count = static_cast<int>(random() % (round % 3 == 0 ? 700 : 90));
        // Half the texts hold faults, rarely, so that one comes after many blocks.
        const bool faults = round % 2 == 0;
        for (int i = 0; i < count; ++i) {
            const int k = static_cast<int>(random() % 100);
            int kind = k < 50 ? static_cast<int>(random() % 4) : 4 + static_cast<int>(random() % (kInPage - 4));
            if (faults && random() % 60 == 0)
                kind = static_cast<int>(random() % std::size(kinds));
            text += kinds[kind];
        }
        std::string want = text;
        TUtf8Decoding expected;
        {
            const BlockSize chars(0);
            expected = DecodeUtf8ToAnsiInPlace(want.data(), want.size());
        }
        want.resize(expected.size);
        (expected.form == u8Decoded ? decoded : other)++;
        if (expected.form != u8Decoded) {
            ASSERT_EQ(want, text) << round;
        }
        for (int size : {64, 16}) {
            const BlockSize blocks(size);
            std::string got = text;
            const TUtf8Decoding d = DecodeUtf8ToAnsiInPlace(got.data(), got.size());
            got.resize(d.size);
            ASSERT_EQ(d.form, expected.form) << round << " blocks " << blocks.got;
            ASSERT_EQ(d.mark, expected.mark) << round;
            ASSERT_EQ(got, want) << round << " blocks " << blocks.got;

            // In pieces read where the decoder asks; what has not arrived yet is noise.
            std::string block(text.size(), '\0');
            for (char& ch : block)
                ch = static_cast<char>(random());
            TUtf8Decoder decoder;
            std::size_t done = 0, at = 0;
            do {
                const std::size_t piece = std::min<std::size_t>(text.size() - done, 1 + random() % 200);
                std::memcpy(block.data() + at, text.data() + done, piece);
                done += piece;
                at += piece;
                if (done < text.size())
                    at = decoder(block.data(), at, false);
            } while (done < text.size());
            block.resize(decoder(block.data(), at, true));
            ASSERT_EQ(decoder.Result().form, expected.form) << round << " pieces, blocks " << blocks.got;
            ASSERT_EQ(block, want) << round << " pieces, blocks " << blocks.got;
        }
    }
    // Both outcomes came up often.
    EXPECT_GT(decoded, 300);
    EXPECT_GT(other, 300);
}

TEST(CodePageTest, Utf8RoundTripOfEveryAnsiByte)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = AnsiToUtf8(all);
    EXPECT_EQ(QString::fromUtf8(utf8), AnsiToQString(all));
    std::string bytes = utf8;
    const TUtf8Decoding d = DecodeUtf8ToAnsiInPlace(bytes.data(), bytes.size());
    ASSERT_EQ(d.form, u8Decoded);
    EXPECT_EQ(bytes.substr(0, d.size), all);
    // One character at a time, as the file finder matches.
    for (unsigned char b : std::string_view(all)) {
        const std::string form = AnsiToUtf8(std::string(1, static_cast<char>(b))) + "x";
        unsigned char got = 0;
        ASSERT_EQ(Utf8CharToAnsi(form, got), form.size() - 1) << int(b);
        EXPECT_EQ(got, b);
    }
    unsigned char got = 0;
    EXPECT_EQ(Utf8CharToAnsi("\xE2\x86\x92", got), 0u);
    EXPECT_EQ(Utf8CharToAnsi("\xC3", got), 0u);
    EXPECT_EQ(Utf8CharToAnsi("", got), 0u);
}
