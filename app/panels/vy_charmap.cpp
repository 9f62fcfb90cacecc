// The character map page.
#include "app/panels/vy_charmap.h"

#include "editor/TxEdit.h"
#include "editor/TxEditKeyConst.h"
#include "platform/CodePage.h"
#include "platform/Themes.h"
#include "shared/kl_procs.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBoxLayout>
#include <QVBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Decodes one byte through the OEM or the ANSI code page. The cast to unsigned char keeps a code
// from 128 up in the range 128 to 255, since a plain char may be signed.
QString CodeToQString(int code, bool oem)
{
    const unsigned char b = static_cast<unsigned char>(code);
    return QString(QChar(oem ? OemToUnicode(b) : AnsiToUnicode(b)));
}

// Holds no characters of its own: the counts, the code of a cell and the OEM flag are read from
// the grid on each call. After a change in the grid, Reset or Refresh has to be called, or the
// view goes on showing the old state.
class TCharmapModel : public QAbstractTableModel {
public:
    explicit TCharmapModel(TCharmapGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}
    // A table has no child rows, so a valid parent gets 0.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_->RowCount(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_->ColumnCount(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
            return CodeToQString(grid_->CodeAt(index.row(), index.column()), grid_->Oem());
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        case Qt::BackgroundRole:
            return BandedRowColor(QApplication::palette(), index.row());
        default:
            return {};
        }
    }
    // Makes the view read the row and column counts again. It also drops the current cell, which
    // is why SetDimensions sets it anew.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Repaints every cell but keeps the current one. That is enough for a code page change, where
    // the shape of the table stays the same.
    void Refresh() { emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1)); }

private:
    // Not owned: the grid is the model's QObject parent and deletes it.
    TCharmapGrid* grid_;
};

} // namespace

void TCharmapLabel::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLabel::mouseDoubleClickEvent(e);
    if (OnDblClick)
        OnDblClick();
}

// ---- TCharmapGrid -----------------------------------------------------------------------------

TCharmapGrid::TCharmapGrid(QWidget* parent) : QTableView(parent), model_(new TCharmapModel(this))
{
    // The model was built before the grid's counts and sizes were initialised, as model_ is
    // declared first. That works because its constructor only stores the pointer; the first reads
    // come from here on.
    setModel(model_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Lowers the headers' own minimum, so that it cannot limit the 16 pixel cells.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::ClickFocus); // not a tab stop
    setTabKeyNavigation(false);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    ApplySizes();
    // Connected after setModel, which gives the view a new selection model. The signal also comes
    // when the arrow keys move the cell, and not when the current cell is clicked again.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (OnCellClick)
            OnCellClick();
    });
}

void TCharmapGrid::ApplySizes()
{
    horizontalHeader()->setDefaultSectionSize(colWidth_);
    verticalHeader()->setDefaultSectionSize(rowHeight_);
}

// Keeps the chosen character while the table changes shape. Code 65 is position 33: row 1, column
// 1 with 32 columns, and row 4, column 5 with 7 columns.
void TCharmapGrid::SetDimensions(int columns, int rows)
{
    if (columns == columns_ && rows == rows_)
        return;
    // Has to be read before columns_ changes, because CodeAt computes with it.
    const int code = CurrentCode();
    auto* m = static_cast<TCharmapModel*>(model_);
    columns_ = columns;
    rows_ = rows;
    m->Reset();
    ApplySizes();
    const int i = code - 32;
    // Making the cell current again also runs OnCellClick through currentChanged.
    setCurrentIndex(model_->index(i / columns_, i % columns_));
}

int TCharmapGrid::CurrentCode() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? CodeAt(i.row(), i.column()) : 32;
}

void TCharmapGrid::SetOem(bool value)
{
    if (value == oem_)
        return;
    oem_ = value;
    static_cast<TCharmapModel*>(model_)->Refresh();
}

