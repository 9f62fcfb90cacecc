// TYearPlanner: a whole year in one widget, a row of 37 day cells per month (weeks from Monday),
// with a hint, a colour and a custom-colour flag per day, a selectable range of days, and events
// for a double click and a change of year. Texts are QString.
#pragma once
#include "platform/Color.h"

#include <QDate>
#include <QFont>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

struct TYearPlannerCell {
    QString CellHint;
    TColor CellColor = clNone;
    bool CustomColor = false; // paint the cell in CellColor
    QDate CellDate;
};

class TYearPlanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDayColumns = 37;
    explicit TYearPlanner(QWidget* parent = nullptr);

    int Year() const { return year_; }
    // Clears every cell to its date and fires OnYearChanged on a change.
    void SetYear(int value);

    // The cell of a date of the shown year; other dates have none (nullptr).
    TYearPlannerCell* Cell(const QDate& date);
    const TYearPlannerCell* Cell(const QDate& date) const;

    // The selected range, start not after end; invalid dates when nothing is selected.
    QDate SelectionStart() const { return selStart_; }
    QDate SelectionEnd() const { return selEnd_; }
    void SetSelection(const QDate& start, const QDate& end);

    QFont GeneralFont, DayFont, MonthFont, YearFont;
    // The smallest font the owner gives the texts: the planner shrinks to rows this font fits in.
    QFont SmallestFont;
    void FontsChanged()
    {
        updateGeometry();
        update();
    }

    // The day of a point, invalid outside the day cells; the rectangle of a day's cell.
    QDate DateAt(const QPoint& pos) const;
    QRect CellRect(const QDate& date) const;
    // The areas of the title that step the year back and forward.
    QRect PriorYearRect() const;
    QRect NextYearRect() const;

    // Start and end day and month numbers, then the start and end dates.
    std::function<void(int startDay, int startMonth, int endDay, int endMonth, const QDate& start, const QDate& end)>
        OnYearDblClick;
    std::function<void()> OnYearChanged;
    std::function<void()> OnResize;

    QSize sizeHint() const override { return {640, 240}; }
    // Rows and columns the day numbers fit in at SmallestFont: less than that is scrolled.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct TGeometry {
        int titleHeight, headerHeight, monthWidth;
        double cellWidth, rowHeight;
    };
    TGeometry Geometry() const;
    int Column(const QDate& date) const;
    void ResetCells();

    int year_ = 0;
    std::array<std::array<TYearPlannerCell, 31>, 12> cells_{};
    QDate selStart_, selEnd_, anchor_;
};
