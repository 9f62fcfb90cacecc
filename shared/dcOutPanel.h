// Bordered panel and the splitter panel that divides its area between two child panels.
// The caption is shown, so it is a QString.
#pragma once
#include "platform/Color.h"
#include "shared/dcOutCommon.h"
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class QRubberBand;

// ---- Layout arithmetic, free of widgets ----

struct TSplitChildState {
    TAlign Align = alNone;
    QSize Size;             // current size of the child
    bool Animating = false;
};

struct TSplitLayoutInput {
    QRect Client;
    TAlignmentType AlignmentType = atHorizontal;
    int MinSize = 30;
    int SplitterSize = 3;
    std::vector<TSplitChildState> Children; // the taking-part children, at most two are laid out
    bool KeepProportions = false;
    double Proportion = 0.0;
};

struct TSplitLayout {
    std::vector<QRect> Rects; // one per laid-out child, in input order
    bool BarActive = false;
    int Aligned = -1;         // index of the edge-aligned child when the bar is active
    QRect Bar;
};

TSplitLayout LayoutSplit(const TSplitLayoutInput& In);
// Ordinary alignment: edge-aligned children stacked top, bottom, left, right, then alClient fills the rest.
std::vector<QRect> AlignPlain(const QRect& Client, const std::vector<TSplitChildState>& Children);
// Length along the split axis that the two children share (the client length less the bar).
int SplitAvailable(const QRect& Client, TAlign AlignedChild, int SplitterSize);
// A bar position (its left or top edge) clamped so that each side keeps MinSize.
int ClampSplitterPos(const QRect& Client, TAlign AlignedChild, int MinSize, int SplitterSize, int Pos);
// The aligned child's size along the axis when the bar is dropped at Pos.
int SizeFromSplitterPos(const QRect& Client, TAlign AlignedChild, int SplitterSize, int Pos);

// ---- Widgets ----

class TDCCustomBorderedPanel : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TDCCustomBorderedPanel(QWidget* Parent = nullptr);

    TBorderSides BorderSides() const { return fBorderSides; }
    void SetBorderSides(TBorderSides Value);
    TBevelCut BevelInner() const { return fBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return fBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    int BevelWidth() const { return fBevelWidth; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return fBorderWidth; }
    void SetBorderWidth(int Value);
    TColor Color() const { return fColor; }
    void SetColor(TColor Value);
    QString Caption() const { return fCaption; }
    void SetCaption(const QString& Value);
    TAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TAlignment Value);

    // Border plus present bevels, the width taken on every side in BorderSides.
    int TotalBorderWidth() const;
    // The area inside the borders of the chosen sides.
    QRect ClientRectangle() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    virtual void BordersChanged();

private:
    void UpdateMargins();
    TBorderSides fBorderSides = AllBorderSides();
    TBevelCut fBevelInner = bvLowered;
    TBevelCut fBevelOuter = bvNone;
    int fBevelWidth = 1;
    int fBorderWidth = 0;
    TColor fColor = clBtnFace;
    QString fCaption;
    TAlignment fAlignment = taCenter;
};

class TCustomDCSplitterPanel : public TDCCustomBorderedPanel {
    Q_OBJECT
public:
    explicit TCustomDCSplitterPanel(QWidget* Parent = nullptr);
    ~TCustomDCSplitterPanel() override;

    TAlign Align() const { return fAlign; }
    TAlignmentType AlignmentType() const { return fAlignmentType; }
    void SetAlignmentType(TAlignmentType Value);
    int MinSize() const { return fMinSize; }
    void SetMinSize(int Value);
    int SplitterSize() const { return fSplitterSize; }
    void SetSplitterSize(int Value);
    bool SmoothVisible() const { return fSmoothVisible; }
    void SetSmoothVisible(bool Value) { fSmoothVisible = Value; }
    TPositiveInteger SmoothStepCount() const { return fSmoothStepCount; }
    void SetSmoothStepCount(TPositiveInteger Value);
    uint32_t SmoothStepDelay() const { return fSmoothStepDelay; }
    void SetSmoothStepDelay(uint32_t Value) { fSmoothStepDelay = Value; }
    TDCVersion Version() const;
    TSmoothVisibleEvent OnSmoothVisible;

