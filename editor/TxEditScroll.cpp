// Scrolling the editor: first visible column, top row, the scroll bars with their actions and
// the scroll hint, and the mouse wheel.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/Exception.h"
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

namespace {

// A bar that repaints only when its picture changes: on a line of megabytes every key moves the
// range's end and the value by a column, which leaves the slider where it was, and a bar's
// repaint cost more than the key's own.
class TTxScrollBar final : public QScrollBar {
public:
    explicit TTxScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

    // Range, steps and value set together: the picture is compared once they all are, not after
    // each (a range that grows before the value follows would look changed).
    void BeginChange() { changing_ = true; }
    void EndChange()
    {
        changing_ = false;
        if (!painted_.valid || Looks() != painted_)
            update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted_ = Looks();
        QScrollBar::paintEvent(event);
    }
    void sliderChange(SliderChange change) override
    {
        if (change != SliderOrientationChange && painted_.valid && (changing_ || Looks() == painted_))
            return;
        QScrollBar::sliderChange(change);
    }

private:
    struct TLooks {
        bool valid = false;
        QRect slider;
        bool atMinimum = false, atMaximum = false;
        bool operator==(const TLooks&) const = default;
    };
    TLooks Looks() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return TLooks{true, style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                      value() == minimum(), value() == maximum()};
    }
    TLooks painted_;
    bool changing_ = false;
};

// One hint window serves every editor; it goes with the application.
QPointer<QLabel> gScrollHint;

void DeleteScrollHint() { delete gScrollHint.data(); }

QLabel* SharedScrollHint()
{
    if (!gScrollHint) {
        gScrollHint = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        gScrollHint->setAttribute(Qt::WA_ShowWithoutActivating);
        gScrollHint->setFocusPolicy(Qt::NoFocus);
        gScrollHint->setAutoFillBackground(true);
        gScrollHint->setMargin(2);
        gScrollHint->setWordWrap(true);
        static bool routineAdded = false;
        if (!routineAdded) {
            qAddPostRoutine(DeleteScrollHint);
            routineAdded = true;
        }
    }
    return gScrollHint;
}

} // namespace

void TCustomTxEdit::ScrollToColumn(int column)
{
    int limit;
    if (wordWrapper_)
        limit = 1;
    else if (options_.Contains(eoScrollPastEol))
        limit = options_.Contains(eoAutoSizeMaxScrollWidth) ? INT_MAX - charsInWindow_
                                                            : HorizontalScrollRange() - charsInWindow_ + 1;
    else {
        const int longest = lines_->LongestLineLength();
        limit = longest > charsInWindow_ ? longest - charsInWindow_ + 1 : 1;
    }
    column = std::clamp(column, 1, std::max(1, limit));
    if (column == firstColumn_)
        return;
    const int delta = column - firstColumn_;
    firstColumn_ = column;
    textOffset_ = gutterWidth_ + 2 - (firstColumn_ - 1) * charWidth_;
    // The two pixels between the gutter and the text stay where they are.
    const int textLeft = gutterWidth_ + 2;
    if (std::abs(delta) < charsInWindow_)
        ScrollContent(-delta * charWidth_, 0, QRect(textLeft, 0, ClientWidth() - textLeft, ClientHeight()));
    else
        InvalidateLines(-1, -1);
    if (options_.Contains(eoAutoSizeMaxScrollWidth) && options_.Contains(eoScrollPastEol) &&
        maxScrollWidth_ < firstColumn_ + charsInWindow_)
        SetMaxScrollWidth(firstColumn_ + charsInWindow_);
    else
        UpdateScrollBars();
    StatusChanged({stcFirstColumn});
}

void TCustomTxEdit::ScrollToRow(int row)
{
    const int limit = options_.Contains(eoScrollPastEof) ? RowCount() : RowCount() - linesInWindow_ + 1;
    row = std::clamp(row, 1, std::max(1, limit));
    if (row == topRow_)
        return;
    const int delta = row - topRow_;
    topRow_ = row;
    if (std::abs(delta) < linesInWindow_)
        ScrollContent(0, -delta * lineHeight_, QRect(0, 0, ClientWidth(), ClientHeight()));
    else
        Invalidate();
    UpdateScrollBars();
    StatusChanged({stcTopRow});
}