void TCharmapGrid::keyPressEvent(QKeyEvent* e)
{
    // Without an OnInsert handler Enter goes to the table view like any other key.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && OnInsert) {
        OnInsert();
        return;
    }
    QTableView::keyPressEvent(e);
}

void TCharmapGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (OnInsert)
        OnInsert();
}

// Shift and the wheel zoom the grid: font by 2 points, rows by 2 pixels and columns by 1 per
// event. The size goes up to 64 and shrinks only from 9 up, so the initial 8 is the smallest
// reached from there. Any other combination, Ctrl with Shift included, scrolls as usual.
void TCharmapGrid::wheelEvent(QWheelEvent* e)
{
    if (e->modifiers() != Qt::ShiftModifier) {
        QTableView::wheelEvent(e);
        return;
    }
    e->accept();
    // Some systems turn a wheel with Shift into a horizontal one.
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    QFont f = font();
    if (delta > 0 && f.pointSize() < 64) {
        f.setPointSize(f.pointSize() + 2);
        rowHeight_ += 2;
        colWidth_ += 1;
    } else if (delta < 0 && f.pointSize() >= 9) {
        f.setPointSize(f.pointSize() - 2);
        rowHeight_ -= 2;
        colWidth_ -= 1;
    } else {
        return;
    }
    setFont(f);
    ApplySizes();
}

// ---- TCharmapPage -----------------------------------------------------------------------------

TCharmapPage::TCharmapPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("frCharmap");
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(2, 2, 2, 2);
    pnCharmapPreview = new QWidget(this);
    pnCharmapPreview->setObjectName("pnCharmapPreview");
    // The large preview beside the column of the three code labels: the panel is low when it
    // lies at the bottom, so the four do not fit above each other.
    previewLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, pnCharmapPreview);
    previewLayout_->setContentsMargins(0, 0, 0, 0);
    previewLayout_->setSpacing(2);
    // Has no parent until addLayout hands it to previewLayout_. The labels can be added before
    // that because they are created as children of pnCharmapPreview.
    auto* codes = new QVBoxLayout;
    codes->setSpacing(2);
    auto label = [this](const char* name, const char* text, int frame, QBoxLayout* into) {
        auto* l = new TCharmapLabel(QString::fromUtf8(text), pnCharmapPreview);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        // Plain text, so that an HTML entity is shown letter for letter and not taken as rich
        // text.
        l->setTextFormat(Qt::PlainText);
        l->setFrameStyle(QFrame::Panel | frame);
        l->setFixedWidth(60);
        into->addWidget(l, 0, Qt::AlignTop);
        return l;
    };
    txCharmapPreview = label("txCharmapPreview", "A", QFrame::Raised, previewLayout_);
    // A starting size only; FollowEditorFont replaces it with 48 points.
    QFont big = txCharmapPreview->font();
    big.setPointSize(14);
    txCharmapPreview->setFont(big);
    txCharmapAsc = label("txCharmapAsc", "#32", QFrame::Sunken, codes);
    txCharmapHex = label("txCharmapHex", "$20", QFrame::Sunken, codes);
    txCharmapHTML = label("txCharmapHTML", "", QFrame::Sunken, codes);
    codes->addStretch(1);
    previewLayout_->addLayout(codes);
    sgCharmap = new TCharmapGrid(this);
    sgCharmap->setObjectName("sgCharmap");
    layout_->addWidget(pnCharmapPreview);
    layout_->addWidget(sgCharmap, 1);

    sgCharmap->OnCellClick = [this] {
        cellChosen_ = true;
        UpdatePreview();
    };
    sgCharmap->OnInsert = [this] { InsertCharmapChar(); };
    txCharmapPreview->OnDblClick = [this] { InsertCharmapChar(); };
    // Inserts the bare number, without the "#" of the label. The hexadecimal label likewise leaves
    // out its "$".
    txCharmapAsc->OnDblClick = [this] { InsertCode(std::to_string(sgCharmap->CurrentCode())); };
    txCharmapHex->OnDblClick = [this] {
        InsertCode(QStringLiteral("%1").arg(sgCharmap->CurrentCode(), 2, 16, QChar('0')).toUpper().toStdString());
    };
    txCharmapHTML->OnDblClick = [this] {
        // The label shows the entity, or the character itself in the editor's code page.
        const int code = sgCharmap->CurrentCode();
        std::string entity = EncodeHtmlEntities(sgCharmap->Oem() ? OemToAnsiStr(std::string(1, char(code)))
                                                                 : std::string(1, char(code)));
        // A result longer than one byte is an entity. Otherwise the unconverted byte goes in,
        // since the editor's text is in its own code page and not in the ANSI form used for the
        // lookup.
        InsertCode(entity.size() > 1 ? entity : std::string(1, char(code)));
    };
}

