// Themed page control and tab sheet.
#include "shared/jxTBXPageControl.h"
#include "platform/Exception.h"
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionFocusRect>
#include <QTabBar>
#include <algorithm>

// The tab strip: Qt keeps the tabs' geometry, focus and clicks; the control paints them. It draws
// nothing itself, so the control's face shows through.
class TjxTBXTabBar : public QTabBar {
public:
    explicit TjxTBXTabBar(TjxTBXPageControl* Owner) : QTabBar(Owner), fOwner(Owner)
    {
        setDrawBase(false);
        setExpanding(false);
        // Captions are never shortened, so a tab's smallest size is its size.
        setElideMode(Qt::ElideNone);
        setMouseTracking(true);
    }
    int HotIndex() const { return fHot; }
    // A tab's size is kept with the tab until its caption changes or this is called.
    void ForgetSize(int Index) { setTabData(Index, QVariant()); }
    void ForgetSizes()
    {
        for (int i = 0; i < count(); ++i) ForgetSize(i);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
    // Every tab inserted or removed lays out the whole strip, which asks for every tab's size
    // (twice), and measuring a caption in bold shapes its text.
    // Captions are not shortened (see the constructor): the smallest size is the size, and
    // QTabBar's own way there copies the caption twice per tab and layout.
    QSize minimumTabSizeHint(int Index) const override { return tabSizeHint(Index); }
    QSize tabSizeHint(int Index) const override
    {
        const QVariant kept = tabData(Index);
        if (kept.typeId() == QMetaType::QSize) return kept.toSize();
        const QSize s = MeasureTab(Index);
        const_cast<TjxTBXTabBar*>(this)->setTabData(Index, s);
        return s;
    }
    void changeEvent(QEvent* Event) override
    {
        if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) ForgetSizes();
        QTabBar::changeEvent(Event);
    }
    void mousePressEvent(QMouseEvent* Event) override
    {
        QTabBar::mousePressEvent(Event); // the clicked tab is active before the owner hears of it
        fOwner->TabBarMouseDown(Event);
    }
    void mouseMoveEvent(QMouseEvent* Event) override
    {
        SetHot(tabAt(Event->position().toPoint()));
        QTabBar::mouseMoveEvent(Event);
    }
    void leaveEvent(QEvent* Event) override
    {
        SetHot(-1);
        QTabBar::leaveEvent(Event);
    }

private:
    QSize MeasureTab(int Index) const
    {
        QSize s = QTabBar::tabSizeHint(Index);
        const auto* images = fOwner->Images();
        if (images && !images->empty()) {
            const QSize img = images->front().size();
            const bool vertical = fOwner->TabPosition() == tpLeft || fOwner->TabPosition() == tpRight;
            if (vertical) s = QSize(std::max(s.width(), img.width() + 8), s.height() + img.height() + 4);
            else s = QSize(s.width() + img.width() + 4, std::max(s.height(), img.height() + 8));
        }
        if (const int extra = fOwner->TabExtraWidth(); extra > 0) {
            QFont bold = font();
            bold.setBold(true);
            const QString text = tabText(Index);
            const int boldExtra = QFontMetrics(bold).horizontalAdvance(text) - fontMetrics().horizontalAdvance(text);
            const bool vertical = fOwner->TabPosition() == tpLeft || fOwner->TabPosition() == tpRight;
            if (vertical) s.setHeight(s.height() + extra + std::max(0, boldExtra));
            else s.setWidth(s.width() + extra + std::max(0, boldExtra));
        }
        return s;
    }
    void SetHot(int Index)
    {
        if (Index == fHot) return;
        fHot = Index;
        if (fOwner->HotTrack()) fOwner->update();
    }
    TjxTBXPageControl* fOwner;
    int fHot = -1;
};

namespace {
// Room above the tabs for the active tab, which grows by 2 pixels.
const int kStripMargin = 2;
} // namespace

// ---- TjxTBXPageControl ----

