// The side panel's and the multipanel's own rules, apart from the window: the captions of the
// side panel's pages and the two sizes a panel switches between.
#pragma once
#include <QString>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <string>

class QComboBox;

// The side panel's caption for its page index (0 … 5); an empty string for any other index.
QString SidePanelPageCaption(int index);

// The size the expand command switches to: the maximum, or the minimum once the panel is at
// least that large.
int ExpandedPanelSize(int current, int minimum, int maximum);

// "Aktuelle Breite/Höhe als neue Minimum-/Maximum…": takes the current size as the new limit;
// when it would pass the other limit, the two change places, so minimum ≤ maximum stays true.
void TakePanelSizeAsLimit(int current, bool asMaximum, int& minimum, int& maximum);

// The masks ("*.pas;*.dpr") of the highlighter behind a file-type filter entry (the entry's
// object is the display index), or "*.*" for entry 0, an unknown entry or a filter without masks.
std::string FilterEntryMasks(const QComboBox* filters, int filterIndex);

// The file list's filter: ";*" + the extension + ";" inside ";" + masks + ";", case ignored.
// "*.*" lets every file pass.
bool FileMatchesMasks(const std::string& masks, const std::string& fileName);

// One line per item across the whole width of the list, cut with an ellipsis in the middle when
// the item's kElideRole says so (paths), else at the end; items at least 16 pixels high.
class TElidingItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kElideRole = Qt::UserRole + 1;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A tab widget whose tabs show a picture only, each as narrow as the picture. (A style sheet
// on the tab bar would size them too, but it keeps the whole tab widget in the palette it had,
// so its pages would not follow a change of theme.)
class TPictureTabWidget : public QTabWidget {
public:
    explicit TPictureTabWidget(QWidget* parent = nullptr);
};
