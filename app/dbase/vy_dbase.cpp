// The dBase tab and its grid.
#include "app/dbase/vy_dbase.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "app/vy_class.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Fonts.h"
#include "shared/kl_forms.h"
#include "shared/kl_msgbx.h"

namespace {

void ShowErrorBox(const QString& headline, const QString& text)
{
    ShowMessageBox(headline, text, mkError, {bnOk});
}

// The cell editor takes no more characters than the field holds (a date as "dd.MM.yyyy").
class TDbfCellDelegate : public QStyledItemDelegate {
public:
    TDbfCellDelegate(TDbfTable& table, QObject* parent) : QStyledItemDelegate(parent), table_(table) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            const TDbfField& f = table_.Field(index.column());
            edit->setMaxLength(f.Type == 'D' ? 10 : f.Length);
        }
        return editor;
    }

private:
    TDbfTable& table_;
};

} // namespace

TDbfTableModel::TDbfTableModel(TDbfTable& table, QObject* parent)
    : QAbstractTableModel(parent), OnEditRefused(ShowErrorBox), table_(table)
{
}

int TDbfTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_ + (pending_ ? 1 : 0);
}

int TDbfTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.FieldCount();
}

QVariant TDbfTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return AnsiToQString(table_.CellText(RecordOf(index.row()), index.column()));
    if (role == Qt::TextAlignmentRole && table_.Field(index.column()).Type == 'N')
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TDbfTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < table_.FieldCount() ? AnsiToQString(table_.Field(section).Name) : QString();
    // Deleted records stay visible; the mark beside the number tells them apart.
    if (section >= rows_)
        return QString(); // the new row, not in the file yet
    const int record = RecordOf(section);
    return table_.IsDeleted(record) ? QString("%1 *").arg(record) : QString::number(record);
}

Qt::ItemFlags TDbfTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && table_.CanEdit(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDbfTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (pending_ && index.row() == rows_)
        return SetNewRowData(index.column(), value.toString());
    const int record = RecordOf(index.row());
    const TDbfEditResult result = table_.SetCellText(record, index.column(), QStringToAnsi(value.toString()));
    // Either way the row shows what the file holds now.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return !Refused(result, record, value.toString(), index.column());
}

bool TDbfTableModel::SetNewRowData(int field, const QString& value)
{
    const std::string text = QStringToAnsi(value);
    std::string bytes;
    // Nothing goes to the file for a value that does not fit: the new row stays new.
    if (!table_.EncodeCell(field, text, bytes))
        return !Refused(erInvalid, table_.RecordCount() + 1, value, field);
    const int before = table_.RecordCount();
    int record = 0;
    TDbfEditResult result = table_.AppendRecord(record);
    if (result != erOk)
        return !Refused(result, before + 1, value, field);
    // The new row is that record now; those another program appended meanwhile come before it.
    pending_ = false;
    const int first = rows_++;
    if (record > before + 1) {
        beginInsertRows(QModelIndex(), first, first + record - before - 2);
        rows_ += record - before - 1;
        endInsertRows();
    }
    result = table_.SetCellText(record, field, text);
    const int row = record - base_ - 1;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
    return !Refused(result, record, value, field);
}

bool TDbfTableModel::BeginNewRow()
{
    if (pending_ || !Writable())
        return false;
    MoveWindow(table_.RecordCount());
    const int row = rows_;
    beginInsertRows(QModelIndex(), row, row);
    pending_ = true;
    endInsertRows();
    return true;
}

void TDbfTableModel::CancelNewRow()
{
    if (!pending_)
        return;
    const int row = rows_;
    beginRemoveRows(QModelIndex(), row, row);
    pending_ = false;
    endRemoveRows();
}

