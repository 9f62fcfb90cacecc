// The dBase tab and its grid.
#include "app/dbase/vy_dbase.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "app/vy_class.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Fonts.h"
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
    return parent.isValid() ? 0 : table_.RecordCount();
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
        return AnsiToQString(table_.CellText(index.row() + 1, index.column()));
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
    const int record = section + 1;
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
    const int record = index.row() + 1;
    const TDbfEditResult result = table_.SetCellText(record, index.column(), QStringToAnsi(value.toString()));
    // Either way the row shows what the file holds now.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    QString headline, text;
    switch (result) {
    case erOk:
        return true;
    case erLocked:
        headline = QString::fromUtf8("Datensatz gesperrt");
        text = QString::fromUtf8("Der Datensatz %1 wird von einem anderen Programm bearbeitet. "
                                 "Die Änderung wurde nicht gespeichert.")
                   .arg(record);
        break;
    case erInvalid:
        headline = QString::fromUtf8("Ungültiger Wert");
        text = QString::fromUtf8("\"%1\" passt nicht in das Feld %2. Die Änderung wurde nicht gespeichert.")
                   .arg(value.toString(), AnsiToQString(table_.Field(index.column()).Name));
        break;
    case erReadOnly:
        return false;
    case erWriteFailed:
        headline = QString::fromUtf8("Schreibfehler");
        text = QString::fromUtf8("Der Datensatz %1 konnte nicht geschrieben werden.").arg(record);
        break;
    }
    if (OnEditRefused)
        OnEditRefused(headline, text);
    return false;
}

void TDbfTableModel::Reload()
{
    beginResetModel();
    endResetModel();
}

TfrDBase::TfrDBase(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grTable = new QTableView(this);
    dsSource = new TDbfTableModel(dbTable, this);
    grTable->setModel(dsSource);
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
        frame_->dsSource->Reload();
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
    return true;
}

void TdBaseTabSheet::UpdateStatus(int part)
{
    ClearPanels(part, 4);
    if ((part == uspAll || part == uspFileName) && MainHost)
        MainHost->SetFormatOemChecked(oem_);
    FinishStatus(part);
}
