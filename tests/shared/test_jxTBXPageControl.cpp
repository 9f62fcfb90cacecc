// Themed page control: hidden tabs, owner drawing, refused styles, theme colours, page background,
// updates of many pages at once.
#include "shared/jxTBXPageControl.h"
#include "platform/Exception.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Control {
    std::unique_ptr<TjxTBXPageControl> pc = std::make_unique<TjxTBXPageControl>();
    std::vector<TjxTBXTabSheet*> sheets;
    explicit Control(int pages)
    {
        pc->resize(400, 300);
        for (int i = 0; i < pages; ++i) {
            auto* s = new TjxTBXTabSheet;
            s->SetCaption("Seite " + QString::number(i));
            s->SetPageControl(pc.get());
            sheets.push_back(s);
        }
    }
    QColor At(QPoint p) const { return pc->Bitmap().pixelColor(p); }
    QWidget* Strip() const { return pc->findChild<QWidget*>("tabStrip"); }
    int Layouts() const { return Strip()->property("layoutCount").toInt(); }
};

// A press of the button on the strip at a point of the control.
void Press(QWidget* strip, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint local = at - strip->pos();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), strip->mapToGlobal(QPointF(local)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(strip, &press);
}

} // namespace

TEST(PageControl, HiddenTabsMapBetweenTabAndPageIndexes)
{
    Control c(3);
    const QRect secondTab = c.pc->GetTabRect(1);
    c.sheets[1]->SetTabVisible(false);
    EXPECT_EQ(c.pc->TabToPageIndex(0), 0);
    EXPECT_EQ(c.pc->TabToPageIndex(1), 2);
    EXPECT_EQ(c.pc->TabToPageIndex(2), -1);
    EXPECT_EQ(c.pc->PageToTabIndex(2), 1);
    EXPECT_TRUE(c.pc->GetTabRect(1).isEmpty());
    EXPECT_EQ(c.pc->GetTabRect(2).left(), secondTab.left());
    c.sheets[1]->SetTabVisible(true);
    EXPECT_EQ(c.pc->TabToPageIndex(1), 1);
}

TEST(PageControl, OwnerDrawGetsEveryVisibleTabOnTheBitmap)
{
    Control c(3);
    c.sheets[2]->SetTabVisible(false);
    c.pc->SetActivePageIndex(1);
    std::vector<std::pair<int, bool>> calls;
    c.pc->OnDrawTab = [&](TjxTBXPageControl* control, int index, const QRect& r, bool active) {
        ASSERT_NE(control->Canvas(), nullptr);
        control->Canvas()->fillRect(r.center().x(), r.center().y(), 1, 1, Qt::red);
        calls.emplace_back(index, active);
    };
    c.pc->PaintControl();
    // Inactive tabs first, then the active one over them.
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));
    const QRect r0 = c.pc->GetTabRect(0).translated(-1, 0);
    EXPECT_EQ(c.At(r0.center()), QColor(Qt::red));
    // Without pages only the background and the closed frame are painted.
    Control empty(0);
    bool drawn = false;
    empty.pc->OnDrawTab = [&](TjxTBXPageControl*, int, const QRect&, bool) { drawn = true; };
    empty.pc->SetEdgeColor3DLight(0x00C8C8C8);
    empty.pc->PaintControl();
    EXPECT_FALSE(drawn);
    const QRect frame = empty.pc->PageRect().adjusted(-4, -4, 4, 4);
    EXPECT_EQ(FromQColor(empty.At(frame.topLeft() + QPoint(10, 0))), DarkenColor(0x00C8C8C8, 20));
    EXPECT_EQ(FromQColor(empty.At(frame.center())), FromQColor(empty.pc->palette().color(QPalette::Window)));
}

TEST(PageControl, UnsupportedStyleOrPositionIsRefusedInTheSetter)
{
    Control c(1);
    try {
        c.pc->SetStyle(static_cast<TTabStyle>(3));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Tab style is not supported");
    }
    EXPECT_THROW(c.pc->SetTabPosition(static_cast<TTabPosition>(9)), Exception);
    EXPECT_EQ(c.pc->Style(), tsTabs);
    for (TTabStyle s : {tsTabs, tsButtons, tsFlatButtons})
        for (TTabPosition p : {tpTop, tpBottom, tpLeft, tpRight}) {
            c.pc->SetStyle(s);
            c.pc->SetTabPosition(p);
            EXPECT_NO_THROW(c.pc->PaintControl());
        }
}

