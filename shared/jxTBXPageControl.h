// Themed page control that paints its whole face, tabs included, and the tab sheet that blends with it.
// Tab captions are QStrings.
#pragma once
#include "platform/Color.h"
#include "platform/Keys.h"
#include "platform/Object.h"
#include "shared/jxTBXStdFunc.h"
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class TjxTBXPageStack;
class TjxTBXTabBar;
class TjxTBXTabSheet;

enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

class TjxTBXPageControl : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TjxTBXPageControl(QWidget* Parent = nullptr);
    ~TjxTBXPageControl() override;

    int PageCount() const { return static_cast<int>(fPages.size()); }
    TjxTBXTabSheet* Pages(int Index) const;
    TjxTBXTabSheet* ActivePage() const;
    void SetActivePage(TjxTBXTabSheet* Page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int Index);
    int IndexOf(const TjxTBXTabSheet* Page) const;
    // Between BeginUpdate and EndUpdate pages come and go without the tab strip being laid out
    // or the shown page switched each time (both cost as much as there are pages): the strip is
    // laid out once and the page made active last is shown at EndUpdate. ActivePage answers that
    // page meanwhile. Calls nest; nothing in between may return to the event loop.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return fUpdateCount > 0; }
    // Takes the page out and frees it. SetPageControl(nullptr) followed by delete does the same
    // but first moves the page to a window of its own, which walks the whole window's focus chain.
    void FreePage(TjxTBXTabSheet* Page);

    TTabPosition TabPosition() const { return fTabPosition; }
    // Refuses a position other than top, bottom, left or right.
    void SetTabPosition(TTabPosition Value);
    TTabStyle Style() const { return fStyle; }
    // Refuses a style other than tabs, buttons or flat buttons.
    void SetStyle(TTabStyle Value);
    bool HotTrack() const { return fHotTrack; }
    void SetHotTrack(bool Value);
    const std::vector<QPixmap>* Images() const { return fImages; }
    void SetImages(const std::vector<QPixmap>* Value);
    // Room an OnDrawTab handler needs beside the image and the caption (a close glyph, say);
    // with it, each tab is also wide enough for its caption in bold.
    int TabExtraWidth() const { return fTabExtraWidth; }
    void SetTabExtraWidth(int Value);

    TColor EdgeColorLight() const { return fEdges.Light; }
    void SetEdgeColorLight(TColor Value);
    TColor EdgeColor3DLight() const { return fEdges.Light3D; }
    void SetEdgeColor3DLight(TColor Value);
    TColor EdgeColorDark() const { return fEdges.Dark; }
    void SetEdgeColorDark(TColor Value);
    TColor EdgeColor3dDark() const { return fEdges.Dark3D; }
    void SetEdgeColor3dDark(TColor Value);
    int ClientBorderWidth() const { return fClientBorderWidth; }
    void SetClientBorderWidth(int Value);
    TColor GradientTabColor() const { return fGradientTabColor; }
    void SetGradientTabColor(TColor Value);
    bool UseFancyTabs() const { return fUseFancyTabs; }
    void SetUseFancyTabs(bool Value);
    bool FillEmptySpace() const { return fFillEmptySpace; }
    void SetFillEmptySpace(bool Value);
    bool OwnerDraw() const { return fOwnerDraw; }
    void SetOwnerDraw(bool Value);
    TColor Color() const { return fColor; }
    void SetColor(TColor Value);

    // The tab's rectangle in this control's coordinates; empty for a hidden page.
    QRect GetTabRect(int PageIndex) const;
    // The tab shows at least in part (it is neither hidden nor scrolled out of the strip); only
    // such tabs are drawn.
    bool TabInView(int PageIndex) const;
    // Tab index (position among the visible tabs) to page index, -1 when there is no such tab.
    int TabToPageIndex(int TabIndex) const;
    int PageToTabIndex(int PageIndex) const;
    // Page index of the tab that has the keyboard focus, -1 when none.
    int FocusedPageIndex() const;
    // The area the pages occupy.
    QRect PageRect() const;

    // The off-screen face; OnDrawTab draws on Canvas(), which paints into it.
    const QImage& Bitmap() const { return fBitmap; }
    QPainter* Canvas() const { return fCanvas; }
    // Renders the whole face into the bitmap.
    virtual void PaintControl();

    // Called for every visible tab while OwnerDraw is on.
    std::function<void(TjxTBXPageControl* Control, int TabIndex, const QRect& Rect, bool Active)> OnDrawTab;
    // The user chose another page.
    TNotifyEvent OnChange;
    // A mouse button pressed on the control or its tab strip, in this control's coordinates.
    std::function<void(TObject* Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y)> OnMouseDown;