    // Plain panel: children are aligned like an ordinary panel; cleared once a splitter child joins.
    bool PlainPanel() const { return fPlainPanel; }
    void SetPlainPanel(bool Value);
    // Split child: this panel takes part in its parent's split.
    bool SplitChild() const { return fSplitChild; }
    void SetSplitChild(bool Value);
    // The two flags as stored: one byte each.
    std::string WriteData() const;
    void ReadData(const std::string& Data);

    // Sizes as an aligned child; the parent lays out again. The size is kept while the child is
    // alone (and fills the panel) and applies once a sibling joins the split.
    void SetWidth(int Value);
    void SetHeight(int Value);

    // While the panel is being filled its layout waits; Loaded lays it out, nested panels first.
    void BeginLoading();
    void Loaded();
    bool Loading() const { return fLoading; }

    // Lay out the children now (also done on resize and when children come, go, show or hide).
    void AlignControls();
    // The bar between the children, empty when it is not active.
    QRect SplitterRect() const { return fBarActive ? fBar : QRect(); }
    bool Dragging() const { return fDragging; }
    // Ends a drag without applying it.
    void CancelDrag();

    void setVisible(bool Visible) override;

    // Records the current share of the aligned child here and in nested panels, or clears it.
    void RecordProportions();
    void ClearProportions();

protected:
    void SetAlignValue(TAlign Value);
    virtual void DoSmoothVisible(bool NewVisibleValue);
    TCustomDCSplitterPanel* ParentSplitter() const;

    void BordersChanged() override;
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool event(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::vector<TCustomDCSplitterPanel*> TakingPart() const;
    TSplitLayoutInput LayoutInput(const std::vector<TCustomDCSplitterPanel*>& Kids) const;
    void Place(TCustomDCSplitterPanel* Child, const QRect& R);
    int AxisSize(const TCustomDCSplitterPanel* Child) const;
    void SetAxisSize(TCustomDCSplitterPanel* Child, int Size);
    int DragPos(const QPoint& P) const;
    void ShowFeedback();
    void EndDrag(bool Apply);
    void ChildVisibilityChanging(TCustomDCSplitterPanel* Child, bool Visible);
    void ChildVisibilityChanged(TCustomDCSplitterPanel* Child, bool Visible);
    void Animate(TCustomDCSplitterPanel* Aligned, int From, int To);
    void JoinParent();

    bool fPlainPanel = true;
    bool fDragging = false;
    int fDragOffset = 0;
    int fLastPos = 0;
    QPointer<QRubberBand> fFeedback;
    bool fSplitChild = false;
    TAlign fAlign = alNone;
    TAlignmentType fAlignmentType = atHorizontal;
    QPointer<TCustomDCSplitterPanel> fAlignedChild;
    QPointer<TCustomDCSplitterPanel> fFillingChild;
    bool fBarActive = false;
    QRect fBar;
    bool fKeepProportions = false;
    double fProportion = 0.0;
    int fMinSize = 30;
    int fSplitterSize = 3;
    bool fSmoothVisible = false;
    TPositiveInteger fSmoothStepCount = 10;
    uint32_t fSmoothStepDelay = 0;
    int fRestoreSize = -1;
    bool fAnimating = false;
    bool fLayingOut = false;
    bool fDestroying = false;
    bool fLoading = false;
    QSize fWanted{-1, -1};   // the size as a split child, -1 where none was set
};

class TDCSplitterPanel : public TCustomDCSplitterPanel {
    Q_OBJECT
public:
    explicit TDCSplitterPanel(QWidget* Parent = nullptr) : TCustomDCSplitterPanel(Parent) {}
    TAlign GetAlign() const { return Align(); }
    // Switching between a left/right and a top/bottom edge keeps the split's share.
    void SetAlign(TAlign Value);
};

// A splitter panel split in two, as the comparison and the file manager lay out their views:
// first on the left, second taking the rest, each a splitter panel of its own; splitters of 3
// pixels and sides of at least 30.
TDCSplitterPanel* NewSplitPair(QWidget* owner, const char* name, TDCSplitterPanel*& first, const char* firstName,
                               TDCSplitterPanel*& second, const char* secondName);