bool TDbfTableModel::DeleteRow(int row)
{
    if (pending_ && row == rows_) {
        CancelNewRow();
        return true;
    }
    const TDbfEditResult result = table_.SetDeleted(RecordOf(row), true);
    emit headerDataChanged(Qt::Vertical, row, row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return !Refused(result, RecordOf(row), QString(), -1);
}

// False when the result was a success; otherwise tells the user why nothing was written.
bool TDbfTableModel::Refused(TDbfEditResult result, int record, const QString& value, int field)
{
    QString headline, text;
    switch (result) {
    case erOk:
        return false;
    case erLocked:
        headline = QString::fromUtf8("Datensatz gesperrt");
        text = QString::fromUtf8("Der Datensatz %1 wird von einem anderen Programm bearbeitet. "
                                 "Die Änderung wurde nicht gespeichert.")
                   .arg(record);
        break;
    case erInvalid:
        headline = QString::fromUtf8("Ungültiger Wert");
        text = QString::fromUtf8("\"%1\" passt nicht in das Feld %2. Die Änderung wurde nicht gespeichert.")
                   .arg(value, field >= 0 ? AnsiToQString(table_.Field(field).Name) : QString());
        break;
    case erReadOnly:
        return true;
    case erWriteFailed:
        headline = QString::fromUtf8("Schreibfehler");
        text = QString::fromUtf8("Der Datensatz %1 konnte nicht geschrieben werden.").arg(record);
        break;
    }
    if (OnEditRefused)
        OnEditRefused(headline, text);
    return true;
}

void TDbfTableModel::Reload()
{
    beginResetModel();
    pending_ = false;
    base_ = 0;
    rows_ = std::min(table_.RecordCount(), kWindowRows);
    endResetModel();
}

void TDbfTableModel::MoveWindow(int base)
{
    base = ClampBase(base);
    if (pending_ || base == base_)
        return;
    const int shift = base - base_;
    emit layoutAboutToBeChanged();
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from) {
        const int row = i.row() - shift;
        to.append(row >= 0 && row < rows_ ? index(row, i.column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
    base_ = base;
    emit layoutChanged();
}

TDbfGrid::TDbfGrid(QWidget* parent) : QTableView(parent)
{
    // The window's arithmetic counts the grid's scroll position in rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FollowScroll(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { FollowScroll(); });
}

TDbfTableModel* TDbfGrid::Model() const { return static_cast<TDbfTableModel*>(model()); }

void TDbfGrid::SetModel(TDbfTableModel* model, QScrollBar* recordBar)
{
    recordBar_ = recordBar;
    recordBar_->setSingleStep(1);
    connect(recordBar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncing_)
            ScrollToRecord(value);
    });
    setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { Reset(); });
    // While the window moves, the grid's scroll position still counts in the old one.
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { moving_ = true; });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { moving_ = false; });
    Reset();
}

void TDbfGrid::Reset()
{
    const bool windowed = Model()->Windowed();
    setVerticalScrollBarPolicy(windowed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    recordBar_->setVisible(windowed);
    // The numbers' column as wide as the largest number, not measured on rows.
    QHeaderView* numbers = verticalHeader();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, numbers);
    numbers->setMinimumWidth(QFontMetrics(numbers->font()).horizontalAdvance(QString("%1 *").arg(Model()->RecordCount())) +
                             4 * margin);
    FollowScroll();
}

// In a window that does not reach both ends of the table, the grid keeps its rows away from the
// window's edges: near one the window moves by about half its size, the same records in view.
void TDbfGrid::FollowScroll()
{
    TDbfTableModel* m = Model();
    if (syncing_ || moving_ || !m || !recordBar_)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int rows = m->WindowRows(), page = bar->pageStep();
    if (m->Windowed() && !m->HasNewRow()) {
        const int top = bar->value(), margin = rows / 4;
        if ((top < margin && m->Base() > 0) || (top + page > rows - margin && !m->ReachesEnd())) {
            const int before = m->Base();
            MoveWindow(before + top - (rows - page) / 2);
            syncing_ = true;
            bar->setValue(top - (m->Base() - before));
            syncing_ = false;
        }
    }
    syncing_ = true;
    recordBar_->setRange(0, m->RecordCount() - rows + bar->maximum());
    recordBar_->setPageStep(page);
    recordBar_->setValue(m->Base() + bar->value());
    syncing_ = false;
}

