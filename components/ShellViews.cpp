// Shell folder views: folder tree, file list, path bar.
#include "components/ShellViews.h"
#include "platform/Exception.h"
#include "components/ShellClipboard.h"
#include "components/ShellThumbnails.h"
#include "components/ShellFolderModel.h"
#include "platform/FileColumns.h"
#include "platform/PathNames.h"
#include "platform/Pictures.h"
#include "platform/RegularFile.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {


// The folder above path; the names here are absolute, so a bare one counts from the root.
std::string ParentOf(const std::string& path) { return FolderNameOf(path, "/"); }

// path itself when it is a folder, else the nearest existing folder above it.
std::string NearestFolder(std::string path)
{
    // An empty path counts as the root. With only /home/x on disk, "/home/x/gone/a.txt" is cut to
    // "/home/x/gone" and then to "/home/x", which is returned. The loop ends at "/" without asking
    // whether that is a folder, so callers get a path in any case.
    path = WithoutTrailingSlash(path.empty() ? std::string("/") : path);
    while (path != "/" && !IsFolder(path))
        path = ParentOf(path);
    return path;
}

bool DefaultMatch(const QString& typed, const QString& caption) { return caption.startsWith(typed, Qt::CaseInsensitive); }

// Incremental search over a view's items in order (next gives the following item, wrapping): a
// first character searches from the item after the current one, more characters from the
// current one, so that typing on refines the same match.
template <typename Next>
void IncrementalSearch(QAbstractItemView* view, const TShellViewEvents& events, QString& typed, qint64& typedAt,
                       const QString& search, QModelIndex first, Next next)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A pause longer than the platform's keyboard interval starts a new search text. typed and
    // typedAt belong to the calling view and carry the text from one key press to the next.
    if (now - typedAt > QApplication::keyboardInputInterval())
        typed.clear();
    typedAt = now;
    typed += search;
    // An invalid first item means the view is empty, so there is nothing to search; the typed text
    // is kept all the same.
    if (typed.isEmpty() || !first.isValid())
        return;
    QModelIndex start = view->currentIndex().isValid() ? view->currentIndex() : first;
    const bool fresh = typed.size() == 1;
    // With Alpha, Beta and Bravo and Beta current, "b" starts at Bravo and selects it. A quick "r"
    // makes the text "br", which starts at Bravo itself and so stays there, where starting one
    // further on would have left a good match.
    QModelIndex index = fresh ? next(start) : start;
    // The two branches differ in type, so the result is a temporary std::function that the
    // reference keeps alive for the whole loop. A handler replaced during the search does not pull
    // it away.
    const auto& match = events.OnIncrementalSearch ? events.OnIncrementalSearch : DefaultMatch;
    // The search normally ends on coming back to start. The step limit bounds it for very long
    // lists and for a next that never gets back there.
    for (int guard = 0; index.isValid() && guard < 100000; ++guard) {
        if (match(typed, index.data(Qt::DisplayRole).toString())) {
            view->setCurrentIndex(index);
            view->scrollTo(index);
            return;
        }
        if (fresh && index == start)
            break; // the current item was the last to try
        index = next(index);
        if (!fresh && index == start)
            break;
    }
}

TMouseButton ButtonOf(Qt::MouseButton button)
{
    // Any other button, the extra side buttons included, is reported as mbLeft.
    return button == Qt::RightButton ? mbRight : button == Qt::MiddleButton ? mbMiddle : mbLeft;
}

// Fires OnKeyDown; true when the handler consumed the key.
bool FireKeyDown(const TShellViewEvents& events, TObject* sender, QKeyEvent* e)
{
    if (!events.OnKeyDown)
        return false;
    // 0 stands both for a key without a virtual code and for a consumed one. Returning before the
    // handler is asked keeps an unknown key from passing for consumed, so the view still gets it.
    uint16_t key = VirtualKeyOf(*e);
    if (key == 0)
        return false;
    RunReportingFailures([&] { events.OnKeyDown(sender, key, ShiftStateOf(*e)); });
    return key == 0;
}

void FireMouseDown(const TShellViewEvents& events, TObject* sender, QMouseEvent* e, bool dbl)
{
    if (!events.OnMouseDown)
        return;
    TShiftState shift = ShiftStateOf(*e);
    if (dbl)
        shift.Include(ssDouble);
    // The position is relative to the viewport of the view that was pressed. This holds for the
    // file list too, where sender is the list and not the inner view.
    const QPoint p = e->position().toPoint();
    RunReportingFailures([&] { events.OnMouseDown(sender, ButtonOf(e->button()), shift, p.x(), p.y()); });
}

} // namespace

