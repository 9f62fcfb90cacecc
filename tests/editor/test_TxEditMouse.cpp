// The editor under the mouse: caret placement, selection, the drag threshold, double clicks,
// gutter clicks, the drag-scroll timer and the popup menu, all through synthesized events.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <QApplication>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives a real editor widget with synthesized Qt events and checks the caret, selection, state
// flags, timer and pointer that result. The press, move, release and click helpers all go through
// one sender that delivers to the viewport synchronously, so a test can check the state right
// after each call. Positions come from buffer coordinates converted to pixels under the current
// scroll position, and must be computed again after scrolling. A gesture has to keep the order
// press, move, release, since the editor carries state such as capture and drag waiting between
// them.
void Send(TCustomTxEdit& edit, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
          Qt::KeyboardModifiers mods)
{
    QMouseEvent e(type, QPointF(p), edit.viewport()->mapToGlobal(QPointF(p)), button, held, mods);
    QApplication::sendEvent(edit.viewport(), &e);
}

void Press(TCustomTxEdit& edit, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton)
{
    // During a press the held set already contains the button that caused it.
    Send(edit, QEvent::MouseButtonPress, p, button, button, mods);
}

void Move(TCustomTxEdit& edit, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // A move has no causing button, and the left button is reported as held even when no press
    // came before.
    Send(edit, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
}

void Release(TCustomTxEdit& edit, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton)
{
    // The released button is no longer in the held set, which is why it is empty here.
    Send(edit, QEvent::MouseButtonRelease, p, button, Qt::NoButton, mods);
}

void Click(TCustomTxEdit& edit, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton)
{
    Press(edit, p, mods, button);
    Release(edit, p, mods, button);
}

// Counts the drags the mouse would start instead of running one.
class TDragCountingEdit : public TTxEdit {
public:
    int dragStarts = 0;

protected:
    // Does not call the base method, so no drag loop runs inside the test; the count alone shows
    // that the threshold was passed.
    void DragThresholdPassed() override { ++dragStarts; }
};

class EditMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowWithTestFont(edit);
        std::string text;
        // A hundred lines leave room to scroll. In each, alpha takes characters 1-5, beta 7-10 and
        // gamma 12-16, and the positions in the tests rely on this.
        for (int i = 1; i <= 100; ++i)
            text += "alpha beta gamma " + std::to_string(i) + "\r\n";
        edit.Lines()->SetText(text);
    }

    // A point inside the cell of the character at (charPos, line), nearer its left edge.
    QPoint At(int charPos, int line) const
    {
        // One pixel right of the cell's left edge keeps the caret from rounding to the next
        // character; half a line height down keeps the point well inside the row.
        return edit.ViewCoordToPixels(edit.BufferToView(BufferCoord(charPos, line))) +
               QPoint(1, edit.LineHeight() / 2);
    }

    TDragCountingEdit edit;
};

TEST_F(EditMouse, ClickPlacesCaretShiftExtendsAltSetsColumnMode)
{
    Click(edit, At(7, 3));
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(7, 3));
    EXPECT_FALSE(edit.HasSelection());

    // The caret left by the previous click becomes the fixed end of the selection, and only the
    // other end moves.
    Click(edit, At(3, 5), Qt::ShiftModifier);
    EXPECT_EQ(edit.SelectionStart(), BufferCoord(7, 3));
    EXPECT_EQ(edit.SelectionEnd(), BufferCoord(3, 5));
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(3, 5));

    edit.SetOptions(edit.Options() + TTxEditorOptions{eoAltSetsColumnMode});
    Click(edit, At(2, 2), Qt::AltModifier);
    EXPECT_EQ(edit.SelectionMode(), smColumn);
    Click(edit, At(4, 4));
    EXPECT_EQ(edit.SelectionMode(), smNormal) << "a click without Alt goes back";
}