void TDbfGrid::ScrollToRecord(int record)
{
    TDbfTableModel* m = Model();
    QScrollBar* bar = verticalScrollBar();
    MoveWindow(record - (m->WindowRows() - bar->pageStep()) / 2);
    syncing_ = true;
    bar->setValue(record - m->Base());
    syncing_ = false;
    FollowScroll();
}

// The view drops an editor whose row leaves the window unwritten (and goes on editing nothing),
// so it is committed first, as leaving its cell commits it.
void TDbfGrid::MoveWindow(int base)
{
    TDbfTableModel* m = Model();
    const int shift = m->ClampBase(base) - m->Base();
    const int row = currentIndex().row() - shift;
    if (shift != 0 && !m->HasNewRow() && (row < 0 || row >= m->WindowRows()))
        CommitEdit();
    m->MoveWindow(base);
}

void TDbfGrid::CommitEdit()
{
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TDbfGrid::StartNewRow()
{
    if (!Model()->BeginNewRow())
        return;
    const int column = std::max(currentIndex().column(), 0);
    setCurrentIndex(Model()->index(Model()->rowCount() - 1, column));
}

void TDbfGrid::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int row = currentIndex().row();
    const int rows = Model()->rowCount();
    if (state() != EditingState) {
        if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
            StartNewRow();
            return;
        }
        if (event->key() == Qt::Key_Down && mods == Qt::NoModifier && row == rows - 1 && !Model()->HasNewRow() &&
            Model()->ReachesEnd()) {
            StartNewRow();
            return;
        }
        if (event->key() == Qt::Key_Escape && Model()->HasNewRow() && row == rows - 1) {
            Model()->CancelNewRow();
            return;
        }
        if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier && row >= 0) {
            if (Model()->HasNewRow() && row == rows - 1)
                Model()->CancelNewRow();
            else if (Model()->Writable() && OnConfirmDelete && OnConfirmDelete())
                Model()->DeleteRow(row);
            return;
        }
    }
    // The grid's own moves reach the ends of the window; the table's ends come first. An open
    // editor passes these keys on.
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && mods == Qt::ControlModifier &&
        Model()->Windowed()) {
        const int column = std::max(currentIndex().column(), 0);
        ScrollToRecord(event->key() == Qt::Key_Home ? 0 : Model()->RecordCount());
        // A current cell the window left behind is gone; the move starts from a row in view.
        if (!currentIndex().isValid())
            selectionModel()->setCurrentIndex(Model()->index(std::max(rowAt(0), 0), column),
                                              QItemSelectionModel::NoUpdate);
    }
    QTableView::keyPressEvent(event);
}

void TDbfGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Leaving a new row that got no value drops it, as a data grid cancels an empty insert.
    TDbfTableModel* m = Model();
    if (m->HasNewRow() && previous.isValid() && previous.row() == m->rowCount() - 1 &&
        (!current.isValid() || current.row() != previous.row()))
        QMetaObject::invokeMethod(this, [m, this] {
            if (m->HasNewRow() && currentIndex().row() != m->rowCount() - 1)
                m->CancelNewRow();
        }, Qt::QueuedConnection);
}

// The message box about a refused value takes the focus from the editor, and the window gives it
// back to the editor when that is gone already; the grid keeps it instead.
void TDbfGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool focused = editor && window()->focusWidget() == editor;
    QTableView::closeEditor(editor, hint);
    if (focused && state() != EditingState)
        setFocus();
}

TfrDBase::TfrDBase(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    grTable = new TDbfGrid(this);
    sbRecords = new QScrollBar(Qt::Vertical, this);
    grTable->OnConfirmDelete = [] {
        return ShowMessageBox(QString(), QString::fromUtf8("Datensatz löschen?"), mkConfirmation, {bnOk, bnCancel}) == mrOk;
    };
    dsSource = new TDbfTableModel(dbTable, this);
    // Paints and timers go on while an edit waits for a record another program holds; input
    // waits, so that no second edit starts inside the first.
    dbTable.OnLockWait = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    grTable->SetModel(dsSource, sbRecords);
    grTable->setItemDelegate(new TDbfCellDelegate(dbTable, grTable));
    QFont cellFont(ResolveFixedPitchFamily("Courier New"), 8);
    cellFont.setFixedPitch(true);
    grTable->setFont(cellFont);
    grTable->horizontalHeader()->setFont(QFont(grTable->horizontalHeader()->font().family(), 8));
    grTable->verticalHeader()->setFont(QFont(grTable->verticalHeader()->font().family(), 8));
    // Rows of one fixed height keep the view from measuring a million records.
    grTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grTable->verticalHeader()->setDefaultSectionSize(QFontMetrics(cellFont).height() + 4);
    layout->addWidget(grTable);
    layout->addWidget(sbRecords);
}