TjxTBXPageControl::TjxTBXPageControl(QWidget* Parent)
    : QWidget(Parent), fTabBar(new TjxTBXTabBar(this)), fStack(new QStackedWidget(this))
{
    setFocusProxy(fTabBar);
    connect(fTabBar, &QTabBar::currentChanged, this, [this](int Index) {
        // While updating, the strip's current tab only follows removals; EndUpdate shows the page.
        if (fUpdateCount == 0 && Index >= 0 && Index < PageCount()) fStack->setCurrentWidget(fPages[size_t(Index)]);
        update();
        if (!fSettingPage && !fDestroying && OnChange) OnChange(this);
    });
    connect(fStack, &QStackedWidget::currentChanged, this, [this](int) { FollowShownPage(); });
    LayoutParts();
}

TjxTBXPageControl::~TjxTBXPageControl()
{
    // The pages go with the control; they must not reach back into it while it dies.
    fDestroying = true;
    std::vector<TjxTBXTabSheet*> pages;
    pages.swap(fPages);
    for (auto* p : pages) {
        p->fPageControl = nullptr;
        delete p;
    }
}

TjxTBXTabSheet* TjxTBXPageControl::Pages(int Index) const
{
    return Index >= 0 && Index < PageCount() ? fPages[size_t(Index)] : nullptr;
}

TjxTBXTabSheet* TjxTBXPageControl::ActivePage() const { return Pages(ActivePageIndex()); }

int TjxTBXPageControl::ActivePageIndex() const
{
    int i = fTabBar->currentIndex();
    if (fUpdateCount > 0) {
        // The index is kept and only looked up again when pages moved, so that asking stays cheap.
        if (fPendingActive && Pages(fPendingIndex) != fPendingActive) fPendingIndex = IndexOf(fPendingActive);
        i = fPendingActive ? fPendingIndex : -1;
    }
    return i >= 0 && i < PageCount() && fPages[size_t(i)]->fTabVisible ? i : -1;
}

void TjxTBXPageControl::SetActivePage(TjxTBXTabSheet* Page) { SetActivePageIndex(IndexOf(Page)); }

int TjxTBXPageControl::IndexOf(const TjxTBXTabSheet* Page) const
{
    auto it = std::find(fPages.begin(), fPages.end(), Page);
    return it == fPages.end() ? -1 : int(it - fPages.begin());
}

void TjxTBXPageControl::SetActivePageIndex(int Index)
{
    if (Index < 0 || Index >= PageCount()) return;
    if (fUpdateCount > 0) {
        fPendingActive = fPages[size_t(Index)];
        fPendingIndex = Index;
        return;
    }
    fSettingPage = true;
    fTabBar->setCurrentIndex(Index);
    fStack->setCurrentWidget(fPages[size_t(Index)]);
    fSettingPage = false;
    update();
}

void TjxTBXPageControl::SetTabPosition(TTabPosition Value)
{
    if (Value != tpTop && Value != tpBottom && Value != tpLeft && Value != tpRight)
        throw Exception("Tab position is not supported");
    if (Value == fTabPosition) return;
    fTabPosition = Value;
    static const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest,
                                            QTabBar::RoundedEast};
    fTabBar->setShape(shapes[Value]);
    fTabBar->ForgetSizes();
    LayoutParts();
}

void TjxTBXPageControl::SetStyle(TTabStyle Value)
{
    if (Value != tsTabs && Value != tsButtons && Value != tsFlatButtons)
        throw Exception("Tab style is not supported");
    if (Value == fStyle) return;
    fStyle = Value;
    update();
}

#define TX_SETTER(Name, Type, Field, After)            \
    void TjxTBXPageControl::Name(Type Value)           \
    {                                                  \
        if (Value == Field) return;                    \
        Field = Value;                                 \
        After;                                         \
    }
TX_SETTER(SetHotTrack, bool, fHotTrack, update())
TX_SETTER(SetEdgeColorLight, TColor, fEdges.Light, update())
TX_SETTER(SetEdgeColor3DLight, TColor, fEdges.Light3D, update())
TX_SETTER(SetEdgeColorDark, TColor, fEdges.Dark, update())
TX_SETTER(SetEdgeColor3dDark, TColor, fEdges.Dark3D, update())
TX_SETTER(SetGradientTabColor, TColor, fGradientTabColor, update())
TX_SETTER(SetUseFancyTabs, bool, fUseFancyTabs, update())
TX_SETTER(SetFillEmptySpace, bool, fFillEmptySpace, update())
TX_SETTER(SetOwnerDraw, bool, fOwnerDraw, update())
TX_SETTER(SetColor, TColor, fColor, update())
TX_SETTER(SetClientBorderWidth, int, fClientBorderWidth, LayoutParts())
#undef TX_SETTER

