// The find bar and result tree of the page "Suche".
#include "app/vy_search.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

// Turns the matches an editor reports into rows, shows them in a two-column table and passes the
// user's actions on. ListSearchHits copies each hit's line text and positions out of the editor;
// the model keeps these rows as bytes and decodes them only when the view asks for a cell. The
// widget builds the bar and the tree over that model but starts no search itself: Enter, a toggled
// box or a double click calls a std::function, if one is set.
std::vector<TSearchResult> ListSearchHits(TCustomTxEdit& edit, const std::string& text,
                                          TTxSearchReplaceOptions options)
{
    // The option alone is not enough: with sroSelectedOnly set but nothing selected, a search of
    // the entire scope is still cut to its first hit.
    const bool inSelection = options.Contains(sroSelectedOnly) && edit.HasSelection();
    std::vector<TTxSearchMatch> hits = edit.FindAllMatches(text, options);
    if (options.Contains(sroEntireScope) && !inSelection && hits.size() > 1)
        hits.resize(1);
    std::vector<TSearchResult> rows;
    rows.reserve(hits.size());
    for (const TTxSearchMatch& m : hits)
        rows.push_back({edit.LineText(m.Caret.LineNo), m.Caret, m.Start, m.End});
    return rows;
}

TSearchResultModel::TSearchResultModel(QObject* parent) : QAbstractTableModel(parent) {}

// The flag changes inside the reset, together with the rows, so the view does not decode new bytes
// with the old code page.
void TSearchResultModel::SetResults(std::vector<TSearchResult> results, bool oem)
{
    beginResetModel();
    results_ = std::move(results);
    oem_ = oem;
    endResetModel();
}

void TSearchResultModel::Clear()
{
    SetResults({}, oem_);
}

// A valid parent is a cell, and cells have no children; answering with the row count there would
// make the tree view nest the list under its own rows.
int TSearchResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(results_.size());
}

int TSearchResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TSearchResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const TSearchResult& r = results_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return r.Caret.LineNo;
        {
            // Decoded anew for each request, so the replacement touches a copy: a tab (9) shows as
            // U+00B7 while results_ keeps the tab.
            QString text = BytesToQString(r.Text, oem_);
            for (QChar& c : text)
                if (c.unicode() < 32)
                    c = QChar(0x00B7);
            return text;
        }
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return index.row() % 2 == 1 ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0);
    default:
        return QVariant();
    }
}

QVariant TSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? QStringLiteral("Zeile") : QStringLiteral("Inhalt");
}

TfrSearch::TfrSearch(QWidget* parent) : QWidget(parent), model_(new TSearchResultModel(this))
{
    setObjectName("frSearch");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbFindBar = new QToolBar(QStringLiteral("Suche"), this);
    tbFindBar->setObjectName("tbFindBar");
    tbFindBar->setMovable(false);
    tbFindBar->setFloatable(false);
    cbFindText = new QComboBox(tbFindBar);
    cbFindText->setObjectName("cbFindText");
    cbFindText->setEditable(true);
    // Enter searches; the history is kept by the window, newest first.
    cbFindText->setInsertPolicy(QComboBox::NoInsert);
    cbFindText->setMinimumWidth(220);
    // Keys typed into an editable combo box reach its line edit, so the filter has to sit there to
    // see Enter.
    cbFindText->lineEdit()->installEventFilter(this);
    tbFindBar->addWidget(cbFindText);
    cbFindTextMatchCase = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung"), tbFindBar);
    cbFindTextMatchCase->setObjectName("cbFindTextMatchCase");
    tbFindBar->addWidget(cbFindTextMatchCase);
    cbFindTextWholeWord = new QCheckBox(QStringLiteral("nur ganze Wörter"), tbFindBar);
    cbFindTextWholeWord->setObjectName("cbFindTextWholeWord");
    tbFindBar->addWidget(cbFindTextWholeWord);
    tbFindBar->addSeparator();
    layout->addWidget(tbFindBar);
    // OnOptionChange is looked up at the moment of the toggle, so it may be set after
    // construction; a box switched by code calls it too.
    for (QCheckBox* box : {cbFindTextMatchCase, cbFindTextWholeWord})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (OnOptionChange)
                OnOptionChange();
        });

    stSearchResult = new QTreeView(this);
    stSearchResult->setObjectName("stSearchResult");
    stSearchResult->setRootIsDecorated(false);
    stSearchResult->setItemsExpandable(false);
    // Hundreds of thousands of rows must not be measured one by one.
    stSearchResult->setUniformRowHeights(true);
    stSearchResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stSearchResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    stSearchResult->setModel(model_);
    stSearchResult->header()->setStretchLastSection(true);
    // Needs the model in place: before setModel the header has no section 0 to resize.
    stSearchResult->header()->resizeSection(0, 70);
    layout->addWidget(stSearchResult, 1);
    connect(stSearchResult, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && OnResultDblClick)
            OnResultDblClick(index.row());
    });
}

std::string TfrSearch::FindText() const
{
    return QStringToAnsi(cbFindText->currentText());
}

void TfrSearch::SetFindText(const std::string& text)
{
    cbFindText->setEditText(AnsiToQString(text));
}

// clear() also empties the edit line and adding items can fill it, so the text is saved first and
// put back last. The blocker keeps the combo box's own signals silent until the method returns.
void TfrSearch::SetHistory(const TStrings& history)
{
    const QString text = cbFindText->currentText();
    const QSignalBlocker block(cbFindText);
    cbFindText->clear();
    for (int i = 0; i < history.Count(); ++i)
        cbFindText->addItem(AnsiToQString(history[i]));
    cbFindText->setEditText(text);
}

bool TfrSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbFindText->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true ends the key press here, so the line edit does not act on it as well;
        // without a handler, Enter goes its normal way.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && OnFindTextEnter) {
            OnFindTextEnter();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
