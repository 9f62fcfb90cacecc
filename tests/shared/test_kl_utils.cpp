/*
 * Runs the string, path, code page and HTML helpers and a rectangle test on fixed inputs, with no
 * state shared between the tests. Where two functions do the same work, both get the same input or
 * similar cases, so that they cannot drift apart unnoticed. Text is handled as single bytes of
 * code page 1252, written as hex escapes, and character positions count from 1.
 */
#include "shared/kl_procs.h"
#include "shared/kl_utils.h"
#include <gtest/gtest.h>
#include <QPoint>
#include <QRect>
#include <cstring>

TEST(KlUtilsTest, ReplaceAllWithoutCase)
{
    // Matches do not overlap, and the search goes on behind the inserted text: "abab" gives "xb".
    // An empty pattern changes nothing.
    struct Case {
        const char *text, *pattern, *replacement, *expected;
    } cases[] = {
        {"cc %F -o %f.o", "%f", "/src/%f", "cc /src/%f -o /src/%f.o"}, // inserted text is not searched again
        {"aAaA", "aa", "b", "bb"},
        {"abc", "", "x", "abc"},
        {"\xC4rger \xE4rger", "\xE4r", "_", "_ger _ger"}, // 1252 case pairs
        {"abab", "aba", "x", "xb"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrReplaceAll(c.text, c.pattern, c.replacement), c.expected) << c.text;
        EXPECT_EQ(ReplaceAllNoCase(c.text, c.pattern, c.replacement), c.expected) << c.text;
    }
}

TEST(KlUtilsTest, Paths)
{
    // A slash is added only if the folder does not end in one and the name does not start with
    // one. An existing pair is kept, as in "//a", and an empty folder adds none, so a relative
    // name stays relative.
    struct Join {
        const char *folder, *name, *expected;
    } joins[] = {
        {"/", "/a", "//a"}, {"", "a", "a"}, {"/home", "a", "/home/a"}, {"/home/", "a", "/home/a"},
        {"/home", "/a", "/home/a"}, {"x", "", "x/"},
    };
    for (const Join& j : joins)
        EXPECT_EQ(JoinPath(j.folder, j.name), j.expected) << j.folder << " + " << j.name;

    EXPECT_EQ(StrExcludeBackslash("/a//"), "/a/");
    EXPECT_EQ(StrExcludeBackslash(""), "");
    EXPECT_EQ(StrIncludeBackslash(""), "/");
    EXPECT_EQ(StrIncludeBackslash("/a"), "/a/");
    EXPECT_EQ(StrIncludeBackslash("/a/"), "/a/");
    // Both work in place and, unlike StrIncludeBackslash, leave an empty path empty instead of
    // turning it into the root.
    for (auto append : {AppendBackslash, AddTrailingBackslash}) {
        std::string empty, a = "a", b = "b/";
        append(empty);
        append(a);
        append(b);
        EXPECT_EQ(empty, "");
        EXPECT_EQ(a, "a/");
        EXPECT_EQ(b, "b/");
    }
    EXPECT_EQ(ShortPathName("/a b/c d.txt"), "/a b/c d.txt");
}

TEST(KlUtilsTest, PartsTrimsAndNumbers)
{
    EXPECT_EQ(StrRestFrom("abcdef", 3), "cdef");
    // Position 0 acts like 1, and a position just past the end gives an empty string.
    EXPECT_EQ(CopyRest("abc", 0), "abc");
    EXPECT_EQ(CopyRest("abc", 4), "");
    EXPECT_EQ(StrLeftPart("abc", 2), "ab");
    EXPECT_EQ(LeftPart("abc", 9), "abc");
    EXPECT_EQ(StrLeftPart("abc", 0), "");
    EXPECT_EQ(StrRightPart("abc", 2), "bc");
    EXPECT_EQ(RightPart("abc", 9), "abc");
    EXPECT_EQ(RightPart("abc", 0), "");

    EXPECT_EQ(StrTrimSpaces("   "), "");
    EXPECT_EQ(TrimSpaces(" \ta\t "), "\ta\t"); // tabs are not blanks here
    EXPECT_EQ(TrimLeftSpaces("  a "), "a ");
    EXPECT_EQ(TrimLeftSpaces("   "), "");

    // The -1 is the fallback passed in. Only blanks are trimmed, so a leading tab makes the text
    // invalid, and "$" introduces a hexadecimal number.
    struct Num {
        const char* text;
        int expected;
    } nums[] = {{"  42 ", 42}, {"-7", -7}, {"$ff", 255}, {"", -1}, {" \t5", -1}, {"4 2", -1}, {"x", -1}};
    for (const Num& n : nums) {
        EXPECT_EQ(StrToIntTrimDef(n.text, -1), n.expected) << n.text;
        EXPECT_EQ(IntFromStrDef(n.text, -1), n.expected) << n.text;
    }
}

