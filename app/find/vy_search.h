// The page "Suche" of the multipanel: the find bar (search text with its history, match case,
// whole words) and the tree of the extended search's hits. Line texts and search texts are
// bytes in the document's code page; what the page shows is decoded once, here.
#pragma once
#include "editor/TxEdit.h"
#include "platform/LargeBuffer.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QToolBar;
class QTreeView;
class TStrings;

using TSearchHits = std::vector<TTxSearchMatch, TLargeAllocator<TTxSearchMatch>>;

// The rows of an extended search: per hit the caret after it and its selection, and the text
// its line had when it was found. A text still in the loaded file's block is kept as a view
// into it, the block held; the others are copied into one buffer, a line's text once however
// many hits it holds. A listing of a hundred thousand hits must cost neither as many
// allocations nor the page faults of megabytes of copies.
class TSearchResults {
public:
    TSearchResults() = default;
    // Takes the hits in their order; texts(line) gives a hit's line text (1-based line). Texts
    // within block's blockSize bytes are not copied: nothing may write into the block.
    TSearchResults(TSearchHits hits, const std::function<std::string_view(int line)>& texts,
                   std::shared_ptr<const char[]> block = nullptr, std::size_t blockSize = 0);
    // The rows point into the buffer: moved, never copied.
    TSearchResults(const TSearchResults&) = delete;
    TSearchResults& operator=(const TSearchResults&) = delete;
    TSearchResults(TSearchResults&&) = default;
    TSearchResults& operator=(TSearchResults&&) = default;

    std::size_t Size() const { return hits_.size(); }
    const TTxSearchMatch& Hit(std::size_t row) const { return hits_[row]; }
    std::string_view Text(std::size_t row) const;

private:
    TSearchHits hits_;
    std::vector<std::string_view, TLargeAllocator<std::string_view>> spans_; // per row, its text
    std::shared_ptr<const char[]> block_;
    std::vector<char, TLargeAllocator<char>> texts_; // the texts from outside the block
};

// Every hit of the whole text, or of the selection when the search is in it, each once, in the
// search's direction. Caret and selection stay.
TSearchResults ListSearchHits(TCustomTxEdit& edit, const std::string& text, TTxSearchReplaceOptions options);

// Columns "Zeile" (the caret line, right-aligned) and "Inhalt" (control characters as a middle
// dot; of a long line its first kShownBytes and an ellipsis); rows banded in the theme's
// colours, odd rows its base.
class TSearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // About what the widest column shows: every character shown costs its row a text layout
    // at each paint.
    static constexpr std::size_t kShownBytes = 512;
    explicit TSearchResultModel(QObject* parent = nullptr);

    // The texts are decoded through CP850 when oem is set, else through Windows-1252.
    void SetResults(TSearchResults results, bool oem);
    void Clear();
    const TSearchResults& Results() const { return results_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TSearchResults results_;
    bool oem_ = false;
};

class TfrSearch : public QWidget {
    Q_OBJECT
public:
    // The bar's controls go into bar when given (the page's own toolbar, above this frame),
    // else into a toolbar of the frame's own.
    explicit TfrSearch(QWidget* parent = nullptr, QToolBar* bar = nullptr);

    QToolBar* tbFindBar = nullptr;
    QComboBox* cbFindText = nullptr;
    QCheckBox* cbFindTextMatchCase = nullptr;  // "Groß-/Kleinschreibung"
    QCheckBox* cbFindTextWholeWord = nullptr;  // "nur ganze Wörter"
    QTreeView* stSearchResult = nullptr;
    TSearchResultModel* Model() const { return model_; }

    // The search text as ANSI bytes (the bar is not tied to one document).
    std::string FindText() const;
    void SetFindText(const std::string& text);
    // The history newest first, as ANSI bytes; the text being edited stays.
    void SetHistory(const TStrings& history);

    std::function<void()> OnFindTextEnter;
    std::function<void()> OnOptionChange;
    // Row of the result double-clicked.
    std::function<void(int row)> OnResultDblClick;

private:
    TSearchResultModel* model_;
};
