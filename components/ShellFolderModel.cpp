// The shell views' model of the file system, read by name bytes.
#include "components/ShellFolderModel.h"
#include "platform/FileColumns.h"
#include "platform/Pictures.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

// Shows the file system as a Qt tree whose folders are read one by one when a view or a path
// lookup needs them. A nameless root holds the single node "/"; each index carries its TNode, and
// a node's row must equal its place among its parent's children, as indexes are built from it.
// Changes reported by the watcher are collected by path, delayed by a timer and then merged into
// the existing nodes, so indexes and subfolders already read survive. Sorting is done here too and
// moves the persistent indexes along.
struct TShellFolderModel::TNode {
    std::string name; // the entry's bytes ("/" for the root)
    TNode* parent = nullptr;
    std::vector<std::unique_ptr<TNode>> children;
    int row = 0;
    bool dir = false;
    bool read = false;
    bool watched = false;
    std::int64_t readAt = 0; // ms on the model's clock
    std::int64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch
    QString shown;
    QString folded; // shown, case folded: the name order
};

namespace {

// Needed after each insertion, removal or reordering, before Qt is told that the change is
// finished, because views ask for indexes right then.
void Renumber(std::vector<std::unique_ptr<TShellFolderModel::TNode>>& nodes)
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->row = static_cast<int>(i);
}

QString Suffix(const QString& shown)
{
    const qsizetype dot = shown.lastIndexOf('.');
    // A dot in front marks a hidden file, not a suffix: ".profile" has none, "a.tar.gz" has "gz".
    return dot <= 0 ? QString() : shown.mid(dot + 1);
}

QString TypeText(bool dir, const QString& shown)
{
    // The texts are looked up in the translation context of Qt's own icon provider, so Qt's
    // translations apply to them.
    if (dir)
        return QCoreApplication::translate("QAbstractFileIconProvider", "Folder");
    const QString suffix = Suffix(shown);
    return suffix.isEmpty() ? QCoreApplication::translate("QAbstractFileIconProvider", "File")
                            : QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(suffix);
}

// The root already ends in a slash, so joining "/" and "usr" must not add another.
std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

TShellFolderModel::TShellFolderModel(bool foldersOnly, bool showHidden, QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<TNode>()), foldersOnly_(foldersOnly),
      showHidden_(showHidden), watcher_(new QFileSystemWatcher(this)), relist_(new QTimer(this))
{
    clock_.start();
    relist_->setSingleShot(true);
    connect(relist_, &QTimer::timeout, this, [this] { RelistChanged(); });
    // The node "/" is a real row below the nameless root. The root counts as read because it does
    // not stand for a folder on disk.
    auto top = std::make_unique<TNode>();
    top->name = "/";
    top->shown = top->folded = QStringLiteral("/");
    top->dir = true;
    top->parent = root_.get();
    root_->children.push_back(std::move(top));
    root_->read = true;
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        // The watch rests until the folder is read again: a busy folder wakes the program once
        // per read, not at each of its changes.
        watcher_->removePath(path);
        // Encoding gives back the node's path bytes, as AddWatch accepts only names that survive
        // the round trip. The node's watched flag stays set while the watch rests; RelistChanged
        // sees from it that the watch has to be renewed.
        FolderChanged(QFile::encodeName(path).toStdString());
    });
}

void TShellFolderModel::FolderChanged(const std::string& folder)
{
    if (!watching_)
        return;
    // A set, so many reports for one folder lead to a single read. A timer already running will
    // take this folder along.
    changed_.insert(folder);
    if (relist_->isActive())
        return;
    // Before the first relist the value is chosen so that it reaches the limit below for any
    // spacing up to kBusyRelistMs: the first change counts as quiet. Later, a change that comes
    // too soon doubles the spacing up to that cap, and a longer pause sets it back to kRelistMs.
    const qint64 since = lastRelist_.isValid() ? lastRelist_.elapsed() : kBusyRelistMs + kRelistMs;
    // A change within the spacing after the last read: the folder is busy.
    spacing_ = since < spacing_ + kRelistMs ? std::min(2 * spacing_, int(kBusyRelistMs)) : int(kRelistMs);
    // Waits out what is left of the spacing, but at least kQuietMs, so that a burst of changes
    // ends up in one read.
    relist_->start(int(std::max<qint64>(kQuietMs, spacing_ - since)));
}

