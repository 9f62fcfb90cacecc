// The editor as a widget: painting through Qt, its own caret, resizing and scroll bars.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

TEST(EditWidget, PaintsTheTextAndItsCaretWhenFocused)
{
    TTxEdit edit;
    ShowWithTestFont(edit);
    edit.Lines()->SetText("MMMM\r\nMMMM");
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit.hasFocus());
    EXPECT_TRUE(edit.StateFlags().Contains(esCaretVisible));
    EXPECT_TRUE(edit.CaretShown());
    const QRect caret = edit.CaretRect();
    EXPECT_EQ(caret.left(), edit.GutterWidth() + 2 - 1); // one pixel left of the cell
    EXPECT_EQ(caret.width(), 2);

    const QImage img = edit.viewport()->grab().toImage();
    const QColor bg = img.pixelColor(edit.ClientWidth() - 3, edit.ClientHeight() - 3);
    int ink = 0;
    for (int y = 0; y < edit.LineHeight(); ++y)
        for (int x = edit.GutterWidth() + 4; x < edit.GutterWidth() + 2 + 4 * edit.CharWidth(); ++x)
            ink += img.pixelColor(x, y) != bg;
    EXPECT_GT(ink, 20); // the letters are drawn, not just the background

    // Moving the caret out of view hides it; the blink keeps it otherwise.
    edit.Lines()->SetText(std::string(300, 'x'));
    edit.PutCaretEx(false, BufferCoord(250, 1));
    EXPECT_FALSE(edit.CaretShown());
    edit.clearFocus();
    QApplication::processEvents();
    EXPECT_FALSE(edit.StateFlags().Contains(esCaretVisible));
}

TEST(EditWidget, ResizingRecountsTheCells)
{
    TTxEdit edit;
    ShowWithTestFont(edit, 400, 300);
    const int chars = edit.CharsInWindow();
    const int rows = edit.LinesInWindow();
    ASSERT_GT(chars, 0);
    const QSize cell = ExpectedTestFontCell(10);
    EXPECT_EQ(chars, (edit.viewport()->width() - edit.GutterWidth() - 2) / cell.width());
    EXPECT_EQ(rows, edit.viewport()->height() / cell.height());
    edit.resize(600, 500);
    QApplication::processEvents();
    EXPECT_GT(edit.CharsInWindow(), chars);
    EXPECT_GT(edit.LinesInWindow(), rows);
}

TEST(EditWidget, ScrollBarsFollowTheTopRow)
{
    TTxEdit edit;
    ShowWithTestFont(edit);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "row\r\n";
    edit.Lines()->SetText(text);
    edit.SetTopRow(50);
    EXPECT_EQ(edit.TopRow(), 50);
    EXPECT_EQ(edit.verticalScrollBar()->value(), 50);
    edit.verticalScrollBar()->setValue(70); // dragging the bar scrolls the text
    EXPECT_EQ(edit.TopRow(), 70);
    edit.SetTopRow(100000); // the last window stays full without eoScrollPastEof
    EXPECT_EQ(edit.TopRow(), edit.RowCount() - edit.LinesInWindow() + 1);
}

} // namespace
