// Sorting lines: the comparison by its options, and SortLines on a real editor with undo and bookmarks.
#include "app/vy_class.h"
#include "app/print/vy_sort.h"
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/Fonts.h"
#include "tests/support/CaseNames.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct SortCase {
    const char* name;
    std::vector<std::string> lines;
    TLineSortOptions options;
    std::vector<std::string> sorted;
};
// Googletest calls this to show a parameter in its messages; without it the case would appear as a
// dump of bytes.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

// The values are passed on by position, so their order has to match the fields of
// TLineSortOptions: swapping two of the same type there would still compile. The column range
// counts from 1 and matters only when columns is true.
TLineSortOptions Opt(bool descending, bool matchCase, bool columns = false, int from = 1, int to = 1, bool oem = false)
{
    return TLineSortOptions{descending, matchCase, columns, from, to, oem};
}

class CompareSortLinesTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(CompareSortLinesTest, StableSortGivesTheOrder)
{
    const SortCase& c = GetParam();
    std::vector<std::string> lines = c.lines;
    // Only a negative result means "before". Lines that compare equal keep their input order,
    // which several of the cases rely on.
    std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
        return CompareSortLines(a, b, c.options) < 0;
    });
    EXPECT_EQ(lines, c.sorted);
}

// In the column case the keys of "zzcd", "aaab" and "qqab1" are "cd", "ab" and "ab". The trailing
// 1 lies outside columns 3 to 4, so the last two are equal and stay in input order, while "x" and
// "xy" end before column 3 and come first. A range from 4 to 2 leaves nothing to compare, so
// nothing moves.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareSortLinesTest,
    ::testing::Values(
        SortCase{"IgnoringCaseBothAsFirst", {"b", "A", "a"}, Opt(false, false), {"A", "a", "b"}},
        SortCase{"WithCaseLowerFirst", {"b", "A", "a"}, Opt(false, true), {"a", "A", "b"}},
        SortCase{"Descending", {"b", "A", "c"}, Opt(true, false), {"c", "b", "A"}},
        SortCase{"ColumnsThreeToFourShortLinesFirst", {"zzcd", "x", "aaab", "xy", "qqab1"}, Opt(false, false, true, 3, 4),
                 {"x", "xy", "aaab", "qqab1", "zzcd"}},
        SortCase{"StartAfterEndAllEqual", {"c", "a", "b"}, Opt(false, false, true, 4, 2), {"c", "a", "b"}},
        // 0x84 is "ä" in CP850 but a quotation mark in Windows-1252.
        SortCase{"OemUmlautAsItsAnsiLetter", {"b", "\x84", "a"}, Opt(false, false, false, 1, 1, true), {"a", "\x84", "b"}},
        SortCase{"SameBytesAsAnsiArePunctuation", {"b", "\x84", "a"}, Opt(false, false), {"\x84", "a", "b"}}),
    ByCaseName());

std::vector<std::pair<int, int>> BookmarkPlaces(const TCustomTxEdit& edit)
{
    std::vector<std::pair<int, int>> places;
    for (int n = 0; n < 10; ++n) {
        int charPos = 0, line = 0;
        if (edit.FindBookmark(n, charPos, line))
            places.emplace_back(n, line * 1000 + charPos);
    }
    return places;
}

} // namespace

TEST(SortLines, WholeTextIsOneUndoableChangeThatKeepsBookmarks)
{
    TTxEdit edit;
    edit.ReplaceBufferText("pear\r\nApple\r\nfig\r\napple");
    edit.PlaceBookmark(1, 2, 2);
    edit.PlaceBookmark(3, 1, 4);
    const auto bookmarks = BookmarkPlaces(edit);
    SortLines(edit, false, false, false, 1, 1);
    EXPECT_EQ(edit.BufferText(), "Apple\r\napple\r\nfig\r\npear\r\n"); // the last line gains a break
    EXPECT_EQ(BookmarkPlaces(edit), bookmarks);
    EXPECT_TRUE(edit.Modified());
    // One undo must bring back everything, including the missing break at the end. That no further
    // undo is left proves the sort was a single step.
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "pear\r\nApple\r\nfig\r\napple");
    EXPECT_EQ(BookmarkPlaces(edit), bookmarks);
    EXPECT_FALSE(edit.UndoAvailable());
    EXPECT_FALSE(edit.Modified());
    edit.RedoLastChange();
    EXPECT_EQ(edit.BufferText(), "Apple\r\napple\r\nfig\r\npear\r\n");
    // A text that already ends with a break keeps its line count.
    SortLines(edit, true, false, false, 1, 1);
    // Descending order does not turn equal lines round: without regard to case "Apple" and "apple"
    // are the same, so they stay as they were.
    EXPECT_EQ(edit.BufferText(), "pear\r\nfig\r\nApple\r\napple\r\n");
    EXPECT_EQ(BookmarkPlaces(edit), bookmarks);
}

TEST(SortLines, SelectionIsReplacedInOneStepAndOemLinesCompareAsAnsi)
{
    TTxEdit edit;
    TFont font = edit.Font();
    // The charset of the font marks the text as OEM, so 0x84 is compared as "ä" and lands between
    // "a" and "b". As an ANSI character it would come before both.
    font.SetCharset(OEM_CHARSET);
    edit.SetFont(font);
    edit.ReplaceBufferText("top\r\nb\r\n\x84\r\na\r\nend");
    edit.SetCaretAndSelection(BufferCoord(1, 5), BufferCoord(1, 2), BufferCoord(1, 5));
    SortLines(edit, false, false, false, 1, 1);
    EXPECT_EQ(edit.BufferText(), "top\r\na\r\n\x84\r\nb\r\nend");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "top\r\nb\r\n\x84\r\na\r\nend");
    // A selection that does not end at a line start gains one break.
    edit.SetCaretAndSelection(BufferCoord(2, 5), BufferCoord(1, 4), BufferCoord(2, 5));
    // The selection holds "a", a break and the "e" of "end". The two pieces are already in order,
    // but each is written back with a break, which parts "e" from "nd".
    SortLines(edit, false, false, false, 1, 1);
    EXPECT_EQ(edit.BufferText(), "top\r\nb\r\n\x84\r\na\r\ne\r\nnd");
}

TEST(LineSortDialog, StartsFromTheValuesAndReturnsTheChoice)
{
    TwLineSort dialog;
    bool descending = false, matchCase = true, columns = false;
    int from = 7, to = 9;
    // The hook is global and takes the place of the user while the dialog runs. It is cleared
    // after Execute so that a later dialog does not meet it.
    KvModalHook = [](QDialog& d) {
        auto& sort = static_cast<TwLineSort&>(d);
        EXPECT_TRUE(sort.rbAscending->isChecked());
        EXPECT_TRUE(sort.cbMatchCase->isChecked());
        EXPECT_FALSE(sort.edStartCol->isEnabled()); // only with the column check box
        // The passed start column is 7, but with the column option off the field shows 1.
        EXPECT_EQ(sort.edStartCol->value(), 1);
        sort.cbColumn->setChecked(true);
        EXPECT_TRUE(sort.edStartCol->isEnabled());
        sort.rbDescending->setChecked(true);
        sort.edStartCol->setValue(3);
        sort.edEndCol->setValue(2000); // held to 1024
        return 1;
    };
    EXPECT_TRUE(dialog.Execute(descending, matchCase, columns, from, to));
    KvModalHook = nullptr;
    EXPECT_TRUE(descending);
    EXPECT_TRUE(columns);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 1024);
}
