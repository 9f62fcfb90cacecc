// The clipboard history and the drawing of its entries.
#include "app/panels/vy_clipHistory.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>

// Keeps clipboard texts in entries_ and an equally ordered row of empty items in the list box; the
// delegate fetches an item's text by its row number. A clipboard change runs ClipboardChanged,
// which hands the ANSI text to Record. Record and Clear change both sides together, and this
// pairing of row and entry has to survive every change here. Monitoring is off until SetMonitoring
// joins the signal.
TClipboardHistory::TClipboardHistory(QListWidget* list, QObject* parent) : QObject(parent), list_(list) {}

TClipboardHistory::~TClipboardHistory()
{
    SetMonitoring(false);
}

void TClipboardHistory::SetMonitoring(bool on)
{
    if (on && !Monitoring())
        connection_ = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                              [this] { ClipboardChanged(); });
    else if (!on && Monitoring()) {
        disconnect(connection_);
        // An empty connection is what Monitoring takes as off.
        connection_ = {};
    }
}

// Only the clipboard itself: X11's selection changes with every marked word.
void TClipboardHistory::ClipboardChanged()
{
    // Qt does not support exceptions that leave a slot, so the work runs inside
    // RunReportingFailures.
    RunReportingFailures([this] { Record(QStringToAnsi(QGuiApplication::clipboard()->text(QClipboard::Clipboard))); });
}

// Equal texts are not merged: recording one twice gives two entries.
void TClipboardHistory::Record(const std::string& ansiText)
{
    auto entry = std::make_unique<TStringList>();
    entry->SetText(ansiText);
    // Comes before the list item, so row 0 already has its text when the view measures or draws
    // it.
    entries_.insert(entries_.begin(), std::move(entry));
    list_->insertItem(0, QString());
    list_->setCurrentRow(0);
    while (Count() > kMaxEntries)
        entries_.pop_back();
    // takeItem passes ownership to the caller, hence the delete.
    while (list_->count() > kMaxEntries)
        delete list_->takeItem(list_->count() - 1);
}

void TClipboardHistory::Clear()
{
    list_->clear();
    entries_.clear();
}

void TClipboardHistory::SaveToFile(const std::string& fileName) const
{
    TStringList all;
    for (const auto& entry : entries_)
        all.AddStrings(*entry);
    all.SaveToFile(fileName);
}

// An index outside the history gives an empty text, so a row without an entry can still be drawn.
QString TClipboardHistory::DisplayText(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    QStringList lines;
    const TStringList& entry = *entries_[index];
    for (int i = 0; i < entry.Count(); ++i)
        lines << AnsiToQString(entry[i]);
    return lines.join('\n');
}

// ---- drawing ------------------------------------------------------------------------------

TClipboardItemDelegate::TClipboardItemDelegate(const TClipboardHistory& history, QObject* parent)
    : QStyledItemDelegate(parent), history_(history)
{
}

// With a font height of 15, three rows give 48, twelve are cut to five and give 78, and an entry
// without lines counts as one row: 18.
int TClipboardItemDelegate::ItemHeight(const QFontMetrics& metrics, int rows)
{
    const int h = metrics.height();
    return std::min(std::max(1, rows), kMaxRows) * h + 3;
}

QSize TClipboardItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const int rows = row >= 0 && row < history_.Count() ? history_.Entry(row).Count() : 1;
    return {option.rect.width(), ItemHeight(option.fontMetrics, rows)};
}

void TClipboardItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    // The view's painter is shared by the items; pen, font and clipping must not carry over.
    painter->save();
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->setFont(option.font);
    painter->setClipRect(option.rect);
    const QFontMetrics& fm = option.fontMetrics;
    const int h = fm.height();
    const QStringList lines = history_.DisplayText(index.row()).split('\n');
    int y = option.rect.top();
    for (const QString& line : lines) {
        // Stops at the space kept for the separator. In an item of height 78 starting at 0 the
        // limit is 75, so with a font height of 15 rows start at 0 to 60 and a sixth is not drawn.
        if (y >= option.rect.bottom() - 2)
            break;
        const QRect row(option.rect.left() + 2, y, option.rect.width() - 4, h);
        painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          fm.elidedText(line, Qt::ElideRight, row.width()));
        y += h;
    }
    QPen dotted(QColor(0xC0, 0xC0, 0xC0));
    dotted.setStyle(Qt::DotLine);
    painter->setPen(dotted);
    // The last pixel row but one of the item, below the text: 76 for an item of height 78 starting
    // at 0.
    const int lineY = option.rect.bottom() + 1 - 2;
    painter->drawLine(option.rect.left(), lineY, option.rect.right(), lineY);
    painter->restore();
}
