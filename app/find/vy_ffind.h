// The file finder: a frame with the search criteria, the list of what was found and a preview,
// and the document tab that hosts it. File names are bytes; everything shown is QString.
#pragma once
#include "app/documents/vy_tabs.h"
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QShortcut;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QSplitter;
class TFindFile;
class TFindFileTabSheet;
class TTxEdit;
struct TSearchRec;

// Sizes and dates in the result list.
QString FoundFileSizeText(int64_t size, bool folder); // "Verzeichnis", or kilobytes rounded up + " KB"
QString FoundFileTimeText(double dateTime);           // "dd.MM.yyyy hh:mm:ss"

class TfrFileFinder : public QWidget {
public:
    explicit TfrFileFinder(QWidget* owner = nullptr, TFindFileTabSheet* tab = nullptr);
    ~TfrFileFinder() override;

    void SetSearch(const std::string& mask, const std::string& folder);
    const QString& StatusText() const { return statusText_; }
    void SetStatusText(const QString& text);
    void StartSearch();
    void StopSearch();
    void FindNextInPreview();
    bool Searching() const;
    // The tab is closing: a search under way is aborted, and a search on this thread's stack
    // frees the frame once its walk has returned. True when the caller may free it now.
    bool ReleaseFromTab();

    // Row data: folder (with its final "/") and name, as bytes.
    std::string RowFileName(int row) const;
    int RowCount() const;

    QWidget* pnSearchCriteria = nullptr;
    QTabWidget* pcFilefind = nullptr;
    QLineEdit* edFilename = nullptr;
    QLineEdit* edPhrase = nullptr;
    QCheckBox* cbWholeWord = nullptr;
    QCheckBox* cbIgnoreCase = nullptr;
    QComboBox* edLocation = nullptr;
    QPushButton* btBrowse = nullptr;
    QCheckBox* cbSubfolders = nullptr;
    QRadioButton* rbCreated = nullptr;
    QRadioButton* rbModified = nullptr;
    QRadioButton* rbLastAccess = nullptr;
    QCheckBox* cbAfterDate = nullptr;
    QDateEdit* edAfterDate = nullptr;
    QCheckBox* cbAfterTime = nullptr;
    QTimeEdit* edAfterTime = nullptr;
    QCheckBox* cbBeforeDate = nullptr;
    QDateEdit* edBeforeDate = nullptr;
    QCheckBox* cbBeforeTime = nullptr;
    QTimeEdit* edBeforeTime = nullptr;
    QCheckBox* cbArchive = nullptr;
    QCheckBox* cbReadOnly = nullptr;
    QCheckBox* cbSystem = nullptr;
    QCheckBox* cbHidden = nullptr;
    QCheckBox* cbDirectory = nullptr;
    QCheckBox* cbExactAttr = nullptr;
    QSpinBox* edSizeMin = nullptr;
    QSpinBox* edSizeMax = nullptr;
    QPushButton* btFind = nullptr;
    QPushButton* btStop = nullptr;
    QProgressBar* anSearching = nullptr;
    QCheckBox* cbThreaded = nullptr;
    QSplitter* spResults = nullptr;
    QTreeWidget* lvFoundFiles = nullptr;
    QWidget* sbResultPreview = nullptr;
    TTxEdit* edSearchPreview = nullptr;
    QToolBar* tbFinder = nullptr;
    QAction* acExpandCollapseCriteria = nullptr;
    QAction* acExpandPreview = nullptr;
    QAction* acOpenInNewTab = nullptr;
    QAction* acCopyToFilePanel = nullptr;
    TFindFile* FindFile = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildCriteriaPage();
    void BuildResults();
    void FillCriteria();
    void SearchBegin();
    void SearchFinish();
    void FolderChanged();
    void FileMatched(const std::string& folder, const TSearchRec& rec);
    void QueueRow(const std::string& folder, const TSearchRec& rec);
    void DrainRows(unsigned serial);
    void AddRow(const std::string& folder, const TSearchRec& rec);
    void SelectionChanged();
    void OpenInNewTab();
    void CopyToFilePanel();
    void HeaderClicked(int column);
    void ShowPreview(bool visible);
    void ShowCriteria(bool visible);

    QPointer<TFindFileTabSheet> tab_;
    QShortcut* stopKey_ = nullptr;
    QString statusText_;
    int folders_ = 0;
    std::atomic<int> workerFolders_{0};
    int64_t startMs_ = 0;
    int sortColumn_ = -1;
    // The preview holds UTF-8 beyond the editor's character set as bytes: the phrase is looked
    // for in its UTF-8 form.
    bool previewUtf8Bytes_ = false;
    bool sortDescending_ = false;
    bool inForegroundSearch_ = false;
    bool releasedWhileSearching_ = false;
    unsigned serial_ = 0;
    std::mutex pendingLock_;
    std::vector<std::pair<std::string, std::unique_ptr<TSearchRec>>> pending_;
    int64_t lastQueuedMs_ = 0;
    bool drainQueued_ = false;
};

class TFindFileTabSheet : public TkvTabSheet {
public:
    explicit TFindFileTabSheet(QWidget* owner = nullptr);
    ~TFindFileTabSheet() override;
    TfrFileFinder* Frame() const { return frame_; }
    void SetSearch(const std::string& mask, const std::string& folder);
    void UpdateStatus(int part) override;

private:
    TfrFileFinder* frame_ = nullptr;
};
