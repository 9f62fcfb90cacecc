// The side panel's and the multipanel's own rules.
#include "app/panels/vy_panels.h"
#include "app/vy_syn.h"
#include "editor/TxEditHighlighter.h"
#include "platform/PathNames.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <cctype>

// Small rules for two panels: captions by page index, switching and taking over size limits, and a
// file filter in two steps. FilterEntryMasks turns a combo entry into a mask list and
// FileMatchesMasks tests a file name against such a list, with "*.*" as the agreed value for no
// filtering. The functions keep no state of their own. A delegate and a tab bar change how Qt
// draws list items and picture tabs.
QString SidePanelPageCaption(int index)
{
    static const char* const captions[] = {"Dateimanager", "Verzeichnisfavoriten", "Dateifavoriten",
                                           "Tools",        "Projekt",              "Zwischenablage"};
    if (index < 0 || index >= static_cast<int>(std::size(captions)))
        return {};
    return QString::fromUtf8(captions[index]);
}

int ExpandedPanelSize(int current, int minimum, int maximum)
{
    return current >= maximum ? minimum : maximum;
}

void TakePanelSizeAsLimit(int current, bool asMaximum, int& minimum, int& maximum)
{
    if (asMaximum) {
        // With limits 100 and 300, a current size of 50 taken as maximum gives minimum 50 and
        // maximum 100. The old minimum must be copied before it is overwritten.
        if (current < minimum) {
            maximum = minimum;
            minimum = current;
        } else {
            maximum = current;
        }
    } else if (maximum < current) {
        minimum = maximum;
        maximum = current;
    } else {
        minimum = current;
    }
}

std::string FilterEntryMasks(const QComboBox* filters, int filterIndex)
{
    if (filterIndex <= 0 || !filters || filterIndex >= filters->count() || !dmEditModule)
        return "*.*";
    // toInt gives 0 for an entry without a number, so such an entry ends at "*.*" like display 0.
    const int display = filters->itemData(filterIndex).toInt();
    const TTxCustomHighlighter* highlighter = display > 0 ? dmEditModule->Highlighters(display) : nullptr;
    if (!highlighter)
        return "*.*";
    const std::string filter = highlighter->DefaultFilter();
    // The part after the first bar holds the masks: "Pascal|*.pas;*.dpr" gives "*.pas;*.dpr".
    const size_t bar = filter.find('|');
    return bar == std::string::npos ? "*.*" : filter.substr(bar + 1);
}

namespace {

std::string Upper(std::string s)
{
    // toupper is undefined for negative values, which a plain char above 127 can have, hence the
    // cast.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

bool FileMatchesMasks(const std::string& masks, const std::string& fileName)
{
    if (masks == "*.*")
        return true;
    // The added semicolons make whole masks match: "a.pas" finds ";*.PAS;" in ";*.PAS;*.DPR;",
    // while "a.pa" finds nothing.
    return (";" + Upper(masks) + ";").find(";*" + Upper(ExtensionOf(fileName)) + ";") != std::string::npos;
}

void TElidingItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    if (auto* view = qobject_cast<QAbstractItemView*>(parent()))
        opt.rect.setRight(view->viewport()->rect().right());
    opt.textElideMode = index.data(kElideRole).toBool() ? Qt::ElideMiddle : Qt::ElideRight;
    QStyledItemDelegate::paint(painter, opt, index);
}

QSize TElidingItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A width of 1 keeps long items from making the list scroll sideways; paint takes the real
    // width from the viewport.
    return {1, std::max(16, QStyledItemDelegate::sizeHint(option, index).height())};
}

namespace {

class TPictureTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override { return Narrow(QTabBar::tabSizeHint(index)); }
    QSize minimumTabSizeHint(int index) const override { return Narrow(QTabBar::minimumTabSizeHint(index)); }
    // The style would place the picture after its label margin, cut off by the narrow tab.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab tab;
            initStyleOption(&tab, i);
            p.drawControl(QStyle::CE_TabBarTabShape, tab);
            const QRect picture = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, iconSize(), tab.rect);
            tabIcon(i).paint(&p, picture, Qt::AlignCenter, isTabEnabled(i) ? QIcon::Normal : QIcon::Disabled);
        }
    }

private:
    QSize Narrow(QSize size) const { return {iconSize().width() + 8, size.height()}; }
};

} // namespace

TPictureTabWidget::TPictureTabWidget(QWidget* parent) : QTabWidget(parent)
{
    // QTabWidget requires its own tab bar to be set before the first tab is added.
    setTabBar(new TPictureTabBar(this));
}
