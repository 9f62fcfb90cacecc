// Bordered panel and the splitter panel.
#include "shared/dcOutPanel.h"
#include "shared/dcoutconst.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QThread>
#include <algorithm>
#include <cmath>

// ---- Layout arithmetic ----

namespace {
// QRect::right() and bottom() name the last pixel inside; these two give the edge just past it, so
// differences are plain lengths: x 10 and width 100 give 110, not 109.
int RightOf(const QRect& r) { return r.x() + r.width(); }
int BottomOf(const QRect& r) { return r.y() + r.height(); }
// Only alLeft and alRight measure along the width; any other alignment falls to the height.
int AxisLength(const QRect& r, TAlign a) { return IsHorizontalEdge(a) ? r.width() : r.height(); }
} // namespace

// The length the two children share once the bar has its part: 203 with a bar of 3 leaves 200.
// LayoutSplit multiplies by the same measure, so a recorded proportion comes back unchanged. It is
// negative when the client is shorter than the bar.
int SplitAvailable(const QRect& Client, TAlign AlignedChild, int SplitterSize)
{
    return AxisLength(Client, AlignedChild) - SplitterSize;
}

// Works on numbers alone and touches no widget. The rectangles come back in the order of the
// children, whichever of them is aligned.
TSplitLayout LayoutSplit(const TSplitLayoutInput& In)
{
    TSplitLayout out;
    const QRect c = In.Client;
    const size_t n = std::min<size_t>(In.Children.size(), 2);
    out.Rects.resize(n);
    if (n == 0) return out;
    if (n == 1) { out.Rects[0] = c; return out; }
    const auto& k = In.Children;
    // With no edge to measure from there is no bar, just two halves; the odd pixel goes to the
    // second, so 101 splits into 50 and 51.
    if (!IsEdgeAlign(k[0].Align) && !IsEdgeAlign(k[1].Align)) {
        if (In.AlignmentType == atHorizontal) {
            int w = c.width() / 2;
            out.Rects[0] = QRect(c.left(), c.top(), w, c.height());
            out.Rects[1] = QRect(c.left() + w, c.top(), c.width() - w, c.height());
        } else {
            int h = c.height() / 2;
            out.Rects[0] = QRect(c.left(), c.top(), c.width(), h);
            out.Rects[1] = QRect(c.left(), c.top() + h, c.width(), c.height() - h);
        }
        return out;
    }
    // The first child with an edge sets the split; the other fills the rest, even if it names an
    // edge too.
    const int a = IsEdgeAlign(k[0].Align) ? 0 : 1, f = 1 - a;
    const TAlign al = k[a].Align;
    const bool horz = IsHorizontalEdge(al);
    const int S = In.SplitterSize;
    const int length = AxisLength(c, al);
    const int avail = length - S;
    int size = horz ? k[a].Size.width() : k[a].Size.height();
    // The recorded share replaces the child's own size: 0.25 of 200 available gives 50.
    if (In.KeepProportions) size = static_cast<int>(std::lround(In.Proportion * avail));
    // The minimums hold only where both fit: 200 available and a minimum of 30 keep size within 30
    // to 170. An animation has to pass below them down to 0, so it is exempt.
    if (!k[0].Animating && !k[1].Animating && avail >= 2 * In.MinSize)
        size = std::min(std::max(size, In.MinSize), avail - In.MinSize);
    // This bound holds in every case. The inner max keeps the limits in order, as std::clamp
    // requires, when the client has a negative length.
    size = std::clamp(size, 0, std::max(0, length));
    // The bar gives way before the aligned child does: length 100, size 99 and a bar of 3 leave
    // rest 0 and a bar 1 wide.
    const int rest = std::max(0, length - size - S);
    QRect ar, bar, fr;
    switch (al) {
    case alLeft:
        ar = QRect(c.left(), c.top(), size, c.height());
        bar = QRect(c.left() + size, c.top(), std::min(S, length - size), c.height());
        fr = QRect(c.left() + size + S, c.top(), rest, c.height());
        break;
    case alRight:
        ar = QRect(RightOf(c) - size, c.top(), size, c.height());
        // When size and bar together exceed the client, the bar would start outside it; held at
        // the left edge and cut to length - size, it still ends where the child begins.
        bar = QRect(std::max(c.left(), RightOf(c) - size - S), c.top(), std::min(S, length - size), c.height());
        fr = QRect(c.left(), c.top(), rest, c.height());
        break;
    case alTop:
        ar = QRect(c.left(), c.top(), c.width(), size);
        bar = QRect(c.left(), c.top() + size, c.width(), std::min(S, length - size));
        fr = QRect(c.left(), c.top() + size + S, c.width(), rest);
        break;
    default: // alBottom
        ar = QRect(c.left(), BottomOf(c) - size, c.width(), size);
        bar = QRect(c.left(), std::max(c.top(), BottomOf(c) - size - S), c.width(), std::min(S, length - size));
        fr = QRect(c.left(), c.top(), c.width(), rest);
        break;
    }
    // Back from roles to the children's order; Aligned tells the caller which index has the edge.
    out.Rects[a] = ar;
    out.Rects[f] = fr;
    out.Bar = bar;
    out.BarActive = true;
    out.Aligned = a;
    return out;
}