// ---- filter model

TShellFilterModel::TShellFilterModel(TShellFolderModel* source, const TShellViewEvents& events, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source), events_(events)
{
    // events is kept by reference, not copied: a handler the application sets after this point is
    // used from the next row decided on. Rows already decided keep their answer until the filter
    // is invalidated or the model is built anew.
    setSourceModel(source);
}

bool TShellFilterModel::filterAcceptsRow(int row, const QModelIndex& parent) const
{
    const QModelIndex index = source_->index(row, 0, parent);
    const bool isFolder = source_->IsDir(index);
    if (foldersOnly_ && !isFolder)
        return false;
    const std::string path = source_->FilePath(index);
    if (!root_.empty()) {
        // The slash at the end makes the prefix test work on whole names. With root_ "/home/anna",
        // "/home" becomes "/home/" and passes as an ancestor, while "/home/an" becomes "/home/an/"
        // and does not. Without a passing chain of ancestors the proxy could not map the root
        // folder, and the view would have no root to show.
        const std::string within = path.back() == '/' ? path : path + '/';
        if (path == root_ || root_.compare(0, within.size(), within) == 0)
            return true;
        if (source_->FilePath(parent) != root_)
            return true; // not shown: outside the folder of the view
    }
    if (!events_.OnEnumFolder)
        return true;
    // accept starts as true, so an item is left out only by an answer from the handler.
    bool accept = true;
    RunReportingFailures([&] { accept = events_.OnEnumFolder(isFolder, path); });
    return accept;
}

// The icon in a square of size, so that every item of the thumbnail grid has the same size
// before and after its thumbnail arrives.
QIcon Squared(const QPixmap& pixmap, int size)
{
    QPixmap square(size, size);
    square.fill(Qt::transparent);
    QPainter p(&square);
    // The picture is centred: one of 64 by 48 in a square of 96 is drawn at 16, 24.
    p.drawPixmap((size - pixmap.width()) / 2, (size - pixmap.height()) / 2, pixmap);
    // The painter has to finish with the pixmap before the icon takes it over.
    p.end();
    return QIcon(square);
}

// Only the picture of the first column is changed; everything else comes straight from the source
// model. Without a thumbnail cache the plain icon is returned. With one, an image file shows its
// thumbnail once the cache has it, and until then the same squared icon as other files; the list
// repaints the item when the cache reports the thumbnail.
QVariant TShellFilterModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DecorationRole || index.column() != 0)
        return QSortFilterProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    QIcon icon = qvariant_cast<QIcon>(QSortFilterProxyModel::data(index, role));
    if (icon.isNull()) // the desktop has no picture of its own for the type
        icon = FilePicture(source.data().toString(), source_->IsDir(source));
    if (!thumbnails_)
        return icon;
    const int size = thumbnails_->Size();
    const std::string path = source_->FilePath(source);
    if (ShellThumbnails::IsPicture(path)) {
        const QImage image = thumbnails_->Thumbnail(path);
        if (!image.isNull())
            return Squared(QPixmap::fromImage(image), size);
    }
    // The icon is asked for at half the size of the square. For a square of 96 that is 48, which
    // leaves a margin of 24 on each side.
    return Squared(icon.pixmap(size / 2), size);
}

namespace {

// Lets a view (and its header) drop the selection and the root it has in its old model: handed
// a new model, a view compares them against the new one first, whose proxy then warns of indexes
// from the old one.
void ForgetOldModel(QAbstractItemView& view)
{
    // clear drops the current index as well as the selection. In the tree this sends
    // currentChanged from the old selection model, so OnChange can run in the middle of a rebuild,
    // with no folder current.
    if (QItemSelectionModel* selection = view.selectionModel())
        selection->clear();
    view.setRootIndex(QModelIndex());
    if (auto* tree = qobject_cast<QTreeView*>(&view))
        if (QItemSelectionModel* selection = tree->header()->selectionModel())
            selection->clear();
}

// In the list style every column is as wide as its longest name: a name wider than the view
// would run past its edge, so it is shortened in the middle instead, the extension kept.
class TListNameDelegate : public QStyledItemDelegate {
public:
    explicit TListNameDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // With a viewport 200 wide and no spacing, a name of 300 gets 196 and one of 120 keeps
        // 120. The lower bound of 32 keeps the width positive while the view is very narrow or not
        // laid out yet.
        if (view_->viewMode() == QListView::ListMode)
            size.setWidth(std::min(size.width(), std::max(32, view_->viewport()->width() - 2 * view_->spacing() - 4)));
        return size;
    }

private:
    QListView* view_;
};

} // namespace

// ---- folder tree