TEST_F(EditMouse, DraggingSelectsAndEventsComeFirst)
{
    std::vector<std::string> seen;
    edit.OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int, int) {
        seen.push_back("down " + std::to_string(b) + (s.Contains(ssShift) ? " shift" : "") + " caret " +
                       std::to_string(edit.CaretChar()));
    };
    // Logs a move only while the left button is held, so a plain hover would leave no entry.
    edit.OnMouseMove = [&](TObject*, TShiftState s, int, int) {
        if (s.Contains(ssLeft))
            seen.push_back("move");
    };
    edit.OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) { seen.push_back("up " + std::to_string(b)); };
    Press(edit, At(1, 2));
    EXPECT_TRUE(edit.MouseCaptured());
    Move(edit, At(6, 4));
    Release(edit, At(6, 4));
    EXPECT_FALSE(edit.MouseCaptured());
    EXPECT_EQ(edit.SelectionStart(), BufferCoord(1, 2));
    EXPECT_EQ(edit.SelectionEnd(), BufferCoord(6, 4));
    EXPECT_EQ(seen, (std::vector<std::string>{"down 0 caret 1", "move", "up 0"}));
}

TEST_F(EditMouse, PressInSelectionWaitsForDrag)
{
    // Released where it was pressed: a click, the selection goes.
    edit.SetCaretAndSelection(BufferCoord(11, 2), BufferCoord(1, 2), BufferCoord(11, 2));
    Press(edit, At(4, 2));
    EXPECT_TRUE(edit.StateFlags().Contains(esWaitForDrag));
    EXPECT_EQ(edit.SelectionStart(), BufferCoord(1, 2)) << "the selection stays until the release";
    // The caret moves to the pressed character only now, since the press could still have become a
    // drag.
    Release(edit, At(4, 2));
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(4, 2));
    EXPECT_FALSE(edit.StateFlags().Contains(esWaitForDrag));

    // Moved past the threshold: a drag, the selection stays.
    edit.SetCaretAndSelection(BufferCoord(11, 2), BufferCoord(1, 2), BufferCoord(11, 2));
    const QPoint p = At(4, 2);
    Press(edit, p);
    const int d = QApplication::startDragDistance();
    // The distance is measured per axis: d in both directions adds up to 2d but exceeds d in
    // neither, so no drag starts. One more pixel on a single axis is enough.
    Move(edit, p + QPoint(d, -d));
    EXPECT_TRUE(edit.StateFlags().Contains(esWaitForDrag)) << "not beyond the threshold yet";
    EXPECT_EQ(edit.dragStarts, 0);
    Move(edit, p + QPoint(d + 1, 0));
    EXPECT_FALSE(edit.StateFlags().Contains(esWaitForDrag));
    EXPECT_EQ(edit.dragStarts, 1);
    Move(edit, p + QPoint(d + 9, 0));
    EXPECT_EQ(edit.dragStarts, 1) << "one drag per press";
    Release(edit, p + QPoint(d + 1, 0));
    EXPECT_EQ(edit.SelectionStart(), BufferCoord(1, 2));
    EXPECT_EQ(edit.SelectionEnd(), BufferCoord(11, 2));

    // Without drag and drop a press in the selection starts a new one.
    edit.SetOptions(edit.Options() - TTxEditorOptions{eoDragDropEditing});
    edit.SetCaretAndSelection(BufferCoord(11, 2), BufferCoord(1, 2), BufferCoord(11, 2));
    Press(edit, At(4, 2));
    EXPECT_FALSE(edit.StateFlags().Contains(esWaitForDrag));
    EXPECT_FALSE(edit.HasSelection());
    Release(edit, At(4, 2));
}

