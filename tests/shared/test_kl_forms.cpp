// Dialog placement and the shared dialog keys.
#include "tests/shared/test_kl_forms.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(KvPlacement, ClampKeepsWholeWindowInsideWorkAreaTopLeftWinning)
{
    const QRect area(100, 50, 800, 600);   // origin not at 0: clamps go to the area's edges
    struct Case {
        QRect window;
        QPoint expected;
    } cases[] = {
        {{200, 100, 300, 200}, {200, 100}},   // inside: unchanged
        {{700, 100, 300, 200}, {600, 100}},   // past the right edge: ends at it
        {{200, 500, 300, 200}, {200, 450}},   // past the bottom edge
        {{-40, -10, 300, 200}, {100, 50}},    // before the origin: to the origin, not to 0
        {{200, 100, 300, 900}, {200, 50}},    // higher than the area: the title bar stays visible
        {{500, 100, 1000, 200}, {100, 100}},  // wider than the area
    };
    for (const auto& c : cases)
        EXPECT_EQ(KvClampToWorkArea(c.window, area), c.expected) << c.window.x() << "," << c.window.y();
}

TEST(KvPlacement, CentringTruncatesTowardZero)
{
    EXPECT_EQ(KvCenteredPos(QRect(10, 20, 101, 51), QSize(50, 20)), QPoint(35, 35));
    // A window wider than the one it centres over: (100 - 301) / 2 truncates to -100.
    EXPECT_EQ(KvCenteredPos(QRect(0, 0, 100, 100), QSize(301, 301)), QPoint(-100, -100));
}

TEST(KelvraDialog, OkCancelAnswerEnterEscAndFrame)
{
    struct Case {
        int key;
        int expected;
    } cases[] = {{Qt::Key_Return, mrOk}, {Qt::Key_Enter, mrOk}, {Qt::Key_Escape, mrCancel}};
    for (const auto& c : cases) {
        TKelvraDialog d;
        d.AddOkCancel();
        EXPECT_EQ(AnswerWithKey(d, c.key), c.expected) << c.key;
    }
    TKelvraDialog d;
    d.AddOkCancel();
    d.show();
    d.close();
    EXPECT_EQ(d.result(), mrCancel);
}

TEST(KelvraDialog, SharedLook)
{
    TKelvraDialog d;
    d.AddOkCancel();
    d.SetHeadline("Kopf");
    auto buttons = d.pnButtons->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Ok");
    EXPECT_TRUE(buttons[0]->isDefault());
    EXPECT_EQ(buttons[1]->text(), "Abbrechen");
    EXPECT_EQ(d.CancelButton(), buttons[1]);
    EXPECT_EQ(d.pnTop->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(d.txHeadline->font().bold());
    EXPECT_TRUE(d.txHeadline->wordWrap());
}