// Each edge child cuts a strip off the rectangle that is left, in passes: top and bottom take the
// full width, left and right share the height between them, and alClient gets the remainder.
// Within a pass the order of the children decides who sits further out.
std::vector<QRect> AlignPlain(const QRect& Client, const std::vector<TSplitChildState>& Children)
{
    std::vector<QRect> out(Children.size());
    int l = Client.left(), t = Client.top(), r = RightOf(Client), b = BottomOf(Client);
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (size_t i = 0; i < Children.size(); ++i) {
            if (Children[i].Align != pass) continue;
            const QSize s = Children[i].Size;
            // Measured anew for each child, so one that asks for more than is left is cut to it,
            // down to nothing.
            const int w = std::max(0, r - l), h = std::max(0, b - t);
            switch (pass) {
            case alTop: out[i] = QRect(l, t, w, std::min(s.height(), h)); t += out[i].height(); break;
            case alBottom: out[i] = QRect(l, b - std::min(s.height(), h), w, std::min(s.height(), h)); b -= out[i].height(); break;
            case alLeft: out[i] = QRect(l, t, std::min(s.width(), w), h); l += out[i].width(); break;
            case alRight: out[i] = QRect(r - std::min(s.width(), w), t, std::min(s.width(), w), h); r -= out[i].width(); break;
            // A filling child takes nothing away from the remainder, so several of them lie on the
            // same rectangle.
            default: out[i] = QRect(l, t, w, h); break;
            }
        }
    }
    return out; // alNone children keep an invalid rectangle: they stay where they are
}

// Pos is the leading edge of the bar in panel coordinates. A client from 0 to 203 with minimum 30
// and bar 3 allows 30 to 170, the same limits LayoutSplit sets on the size.
int ClampSplitterPos(const QRect& Client, TAlign AlignedChild, int MinSize, int SplitterSize, int Pos)
{
    const bool horz = IsHorizontalEdge(AlignedChild);
    const int start = horz ? Client.left() : Client.top();
    const int end = horz ? RightOf(Client) : BottomOf(Client);
    int lo = start + MinSize, hi = end - MinSize - SplitterSize;
    // Where both minimums do not fit, the bar may travel the whole client instead; the max keeps
    // hi from falling below lo.
    if (hi < lo) { lo = start; hi = std::max(start, end - SplitterSize); }
    return std::clamp(Pos, lo, hi);
}

// The reverse of placing the bar in LayoutSplit. With a client of 203, a bar of 3 and Pos 150, a
// left child gets 150 and a right one 203 - 153 = 50.
int SizeFromSplitterPos(const QRect& Client, TAlign AlignedChild, int SplitterSize, int Pos)
{
    switch (AlignedChild) {
    case alLeft: return Pos - Client.left();
    case alRight: return RightOf(Client) - (Pos + SplitterSize);
    case alTop: return Pos - Client.top();
    default: return BottomOf(Client) - (Pos + SplitterSize);
    }
}

// ---- TDCCustomBorderedPanel ----

TDCCustomBorderedPanel::TDCCustomBorderedPanel(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // the panel paints every pixel itself
    // The setters return early on an equal value, so without this call the initial borders would
    // have no margins until one of them changed.
    UpdateMargins();
}

