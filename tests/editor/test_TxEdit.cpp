// The editor control: defaults and clamps, the paint lock and status reports, line-list reactions.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxTextDrawer.h"
#include "tests/support/RecordingCanvas.h"
#include <QFontDatabase>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Drives a real, shown editor control through its setters and compares the state and the status
// reports that come back. The fixture installs a status handler that appends each set of change
// bits to a shared list, so a test clears that list just before the step it measures. Setup itself
// changes the font and size, which is why tests of untouched or handlerless controls build their
// own. Undo and redo lists are filled directly, without typing.
struct Edit : ::testing::Test {
    TTxEdit edit;
    std::vector<TTxStatusChanges> reports;
    void SetUp() override
    {
        TFont f;
        f.SetName(TestFontFamily().toStdString());
        f.SetSize(10);
        edit.SetFont(f);
        edit.resize(400, 300);
        edit.show();
        edit.OnStatusChange = [this](TObject*, TTxStatusChanges c) { reports.push_back(c); };
    }
};

TEST_F(Edit, DefaultsMatchTheStoredForm)
{
    // A second control is used because setup has already given the fixture's one a font, a size
    // and a handler.
    TTxEdit fresh;
    // The whole option set is compared as one number, so an option that changes its default or its
    // bit position fails here.
    EXPECT_EQ(fresh.Options().ToBits(), 0x26C0192u);
    EXPECT_EQ(fresh.TabWidth(), 8);
    EXPECT_EQ(fresh.MaxScrollWidth(), 1024);
    EXPECT_EQ(fresh.MaxUndo(), 1024);
    EXPECT_EQ(fresh.RightEdge(), 80);
    EXPECT_EQ(fresh.RightEdgeColor(), clSilver);
    EXPECT_EQ(fresh.ActiveLineColor(), clNone);
    EXPECT_TRUE(fresh.InsertMode());
    EXPECT_TRUE(fresh.WantReturns());
    EXPECT_FALSE(fresh.WantTabs());
    EXPECT_EQ(fresh.InsertCaret(), ctVerticalLine);
    EXPECT_EQ(fresh.OverwriteCaret(), ctBlock);
    EXPECT_EQ(fresh.ScrollBars(), ssBoth);
    EXPECT_EQ(fresh.CaretPosition(), BufferCoord(1, 1));
    EXPECT_GT(fresh.Keystrokes()->Count(), 0);
    EXPECT_GT(fresh.CharWidth(), 0);
    EXPECT_GT(fresh.LineHeight(), 0);
}

TEST_F(Edit, ClampsOutOfRangeValues)
{
    struct Case { int tab, tabWant, msw, mswWant; };
    // Tab width 0 rises to 1 and 1000 falls to 256; the largest int, 2147483647, ends one lower as
    // a scroll width. The last case, 4 and 80, passes through unchanged.
    for (const Case& c : {Case{0, 1, 0, 1}, Case{1000, 256, 2147483647, 2147483646}, Case{4, 4, 80, 80}}) {
        edit.SetTabWidth(c.tab);
        EXPECT_EQ(edit.TabWidth(), c.tabWant);
        // The line list keeps a tab width of its own, which must follow the clamped value and not
        // the requested one.
        EXPECT_EQ(edit.Lines()->TabWidth(), c.tabWant);
        edit.SetMaxScrollWidth(c.msw);
        EXPECT_EQ(edit.MaxScrollWidth(), c.mswWant);
    }
    // A negative limit is ignored: the 1024 from before stays.
    edit.SetMaxUndo(-5);
    EXPECT_EQ(edit.MaxUndo(), 1024);
    // Both lists get an entry first, so that the counts of 0 below show that a limit of 0 drops
    // what is already stored.
    edit.UndoList()->AddChange(urInsert, BufferCoord(1, 1), smNormal, "", BufferCoord(2, 1));
    edit.RedoList()->AddChange(urInsert, BufferCoord(1, 1), smNormal, "", BufferCoord(2, 1));
    edit.SetMaxUndo(0);
    EXPECT_EQ(edit.MaxUndo(), 0);
    EXPECT_EQ(edit.UndoList()->ItemCount(), 0);
    EXPECT_EQ(edit.RedoList()->ItemCount(), 0);
}

TEST_F(Edit, StatusChangesUnderThePaintLockAreReportedOnceWithEveryBit)
{
    edit.Lines()->SetText("one\r\ntwo\r\nthree");
    reports.clear();
    edit.IncPaintLock();
    // The lock counts its callers: the first release goes from 2 to 1 and must stay silent, the
    // second reaches 0 and sends the collected bits.
    edit.IncPaintLock();
    edit.PutCaret(BufferCoord(3, 2));
    edit.SetInsertMode(false);
    edit.SetReadOnly(true);
    edit.DecPaintLock();
    EXPECT_TRUE(reports.empty());
    edit.DecPaintLock();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (TTxStatusChanges{stcCaretColumn, stcCaretLine, stcInsertMode, stcReadOnly}));
    EXPECT_TRUE(edit.PendingStatusChanges().Empty());

    // Unlocked, each change is reported at once.
    reports.clear();
    edit.SetReadOnly(false);
    // Setting the value it already has adds no report, so the count stays at 1.
    edit.SetReadOnly(false);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], TTxStatusChanges{stcReadOnly});
}

TEST_F(Edit, ChangesWaitForALateStatusHandler)
{
    TTxEdit other;
    // No handler is set yet, so this bit stays pending and arrives together with the next change.
    other.SetInsertMode(false);
    std::vector<TTxStatusChanges> got;
    other.OnStatusChange = [&](TObject*, TTxStatusChanges c) { got.push_back(c); };
    other.SetReadOnly(true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (TTxStatusChanges{stcInsertMode, stcReadOnly}));
}

TEST_F(Edit, ClearingReportsAllAndEmptiesHistory)
{
    edit.Lines()->SetText("abc\r\ndef");
    edit.PutCaret(BufferCoord(2, 2));
    edit.UndoList()->AddChange(urInsert, BufferCoord(1, 1), smNormal, "", BufferCoord(2, 1));
    edit.RedoList()->AddChange(urInsert, BufferCoord(1, 1), smNormal, "", BufferCoord(2, 1));
    edit.PlaceBookmark(1, 1, 2);
    reports.clear();
    edit.ClearBufferAndHistory();
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(1, 1));
    EXPECT_EQ(edit.LineCount(), 0);
    EXPECT_EQ(edit.UndoList()->ItemCount(), 0);
    EXPECT_EQ(edit.RedoList()->ItemCount(), 0);
    EXPECT_FALSE(edit.IsBookmarkSet(1));
    EXPECT_EQ(edit.Marks()->Count(), 0);
    EXPECT_FALSE(edit.Modified());
    // Clearing may send several reports; only the last one has to carry the bit for everything.
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.back().Contains(stcAll));
}

} // namespace
