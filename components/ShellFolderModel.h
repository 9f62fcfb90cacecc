// The file system as the shell views see it: folders and files by their name bytes. Every entry
// of a folder shows, also one whose name is no UTF-8 (shown with its odd bytes as "\xNN"), and
// every path handed out is the entry's own bytes, so it opens. A folder is read when it is first
// looked into and again when the watcher reports a change in it.
#pragma once
#include <QAbstractItemModel>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;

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
    QFileSystemWatcher* watcher_;
};