TEST(PageControl, FancyTabsFollowTheThemeColour)
{
    Control c(2);
    c.pc->SetUseFancyTabs(true);
    c.pc->OnDrawTab = [](TjxTBXPageControl*, int, const QRect&, bool) {};
    const QRect r = c.pc->GetTabRect(1); // inactive: its gradient ends lightened at the bottom
    const QPoint probe(r.center().x(), r.bottom() - 1);
    for (QColor theme : {QColor(100, 120, 140), QColor(60, 30, 90)}) {
        QPalette pal = c.pc->palette();
        pal.setColor(QPalette::Button, theme);
        c.pc->setPalette(pal);
        c.pc->PaintControl();
        EXPECT_EQ(FromQColor(c.At(probe)), LightenColor(FromQColor(theme), 20)) << theme.name().toStdString();
    }
    c.pc->SetGradientTabColor(0x00404040);
    c.pc->PaintControl();
    EXPECT_EQ(FromQColor(c.At(probe)), LightenColor(0x00404040, 20));
}

TEST(PageControl, BorderWidthSetsThePageArea)
{
    Control c(1);
    const QRect b4 = c.pc->PageRect();
    c.pc->SetClientBorderWidth(1);
    EXPECT_EQ(c.pc->PageRect(), b4.adjusted(-3, -3, 3, 3));
    EXPECT_EQ(c.sheets[0]->mapTo(c.pc.get(), QPoint(0, 0)), c.pc->PageRect().topLeft());
}

TEST(PageControl, ClickChoosesThePageBeforeTheOwnerHearsOfIt)
{
    Control c(3);
    int changes = 0;
    c.pc->OnChange = [&](TObject*) { ++changes; };
    c.pc->SetActivePageIndex(1);
    EXPECT_EQ(changes, 0); // only the user's choice is reported
    QPoint seen;
    int activeThen = -1;
    c.pc->OnMouseDown = [&](TObject*, Qt::MouseButton b, TShiftState, int x, int y) {
        if (b == Qt::LeftButton) { seen = QPoint(x, y); activeThen = c.pc->ActivePageIndex(); }
    };
    const QRect tab = c.pc->GetTabRect(2);
    Press(c.Strip(), tab.center());
    EXPECT_EQ(seen, tab.center());
    EXPECT_EQ(activeThen, 2);
    EXPECT_EQ(changes, 1);
}

TEST(PageControl, AnUpdateShowsThePageChosenLastOnceItEnds)
{
    Control c(3);
    c.pc->show();
    c.pc->SetActivePageIndex(1);
    QWidget* bar = c.Strip();
    const QRect before = c.pc->GetTabRect(2);
    const int firstWidth = c.pc->GetTabRect(0).width();
    c.pc->BeginUpdate();
    c.pc->BeginUpdate(); // nested
    c.sheets[0]->SetCaption("Seite 0 mit langem Namen");
    std::vector<TjxTBXTabSheet*> added;
    for (int i = 0; i < 4; ++i) {
        auto* s = new TjxTBXTabSheet;
        s->SetCaption("Neu " + QString::number(i));
        s->SetPageControl(c.pc.get());
        s->SetPageIndex(c.pc->ActivePageIndex() + 1);
        c.pc->SetActivePage(s);
        added.push_back(s);
        EXPECT_EQ(c.pc->ActivePage(), s);
    }
    // Until the update ends the old page shows.
    EXPECT_TRUE(c.sheets[1]->isVisible());
    EXPECT_FALSE(added.back()->isVisible());
    // The active page goes: the one to its right takes its place, as on the strip.
    c.pc->FreePage(added[3]);
    EXPECT_EQ(c.pc->ActivePage(), c.sheets[2]);
    c.pc->SetActivePage(added[2]);
    c.pc->EndUpdate();
    EXPECT_TRUE(c.pc->Updating());
    EXPECT_FALSE(added[2]->isVisible());
    c.pc->EndUpdate();
    EXPECT_FALSE(c.pc->Updating());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(c.pc->ActivePage(), added[2]);
    EXPECT_TRUE(added[2]->isVisible());
    EXPECT_FALSE(c.sheets[1]->isVisible());
    std::vector<QString> captions;
    for (int i = 0; i < c.pc->PageCount(); ++i)
        captions.push_back(c.pc->Pages(i)->Caption());
    EXPECT_EQ(captions, (std::vector<QString>{"Seite 0 mit langem Namen", "Seite 1", "Neu 0", "Neu 1", "Neu 2", "Seite 2"}));
    // The strip was laid out for the tabs it holds now, each as wide as its caption needs.
    EXPECT_GT(c.pc->GetTabRect(0).width(), firstWidth + 40);
    EXPECT_GT(c.pc->GetTabRect(5).left(), before.left());
    for (int i = 1; i < c.pc->PageCount(); ++i)
        EXPECT_EQ(c.pc->GetTabRect(i).left(), c.pc->GetTabRect(i - 1).right() + 1) << i;
    // Only the shown page takes updates; hidden pages keep theirs off until they show.
    for (int i = 0; i < c.pc->PageCount(); ++i)
        EXPECT_EQ(c.pc->Pages(i)->updatesEnabled(), i == 4) << i;
    c.pc->SetActivePageIndex(0);
    EXPECT_TRUE(c.sheets[0]->updatesEnabled());
    EXPECT_FALSE(added[2]->updatesEnabled());
    // A page taken out is an ordinary widget again.
    c.sheets[2]->SetPageControl(nullptr);
    EXPECT_TRUE(c.sheets[2]->updatesEnabled());
    delete c.sheets[2];
}