TEST_F(EditMouse, DoubleClickSelectsWord)
{
    int dbl = 0;
    edit.OnDblClick = [&](TObject*) { ++dbl; };
    const QPoint p = At(8, 3);
    Press(edit, p);
    Release(edit, p);
    // Qt sends the double-click event in place of the second press, so the order is press,
    // release, double click, release. The flag set here lasts until that last release.
    Send(edit, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(edit.StateFlags().Contains(esDblClicked));
    Release(edit, p);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(edit.SelectedText(), "beta");
    EXPECT_FALSE(edit.StateFlags().Contains(esDblClicked));
}

TEST_F(EditMouse, RightButtonMovesCaretOnlyWhenAsked)
{
    edit.SetCaretAndSelection(BufferCoord(6, 2), BufferCoord(1, 2), BufferCoord(6, 2));
    Click(edit, At(3, 5), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(6, 2));
    EXPECT_TRUE(edit.HasSelection());

    edit.SetOptions(edit.Options() + TTxEditorOptions{eoRightMouseMovesCursor});
    Click(edit, At(3, 2), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(edit.HasSelection()) << "inside the selection nothing changes";
    Click(edit, At(3, 5), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(3, 5));
    EXPECT_FALSE(edit.HasSelection());

    // The middle button collapses the selection where the caret already is.
    edit.SetCaretAndSelection(BufferCoord(6, 2), BufferCoord(1, 2), BufferCoord(6, 2));
    Click(edit, At(3, 7), Qt::NoModifier, Qt::MiddleButton);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(6, 2));
    EXPECT_FALSE(edit.HasSelection());
}

TEST(EditMouseFocus, LeftAndMiddleClicksTakeTheFocusRightDoesNot)
{
    QWidget window;
    window.resize(600, 300);
    TTxEdit a(&window);
    TTxEdit b(&window);
    b.move(300, 0);
    window.show();
    // Keyboard focus needs an active window, and the pending events must be processed before the
    // focus can be checked.
    QApplication::setActiveWindow(&window);
    a.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(a.hasFocus());
    // Ten pixels beyond the gutter, so the clicks land in the text and not in the gutter handling.
    const QPoint p(b.GutterWidth() + 10, 5);
    Click(b, p, Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(a.hasFocus()) << "a right click leaves the focus alone";
    Click(b, p, Qt::NoModifier, Qt::MiddleButton);
    EXPECT_TRUE(b.hasFocus());
    // Gives the focus back first; otherwise the left click would find b already focused and prove
    // nothing.
    a.setFocus();
    Click(b, p);
    EXPECT_TRUE(b.hasFocus());
}

TEST_F(EditMouse, GutterClicks)
{
    ASSERT_GT(edit.GutterWidth(), 4);
    edit.PlaceBookmark(1, 1, 4);
    struct Hit {
        TMouseButton button;
        int line;
        bool mark;
    };
    std::vector<Hit> hits;
    edit.OnGutterClick = [&](TObject*, TMouseButton b, int, int, int line, TTxEditMark* m) {
        hits.push_back({b, line, m != nullptr});
    };
    // Only the height is taken from the text position; x = 1 then puts the point in the gutter, at
    // least 5 pixels wide by the check above.
    const int y4 = At(1, 4).y();
    Press(edit, QPoint(1, y4));
    EXPECT_TRUE(hits.empty()) << "the left button fires on the release";
    Release(edit, QPoint(1, y4));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].line, 4);
    EXPECT_TRUE(hits[0].mark);

    Press(edit, QPoint(1, At(1, 6).y()), Qt::NoModifier, Qt::RightButton);
    Release(edit, QPoint(1, At(1, 6).y()), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(hits.size(), 1u) << "the right button does nothing unless it moves the caret";
    edit.SetOptions(edit.Options() + TTxEditorOptions{eoRightMouseMovesCursor});
    Press(edit, QPoint(1, At(1, 6).y()), Qt::NoModifier, Qt::RightButton);
    ASSERT_EQ(hits.size(), 2u) << "the right button fires on the press";
    EXPECT_EQ(hits[1].button, mbRight);
    EXPECT_EQ(hits[1].line, 6);
    EXPECT_FALSE(hits[1].mark);
    Release(edit, QPoint(1, At(1, 6).y()), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(hits.size(), 2u);

    // A left gutter click needs both ends in the gutter. The count stays at 2 although the press
    // was on the marked line.
    Press(edit, QPoint(1, y4));
    Release(edit, At(5, 4));
    EXPECT_EQ(hits.size(), 2u) << "released outside the gutter: no click";
}

TEST_F(EditMouse, HoldingBelowTheWindowScrollsPerTick)
{
    const int rows = edit.LinesInWindow();
    Press(edit, At(3, 2));
    // Just under the last full row, so the pointer is one row out and the delta is (0, 1).
    const QPoint below(At(3, 2).x(), rows * edit.LineHeight() + 1);
    Move(edit, below);
    ASSERT_TRUE(edit.ScrollTimer()->isActive());
    EXPECT_EQ(edit.ScrollTimer()->interval(), 100);
    EXPECT_EQ(edit.ScrollDelta(), QPoint(0, 1));
    EXPECT_EQ(edit.TopRow(), 1) << "the move alone does not scroll";
    // Calls the tick directly instead of waiting for the 100 ms timer, which keeps the number of
    // scroll steps exact.
    edit.ScrollTimerTick();
    EXPECT_EQ(edit.TopRow(), 2);
    // The caret follows to the last visible row, top + rows - 1. With the top at 2 that is rows +
    // 1.
    EXPECT_EQ(edit.CaretLine(), rows + 1);
    EXPECT_EQ(edit.SelectionStart(), BufferCoord(3, 2));
    EXPECT_EQ(edit.SelectionEnd().LineNo, rows + 1);
    edit.ScrollTimerTick();
    EXPECT_EQ(edit.TopRow(), 3);

    Move(edit, below, Qt::ShiftModifier);
    edit.ScrollTimerTick();
    EXPECT_EQ(edit.TopRow(), 3 + rows) << "a window height with Shift";
    EXPECT_EQ(edit.SelectionEnd().LineNo, 3 + 2 * rows - 1);

    // The top row is now 3 + rows, so this line is the second visible one and the point is inside
    // the text again.
    Move(edit, At(3, 3 + rows + 1));
    EXPECT_FALSE(edit.ScrollTimer()->isActive()) << "back inside the text the timer stops";
    Move(edit, below);
    Release(edit, below);
    EXPECT_FALSE(edit.ScrollTimer()->isActive());
    // After the release the same outside point must neither start the timer nor scroll.
    const int top = edit.TopRow();
    edit.UpdateScrollDelta(below.x(), below.y());
    EXPECT_FALSE(edit.ScrollTimer()->isActive()) << "only while the mouse is held";
    EXPECT_EQ(edit.TopRow(), top);
}

TEST_F(EditMouse, ScrollDeltaCountsCellsOutsideTheText)
{
    // The delta is only followed while the mouse is held, so this press stays down until the end
    // of the test.
    Press(edit, At(3, 2));
    const int cw = edit.CharWidth();
    const int lh = edit.LineHeight();
    const int left = edit.GutterWidth();
    const int right = left + edit.CharsInWindow() * cw;
    const int bottom = edit.LinesInWindow() * lh;
    const int mid = bottom / 2;
    // Zero means inside the text; outside it the delta grows by one per cell or line. The right
    // and bottom edges are exclusive: right - 1 gives 0, right gives 1 and right + cw gives 2. The
    // timer runs exactly when one part is not zero.
    struct Case {
        int x, y;
        QPoint delta;
    } cases[] = {
        {left + 5, mid, {0, 0}},           {left - 1, mid, {-1, 0}},     {left - cw - 1, mid, {-2, 0}},
        {right - 1, mid, {0, 0}},          {right, mid, {1, 0}},          {right + cw, mid, {2, 0}},
        {left + 5, -1, {0, -1}},           {left + 5, bottom, {0, 1}},    {left + 5, bottom + lh, {0, 2}},
        {left - 1, bottom, {-1, 1}},
    };
    for (const auto& c : cases) {
        edit.UpdateScrollDelta(c.x, c.y);
        EXPECT_EQ(edit.ScrollDelta(), c.delta) << c.x << "," << c.y;
        EXPECT_EQ(edit.ScrollTimer()->isActive(), c.delta != QPoint()) << c.x << "," << c.y;
    }
    // Without a border the text rectangle loses two pixels on each side.
    edit.SetBorderStyle(bsNone);
    const int leftNow = edit.GutterWidth();
    // One pixel inside the old edge on both axes now counts as outside, because the rectangle
    // begins two pixels in.
    edit.UpdateScrollDelta(leftNow + 1, 1);
    EXPECT_EQ(edit.ScrollDelta(), QPoint(-1, -1));
    Release(edit, At(3, 2));
}

TEST_F(EditMouse, PopupMenuOpensOnTheRelease)
{
    QMenu menu;
    menu.addAction("Kopieren");
    edit.SetPopupMenu(&menu);
    const QPoint p = At(3, 3);
    Press(edit, p, Qt::NoModifier, Qt::RightButton);
    // Platforms differ in whether they send this event on the press or on the release. The editor
    // ignores the mouse variant and opens the menu from its own release handling.
    QContextMenuEvent onPress(QContextMenuEvent::Mouse, p, edit.viewport()->mapToGlobal(p));
    QApplication::sendEvent(edit.viewport(), &onPress);
    EXPECT_FALSE(menu.isVisible()) << "not on the press";
    // The call returns with the menu still showing, so opening it does not block. It is hidden
    // again before the next check, which must start without a visible menu.
    Release(edit, p, Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();

    Click(edit, p, Qt::ShiftModifier, Qt::RightButton);
    EXPECT_FALSE(menu.isVisible()) << "only a plain right release";

    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, p, edit.viewport()->mapToGlobal(p));
    QApplication::sendEvent(edit.viewport(), &byKey);
    EXPECT_TRUE(menu.isVisible()) << "the menu key still opens it";
    menu.hide();
}

TEST(EditKeys, AltBackspaceUndoes)
{
    TTxEdit edit;
    ShowWithTestFont(edit);
    edit.Lines()->SetText("abc");
    // Character 4 is just behind "abc", so the typed d is appended and leaves one edit to undo.
    edit.SetCaretPosition(BufferCoord(4, 1));
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
    // Keys go to the editor itself, whereas the mouse helpers address its viewport.
    QApplication::sendEvent(&edit, &typed);
    ASSERT_EQ(edit.LineText(1), "abcd");
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier);
    QApplication::sendEvent(&edit, &undo);
    EXPECT_EQ(edit.LineText(1), "abc") << "undone, not a character deleted";
}

} // namespace