// The border setters end in BordersChanged, since they alter the client area; colour, caption and
// alignment only need a repaint.
void TDCCustomBorderedPanel::SetBorderSides(TBorderSides Value)
{
    if (Value == fBorderSides) return;
    fBorderSides = Value;
    BordersChanged();
}
void TDCCustomBorderedPanel::SetBevelInner(TBevelCut Value)
{
    if (Value == fBevelInner) return;
    fBevelInner = Value;
    BordersChanged();
}
void TDCCustomBorderedPanel::SetBevelOuter(TBevelCut Value)
{
    if (Value == fBevelOuter) return;
    fBevelOuter = Value;
    BordersChanged();
}
void TDCCustomBorderedPanel::SetBevelWidth(int Value)
{
    // A bevel is removed with bvNone, so its width stays at least 1; the plain border below may be
    // 0.
    if (Value == fBevelWidth || Value < 1) return;
    fBevelWidth = Value;
    BordersChanged();
}
void TDCCustomBorderedPanel::SetBorderWidth(int Value)
{
    if (Value == fBorderWidth || Value < 0) return;
    fBorderWidth = Value;
    BordersChanged();
}
void TDCCustomBorderedPanel::SetColor(TColor Value)
{
    if (Value == fColor) return;
    fColor = Value;
    update();
}
void TDCCustomBorderedPanel::SetCaption(const QString& Value)
{
    if (Value == fCaption) return;
    fCaption = Value;
    update();
}
void TDCCustomBorderedPanel::SetAlignment(TAlignment Value)
{
    if (Value == fAlignment) return;
    fAlignment = Value;
    update();
}

// The thickness of one chosen side: a border of 2 with two bevels of width 1 makes 4. It must
// agree with the rings that paintEvent draws.
int TDCCustomBorderedPanel::TotalBorderWidth() const
{
    return fBorderWidth + (fBevelOuter != bvNone ? fBevelWidth : 0) + (fBevelInner != bvNone ? fBevelWidth : 0);
}

QRect TDCCustomBorderedPanel::ClientRectangle() const
{
    const int w = TotalBorderWidth();
    QRect r = rect();
    r.adjust(fBorderSides.Contains(bdLeft) ? w : 0, fBorderSides.Contains(bdTop) ? w : 0,
             fBorderSides.Contains(bdRight) ? -w : 0, fBorderSides.Contains(bdBottom) ? -w : 0);
    return r;
}

// Virtual step for derived panels: the splitter panel adds a new layout of its children here.
void TDCCustomBorderedPanel::BordersChanged()
{
    UpdateMargins();
    update();
}

// Qt layouts placed on the panel keep inside the chosen borders.
void TDCCustomBorderedPanel::UpdateMargins()
{
    const int w = TotalBorderWidth();
    setContentsMargins(fBorderSides.Contains(bdLeft) ? w : 0, fBorderSides.Contains(bdTop) ? w : 0,
                       fBorderSides.Contains(bdRight) ? w : 0, fBorderSides.Contains(bdBottom) ? w : 0);
}

void TDCCustomBorderedPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    const TBorderSides s = fBorderSides;
    // One ring of Width lines on the chosen sides, then the rectangle moves inside it.
    auto ring = [&](TColor topLeft, TColor bottomRight, int width) {
        // Bottom and right are drawn after top and left, so bottomRight colours the two corners
        // they share.
        for (int i = 0; i < width; ++i) {
            const int L = r.left(), T = r.top(), R = r.x() + r.width() - 1, B = r.y() + r.height() - 1;
            if (s.Contains(bdTop)) p.fillRect(QRect(L, T, R - L + 1, 1), ToQColor(topLeft));
            if (s.Contains(bdLeft)) p.fillRect(QRect(L, T, 1, B - T + 1), ToQColor(topLeft));
            if (s.Contains(bdBottom)) p.fillRect(QRect(L, B, R - L + 1, 1), ToQColor(bottomRight));
            if (s.Contains(bdRight)) p.fillRect(QRect(R, T, 1, B - T + 1), ToQColor(bottomRight));
            // A side without a border does not move, so the lines of the neighbouring sides run
            // right to the panel's edge there.
            r.adjust(s.Contains(bdLeft) ? 1 : 0, s.Contains(bdTop) ? 1 : 0, s.Contains(bdRight) ? -1 : 0,
                     s.Contains(bdBottom) ? -1 : 0);
        }
    };
    // bvNone neither draws nor moves the rectangle, just as TotalBorderWidth counts nothing for
    // it.
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvRaised) ring(clBtnHighlight, clBtnShadow, fBevelWidth);
        else if (cut == bvLowered) ring(clBtnShadow, clBtnHighlight, fBevelWidth);
    };
    bevel(fBevelOuter);
    ring(fColor, fColor, fBorderWidth);
    bevel(fBevelInner);
    // After the rings r equals ClientRectangle. It has to be filled, because Qt does not erase the
    // ground of an opaque widget.
    p.fillRect(r, ToQColor(fColor));
    if (!fCaption.isEmpty()) {
        const Qt::Alignment h = fAlignment == taLeftJustify ? Qt::AlignLeft
                                : fAlignment == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter;
        p.setPen(ToQColor(clBtnText));
        p.drawText(r, int(h | Qt::AlignVCenter | Qt::TextSingleLine), fCaption);
    }
}