void TShellFolderModel::RelistChanged()
{
    lastRelist_.start();
    // Taken first: a dialog or a slot run from a model signal may report more meanwhile.
    const std::set<std::string> folders = std::move(changed_);
    // A moved-from set is valid, but its contents are unspecified.
    changed_.clear();
    for (const std::string& folder : folders) {
        // Looked up by path each time, since reading one folder may delete the nodes of others.
        // The set's order puts a folder before its subfolders, so those that vanished with it are
        // simply not found.
        TNode* node = FindRead(folder);
        if (!node)
            continue;
        // Watched again before the read, so that a change during the read is not lost.
        if (node->watched && !AddWatch(folder))
            node->watched = false;
        ReloadNode(node);
    }
}

bool TShellFolderModel::AddWatch(const std::string& path)
{
    // Folders whose name does not survive Qt's decoding cannot be watched; they are read again
    // when the view is refreshed.
    const QString qpath = QFile::decodeName(QByteArray::fromStdString(path));
    // The comparison ensures that a path reported by the watcher leads back to its node. When
    // addPath fails, the result is false as well and the folder stays unwatched.
    return QFile::encodeName(qpath).toStdString() == path && watcher_->addPath(qpath);
}

// The paths in watchedFolders_ must be spelled as PathOf builds them, without a slash at the end,
// or they match no node.
bool TShellFolderModel::ShouldWatch(const TNode* folder) const
{
    return watching_ && folder->read && watchedFolders_.count(PathOf(folder)) > 0;
}

void TShellFolderModel::SetWatching(bool value)
{
    if (value == watching_)
        return;
    watching_ = value;
    // Reports still waiting are dropped. Nothing is lost by that: when watching starts again,
    // UpdateWatches reads anew what has become old.
    if (!value) {
        relist_->stop();
        changed_.clear();
    }
    UpdateWatches();
}

void TShellFolderModel::SetWatchedFolders(std::set<std::string> folders)
{
    if (folders == watchedFolders_)
        return;
    watchedFolders_ = std::move(folders);
    UpdateWatches();
}

// Asks the watcher itself, so a folder whose watch rests until its next read is missing here.
std::vector<std::string> TShellFolderModel::WatchedFolders() const
{
    std::vector<std::string> folders;
    for (const QString& d : watcher_->directories())
        folders.push_back(QFile::encodeName(d).toStdString());
    return folders;
}

// Every read starts at "/", so its flag speaks for the whole tree.
bool TShellFolderModel::NothingRead() const { return !root_->children.front()->read; }

void TShellFolderModel::SetShowHiddenUnread(bool value)
{
    // Nodes already read were filtered by the old setting, so the value may change only before the
    // first read.
    if (NothingRead())
        showHidden_ = value;
}

void TShellFolderModel::UpdateWatches()
{
    // Walks the folders that were read, with a stack of its own. Unread ones have no child nodes
    // and cannot be watched.
    std::vector<TNode*> folders{root_->children.front().get()};
    std::vector<TNode*> caughtUp;
    while (!folders.empty()) {
        TNode* f = folders.back();
        folders.pop_back();
        if (!f->read)
            continue;
        const bool should = ShouldWatch(f);
        if (should && !f->watched) {
            // A failed attempt leaves the flag false, so the next call tries again.
            f->watched = AddWatch(PathOf(f));
            // Read just now (a folder opened in the view) it is current.
            if (clock_.elapsed() - f->readAt > kQuietMs)
                caughtUp.push_back(f);
        } else if (!should && f->watched) {
            watcher_->removePath(QFile::decodeName(QByteArray::fromStdString(PathOf(f))));
            f->watched = false;
        }
        for (const auto& c : f->children)
            if (c->read)
                folders.push_back(c.get());
    }
    if (caughtUp.empty())
        return;
    // Read again from the event loop: this runs inside the view's own calls (a folder opened, the
    // view shown), which hold indexes that a read now would take away under them.
    std::vector<std::string> paths;
    // Paths are passed on instead of nodes, because a node may be deleted before the event loop
    // gets to the call.
    for (TNode* f : caughtUp)
        paths.push_back(PathOf(f));
    // With the model as context object, Qt drops the queued call if the model is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, paths] {
            // Not when hidden again meanwhile: the next show catches up.
            for (const std::string& path : paths)
                if (TNode* node = FindRead(path); node && node->watched)
                    ReloadNode(node);
        },
        Qt::QueuedConnection);
}