TShellTreeView::TShellTreeView(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    // The height of one row serves for all, so the tree need not measure each item when it lays
    // out a large folder.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A narrow side panel: the names stay whole and the tree scrolls sideways to them, rather
    // than each deep name shrinking to "...".
    setIndentation(12);
    setTextElideMode(Qt::ElideNone);
    // A stretched last column would be held to the width of the view, and there would be nothing
    // to scroll sideways to.
    header()->setStretchLastSection(false);
    Build();
}

bool TShellTreeView::viewportEvent(QEvent* e)
{
    // The names' column fills the width at least, so that a selection spans the row.
    if (e->type() == QEvent::Resize)
        header()->setMinimumSectionSize(static_cast<QResizeEvent*>(e)->size().width());
    // The base class runs after the new minimum is set, so that it lays out with the column
    // already wide enough.
    return QTreeView::viewportEvent(e);
}

// Qt's own scrolling shows a cell wider than the view from its start: a deep name stays cut.
void TShellTreeView::ShowName(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Expanding a folder may only schedule a layout. Both calls are needed before measuring: the
    // first puts the rows in place, the second brings the scroll bar's range up to date, as
    // setValue would otherwise be clamped to the old one.
    executeDelayedItemsLayout();
    updateGeometries();
    const QRect r = visualRect(index);
    const int name = sizeHintForIndex(index).width();
    // A name already in full view causes no sideways jump.
    if (r.left() >= 0 && r.left() + name <= viewport()->width())
        return;
    // The name whole where the width allows, with the folder's branch mark before it where
    // there is room for that too.
    const int left = std::max(0, std::min(indentation(), viewport()->width() - name));
    QScrollBar* bar = horizontalScrollBar();
    // With a viewport of 200, an indentation of 12, the bar at 0 and a name of 150 starting at
    // 100, left is 12 and the bar moves to 88, so the name spans 12 to 162. A name of 195 gets
    // left 5; one of 250 gets left 0 and shows its beginning.
    bar->setValue(bar->value() + r.left() - left);
}

// Makes a new model and proxy and moves the tree over to them; the constructor and Refresh both
// come through here. The old pair is deleted last, after the view has let go of it, and the proxy
// goes before the model it reads from. The selection and the expanded folders are lost, so a
// caller that wants them back has to save them first.
void TShellTreeView::Build()
{
    TShellFolderModel* oldModel = model_;
    TShellFilterModel* oldProxy = proxy_;
    model_ = new TShellFolderModel(true, showHidden_, this);
    model_->SetWatching(isVisible());
    // The new tree starts with every folder closed. The expanded handler fills the set again as
    // folders open, including those BrowseTo expands.
    open_.clear();
    proxy_ = new TShellFilterModel(model_, *this, this);
    proxy_->SetFoldersOnly(true);
    QItemSelectionModel* oldSelection = selectionModel();
    ForgetOldModel(*this);
    setModel(proxy_);
    // setModel gives the view a new selection model but does not delete the one before.
    delete oldSelection;
    for (int column = 1; column < proxy_->columnCount(); ++column)
        hideColumn(column);
    // The column exists in the header only once the model is set, so this cannot move up into the
    // constructor's settings.
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // A closed folder's entries are not shown: it is not watched.
    connect(this, &QTreeView::expanded, proxy_, [this](const QModelIndex& index) {
        open_.insert(model_->FilePath(proxy_->mapToSource(index)));
        model_->SetWatchedFolders(open_);
    });
    // Both handlers have proxy_ as their context object, so deleting the old proxy disconnects
    // them. With the view as context, each Refresh would add another pair, and every opening would
    // be handled several times.
    connect(this, &QTreeView::collapsed, proxy_, [this](const QModelIndex& index) {
        open_.erase(model_->FilePath(proxy_->mapToSource(index)));
        model_->SetWatchedFolders(open_);
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (OnChange)
            RunReportingFailures([&] { OnChange(this); });
    });
    delete oldProxy;
    delete oldModel;
}

void TShellTreeView::BrowseTo(const std::string& path)
{
    QModelIndex source = model_->Index(NearestFolder(path));
    QModelIndex index = proxy_->mapFromSource(source);
    // The filter may have left the folder out, for instance through OnEnumFolder. The nearest
    // folder above it that the tree does show is taken instead: with /a/b left out, /a is
    // selected.
    while (!index.isValid() && source.isValid()) {
        source = source.parent();
        index = proxy_->mapFromSource(source);
    }
    if (!index.isValid())
        return;
    // Only the folders above are opened; the selected folder itself stays as it is.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index);
}

std::string TShellTreeView::SelectedPath() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? model_->FilePath(proxy_->mapToSource(index)) : std::string();
}

