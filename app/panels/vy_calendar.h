// The multipanel's calendar page: the year planner with a hint per day (date, ISO week, German
// holiday), holidays in teal, and the chosen date or range inserted into the active editor.
#pragma once
#include "components/YearPlanner.h"

#include <QWidget>
#include <functional>

class TCustomTxEdit;

class TCalendarPage : public QWidget {
    Q_OBJECT
public:
    static constexpr TColor kHolidayColor = 0x808000; // teal
    explicit TCalendarPage(QWidget* parent = nullptr);

    // The editor dates go into; nullptr when there is none.
    std::function<TCustomTxEdit*()> ActiveEditor;

    // Sets the hints and holiday colours of every day of the shown year.
    void UpdateCalendarHints();
    // The four fonts: small "Small Font" 5, else "MS Sans Serif" 8 (both the application font).
    static void SetCalendarFont(QFont& font, bool small);
    // The planner's double click: one date, or "start - end", replaces the editor's selection.
    void InsertRange(const QDate& start, const QDate& end);
    // German dates whatever the locale: "dd.MM.yyyy".
    static QString FormatDate(const QDate& date);

    TYearPlanner* ypKalender = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void CalendarResize();
};
