// Splitter panel: layout arithmetic, dragging, orientation changes, hiding a child.
#include "shared/dcOutPanel.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A panel split between two children: first sits at an edge with a set size, second takes the
// rest. The children are owned by the panel through Qt's parent link, so the raw pointers are
// valid only as long as it lives. For a 400 px wide panel and size 100, the border leaves 398, the
// bar takes 3 and second gets 295.
struct Split {
    std::unique_ptr<TDCSplitterPanel> panel = std::make_unique<TDCSplitterPanel>();
    TDCSplitterPanel* first;
    TDCSplitterPanel* second;
    Split(int w, int h, TAlign align, int size)
    {
        panel->resize(w, h);
        first = new TDCSplitterPanel(panel.get());
        second = new TDCSplitterPanel(panel.get());
        first->SetAlign(align);
        if (IsHorizontalEdge(align)) first->SetWidth(size);
        else first->SetHeight(size);
        second->SetAlign(alClient);
    }
};

void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint p)
{
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // Qt names no causing button on a move and reports the left one as held instead; a release
    // likewise no longer counts its own button as held.
    if (type == QEvent::MouseMove) { held = Qt::LeftButton; button = Qt::NoButton; }
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// With release false the drag is left open, so a test can cancel it before the button comes up.
void Drag(QWidget* w, QPoint from, QPoint to, bool release = true)
{
    Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, from);
    Mouse(w, QEvent::MouseMove, Qt::NoButton, to);
    if (release) Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, to);
}

} // namespace

TEST(SplitLayout, ChildCountsAndEqualShares)
{
    TSplitLayoutInput in;
    in.Client = QRect(0, 0, 400, 200);
    EXPECT_TRUE(LayoutSplit(in).Rects.empty());
    in.Children = {{alNone, {10, 10}}};
    EXPECT_EQ(LayoutSplit(in).Rects[0], in.Client);
    in.Children = {{alNone, {10, 10}}, {alClient, {10, 10}}};
    // Neither child is aligned to an edge, so the area is halved and there is no bar to drag.
    TSplitLayout l = LayoutSplit(in);
    EXPECT_FALSE(l.BarActive);
    EXPECT_EQ(l.Rects[0], QRect(0, 0, 200, 200));
    EXPECT_EQ(l.Rects[1], QRect(200, 0, 200, 200));
    in.AlignmentType = atVertical;
    l = LayoutSplit(in);
    EXPECT_EQ(l.Rects[0], QRect(0, 0, 400, 100));
    EXPECT_EQ(l.Rects[1], QRect(0, 100, 400, 100));
}

TEST(SplitLayout, AlignedChildPlacementAndMinimums)
{
    struct Case { TAlign align; int size; int width; QRect aligned, bar, fill; };
    // The bar takes 3 px and MinSize is 30 here. Size 390 in 400 is cut to 400 - 3 - 30 = 367 so
    // that the other child keeps its minimum. In a width of 50 two minimums and the bar would need
    // 63, so the wish of 5 is taken as it is.
    const Case cases[] = {
        {alLeft, 100, 400, {0, 0, 100, 50}, {100, 0, 3, 50}, {103, 0, 297, 50}},
        {alRight, 100, 400, {300, 0, 100, 50}, {297, 0, 3, 50}, {0, 0, 297, 50}},
        {alLeft, 5, 400, {0, 0, 30, 50}, {30, 0, 3, 50}, {33, 0, 367, 50}},     // raised to MinSize
        {alLeft, 390, 400, {0, 0, 367, 50}, {367, 0, 3, 50}, {370, 0, 30, 50}}, // other keeps MinSize
        {alLeft, 5, 50, {0, 0, 5, 50}, {5, 0, 3, 50}, {8, 0, 42, 50}},          // too narrow to clamp
    };
    for (const Case& c : cases) {
        TSplitLayoutInput in;
        in.Client = QRect(0, 0, c.width, 50);
        in.Children = {{c.align, {c.size, 50}}, {alClient, {10, 10}}};
        TSplitLayout l = LayoutSplit(in);
        ASSERT_TRUE(l.BarActive);
        EXPECT_EQ(l.Rects[0], c.aligned) << c.align << " " << c.size;
        EXPECT_EQ(l.Bar, c.bar) << c.align << " " << c.size;
        EXPECT_EQ(l.Rects[1], c.fill) << c.align << " " << c.size;
    }
    TSplitLayoutInput in;
    in.Client = QRect(0, 0, 100, 400);
    in.Children = {{alClient, {10, 10}}, {alBottom, {100, 60}}};
    TSplitLayout l = LayoutSplit(in);
    // Aligned is an index into Children, and Rects keeps the order of Children, so the edge child
    // may come second. The filling child ends at 400 - 60 - 3 = 337.
    EXPECT_EQ(l.Aligned, 1);
    EXPECT_EQ(l.Rects[1], QRect(0, 340, 100, 60));
    EXPECT_EQ(l.Rects[0], QRect(0, 0, 100, 337));
}