// ---- TCustomDCSplitterPanel ----

TCustomDCSplitterPanel::TCustomDCSplitterPanel(QWidget* Parent) : TDCCustomBorderedPanel(Parent)
{
    setMouseTracking(true); // for the cursor over the bar
    // A parent given to the constructor is set before this class's event() can be reached; later
    // parents arrive there as ParentChange.
    JoinParent();
}

TCustomDCSplitterPanel::~TCustomDCSplitterPanel()
{
    // Raised first, so that EndDrag discards the drag without resizing anything and AlignControls
    // does nothing from here on.
    fDestroying = true;
    if (fDragging) EndDrag(false);
}

TCustomDCSplitterPanel* TCustomDCSplitterPanel::ParentSplitter() const
{
    return qobject_cast<TCustomDCSplitterPanel*>(parentWidget());
}

// A splitter panel placed into another takes part in its split, and the parent stops being plain.
void TCustomDCSplitterPanel::JoinParent()
{
    if (auto* p = ParentSplitter()) {
        // Both flags are written directly instead of through their setters, so the parent lays out
        // once, with both in force.
        fSplitChild = true;
        p->fPlainPanel = false;
        p->AlignControls();
    }
}

TDCVersion TCustomDCSplitterPanel::Version() const { return DCVersionText; }

// Chooses between the two layouts: plain aligns any number of child panels by their edges,
// otherwise up to two share the panel with a bar.
void TCustomDCSplitterPanel::SetPlainPanel(bool Value)
{
    if (Value == fPlainPanel) return;
    fPlainPanel = Value;
    AlignControls();
}

void TCustomDCSplitterPanel::SetSplitChild(bool Value)
{
    if (Value == fSplitChild) return;
    fSplitChild = Value;
    if (auto* p = ParentSplitter()) p->AlignControls();
}

std::string TCustomDCSplitterPanel::WriteData() const
{
    // Two bytes, plain flag first, each 0 or 1; ReadData relies on this order.
    return std::string{char(fPlainPanel ? 1 : 0), char(fSplitChild ? 1 : 0)};
}

void TCustomDCSplitterPanel::ReadData(const std::string& Data)
{
    // Shorter data leaves the panel as it was; bytes after the second are ignored.
    if (Data.size() < 2) return;
    fPlainPanel = Data[0] != 0;
    fSplitChild = Data[1] != 0;
    AlignControls();
    if (auto* p = ParentSplitter()) p->AlignControls();
}

// The alignment is read by the parent's layout, so it is the parent that lays out again, not this
// panel.
void TCustomDCSplitterPanel::SetAlignValue(TAlign Value)
{
    if (Value == fAlign) return;
    fAlign = Value;
    if (auto* p = ParentSplitter()) p->AlignControls();
}

void TCustomDCSplitterPanel::SetAlignmentType(TAlignmentType Value)
{
    if (Value == fAlignmentType) return;
    // Must come before the change, while the present sizes can still be measured. The shares hold
    // for the one layout that follows, in nested panels too, and are then dropped.
    RecordProportions();
    fAlignmentType = Value;
    AlignControls();
    ClearProportions();
}

void TCustomDCSplitterPanel::SetMinSize(int Value)
{
    if (Value == fMinSize || Value < 0) return;
    fMinSize = Value;
    AlignControls();
}

void TCustomDCSplitterPanel::SetSplitterSize(int Value)
{
    if (Value == fSplitterSize || Value < 0) return;
    fSplitterSize = Value;
    AlignControls();
}

void TCustomDCSplitterPanel::SetSmoothStepCount(TPositiveInteger Value)
{
    // Animate divides by this count, so values below 1 are not taken.
    if (Value >= 1) fSmoothStepCount = Value;
}

void TCustomDCSplitterPanel::SetWidth(int Value)
{
    // The wish is stored before the parent lays out, because LayoutInput prefers it to the actual
    // size. In a split the result may still differ, through the minimums for example.
    fWanted.setWidth(std::max(0, Value));
    resize(fWanted.width(), height());
    if (auto* p = ParentSplitter()) p->AlignControls();
}

