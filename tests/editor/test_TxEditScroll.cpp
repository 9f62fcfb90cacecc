// Scrolling: the bars (hidden or disabled, their actions, the thumb of a long text, the hint)
// and the mouse wheel (whole notches, accumulated halves, pages with Ctrl).
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/EventSpy.h"
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>
#include <functional>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

void Wheel(TCustomTxEdit& edit, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWheelEvent e(QPointF(50, 50), edit.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit.viewport(), &e);
}

TEST(EditScroll, WheelScrollsByNotchesAndPages)
{
    TTxEdit edit;
    ShowWithTestFont(edit);
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "row\r\n";
    edit.Lines()->SetText(text);
    edit.SetTopRow(100);
    int scrolls = 0;
    edit.OnScroll = [&](TObject*, TScrollBarKind kind) { scrolls += kind == sbVertical; };
    const int step = QApplication::wheelScrollLines();
    Wheel(edit, -120);
    EXPECT_EQ(edit.TopRow(), 100 + step);
    Wheel(edit, 60);
    EXPECT_EQ(edit.TopRow(), 100 + step) << "half a notch waits";
    Wheel(edit, 60);
    EXPECT_EQ(edit.TopRow(), 100);
    EXPECT_EQ(scrolls, 2);
    Wheel(edit, -120, Qt::ControlModifier);
    EXPECT_EQ(edit.TopRow(), 100 + edit.LinesInWindow());
    edit.SetOptions(edit.Options() + TTxEditorOptions{eoHalfPageScroll});
    Wheel(edit, 120, Qt::ControlModifier);
    EXPECT_EQ(edit.TopRow(), 100 + edit.LinesInWindow() - edit.LinesInWindow() / 2);
}

std::string Rows(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST(EditScroll, ThumbOfALongTextReachesItsEndAndShowsTheHint)
{
    TTxEdit edit;
    ShowWithTestFont(edit);
    edit.Lines()->SetText(Rows(40000));
    int scrolls = 0;
    edit.OnScroll = [&](TObject*, TScrollBarKind kind) { scrolls += kind == sbVertical; };
    QScrollBar* v = edit.verticalScrollBar();
    v->setSliderDown(true);
    v->setSliderPosition(v->maximum());
    EXPECT_EQ(edit.TopRow() + edit.LinesInWindow() - 1, edit.RowCount()) << "the last line is at the bottom";
    // The bar's positions are scaled above 32767 rows; the bottom rows are still the text's last
    // line and the empty line after its final break.
    EXPECT_EQ(edit.RowCount(), 40001);
    EXPECT_EQ(edit.LineText(edit.RowToLine(edit.RowCount() - 1)), "line 40000");
    EXPECT_EQ(v->value(), edit.TopRow());
    EXPECT_EQ(scrolls, 1);
    QLabel* hint = TCustomTxEdit::ScrollHintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text().toStdString(), "Top Line: " + std::to_string(edit.TopRow()));
    const QPoint origin = edit.viewport()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(hint->geometry().right() + 1, origin.x() + edit.ClientWidth() - 4);
    EXPECT_EQ(hint->y(), origin.y() + 10);

    edit.SetScrollHintFormat(shfTopToBottom);
    v->setSliderPosition(101);
    EXPECT_EQ(hint->text().toStdString(), "101 - " + std::to_string(101 + edit.LinesInWindow()));
    v->setSliderDown(false);
    EXPECT_FALSE(hint->isVisible()) << "hidden at the end of scrolling";
    EXPECT_EQ(TCustomTxEdit::ScrollHintWindow(), hint) << "one hint serves all";

    // Following the thumb: the hint moves down with it.
    edit.SetOptions(edit.Options() + TTxEditorOptions{eoScrollHintFollows});
    v->setSliderDown(true);
    v->setSliderPosition(1);
    const int high = hint->y();
    v->setSliderPosition(v->maximum());
    EXPECT_GT(hint->y(), high + edit.ClientHeight() / 2);
    v->setSliderDown(false);

    edit.SetOptions(edit.Options() - TTxEditorOptions{eoShowScrollHint});
    v->setSliderDown(true);
    v->setSliderPosition(5);
    EXPECT_FALSE(hint->isVisible()) << "no hint without the option";
    v->setSliderDown(false);
    EXPECT_EQ(edit.TopRow(), 5);
}

TEST(EditScroll, BarsHideOrShowDisabled)
{
    TTxEdit edit;
    ShowWithTestFont(edit);
    edit.Lines()->SetText("short");
    edit.SetOptions(edit.Options() - TTxEditorOptions{eoScrollPastEol});
    QScrollBar* v = edit.verticalScrollBar();
    QScrollBar* h = edit.horizontalScrollBar();
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(v->isEnabled()) << "shown disabled";
    EXPECT_TRUE(h->isVisible());
    EXPECT_FALSE(h->isEnabled());
    edit.SetOptions(edit.Options() + TTxEditorOptions{eoHideShowScrollbars});
    EXPECT_FALSE(v->isVisible());
    EXPECT_FALSE(h->isVisible());
    edit.Lines()->SetText(Rows(200));
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(v->isEnabled());
    edit.SetScrollBars(ssNone);
    EXPECT_FALSE(v->isVisible());
}

