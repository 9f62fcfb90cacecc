// Bookmarks of the editor control and how marks follow line changes.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Places, moves and removes numbered bookmarks in a text of 1000 lines and watches both the marks
// and the events they raise. The two handlers write the event kind and the mark's line into one
// shared list, so the order of events can be compared as well as their number. Some tests swap a
// handler for one that changes the mark reference it is given, which shows who owns the mark
// afterwards. The line-shift test calls the editor's mark functions directly and leaves the text
// alone.
struct Bookmarks : ::testing::Test {
    TTxEdit edit;
    std::vector<std::string> events;
    void SetUp() override
    {
        edit.resize(400, 300);
        edit.show();
        std::string text;
        for (int i = 1; i <= 1000; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        edit.Lines()->SetText(text);
        edit.OnPlaceBookmark = [this](TObject*, TTxEditMark*& m) {
            events.push_back("place " + std::to_string(m->Line()));
        };
        edit.OnClearBookmark = [this](TObject*, TTxEditMark*& m) {
            events.push_back("clear " + std::to_string(m->Line()));
        };
    }
    int LineOf(int n) const
    {
        // Gives -1 for a bookmark that is not set, which no real line can equal.
        int c = 0, l = 0;
        return edit.FindBookmark(n, c, l) ? l : -1;
    }
};

TEST_F(Bookmarks, PlacingAgainMovesTheBookmarkWithOneClearAndOnePlace)
{
    edit.PlaceBookmark(3, 1, 5);
    events.clear();
    edit.PlaceBookmark(3, 2, 10);
    // The new mark is announced before the old one is cleared. That order lets a place handler
    // refuse the new mark while the old one still stands.
    EXPECT_EQ(events, (std::vector<std::string>{"place 10", "clear 5"}));
    EXPECT_EQ(LineOf(3), 10);
    EXPECT_EQ(edit.Marks()->Count(), 1);
    const TTxEditMark* m = edit.Bookmark(3);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ImageIndex(), 3);
    EXPECT_TRUE(m->Visible());
    EXPECT_TRUE(m->InternalImage());
}

TEST_F(Bookmarks, InvalidRequestsAreIgnored)
{
    edit.PlaceBookmark(10, 1, 5);
    edit.PlaceBookmark(-1, 1, 5);
    edit.PlaceBookmark(2, 1, 0);
    edit.PlaceBookmark(2, 1, 1002);
    edit.RemoveBookmark(4);
    edit.JumpToBookmark(4);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(edit.Marks()->Count(), 0);
}

TEST_F(Bookmarks, APlaceHandlerCanCancelOrReplaceTheMark)
{
    edit.PlaceBookmark(3, 1, 5);
    edit.OnPlaceBookmark = [](TObject*, TTxEditMark*& m) { m = nullptr; };
    edit.PlaceBookmark(3, 1, 10);
    EXPECT_EQ(LineOf(3), 5); // the old one stays

    // A replacement becomes the editor's; the mark it made is freed (the sanitizer sees leaks).
    TTxEditMark* replacement = nullptr;
    edit.OnPlaceBookmark = [&](TObject*, TTxEditMark*& m) {
        replacement = new TTxEditMark;
        replacement->SetLine(m->Line() + 1);
        // The number has to be copied over, because the editor looks the mark up by it; the line
        // moves from 20 to 21 to tell the two marks apart.
        replacement->SetBookmarkNumber(m->BookmarkNumber());
        m = replacement;
    };
    edit.PlaceBookmark(3, 1, 20);
    EXPECT_EQ(edit.Bookmark(3), replacement);
    EXPECT_EQ(LineOf(3), 21);
    EXPECT_EQ(edit.Marks()->Count(), 1);
}

TEST_F(Bookmarks, AClearHandlerThatDropsTheReferenceStillRemovesTheMark)
{
    edit.PlaceBookmark(1, 1, 5);
    // The handler only clears its reference. The editor must still take its own mark out of the
    // list.
    edit.OnClearBookmark = [](TObject*, TTxEditMark*& m) { m = nullptr; };
    edit.RemoveBookmark(1);
    EXPECT_FALSE(edit.IsBookmarkSet(1));
    EXPECT_EQ(edit.Marks()->Count(), 0);
    edit.PlaceBookmark(1, 1, 5);
    edit.OnClearBookmark = [](TObject*, TTxEditMark*& m) { m = new TTxEditMark; };
    edit.RemoveBookmark(1); // the handed-in mark is freed too
    EXPECT_EQ(edit.Marks()->Count(), 0);
}

TEST_F(Bookmarks, MarksFollowInsertedAndDeletedLines)
{
    for (int line : {4, 5, 6, 7, 8, 9})
        edit.PlaceBookmark(line, 1, line);
    edit.MarksLinesDeleted(5, 3); // lines 5 to 7 went away
    EXPECT_EQ((std::vector<int>{LineOf(4), LineOf(5), LineOf(6), LineOf(7), LineOf(8), LineOf(9)}),
              (std::vector<int>{4, 5, 5, 5, 5, 6}));
    edit.MarksLinesInserted(5, 2);
    // A mark on the insertion line itself moves down too: 5 becomes 7 and 6 becomes 8.
    EXPECT_EQ((std::vector<int>{LineOf(4), LineOf(5), LineOf(9)}), (std::vector<int>{4, 7, 8}));
}

TEST_F(Bookmarks, JumpingCentresTheLineAndCollapsesTheSelection)
{
    edit.PlaceBookmark(2, 3, 400);
    // Starts with a selection, so that the jump has something to collapse.
    edit.SetCaretAndSelection(BufferCoord(1, 2), BufferCoord(1, 1), BufferCoord(1, 2));
    edit.JumpToBookmark(2);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(3, 400));
    EXPECT_FALSE(edit.HasSelection());
    ASSERT_GT(edit.LinesInWindow(), 1);
    // The whole-number division puts the line in the middle: with 21 lines in the window the top
    // row is 400 - 10 = 390.
    EXPECT_EQ(edit.TopRow(), 400 - (edit.LinesInWindow() - 1) / 2);
    edit.GoToLineCentered(900);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(1, 900));
    EXPECT_EQ(edit.TopRow(), 900 - (edit.LinesInWindow() - 1) / 2);
}

TEST_F(Bookmarks, ClearingTheTextDropsEveryBookmarkSilently)
{
    edit.PlaceBookmark(0, 1, 1);
    edit.PlaceBookmark(9, 1, 9);
    events.clear();
    edit.ClearBufferAndHistory();
    EXPECT_TRUE(events.empty());
    for (int n = 0; n <= 9; ++n)
        EXPECT_EQ(edit.Bookmark(n), nullptr);
}

} // namespace