void TfrDBase::FitColumns()
{
    const QFontMetrics cell(grTable->font());
    const QFontMetrics title(grTable->horizontalHeader()->font());
    // Long Clipper fields would make one column wider than any screen.
    constexpr int kMaxChars = 80;
    for (int c = 0; c < dbTable.FieldCount(); ++c) {
        const TDbfField& f = dbTable.Field(c);
        const int chars = std::min(f.Type == 'D' ? 10 : f.Type == 'M' ? 20 : f.Length, kMaxChars);
        const int text = cell.horizontalAdvance(QString(chars, QLatin1Char('W')));
        const int name = title.horizontalAdvance(AnsiToQString(f.Name));
        grTable->setColumnWidth(c, std::max(text, name) + 12);
    }
}

TdBaseTabSheet::TdBaseTabSheet(QWidget* owner) : TkvTabSheet(owner)
{
    SetKind(tkDBase);
    SetImageIndex(4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new TfrDBase(this);
    layout->addWidget(frame_);
    frame_->dbTable.SetOem(oem_);
    OnOpenFailed = [](const QString& text) { ShowErrorBox(QString(), text); };
    OnOpenWarning = [](const QString& text) { ShowMessageBox(QString(), text, mkWarning, {bnOk}); };
}

TdBaseTabSheet::~TdBaseTabSheet()
{
    if (frame_->dbTable.Active())
        frame_->dbTable.Close();
}

void TdBaseTabSheet::SetOem(bool value)
{
    if (value != oem_) {
        oem_ = value;
        frame_->dbTable.SetOem(value);
        // Only the texts change, and the grid reads them as it paints: the window, the current
        // cell, the columns and an open editor stay as they are.
        frame_->grTable->viewport()->update();
    }
    frame_->SetOem(value);
}

bool TdBaseTabSheet::OpenTable(const std::string& fileName)
{
    frame_->dbTable.SetFileName(fileName);
    try {
        frame_->dbTable.Open();
    } catch (const Exception&) {
        frame_->dsSource->Reload();
        if (OnOpenFailed)
            OnOpenFailed(QString::fromUtf8("Keine gültige dBase-Datei: ") + QFile::decodeName(fileName.c_str()));
        return false;
    }
    frame_->dsSource->Reload();
    frame_->FitColumns();
    const TDbfTable& table = frame_->dbTable;
    if (table.HeaderRecordCount() > table.RecordCount() && OnOpenWarning) {
        const QLocale german(QLocale::German);
        OnOpenWarning(QString::fromUtf8("Laut ihrem Kopf enthält die Tabelle %1 %2 Datensätze, die Datei reicht aber "
                                        "nur für %3. Gezeigt werden diese %3 Datensätze.")
                          .arg(QFile::decodeName(fileName.c_str()), german.toString(qlonglong(table.HeaderRecordCount())),
                               german.toString(table.RecordCount())));
    }
    const std::string& memo = frame_->dbTable.UnreadableMemoFile();
    if (!memo.empty() && OnOpenWarning)
        OnOpenWarning(QString::fromUtf8("Die Memodatei %1 kann nicht gelesen werden; die Memofelder bleiben leer.")
                          .arg(QFile::decodeName(memo.c_str())));
    return true;
}

void TdBaseTabSheet::UpdateStatus(int part)
{
    ClearPanels(part, 4);
    if ((part == uspAll || part == uspFileName) && MainHost)
        MainHost->SetFormatOemChecked(oem_);
    FinishStatus(part);
}
