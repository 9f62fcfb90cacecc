// The page "Suche" of the multipanel: the find bar (search text with its history, match case,
// whole words) and the tree of the extended search's hits. Line texts and search texts are
// bytes in the document's code page; what the page shows is decoded once, here.
#pragma once
#include "editor/TxEdit.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QToolBar;
class QTreeView;
class TStrings;

// One hit: the line's text, the caret after the hit and the hit's selection.
struct TSearchResult {
    std::string Text;
    TBufferCoord Caret;
    TBufferCoord SelStart;
    TBufferCoord SelEnd;
};

// The rows of an extended search: every hit that searching and then repeating the search from
// each hit visits. Caret and selection stay; from the text's start only the first hit (every
// repeat finds it again), in a selection all of its hits.
std::vector<TSearchResult> ListSearchHits(TCustomTxEdit& edit, const std::string& text,
                                          TTxSearchReplaceOptions options);

// Columns "Zeile" (the caret line, right-aligned) and "Inhalt" (control characters as a middle
// dot); rows alternate light grey and white, odd rows white.
class TSearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TSearchResultModel(QObject* parent = nullptr);

    // The texts are decoded through CP850 when oem is set, else through Windows-1252.
    void SetResults(std::vector<TSearchResult> results, bool oem);
    void Clear();
    const std::vector<TSearchResult>& Results() const { return results_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TSearchResult> results_;
    bool oem_ = false;
};

class TfrSearch : public QWidget {
    Q_OBJECT
public:
    explicit TfrSearch(QWidget* parent = nullptr);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSearchResultModel* model_;
};