TShellFolderModel::~TShellFolderModel() = default;

// The invalid index stands for the nameless root, in both directions: IndexOf turns the root back
// into an invalid index.
TShellFolderModel::TNode* TShellFolderModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TNode*>(index.internalPointer()) : root_.get();
}

QModelIndex TShellFolderModel::IndexOf(TNode* node, int column) const
{
    return node == root_.get() ? QModelIndex() : createIndex(node->row, column, node);
}

// Climbs to the node "/" and joins the names on the way back. Must not be called with the nameless
// root, which has no parent.
std::string TShellFolderModel::PathOf(const TNode* node) const
{
    if (node->parent == root_.get())
        return node->name;
    return Join(PathOf(node->parent), node->name);
}

bool TShellFolderModel::Less(const TNode& a, const TNode& b) const
{
    // Folders come before files whatever the column. In descending order the whole list is turned
    // round, so they come last.
    if (a.dir != b.dir)
        return a.dir;
    switch (sortColumn_) {
    case fcSize:
        if (a.size != b.size)
            return a.size < b.size;
        break;
    case fcType: {
        const int c = TypeText(a.dir, a.shown).compare(TypeText(b.dir, b.shown), Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
        break;
    }
    case fcModified:
        if (a.modified != b.modified)
            return a.modified < b.modified;
        break;
    default:
        break;
    }
    // Equal sizes, types or times fall back to the name. The raw bytes decide between names that
    // fold alike, so two different entries never tie and the order is the same after each read.
    const int c = a.folded.compare(b.folded);
    return c != 0 ? c < 0 : a.name < b.name;
}

std::vector<std::unique_ptr<TShellFolderModel::TNode>> TShellFolderModel::ReadEntries(TNode* folder) const
{
    std::vector<std::unique_ptr<TNode>> entries;
    const std::string path = PathOf(folder);
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    DIR* d = ::opendir(path.c_str());
    if (!d)
        return entries;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || (!showHidden_ && name[0] == '.'))
            continue;
        // The tree leaves files out: no need to look at each (a busy folder holds many).
        if (foldersOnly_ && e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
            continue;
        // Relative to the open folder: no walk down its path for each entry.
        struct stat st {};
        // The first call follows symbolic links, so a link to a folder counts as a folder. If the
        // target is missing, the second describes the link itself.
        if (::fstatat(::dirfd(d), e->d_name, &st, 0) != 0 && ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        const bool dir = S_ISDIR(st.st_mode);
        if (foldersOnly_ && !dir)
            continue;
        auto node = std::make_unique<TNode>();
        node->name = name;
        node->parent = folder;
        node->dir = dir;
        node->size = st.st_size;
        node->modified = st.st_mtim.tv_sec;
        node->shown = FileNameToDisplay(name);
        node->folded = node->shown.toCaseFolded();
        entries.push_back(std::move(node));
    }
    ::closedir(d);
    // Sorted before the nodes enter the tree, so Read can insert them in one step without a layout
    // change.
    std::sort(entries.begin(), entries.end(), [this](const auto& a, const auto& b) { return Less(*a, *b); });
    if (sortOrder_ == Qt::DescendingOrder)
        std::reverse(entries.begin(), entries.end());
    return entries;
}

void TShellFolderModel::Read(TNode* folder)
{
    if (folder->read)
        return;
    auto entries = ReadEntries(folder);
    // Set even when nothing was found, so canFetchMore stops offering the folder. It must also
    // come before ShouldWatch, which asks for it.
    folder->read = true;
    folder->readAt = clock_.elapsed();
    if (ShouldWatch(folder))
        folder->watched = AddWatch(PathOf(folder));
    // An empty range must not be announced to Qt: the last row would be -1.
    if (entries.empty())
        return;
    beginInsertRows(IndexOf(folder), 0, static_cast<int>(entries.size()) - 1);
    folder->children = std::move(entries);
    Renumber(folder->children);
    endInsertRows();
}

void TShellFolderModel::Reload(const std::string& folderPath)
{
    if (TNode* folder = FindRead(folderPath))
        ReloadNode(folder);
}

// Only a folder read before: one never looked into stays unread.
TShellFolderModel::TNode* TShellFolderModel::FindRead(const std::string& folderPath) const
{
    TNode* folder = root_->children.front().get();
    if (folderPath != "/") {
        // Goes through the path part by part, skipping empty ones. For "/usr/lib" pos starts at 1,
        // "usr" ends at 4, pos becomes 5, and "lib" ends at 8.
        std::size_t pos = 1;
        while (folder && pos <= folderPath.size()) {
            std::size_t end = folderPath.find('/', pos);
            if (end == std::string::npos)
                end = folderPath.size();
            const std::string part = folderPath.substr(pos, end - pos);
            pos = end + 1;
            if (part.empty())
                continue;
            if (!folder->read)
                return nullptr;
            auto it = std::find_if(folder->children.begin(), folder->children.end(),
                                   [&](const auto& c) { return c->name == part; });
            folder = it == folder->children.end() ? nullptr : it->get();
        }
    }
    return folder && folder->read ? folder : nullptr;
}

// Merges the fresh entries into the existing nodes by name: vanished ones are removed, known ones
// updated in place, new ones added and the result sorted. Known nodes keep their address and their
// children, so what is expanded or selected in a view stays so.
void TShellFolderModel::ReloadNode(TNode* folder)
{
    auto fresh = ReadEntries(folder);
    folder->readAt = clock_.elapsed();
    const QModelIndex parent = IndexOf(folder);
    std::unordered_set<std::string> freshNames;
    for (const auto& f : fresh)
        freshNames.insert(f->name);
    auto& kids = folder->children;
    // Runs backwards so that an erase does not shift the rows still to be checked.
    for (int i = static_cast<int>(kids.size()) - 1; i >= 0; --i) {
        if (freshNames.count(kids[static_cast<std::size_t>(i)]->name))
            continue;
        beginRemoveRows(parent, i, i);
        kids.erase(kids.begin() + i);
        Renumber(kids);
        endRemoveRows();
    }
    // Collected after the removals, so each pointer belongs to a node that is still there.
    std::unordered_map<std::string, TNode*> kept;
    for (const auto& k : kids)
        kept.emplace(k->name, k.get());
    std::vector<std::unique_ptr<TNode>> added;
    for (auto& f : fresh) {
        auto it = kept.find(f->name);
        if (it == kept.end()) {
            added.push_back(std::move(f));
            continue;
        }
        TNode& k = *it->second;
        // A tree shows only the names: a subfolder's new time stamp repaints nothing there.
        const bool shown = k.dir != f->dir || (!foldersOnly_ && (k.size != f->size || k.modified != f->modified));
        // Stored even when no signal is sent, so the node holds the latest values.
        k.size = f->size;
        k.modified = f->modified;
        k.dir = f->dir;
        if (shown)
            emit dataChanged(IndexOf(&k, 0), IndexOf(&k, fcCount - 1));
    }
    if (!added.empty()) {
        // New rows are first appended as one block, which needs a single announcement;
        // SortChildren then takes them to their places.
        const int first = static_cast<int>(kids.size());
        beginInsertRows(parent, first, first + static_cast<int>(added.size()) - 1);
        for (auto& a : added)
            kids.push_back(std::move(a));
        Renumber(kids);
        endInsertRows();
    }
    SortChildren(folder);
}

void TShellFolderModel::SortChildren(TNode* folder)
{
    auto& kids = folder->children;
    auto less = [this](const auto& a, const auto& b) { return Less(*a, *b); };
    // Swaps the arguments instead of negating less: a negated comparison would call equal elements
    // smaller than each other, which the sort algorithms do not allow.
    auto more = [this](const auto& a, const auto& b) { return Less(*b, *a); };
    const bool sorted = sortOrder_ == Qt::AscendingOrder ? std::is_sorted(kids.begin(), kids.end(), less)
                                                         : std::is_sorted(kids.begin(), kids.end(), more);
    // Nothing moved, so the views are spared a new layout.
    if (sorted)
        return;
    emit layoutAboutToBeChanged({QPersistentModelIndex(IndexOf(folder))});
    // The old indexes still carry their nodes. After Renumber, IndexOf builds the index with the
    // new row from the same node, so both lists match pair by pair. Indexes outside this folder
    // map to themselves.
    const QModelIndexList before = persistentIndexList();
    if (sortOrder_ == Qt::AscendingOrder)
        std::stable_sort(kids.begin(), kids.end(), less);
    else
        std::stable_sort(kids.begin(), kids.end(), more);
    Renumber(kids);
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after << IndexOf(NodeOf(i), i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({QPersistentModelIndex(IndexOf(folder))});
}

void TShellFolderModel::sort(int column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    // Only folders already read have children to sort. The others are sorted by ReadEntries with
    // the column and order stored above.
    std::vector<TNode*> folders{root_->children.front().get()};
    while (!folders.empty()) {
        TNode* f = folders.back();
        folders.pop_back();
        SortChildren(f);
        for (const auto& c : f->children)
            if (c->read)
                folders.push_back(c.get());
    }
}

// Reads each folder along the path as needed, so it can insert rows while it searches. The path
// must be absolute; empty parts and "." are skipped, while ".." is taken as a name and not found,
// as ReadEntries leaves it out.
QModelIndex TShellFolderModel::Index(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return {};
    TNode* node = root_->children.front().get();
    std::size_t pos = 1;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        Read(node);
        // Captures node and part by reference, so the second call searches the list as it is after
        // the reload.
        auto find = [&] {
            auto it = std::find_if(node->children.begin(), node->children.end(),
                                   [&](const auto& c) { return c->name == part; });
            return it == node->children.end() ? nullptr : it->get();
        };
        TNode* next = find();
        if (!next) {
            // Made since the folder was read, and the watcher has not told yet.
            Reload(PathOf(node));
            next = find();
        }
        if (!next)
            return {};
        node = next;
    }
    return IndexOf(node);
}

std::string TShellFolderModel::FilePath(const QModelIndex& index) const
{
    return index.isValid() ? PathOf(NodeOf(index)) : std::string();
}

bool TShellFolderModel::IsDir(const QModelIndex& index) const { return index.isValid() && NodeOf(index)->dir; }

QModelIndex TShellFolderModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 has children, as is usual for Qt models; the bounds are checked before the
    // child is touched.
    const TNode* p = NodeOf(parent);
    if (row < 0 || column < 0 || column >= fcCount || row >= static_cast<int>(p->children.size()) ||
        parent.column() > 0)
        return {};
    return createIndex(row, column, p->children[static_cast<std::size_t>(row)].get());
}