void TjxTBXPageControl::SetImages(const std::vector<QPixmap>* Value)
{
    if (Value == fImages) return;
    fImages = Value;
    fTabBar->ForgetSizes();
    LayoutParts();
}

void TjxTBXPageControl::SetTabExtraWidth(int Value)
{
    if (Value == fTabExtraWidth) return;
    fTabExtraWidth = Value;
    fTabBar->ForgetSizes();
    // The tab bar keeps its layout until a tab changes.
    for (int i = 0; i < fTabBar->count(); ++i)
        fTabBar->setTabText(i, fTabBar->tabText(i));
    LayoutParts();
}

QRect TjxTBXPageControl::GetTabRect(int PageIndex) const
{
    if (PageIndex < 0 || PageIndex >= PageCount() || !fPages[size_t(PageIndex)]->fTabVisible) return QRect();
    const QRect r = fTabBar->tabRect(PageIndex);
    return r.isValid() ? r.translated(fTabBar->pos()) : QRect();
}

bool TjxTBXPageControl::TabInView(int PageIndex) const
{
    const QRect r = GetTabRect(PageIndex);
    return !r.isEmpty() && r.intersects(fTabBar->geometry());
}

int TjxTBXPageControl::TabToPageIndex(int TabIndex) const
{
    if (TabIndex < 0) return -1;
    int tab = -1;
    for (int i = 0; i < PageCount(); ++i)
        if (fPages[size_t(i)]->fTabVisible && ++tab == TabIndex) return i;
    return -1;
}

int TjxTBXPageControl::PageToTabIndex(int PageIndex) const
{
    if (PageIndex < 0 || PageIndex >= PageCount() || !fPages[size_t(PageIndex)]->fTabVisible) return -1;
    int tab = 0;
    for (int i = 0; i < PageIndex; ++i) tab += fPages[size_t(i)]->fTabVisible ? 1 : 0;
    return tab;
}

int TjxTBXPageControl::FocusedPageIndex() const
{
    // Qt's tab strip moves its current tab with the focus, so the focused tab is the current one.
    return fTabBar->hasFocus() ? ActivePageIndex() : -1;
}

QRect TjxTBXPageControl::StripRect() const
{
    const int t = fTabBar->sizeHint().height(), w = fTabBar->sizeHint().width();
    switch (fTabPosition) {
    case tpBottom: return QRect(0, height() - t - kStripMargin, width(), t + kStripMargin);
    case tpLeft: return QRect(0, 0, w + kStripMargin, height());
    case tpRight: return QRect(width() - w - kStripMargin, 0, w + kStripMargin, height());
    default: return QRect(0, 0, width(), t + kStripMargin);
    }
}

QRect TjxTBXPageControl::FrameRect() const
{
    const QRect s = StripRect();
    switch (fTabPosition) {
    case tpBottom: return QRect(0, 0, width(), s.top());
    case tpLeft: return QRect(s.width(), 0, width() - s.width(), height());
    case tpRight: return QRect(0, 0, s.left(), height());
    default: return QRect(0, s.height(), width(), height() - s.height());
    }
}

QRect TjxTBXPageControl::PageRect() const
{
    const int b = std::max(0, fClientBorderWidth);
    QRect r = FrameRect().adjusted(b, b, -b, -b);
    return r.isValid() ? r : QRect(FrameRect().topLeft(), QSize(0, 0));
}

void TjxTBXPageControl::LayoutParts()
{
    const QRect s = StripRect();
    switch (fTabPosition) {
    case tpBottom: fTabBar->setGeometry(kStripMargin, s.top(), std::max(0, width() - 2 * kStripMargin), s.height() - kStripMargin); break;
    case tpLeft: fTabBar->setGeometry(kStripMargin, kStripMargin, s.width() - kStripMargin, std::max(0, height() - 2 * kStripMargin)); break;
    case tpRight: fTabBar->setGeometry(s.left(), kStripMargin, s.width() - kStripMargin, std::max(0, height() - 2 * kStripMargin)); break;
    default: fTabBar->setGeometry(kStripMargin, kStripMargin, std::max(0, width() - 2 * kStripMargin), s.height() - kStripMargin); break;
    }
    fStack->setGeometry(PageRect());
    update();
}