void TCustomDCSplitterPanel::SetHeight(int Value)
{
    fWanted.setHeight(std::max(0, Value));
    resize(width(), fWanted.height());
    if (auto* p = ParentSplitter()) p->AlignControls();
}

void TCustomDCSplitterPanel::BeginLoading()
{
    // Holds back layouts in the whole tree while properties arrive one by one; otherwise a
    // half-configured split would overwrite the wanted sizes. Loaded must follow to release it.
    fLoading = true;
    for (auto* k : findChildren<TCustomDCSplitterPanel*>(Qt::FindDirectChildrenOnly)) k->BeginLoading();
}

void TCustomDCSplitterPanel::Loaded()
{
    // Children are released first, so they already respond with their own layouts when this panel
    // places them.
    for (auto* k : findChildren<TCustomDCSplitterPanel*>(Qt::FindDirectChildrenOnly)) k->Loaded();
    fLoading = false;
    AlignControls();
}

void TCustomDCSplitterPanel::BordersChanged()
{
    TDCCustomBorderedPanel::BordersChanged();
    AlignControls();
}

// The first two direct child panels that join the split and are not hidden. isHidden also admits
// panels whose window is not shown yet, so a layout can be made before that.
std::vector<TCustomDCSplitterPanel*> TCustomDCSplitterPanel::TakingPart() const
{
    std::vector<TCustomDCSplitterPanel*> out;
    for (auto* k : findChildren<TCustomDCSplitterPanel*>(Qt::FindDirectChildrenOnly))
        if (k->fSplitChild && !k->isHidden() && out.size() < 2) out.push_back(k);
    return out;
}

TSplitLayoutInput TCustomDCSplitterPanel::LayoutInput(const std::vector<TCustomDCSplitterPanel*>& Kids) const
{
    TSplitLayoutInput in;
    in.Client = ClientRectangle();
    in.AlignmentType = fAlignmentType;
    in.MinSize = fMinSize;
    in.SplitterSize = fSplitterSize;
    in.KeepProportions = fKeepProportions;
    in.Proportion = fProportion;
    for (auto* k : Kids) {
        // A lone child fills the panel, which must not become the size it takes in the split.
        QSize size = k->size();
        // A negative wanted width or height means none is set, and the actual size counts; each
        // axis is judged separately.
        if (k->fWanted.width() >= 0) size.setWidth(k->fWanted.width());
        if (k->fWanted.height() >= 0) size.setHeight(k->fWanted.height());
        in.Children.push_back({k->fAlign, size, k->fAnimating});
    }
    return in;
}

// A widget that is not on screen gets its resize event only when shown; nested panels must follow now.
void TCustomDCSplitterPanel::Place(TCustomDCSplitterPanel* Child, const QRect& R)
{
    Child->setGeometry(R);
    if (!Child->isVisible()) Child->AlignControls();
}

void TCustomDCSplitterPanel::AlignControls()
{
    // Placing children can lead back here; the first flag stops that second run. A call during
    // loading is made up for by Loaded.
    if (fLayingOut || fDestroying || fLoading) return;
    fLayingOut = true;
    if (fPlainPanel) {
        std::vector<TCustomDCSplitterPanel*> kids;
        std::vector<TSplitChildState> states;
        // Plain children go in with their actual size, and their wanted size is neither read nor
        // changed.
        for (auto* k : findChildren<TCustomDCSplitterPanel*>(Qt::FindDirectChildrenOnly))
            if (!k->isHidden()) { kids.push_back(k); states.push_back({k->fAlign, k->size(), false}); }
        const auto rects = AlignPlain(ClientRectangle(), states);
        // An invalid rectangle means "stay" for alNone only; an edge child squeezed to nothing
        // must still be placed.
        for (size_t i = 0; i < kids.size(); ++i)
            if (rects[i].isValid() || kids[i]->fAlign != alNone) Place(kids[i], rects[i]);
        fBarActive = false;
        fAlignedChild = fFillingChild = nullptr;
    } else {
        const auto kids = TakingPart();
        const TSplitLayout lay = LayoutSplit(LayoutInput(kids));
        for (size_t i = 0; i < lay.Rects.size(); ++i) Place(kids[i], lay.Rects[i]);
        // Sizes in the split (after minimums, drags and proportions) are the ones to keep.
        if (lay.BarActive)
            for (auto* k : kids) k->fWanted = k->size();
        // Painting, mouse handling and dragging work from these four members until the next
        // layout. Aligned is used as an index only with an active bar, so both pointers are null
        // without one.
        fBarActive = lay.BarActive;
        fBar = lay.Bar;
        fAlignedChild = lay.BarActive ? kids[size_t(lay.Aligned)] : nullptr;
        fFillingChild = lay.BarActive ? kids[size_t(1 - lay.Aligned)] : nullptr;
    }
    fLayingOut = false;
    update();
}

