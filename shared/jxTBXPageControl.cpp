// Themed page control and tab sheet.
#include "shared/jxTBXPageControl.h"
#include "platform/Themes.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QStyleOptionTab>
#include <algorithm>

// The tab strip: the tabs' geometry, the current tab, clicks, keys, the wheel and the scroll
// buttons for tabs that do not fit; the control paints the tabs. It draws nothing itself, so the
// control's face shows through. The tabs are laid out when something asks for their places
// after a change, so a batch of inserts and removals costs one layout however many tabs there
// are (Qt's tab bar lays itself out at each, and at each removal while the mouse rests on it).
class TjxTBXTabBar : public QWidget {
public:
    explicit TjxTBXTabBar(TjxTBXPageControl* Owner) : QWidget(Owner), fOwner(Owner)
    {
        setObjectName("tabStrip");
        setFocusPolicy(Qt::TabFocus);
        setMouseTracking(true);
        for (int i = 0; i < 2; ++i) {
            auto* b = new QToolButton(this);
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->hide();
            connect(b, &QToolButton::clicked, this, [this, i] { Scroll(i == 0 ? -1 : 1); });
            fScrollers[i] = b;
        }
        SetVertical(false);
    }
    // The current tab changed (by a call, a click, a key, the wheel or a removal); -1 when none is left.
    std::function<void(int)> OnCurrentChanged;

