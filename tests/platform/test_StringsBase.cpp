/*
 * Checks a string list from outside: when its change callbacks fire, how it splits and joins text
 * at line breaks, and how it quotes and parses comma text. One test logs the callbacks as
 * characters; the others compare contents, so empty items and embedded NULs count.
 */
#include "platform/Strings.h"
#include <gtest/gtest.h>

namespace {
struct Recorder {
    std::string log;
    void Attach(TStringList& l)
    {
        l.OnChanging = [this](TObject*) { log += "<"; };
        l.OnChange = [this](TObject*) { log += ">"; };
    }
};
} // namespace

TEST(StringsBaseTest, UpdatesNestAndNotifyOnlyAtTheOutermostPair)
{
    TStringList l;
    Recorder r;
    r.Attach(l);
    l.Add("a");
    EXPECT_EQ(r.log, "<>");

    r.log.clear();
    l.BeginUpdate();
    l.BeginUpdate();
    l.Add("b");
    l.Delete(0);
    l.EndUpdate();
    EXPECT_EQ(l.UpdateCount(), 1);
    // The inner EndUpdate only lowers the count from 2 to 1, so the closing mark is held back
    // although both changes are made.
    EXPECT_EQ(r.log, "<");
    l.EndUpdate();
    EXPECT_EQ(r.log, "<>");
    l.EndUpdate(); // unbalanced: ignored, the count stays at 0
    EXPECT_EQ(l.UpdateCount(), 0);
    EXPECT_EQ(r.log, "<>");

    // Operations made of several changes report once.
    r.log.clear();
    l.SetText("x\r\ny\r\nz");
    l.Exchange(0, 2);
    l.SetCommaText("p,q");
    EXPECT_EQ(r.log, "<><><>");
}

TEST(StringsBaseTest, SetTextSplitsAtEveryLineBreak)
{
    using Lines = std::vector<std::string>;
    // A \r\n pair is one break, so "a\r\r\nb" holds a lone \r and then a pair, which gives an
    // empty middle item. A break at the end closes a line without opening another.
    struct { std::string text; Lines lines; } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\n\n", {"", ""}},
        {"\r\n", {""}},
        {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    TStringList l;
    for (const auto& c : cases) {
        l.SetText(c.text);
        EXPECT_EQ(l.ToVector(), c.lines) << c.text;
    }
}

TEST(StringsBaseTest, TextRoundTrips)
{
    for (const TStringList& l : {TStringList{"a", ""}, TStringList{""}, TStringList{}, TStringList{"", "", "x"},
                                 TStringList{std::string("n\0ul", 4)}}) {
        TStringList back;
        back.SetText(l.Text());
        EXPECT_EQ(back.ToVector(), l.ToVector()) << l.Text();
    }
    // The last item gets a break too; that keeps a list of one empty item apart from an empty
    // list.
    EXPECT_EQ((TStringList{"a", ""}).Text(), "a\r\n\r\n");
}

TEST(StringsBaseTest, CommaText)
{
    TStringList l{"plain", "a b", "c,d", "say \"hi\"", "", "tab\there", "line\nbreak"};
    EXPECT_EQ(l.CommaText(), "plain,\"a b\",\"c,d\",\"say \"\"hi\"\"\",\"\",\"tab\there\",\"line\nbreak\"");
    TStringList back;
    back.SetCommaText(l.CommaText());
    EXPECT_EQ(back.ToVector(), l.ToVector());

    using Items = std::vector<std::string>;
    // Blanks beside a comma belong to it, a blank alone separates, and a comma at the end adds an
    // empty item.
    struct { const char* text; Items items; } cases[] = {
        {"", {}},
        {"a, b ,c", {"a", "b", "c"}},
        {"a b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"\"x,y\" z", {"x,y", "z"}},
    };
    for (const auto& c : cases) {
        back.SetCommaText(c.text);
        EXPECT_EQ(back.ToVector(), c.items) << c.text;
    }
}