TEST(EditScroll, BarActionsScrollByLinesPagesAndToTheEnds)
{
    TTxEdit edit;
    ShowWithTestFont(edit);
    edit.Lines()->SetText(Rows(300));
    const int rows = edit.LinesInWindow();
    struct Case {
        QAbstractSlider::SliderAction action;
        bool oneLess;
        int top;
    } cases[] = {
        {QAbstractSlider::SliderSingleStepAdd, false, 51}, {QAbstractSlider::SliderSingleStepSub, false, 49},
        {QAbstractSlider::SliderPageStepAdd, false, 50 + rows}, {QAbstractSlider::SliderPageStepAdd, true, 49 + rows},
        {QAbstractSlider::SliderPageStepSub, true, 51 - rows}, {QAbstractSlider::SliderToMinimum, false, 1},
        {QAbstractSlider::SliderToMaximum, false, edit.RowCount() - rows + 1},
    };
    int scrolls = 0;
    edit.OnScroll = [&](TObject*, TScrollBarKind) { ++scrolls; };
    for (const auto& c : cases) {
        edit.SetTopRow(50);
        TTxEditorOptions o = edit.Options();
        if (c.oneLess)
            o.Include(eoScrollByOneLess);
        else
            o.Exclude(eoScrollByOneLess);
        edit.SetOptions(o);
        edit.verticalScrollBar()->triggerAction(c.action);
        EXPECT_EQ(edit.TopRow(), c.top) << c.action << " " << c.oneLess;
        EXPECT_EQ(edit.verticalScrollBar()->value(), c.top) << c.action;
    }
    EXPECT_EQ(scrolls, 7);

    QScrollBar* h = edit.horizontalScrollBar();
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(edit.FirstColumn(), 2);
    h->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(edit.FirstColumn(), edit.MaxScrollWidth() - edit.CharsInWindow() + 1);
    EXPECT_EQ(h->value(), edit.FirstColumn());
}

} // namespace

namespace {

// The caret follows its character when the view scrolls under it, and typing goes there.
TEST(EditScroll, TheCaretIsPaintedAtItsCharacterAfterAWheelScroll)
{
    QWidget window;
    auto* edit = new TTxEdit(&window);
    edit->SetFont(TestFont());
    edit->resize(400, 300);
    if (!ShowFocused(window, *edit))
        GTEST_SKIP() << "no focus on this platform";
    edit->Lines()->SetText(Rows(100));
    edit->SetCaretPosition(BufferCoord(1, 10));
    edit->viewport()->repaint();
    const int lh = ExpectedTestFontCell(10).height();
    const int before = edit->CaretRect().top();
    EXPECT_EQ(before / lh, 9);
    Wheel(*edit, -120);
    const int step = QApplication::wheelScrollLines();
    ASSERT_EQ(edit->TopRow(), 1 + step);
    EXPECT_EQ(edit->CaretRect().top(), before - step * lh);
    EXPECT_TRUE(edit->CaretShown());
    // The caret's spot is where the next character lands.
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(edit, &x);
    EXPECT_EQ(edit->LineText(10), "xline 10");

    // Scrolled out of the window, the caret is not shown; scrolled back it is again.
    edit->verticalScrollBar()->setValue(50);
    edit->viewport()->repaint();
    EXPECT_FALSE(edit->CaretShown());
    edit->verticalScrollBar()->setValue(5);
    edit->viewport()->repaint();
    EXPECT_TRUE(edit->CaretShown());
    EXPECT_EQ(edit->CaretRect().top() / lh, 10 - 5);
}

} // namespace

