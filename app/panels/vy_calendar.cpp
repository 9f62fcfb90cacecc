// The calendar page.
#include "app/panels/vy_calendar.h"

#include "app/panels/kl_dates.h"
#include "editor/TxEdit.h"
#include "platform/CodePage.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Shows a year planner in a scroll area, gives each day its hint and lets a double click put dates
// into the active editor. The planner's callbacks drive the page: a new year rebuilds the hints, a
// resize picks the font size, a double click goes to InsertRange. For TDateSpec and the week
// number, dates are turned into day counts from 30 December 1899, the day 0 of TDateTime.
TDateTime ToDateTime(const QDate& d) { return static_cast<TDateTime>(QDate(1899, 12, 30).daysTo(d)); }

} // namespace

TCalendarPage::TCalendarPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("frCalendar");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Below the height its day numbers need, the planner scrolls instead of squeezing its rows.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName("sbKalender");
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    ypKalender = new TYearPlanner(scroller);
    ypKalender->setObjectName("ypKalender");
    scroller->setWidget(ypKalender);
    layout->addWidget(scroller);
    const QDate today = QDate::currentDate();
    ypKalender->SetYear(today.year());
    ypKalender->SetSelection(today, today);
    // Attached after the year and selection are set, so those first calls do not reach the page's
    // handlers; the constructor runs them itself at the end.
    ypKalender->OnYearChanged = [this] { UpdateCalendarHints(); };
    ypKalender->OnResize = [this] { CalendarResize(); };
    ypKalender->OnYearDblClick = [this](int, int, int, int, const QDate& start, const QDate& end) {
        InsertRange(start, end);
    };
    // Set just once: CalendarResize switches the other four fonts and leaves this one small.
    SetCalendarFont(ypKalender->SmallestFont, true);
    CalendarResize();
    UpdateCalendarHints();
}

QString TCalendarPage::FormatDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

void TCalendarPage::UpdateCalendarHints()
{
    // One object serves the whole loop, so Easter and Advent are computed once rather than for
    // every day.
    TDateSpec spec;
    const int year = ypKalender->Year();
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        const TDateTime date = ToDateTime(d);
        spec.SetDate(date);
        TYearPlannerCell* cell = ypKalender->Cell(d);
        cell->CellHint = FormatDate(d) + "  KW: " + QString::number(IsoWeekNumber(date));
        if (spec.IsHoliday()) {
            cell->CellHint += "  (" + QString::fromUtf8(spec.Holiday().c_str()) + ")";
            cell->CellColor = kHolidayColor;
            cell->CustomColor = true;
        }
    }
    ypKalender->update();
}

void TCalendarPage::SetCalendarFont(QFont& font, bool small)
{
    font.setFamily(QApplication::font().family());
    font.setPointSize(small ? 5 : 8);
}

void TCalendarPage::CalendarResize()
{
    // The height the page shows of it: the planner itself is never lower than its rows need.
    const bool small = height() < 180;
    // A page 179 pixels high gets the small size, one of 180 the normal size.
    SetCalendarFont(ypKalender->GeneralFont, small);
    SetCalendarFont(ypKalender->DayFont, small);
    SetCalendarFont(ypKalender->MonthFont, small);
    SetCalendarFont(ypKalender->YearFont, small);
    // Called after all four are set, as the fonts are changed by reference and the planner is told
    // of it only here.
    ypKalender->FontsChanged();
}

void TCalendarPage::InsertRange(const QDate& start, const QDate& end)
{
    // An unset ActiveEditor must be tested first, since calling an empty std::function throws.
    TCustomTxEdit* editor = ActiveEditor ? ActiveEditor() : nullptr;
    if (!editor || !start.isValid())
        return;
    QString text = FormatDate(start);
    // An invalid end or one equal to the start inserts a single date; otherwise the text is like
    // "24.12.2024 - 26.12.2024".
    if (end.isValid() && end != start)
        text += " - " + FormatDate(end);
    editor->ReplaceSelectedText(QStringToAnsi(text));
    editor->setFocus();
}

void TCalendarPage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Needed besides the planner's OnResize: the limit depends on the page's height, which can
    // change while the scrolled planner keeps its own.
    CalendarResize();
}