void TCustomTxEdit::ScrollContent(int dx, int dy, const QRect& area)
{
    // While the lines are updating the collected area is repainted as a whole anyway.
    if (stateFlags_.Contains(esLinesUpdating) || !handleAllocated_ || !isVisible()) {
        InvalidateArea(area, false);
        return;
    }
    // The caret and a composition are drawn over the text: what moves with the pixels must go.
    if (CaretShown()) {
        viewport()->update(CaretRect());
        viewport()->update(CaretRect().translated(dx, dy));
    }
    if (!preedit_.isEmpty())
        Invalidate();
    // Qt moves the pixels and the pending update region, and repaints the band uncovered.
    viewport()->scroll(dx, dy, area);
}

void TCustomTxEdit::UpdateScrollBars()
{
    if (paintLock_ > 0 || !handleAllocated_) {
        SetState(esScrollBarsChanged, true);
        return;
    }
    SetState(esScrollBarsChanged, false);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const QSignalBlocker bh(h);
    const QSignalBlocker bv(v);
    const bool hideShow = options_.Contains(eoHideShowScrollbars);
    const bool wantH = (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) && !wordWrapper_;
    const bool wantV = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const int hRange = HorizontalScrollRange();
    const int vRange = VerticalScrollRange();
    const bool hNeeded = charsInWindow_ < hRange;
    const bool vNeeded = linesInWindow_ < vRange;
    // Setting a policy lays the area out again, which raises each bar over the other and so
    // repaints both: the policies are set (both, as Qt places each bar by the other) only when one
    // changes. The bars' own setters do nothing on an equal value.
    const auto policy = [hideShow](bool wanted, bool needed) {
        return !wanted || (hideShow && !needed) ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn;
    };
    const Qt::ScrollBarPolicy hPolicy = policy(wantH, hNeeded);
    const Qt::ScrollBarPolicy vPolicy = policy(wantV, vNeeded);
    if (hPolicy != horizontalScrollBarPolicy() || vPolicy != verticalScrollBarPolicy()) {
        setHorizontalScrollBarPolicy(hPolicy);
        setVerticalScrollBarPolicy(vPolicy);
    }
    // Qt's bars count positions, not a range with a page: the last position shows the last page.
    auto set = [](QScrollBar* bar, int page, int range, int value) {
        auto* own = dynamic_cast<TTxScrollBar*>(bar);
        if (own)
            own->BeginChange();
        bar->setPageStep(std::max(1, page));
        bar->setRange(1, std::max(1, range - page + 1));
        bar->setValue(value);
        if (own)
            own->EndChange();
    };
    set(h, charsInWindow_, hRange, firstColumn_);
    h->setEnabled(hNeeded);
    set(v, linesInWindow_, vRange, topRow_);
    v->setEnabled(vNeeded);
}

int TCustomTxEdit::HorizontalScrollRange() const
{
    if (!options_.Contains(eoScrollPastEol))
        return std::max(lines_->LongestLineLength(), 1);
    // A line longer than the scroll width is scrolled through to the caret after its last char.
    const long long longest = static_cast<long long>(lines_->LongestLineLength()) + 1;
    return static_cast<int>(std::min<long long>(std::max<long long>(maxScrollWidth_, longest), INT_MAX - 1));
}

int TCustomTxEdit::VerticalScrollRange() const
{
    int range = RowCount();
    if (options_.Contains(eoScrollPastEof))
        range += linesInWindow_ - 1;
    return std::max(range, 1);
}

void TCustomTxEdit::ConnectScrollBars()
{
    setHorizontalScrollBar(new TTxScrollBar(Qt::Horizontal));
    setVerticalScrollBar(new TTxScrollBar(Qt::Vertical));
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { ScrollBarAction(sbVertical, action); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { ScrollBarAction(sbHorizontal, action); });
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this, [this] { HideScrollHint(); });
}

