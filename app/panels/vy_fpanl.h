// The file shelf: TfrFilePanel, the frame on the multipanel page "Dateiablage", where the user
// collects file names to open them later, drag them elsewhere, copy or export the list. It is
// not kept between runs. File names are std::string bytes; captions and list texts are QString.
#pragma once
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <set>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class TIniFile;
class TkvSaveDialog;
class TStrings;

// The shelf's list: whole-row multiple selection, files dragged out and dropped in.
class TFilePanelList : public QTreeWidget {
public:
    explicit TFilePanelList(QWidget* parent);

    // The local files a drop offers (an empty list for anything but a file list).
    static std::vector<std::string> DroppedFiles(const QMimeData* data);
    // What a drag of the selection offers: the selected entries whose files still exist.
    std::vector<std::string> DraggableFiles() const;

    std::function<void(const std::vector<std::string>& files)> OnFilesDropped;
    std::function<void()> OnFilesDragEnter;
    std::function<void()> OnDeleteKey;
    std::function<void()> OnMousePressed;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class TfrFilePanel : public QWidget {
public:
    explicit TfrFilePanel(QWidget* owner = nullptr);

    // Adds the file unless an entry has exactly this full name (names differing in case are
    // different files), at its place in the sort order.
    void AddFile(const std::string& fileName);
    // The full names of the selected entries, or of all, in list order.
    void GetFileList(TStrings& list, bool selectedOnly) const;
    std::vector<std::string> FileList(bool selectedOnly) const;
    int Count() const;

    // 1 name, 2 folder, negative for descending.
    int SortKey() const { return sortKey_; }
    void SetSortKey(int key);
    // A click on column 0 ("Dateiname") or 1 ("Ort").
    void ColumnClicked(int column);

    void LoadSettings(const TIniFile& ini);
    void SaveSettings(TIniFile& ini) const;

    void OpenSelected();
    void ExportList();
    void ClearList();
    void CopyList();
    void RemoveSelected();
    // "Verzeichnisse" shown or hidden, with the check mark of acToggleToolbar.
    void SetToolbarVisible(bool value);
    bool ToolbarVisible() const;
    void UpdateActions();
    // The full names, each followed by CR LF: what export writes and copy puts on the clipboard.
    std::string ListText() const;

    // Opens a file in an editor tab; the main window's OpenFile unless replaced (tests).
    std::function<void(const std::string& fileName)> OnOpenFile;
    // A dropped file; the main window's AddToFilePanel, or AddFile without a main window.
    std::function<void(const std::string& fileName)> OnAddDropped;
    // Files are dragged over the list (the main window expands a reduced multipanel).
    std::function<void()> OnFilesDragEnter;

    TFilePanelList* lvFilePanel = nullptr;
    QToolBar* tbFilePanel = nullptr;
    QMenu* pmFilePanel = nullptr;
    TkvSaveDialog* dExportFile = nullptr;
    QAction* acFileOpen = nullptr;
    QAction* acFileExport = nullptr;
    QAction* acFileClear = nullptr;
    QAction* acFileCopy = nullptr;
    QAction* acToggleToolbar = nullptr;

private:
    bool Less(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const;
    void Resort();
    // Full names of the entries, for the duplicate check of long lists.
    std::set<std::string> names_;
    int sortKey_ = 1;
    bool toolbarShown_ = true;
};