    int count() const { return static_cast<int>(fTabs.size()); }
    int currentIndex() const { return fCurrent; }
    int HotIndex() const { return fHot; }
    void setCurrentIndex(int Index)
    {
        if (Index < 0 || Index >= count() || Index == fCurrent) return;
        fCurrent = Index;
        fShowCurrent = true;
        Changed(false);
        if (OnCurrentChanged) OnCurrentChanged(fCurrent);
    }
    void insertTab(int Index, const QString& Text)
    {
        if (Index < 0 || Index > count()) Index = count();
        Tab tab;
        tab.text = Text;
        fTabs.insert(fTabs.begin() + Index, std::move(tab));
        if (fHot >= Index) ++fHot;
        Changed(true);
        if (count() == 1) setCurrentIndex(Index);
        else if (Index <= fCurrent) ++fCurrent;
    }
    // The current tab goes to its right neighbour, or the left one at the end, as Qt's bar does.
    void removeTab(int Index)
    {
        if (Index < 0 || Index >= count()) return;
        fTabs.erase(fTabs.begin() + Index);
        if (fHot == Index) fHot = -1;
        else if (fHot > Index) --fHot;
        Changed(true);
        if (Index == fCurrent) {
            fCurrent = -1;
            const int next = NextShown(std::min(Index, count() - 1), 1, true);
            if (next >= 0) setCurrentIndex(next);
            else if (OnCurrentChanged) OnCurrentChanged(-1);
        } else if (Index < fCurrent) {
            --fCurrent;
            if (OnCurrentChanged) OnCurrentChanged(fCurrent);
        }
    }
    void moveTab(int From, int To)
    {
        if (From == To || From < 0 || To < 0 || From >= count() || To >= count()) return;
        Tab t = std::move(fTabs[size_t(From)]);
        fTabs.erase(fTabs.begin() + From);
        fTabs.insert(fTabs.begin() + To, std::move(t));
        const int before = fCurrent;
        if (fCurrent == From) fCurrent = To;
        else if (From < fCurrent && fCurrent <= To) --fCurrent;
        else if (To <= fCurrent && fCurrent < From) ++fCurrent;
        fHot = -1;
        Changed(true);
        if (fCurrent != before && OnCurrentChanged) OnCurrentChanged(fCurrent);
    }
    QString tabText(int Index) const { return fTabs[size_t(Index)].text; }
    void setTabText(int Index, const QString& Text)
    {
        Tab& t = fTabs[size_t(Index)];
        if (t.text == Text) return;
        t.text = Text;
        t.size = QSize();
        Changed(true);
    }
    bool isTabVisible(int Index) const { return fTabs[size_t(Index)].visible; }
    void setTabVisible(int Index, bool Visible)
    {
        Tab& t = fTabs[size_t(Index)];
        if (t.visible == Visible) return;
        t.visible = Visible;
        Changed(true);
        if (!Visible && Index == fCurrent) {
            const int next = NextShown(Index, 1, true);
            if (next >= 0) setCurrentIndex(next);
        }
    }
    // A tab's size is kept with the tab until its caption changes or this is called.
    void ForgetSize(int Index)
    {
        fTabs[size_t(Index)].size = QSize();
        Changed(true);
    }
    void ForgetSizes()
    {
        for (Tab& t : fTabs) t.size = QSize();
        Changed(true);
    }
    void SetVertical(bool Value)
    {
        fVertical = Value;
        fScrollers[0]->setArrowType(Value ? Qt::UpArrow : Qt::LeftArrow);
        fScrollers[1]->setArrowType(Value ? Qt::DownArrow : Qt::RightArrow);
        ForgetSizes();
    }
    // In this strip's coordinates, scrolled; empty for a hidden tab.
    QRect tabRect(int Index) const
    {
        if (Index < 0 || Index >= count()) return QRect();
        Layout();
        const Tab& t = fTabs[size_t(Index)];
        if (!t.visible) return QRect();
        return fVertical ? t.rect.translated(0, -fOffset) : t.rect.translated(-fOffset, 0);
    }
    int tabAt(const QPoint& Pos) const
    {
        Layout();
        if (Along(Pos) >= Room()) return -1; // on the scroll buttons
        // The tabs stand in order: the first that ends past the point holds it, if any does.
        const int at = Along(Pos) + fOffset;
        auto it = std::partition_point(fEnds.begin(), fEnds.end(), [at](int end) { return end <= at; });
        if (it == fEnds.end()) return -1;
        const int index = fShownIndex[size_t(it - fEnds.begin())];
        return tabRect(index).contains(Pos) ? index : -1;
    }
    QSize sizeHint() const override
    {
        Layout();
        return fVertical ? QSize(fThickness, fLength) : QSize(fLength, fThickness);
    }
    QSize minimumSizeHint() const override { return QSize(); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        fShowCurrent = true;
        Changed(false);
    }
    void showEvent(QShowEvent*) override { Changed(false); }
    void changeEvent(QEvent* Event) override
    {
        if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) ForgetSizes();
        QWidget::changeEvent(Event);
    }
    void mousePressEvent(QMouseEvent* Event) override
    {
        // As Qt's bar: the left button chooses the tab before the owner hears of the press;
        // other buttons go on to the control.
        if (Event->button() == Qt::LeftButton) {
            const int index = tabAt(Event->position().toPoint());
            if (index >= 0) setCurrentIndex(index);
        } else {
            Event->ignore();
        }
        fOwner->TabBarMouseDown(Event);
    }
    void mouseMoveEvent(QMouseEvent* Event) override
    {
        SetHot(tabAt(Event->position().toPoint()));
        QWidget::mouseMoveEvent(Event);
    }
    void leaveEvent(QEvent* Event) override
    {
        SetHot(-1);
        QWidget::leaveEvent(Event);
    }
    void keyPressEvent(QKeyEvent* Event) override
    {
        if (Event->key() != Qt::Key_Left && Event->key() != Qt::Key_Right) {
            Event->ignore();
            return;
        }
        const int next = NextShown(fCurrent + (Event->key() == Qt::Key_Left ? -1 : 1), Event->key() == Qt::Key_Left ? -1 : 1, false);
        if (next >= 0) setCurrentIndex(next);
    }
    void wheelEvent(QWheelEvent* Event) override
    {
        fWheel += Event->angleDelta().y() != 0 ? Event->angleDelta().y() : Event->angleDelta().x();
        const int steps = fWheel / QWheelEvent::DefaultDeltasPerStep;
        if (steps == 0) return;
        fWheel = 0;
        const int dir = steps > 0 ? -1 : 1;
        const int next = NextShown(fCurrent + dir, dir, false);
        if (next >= 0) setCurrentIndex(next);
    }
    void focusInEvent(QFocusEvent*) override { fOwner->update(); }
    void focusOutEvent(QFocusEvent*) override { fOwner->update(); }
    void paintEvent(QPaintEvent*) override {}

