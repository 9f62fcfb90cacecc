// TwLineSort: the options of "Zeilenweise sortieren" (order, case, a column range), and the
// comparison the sort of lines uses. Sorted lines are bytes in the editor's code page.
#pragma once
#include "shared/kl_forms.h"

#include <string_view>

class QCheckBox;
class QRadioButton;
class QSpinBox;

// What one sort compares by; nothing of it is kept from one sort to the next.
struct TLineSortOptions {
    bool Descending = false;
    bool MatchCase = false;
    bool UseColumns = false;
    int StartCol = 1; // 1-based character positions
    int EndCol = 1;
    bool Oem = false; // lines are CP850 and compare as their ANSI equivalents
};

// <0, 0 or >0 by the options: the column range cut out first (StartCol above EndCol leaves every
// line empty, so all compare equal), OEM text taken as ANSI, then the locale order with or without
// case. Descending turns the sign.
int CompareSortLines(std::string_view a, std::string_view b, const TLineSortOptions& options);

class TwLineSort : public TKelvraDialog {
    Q_OBJECT
public:
    explicit TwLineSort(QWidget* owner = nullptr);

    // Shows the dialog with the values; on "Ok" they take the choice (the columns only while
    // "Sortierung nach dem Inhalt bestimmter Spalten" is checked). True on "Ok".
    bool Execute(bool& descending, bool& matchCase, bool& useColumns, int& startCol, int& endCol);

    QRadioButton* rbAscending = nullptr;
    QRadioButton* rbDescending = nullptr;
    QCheckBox* cbMatchCase = nullptr;
    QCheckBox* cbColumn = nullptr;
    QSpinBox* edStartCol = nullptr;
    QSpinBox* edEndCol = nullptr;

private:
    void UpdateColumnEdits();
};
