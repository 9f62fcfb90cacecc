// The editor and an input method: the answers the candidate window is placed by, the text being
// composed shown at the caret, and the commit that replaces it; all through Qt events.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <gtest/gtest.h>

namespace {

struct InputMethod : ::testing::Test {
    TTxEdit edit;
    void SetUp() override
    {
        ShowWithTestFont(edit);
        edit.Lines()->SetText("abc def\r\nxyz");
        edit.SetCaretPosition(BufferCoord(5, 1));
    }
    QVariant Ask(Qt::InputMethodQuery q)
    {
        QInputMethodQueryEvent e(q);
        QApplication::sendEvent(&edit, &e);
        return e.value(q);
    }
    // Whether any pixel of the cells from the column on the caret's first row differs from the background.
    bool InkInCells(int firstColumn, int count)
    {
        const QImage img = edit.viewport()->grab().toImage();
        const QSize cell = ExpectedTestFontCell(10);
        const QRgb paper = img.pixel(edit.viewport()->width() - 2, cell.height() / 2);
        const int left = edit.GutterWidth() + 2 + (firstColumn - 1) * cell.width();
        for (int x = left + 2; x < left + count * cell.width() - 1; ++x)
            for (int y = 1; y < cell.height() - 1; ++y)
                if (img.pixel(x, y) != paper)
                    return true;
        return false;
    }
};

TEST_F(InputMethod, AnswersThePlaceTheFontAndTheTextAroundTheCaret)
{
    const QSize cell = ExpectedTestFontCell(10);
    const QRect r = Ask(Qt::ImCursorRectangle).toRect();
    const QPoint cellOfCaret = edit.viewport()->geometry().topLeft() + QPoint(edit.GutterWidth() + 2 + 4 * cell.width(), 0);
    EXPECT_EQ(r.topLeft(), cellOfCaret);
    EXPECT_EQ(r.height(), cell.height());
    EXPECT_EQ(Ask(Qt::ImFont).value<QFont>().family(), TestFontFamily());
    EXPECT_EQ(Ask(Qt::ImSurroundingText).toString(), "abc def");
    EXPECT_EQ(Ask(Qt::ImCursorPosition).toInt(), 4);
    EXPECT_TRUE(Ask(Qt::ImEnabled).toBool());

    // The caret on the next line and scrolled sideways moves the answer with it.
    edit.SetCaretPosition(BufferCoord(2, 2));
    EXPECT_EQ(Ask(Qt::ImCursorRectangle).toRect().topLeft(),
              edit.viewport()->geometry().topLeft() + QPoint(edit.GutterWidth() + 2 + cell.width(), cell.height()));
    EXPECT_EQ(Ask(Qt::ImSurroundingText).toString(), "xyz");
}

TEST_F(InputMethod, ThePreeditShowsAtTheCaretAndTheCommitReplacesIt)
{
    edit.SetCaretPosition(BufferCoord(8, 1)); // at the line end: the cells after it are empty
    ASSERT_FALSE(InkInCells(8, 2));
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QApplication::sendEvent(&edit, &composing);
    EXPECT_EQ(edit.PreeditText(), "ni");
    EXPECT_EQ(edit.LineText(1), "abc def") << "composing changes no text";
    EXPECT_TRUE(InkInCells(8, 2));

    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("ñ"));
    QApplication::sendEvent(&edit, &commit);
    EXPECT_EQ(edit.PreeditText(), "");
    EXPECT_EQ(edit.LineText(1), "abc def\xF1");
    EXPECT_TRUE(InkInCells(8, 1)) << "the committed character";
    EXPECT_FALSE(InkInCells(9, 1)) << "nothing of the pre-edit is left";

    // An input method that drops the composition leaves nothing either.
    QInputMethodEvent again(QStringLiteral("ka"), {});
    QApplication::sendEvent(&edit, &again);
    QInputMethodEvent dropped(QString(), {});
    QApplication::sendEvent(&edit, &dropped);
    EXPECT_FALSE(InkInCells(9, 2));
    EXPECT_EQ(edit.LineText(1), "abc def\xF1");
}

} // namespace