int TCustomDCSplitterPanel::AxisSize(const TCustomDCSplitterPanel* Child) const
{
    return IsHorizontalEdge(Child->fAlign) ? Child->width() : Child->height();
}

// Sets the wanted size as well, or the next layout would bring the old one back. It moves neither
// bar nor neighbour; the caller runs AlignControls for that.
void TCustomDCSplitterPanel::SetAxisSize(TCustomDCSplitterPanel* Child, int Size)
{
    Size = std::max(0, Size);
    if (IsHorizontalEdge(Child->fAlign)) {
        Child->fWanted.setWidth(Size);
        Child->resize(Size, Child->height());
    } else {
        Child->fWanted.setHeight(Size);
        Child->resize(Child->width(), Size);
    }
}

void TCustomDCSplitterPanel::RecordProportions()
{
    if (fBarActive && fAlignedChild) {
        const int avail = SplitAvailable(ClientRectangle(), fAlignedChild->fAlign, fSplitterSize);
        // An aligned child of 50 with 200 available gives 0.25; if the next layout has 400
        // available, it gets 100.
        fProportion = avail > 0 ? double(AxisSize(fAlignedChild)) / avail : 0.0;
        fKeepProportions = true;
    }
    // Nested splits are recorded even where this panel has no bar, as they change size along with
    // it.
    for (auto* k : TakingPart()) k->RecordProportions();
}

// Call it after the layout that used the shares: by then the wanted sizes hold the result, so
// dropping them moves nothing.
void TCustomDCSplitterPanel::ClearProportions()
{
    fKeepProportions = false;
    for (auto* k : TakingPart()) k->ClearProportions();
}

void TCustomDCSplitterPanel::DoSmoothVisible(bool NewVisibleValue)
{
    if (OnSmoothVisible) OnSmoothVisible(this, NewVisibleValue);
}

void TCustomDCSplitterPanel::setVisible(bool Visible)
{
    // Only a real change is reported and animated.
    if (fDestroying || Visible != isHidden()) {
        // Showing a shown panel or hiding a hidden one ends here; so does any change during
        // destruction.
        QWidget::setVisible(Visible);
        return;
    }
    if (!Visible && fDragging) EndDrag(false);
    // Called before the change, so the handler still finds the old visibility.
    DoSmoothVisible(Visible);
    TCustomDCSplitterPanel* p = fSplitChild ? ParentSplitter() : nullptr;
    // The parent is told on both sides of the change: before hiding, both children can still be
    // measured and slid; afterwards the layout counts only those that remain.
    if (p) p->ChildVisibilityChanging(this, Visible);
    QWidget::setVisible(Visible);
    if (p) p->ChildVisibilityChanged(this, Visible);
}

void TCustomDCSplitterPanel::ChildVisibilityChanging(TCustomDCSplitterPanel* Child, bool Visible)
{
    if (Visible || TakingPart().size() != 2 || !fBarActive || !fAlignedChild) return;
    // The hidden child keeps the size of the aligned one, even when it is the filling child, since
    // that single number fixes the split. The animation overwrites the wanted size, so it could
    // not be recovered from there.
    Child->fRestoreSize = AxisSize(fAlignedChild);
    if (fSmoothVisible) {
        const int full = AxisLength(ClientRectangle(), fAlignedChild->fAlign);
        // With a length of 203 and an aligned child of 50, hiding that child runs from 50 to 0,
        // and hiding the other runs from 50 to 203.
        Animate(fAlignedChild, AxisSize(fAlignedChild), Child == fAlignedChild ? 0 : full);
    }
}

