// The year planner: geometry, painting, selection and hints.
#include "components/YearPlanner.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace {

// Draws a whole year as twelve rows of day cells and turns mouse input into a year change or a
// selected range of days. Geometry() is worked out anew from the fonts and the widget size on
// every call, and painting, CellRect and DateAt share it, so picture and hit testing follow the
// same layout. The cells hold only the shown year: SetYear clears them and then fires
// OnYearChanged, which is where an owner can fill in the hints and colours again. Clicks and drags
// go through DateAt to SetSelection, which keeps the range in order and asks for a repaint.
const char* const kMonthNames[12] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                     "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const char* const kDayNames[7] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

} // namespace

TYearPlanner::TYearPlanner(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, which is all that dragging
    // a selection needs.
    setMouseTracking(false);
    setAutoFillBackground(false);
    GeneralFont = DayFont = MonthFont = YearFont = SmallestFont = font();
    YearFont.setBold(true);
    // year_ starts at 0, so this call passes the same-year check and gives the cells their first
    // dates.
    SetYear(QDate::currentDate().year());
}

void TYearPlanner::SetYear(int value)
{
    // Setting the shown year again returns here, before the reset, so the hints and colours of the
    // cells survive. The arrows also stop at the years 1 and 9999 this way.
    if (value == year_ || value < 1 || value > 9999)
        return;
    year_ = value;
    ResetCells();
    if (selStart_.isValid() && selStart_.year() != year_)
        selStart_ = selEnd_ = QDate();
    update();
    // Called last, when the cells already carry the new dates, so the handler can look them up
    // with Cell().
    if (OnYearChanged)
        OnYearChanged();
}

void TYearPlanner::ResetCells()
{
    for (int m = 0; m < 12; ++m)
        for (int d = 0; d < 31; ++d) {
            TYearPlannerCell& c = cells_[static_cast<size_t>(m)][static_cast<size_t>(d)];
            c = TYearPlannerCell();
            c.CellDate = QDate(year_, m + 1, d + 1); // invalid past the month's end
        }
}

TYearPlannerCell* TYearPlanner::Cell(const QDate& date)
{
    // An invalid date must be refused here, because its month and day would index outside the
    // array. 3 March of the shown year becomes row 2, column 2.
    if (!date.isValid() || date.year() != year_)
        return nullptr;
    return &cells_[static_cast<size_t>(date.month() - 1)][static_cast<size_t>(date.day() - 1)];
}

const TYearPlannerCell* TYearPlanner::Cell(const QDate& date) const
{
    return const_cast<TYearPlanner*>(this)->Cell(date);
}

void TYearPlanner::SetSelection(const QDate& start, const QDate& end)
{
    // Callers may pass the two ends in either order; painting and the double click rely on start
    // not being after end.
    selStart_ = std::min(start, end);
    selEnd_ = std::max(start, end);
    update();
}

TYearPlanner::TGeometry TYearPlanner::Geometry() const
{
    TGeometry g;
    g.titleHeight = QFontMetrics(YearFont).height() + 4;
    g.headerHeight = QFontMetrics(DayFont).height() + 2;
    int widest = 0;
    for (const char* m : kMonthNames)
        widest = std::max(widest, QFontMetrics(MonthFont).horizontalAdvance(QString::fromUtf8(m)));
    g.monthWidth = widest + 6;
    // Kept as a fraction so that the spare pixels spread over the row: 640 wide with an 85 pixel
    // month column gives 555 / 37 = 15. The lower limit of 1.0 keeps the divisions in DateAt away
    // from zero in a tiny widget.
    g.cellWidth = std::max(1.0, double(width() - g.monthWidth) / kDayColumns);
    g.rowHeight = std::max(1.0, double(height() - g.titleHeight - g.headerHeight) / 12);
    return g;
}