void TjxTBXPageControl::resizeEvent(QResizeEvent*) { LayoutParts(); }

void TjxTBXPageControl::changeEvent(QEvent* Event)
{
    // A theme change arrives as a new palette or style: repaint in its colours.
    if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::StyleChange) update();
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) LayoutParts();
    QWidget::changeEvent(Event);
}

TColor TjxTBXPageControl::ThemeColor() const { return FromQColor(palette().color(QPalette::Window)); }

TColor TjxTBXPageControl::GradientBase() const
{
    return fGradientTabColor == clNone ? FromQColor(palette().color(QPalette::Button)) : fGradientTabColor;
}

void TjxTBXPageControl::PaintControl()
{
    if (fBitmap.size() != size()) fBitmap = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&fBitmap);
    fCanvas = &p;
    p.fillRect(fBitmap.rect(), ToQColor(fColor));
    if (fFillEmptySpace) p.fillRect(fBitmap.rect(), ToQColor(ThemeColor()));
    else p.fillRect(FrameRect(), ToQColor(ThemeColor()));
    switch (fStyle) {
    case tsButtons: DrawButtonTabs(); break;
    case tsFlatButtons: DrawFlatButtonTabs(); break;
    default:
        switch (fTabPosition) {
        case tpBottom: DrawTabsBottom(); break;
        case tpLeft: DrawTabsLeft(); break;
        case tpRight: DrawTabsRight(); break;
        default: DrawTabsTop(); break;
        }
    }
    const int focused = FocusedPageIndex();
    if (hasFocus() || fTabBar->hasFocus()) {
        const QRect r = GetTabRect(focused);
        if (focused >= 0 && !r.isEmpty()) {
            QStyleOptionFocusRect fo;
            fo.initFrom(this);
            fo.rect = r.adjusted(2, 1, -2, -1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, &p, this);
        }
    }
    fCanvas = nullptr;
}

void TjxTBXPageControl::paintEvent(QPaintEvent*)
{
    PaintControl();
    QPainter p(this);
    // The pages paint their own part of the face.
    if (PageCount() > 0) p.setClipRegion(QRegion(rect()) - QRegion(fStack->geometry()));
    p.drawImage(0, 0, fBitmap);
}

void TjxTBXPageControl::DrawTabsTop() { DrawTabsAt(tpTop); }
void TjxTBXPageControl::DrawTabsBottom() { DrawTabsAt(tpBottom); }
void TjxTBXPageControl::DrawTabsLeft() { DrawTabsAt(tpLeft); }
void TjxTBXPageControl::DrawTabsRight() { DrawTabsAt(tpRight); }
void TjxTBXPageControl::DrawButtonTabs() { DrawButtons(false); }
void TjxTBXPageControl::DrawFlatButtonTabs() { DrawButtons(true); }

void TjxTBXPageControl::DrawContents(int PageIndex, const QRect& R, bool Active)
{
    if (fOwnerDraw) {
        if (OnDrawTab) OnDrawTab(this, PageIndex, R, Active);
        return;
    }
    const TjxTBXTabSheet* page = fPages[size_t(PageIndex)];
    DrawTabCaption(fCanvas, R, page->fCaption, fTabPosition == tpTop || fTabPosition == tpBottom, fImages,
                   page->fImageIndex, page->isEnabled(), Active);
}