TEST(SplitterPanel, NestedPanelsTakePartAndBordersApply)
{
    Split s(400, 200, alLeft, 100);
    EXPECT_FALSE(s.panel->PlainPanel());
    EXPECT_TRUE(s.first->SplitChild());
    EXPECT_EQ(s.panel->ClientRectangle(), QRect(1, 1, 398, 198));
    EXPECT_EQ(s.first->geometry(), QRect(1, 1, 100, 198));
    EXPECT_EQ(s.second->geometry(), QRect(104, 1, 295, 198));
    // With only the top border left, the client area starts at x = 0 and gains the pixel at the
    // bottom: 200 - 1 = 199.
    s.panel->SetBorderSides(TBorderSides{bdTop});
    EXPECT_EQ(s.first->geometry(), QRect(0, 1, 100, 199));
    // The length is given because a string built from the bare literal would end at the first NUL.
    EXPECT_EQ(s.panel->WriteData(), std::string("\0\0", 2));
    EXPECT_EQ(s.first->WriteData(), std::string("\1\1", 2));
}

TEST(SplitterPanel, DragStopsAtTheMinimumsAndAppliesOnRelease)
{
    Split s(400, 200, alLeft, 100);
    const QRect bar = s.panel->SplitterRect();
    ASSERT_EQ(bar, QRect(101, 1, 3, 198));
    // The pointer moves 92 px left, which would leave 8 px; the minimum holds the child at 30.
    Drag(s.panel.get(), {102, 50}, {10, 50});
    EXPECT_FALSE(s.panel->Dragging());
    EXPECT_EQ(s.first->width(), 30);
    EXPECT_EQ(s.panel->SplitterRect().left(), 31); // MinSize + border
    // This move of 363 px would make first 393 wide, so it stops where second still has its 30 px.
    Drag(s.panel.get(), {32, 50}, {395, 50});
    EXPECT_EQ(s.second->width(), 30);
    EXPECT_EQ(s.first->width(), 398 - 30 - 3);
}