namespace {

// An editor filling a shown window of 400 by 300 with the test font: its bars are painted only
// there. Exposed() is false where the platform exposes no window.
struct TWindowedEdit {
    QWidget window;
    TTxEdit* edit = new TTxEdit(&window);
    explicit TWindowedEdit(const std::string& text)
    {
        edit->SetFont(TestFont());
        edit->resize(400, 300);
        window.resize(400, 300);
        edit->Lines()->SetText(text);
        window.show();
        QApplication::processEvents();
    }
    bool Exposed() const { return window.windowHandle() && window.windowHandle()->isExposed(); }
};

// Records what the viewport is asked to paint.
struct PaintSpy : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// Scrolling by rows or columns moves the pixels: only the uncovered band is painted, and the
// window then looks exactly as a full repaint would draw it, also over a pending change.
TEST(EditScroll, ScrollingMovesThePixelsAndPaintsOnlyTheUncoveredBand)
{
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "line " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i % 70), 'x') + "\r\n";
    TWindowedEdit windowed(text);
    if (!windowed.Exposed())
        GTEST_SKIP() << "no exposed window on this platform";
    TTxEdit* edit = windowed.edit;
    PaintSpy spy;
    edit->viewport()->installEventFilter(&spy);
    const int lh = edit->LineHeight();
    const int cw = edit->CharWidth();

    // The band: the rows or columns scrolled in, plus the part-cell at the window's edge.
    struct {
        const char* name;
        std::function<void()> scroll;
        int maxWidth;
        int maxHeight;
    } const cases[] = {
        {"one row down", [&] { edit->SetTopRow(edit->TopRow() + 1); }, edit->ClientWidth(), 2 * lh},
        {"two rows up", [&] { edit->SetTopRow(edit->TopRow() - 2); }, edit->ClientWidth(), 2 * lh},
        {"three columns right", [&] { edit->ScrollToColumn(edit->FirstColumn() + 3); }, 4 * cw, edit->ClientHeight()},
    };
    edit->SetTopRow(10);
    QApplication::processEvents();
    for (const auto& c : cases) {
        spy.painted = QRegion();
        c.scroll();
        QApplication::processEvents();
        // The caret's old and new cells are painted too.
        int area = 0;
        for (const QRect& r : spy.painted)
            area += r.width() * r.height();
        EXPECT_GT(area, 0) << c.name;
        EXPECT_LE(area, c.maxWidth * c.maxHeight + 2 * cw * lh) << c.name;
    }

    // A line changed but not yet painted, then a scroll: the moved pixels must not be stale.
    edit->Lines()->Put(14, "changed before the scroll");
    edit->SetTopRow(edit->TopRow() + 2);
    QApplication::processEvents();
    const QImage shown = windowed.window.screen()->grabWindow(windowed.window.winId()).toImage().copy(
        QRect(edit->viewport()->mapTo(&windowed.window, QPoint(0, 0)), edit->viewport()->size()));
    const QImage fresh = edit->viewport()->grab().toImage();
    ASSERT_EQ(shown.size(), fresh.size());
    QRect diff;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != fresh.pixel(x, y))
                diff |= QRect(x, y, 1, 1);
    EXPECT_TRUE(diff.isEmpty()) << "differs in " << diff.x() << "," << diff.y() << " " << diff.width() << "x"
                                << diff.height();
}

} // namespace

// Keys that move the caret or type within the window leave the scroll bars alone: setting their
// policies again laid the area out, which raised each bar over the other and repainted both at
// every key. A scroll still repaints the bar that moved, and its value follows.
TEST(EditScroll, KeysWithinTheWindowDoNotRepaintTheScrollBars)
{
    TWindowedEdit windowed(Rows(200) + std::string(300, 'w') + "\r\n");
    if (!windowed.Exposed())
        GTEST_SKIP() << "no exposed window on this platform";
    TTxEdit* edit = windowed.edit;
    const TEventSpy h(edit->horizontalScrollBar(), QEvent::Paint);
    const TEventSpy v(edit->verticalScrollBar(), QEvent::Paint);
    for (TTxEditorCommand c : {ecDown, ecDown, ecLineEnd, ecRight, ecLeft, ecUp, ecLineStart})
        edit->ProcessCommand(c);
    for (char c : std::string("abc"))
        edit->ProcessCommand(ecChar, c);
    edit->ProcessCommand(ecDeleteLastChar);
    QApplication::processEvents();
    EXPECT_EQ(h.Count(), 0);
    EXPECT_EQ(v.Count(), 0);

    edit->SetTopRow(50);
    QApplication::processEvents();
    EXPECT_GT(v.Count(), 0);
    EXPECT_EQ(edit->verticalScrollBar()->value(), 50);
    edit->SetFirstColumn(20);
    QApplication::processEvents();
    EXPECT_GT(h.Count(), 0);
    EXPECT_EQ(edit->horizontalScrollBar()->value(), 20);
}

// On a line of millions of chars each key at its end grows the range and moves the value by a
// column, which leaves the slider on the same pixels: the bar is not repainted for it. A jump
// that moves the slider still is.
TEST(EditScroll, ARangeChangeThatLeavesTheSliderInPlaceDoesNotRepaintTheBar)
{
    TWindowedEdit windowed(std::string(2'000'000, 'w'));
    if (!windowed.Exposed())
        GTEST_SKIP() << "no exposed window on this platform";
    TTxEdit* edit = windowed.edit;
    edit->ProcessCommand(ecEditorBottom);
    QApplication::processEvents();
    QScrollBar* bar = edit->horizontalScrollBar();
    const int max = bar->maximum();
    const TEventSpy h(bar, QEvent::Paint);
    for (char c : std::string("abc"))
        edit->ProcessCommand(ecChar, c);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), max + 3);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(h.Count(), 0);

    edit->ProcessCommand(ecLineStart);
    QApplication::processEvents();
    EXPECT_GT(h.Count(), 0);
    EXPECT_EQ(bar->value(), 1);
}