// Tabs on top, and the other positions mirrored: inactive tabs first, then the active one over
// them, then the page frame open where the active tab joins it.
void TjxTBXPageControl::DrawTabsAt(TTabPosition Pos)
{
    QPainter& p = *fCanvas;
    const bool horz = Pos == tpTop || Pos == tpBottom;
    const int gradient = horz ? gsVertical : gsHorizontal;
    const TColor base = GradientBase();
    const int active = ActivePageIndex();
    const int hot = fHotTrack ? fTabBar->HotIndex() : -1;
    // Moves a rectangle towards the page frame (positive) or away from it.
    auto towardsFrame = [Pos](QRect r, int d) {
        switch (Pos) {
        case tpTop: return r.translated(0, d);
        case tpBottom: return r.translated(0, -d);
        case tpLeft: return r.translated(d, 0);
        default: return r.translated(-d, 0);
        }
    };
    auto extendToFrame = [Pos](QRect r, int d) {
        switch (Pos) {
        case tpTop: return r.adjusted(0, 0, 0, d);
        case tpBottom: return r.adjusted(0, -d, 0, 0);
        case tpLeft: return r.adjusted(0, 0, d, 0);
        default: return r.adjusted(-d, 0, 0, 0);
        }
    };
    auto edges = [&](const QRect& r, bool isActive) {
        switch (Pos) {
        case tpTop: DrawTabEdgeTop(&p, r, fEdges); break;
        case tpBottom: (isActive ? DrawActiveTabEdgeBottom : DrawTabEdgeBottom)(&p, r, fEdges); break;
        case tpLeft: (isActive ? DrawActiveTabEdgeLeft : DrawTabEdgeLeft)(&p, r, fEdges); break;
        default: (isActive ? DrawActiveTabEdgeRight : DrawTabEdgeRight)(&p, r, fEdges); break;
        }
    };
    // The side along the strip loses one pixel: the right side for horizontal tabs, the bottom for vertical ones.
    auto inset = [horz](QRect r) { return horz ? r.adjusted(0, 0, -1, 0) : r.adjusted(0, 0, 0, -1); };
    auto background = [&](const QRect& r, TColor from, TColor to) {
        if (fUseFancyTabs) GradientFill(&p, from, to, gradient, r.adjusted(1, 1, -1, -1));
        else p.fillRect(r, ToQColor(ThemeColor()));
    };

    for (int i = 0; i < PageCount(); ++i) {
        if (i == active) continue;
        // Tabs scrolled out of the strip are not drawn: with thousands of tabs, drawing every
        // caption made each repaint of the strip slow.
        if (!TabInView(i)) continue;
        QRect r = GetTabRect(i);
        background(r, DarkenColor(base, 20), LightenColor(base, 20));
        if (i == hot) {
            const QColor hc = palette().color(QPalette::Highlight);
            switch (Pos) {
            case tpTop: p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 2, 3), hc); break;
            case tpBottom: p.fillRect(QRect(r.left() + 1, r.bottom() - 3, r.width() - 2, 3), hc); break;
            case tpLeft: p.fillRect(QRect(r.left() + 1, r.top() + 1, 3, r.height() - 2), hc); break;
            default: p.fillRect(QRect(r.right() - 3, r.top() + 1, 3, r.height() - 2), hc); break;
            }
        }
        edges(inset(extendToFrame(r, 2)), false);
        DrawContents(i, horz ? r.translated(-1, 0) : r.translated(0, -1), false);
    }
    QRect gap;
    if (active >= 0 && !GetTabRect(active).isEmpty()) {
        QRect r = GetTabRect(active);
        background(r, LightenColor(base, 20), base);
        r.adjust(-2, -2, 2, 2);
        gap = r;
        edges(inset(r), true);
        QRect c = horz ? r.adjusted(0, 2, 0, -2) : r.adjusted(2, 0, -2, 0);
        c = towardsFrame(horz ? c.translated(-1, 0) : c.translated(0, -1), -2);
        DrawContents(active, c, true);
    }
    DrawPageFrame(&p, FrameRect(), gap, Pos, fEdges);
}

void TjxTBXPageControl::DrawButtons(bool Flat)
{
    QPainter& p = *fCanvas;
    const TColor base = GradientBase();
    const int active = ActivePageIndex();
    auto draw = [&](int i, bool isActive) {
        if (!TabInView(i)) return;
        const QRect r = GetTabRect(i);
        if (isActive && fUseFancyTabs) GradientFill(&p, base, LightenColor(base, 20), gsRectangles, r);
        else p.fillRect(r, ToQColor(ThemeColor()));
        if (!Flat) {
            DrawButtonEdge(&p, r, isActive, fEdges);
        } else if (!isActive) {
            // Only a separator at the right: a dark line and a light one beside it.
            const int x = r.x() + r.width() - 2;
            p.fillRect(QRect(x, r.top() + 3, 1, std::max(0, r.height() - 6)), ToQColor(fEdges.Dark));
            p.fillRect(QRect(x + 1, r.top() + 3, 1, std::max(0, r.height() - 6)), ToQColor(fEdges.Light));
        } else {
            DrawButtonEdge(&p, r, true, TTabEdgeColors{fEdges.Dark3D, fEdges.Dark, fEdges.Light3D, fEdges.Light});
        }
        DrawContents(i, isActive && !Flat ? r.translated(1, 1) : r, isActive);
    };
    for (int i = 0; i < PageCount(); ++i)
        if (i != active) draw(i, false);
    if (active >= 0) draw(active, true);
}