void TCustomDCSplitterPanel::ChildVisibilityChanged(TCustomDCSplitterPanel* Child, bool Visible)
{
    if (Visible && Child->fRestoreSize >= 0) {
        const int target = Child->fRestoreSize;
        // Used once: a later show without a hide from a full split finds nothing to restore.
        Child->fRestoreSize = -1;
        const auto kids = TakingPart();
        // fAlignedChild is null after a layout with a lone child, so the aligned one is sought
        // again by the rule of LayoutSplit: the first with an edge.
        TCustomDCSplitterPanel* aligned = nullptr;
        for (auto* k : kids)
            if (IsEdgeAlign(k->fAlign) && !aligned) aligned = k;
        if (kids.size() == 2 && aligned) {
            if (fSmoothVisible) {
                const int full = AxisLength(ClientRectangle(), aligned->fAlign);
                Animate(aligned, aligned == Child ? 0 : full, target);
            } else {
                SetAxisSize(aligned, target);
            }
        }
    }
    AlignControls();
}

// Runs to its end before returning, so the caller waits for all steps and their delays: 10 steps
// of 20 ms take at least 200 ms.
void TCustomDCSplitterPanel::Animate(TCustomDCSplitterPanel* Aligned, int From, int To)
{
    Aligned->fAnimating = true;
    for (int i = 1; i <= fSmoothStepCount; ++i) {
        // Each step is reckoned from From, so rounding does not add up and the last lands exactly
        // on To: 50 to 0 in 4 steps gives 38, 25, 13, 0. The wide product keeps large distances
        // from overflowing.
        SetAxisSize(Aligned, From + static_cast<int>((static_cast<long long>(To - From) * i) / fSmoothStepCount));
        AlignControls();
        // The event loop does not run between steps, so a mere update() would show nothing until
        // the end.
        if (fAlignedChild) fAlignedChild->repaint();
        if (fFillingChild) fFillingChild->repaint();
        if (fSmoothStepDelay) QThread::msleep(fSmoothStepDelay);
    }
    Aligned->fAnimating = false;
}

void TCustomDCSplitterPanel::paintEvent(QPaintEvent* Event)
{
    TDCCustomBorderedPanel::paintEvent(Event);
    if (fBarActive && !fBar.isEmpty()) {
        QPainter p(this);
        p.fillRect(fBar, ToQColor(clBtnFace));
    }
}

void TCustomDCSplitterPanel::resizeEvent(QResizeEvent*)
{
    AlignControls();
}

bool TCustomDCSplitterPanel::event(QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::ParentChange: JoinParent(); break;
    // The remaining child takes over the space, and the layout replaces the pointers that may
    // still name the one that left.
    case QEvent::ChildRemoved:
        if (!fDestroying) AlignControls();
        break;
    // Covers a panel that disappears with its window or parent, which does not pass through its
    // own setVisible.
    case QEvent::Hide:
        if (fDragging) EndDrag(false);
        break;
    default: break;
    }
    return TDCCustomBorderedPanel::event(Event);
}

// Turns a mouse point into the bar's leading edge: grabbed at 102 on a bar at 100, the offset is
// 2, so a mouse at 150 means 148, then held within the limits.
int TCustomDCSplitterPanel::DragPos(const QPoint& P) const
{
    const TAlign al = fAlignedChild ? fAlignedChild->fAlign : alLeft;
    const int raw = (IsHorizontalEdge(al) ? P.x() : P.y()) - fDragOffset;
    return ClampSplitterPos(ClientRectangle(), al, fMinSize, fSplitterSize, raw);
}

void TCustomDCSplitterPanel::ShowFeedback()
{
    if (!fFeedback || !fAlignedChild) return;
    // The outline keeps the bar's size and moves along the split only; the children stay put until
    // the drag ends.
    QRect r = fBar;
    if (IsHorizontalEdge(fAlignedChild->fAlign)) r.moveLeft(fLastPos);
    else r.moveTop(fLastPos);
    fFeedback->setGeometry(r);
}

void TCustomDCSplitterPanel::mousePressEvent(QMouseEvent* Event)
{
    // While dragging, the right button cancels and other presses are swallowed, so no second drag
    // can begin.
    if (fDragging) {
        if (Event->button() == Qt::RightButton) EndDrag(false);
        return;
    }
    if (Event->button() != Qt::LeftButton || !fBarActive || !fAlignedChild || !fBar.contains(Event->position().toPoint())) {
        TDCCustomBorderedPanel::mousePressEvent(Event);
        return;
    }
    const bool horz = IsHorizontalEdge(fAlignedChild->fAlign);
    const QPoint p = Event->position().toPoint();
    fDragOffset = horz ? p.x() - fBar.left() : p.y() - fBar.top();
    // Starts at the bar's present place, so a release without movement applies the position it
    // already had.
    fLastPos = horz ? fBar.left() : fBar.top();
    fDragging = true;
    fFeedback = new QRubberBand(QRubberBand::Line, this);
    fFeedback->setGeometry(fBar);
    fFeedback->raise();
    fFeedback->show();
    // Esc, Alt+Tab and losing the window end the drag wherever the keyboard focus is.
    qApp->installEventFilter(this);
}