void TShellTreeView::ScrollSelectedToTop()
{
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtTop);
}

void TShellTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTreeView::scrollTo(index, hint);
    ShowName(index);
}

void TShellTreeView::showEvent(QShowEvent* e)
{
    QTreeView::showEvent(e);
    model_->SetWatching(true);
}

void TShellTreeView::hideEvent(QHideEvent* e)
{
    QTreeView::hideEvent(e);
    model_->SetWatching(false);
}

void TShellTreeView::Refresh()
{
    // The path is read before Build, which clears the current index. Afterwards only the folders
    // above the selected one are open again; others that were expanded come back closed.
    const std::string path = SelectedPath();
    Build();
    if (!path.empty())
        BrowseTo(path);
}

void TShellTreeView::SetShowHidden(bool value)
{
    if (value == showHidden_)
        return;
    showHidden_ = value;
    Refresh();
}

void TShellTreeView::keyboardSearch(const QString& search)
{
    IncrementalSearch(this, *this, typed_, typedAt_, search, model()->index(0, 0, rootIndex()), [this](const QModelIndex& i) {
        // indexBelow steps through the rows as shown, so entries of closed folders are not
        // searched. After the last row the search goes on at the first.
        const QModelIndex below = indexBelow(i);
        return below.isValid() ? below : model()->index(0, 0, rootIndex());
    });
}

void TShellTreeView::keyPressEvent(QKeyEvent* e)
{
    if (FireKeyDown(*this, this, e))
        return;
    QTreeView::keyPressEvent(e);
}

void TShellTreeView::mousePressEvent(QMouseEvent* e)
{
    // The handler runs before the tree handles the press, so it still sees the selection from
    // before the click.
    FireMouseDown(*this, this, e, false);
    QTreeView::mousePressEvent(e);
}

void TShellTreeView::mouseDoubleClickEvent(QMouseEvent* e)
{
    FireMouseDown(*this, this, e, true);
    QTreeView::mouseDoubleClickEvent(e);
}

// ---- file list

// The two item views of the list hand their input to the owner.
template <class Base>
class TShellListView::Input : public Base {
public:
    // Being nested in TShellListView, this class may call the owner's private handlers. The owner
    // is also the parent widget, so it outlives the view's use of owner_.
    explicit Input(TShellListView* owner) : Base(owner), owner_(owner) {}
    void keyboardSearch(const QString& search) override { owner_->KeyboardSearch(this, search); }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // The owner is asked first. A key consumed by the application, or Enter used to open an
        // item, does not reach the view's own handling.
        if (!owner_->KeyDown(e))
            Base::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        owner_->MouseDown(this, e, false);
        Base::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        owner_->MouseDown(this, e, true);
        Base::mouseDoubleClickEvent(e);
    }

private:
    TShellListView* owner_;
};

TShellListView::TShellListView(QWidget* parent) : QWidget(parent)
{
    // The URL carries the name's bytes, so that a name that is no UTF-8 opens too.
    ShellExecute = [](const std::string& path) {
        // Every byte that is special in a URL is written as a percent code, with "/" left as the
        // separator. "a b#1" becomes "a%20b%231"; a bare "#" would end the path and begin a
        // fragment.
        QDesktopServices::openUrl(
            QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/")));
    };
    thumbnails_ = new TShellThumbnailCache(96, this);
    thumbnails_->OnReady = [this](const std::string& fileName) { ThumbnailReady(fileName); };
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    list_ = new Input<QListView>(this);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setItemDelegate(new TListNameDelegate(list_));
    list_->setTextElideMode(Qt::ElideMiddle);
    details_ = new Input<QTreeView>(this);
    details_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    details_->setUniformRowHeights(true);
    details_->header()->setSectionsClickable(true);
    details_->header()->setSortIndicatorShown(true);
    // Set before the signal is connected: the handler uses model_, which does not exist until
    // Build has run.
    details_->header()->setSortIndicator(0, Qt::AscendingOrder);
    // The folder model sorts itself (folders first); the proxy keeps its order.
    connect(details_->header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { model_->sort(column, order); });
    // The mode is looked up at each double click, so SetDblClickMode takes effect at once. In
    // dmApplication nothing is opened here.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(details_)})
        connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            if (dblClickMode_ == dmShellExecute)
                Activate(index);
        });
    stack_->addWidget(list_);
    stack_->addWidget(details_);
    // Build reads folder_, and SetViewStyle uses the proxy that Build makes, so these three steps
    // keep their order.
    folder_ = NearestFolder(QStringToFileName(QDir::homePath()));
    Build();
    SetViewStyle(vsReport);
}

