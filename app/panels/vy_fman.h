// The file browser: TfrFileManager, a folder tree beside a file list under a path bar, with view
// styles, a file-type filter from the highlighters and file commands; TFileManagerTabSheet, the
// tab that hosts it; PasteFileList, the paste of copied or cut files with its questions.
// File names are std::string bytes; everything shown is QString.
#pragma once
#include "app/documents/vy_tabs.h"
#include "platform/FileOperations.h"
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;
class TDCSplitterPanel;
class TFileManagerTabSheet;
class TShellListView;
class TShellPathBar;
class TShellTreeView;

// Whether the list shows fileName under a highlighter's masks ("*.pas;*.dpr"): ";*" + its
// extension (with the dot, upper case) + ";" within ";" + the masks (upper case) + ";".
bool FileShownByMasks(const std::string& fileName, const std::string& masks);

// The answer to a name that exists, as the message box gives it: Yes, No, Yes to all, No to all
// or Cancel.
TConflictAnswer ConflictAnswerOf(int modalResult);

// Pastes files into folder (moving them when cut): an existing name asks "Datei existiert
// bereits", a progress dialog with "Abbrechen" shows once it takes a moment, and what failed is
// told at the end. False when the user cancelled.
bool PasteFileList(const std::vector<std::string>& files, bool cut, const std::string& folder, QWidget* parent);

class TfrFileManager : public QWidget {
public:
    explicit TfrFileManager(QWidget* owner = nullptr, TFileManagerTabSheet* tab = nullptr);

    // Selects filter entry filterIndex (entry 0 for an index outside the list), shows folder in
    // the tree, then ApplySettings.
    void BrowseTo(const std::string& folder, int filterIndex);
    // [Options] FileManagerDblClick and FileManagerViewStyle from the main window's settings. The
    // program never writes the view style, so it is applied only when it differs from the value
    // applied last: the view the user chose stays through an options dialog that left it alone.
    void ApplySettings();
    // The folder selected in the tree.
    std::string CurrentFolder() const;

    // 0 details, 1 list, 2 icons, 3 thumbnails; other values change nothing.
    void SetViewStyle(int style);
    int ViewStyle() const { return viewStyle_; }
    // The masks of the selected filter entry, empty when every file shows.
    std::string FilterMasks() const;
    bool ListShows(bool isFolder, const std::string& fileName) const;

    void OpenSelected();
    void AddSelectedToPanel();
    void CopyNamesToClipboard(bool withPath);
    void CopyFiles(bool cut);
    void PasteFiles();
    void Refresh();
    void SetTreeVisible(bool value);

    // Opens a file in an editor tab (hex: the hexadecimal view); the main window's OpenFile
    // unless replaced (tests).
    std::function<void(const std::string& fileName, bool hex)> OnOpenFile;
    // Puts a file on the shelf; the main window's AddToFilePanel unless replaced.
    std::function<void(const std::string& fileName)> OnAddToPanel;

    QToolBar* tbFileManager = nullptr;
    TShellPathBar* spPath = nullptr;
    TDCSplitterPanel* spFileManager = nullptr;
    TDCSplitterPanel* spTree = nullptr;
    TDCSplitterPanel* spFiles = nullptr;
    TShellTreeView* vetTreeView = nullptr;
    TShellListView* velListView = nullptr;
    QComboBox* cbFileManagerFilters = nullptr;
    QMenu* siView = nullptr; // "Ansicht"
    QToolButton* btView = nullptr;
    QAction* acFileManagerDisplayTree = nullptr;
    QAction* acFileManagerRefresh = nullptr;
    QAction* acFileManagerViewDetail = nullptr;
    QAction* acFileManagerViewList = nullptr;
    QAction* acFileManagerViewIcon = nullptr;
    QAction* acFileManagerViewImage = nullptr;
    QAction* acFileManagerOpenFile = nullptr;
    QAction* acFileManagerAddToPanel = nullptr;
    QAction* acFileManagerCopy = nullptr;
    QAction* acFileManagerCopyToClipboard = nullptr;
    QAction* acFileManagerCopyFilenameToClipboard = nullptr;
    QAction* acFileManagerCut = nullptr;
    QAction* acFileManagerPaste = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TreeChanged();
    void PathChanged();
    void ListMouseDown(TShiftState shift);
    void ListKeyDown(uint16_t& key);
    void OpenIfFile(const std::string& path, bool hex);
    std::vector<std::string> SelectedFiles() const;

    TFileManagerTabSheet* tab_;
    int viewStyle_ = 0;
    std::optional<int> appliedViewSetting_;
    bool treeSized_ = false;
};

class TFileManagerTabSheet : public TkvTabSheet {
public:
    explicit TFileManagerTabSheet(QWidget* owner = nullptr);
    TfrFileManager* Frame() const { return frame_; }
    void BrowseTo(const std::string& folder, int filterIndex);
    std::string CurrentFolder() const;
    void UpdateStatus(int part) override;

private:
    TfrFileManager* frame_ = nullptr;
};
