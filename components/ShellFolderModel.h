// The file system as the shell views see it: folders and files by their name bytes. Every entry
// of a folder shows, also one whose name is no UTF-8 (shown with its odd bytes as "\xNN"), and
// every path handed out is the entry's own bytes, so it opens. A folder is read when it is first
// looked into and again when the watcher reports a change in it: a folder that changes all the
// time (a compiler's temporary files) is read again at most about once a second, and between two
// reads the watch on it rests, so that its changes wake nobody. A model whose view is not shown
// watches nothing and catches up when it watches again.
#pragma once
#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

class TShellFolderModel : public QAbstractItemModel {
public:
    enum TColumn { fcName, fcSize, fcType, fcModified, fcCount };
    struct TNode;

    explicit TShellFolderModel(bool foldersOnly, bool showHidden, QObject* parent = nullptr);
    ~TShellFolderModel() override;

    // The item of an absolute path ("/" the root), reading the folders on the way; invalid when
    // it does not exist (or is hidden and hidden entries are not shown).
    QModelIndex Index(const std::string& path);
    std::string FilePath(const QModelIndex& index) const;
    bool IsDir(const QModelIndex& index) const;
    // Reads the folder again: entries gone are removed, new ones added, the rest updated.
    void Reload(const std::string& folder);
    // The watcher's report: the folder is read again after a short pause that gathers a burst
    // of changes, and no sooner than kRelistMs after the model last did so; while the changes
    // go on without a quiet second that spacing doubles up to kBusyRelistMs, since each read of
    // a busy folder lays out and paints its whole list again.
    void FolderChanged(const std::string& folder);
    static constexpr int kQuietMs = 50;
    static constexpr int kRelistMs = 1000;
    static constexpr int kBusyRelistMs = 4000;
    // Off: no folder is watched (the view is not shown). On again: the folders that come to be
    // watched are read again, since they may have changed meanwhile.
    void SetWatching(bool value);
    bool Watching() const { return watching_; }
    // The folders whose entries the view shows (a list's folder, a tree's open folders): only
    // these are watched; the others were read only to find them.
    void SetWatchedFolders(std::set<std::string> folders);
    // The folders the watcher holds now.
    std::vector<std::string> WatchedFolders() const;
    // No folder read yet (not even the root): a view that changes its mind about what to show
    // before it has shown anything keeps the model.
    bool NothingRead() const;
    // Whether hidden entries show; only while nothing is read.
    void SetShowHiddenUnread(bool value);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Folders before files, then by the column; descending reverses the whole order.
    void sort(int column, Qt::SortOrder order) override;

private:
    TNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(TNode* node, int column = 0) const;
    std::string PathOf(const TNode* node) const;
    // The entries of a folder on disk, sorted.
    std::vector<std::unique_ptr<TNode>> ReadEntries(TNode* folder) const;
    void Read(TNode* folder);
    TNode* FindRead(const std::string& folderPath) const;
    void ReloadNode(TNode* folder);
    bool ShouldWatch(const TNode* folder) const;
    // Adds the watches the folders should have and drops the others; a folder that comes to be
    // watched is read again.
    void UpdateWatches();
    bool AddWatch(const std::string& path);
    void SortChildren(TNode* folder);
    bool Less(const TNode& a, const TNode& b) const;
    // Reads again the folders reported since the last read.
    void RelistChanged();

    std::unique_ptr<TNode> root_; // invisible; its one child is "/"
    bool foldersOnly_;
    bool showHidden_;
    int sortColumn_ = fcName;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;

    QFileSystemWatcher* watcher_;
    bool watching_ = true;
    std::set<std::string> watchedFolders_;
    std::set<std::string> changed_; // reported, not read again yet; their watch rests meanwhile
    QTimer* relist_;
    QElapsedTimer lastRelist_;
    int spacing_ = kRelistMs; // between two reads now
    QElapsedTimer clock_; // when folders were read
};