TShellListView::~TShellListView() = default;

void TShellListView::Build()
{
    TShellFolderModel* oldModel = model_;
    TShellFilterModel* oldProxy = proxy_;
    model_ = new TShellFolderModel(false, showHidden_, this);
    model_->SetWatching(isVisible());
    model_->SetWatchedFolders({folder_});
    const QHeaderView* header = details_->header();
    // The header holds the user's choice of column and direction across a rebuild; the new model
    // takes it over from there.
    model_->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    proxy_ = new TShellFilterModel(model_, *this, this);
    proxy_->SetRootFolder(folder_);
    proxy_->SetThumbnails(style_ == vsThumbnail ? thumbnails_ : nullptr);
    // Both views show the same items with one selection.
    QItemSelectionModel* oldSelection = list_->selectionModel();
    ForgetOldModel(*list_);
    ForgetOldModel(*details_);
    list_->setModel(proxy_);
    details_->setModel(proxy_);
    // setModel gave each view a selection model of its own. The details view now takes the list's,
    // and its own is deleted by hand, as setSelectionModel does not do that. From here on
    // list_->selectionModel() speaks for both views, whichever is shown.
    QItemSelectionModel* own = details_->selectionModel();
    details_->setSelectionModel(list_->selectionModel());
    delete own;
    // The old selection model was shared by both views. It may go only now that neither uses it,
    // and only once; on the first call it is null.
    delete oldSelection;
    SetRoots();
    delete oldProxy;
    delete oldModel;
}

void TShellListView::SetRoots()
{
    // A list not shown reads its folder when it is shown or its items are asked for: at start
    // the list is made, set up and sent to a folder before anyone sees it.
    rootsPending_ = true;
    if (isVisible())
        EnsureRoots();
}

void TShellListView::EnsureRoots() const
{
    // The const getters may be the first to ask for items, hence the cast: reading changes what
    // the views hold, not which folder the list stands for.
    if (rootsPending_)
        const_cast<TShellListView*>(this)->ReadRoots();
}

void TShellListView::ReadRoots()
{
    // Cleared first, because FitNames below does nothing while it is set, and because a handler
    // called during the reading may ask for the selection and would come back here through
    // EnsureRoots.
    rootsPending_ = false;
    const QModelIndex folder = model_->Index(folder_);
    if (model_->canFetchMore(folder))
        model_->fetchMore(folder);
    const QModelIndex root = proxy_->mapFromSource(folder);
    list_->setRootIndex(root);
    details_->setRootIndex(root);
    FitNames();
}

void TShellListView::FitNames()
{
    // The details style alone has the column; it is fitted when it comes to be shown.
    if (style_ != vsReport || rootsPending_)
        return;
    details_->resizeColumnToContents(TShellFolderModel::fcName);
    // One very long name leaves the other columns in view.
    const int most = std::max(details_->header()->defaultSectionSize(), details_->viewport()->width() * 2 / 3);
    if (details_->isVisible() && details_->columnWidth(TShellFolderModel::fcName) > most)
        details_->setColumnWidth(TShellFolderModel::fcName, most);
}

QAbstractItemView* TShellListView::View() const
{
    EnsureRoots();
    return style_ == vsReport ? static_cast<QAbstractItemView*>(details_) : static_cast<QAbstractItemView*>(list_);
}

void TShellListView::BrowseTo(const std::string& path)
{
    const std::string folder = NearestFolder(path);
    // The same folder again is not read anew; only the selection below may change. OnFolderChange
    // is not fired from here but by Activate, so a call from the application does not come back as
    // an event.
    if (folder != folder_) {
        folder_ = folder;
        model_->SetWatchedFolders({folder_});
        proxy_->SetRootFolder(folder_);
        // The rows were decided for the old root. They have to be decided again before the new
        // folder is mapped, or it could be missing from the proxy.
        proxy_->invalidate();
        SetRoots();
    }
    const std::string file = WithoutTrailingSlash(path);
    // Selects only an entry lying directly in the folder shown. For "/home/x/gone/a.txt" with only
    // /home/x on disk, the parent "/home/x/gone" is not the folder shown, and the selection stays
    // untouched.
    if (file != folder_ && ParentOf(file) == folder_)
        Select(file);
}

void TShellListView::Select(const std::string& file)
{
    EnsureRoots();
    const QModelIndex index = proxy_->mapFromSource(model_->Index(file));
    if (!index.isValid())
        return;
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    View()->scrollTo(index);
}

std::string TShellListView::PathOf(const QModelIndex& proxyIndex) const
{
    return proxyIndex.isValid() ? model_->FilePath(proxy_->mapToSource(proxyIndex)) : std::string();
}