private:
    struct Tab {
        QString text;
        QSize size; // invalid until measured
        QRect rect; // unscrolled
        bool visible = true;
    };

    int Along(const QPoint& P) const { return fVertical ? P.y() : P.x(); }
    int Extent() const { return fVertical ? height() : width(); }
    int ScrollerSize() const
    {
        return std::max(12, style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this));
    }
    // The room the tabs show in: all of the strip, less the two scroll buttons when they do not fit.
    int Room() const { return fLength > Extent() ? std::max(0, Extent() - 2 * ScrollerSize()) : Extent(); }
    int MaxOffset() const { return std::max(0, fLength - Room()); }

    // The nearest shown tab from Index on in direction Dir; with Both, also the other way.
    int NextShown(int Index, int Dir, bool Both) const
    {
        for (int i = Index; i >= 0 && i < count(); i += Dir)
            if (fTabs[size_t(i)].visible) return i;
        if (Both)
            for (int i = Index - Dir; i >= 0 && i < count(); i -= Dir)
                if (fTabs[size_t(i)].visible) return i;
        return -1;
    }

    // Geometry is worked out on the next question; the scroll buttons follow once the event loop runs.
    void Changed(bool Geometry)
    {
        if (Geometry) fDirty = true;
        update();
        if (!fSyncPosted) {
            fSyncPosted = true;
            QMetaObject::invokeMethod(this, [this] { SyncScrollers(); }, Qt::QueuedConnection);
        }
    }

    void Layout() const
    {
        auto* self = const_cast<TjxTBXTabBar*>(this);
        if (fDirty) {
            fDirty = false;
            self->setProperty("layoutCount", property("layoutCount").toInt() + 1);
            int thickness = 0;
            for (Tab& t : self->fTabs) {
                if (!t.visible) continue;
                if (!t.size.isValid()) t.size = MeasureTab(t.text);
                thickness = std::max(thickness, fVertical ? t.size.width() : t.size.height());
            }
            int pos = 0;
            self->fEnds.clear();
            self->fShownIndex.clear();
            for (int i = 0; i < count(); ++i) {
                Tab& t = self->fTabs[size_t(i)];
                if (!t.visible) continue;
                const int len = fVertical ? t.size.height() : t.size.width();
                t.rect = fVertical ? QRect(0, pos, thickness, len) : QRect(pos, 0, len, thickness);
                pos += len;
                self->fEnds.push_back(pos);
                self->fShownIndex.push_back(i);
            }
            self->fLength = pos;
            self->fThickness = thickness;
        }
        if (fShowCurrent && fCurrent >= 0 && fCurrent < count() && isVisible()) {
            // Scrolled so that the current tab shows whole, where it fits.
            fShowCurrent = false;
            const QRect r = fTabs[size_t(fCurrent)].rect;
            const int start = fVertical ? r.top() : r.left();
            const int end = start + (fVertical ? r.height() : r.width());
            if (start < fOffset) self->fOffset = start;
            else if (end > fOffset + Room()) self->fOffset = end - Room();
        }
        self->fOffset = std::clamp(fOffset, 0, MaxOffset());
    }

    void SyncScrollers()
    {
        fSyncPosted = false;
        Layout();
        const bool show = fLength > Extent();
        const int b = ScrollerSize();
        for (int i = 0; i < 2; ++i) {
            QToolButton* s = fScrollers[i];
            s->setVisible(show);
            if (!show) continue;
            const int at = Extent() - (2 - i) * b;
            s->setGeometry(fVertical ? QRect(0, at, width(), b) : QRect(at, 0, b, height()));
        }
        fScrollers[0]->setEnabled(fOffset > 0);
        fScrollers[1]->setEnabled(fOffset < MaxOffset());
        fOwner->update();
    }

    // One tab on: the offset goes to the start of the tab before or after the first one shown.
    void Scroll(int Dir)
    {
        Layout();
        int target = fOffset;
        if (Dir < 0) {
            for (int k = int(fEnds.size()) - 1; k >= 0; --k) {
                const int start = k == 0 ? 0 : fEnds[size_t(k - 1)];
                if (start < fOffset) {
                    target = start;
                    break;
                }
            }
        } else {
            for (size_t k = 0; k < fEnds.size(); ++k) {
                const int start = k == 0 ? 0 : fEnds[k - 1];
                if (start > fOffset) {
                    target = start;
                    break;
                }
            }
        }
        fOffset = std::clamp(target, 0, MaxOffset());
        SyncScrollers(); // the buttons' states at once, for the next click
        update();
    }

    QSize MeasureTab(const QString& Text) const
    {
        // As Qt's bar measures a tab without icon or buttons.
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.shape = fVertical ? (fOwner->TabPosition() == tpLeft ? QTabBar::RoundedWest : QTabBar::RoundedEast)
                              : (fOwner->TabPosition() == tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
        opt.text = Text;
        const QFontMetrics fm = fontMetrics();
        const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this);
        const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this);
        const int textWidth = fm.size(Qt::TextShowMnemonic, Text).width();
        const QSize contents = fVertical ? QSize(fm.height() + vframe, textWidth + hframe)
                                         : QSize(textWidth + hframe, fm.height() + vframe);
        QSize s = style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, contents, this);
        const auto* images = fOwner->Images();
        if (images && !images->empty()) {
            const QSize img = images->front().size();
            if (fVertical) s = QSize(std::max(s.width(), img.width() + 8), s.height() + img.height() + 4);
            else s = QSize(s.width() + img.width() + 4, std::max(s.height(), img.height() + 8));
        }
        if (const int extra = fOwner->TabExtraWidth(); extra > 0) {
            // Wide enough for the caption in bold too.
            QFont bold = font();
            bold.setBold(true);
            const int boldExtra = QFontMetrics(bold).horizontalAdvance(Text) - fm.horizontalAdvance(Text);
            if (fVertical) s.setHeight(s.height() + extra + std::max(0, boldExtra));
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
    std::vector<Tab> fTabs;
    // Of the shown tabs, in order: where each ends along the strip, and its index.
    std::vector<int> fEnds;
    std::vector<int> fShownIndex;
    QToolButton* fScrollers[2] = {nullptr, nullptr};
    int fCurrent = -1;
    int fHot = -1;
    int fLength = 0;    // of all shown tabs together
    int fThickness = 0; // of the tallest (the widest, upright)
    mutable int fOffset = 0;
    mutable bool fDirty = true;
    mutable bool fShowCurrent = false;
    bool fSyncPosted = false;
    bool fVertical = false;
    int fWheel = 0;
};

