// The find bar and result tree of the page "Suche".
#include "app/find/vy_search.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"
#include "platform/Themes.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

TSearchResults::TSearchResults(TSearchHits hits, const std::function<std::string_view(int line)>& texts,
                               std::shared_ptr<const char[]> block, std::size_t blockSize)
    : hits_(std::move(hits)), block_(std::move(block))
{
    const std::less<const char*> before;
    const char* const blockEnd = block_ ? block_.get() + blockSize : nullptr;
    const auto inBlock = [&](std::string_view text) {
        return block_ && !text.empty() && !before(text.data(), block_.get()) &&
               !before(blockEnd, text.data() + text.size());
    };
    // Hits of one line come one after the other, backwards too.
    const auto sameLine = [this](std::size_t i) { return i > 0 && hits_[i].Caret.LineNo == hits_[i - 1].Caret.LineNo; };
    // Sized first: the views into the buffer must not move.
    std::size_t size = 0;
    for (std::size_t i = 0; i < hits_.size(); ++i)
        if (!sameLine(i)) {
            const std::string_view text = texts(hits_[i].Caret.LineNo);
            if (!inBlock(text))
                size += text.size();
        }
    texts_.reserve(size);
    spans_.reserve(hits_.size());
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        if (sameLine(i)) {
            spans_.push_back(spans_.back());
            continue;
        }
        const std::string_view text = texts(hits_[i].Caret.LineNo);
        if (inBlock(text)) {
            spans_.push_back(text);
            continue;
        }
        const char* at = texts_.data() + texts_.size();
        texts_.insert(texts_.end(), text.begin(), text.end());
        spans_.emplace_back(at, text.size());
    }
}

std::string_view TSearchResults::Text(std::size_t row) const
{
    return spans_[row];
}

TSearchResults ListSearchHits(TCustomTxEdit& edit, const std::string& text, TTxSearchReplaceOptions options)
{
    // From the caret or from the text's start is the search's setting, which the find bar
    // does not show: a list of every hit does not depend on it.
    if (!options.Contains(sroSelectedOnly) || !edit.HasSelection())
        options.Include(sroEntireScope);
    TSearchHits hits;
    // Room for a hit a line, up to a huge page's worth: the rows of a large file then start on
    // huge pages instead of growing through fresh small ones.
    hits.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max(edit.Lines()->Count(), 0)),
                                       kHugePageSize / sizeof(TTxSearchMatch)));
    edit.FindAllMatches(text, options, [&hits](const TTxSearchMatch& m) { hits.push_back(m); });
    const TTxEditStringList& lines = *edit.Lines();
    return TSearchResults(
        std::move(hits),
        [&lines](int line) { return line >= 1 && line <= lines.Count() ? lines.View(line - 1) : std::string_view(); },
        lines.Block(), lines.BlockSize());
}

TSearchResultModel::TSearchResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void TSearchResultModel::SetResults(TSearchResults results, bool oem)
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

int TSearchResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(results_.Size());
}

int TSearchResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TSearchResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return results_.Hit(row).Caret.LineNo;
        {
            // A row shows the start of its line, however long the line: each paint of a row
            // decodes it again.
            const std::string_view line = results_.Text(row);
            QString text = BytesToQString(line.substr(0, kShownBytes), oem_);
            for (QChar& c : text)
                if (c.unicode() < 32)
                    c = QChar(0x00B7);
            if (line.size() > kShownBytes)
                text += QChar(0x2026);
            return text;
        }
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return BandedRowColor(QApplication::palette(), index.row());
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

TfrSearch::TfrSearch(QWidget* parent, QToolBar* bar) : QWidget(parent), model_(new TSearchResultModel(this))
{
    setObjectName("frSearch");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbFindBar = bar;
    if (!tbFindBar) {
        tbFindBar = new QToolBar(QStringLiteral("Suche"), this);
        tbFindBar->setObjectName("tbFindBar");
        tbFindBar->setMovable(false);
        tbFindBar->setFloatable(false);
        layout->addWidget(tbFindBar);
    }
    cbFindText = new QComboBox(tbFindBar);
    cbFindText->setObjectName("cbFindText");
    cbFindText->setEditable(true);
    // Enter searches; the history is kept by the window, newest first.
    cbFindText->setInsertPolicy(QComboBox::NoInsert);
    // Earlier texts only in the drop-down: what is typed is what is searched.
    cbFindText->setCompleter(nullptr);
    cbFindText->setMinimumWidth(220);
    // The combo box has the focus and hands keys to its line edit by calling it directly, past
    // any event filter there: only the line edit's own signal sees every Enter.
    connect(cbFindText->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (OnFindTextEnter)
            OnFindTextEnter();
    });
    tbFindBar->addWidget(cbFindText);
    cbFindTextMatchCase = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung"), tbFindBar);
    cbFindTextMatchCase->setObjectName("cbFindTextMatchCase");
    tbFindBar->addWidget(cbFindTextMatchCase);
    cbFindTextWholeWord = new QCheckBox(QStringLiteral("nur ganze Wörter"), tbFindBar);
    cbFindTextWholeWord->setObjectName("cbFindTextWholeWord");
    tbFindBar->addWidget(cbFindTextWholeWord);
    tbFindBar->addSeparator();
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

void TfrSearch::SetHistory(const TStrings& history)
{
    const QString text = cbFindText->currentText();
    const QSignalBlocker block(cbFindText);
    cbFindText->clear();
    for (int i = 0; i < history.Count(); ++i)
        cbFindText->addItem(AnsiToQString(history[i]));
    cbFindText->setEditText(text);
}
