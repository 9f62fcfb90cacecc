// The multipanel's character map page: the characters 32 to 255 of the active editor's code page
// in a grid, a preview with the decimal, hexadecimal and HTML forms, and insertion into the
// editor. Codes are bytes of that code page; what the labels show is QString.
#pragma once
#include <QLabel>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <string>

class QAbstractTableModel;
class QBoxLayout;
class TCustomTxEdit;

// A label that reports its double clicks.
class TCharmapLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// The grid: cell (row, column) stands for code row * ColumnCount + column + 32.
class TCharmapGrid : public QTableView {
    Q_OBJECT
public:
    explicit TCharmapGrid(QWidget* parent = nullptr);
    int ColumnCount() const { return columns_; }
    int RowCount() const { return rows_; }
    void SetDimensions(int columns, int rows);
    int CodeAt(int row, int column) const { return row * columns_ + column + 32; }
    // The current cell's code, 32 when there is none.
    int CurrentCode() const;
    void SetOem(bool value);
    bool Oem() const { return oem_; }
    int FontSize() const { return font().pointSize(); }
    int DefaultRowHeight() const { return rowHeight_; }
    int DefaultColWidth() const { return colWidth_; }

    std::function<void()> OnCellClick;
    std::function<void()> OnInsert; // Enter and double click

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void ApplySizes();
    QAbstractTableModel* model_;
    int columns_ = 32, rows_ = 7;
    int rowHeight_ = 16, colWidth_ = 16;
    bool oem_ = false;
};

class TCharmapPage : public QWidget {
    Q_OBJECT
public:
    explicit TCharmapPage(QWidget* parent = nullptr);

    // The editor characters go into; nullptr when there is none.
    std::function<TCustomTxEdit*()> ActiveEditor;

    // Beside a left or right panel edge the grid stands upright (7 x 32) with the preview on top.
    void SetUpright(bool upright);
    // Shows the current cell in the preview, decoded through the editor's code page.
    void UpdatePreview();
    // The active editor's (or hex editor's) font and code page: the grid takes its face at the
    // grid's own size (which the wheel zooms), the preview the face at 48 points.
    void FollowEditorFont(const QFont& font, bool oem);
    // The current character typed into the editor, as if its key had been pressed.
    void InsertCharmapChar();
    // The double clicks of the three code labels.
    void InsertCode(const std::string& text);

    TCharmapGrid* sgCharmap = nullptr;
    QWidget* pnCharmapPreview = nullptr;
    TCharmapLabel* txCharmapPreview = nullptr;
    TCharmapLabel* txCharmapAsc = nullptr;
    TCharmapLabel* txCharmapHex = nullptr;
    TCharmapLabel* txCharmapHTML = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    TCustomTxEdit* Editor() const;
    void FollowEditorCodePage();
    QBoxLayout* layout_ = nullptr;
    QBoxLayout* previewLayout_ = nullptr;
    // Until a cell is chosen the preview keeps its first texts ("A", "#32", "$20").
    bool cellChosen_ = false;
};