void TjxTBXPageControl::mousePressEvent(QMouseEvent* Event)
{
    if (OnMouseDown) {
        const QPoint pt = Event->position().toPoint();
        OnMouseDown(this, Event->button(), ShiftStateOf(*Event), pt.x(), pt.y());
    }
    QWidget::mousePressEvent(Event);
}

void TjxTBXPageControl::TabBarMouseDown(QMouseEvent* Event)
{
    if (!OnMouseDown) return;
    const QPoint pt = Event->position().toPoint() + fTabBar->pos();
    OnMouseDown(this, Event->button(), ShiftStateOf(*Event), pt.x(), pt.y());
}

void TjxTBXPageControl::InsertPage(TjxTBXTabSheet* Page, int Index)
{
    Index = std::clamp(Index, 0, PageCount());
    const bool first = fPages.empty();
    fSettingPage = true;
    fPages.insert(fPages.begin() + Index, Page);
    fStack->addWidget(Page);
    if (fStack->currentWidget() != Page) Page->setUpdatesEnabled(false);
    fTabBar->insertTab(Index, Page->fCaption);
    SetTabShown(Index, Page->fTabVisible);
    if (fUpdateCount > 0) {
        if (first) fPendingActive = Page;
    } else if (first) {
        fStack->setCurrentWidget(Page);
    } else if (ActivePage()) {
        fStack->setCurrentWidget(ActivePage());
    }
    fSettingPage = false;
    if (fUpdateCount == 0) LayoutParts();
}

void TjxTBXPageControl::RemovePage(TjxTBXTabSheet* Page)
{
    const int index = IndexOf(Page);
    if (index < 0) return;
    fSettingPage = true;
    fPages.erase(fPages.begin() + index);
    // The tab to the right takes the place of an active one, as the strip does it.
    if (fUpdateCount > 0 && Page == fPendingActive)
        fPendingActive = fPages.empty() ? nullptr : fPages[size_t(std::min(index, PageCount() - 1))];
    fStack->removeWidget(Page);
    Page->setUpdatesEnabled(true);
    fTabBar->removeTab(index);
    if (fUpdateCount == 0 && ActivePage()) fStack->setCurrentWidget(ActivePage());
    fSettingPage = false;
    if (fUpdateCount == 0) LayoutParts();
}

void TjxTBXPageControl::MovePage(TjxTBXTabSheet* Page, int Index)
{
    const int from = IndexOf(Page);
    if (from < 0) return;
    Index = std::clamp(Index, 0, PageCount() - 1);
    if (from == Index) return;
    fSettingPage = true;
    fPages.erase(fPages.begin() + from);
    fPages.insert(fPages.begin() + Index, Page);
    fTabBar->moveTab(from, Index);
    fSettingPage = false;
    update();
}

// QTabBar::setTabVisible with the visibility a tab already has marks the layout as done: on a
// strip that is hidden (and so lays out later) the new caption's size would never be taken.
void TjxTBXPageControl::SetTabShown(int Index, bool Visible)
{
    if (fTabBar->isTabVisible(Index) != Visible) fTabBar->setTabVisible(Index, Visible);
}

void TjxTBXPageControl::UpdateTab(TjxTBXTabSheet* Page)
{
    const int index = IndexOf(Page);
    if (index < 0) return;
    fSettingPage = true;
    fTabBar->ForgetSize(index);
    fTabBar->setTabText(index, Page->fCaption);
    SetTabShown(index, Page->fTabVisible);
    if (fUpdateCount == 0 && ActivePage()) fStack->setCurrentWidget(ActivePage());
    fSettingPage = false;
    if (fUpdateCount == 0) LayoutParts();
}