namespace {
// Room above the tabs for the active tab, which grows by 2 pixels.
const int kStripMargin = 2;
} // namespace

// The pages, one of them shown. No layout: a layout looks through all its items at each child
// that leaves it, so closing thousands of pages would cost the square of their number.
class TjxTBXPageStack : public QWidget {
public:
    explicit TjxTBXPageStack(QWidget* Parent) : QWidget(Parent) {}
    std::function<void()> OnCurrentChanged;

    QWidget* CurrentPage() const { return fCurrent; }
    // A page is added hidden; the first one the stack gets is shown.
    void AddPage(QWidget* Page)
    {
        Page->hide();
        Page->setParent(this);
        Page->setGeometry(rect());
        if (!fCurrent) SetCurrentPage(Page);
    }
    // The page stays a child of the stack until it is deleted or given another parent; it is
    // hidden at once, and the focus it held goes to the page shown next.
    void RemovePage(QWidget* Page)
    {
        if (Page != fCurrent) return;
        QWidget* focus = window()->focusWidget();
        fFocusLeftWithPage = focus && (focus == Page || Page->isAncestorOf(focus));
        fCurrent = nullptr;
        Page->hide();
        if (OnCurrentChanged) OnCurrentChanged();
    }
    void SetCurrentPage(QWidget* Page)
    {
        if (Page == fCurrent || (Page && Page->parentWidget() != this)) return;
        QWidget* focus = window()->focusWidget();
        QWidget* old = fCurrent;
        const bool focusWasOnOld = (focus && old && old->isAncestorOf(focus)) || fFocusLeftWithPage;
        fFocusLeftWithPage = false;
        fCurrent = Page;
        if (Page) {
            Page->setGeometry(rect());
            Page->show();
            Page->raise();
        }
        if (old) {
            old->clearFocus();
            old->hide();
        }
        // The focus goes with the page: to the new page's last focus widget, else to its
        // first widget that takes the focus by Tab, else to the page itself.
        if (focusWasOnOld && Page) {
            if (QWidget* last = Page->focusWidget()) {
                last->setFocus();
            } else {
                QWidget* first = nullptr;
                for (QWidget* w = Page->nextInFocusChain(); w && w != Page; w = w->nextInFocusChain())
                    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isEnabled() &&
                        Page->isAncestorOf(w) && w->isVisibleTo(Page)) {
                        first = w;
                        break;
                    }
                (first ? first : Page)->setFocus();
            }
        }
        if (OnCurrentChanged) OnCurrentChanged();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (fCurrent) fCurrent->setGeometry(rect());
    }
    void childEvent(QChildEvent* Event) override
    {
        // A page deleted or taken elsewhere while shown.
        if (Event->type() == QEvent::ChildRemoved && Event->child() == fCurrent.data()) RemovePage(fCurrent);
        QWidget::childEvent(Event);
    }

