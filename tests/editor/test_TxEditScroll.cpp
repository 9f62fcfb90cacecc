// Scrolling: the bars (hidden or disabled, their actions, the thumb of a long text, the hint)
// and the mouse wheel (whole notches, accumulated halves, pages with Ctrl).
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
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
    EXPECT_GE(edit.RowCount(), 40000);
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
