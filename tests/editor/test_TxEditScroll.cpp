// Scrolling with the mouse wheel: whole notches, accumulated halves, pages with Ctrl.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <QApplication>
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

} // namespace
