// The editor and the mouse: presses, moves, releases and double clicks, the drag threshold,
// the drag-scroll timer and the popup menu on a right release.
#include "editor/TxEdit.h"
#include "platform/Exception.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <exception>

namespace {

// The buttons the editor knows; others (back, forward) are left to Qt.
bool ButtonOf(Qt::MouseButton qt, TMouseButton& button)
{
    // The out parameter is written on the true paths alone, so a caller has to look at the answer
    // before it reads the button.
    switch (qt) {
    case Qt::LeftButton: button = mbLeft; return true;
    case Qt::RightButton: button = mbRight; return true;
    case Qt::MiddleButton: button = mbMiddle; return true;
    default: return false;
    }
}

// Runs the editor's handling of a button event; answers false for a button it leaves to Qt.
template <typename F>
bool HandleButton(QMouseEvent* event, F&& handle)
{
    TMouseButton button;
    if (!ButtonOf(event->button(), button))
        return false;
    const QPoint p = event->position().toPoint();
    RunReportingFailures([&] { handle(button, ShiftStateOf(*event), p.x(), p.y()); });
    event->accept();
    return true;
}

} // namespace

void TCustomTxEdit::ConnectMouse()
{
    // The editor is the context object, so the connection ends with it. The tick ends in
    // UpdateScrollDelta, which also stops the timer.
    connect(scrollTimer_, &QTimer::timeout, this, [this] { RunReportingFailures([this] { ScrollTimerTick(); }); });
    // Moves without a button pressed refresh the pointer shape.
    viewport()->setMouseTracking(true);
}

QMenu* TCustomTxEdit::PopupMenu() const { return popupMenu_.data(); }

void TCustomTxEdit::SetPopupMenu(QMenu* value) { popupMenu_ = value; }

// The scroll timer has no mouse event of its own; ScrollTimerTick works from the position and
// modifiers kept here.
void TCustomTxEdit::RememberMouse(const QMouseEvent& event)
{
    lastMousePos_ = event.position().toPoint();
    lastMouseModifiers_ = event.modifiers();
}

// ---- Qt events ----

void TCustomTxEdit::mousePressEvent(QMouseEvent* event)
{
    // A press counts as activity: it restarts a blink that had timed out.
    WakeCaret();
    RememberMouse(*event);
    if (!HandleButton(event, [this](TMouseButton b, TShiftState s, int x, int y) { MouseDown(b, s, x, y); }))
        QAbstractScrollArea::mousePressEvent(event);
}

void TCustomTxEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    WakeCaret();
    RememberMouse(*event);
    // Qt sends this in place of the second press; only the left button makes it a double click.
    if (!HandleButton(event, [this](TMouseButton b, TShiftState s, int x, int y) {
            // DblClick takes only x because the first press already put the caret on the word. It
            // runs before MouseDown, so OnDblClick is told before OnMouseDown.
            if (b == mbLeft)
                DblClick(x);
            MouseDown(b, s, x, y);
        }))
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void TCustomTxEdit::mouseMoveEvent(QMouseEvent* event)
{
    // Qt reports no single button for a move, so this does not go through HandleButton.
    RememberMouse(*event);
    const QPoint p = event->position().toPoint();
    RunReportingFailures([&] { MouseMoved(ShiftStateOf(*event), p.x(), p.y()); });
    event->accept();
}

void TCustomTxEdit::mouseReleaseEvent(QMouseEvent* event)
{
    RememberMouse(*event);
    if (!HandleButton(event, [this](TMouseButton b, TShiftState s, int x, int y) { MouseUp(b, s, x, y); }))
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void TCustomTxEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!popupMenu_)
        return QAbstractScrollArea::contextMenuEvent(event);
    // A mouse request comes on the press on some platforms; the release shows the menu instead.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu opens one line below the caret so as not to cover it: a caret at (50, 40) with
        // 16 pixel lines gives (50, 56).
        const QPoint caret = ViewCoordToPixels(CaretViewPosition()) + QPoint(0, lineHeight_);
        popupMenu_->popup(viewport()->mapToGlobal(caret));
    }
    event->accept();
}

// ---- the editor's handling ----

void TCustomTxEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // MouseUp turns this into OnClick. The second press of a double click leaves it false, so its
    // release is no further click.
    clickPending_ = button == mbLeft && !shift.Contains(ssDouble);
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
    // Going on would place the caret and start a new selection over the word that DblClick has
    // just selected.
    if (button == mbLeft && shift.Contains(ssDouble))
        return;
    kbdHandler_.ExecuteMouseDown(this, button, shift, x, y);
    // Both ends and the hit test are taken before the caret is placed, since the left button puts
    // the ends back afterwards.
    const TBufferCoord oldAnchor = selectionAnchor_;
    const TBufferCoord oldFocus = selectionFocus_;
    const bool hadSelection = HasSelection();
    const bool pressInSelection = hadSelection && IsInSelection(ViewToBuffer(PixelsToViewCoord(x, y)));
    if (button == mbLeft && hadSelection)
        mouseDownPoint_ = QPoint(x, y);
    if (button == mbRight) {
        if (!options_.Contains(eoRightMouseMovesCursor) || pressInSelection)
            return;
        // The old range is invalidated while the two ends still span it; once they meet, nothing
        // tells which rows showed the selection.
        InvalidateSelection();
        selectionFocus_ = selectionAnchor_;
        PlaceCaretAtPixel(x, y);
    } else if (button == mbLeft) {
        PlaceCaretAtPixel(x, y);
    }
    bool waitForDrag = false;
    if (button == mbLeft) {
        // The selection stays as it was until the release or a drag decides.
        selectionAnchor_ = oldAnchor;
        selectionFocus_ = oldFocus;
        mouseCaptured_ = true;
        SetState(esWaitForDrag, false);
        // A drag can start only from a press on the text of a normal selection, with dragging
        // enabled. In other cases the press starts or extends a selection at once.
        if (hadSelection && options_.Contains(eoDragDropEditing) && !InGutter(x) && selectionMode_ == smNormal &&
            pressInSelection) {
            SetState(esWaitForDrag, true);
            waitForDrag = true;
        }
    }
    if (!waitForDrag && !stateFlags_.Contains(esDblClicked)) {
        // Shift extends from the anchor restored above, not from the spot just clicked.
        if (shift.Contains(ssShift))
            ExtendSelectionTo(CaretPosition());
        else {
            if (options_.Contains(eoAltSetsColumnMode) && activeSelectionMode_ != smLine)
                SetSelectionMode(shift.Contains(ssAlt) ? smColumn : smNormal);
            StartSelectionAt(CaretPosition());
        }
    }
    // A right press is told at once, while the others wait for MouseUp, which asks that the
    // release is in the gutter too.
    if (InGutter(x)) {
        if (button == mbRight)
            NotifyGutterClick(button, x, y);
        else
            SetState(esGutterPressed, true);
    }
    setFocus(Qt::MouseFocusReason);
}

void TCustomTxEdit::MouseMoved(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
    if (mouseCaptured_ && stateFlags_.Contains(esWaitForDrag)) {
        const int threshold = QApplication::startDragDistance();
        // The distance must be exceeded on one axis: with a distance of 10, a press at x 100 still
        // waits at 110 and becomes a drag at 111.
        if (std::abs(x - mouseDownPoint_.x()) > threshold || std::abs(y - mouseDownPoint_.y()) > threshold) {
            SetState(esWaitForDrag, false);
            // The drag takes the mouse over; the editor holds it no longer.
            mouseCaptured_ = false;
            StopScrollTimer();
            DragThresholdPassed();
        }
    } else if (shift.Contains(ssLeft) && mouseCaptured_) {
        // This comes first because the scroll deltas it sets decide below which coordinate of the
        // caret is kept.
        UpdateScrollDelta(x, y);
        TViewCoord v = PixelsToNearestViewCoord(x, y);
        // The inner max keeps the bounds in order when there are no rows: the range is then 1 to
        // 1.
        v.ViewRow = std::clamp(v.ViewRow, 1, std::max(1, RowCount()));
        // Outside the text the timer moves the caret along the scrolled side.
        const TViewCoord caret = CaretViewPosition();
        if (scrollDelta_.x() != 0)
            v.ViewColumn = caret.ViewColumn;
        if (scrollDelta_.y() != 0)
            v.ViewRow = caret.ViewRow;
        Locked([&] {
            SetCaretViewPosition(v);
            ExtendSelectionTo(CaretPosition());
        });
    }
    ShowMouseCursorAt(QPoint(x, y));
}

void TCustomTxEdit::DragThresholdPassed() { StartSelectionDrag(); }

void TCustomTxEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The flag is cleared before the handler runs, and a release outside the viewport is no click.
    // OnClick comes before OnMouseUp.
    if (button == mbLeft && clickPending_) {
        clickPending_ = false;
        if (OnClick && viewport()->rect().contains(x, y))
            OnClick(this);
    }
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
    kbdHandler_.ExecuteMouseUp(this, button, shift, x, y);
    StopScrollTimer();
    // With another key or button held the release opens no menu. Returning early leaves no capture
    // behind, as a right press never takes it.
    if (button == mbRight && (shift - TShiftState{ssRight}).Empty() && popupMenu_) {
        popupMenu_->popup(viewport()->mapToGlobal(QPoint(x, y)));
        return;
    }
    mouseCaptured_ = false;
    if (stateFlags_.Contains(esGutterPressed) && InGutter(x) && button != mbRight)
        NotifyGutterClick(button, x, y);
    else if (stateFlags_.Contains(esWaitForDrag) && !stateFlags_.Contains(esDblClicked)) {
        // The press in the selection did not become a drag: it was a click.
        Locked([&] {
            // The selection collapses to the caret at the release point; with Shift the old anchor
            // stays and the selection reaches to that point.
            PlaceCaretAtPixel(x, y);
            if (!shift.Contains(ssShift))
                StartSelectionAt(CaretPosition());
            ExtendSelectionTo(CaretPosition());
        });
    }
    // The flags are cleared last, because the branches above still read them.
    SetState(esDblClicked, false);
    SetState(esGutterPressed, false);
    SetState(esWaitForDrag, false);
}

void TCustomTxEdit::DblClick(int x)
{
    if (!InGutter(x)) {
        if (!options_.Contains(eoNoSelection))
            SelectWordAt(CaretPosition());
    }
    if (OnDblClick)
        OnDblClick(this);
    if (InGutter(x))
        return;
    // The flag keeps MouseUp from treating the release as a click in the selection, and without
    // the capture a move does not stretch the selected word.
    SetState(esDblClicked, true);
    mouseCaptured_ = false;
}

// ---- the drag-scroll timer ----

void TCustomTxEdit::UpdateScrollDelta(int x, int y)
{
    if (!mouseCaptured_ && !SelectionDragRunning()) {
        scrollDelta_ = QPoint();
        StopScrollTimer();
        return;
    }
    const int cw = std::max(charWidth_, 1);
    const int lh = std::max(lineHeight_, 1);
    int left = gutterWidth_;
    int right = left + charsInWindow_ * charWidth_;
    int top = 0;
    int bottom = linesInWindow_ * lineHeight_;
    // Without a border the scroll zone begins 2 pixels inside the text area.
    if (borderStyle_ == bsNone) {
        left += 2;
        right -= 2;
        top += 2;
        bottom -= 2;
    }
    // The speed grows by one per cell of distance. With cells 8 wide and left at 50, x 45 gives -1
    // and x 41 gives -2; with right at 450, x 450 gives 1 and x 458 gives 2.
    const int dx = x < left ? (x - left) / cw - 1 : x >= right ? (x - right) / cw + 1 : 0;
    const int dy = y < top ? (y - top) / lh - 1 : y >= bottom ? (y - bottom) / lh + 1 : 0;
    scrollDelta_ = QPoint(dx, dy);
    // A running timer is not started again, since that would restart its interval with each mouse
    // move.
    if (dx == 0 && dy == 0)
        StopScrollTimer();
    else if (!scrollTimer_->isActive())
        scrollTimer_->start();
}

void TCustomTxEdit::StopScrollTimer() { scrollTimer_->stop(); }

void TCustomTxEdit::ScrollTimerTick()
{
    const int dx = scrollDelta_.x();
    const int dy = scrollDelta_.y();
    TViewCoord target = CaretViewPosition();
    Locked([&] {
        if (dx != 0) {
            // The target is computed from firstColumn_ after the call, so it follows the column
            // the scroll really reached.
            ScrollToColumn(firstColumn_ + dx);
            // The last whole column when scrolling right: one further would scroll once more.
            target.ViewColumn = firstColumn_ + (dx > 0 ? std::max(charsInWindow_ - 1, 0) : 0);
        }
        if (dy != 0) {
            // Shift scrolls by pages: dy 2 with 30 lines moves 60 rows. The live modifiers count
            // too, as Shift may go down while the mouse rests.
            const bool shift = (lastMouseModifiers_ | QGuiApplication::keyboardModifiers()) & Qt::ShiftModifier;
            ScrollToRow(topRow_ + (shift ? dy * linesInWindow_ : dy));
            target.ViewRow = topRow_ + (dy > 0 ? linesInWindow_ - 1 : 0);
            target.ViewRow = std::clamp(target.ViewRow, 1, std::max(1, RowCount()));
        }
        if (target != CaretViewPosition()) {
            SetCaretViewPosition(target);
            // During a selection drag the mouse is not captured, so the caret moves as the drop
            // point and the selection stays.
            if (mouseCaptured_)
                ExtendSelectionTo(CaretPosition());
        }
    });
    // The pointer may rest without sending moves, so the speed is worked out again from its last
    // position; this also stops the timer once the capture is gone.
    UpdateScrollDelta(lastMousePos_.x(), lastMousePos_.y());
}
