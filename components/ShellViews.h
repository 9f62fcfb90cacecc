// Shell folder views over the file system: a folder tree, a file list with four view styles, and
// a path bar. Both views read through TShellFolderModel, which lists folders by their name bytes
// and watches the folders read; thumbnails come from TShellThumbnailCache. Paths are file-name
// bytes (std::string, absolute, "/" the root); captions and typed texts are QString. Every event
// runs on the user-interface thread.
#pragma once
#include "platform/Keys.h"
#include "platform/Object.h"
#include <QListView>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <set>
#include <string>
#include <vector>

class TShellFolderModel;
class QHBoxLayout;
class QLineEdit;
class QStackedLayout;
class QToolButton;
class TShellThumbnailCache;

// What the application may hook into a tree or a list.
struct TShellViewEvents {
    // Enumeration of an item: answer false to leave it out.
    std::function<bool(bool isFolder, const std::string& fileName)> OnEnumFolder;
    // Incremental search: whether the typed text matches an item's caption (default: the
    // caption begins with it, case ignored).
    std::function<bool(const QString& typed, const QString& caption)> OnIncrementalSearch;
    // Key press; setting Key to 0 consumes it.
    TKeyEvent OnKeyDown;
    // Mouse press; Shift holds ssDouble for the press of a double click.
    TMouseEvent OnMouseDown;
};

// The filter between the folder model and a view: the enumeration event, folders only for the
// tree, and a thumbnail as the picture of an image in the thumbnail style.
class TShellFilterModel : public QSortFilterProxyModel {
public:
    TShellFilterModel(TShellFolderModel* source, const TShellViewEvents& events, QObject* parent);
    // The folder whose entries the event decides on; its ancestors always pass, so that the
    // view's root stays reachable. Empty: every item is decided.
    void SetRootFolder(const std::string& folder) { root_ = folder; }
    void SetFoldersOnly(bool value) { foldersOnly_ = value; }
    void SetThumbnails(TShellThumbnailCache* cache) { thumbnails_ = cache; }
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    TShellFolderModel* source_;
    const TShellViewEvents& events_;
    std::string root_;
    bool foldersOnly_ = false;
    TShellThumbnailCache* thumbnails_ = nullptr;
};

// The folder tree, rooted at the file system's root.
class TShellTreeView : public QTreeView, public TObject, public TShellViewEvents {
public:
    explicit TShellTreeView(QWidget* parent = nullptr);

    // Shows and selects path's folder (the nearest existing one); a file selects its folder.
    void BrowseTo(const std::string& path);
    // The current folder, "" when none.
    std::string SelectedPath() const;
    void ScrollSelectedToTop();
    // Also sideways, where the folder's name would stand past the right edge (or left of the
    // left one).
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Reads the folders again (and re-applies the enumeration event).
    void Refresh();
    void SetShowHidden(bool value);

    // The selected folder changed.
    TNotifyEvent OnChange;

protected:
    void keyboardSearch(const QString& search) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    // A view not shown watches nothing; shown again, it reads its folders again.
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void Build();
    void ShowName(const QModelIndex& index);
    TShellFolderModel* model_ = nullptr;
    TShellFilterModel* proxy_ = nullptr;
    std::set<std::string> open_; // the expanded folders
    bool showHidden_ = false;
    QString typed_;
    qint64 typedAt_ = 0;
};

enum TShellViewStyle { vsIcon, vsList, vsReport, vsThumbnail };
// Who answers a double click (or Enter) on a list item: the shell opens files with their
// program and enters folders, or only the application's own handlers run.
enum TShellDblClickMode { dmShellExecute, dmApplication };

// The file list of one folder.
class TShellListView : public QWidget, public TObject, public TShellViewEvents {
public:
    explicit TShellListView(QWidget* parent = nullptr);
    ~TShellListView() override;