void TCustomTxEdit::ScrollBarAction(TScrollBarKind kind, int action)
{
    const bool vertical = kind == sbVertical;
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    const int page = vertical ? linesInWindow_ : charsInWindow_;
    const int pageStep = options_.Contains(eoScrollByOneLess) ? page - 1 : page;
    const int current = vertical ? topRow_ : firstColumn_;
    int target;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: target = current - 1; break;
    case QAbstractSlider::SliderSingleStepAdd: target = current + 1; break;
    case QAbstractSlider::SliderPageStepSub: target = current - pageStep; break;
    case QAbstractSlider::SliderPageStepAdd: target = current + pageStep; break;
    case QAbstractSlider::SliderToMinimum: target = 1; break;
    case QAbstractSlider::SliderToMaximum:
        if (vertical)
            target = RowCount();
        else
            target = options_.Contains(eoScrollPastEol) ? HorizontalScrollRange() - charsInWindow_ + 1
                                                        : lines_->LongestLineLength();
        break;
    case QAbstractSlider::SliderMove: target = bar->sliderPosition(); break;
    default: return;
    }
    if (vertical)
        ScrollToRow(target);
    else
        ScrollToColumn(target);
    // The bar takes the position the editor settled on, not the one the action computed.
    bar->setSliderPosition(vertical ? topRow_ : firstColumn_);
    if (vertical && action == QAbstractSlider::SliderMove && bar->isSliderDown() &&
        options_.Contains(eoShowScrollHint))
        ShowScrollHint();
    viewport()->repaint();
    if (OnScroll)
        OnScroll(this, kind);
}

QLabel* TCustomTxEdit::ScrollHintWindow() { return gScrollHint; }

void TCustomTxEdit::ShowScrollHint()
{
    QLabel* hint = SharedScrollHint();
    QPalette pal = hint->palette();
    pal.setColor(QPalette::Window, ToQColor(scrollHintColor_));
    pal.setColor(QPalette::WindowText, ToQColor(clInfoText));
    hint->setPalette(pal);
    hint->setFont(font());
    const int top = TopLine();
    std::string text;
    if (scrollHintFormat_ == shfTopToBottom)
        text = Format("%d - %d", top, RowToLine(topRow_ + std::min(linesInWindow_, RowCount() - topRow_)));
    else
        text = Format("Top Line: %d", top);
    hint->setText(QString::fromStdString(text));
    const int margin = 2 * hint->margin() + 2 * hint->frameWidth();
    const QRect measured =
        hint->fontMetrics().boundingRect(QRect(0, 0, 200, 10000), Qt::TextWordWrap, hint->text());
    hint->resize(measured.width() + margin, measured.height() + margin);
    int y = 10;
    if (options_.Contains(eoScrollHintFollows)) {
        const int arrow = verticalScrollBar()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                                    verticalScrollBar());
        y = arrow + (ClientHeight() - 2 * arrow) * topRow_ / VerticalScrollRange() + hint->height() / 2;
    }
    hint->move(viewport()->mapToGlobal(QPoint(ClientWidth() - 4 - hint->width(), y)));
    hint->show();
    hint->raise();
}

void TCustomTxEdit::HideScrollHint()
{
    if (gScrollHint)
        gScrollHint->hide();
}

void TCustomTxEdit::scrollContentsBy(int, int)
{
    // The bars drive the view through the editor's own scrolling.
    IncPaintLock();
    ScrollToColumn(horizontalScrollBar()->value());
    ScrollToRow(verticalScrollBar()->value());
    DecPaintLock();
}

void TCustomTxEdit::wheelEvent(QWheelEvent* event)
{
    event->accept();
    int lines = QApplication::wheelScrollLines();
    if (event->modifiers() & Qt::ControlModifier)
        lines = options_.Contains(eoHalfPageScroll) ? linesInWindow_ / 2 : linesInWindow_;
    if (lines < 0 || lines > linesInWindow_)
        lines = linesInWindow_;
    // Half notches of fine-grained wheels add up; only whole notches scroll.
    wheelAccumulator_ += event->angleDelta().y();
    const int notches = wheelAccumulator_ / 120;
    wheelAccumulator_ %= 120;
    if (notches == 0)
        return;
    ScrollToRow(topRow_ - notches * lines);
    viewport()->repaint();
    if (OnScroll)
        OnScroll(this, sbVertical);
}
