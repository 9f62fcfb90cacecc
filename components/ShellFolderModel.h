// The file system as the shell views see it: folders and files by their name bytes. Every entry
// of a folder shows, also one whose name is no UTF-8 (shown with its odd bytes as "\xNN"), and
// every path handed out is the entry's own bytes, so it opens. A folder is read when it is first
// looked into and again when the watcher reports a change in it: a folder that changes all the
// time (a compiler's temporary files) is read again at most about once a second.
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
    // of changes, and no sooner than RelistMs after the model last did so.
    void FolderChanged(const std::string& folder);
    static constexpr int QuietMs = 50;
    static constexpr int RelistMs = 1000;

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
    void SortChildren(TNode* folder);
    bool Less(const TNode& a, const TNode& b) const;

    std::unique_ptr<TNode> root_; // invisible; its one child is "/"
    bool foldersOnly_;
    bool showHidden_;
    int sortColumn_ = fcName;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    void RelistChanged();

    QFileSystemWatcher* watcher_;
    std::set<std::string> changed_; // reported, not read again yet
    QTimer* relist_;
    QElapsedTimer lastRelist_;
};