// The strip lays itself out once for a batch of inserts and removals, with the mouse resting on
// it or not; outside a batch, once for each change that is asked about.
TEST(PageControl, TheStripLaysOutOncePerBatch)
{
    Control c(3);
    c.pc->show();
    QWidget* strip = c.Strip();
    const QPoint onTab = c.pc->GetTabRect(1).center() - strip->pos();
    QMouseEvent move(QEvent::MouseMove, QPointF(onTab), strip->mapToGlobal(QPointF(onTab)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    for (bool closing : {false, true}) {
        const int before = c.Layouts();
        {
            TjxTBXPageUpdate update(c.pc.get());
            if (!closing) {
                for (int i = 0; i < 200; ++i) {
                    auto* s = new TjxTBXTabSheet;
                    s->SetCaption("Datei " + QString::number(i));
                    s->SetPageControl(c.pc.get());
                    s->SetPageIndex(1);
                }
            } else {
                while (c.pc->PageCount() > 3)
                    c.pc->FreePage(c.pc->Pages(c.pc->PageCount() - 1));
            }
        }
        c.pc->GetTabRect(0);
        EXPECT_EQ(c.Layouts(), before + 1) << (closing ? "closing" : "opening");
        EXPECT_EQ(c.pc->PageCount(), closing ? 3 : 203);
    }
    const int before = c.Layouts();
    c.sheets[0]->SetCaption("Seite 0 neu");
    c.pc->GetTabRect(2);
    c.pc->GetTabRect(1);
    EXPECT_EQ(c.Layouts(), before + 1);
}

// Keys, the wheel and the scroll buttons move as on any tab strip; a right press chooses nothing.
TEST(PageControl, TheStripAnswersKeysWheelAndScrollButtons)
{
    Control c(40);
    c.pc->resize(300, 200);
    c.pc->show();
    QApplication::processEvents();
    QWidget* strip = c.Strip();
    int changes = 0;
    c.pc->OnChange = [&](TObject*) { ++changes; };
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(strip, &right);
    EXPECT_EQ(c.pc->ActivePageIndex(), 1);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(strip, &left);
    QApplication::sendEvent(strip, &left); // nothing before the first
    EXPECT_EQ(c.pc->ActivePageIndex(), 0);
    QWheelEvent down(QPointF(5, 5), strip->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip, &down);
    EXPECT_EQ(c.pc->ActivePageIndex(), 1);
    EXPECT_EQ(changes, 3);
    Press(strip, c.pc->GetTabRect(0).center(), Qt::RightButton);
    EXPECT_EQ(c.pc->ActivePageIndex(), 1);

    // Forty tabs do not fit: the buttons show, and the right one brings the next tab in.
    std::vector<QToolButton*> buttons;
    for (QToolButton* b : strip->findChildren<QToolButton*>())
        if (b->isVisible()) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_FALSE(c.pc->TabInView(39));
    const int firstLeft = c.pc->GetTabRect(0).left();
    buttons[1]->click();
    EXPECT_EQ(c.pc->GetTabRect(1).left(), firstLeft);
    buttons[0]->click();
    EXPECT_EQ(c.pc->GetTabRect(0).left(), firstLeft);
    c.pc->SetActivePageIndex(39);
    EXPECT_TRUE(c.pc->TabInView(39));
    EXPECT_LE(c.pc->GetTabRect(39).right(), buttons[0]->mapTo(c.pc.get(), QPoint(0, 0)).x());
}

// The focus goes with the page: to the page's last focus widget, else its first that takes it.
TEST(PageControl, TheFocusGoesWithThePage)
{
    Control c(3);
    std::vector<QLineEdit*> edits;
    for (auto* s : c.sheets) {
        auto* label = new QLabel("x", s);
        label->setFocusPolicy(Qt::NoFocus);
        edits.push_back(new QLineEdit(s));
        edits.back()->move(0, 30);
    }
    c.pc->show();
    QApplication::setActiveWindow(c.pc.get());
    edits[0]->setFocus();
    ASSERT_TRUE(edits[0]->hasFocus());
    c.pc->SetActivePageIndex(2); // never shown before
    EXPECT_TRUE(edits[2]->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    edits[2]->setFocus();
    c.pc->SetActivePageIndex(1);
    EXPECT_TRUE(edits[1]->hasFocus());
    c.pc->SetActivePageIndex(2);
    EXPECT_TRUE(edits[2]->hasFocus());
    // A page closed with the focus on it hands the focus to the page shown after it.
    c.pc->FreePage(c.sheets[2]);
    c.sheets.pop_back();
    EXPECT_TRUE(edits[1]->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    // Not on a page: the focus stays where it is.
    c.pc->setFocus();
    c.pc->SetActivePageIndex(0);
    EXPECT_FALSE(edits[0]->hasFocus());
}

TEST(PageControl, ACaptionThatChangesIsMeasuredAgain)
{
    Control c(2);
    const int width = c.pc->GetTabRect(0).width();
    c.sheets[0]->SetCaption("Seite 0 mit einem viel längeren Namen");
    EXPECT_GT(c.pc->GetTabRect(0).width(), width + 50);
    c.sheets[0]->SetCaption("Seite 0");
    EXPECT_EQ(c.pc->GetTabRect(0).width(), width);
    // Room beside the caption and a larger font reach every tab already measured.
    c.pc->SetTabExtraWidth(30);
    EXPECT_GE(c.pc->GetTabRect(1).width(), width + 30);
    const int wide = c.pc->GetTabRect(1).width();
    QFont big = c.pc->font();
    big.setPointSize(big.pointSize() * 3);
    c.pc->setFont(big);
    EXPECT_GT(c.pc->GetTabRect(1).width(), wide + 20);
}

TEST(PageControl, TabsScrolledOutOfTheStripAreNotDrawn)
{
    Control c(60);
    c.pc->resize(300, 200);
    c.pc->show();
    c.pc->SetActivePageIndex(59);
    std::vector<int> drawn;
    c.pc->OnDrawTab = [&](TjxTBXPageControl*, int index, const QRect&, bool) { drawn.push_back(index); };
    c.pc->PaintControl();
    ASSERT_FALSE(drawn.empty());
    EXPECT_LT(drawn.size(), 20u);
    EXPECT_EQ(drawn.back(), 59);
    for (int i : drawn)
        EXPECT_TRUE(c.pc->TabInView(i)) << i;
    EXPECT_FALSE(c.pc->TabInView(0));
    EXPECT_TRUE(c.pc->TabInView(59));
}

TEST(TabSheet, PaintsTheControlFaceBehindIt)
{
    Control c(1);
    c.pc->PaintControl();
    QImage img(c.sheets[0]->size(), QImage::Format_RGB32);
    c.sheets[0]->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(img.pixelColor(5, 5), c.At(c.pc->PageRect().topLeft() + QPoint(5, 5)));
    TjxTBXTabSheet loose;
    loose.resize(20, 20);
    loose.SetColor(0x000000FF);
    QImage own(20, 20, QImage::Format_RGB32);
    loose.render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(own.pixelColor(5, 5), QColor(255, 0, 0));
}

// A page's child that repaints (a caret, a scroll bar, at every key) asks the control to paint
// only behind it: the face with its tabs is not drawn again for that, only when a part of it is
// asked for. The page still shows the face's colour behind a part it paints alone.
TEST(PageControl, APagesChildRepaintingLeavesTheFaceAlone)
{
    struct Counting : TjxTBXPageControl {
        int faces = 0;
        void PaintControl() override
        {
            ++faces;
            TjxTBXPageControl::PaintControl();
        }
    } pc;
    pc.resize(400, 300);
    auto* sheet = new TjxTBXTabSheet;
    sheet->SetCaption("Seite");
    sheet->SetPageControl(&pc);
    auto* child = new QWidget(sheet);
    child->setGeometry(10, 10, 50, 20);
    pc.show();
    QApplication::processEvents();
    if (!pc.windowHandle() || !pc.windowHandle()->isExposed())
        GTEST_SKIP() << "no exposed window on this platform";
    ASSERT_GT(pc.faces, 0);
    pc.faces = 0;
    child->repaint();
    sheet->repaint(QRect(100, 100, 30, 30));
    EXPECT_EQ(pc.faces, 0);
    pc.repaint(pc.GetTabRect(0));
    EXPECT_EQ(pc.faces, 1);

    QImage part(sheet->size(), QImage::Format_RGB32);
    part.fill(Qt::black);
    sheet->render(&part, QPoint(), QRegion(100, 100, 30, 30), QWidget::DrawChildren); // lands at (0, 0)
    EXPECT_EQ(part.pixelColor(10, 10), pc.Bitmap().pixelColor(sheet->mapTo(&pc, QPoint(110, 110))));
}