TEST(KlUtilsTest, UnquoteAndReplaceCharAt)
{
    EXPECT_EQ(Unquote("'a b'"), "a b");
    EXPECT_EQ(Unquote("\"a\""), "a");
    EXPECT_EQ(Unquote("'a\""), "'a\"");
    // A lone quote counts as both the opening and the closing one, so nothing remains.
    EXPECT_EQ(Unquote("\""), "");
    EXPECT_EQ(Unquote(""), "");
    EXPECT_EQ(Unquote("a'"), "a'");

    std::string s = "abc";
    ReplaceCharAt(s, 2, "XY");
    EXPECT_EQ(s, "aXYc");
    ReplaceCharAt(s, 0, "!");
    // The text has four characters by now, so 5 lies outside and is ignored just as 0 is.
    ReplaceCharAt(s, 5, "!");
    EXPECT_EQ(s, "aXYc");
}

TEST(KlUtilsTest, CodePageConversions)
{
    // CP850 0x8E is Ä, 0x84 ä, 0xE1 ß; in 1252 they are 0xC4, 0xE4, 0xDF.
    std::string oem = "\x8E\x84\xE1 x";
    std::string ansi = "\xC4\xE4\xDF x";
    EXPECT_EQ(StrOemToAnsi(oem), ansi);
    EXPECT_EQ(OemToAnsiStr(oem), ansi);
    EXPECT_EQ(AnsiToOemStr(ansi), oem);
    std::string longText(1000, '\x84'); // longer than any working buffer of old
    EXPECT_EQ(OemToAnsiStr(longText), std::string(1000, '\xE4'));

    char buf[16];
    std::strcpy(buf, oem.c_str());
    // One byte becomes one byte, so source and target may be the same buffer.
    OemToAnsiBuffer(buf, buf); // in place
    EXPECT_EQ(std::string(buf), ansi);
}

TEST(KlUtilsTest, HtmlEntities)
{
    EXPECT_EQ(EncodeHtmlEntities("\x80\xE4"), "&euro;&auml;");
    EXPECT_EQ(EncodeHtmlEntities("<a & b>\xA0\x81"), "<a & b>\xA0\x81");
    EXPECT_EQ(EncodeHtmlEntities("\xA1\xD0\xF0\xFF"), "&iexcl;&ETH;&eth;&yuml;");
    EXPECT_EQ(DecodeHtmlEntities("&auml;"), "\xE4");
    // The closing semicolon is part of the match; otherwise "&notin;" would be taken for "&not"
    // with a rest.
    EXPECT_EQ(DecodeHtmlEntities("&notin; &not;"), "&notin; \xAC");
    EXPECT_EQ(DecodeHtmlEntities("&ETH;&eth;&Eth;"), "\xD0\xF0&Eth;");
    // Encoding leaves "&" and "<" alone, so decoding must leave their entities alone too.
    EXPECT_EQ(DecodeHtmlEntities("&euro;&nbsp;&amp;&lt;&#228;&auml"), "\x80&nbsp;&amp;&lt;&#228;&auml");

    std::string all;
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(DecodeHtmlEntities(EncodeHtmlEntities(one)), one) << b;
        all += one;
    }
    // All bytes in one string also show that neighbours do not combine into an entity.
    EXPECT_EQ(DecodeHtmlEntities(EncodeHtmlEntities(all)), all);

    std::string t = "x&auml;y";
    EXPECT_FALSE(DecodeEntityAt(t, 1, "&auml", '\xE4'));
    // The name is passed without its semicolon, but the replacement removes that as well.
    EXPECT_TRUE(DecodeEntityAt(t, 2, "&auml", '\xE4'));
    EXPECT_EQ(t, "x\xE4y");
}

TEST(KlUtilsTest, PointInRectInclusive)
{
    // Built from two corners, the rectangle has 5 and 6 as its last column and row, so x = 6 is
    // already outside.
    QRect r(QPoint(1, 2), QPoint(5, 6));
    EXPECT_TRUE(PointInRectInclusive(QPoint(1, 2), r));
    EXPECT_TRUE(PointInRectInclusive(QPoint(5, 6), r));
    EXPECT_FALSE(PointInRectInclusive(QPoint(6, 6), r));
    EXPECT_FALSE(PointInRectInclusive(QPoint(3, 1), r));
}
