// The dBase tab: TfrDBase, a grid over one ".dbf" table read on demand, and TdBaseTabSheet,
// the tab that hosts it. File names are std::string bytes; everything shown is QString.
#pragma once
#include <QAbstractTableModel>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>

#include "app/documents/vy_tabs.h"
#include "components/DbfTable.h"

// Cells are the table's texts in the ANSI code page (the table converts OEM fields itself).
// The rows are a window of at most kWindowRows records from Base() on, so that a table of any
// size costs the view the same: Qt's views keep and measure something for every row.
class TDbfTableModel : public QAbstractTableModel {
public:
    explicit TDbfTableModel(TDbfTable& table, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The table was opened or closed.
    void Reload();

    static constexpr int kWindowRows = 1 << 18;
    int RecordCount() const { return table_.RecordCount(); }
    // Records before the window; row r shows record Base() + r + 1.
    int Base() const { return base_; }
    int WindowRows() const { return rows_; }
    bool Windowed() const { return rows_ < table_.RecordCount(); }
    bool ReachesEnd() const { return base_ + rows_ >= table_.RecordCount(); }
    // Moves the window to start after base records (clamped), the view's indexes with their
    // records; none while a new row is open.
    void MoveWindow(int base);
    // The base MoveWindow(base) gives.
    int ClampBase(int base) const { return std::clamp(base, 0, table_.RecordCount() - rows_); }

    // A new row behind the last record, written to the file only when a cell of it gets a value
    // (as a data grid's insert works); false when the table cannot be written or one is open.
    bool BeginNewRow();
    void CancelNewRow();
    bool HasNewRow() const { return pending_; }
    bool Writable() const { return table_.Active() && !table_.ReadOnly(); }
    // Marks the row's record deleted; a new row is dropped. False (and told) when refused.
    bool DeleteRow(int row);

    // Tells the user why an edit was not written; a message box unless replaced (tests).
    std::function<void(const QString& headline, const QString& text)> OnEditRefused;

private:
    bool Refused(TDbfEditResult result, int record, const QString& value, int field);
    bool SetNewRowData(int field, const QString& value);

    int RecordOf(int row) const { return base_ + row + 1; }

    TDbfTable& table_;
    bool pending_ = false;
    int base_ = 0;
    int rows_ = 0;
};

// The data grid: Insert starts a new record, the down arrow on the last row appends one,
// Ctrl+Delete deletes the current record after a question. Over a table larger than the
// model's window, RecordBar (beside the grid) scrolls through all records and the grid's own
// bar is hidden; the window follows wherever the grid scrolls.
class TDbfGrid : public QTableView {
public:
    explicit TDbfGrid(QWidget* parent = nullptr);
    // Answers the question before a record is deleted; a message box unless replaced (tests).
    std::function<bool()> OnConfirmDelete;

    void SetModel(TDbfTableModel* model, QScrollBar* recordBar);
    QScrollBar* RecordBar() const { return recordBar_; }
    // Shows record (from 0) at the top, as far as the table goes.
    void ScrollToRecord(int record);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    TDbfTableModel* Model() const;
    void StartNewRow();
    void Reset();
    void FollowScroll();
    void MoveWindow(int base);
    void CommitEdit();

    QScrollBar* recordBar_ = nullptr;
    bool syncing_ = false;
    bool moving_ = false;
};

class TfrDBase : public QWidget {
public:
    explicit TfrDBase(QWidget* parent = nullptr);

    TDbfTable dbTable;
    TDbfTableModel* dsSource = nullptr;
    TDbfGrid* grTable = nullptr;
    QScrollBar* sbRecords = nullptr;

    // Each column as wide as its field's text (and its name) in the grid's font.
    void FitColumns();

    bool Oem() const { return oem_; }
    void SetOem(bool value) { oem_ = value; }

private:
    bool oem_ = false;
};

class TdBaseTabSheet : public TkvTabSheet {
public:
    explicit TdBaseTabSheet(QWidget* owner = nullptr);
    ~TdBaseTabSheet() override;

    TfrDBase* Frame() const { return frame_; }
    bool Oem() const { return oem_; }
    void SetOem(bool value);
    // Opens the table; a file that is no dBase table is reported and leaves the grid empty.
    // Returns whether the table is open.
    bool OpenTable(const std::string& fileName);
    void UpdateStatus(int part) override;

    // Reports a table that could not be opened; a message box unless replaced (tests).
    std::function<void(const QString& text)> OnOpenFailed;
    // Reports what an open table lacks (an unreadable memo file); a message box unless replaced.
    std::function<void(const QString& text)> OnOpenWarning;

private:
    TfrDBase* frame_ = nullptr;
    bool oem_ = false;
};