std::string TShellListView::SelectedPath() const
{
    EnsureRoots();
    // This is the current item, which need not be among the selected ones: SelectedPaths goes by
    // the selection instead.
    return PathOf(list_->selectionModel()->currentIndex());
}

std::vector<std::string> TShellListView::SelectedPaths() const
{
    // A click in the list styles selects one cell, in the details style the whole row: every
    // selected cell counts for its row.
    EnsureRoots();
    std::vector<int> rows;
    const QModelIndex root = list_->rootIndex();
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes())
        if (index.parent() == root)
            rows.push_back(index.row());
    // A selected row in a details view of four columns comes in as, say, 3, 3, 3, 3 and is reduced
    // to one 3. unique drops only neighbouring equals, so the sorting must come first; it also
    // gives the view order whatever the order of the clicks.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::string> paths;
    for (int row : rows)
        paths.push_back(PathOf(proxy_->index(row, 0, root)));
    return paths;
}

std::vector<std::string> TShellListView::SelectedNames() const
{
    std::vector<std::string> names = SelectedPaths();
    for (auto& name : names)
        name = BaseNameOf(name);
    return names;
}

void TShellListView::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    EnsureRoots();
    model_->SetWatching(true);
}

void TShellListView::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    model_->SetWatching(false);
}

void TShellListView::Refresh()
{
    thumbnails_->Clear();
    // Nothing read yet: what is read when the list is shown is current, filtered as now.
    if (model_->NothingRead())
        return;
    // A folder not read yet has nothing selected.
    const std::vector<std::string> selected = rootsPending_ ? std::vector<std::string>() : SelectedPaths();
    Build();
    for (const auto& path : selected) {
        const QModelIndex index = proxy_->mapFromSource(model_->Index(path));
        // Files that are gone or now filtered out no longer map to an item and drop out of the
        // selection.
        if (index.isValid())
            list_->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TShellListView::SetShowHidden(bool value)
{
    if (value == showHidden_)
        return;
    showHidden_ = value;
    // A model that has read nothing only needs the new setting; once it has read, its folders must
    // be read again, which Refresh does while keeping the selection.
    if (model_->NothingRead())
        model_->SetShowHiddenUnread(value);
    else
        Refresh();
}

void TShellListView::SetViewStyle(TShellViewStyle style)
{
    style_ = style;
    proxy_->SetThumbnails(style == vsThumbnail ? thumbnails_ : nullptr);
    if (style == vsReport) {
        stack_->setCurrentWidget(details_);
        // Names are fitted only in this style, so a folder read under another style gets its
        // column width here.
        FitNames();
        return;
    }
    switch (style) {
    case vsIcon:
        list_->setViewMode(QListView::IconMode);
        list_->setIconSize(QSize(32, 32));
        list_->setGridSize(QSize(100, 72));
        break;
    case vsThumbnail: {
        const int size = thumbnails_->Size();
        list_->setViewMode(QListView::IconMode);
        list_->setIconSize(QSize(size, size));
        list_->setGridSize(QSize(size + 28, size + 44));
        break;
    }
    default:
        list_->setViewMode(QListView::ListMode);
        list_->setFlow(QListView::TopToBottom);
        list_->setIconSize(QSize(16, 16));
        // An empty size turns the grid off, so each item takes the size the delegate gives it. The
        // icon styles use a fixed cell instead; a thumbnail size of 96 gives cells of 124 by 140.
        list_->setGridSize(QSize());
        break;
    }
    list_->setWrapping(true);
    // In the list style a name stays on one line and is shortened; in the icon styles it may wrap
    // under its picture.
    list_->setWordWrap(style != vsList);
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    stack_->setCurrentWidget(list_);
    // SetThumbnails only stores the pointer and signals no change of data, so the repaint is asked
    // for here.
    list_->viewport()->update();
}

void TShellListView::ThumbnailReady(const std::string& fileName)
{
    // The thumbnail may arrive after the list has moved on, so the file is looked up by name and
    // passed over when it has no item. The repaint makes the proxy's data ask the cache again,
    // which then has the picture.
    const QModelIndex index = proxy_->mapFromSource(model_->Index(fileName));
    if (index.isValid())
        list_->update(index);
}

void TShellListView::Activate(const QModelIndex& proxyIndex)
{
    const std::string path = PathOf(proxyIndex);
    if (path.empty())
        return;
    // The file system is asked at this moment, not the model. A folder is entered before
    // OnFolderChange runs, so the handler already sees the new RootFolder.
    if (IsFolder(path)) {
        BrowseTo(path);
        if (OnFolderChange)
            RunReportingFailures([&] { OnFolderChange(this); });
    } else if (ShellExecute) {
        RunReportingFailures([&] { ShellExecute(path); });
    }
}

bool TShellListView::KeyDown(QKeyEvent* e)
{
    if (FireKeyDown(*this, this, e))
        return true;
    // Enter counts as a double click and is taken even with no current item, when Activate does
    // nothing. In dmApplication it is left to the view.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && dblClickMode_ == dmShellExecute) {
        Activate(list_->selectionModel()->currentIndex());
        return true;
    }
    return false;
}

void TShellListView::MouseDown(QAbstractItemView*, QMouseEvent* e, bool dbl) { FireMouseDown(*this, this, e, dbl); }

void TShellListView::KeyboardSearch(QAbstractItemView* view, const QString& search)
{
    const QModelIndex root = view->rootIndex();
    IncrementalSearch(view, *this, typed_, typedAt_, search, proxy_->index(0, 0, root), [this, root](const QModelIndex& i) {
        // With five rows, row 4 is followed by (4 + 1) % 5 = 0, so the search wraps. The test for
        // 0 rows keeps the division defined.
        const int rows = proxy_->rowCount(root);
        return rows == 0 ? QModelIndex() : proxy_->index((i.row() + 1) % rows, 0, root);
    });
}

void TShellListView::CopyToClipboard()
{
    const auto paths = SelectedPaths();
    // With nothing selected the clipboard keeps what it holds. The flag tells a copy from a cut.
    if (!paths.empty())
        ShellClipboard::SetFiles(paths, false);
}

void TShellListView::CutToClipboard()
{
    const auto paths = SelectedPaths();
    if (!paths.empty())
        ShellClipboard::SetFiles(paths, true);
}

void TShellListView::PasteFromClipboard()
{
    bool cut = false;
    const std::vector<std::string> files = ShellClipboard::Files(cut);
    if (files.empty())
        return;
    // Copies may be large: they run beside the user-interface thread, which only hears the end.
    QPointer<TShellListView> self(this);
    // The folder is copied now, as the user may browse elsewhere while the worker runs; the files
    // still go to the folder shown when pasting began.
    const std::string folder = folder_;
    QThreadPool::globalInstance()->start([self, files, cut, folder] {
        std::vector<QString> errors = ShellClipboard::PasteFiles(files, cut, folder);
        // Posted to the application object and not to the list, so that it runs on the
        // user-interface thread even when the list is gone by then. A completed cut still clears
        // the clipboard in that case. The worker itself only passes self along and touches no
        // widget.
        QMetaObject::invokeMethod(
            qApp,
            [self, cut, errors] {
                if (cut && errors.empty())
                    QApplication::clipboard()->clear(); // the files are no longer where it says
                if (!self)
                    return;
                if (!errors.empty()) {
                    QStringList lines;
                    for (const QString& e : errors)
                        lines << e;
                    QMessageBox::warning(self, QApplication::applicationName(), lines.join('\n'));
                }
                if (self->OnPasted)
                    RunReportingFailures([&] { self->OnPasted(self); });
            },
            Qt::QueuedConnection);
    });
}

// ---- path bar

TShellPathBar::TShellPathBar(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* holder = new QWidget(this);
    stack_ = new QStackedLayout(holder);
    crumbs_ = new QWidget(holder);
    crumbLayout_ = new QHBoxLayout(crumbs_);
    crumbLayout_->setContentsMargins(2, 0, 2, 0);
    crumbLayout_->setSpacing(0);
    // The filter sees presses that land on the bar itself, beside the part buttons, which take
    // their own clicks. That is how a click on the empty space opens the field for typing.
    crumbs_->installEventFilter(this);
    edit_ = new QLineEdit(holder);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::returnPressed, this, [this] { FinishEditing(true); });
    stack_->addWidget(crumbs_);
    stack_->addWidget(edit_);
    favButton_ = new QToolButton(this);
    favButton_->setPopupMode(QToolButton::InstantPopup);
    favButton_->setArrowType(Qt::DownArrow);
    favButton_->setAutoRaise(true);
    favButton_->setMenu(new QMenu(favButton_));
    favButton_->setEnabled(false);
    // The stretch gives the spare width to the path, so the favourites button stays small at the
    // right edge.
    outer->addWidget(holder, 1);
    outer->addWidget(favButton_);
    Rebuild();
}