    // Shows path's folder (the nearest existing one); a file is shown selected in its folder.
    void BrowseTo(const std::string& path);
    // The folder shown.
    std::string RootFolder() const { return folder_; }
    // The focused item's full path, "" when none.
    std::string SelectedPath() const;
    // Full paths, or names without folder, of the selected items in view order.
    std::vector<std::string> SelectedPaths() const;
    std::vector<std::string> SelectedNames() const;
    void Refresh();

    TShellViewStyle ViewStyle() const { return style_; }
    void SetViewStyle(TShellViewStyle style);
    TShellDblClickMode DblClickMode() const { return dblClickMode_; }
    void SetDblClickMode(TShellDblClickMode mode) { dblClickMode_ = mode; }
    void SetShowHidden(bool value);

    // The file clipboard: the selected items copied or cut, and pasted into the folder shown
    // (on a worker thread; failures are shown when it is done, then OnPasted runs).
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    TNotifyEvent OnPasted;

    // The shell's default verb for a file; replaceable (tests).
    std::function<void(const std::string& path)> ShellExecute;
    // The folder shown changed (the shell mode entered a folder).
    TNotifyEvent OnFolderChange;

    // The view of the current style (for focus and tests).
    QAbstractItemView* View() const;

protected:
    // A list not shown watches nothing; shown again, it reads its folder again.
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    template <class Base>
    class Input;
    void Build();
    // Sets the views' root to the folder shown, read now when the list is shown, else when it
    // is shown or its items are asked for (EnsureRoots).
    void SetRoots();
    void EnsureRoots() const;
    void ReadRoots();
    // The names' column as wide as the folder's names.
    void FitNames();
    std::string PathOf(const QModelIndex& proxyIndex) const;
    void Activate(const QModelIndex& proxyIndex);
    bool KeyDown(QKeyEvent* e);
    void MouseDown(QAbstractItemView* view, QMouseEvent* e, bool dbl);
    void KeyboardSearch(QAbstractItemView* view, const QString& search);
    void ThumbnailReady(const std::string& fileName);
    void Select(const std::string& file);

    TShellFolderModel* model_ = nullptr;
    TShellFilterModel* proxy_ = nullptr;
    TShellThumbnailCache* thumbnails_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QListView* list_ = nullptr;
    QTreeView* details_ = nullptr;
    std::string folder_;
    bool rootsPending_ = false; // folder_ not read into the views yet
    TShellViewStyle style_ = vsReport;
    TShellDblClickMode dblClickMode_ = dmShellExecute;
    bool showHidden_ = false;
    QString typed_;
    qint64 typedAt_ = 0;
};

// The path bar: the parts of a folder's path as buttons, "Arbeitsplatz" for the root, a list of
// favourite folders, and a field to type a path into (only existing folders are taken).
class TShellPathBar : public QWidget, public TObject {
public:
    explicit TShellPathBar(QWidget* parent = nullptr);

    std::string Path() const { return path_; }
    // False (and nothing changes) for a path that is not an existing folder; "" is the root.
    bool SetPath(const std::string& path);
    void SetFavorites(const std::vector<std::string>& folders);
    const std::vector<std::string>& Favorites() const { return favorites_; }
    // Makes "Neuer Ordner" (or "Neuer Ordner (2)", ...) in the folder shown and returns its
    // path; "" when it cannot be made.
    std::string NewFolder();

    TNotifyEvent OnPathChange;
    // A click on one part of the path, with that part's folder.
    std::function<void(TObject* Sender, const std::string& folder)> OnPartClick;

    static constexpr const char* RootText = "Arbeitsplatz";
    static constexpr const char* NewFolderName = "Neuer Ordner";

private:
    void Rebuild();
    void StartEditing();
    void FinishEditing(bool apply);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::string path_ = "/";
    std::vector<std::string> favorites_;
    QStackedLayout* stack_ = nullptr;
    QWidget* crumbs_ = nullptr;
    QHBoxLayout* crumbLayout_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QToolButton* favButton_ = nullptr;
};