QSize TYearPlanner::minimumSizeHint() const
{
    // Measured at the smallest font, not the current one: the owner picks the font by the height
    // the planner gets, which must not depend on the font it picked.
    const QFontMetrics small(SmallestFont);
    int widest = 0;
    for (const char* m : kMonthNames)
        widest = std::max(widest, small.horizontalAdvance(QString::fromUtf8(m)));
    const int cell = small.horizontalAdvance(QStringLiteral("30")) + 4;
    // Mirrors Geometry(): title and header are one text height each plus 4 and 2 pixels, followed
    // by twelve rows.
    return {widest + 6 + kDayColumns * cell, 2 * small.height() + 6 + 12 * small.height()};
}

int TYearPlanner::Column(const QDate& date) const
{
    // Zero-based column with Monday as 0. January 2023 starts on a Sunday, so its 1st is in column
    // 6 and its 31st in 6 + 30 = 36, the last of the 37 columns.
    return QDate(date.year(), date.month(), 1).dayOfWeek() - 1 + date.day() - 1;
}

QRect TYearPlanner::CellRect(const QDate& date) const
{
    if (!Cell(date))
        return {};
    const TGeometry g = Geometry();
    const int col = Column(date);
    // Both edges are truncated from multiples of the cell width, so neighbours meet without a gap:
    // at 15.5 pixels the first cell spans 0 to 15 and the next 15 to 31.
    const int left = g.monthWidth + int(col * g.cellWidth), right = g.monthWidth + int((col + 1) * g.cellWidth);
    const int top = g.titleHeight + g.headerHeight + int((date.month() - 1) * g.rowHeight);
    const int bottom = g.titleHeight + g.headerHeight + int(date.month() * g.rowHeight);
    return {left, top, right - left, bottom - top};
}

QDate TYearPlanner::DateAt(const QPoint& pos) const
{
    const TGeometry g = Geometry();
    // Needed before the divisions, since int() truncates towards zero and would turn a point just
    // left of or above the cells into column 0 or January.
    if (pos.x() < g.monthWidth || pos.y() < g.titleHeight + g.headerHeight)
        return {};
    const int col = int((pos.x() - g.monthWidth) / g.cellWidth);
    const int month = int((pos.y() - g.titleHeight - g.headerHeight) / g.rowHeight) + 1;
    if (col >= kDayColumns || month > 12)
        return {};
    // Reverses Column(): in a month that starts on a Sunday, column 6 gives 6 - 6 + 1 = 1, while
    // column 2 gives -3, a blank before the 1st.
    const int day = col - (QDate(year_, month, 1).dayOfWeek() - 1) + 1;
    // The day is raised to 1 only to build a date; the next line still rejects blanks by the
    // unclamped value, and days past the month's end by validity.
    QDate d(year_, month, std::max(day, 1));
    return day >= 1 && d.isValid() && d.day() == day ? d : QDate();
}

QRect TYearPlanner::PriorYearRect() const
{
    const TGeometry g = Geometry();
    return {0, 0, g.monthWidth, g.titleHeight};
}

QRect TYearPlanner::NextYearRect() const
{
    const TGeometry g = Geometry();
    return {width() - g.monthWidth, 0, g.monthWidth, g.titleHeight};
}

void TYearPlanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const TGeometry g = Geometry();
    p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    p.setFont(YearFont);
    p.setPen(Qt::black);
    const QRect title(0, 0, width(), g.titleHeight);
    p.drawText(title, Qt::AlignCenter, QString::number(year_));
    p.drawText(PriorYearRect(), Qt::AlignCenter, QStringLiteral("◀"));
    p.drawText(NextYearRect(), Qt::AlignCenter, QStringLiteral("▶"));
    p.setFont(DayFont);
    for (int c = 0; c < kDayColumns; ++c) {
        QRect r(g.monthWidth + int(c * g.cellWidth), g.titleHeight, int(g.cellWidth), g.headerHeight);
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(kDayNames[c % 7]));
    }
    const QDate today = QDate::currentDate();
    for (int m = 1; m <= 12; ++m) {
        const int top = g.titleHeight + g.headerHeight + int((m - 1) * g.rowHeight);
        p.setFont(MonthFont);
        p.setPen(Qt::black);
        // Texts taller than their row would run into the next one: left out then.
        const bool roomForText = g.rowHeight + 2 >= QFontMetrics(GeneralFont).height();
        if (roomForText)
            p.drawText(QRect(2, top, g.monthWidth - 4, int(g.rowHeight)), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(kMonthNames[m - 1]));
        p.setFont(GeneralFont);
        for (int d = 1; d <= QDate(year_, m, 1).daysInMonth(); ++d) {
            const QDate date(year_, m, d);
            // Cell() cannot return null here, as the date is a real day of year_.
            const TYearPlannerCell& cell = *Cell(date);
            const QRect r = CellRect(date);
            const bool selected = selStart_.isValid() && date >= selStart_ && date <= selEnd_;
            const bool weekend = date.dayOfWeek() >= 6;
            // Later choices override earlier ones: the weekend grey gives way to a custom colour,
            // and both give way to the selection.
            QColor fill = weekend ? QColor(0xE0, 0xE0, 0xE0) : Qt::white;
            QColor text = Qt::black;
            if (cell.CustomColor) {
                fill = ToQColor(cell.CellColor);
                text = Qt::white;
            }
            if (selected) {
                fill = palette().color(QPalette::Highlight);
                text = palette().color(QPalette::HighlightedText);
            }
            p.fillRect(r, fill);
            p.setPen(QColor(0x80, 0x80, 0x80));
            // drawRect with a one pixel pen covers one pixel more than the rectangle's width and
            // height, hence the reduction that keeps the frame inside the cell.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            if (date == today) {
                p.setPen(Qt::red);
                p.drawRect(r.adjusted(1, 1, -2, -2));
            }
            p.setPen(text);
            if (roomForText)
                p.drawText(r, Qt::AlignCenter, QString::number(d));
        }
    }
}

void TYearPlanner::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    if (PriorYearRect().contains(pos)) {
        SetYear(year_ - 1);
        return;
    }
    if (NextYearRect().contains(pos)) {
        SetYear(year_ + 1);
        return;
    }
    const QDate d = DateAt(pos);
    if (!d.isValid())
        return;
    anchor_ = d;
    // Shift keeps the start of the selection and moves the other end: with 10 to 20 March
    // selected, a click on 5 March gives 5 to 10 March.
    if (e->modifiers() & Qt::ShiftModifier && selStart_.isValid())
        SetSelection(selStart_, d);
    else
        SetSelection(d, d);
}

void TYearPlanner::mouseMoveEvent(QMouseEvent* e)
{
    // The anchor is kept apart from selStart_ because SetSelection sorts the ends: dragging from
    // the 10th back to the 5th and on to the 15th must end as 10 to 15.
    if (!(e->buttons() & Qt::LeftButton) || !anchor_.isValid())
        return;
    const QDate d = DateAt(e->position().toPoint());
    if (d.isValid())
        SetSelection(anchor_, d);
}

void TYearPlanner::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The arrows lie in the title, where DateAt finds no day, so a double click on them is not
    // reported.
    if (e->button() != Qt::LeftButton || !DateAt(e->position().toPoint()).isValid() || !selStart_.isValid())
        return;
    if (OnYearDblClick)
        OnYearDblClick(selStart_.day(), selStart_.month(), selEnd_.day(), selEnd_.month(), selStart_, selEnd_);
}

void TYearPlanner::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (OnResize)
        OnResize();
}

bool TYearPlanner::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const TYearPlannerCell* cell = Cell(DateAt(help->pos()));
        // Passing the cell's rectangle makes Qt hide the hint once the pointer leaves that day, so
        // the next day can show its own.
        if (cell && !cell->CellHint.isEmpty())
            QToolTip::showText(help->globalPos(), cell->CellHint, this, CellRect(cell->CellDate));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}