// A switch of the stack's page turns the stack's updates off and on again, which walks every
// widget of every page, unless a page's updates are off by themselves: hidden pages keep theirs
// off, so that a switch costs what the two pages hold.
void TjxTBXPageControl::FollowShownPage()
{
    QWidget* shown = fStack->currentWidget();
    if (shown == fShownPage) return;
    if (fShownPage && fStack->indexOf(fShownPage) >= 0) fShownPage->setUpdatesEnabled(false);
    fShownPage = shown;
    if (shown) shown->setUpdatesEnabled(true);
}

void TjxTBXPageControl::BeginUpdate()
{
    if (fUpdateCount > 0) {
        ++fUpdateCount;
        return;
    }
    fPendingIndex = ActivePageIndex();
    fPendingActive = Pages(fPendingIndex);
    fUpdateCount = 1;
    // A hidden strip only marks its layout as due; shown again, it lays out once.
    fTabBarHadFocus = fTabBar->hasFocus();
    fTabBarHidden = !fTabBar->isHidden();
    if (fTabBarHidden) fTabBar->hide();
}

void TjxTBXPageControl::EndUpdate()
{
    if (fUpdateCount == 0 || --fUpdateCount > 0) return;
    TjxTBXTabSheet* active = fPendingActive;
    fPendingActive = nullptr;
    fPendingIndex = -1;
    if (fTabBarHidden) fTabBar->show();
    fTabBarHidden = false;
    fSettingPage = true;
    if (const int index = IndexOf(active); index >= 0) fTabBar->setCurrentIndex(index);
    if (ActivePage()) fStack->setCurrentWidget(ActivePage());
    fSettingPage = false;
    if (fTabBarHadFocus) fTabBar->setFocus();
    fTabBarHadFocus = false;
    LayoutParts();
}

void TjxTBXPageControl::FreePage(TjxTBXTabSheet* Page)
{
    if (!Page) return;
    if (Page->fPageControl == this) {
        RemovePage(Page);
        Page->fPageControl = nullptr;
    }
    delete Page;
}

// ---- TjxTBXTabSheet ----

TjxTBXTabSheet::TjxTBXTabSheet(QWidget* Owner) : QWidget(Owner) {}

TjxTBXTabSheet::~TjxTBXTabSheet()
{
    if (fPageControl) fPageControl->RemovePage(this);
}

void TjxTBXTabSheet::SetPageControl(TjxTBXPageControl* Value)
{
    if (Value == fPageControl) return;
    if (fPageControl) fPageControl->RemovePage(this);
    fPageControl = Value;
    if (Value) Value->InsertPage(this, Value->PageCount());
    else setParent(nullptr);
}

int TjxTBXTabSheet::PageIndex() const
{
    return fPageControl ? fPageControl->IndexOf(this) : -1;
}

void TjxTBXTabSheet::SetPageIndex(int Value)
{
    if (fPageControl) fPageControl->MovePage(this, Value);
}

void TjxTBXTabSheet::SetCaption(const QString& Value)
{
    if (Value == fCaption) return;
    fCaption = Value;
    if (fPageControl) fPageControl->UpdateTab(this);
}

void TjxTBXTabSheet::SetImageIndex(int Value)
{
    if (Value == fImageIndex) return;
    fImageIndex = Value;
    if (fPageControl) fPageControl->update();
}

void TjxTBXTabSheet::SetTabVisible(bool Value)
{
    if (Value == fTabVisible) return;
    fTabVisible = Value;
    if (fPageControl) fPageControl->UpdateTab(this);
}

TColor TjxTBXTabSheet::Color() const
{
    return fParentColor && fPageControl ? fPageControl->Color() : fColor;
}

void TjxTBXTabSheet::SetColor(TColor Value)
{
    fParentColor = false;
    if (Value == fColor) return;
    fColor = Value;
    update();
}

void TjxTBXTabSheet::SetParentColor(bool Value)
{
    if (Value == fParentColor) return;
    fParentColor = Value;
    update();
}

void TjxTBXTabSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The page shows the part of the control's face behind it.
    if (fPageControl && fPageControl->PageCount() > 0 && !fPageControl->Bitmap().isNull())
        p.drawImage(-mapTo(fPageControl.data(), QPoint(0, 0)), fPageControl->Bitmap());
    else
        p.fillRect(rect(), ToQColor(Color()));
}