TCustomTxEdit* TCharmapPage::Editor() const
{
    return ActiveEditor ? ActiveEditor() : nullptr;
}

void TCharmapPage::FollowEditorCodePage()
{
    TCustomTxEdit* editor = Editor();
    // Without an editor the grid shows the ANSI characters.
    sgCharmap->SetOem(editor && editor->Font().Charset() == OEM_CHARSET);
}

void TCharmapPage::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    FollowEditorCodePage();
}

// Both shapes hold 7 x 32 = 224 cells, exactly the codes 32 to 255.
void TCharmapPage::SetUpright(bool upright)
{
    layout_->setDirection(upright ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (upright)
        sgCharmap->SetDimensions(7, 32);
    else
        sgCharmap->SetDimensions(32, 7);
}

void TCharmapPage::FollowEditorFont(const QFont& font, bool oem)
{
    QFont grid = font;
    // Takes over the zoomed size, so a new editor font does not undo the wheel.
    grid.setPointSize(sgCharmap->FontSize());
    if (grid != sgCharmap->font())
        sgCharmap->setFont(grid);
    QFont big = font;
    big.setPointSize(48);
    if (big != txCharmapPreview->font()) {
        txCharmapPreview->setFont(big);
        const QFontMetrics m(big);
        // The width follows the font height but never falls below the 60 of the code labels: a
        // height of 75 gives 75, a height of 50 gives 60.
        txCharmapPreview->setFixedWidth(std::max(60, m.height()));
        txCharmapPreview->setMaximumHeight(m.height() + 4);
    }
    sgCharmap->SetOem(oem);
    if (cellChosen_)
        UpdatePreview();
}

void TCharmapPage::UpdatePreview()
{
    FollowEditorCodePage();
    const int code = sgCharmap->CurrentCode();
    const bool oem = sgCharmap->Oem();
    txCharmapPreview->setText(CodeToQString(code, oem));
    txCharmapAsc->setText("#" + QString::number(code));
    // Code 171 becomes "$AB". Two digits always suffice, as the codes run from 32 to 255.
    txCharmapHex->setText("$" + QStringLiteral("%1").arg(code, 2, 16, QChar('0')).toUpper());
    // The entity names the ANSI character of the code, so an OEM code is converted first.
    const std::string ansi = oem ? OemToAnsiStr(std::string(1, char(code))) : std::string(1, char(code));
    const std::string entity = EncodeHtmlEntities(ansi);
    txCharmapHTML->setText(entity.size() > 1 ? AnsiToQString(entity) : CodeToQString(code, oem));
}

// Goes through the editor's command for a typed character, whereas InsertCode replaces the
// selection with a whole text. Both then give the editor the focus, so that typing can go on
// there.
void TCharmapPage::InsertCharmapChar()
{
    TCustomTxEdit* editor = Editor();
    if (!editor)
        return;
    editor->ProcessCommand(ecChar, static_cast<char>(sgCharmap->CurrentCode()));
    editor->setFocus();
}

void TCharmapPage::InsertCode(const std::string& text)
{
    TCustomTxEdit* editor = Editor();
    if (!editor)
        return;
    editor->ReplaceSelectedText(text);
    editor->setFocus();
}