QModelIndex TShellFolderModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    // For "/" the parent is the nameless root, which IndexOf turns into the invalid index.
    return IndexOf(NodeOf(child)->parent);
}

int TShellFolderModel::rowCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : static_cast<int>(NodeOf(parent)->children.size());
}

int TShellFolderModel::columnCount(const QModelIndex&) const { return fcCount; }

bool TShellFolderModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return true; // the root "/"
    const TNode* n = NodeOf(parent);
    // An unread folder claims to have children, so a view can offer to expand it without a read
    // from disk. Once read, the real contents decide.
    return parent.column() <= 0 && n->dir && (!n->read || !n->children.empty());
}

bool TShellFolderModel::canFetchMore(const QModelIndex& parent) const
{
    const TNode* n = NodeOf(parent);
    // Together with fetchMore this makes the view load a folder when it needs the rows; once read
    // is set, the answer is false.
    return parent.isValid() && n->dir && !n->read;
}

void TShellFolderModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        Read(NodeOf(parent));
}

QVariant TShellFolderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TNode& n = *NodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case fcName:
            return n.shown;
        case fcSize:
            // Folders show no size, though sorting by size still compares the stored number among
            // them.
            return n.dir ? QString() : GermanFileSizeText(n.size);
        case fcType:
            return TypeText(n.dir, n.shown);
        case fcModified:
            return GermanFileDateText(QDateTime::fromSecsSinceEpoch(n.modified));
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == fcName)
            return FilePicture(n.shown, n.dir);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == fcSize)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        break;
    default:
        break;
    }
    return {};
}

QVariant TShellFolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractItemModel::headerData(section, orientation, role);
    // The order must follow the column constants, as section is used as the index.
    static const char* const names[fcCount] = {"Name", "Size", "Type", "Date Modified"};
    return section >= 0 && section < fcCount ? QCoreApplication::translate("QFileSystemModel", names[section])
                                             : QVariant();
}