private:
    QPointer<QWidget> fCurrent;
    bool fFocusLeftWithPage = false;
};

// ---- TjxTBXPageControl ----

TjxTBXPageControl::TjxTBXPageControl(QWidget* Parent)
    : QWidget(Parent), fTabBar(new TjxTBXTabBar(this)), fStack(new TjxTBXPageStack(this))
{
    setFocusProxy(fTabBar);
    fTabBar->OnCurrentChanged = [this](int Index) {
        // While updating, the strip's current tab only follows removals; EndUpdate shows the page.
        if (fUpdateCount == 0 && Index >= 0 && Index < PageCount()) fStack->SetCurrentPage(fPages[size_t(Index)]);
        update();
        if (!fSettingPage && !fDestroying && OnChange) OnChange(this);
    };
    fStack->OnCurrentChanged = [this] { FollowShownPage(); };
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
    fStack->SetCurrentPage(fPages[size_t(Index)]);
    fSettingPage = false;
    update();
}

void TjxTBXPageControl::SetTabPosition(TTabPosition Value)
{
    if (Value != tpTop && Value != tpBottom && Value != tpLeft && Value != tpRight)
        throw Exception("Tab position is not supported");
    if (Value == fTabPosition) return;
    fTabPosition = Value;
    fTabBar->SetVertical(Value == tpLeft || Value == tpRight);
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

void TjxTBXPageControl::paintEvent(QPaintEvent* Event)
{
    // The pages paint their own part of the face. A page's child that repaints (a caret, a scroll
    // bar) asks this control to paint only there: the face stays as it is, and so do the pages'
    // part of the bitmap, which only a palette change alters (and that repaints the whole).
    QRegion face(rect());
    if (PageCount() > 0) face -= QRegion(fStack->geometry());
    const bool faceAsked = Event->region().intersects(face);
    if (faceAsked || fBitmap.size() != size()) PaintControl();
    if (!faceAsked) return;
    QPainter p(this);
    p.setClipRegion(face);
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
    DrawTabCaption(fCanvas, R, page->ShownCaption(), fTabPosition == tpTop || fTabPosition == tpBottom, fImages,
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
        // The active tab carries an edge on its outer side, so that it stands out in every theme
        // and not only by being raised.
        const QColor mark = ActiveTabEdge(palette());
        switch (Pos) {
        case tpTop: p.fillRect(QRect(r.left() + 2, r.top() + 1, r.width() - 5, 2), mark); break;
        case tpBottom: p.fillRect(QRect(r.left() + 2, r.bottom() - 2, r.width() - 5, 2), mark); break;
        case tpLeft: p.fillRect(QRect(r.left() + 1, r.top() + 2, 2, r.height() - 5), mark); break;
        default: p.fillRect(QRect(r.right() - 2, r.top() + 2, 2, r.height() - 5), mark); break;
        }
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
    fStack->AddPage(Page);
    if (fStack->CurrentPage() != Page) Page->setUpdatesEnabled(false);
    fTabBar->insertTab(Index, Page->ShownCaption());
    SetTabShown(Index, Page->fTabVisible);
    if (fUpdateCount > 0) {
        if (first) fPendingActive = Page;
    } else if (first) {
        fStack->SetCurrentPage(Page);
    } else if (ActivePage()) {
        fStack->SetCurrentPage(ActivePage());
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
    fStack->RemovePage(Page);
    Page->setUpdatesEnabled(true);
    fTabBar->removeTab(index);
    if (fUpdateCount == 0 && ActivePage()) fStack->SetCurrentPage(ActivePage());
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

void TjxTBXPageControl::SetTabShown(int Index, bool Visible) { fTabBar->setTabVisible(Index, Visible); }

void TjxTBXPageControl::UpdateTab(TjxTBXTabSheet* Page)
{
    const int index = IndexOf(Page);
    if (index < 0) return;
    fSettingPage = true;
    fTabBar->ForgetSize(index);
    fTabBar->setTabText(index, Page->ShownCaption());
    SetTabShown(index, Page->fTabVisible);
    if (fUpdateCount == 0 && ActivePage()) fStack->SetCurrentPage(ActivePage());
    fSettingPage = false;
    if (fUpdateCount == 0) LayoutParts();
}

// A switch of the stack's page turns the stack's updates off and on again, which walks every
// widget of every page, unless a page's updates are off by themselves: hidden pages keep theirs
// off, so that a switch costs what the two pages hold.
void TjxTBXPageControl::FollowShownPage()
{
    QWidget* shown = fStack->CurrentPage();
    if (shown == fShownPage) return;
    if (fShownPage && IndexOf(static_cast<const TjxTBXTabSheet*>(fShownPage.data())) >= 0)
        fShownPage->setUpdatesEnabled(false);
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
    if (ActivePage()) fStack->SetCurrentPage(ActivePage());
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

QString TjxTBXTabSheet::ShownCaption() const { return FileNameTextToDisplay(fCaption); }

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

void TjxTBXTabSheet::paintEvent(QPaintEvent* Event)
{
    QPainter p(this);
    // The page shows the part of the control's face behind it.
    if (fPageControl && fPageControl->PageCount() > 0 && !fPageControl->Bitmap().isNull()) {
        const QRect r = Event->rect();
        p.drawImage(r, fPageControl->Bitmap(), r.translated(mapTo(fPageControl.data(), QPoint(0, 0))));
    } else {
        p.fillRect(rect(), ToQColor(Color()));
    }
}
