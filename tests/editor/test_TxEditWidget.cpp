// The editor as a widget: painting through Qt, its own caret, resizing and scroll bars.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <functional>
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

// Counts the paints that ask for exactly the caret's cell: the blinks.
struct BlinkSpy : QObject {
    explicit BlinkSpy(TCustomTxEdit& e) : edit(e) { e.viewport()->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && static_cast<QPaintEvent*>(e)->region() == QRegion(edit.CaretRect()))
            ++blinks;
        return false;
    }
    TCustomTxEdit& edit;
    int blinks = 0;
};

// A blink paints the caret's cell from the pixels kept when the text was painted, so an idle
// caret paints no text; the window still shows what a full repaint draws after a keystroke
// under the caret and after a scroll that keeps the caret's spot on another line.
TEST(EditWidget, CaretBlinksWithoutPaintingTheText)
{
    QWidget window;
    auto* edit = new TTxEdit(&window);
    edit->SetFont(TestFont());
    edit->resize(400, 300);
    window.resize(400, 300);
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += (i % 2 ? std::string(3000, 'M') : std::string(3000, '|')) + "\r\n";
    edit->Lines()->SetText(text);
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(40);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QApplication::processEvents();
    if (!edit->hasFocus() || !window.windowHandle()->isExposed()) {
        QApplication::setCursorFlashTime(flash);
        GTEST_SKIP() << "no focus on this platform";
    }
    edit->SetCaretPosition(BufferCoord(5, 5));
    BlinkSpy spy(*edit);
    int textPaints = 0;
    edit->OnPaint = [&](TObject*, TCanvas*) { ++textPaints; };
    auto idle = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    auto expectShownAsFresh = [&](const char* when) {
        edit->viewport()->repaint(edit->CaretRect()); // the blink state as it is now
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage().copy(
            QRect(edit->viewport()->mapTo(&window, QPoint(0, 0)), edit->viewport()->size()));
        const QImage fresh = edit->viewport()->grab().toImage();
        ASSERT_EQ(shown.size(), fresh.size()) << when;
        QRect diff;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                    diff |= QRect(x, y, 1, 1);
        EXPECT_TRUE(diff.isEmpty()) << when << ": differs in " << diff.x() << "," << diff.y() << " " << diff.width()
                                    << "x" << diff.height();
    };

    idle(100);
    textPaints = 0;
    spy.blinks = 0;
    idle(300);
    EXPECT_GE(spy.blinks, 3);
    EXPECT_EQ(textPaints, 0);
    expectShownAsFresh("idle");

    QKeyEvent w(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, "w");
    QApplication::sendEvent(edit, &w);
    idle(150);
    expectShownAsFresh("after typing");

    const QRect spot = edit->CaretRect();
    edit->SetTopRow(edit->TopRow() + 1);
    edit->SetCaretPosition(BufferCoord(6, 6));
    QApplication::processEvents();
    EXPECT_EQ(edit->CaretRect(), spot);
    idle(150);
    expectShownAsFresh("after scrolling");
    QApplication::setCursorFlashTime(flash);
}

void RunEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Left alone, the caret stops blinking and stays shown, so that nothing wakes the program; a key
// or a click, even one that does not move it, makes it blink again for another quiet period.
TEST(EditWidget, CaretRestsShownAfterItsQuietPeriodUntilAKeyOrClick)
{
    TTxEdit edit;
    ShowWithTestFont(edit);
    edit.Lines()->SetText("MMMM\r\nMMMM");
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(40);
    edit.SetCaretBlinkTimeout(600);
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    QApplication::processEvents();
    if (!edit.hasFocus()) {
        QApplication::setCursorFlashTime(flash);
        GTEST_SKIP() << "no focus on this platform";
    }
    BlinkSpy spy(edit);
    auto expectResting = [&](const char* when) {
        RunEventsFor(800);
        spy.blinks = 0;
        RunEventsFor(200);
        EXPECT_EQ(spy.blinks, 0) << when;
        EXPECT_FALSE(edit.CaretBlinking()) << when;
        EXPECT_TRUE(edit.CaretShown()) << when;
    };
    auto expectBlinking = [&](const char* when) {
        QApplication::processEvents(); // what the event itself repaints, before the blinks
        spy.blinks = 0;
        RunEventsFor(300);
        EXPECT_GE(spy.blinks, 2) << when;
    };
    expectResting("after focus");

    const QPoint onText = edit.CaretRect().center() + QPoint(edit.CharWidth(), 0);
    const struct {
        const char* name;
        std::function<void()> send;
    } wakers[] = {
        {"a key that moves nothing", [&] {
             QKeyEvent k(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier); // the caret is at the start
             QApplication::sendEvent(&edit, &k);
         }},
        {"a click", [&] {
             for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                 QMouseEvent m(type, QPointF(onText), edit.viewport()->mapToGlobal(QPointF(onText)),
                               Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                               Qt::NoModifier);
                 QApplication::sendEvent(edit.viewport(), &m);
             }
         }},
        {"typing", [&] {
             QKeyEvent k(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
             QApplication::sendEvent(&edit, &k);
         }},
    };
    for (const auto& w : wakers) {
        w.send();
        EXPECT_TRUE(edit.CaretBlinking()) << w.name;
        expectBlinking(w.name);
        expectResting(w.name);
    }
    QApplication::setCursorFlashTime(flash);
}

} // namespace
