// The clipboard history of the side panel: every text put on the system clipboard while
// monitoring is on, newest first, kept as ANSI lines (std::string bytes), and the list box that
// shows one owner-drawn item per entry (at most five rows of its text).
#pragma once
#include "platform/Strings.h"

#include <QMetaObject>
#include <QObject>
#include <QStyledItemDelegate>
#include <memory>
#include <string>
#include <vector>

class QListWidget;

class TClipboardHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 2000;

    // The list box gets one empty item per entry, in the same order.
    TClipboardHistory(QListWidget* list, QObject* parent = nullptr);
    ~TClipboardHistory() override;

    // On joins the clipboard's change notification (once however often it is switched on),
    // off leaves it.
    void SetMonitoring(bool on);
    bool Monitoring() const { return connection_ != QMetaObject::Connection(); }

    int Count() const { return static_cast<int>(entries_.size()); }
    const TStringList& Entry(int index) const { return *entries_[index]; }
    // A new newest entry from a text (split into lines at CR LF, CR or LF), selected in the list;
    // the oldest beyond the limit go.
    void Record(const std::string& ansiText);
    void Clear();
    // Every line of every entry, newest entry first, CR LF after each line; raises when the file
    // cannot be written.
    void SaveToFile(const std::string& fileName) const;
    // What an entry shows: its lines joined by line breaks.
    QString DisplayText(int index) const;

private:
    void ClipboardChanged();
    QListWidget* list_;
    std::vector<std::unique_ptr<TStringList>> entries_;
    QMetaObject::Connection connection_;
};

// Draws an entry of the history: at most five rows of its text, cut lines with an ellipsis, a
// dotted silver line between the entries.
class TClipboardItemDelegate : public QStyledItemDelegate {
public:
    TClipboardItemDelegate(const TClipboardHistory& history, QObject* parent);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kMaxRows = 5;
    // min(rows, 5) × H + 3, H the height of "W" in the font.
    static int ItemHeight(const QFontMetrics& metrics, int rows);

private:
    const TClipboardHistory& history_;
};