bool TShellPathBar::SetPath(const std::string& path)
{
    const std::string folder = WithoutTrailingSlash(path.empty() ? std::string("/") : path);
    // Relative paths are refused, whatever they might mean in the current directory. Nothing has
    // been changed at this point, so a false answer leaves the bar as it was.
    if (folder[0] != '/' || !IsFolder(folder))
        return false;
    // The folder already shown counts as a success but fires no OnPathChange, so a handler that
    // sets the same path again does not loop.
    if (folder == path_)
        return true;
    path_ = folder;
    Rebuild();
    if (OnPathChange)
        RunReportingFailures([&] { OnPathChange(this); });
    return true;
}

void TShellPathBar::Rebuild()
{
    while (QLayoutItem* item = crumbLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto addPart = [this](const QString& caption, const std::string& folder) {
        auto* button = new QToolButton(crumbs_);
        button->setAutoRaise(true);
        button->setText(caption);
        connect(button, &QToolButton::clicked, this, [this, folder] {
            SetPath(folder);
            if (OnPartClick)
                RunReportingFailures([&] { OnPartClick(this, folder); });
        });
        crumbLayout_->addWidget(button);
    };
    addPart(QString::fromUtf8(RootText), "/");
    std::string so_far;
    size_t pos = 1;
    while (path_ != "/" && pos <= path_.size()) {
        // For "/home/x" the first round finds the slash at 5 and adds "home" for "/home". The
        // second finds none, takes the size 7 as the end and adds "x" for "/home/x"; pos is then 8
        // and the loop ends. For "/" it is not entered, and the root's button stands alone.
        size_t end = path_.find('/', pos);
        if (end == std::string::npos)
            end = path_.size();
        so_far = path_.substr(0, end);
        crumbLayout_->addWidget(new QLabel(QStringLiteral("›"), crumbs_));
        addPart(FileNameToMenuText(path_.substr(pos, end - pos)), so_far);
        pos = end + 1;
    }
    // Keeps the parts together at the left and leaves the rest of the bar free to click on.
    crumbLayout_->addStretch(1);
}

void TShellPathBar::SetFavorites(const std::vector<std::string>& folders)
{
    favorites_ = folders;
    QMenu* menu = favButton_->menu();
    menu->clear();
    for (const auto& folder : folders)
        menu->addAction(FileNameToMenuText(folder), this, [this, folder] {
            // A favourite that no longer exists is refused by SetPath, and OnPartClick does not
            // run. The event gets path_, which has no trailing slash even if the favourite was
            // given with one.
            if (SetPath(folder) && OnPartClick)
                RunReportingFailures([&] { OnPartClick(this, path_); });
        });
    favButton_->setEnabled(!folders.empty());
}

std::string TShellPathBar::NewFolder()
{
    // The root contributes an empty string, so the result begins with one slash and not two.
    const std::string base = (path_ == "/" ? std::string() : path_) + "/" + NewFolderName;
    std::string name = base;
    // Numbering starts at 2. With the plain name and "(2)" taken, the third test finds "(3)" free.
    // If mkdir then fails, for instance without write permission, the result is "".
    for (int n = 2; access(name.c_str(), F_OK) == 0; ++n)
        name = base + " (" + std::to_string(n) + ")";
    return mkdir(name.c_str(), 0777) == 0 ? name : std::string();
}

void TShellPathBar::StartEditing()
{
    edit_->setText(FileNameToQString(path_));
    stack_->setCurrentWidget(edit_);
    edit_->setFocus();
    // With everything selected, typing replaces the whole path, while a click or an arrow key
    // keeps it for editing.
    edit_->selectAll();
}

void TShellPathBar::FinishEditing(bool apply)
{
    // Without apply the text is dropped and path_ stays. With it, blanks around the text are cut
    // off first, and the field closes only if SetPath takes the folder.
    if (apply && !SetPath(QStringToFileName(edit_->text().trimmed()))) {
        // Only existing folders: the typed path stays for correcting.
        QApplication::beep();
        edit_->selectAll();
        return;
    }
    stack_->setCurrentWidget(crumbs_);
}

bool TShellPathBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == crumbs_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        StartEditing();
        return true;
    }
    if (watched == crumbs_ && event->type() == QEvent::ContextMenu) {
        QMenu menu;
        menu.addAction(QString::fromUtf8(NewFolderName), this, [this] { NewFolder(); });
        menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // Leaving the field drops the typed text without applying it. The test of the current widget
    // passes over a loss of focus that comes after the crumbs are already back. The event is not
    // consumed, so the field still does its own handling.
    if (watched == edit_ && event->type() == QEvent::FocusOut && stack_->currentWidget() == edit_) {
        stack_->setCurrentWidget(crumbs_);
    } else if (watched == edit_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Consumed here, so that Escape only ends the editing and does not travel on to a
        // surrounding dialog and close it.
        FinishEditing(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