TEST(SplitterPanel, CancelledDragsChangeNothing)
{
    Split s(400, 200, alLeft, 100);
    // Esc and Alt+Tab reach the panel wherever the focus is; the right button ends the drag too.
    const QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    const QKeyEvent altTab(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
    for (const QKeyEvent* key : {&esc, &altTab}) {
        Drag(s.panel.get(), {102, 50}, {250, 50}, false);
        ASSERT_TRUE(s.panel->Dragging());
        // sendEvent needs an event it may modify, so the constant one is copied for each round.
        QKeyEvent copy(key->type(), key->key(), key->modifiers());
        QApplication::sendEvent(s.second, &copy);
        EXPECT_FALSE(s.panel->Dragging());
        // The button comes up after the cancel. Had the drag still been live, this release would
        // have applied the move of 148 px and made first 248 wide.
        Mouse(s.panel.get(), QEvent::MouseButtonRelease, Qt::LeftButton, {250, 50});
        EXPECT_EQ(s.first->width(), 100);
    }
    Drag(s.panel.get(), {102, 50}, {250, 50}, false);
    Mouse(s.panel.get(), QEvent::MouseButtonPress, Qt::RightButton, {250, 50});
    EXPECT_FALSE(s.panel->Dragging());
    Mouse(s.panel.get(), QEvent::MouseButtonRelease, Qt::LeftButton, {250, 50});
    EXPECT_EQ(s.first->width(), 100);
}

TEST(SplitterPanel, OrientationChangeKeepsTheShare)
{
    Split s(600, 400, alLeft, 300);
    s.first->SetAlign(alTop);
    EXPECT_EQ(s.first->height(), 199); // 300 of 597 px of 397
    EXPECT_EQ(s.second->geometry().top(), 1 + 199 + 3);
    s.first->SetAlign(alLeft);
    EXPECT_EQ(s.first->width(), 300);
    // Without an orientation switch the size stays as it is.
    s.first->SetAlign(alRight);
    EXPECT_EQ(s.first->width(), 300);
}

TEST(SplitterPanel, OrientationChangeKeepsNestedShares)
{
    Split s(600, 400, alLeft, 300);
    auto* inner1 = new TDCSplitterPanel(s.second);
    auto* inner2 = new TDCSplitterPanel(s.second);
    inner1->SetAlign(alLeft);
    inner1->SetWidth(100);
    inner2->SetAlign(alClient);
    // The share is taken of the width without the 3 px bar, as only that part is divided between
    // the children.
    const double before = 100.0 / (s.second->ClientRectangle().width() - 3);
    // Turning the outer split widens second from 295 to 598 px. The inner split keeps its own
    // orientation but must still scale its 100 px; the tolerance below leaves room for whole
    // pixels.
    s.first->SetAlign(alTop);
    const double after = double(inner1->width()) / (s.second->ClientRectangle().width() - 3);
    EXPECT_NEAR(after, before, 0.01);
}

TEST(SplitterPanel, HidingAChildLetsTheOtherFillAndShowingRestores)
{
    for (bool hideAligned : {false, true}) {
        Split s(400, 200, alLeft, 100);
        bool notified = false;
        TDCSplitterPanel* hidden = hideAligned ? s.first : s.second;
        TDCSplitterPanel* other = hideAligned ? s.second : s.first;
        // Only a call with false sets the flag, so it has to be checked before show() below can
        // report true and clear it.
        hidden->OnSmoothVisible = [&](TObject*, bool v) { notified = !v; };
        hidden->hide();
        EXPECT_TRUE(notified);
        EXPECT_EQ(other->geometry(), s.panel->ClientRectangle());
        EXPECT_TRUE(s.panel->SplitterRect().isEmpty());
        hidden->show();
        // The edge size must outlive the time in which one child fills the whole panel, whichever
        // of the two was hidden.
        EXPECT_EQ(s.first->width(), 100);
        EXPECT_EQ(s.second->geometry(), QRect(104, 1, 295, 198));
    }
}

TEST(SplitterPanel, SmoothHideMovesInStepsAndEndsAtTheFinalSize)
{
    Split s(400, 200, alLeft, 100);
    s.panel->SetSmoothVisible(true);
    s.panel->SetSmoothStepCount(4);
    s.second->hide();
    // No event loop runs between hide() and this check, so the steps have to be finished by the
    // time hide() returns.
    EXPECT_EQ(s.first->geometry(), s.panel->ClientRectangle());
    s.second->show();
    EXPECT_EQ(s.first->width(), 100);
}

TEST(SplitterPanel, MinSizeEnlargesASmallChild)
{
    Split s(400, 200, alLeft, 40);
    EXPECT_EQ(s.first->width(), 40);
    // A new minimum is applied to the existing split at once, without a resize or a drag.
    s.panel->SetMinSize(60);
    EXPECT_EQ(s.first->width(), 60);
    EXPECT_EQ(s.second->width(), 398 - 60 - 3);
}

// A size set while the child is still alone (and fills the panel) is the one it takes in the split
// once its sibling comes; the panel's border takes one pixel at each side.
TEST(SplitterPanel, SizeSetBeforeTheSiblingExistsIsKept)
{
    struct Case { TAlign align; int size; } cases[] = {{alLeft, 300}, {alRight, 300}, {alTop, 200}, {alBottom, 200}};
    for (const auto& c : cases) {
        TDCSplitterPanel panel;
        panel.resize(1000, 600);
        auto* sized = new TDCSplitterPanel(&panel);
        sized->SetAlign(c.align);
        if (IsHorizontalEdge(c.align)) sized->SetWidth(c.size);
        else sized->SetHeight(c.size);
        // The child's geometry does not show the size just set, so the panel or child must
        // remember that size apart from the geometry until the sibling arrives.
        EXPECT_EQ(sized->geometry(), panel.ClientRectangle()) << c.align;   // alone it fills
        auto* rest = new TDCSplitterPanel(&panel);
        rest->SetAlign(alClient);
        const int got = IsHorizontalEdge(c.align) ? sized->width() : sized->height();
        EXPECT_EQ(got, c.size) << c.align;
        EXPECT_FALSE(panel.SplitterRect().isEmpty()) << c.align;
    }
}

TEST(SplitterPanel, LayoutWaitsWhileThePanelIsFilled)
{
    TDCSplitterPanel panel;
    // Between BeginLoading and Loaded the children can be added, aligned and sized in any order
    // without a layout of a half-built split.
    panel.BeginLoading();
    panel.resize(800, 400);
    auto* left = new TDCSplitterPanel(&panel);
    auto* right = new TDCSplitterPanel(&panel);
    left->SetAlign(alLeft);
    right->SetAlign(alClient);
    left->SetWidth(250);
    EXPECT_TRUE(panel.SplitterRect().isEmpty());   // nothing laid out yet
    EXPECT_NE(right->width(), 800 - 2 - 250 - 3);
    // Loaded ends the wait and lays out once with the values set meanwhile: 250 px for left and
    // 800 - 2 - 250 - 3 = 545 for right.
    panel.Loaded();
    EXPECT_FALSE(panel.Loading());
    EXPECT_EQ(left->width(), 250);
    EXPECT_EQ(right->geometry(), QRect(1 + 250 + 3, 1, 800 - 2 - 250 - 3, 400 - 2));
}

// Each of the steps is its own size, evenly spaced from the old size to the final one and back.
TEST(SplitterPanel, SmoothHideAndShowGoThroughEachStep)
{
    Split s(400, 200, alLeft, 100);
    // Qt holds back resize events for widgets that are not visible, so the panel must be shown for
    // the filter to see the single steps.
    s.panel->show();
    s.panel->SetSmoothVisible(true);
    s.panel->SetSmoothStepCount(4);
    std::vector<int> widths;
    struct Recorder : QObject {
        std::vector<int>* out;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Resize) out->push_back(static_cast<QWidget*>(o)->width());
            // Returning false passes the event on; the filter only watches, and the child still
            // handles its own resize.
            return false;
        }
    } recorder;
    recorder.out = &widths;
    s.first->installEventFilter(&recorder);
    const int full = s.panel->ClientRectangle().width();
    s.second->hide();
    // With full = 398 the distance is 298, and integer division gives 174, 249, 323 and 398. Each
    // step is computed from the start value, so rounding does not add up.
    EXPECT_EQ(widths, (std::vector<int>{100 + (full - 100) / 4, 100 + (full - 100) / 2, 100 + (full - 100) * 3 / 4, full}));
    widths.clear();
    s.second->show();
    // The way back subtracts the same rounded parts from 398: 324, 249, 175 and then exactly 100.
    // These are not the hiding widths in reverse, since the rounding falls on the other side.
    EXPECT_EQ(widths, (std::vector<int>{full - (full - 100) / 4, full - (full - 100) / 2, full - (full - 100) * 3 / 4, 100}));
}