namespace {

TEST_F(EditMouse, PointerArrowOverADraggableSelectionHandlersAfterTheEventNoneOverTheGutter)
{
    edit.SetCaretAndSelection(BufferCoord(11, 2), BufferCoord(7, 2), BufferCoord(11, 2)); // "beta"
    std::string log;
    // Logs the pointer as it arrives, before changing it, so the log shows both the order of the
    // calls and what each one was handed.
    edit.OnMouseCursor = [&](TObject*, const TBufferCoord& p, TCursor& c) {
        log += "event:" + std::to_string(c) + " ";
        if (p.LineNo == 4)
            c = crSizeAll;
    };
    edit.RegisterMouseCursorHandler({this, 1}, [&](TObject*, const TBufferCoord& p, TCursor& c) {
        log += "chain:" + std::to_string(c) + " ";
        if (p.LineNo == 5)
            c = crHandPoint;
    });
    struct {
        const char* name;
        QPoint at;
        Qt::CursorShape want;
        const char* wantLog;
    } const cases[] = {
        {"over the selection", At(8, 2), Qt::ArrowCursor, "event:-2 chain:-2 "},
        {"beside it", At(3, 2), Qt::IBeamCursor, "event:-4 chain:-4 "},
        {"the event's choice reaches the chain", At(3, 4), Qt::SizeAllCursor, "event:-4 chain:-22 "},
        {"the chain has the last word", At(3, 5), Qt::PointingHandCursor, "event:-4 chain:-4 "},
        {"over the gutter", QPoint(1, At(3, 5).y()), Qt::ArrowCursor, ""},
    };
    for (const auto& c : cases) {
        log.clear();
        // No press comes first, so these moves are plain hovering for the editor and start no
        // selection.
        Move(edit, c.at, Qt::NoModifier);
        EXPECT_EQ(edit.viewport()->cursor().shape(), c.want) << c.name;
        EXPECT_EQ(log, c.wantLog) << c.name;
    }

    // Without drag-and-drop editing the selection keeps the editor's own pointer.
    edit.SetOptions(edit.Options() - TTxEditorOptions{eoDragDropEditing});
    Move(edit, At(8, 2));
    EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::IBeamCursor);
    // Takes the same key as the registration. The handler refers to the local log, while the
    // editor belongs to the fixture and outlives this body.
    edit.UnregisterMouseCursorHandler({this, 1});
}

} // namespace