protected:
    virtual void DrawTabsTop();
    virtual void DrawTabsBottom();
    virtual void DrawTabsLeft();
    virtual void DrawTabsRight();
    virtual void DrawButtonTabs();
    virtual void DrawFlatButtonTabs();

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    friend class TjxTBXTabSheet;
    friend class TjxTBXTabBar;
    void InsertPage(TjxTBXTabSheet* Page, int Index);
    void RemovePage(TjxTBXTabSheet* Page);
    void MovePage(TjxTBXTabSheet* Page, int Index);
    void UpdateTab(TjxTBXTabSheet* Page);
    void SetTabShown(int Index, bool Visible);
    void LayoutParts();
    QRect StripRect() const;
    QRect FrameRect() const;
    TColor ThemeColor() const;
    TColor GradientBase() const;
    void DrawTabsAt(TTabPosition Position);
    void DrawButtons(bool Flat);
    void DrawContents(int PageIndex, const QRect& R, bool Active);
    void TabBarMouseDown(QMouseEvent* Event);
    void Changed();
    void FollowShownPage();

    std::vector<TjxTBXTabSheet*> fPages;
    TjxTBXTabBar* fTabBar;
    TjxTBXPageStack* fStack;
    QImage fBitmap;
    QPainter* fCanvas = nullptr;
    TTabEdgeColors fEdges;
    int fClientBorderWidth = 4;
    TColor fGradientTabColor = clNone;
    bool fUseFancyTabs = false;
    bool fFillEmptySpace = true;
    bool fOwnerDraw = true;
    TColor fColor = clBtnFace;
    TTabPosition fTabPosition = tpTop;
    TTabStyle fStyle = tsTabs;
    bool fHotTrack = false;
    const std::vector<QPixmap>* fImages = nullptr;
    int fTabExtraWidth = 0;
    bool fSettingPage = false;
    bool fDestroying = false;
    int fUpdateCount = 0;
    TjxTBXTabSheet* fPendingActive = nullptr; // while updating: the active page
    mutable int fPendingIndex = -1;           // its index when last looked up
    bool fTabBarHidden = false;               // hidden for the update (a hidden strip defers its layout)
    bool fTabBarHadFocus = false;
    QPointer<QWidget> fShownPage;             // the stack's page whose updates are on
};

// BeginUpdate for a scope; EndUpdate also when the scope is left by an exception.
class TjxTBXPageUpdate {
public:
    explicit TjxTBXPageUpdate(TjxTBXPageControl* Control) : fControl(Control) { fControl->BeginUpdate(); }
    ~TjxTBXPageUpdate()
    {
        if (fControl) fControl->EndUpdate();
    }
    TjxTBXPageUpdate(const TjxTBXPageUpdate&) = delete;
    TjxTBXPageUpdate& operator=(const TjxTBXPageUpdate&) = delete;

private:
    QPointer<TjxTBXPageControl> fControl;
};

class TjxTBXTabSheet : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TjxTBXTabSheet(QWidget* Owner = nullptr);
    ~TjxTBXTabSheet() override;

    TjxTBXPageControl* PageControl() const { return fPageControl; }
    // Moves the sheet to the end of that control's pages (nullptr takes it out).
    void SetPageControl(TjxTBXPageControl* Value);
    int PageIndex() const;
    void SetPageIndex(int Value);
    QString Caption() const { return fCaption; }
    void SetCaption(const QString& Value);
    // The caption as the tab shows it: a file's name, whose bidirectional controls would turn
    // it around, shows them as their bytes.
    QString ShownCaption() const;
    int ImageIndex() const { return fImageIndex; }
    void SetImageIndex(int Value);
    bool TabVisible() const { return fTabVisible; }
    void SetTabVisible(bool Value);
    TColor Color() const;
    void SetColor(TColor Value);
    bool ParentColor() const { return fParentColor; }
    void SetParentColor(bool Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    friend class TjxTBXPageControl;
    QPointer<TjxTBXPageControl> fPageControl;
    QString fCaption;
    int fImageIndex = -1;
    bool fTabVisible = true;
    TColor fColor = clBtnFace;
    bool fParentColor = false;
};