void TCustomDCSplitterPanel::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    if (fDragging) {
        const int pos = DragPos(p);
        if (pos != fLastPos) {
            fLastPos = pos;
            ShowFeedback();
        }
        return;
    }
    if (fBarActive && fAlignedChild && fBar.contains(p))
        setCursor(IsHorizontalEdge(fAlignedChild->fAlign) ? Qt::SplitHCursor : Qt::SplitVCursor);
    else
        unsetCursor();
    TDCCustomBorderedPanel::mouseMoveEvent(Event);
}

void TCustomDCSplitterPanel::mouseReleaseEvent(QMouseEvent* Event)
{
    if (fDragging && Event->button() == Qt::LeftButton) {
        EndDrag(true);
        return;
    }
    TDCCustomBorderedPanel::mouseReleaseEvent(Event);
}

// Installed on the application, it sees the events of every object, but acts only during a drag.
bool TCustomDCSplitterPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    if (fDragging) {
        switch (Event->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(Event);
            if (k->key() == Qt::Key_Escape || (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::AltModifier))) {
                EndDrag(false);
                // The key stops here, so that Esc does not also close a dialog around the panel.
                return true;
            }
            break;
        }
        case QEvent::WindowDeactivate:
            // Other windows and widgets report this event too; only that of the panel's own window
            // counts.
            if (Watched == window()) EndDrag(false);
            break;
        case QEvent::ApplicationDeactivate: EndDrag(false); break;
        default: break;
        }
    }
    return TDCCustomBorderedPanel::eventFilter(Watched, Event);
}

void TCustomDCSplitterPanel::CancelDrag()
{
    if (fDragging) EndDrag(false);
}

void TCustomDCSplitterPanel::EndDrag(bool Apply)
{
    // Lowered first, so that events raised by the steps below do not end the drag a second time.
    fDragging = false;
    qApp->removeEventFilter(this);
    delete fFeedback.data();
    if (Apply && fAlignedChild && !fDestroying) {
        // fLastPos comes from the bar's own place or from DragPos, so it needs no further limiting
        // here.
        SetAxisSize(fAlignedChild, SizeFromSplitterPos(ClientRectangle(), fAlignedChild->fAlign, fSplitterSize, fLastPos));
        AlignControls();
        repaint();
    }
}

// ---- TDCSplitterPanel ----

void TDCSplitterPanel::SetAlign(TAlign Value)
{
    const TAlign old = Align();
    if (Value == old) return;
    TCustomDCSplitterPanel* p = ParentSplitter();
    // Only a change of axis needs the shares: from alLeft to alTop a width would give way to an
    // unrelated height, while from alLeft to alRight the width still applies.
    const bool switching = p && !isHidden() && IsEdgeAlign(old) && IsEdgeAlign(Value) &&
                           IsHorizontalEdge(old) != IsHorizontalEdge(Value);
    // Before SetAlignValue, because measuring goes by the old alignment: 50 of 200 across becomes
    // 100 of 400 down.
    if (switching) p->RecordProportions();
    SetAlignValue(Value);
    if (switching) p->ClearProportions();
}

// owner becomes the Qt parent of the outer panel, which in turn owns the two inner ones; first and
// second only hand out pointers to them. Their constructors join them to the outer panel, which
// makes it a split.
TDCSplitterPanel* NewSplitPair(QWidget* owner, const char* name, TDCSplitterPanel*& first, const char* firstName,
                               TDCSplitterPanel*& second, const char* secondName)
{
    auto* outer = new TDCSplitterPanel(owner);
    outer->setObjectName(name);
    first = new TDCSplitterPanel(outer);
    first->setObjectName(firstName);
    second = new TDCSplitterPanel(outer);
    second->setObjectName(secondName);
    // The inner panels get the same bar and minimum, which take effect once they hold a split of
    // their own.
    for (TDCSplitterPanel* p : {outer, first, second}) {
        p->SetSplitterSize(3);
        p->SetMinSize(30);
    }
    // Until an edge is set the two share the panel in halves without a bar; from here first keeps
    // its size and second takes the rest.
    first->SetAlign(alLeft);
    second->SetAlign(alClient);
    return outer;
}
