// The file shelf frame: the list, its actions, sorting, export, copy, drag and drop.
#include "app/panels/vy_fpanl.h"
#include "app/vy_class.h"
#include "app/options/vy_settings.h"
#include "platform/FileColumns.h"
#include "platform/AtomicFile.h"
#include "platform/ClipboardFormats.h"
#include "platform/Exception.h"
#include "platform/PathNames.h"
#include "platform/Pictures.h"
#include "platform/Strings.h"
#include "shared/kl_fodlg.h"
#include "shared/kl_msgbx.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

using namespace vy_settings;

namespace {

// Keeps a sorted list of file names in a tree widget, each row holding display text for the user
// and the exact name bytes under two data roles. The list widget turns drags, drops, keys and
// clicks into callbacks, which the frame's constructor fills in. A dropped file travels through
// OnFilesDropped and OnAddDropped to the main window or, without one, to AddFile. The set names_
// mirrors the rows, so adding, clearing and removing must change both. Less reads sortKey_ and
// orders both AddFile's search and Resort, so the rows must already be in its order when AddFile
// runs.
enum { roleName = Qt::UserRole, roleFolder };


// Reads the stored bytes, not the column text, so a name that is not valid text still reaches the
// file system unchanged.
std::string NameOf(const QTreeWidgetItem* item) { return item->data(0, roleName).toByteArray().toStdString(); }
std::string FolderOf(const QTreeWidgetItem* item) { return item->data(0, roleFolder).toByteArray().toStdString(); }
// Joins without a separator, so the stored folder must end with its slash: "/tmp/" and "a.txt"
// give "/tmp/a.txt".
std::string FullNameOf(const QTreeWidgetItem* item) { return FolderOf(item) + NameOf(item); }

// stat follows links, so a link whose target is gone counts as missing, while a folder counts as
// existing. A path that cannot be reached gives false too.
bool FileExists(const std::string& name)
{
    struct stat st {};
    return stat(name.c_str(), &st) == 0;
}

} // namespace

// ---- the list ------------------------------------------------------------------------------

TFilePanelList::TFilePanelList(QWidget* parent) : QTreeWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    // Qt then takes one row's height for all rows, which spares measuring a long list; rows of
    // differing height would break this.
    setUniformRowHeights(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    // The sort order decides where a dropped file goes, so a mark at the mouse position would
    // mislead.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
}

// The cut flag that FileListOf fills in is dropped, because the shelf only notes names and never
// moves a file. Null data gives an empty list.
std::vector<std::string> TFilePanelList::DroppedFiles(const QMimeData* data)
{
    bool cut = false;
    return data && data->hasUrls() ? FileListOf(data, cut) : std::vector<std::string>();
}

// Walks the rows instead of using selectedItems(), so the files come in list order. Each selected
// row costs one look at the file system.
std::vector<std::string> TFilePanelList::DraggableFiles() const
{
    std::vector<std::string> files;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        if (item->isSelected() && FileExists(FullNameOf(item)))
            files.push_back(FullNameOf(item));
    }
    return files;
}

void TFilePanelList::startDrag(Qt::DropActions)
{
    const std::vector<std::string> files = DraggableFiles();
    if (files.empty())
        return;
    auto* data = new QMimeData;
    SetFileList(*data, files, false);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The shelf does not take its own entries back.
    setAcceptDrops(false);
    // Offers copy and link but not move, so a target is not invited to take the files away. exec
    // returns only when the drag has ended; without the line after it the shelf would go on
    // refusing drops.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    setAcceptDrops(true);
}

void TFilePanelList::dragEnterEvent(QDragEnterEvent* event)
{
    // source() is the widget that began the drag, and null when it comes from another program.
    if (event->source() == this || DroppedFiles(event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    if (!(event->proposedAction() & (Qt::CopyAction | Qt::LinkAction)))
        event->setDropAction(Qt::CopyAction);
    // accept() keeps the action set above; acceptProposedAction() would put the proposed one back,
    // for example a move.
    event->accept();
    if (OnFilesDragEnter)
        RunReportingFailures([&] { OnFilesDragEnter(); });
}

void TFilePanelList::dragMoveEvent(QDragMoveEvent* event)
{
    // Called again and again while the mouse moves, so it only asks whether there are URLs; the
    // file list is read on entering and on dropping.
    if (event->source() == this || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    if (!(event->proposedAction() & (Qt::CopyAction | Qt::LinkAction)))
        event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TFilePanelList::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = event->source() == this ? std::vector<std::string>()
                                                                     : DroppedFiles(event->mimeData());
    if (files.empty()) {
        event->ignore();
        return;
    }
    // The source learns this action. A move is turned into a copy, so the source does not delete
    // files of which the shelf keeps only the names.
    if (event->dropAction() != Qt::LinkAction)
        event->setDropAction(Qt::CopyAction);
    event->accept();
    if (OnFilesDropped)
        RunReportingFailures([&] { OnFilesDropped(files); });
}

void TFilePanelList::keyPressEvent(QKeyEvent* event)
{
    // Leaves out the keypad modifier, so Del on the numeric keypad works as well, while Shift+Del
    // goes on to the base class.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Delete && mods == Qt::NoModifier && OnDeleteKey) {
        RunReportingFailures([&] { OnDeleteKey(); });
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TFilePanelList::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first because it changes the selection, which the callback's
    // UpdateActions then reads.
    QTreeWidget::mousePressEvent(event);
    if (OnMousePressed)
        RunReportingFailures([&] { OnMousePressed(); });
}

// ---- the frame ------------------------------------------------------------------------------

TfrFilePanel::TfrFilePanel(QWidget* owner) : QWidget(owner)
{
    setObjectName("frFilePanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tbFilePanel = new QToolBar(QStringLiteral("Verzeichnisse"), this);
    tbFilePanel->setObjectName("tbFilePanel");
    tbFilePanel->setFloatable(false);
    tbFilePanel->setMovable(false);
    tbFilePanel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    KeepPicturesShowing(*tbFilePanel);
    layout->addWidget(tbFilePanel);
    lvFilePanel = new TFilePanelList(this);
    lvFilePanel->setObjectName("lvFilePanel");
    lvFilePanel->setHeaderLabels({QStringLiteral("Dateiname"), QStringLiteral("Ort")});
    lvFilePanel->setColumnWidth(0, 200);
    lvFilePanel->setColumnWidth(1, 400);
    lvFilePanel->header()->setSectionsClickable(true);
    lvFilePanel->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(lvFilePanel);

    // The frame is the parent and so owns each action. The captions are UTF-8 bytes with umlauts,
    // hence fromUtf8.
    auto action = [this](const char* name, const char* caption, const char* hint, QStyle::StandardPixmap icon) {
        auto* a = new QAction(StylePicture(icon), QString::fromUtf8(caption), this);
        a->setObjectName(name);
        a->setToolTip(QString::fromUtf8(hint));
        a->setStatusTip(a->toolTip());
        return a;
    };
    acFileOpen = action("acFileOpen", "&Öffnen", "Öffnet die markierten Dateien im Editor", QStyle::SP_DialogOpenButton);
    acFileExport = action("acFileExport", "&Exportieren...", "Exportiert die Liste in eine Datei", QStyle::SP_DialogSaveButton);
    acFileClear = action("acFileClear", "&Löschen", "Entfernt alle Einträge aus der Liste", QStyle::SP_TrashIcon);
    acFileCopy = action("acFileCopy", "Kopieren", "Kopiert die Liste der Dateien in die Zwischenablage", QStyle::SP_FileLinkIcon);
    acToggleToolbar = action("acToggleToolbar", "S&ymbolleiste anzeigen", "Blendet die Symbolleiste ein bzw. wieder aus",
                             QStyle::SP_TitleBarShadeButton);
    acToggleToolbar->setCheckable(true);
    acToggleToolbar->setChecked(true);
    // Toolbar and menu share the same action objects, so one setEnabled in UpdateActions serves
    // both.
    tbFilePanel->addActions({acFileOpen, acFileExport, acFileCopy, acFileClear});
    pmFilePanel = new QMenu(this);
    pmFilePanel->setObjectName("pmFilePanel");
    pmFilePanel->addActions({acFileOpen, acFileExport, acFileCopy, acFileClear});
    pmFilePanel->addSeparator();
    pmFilePanel->addAction(acToggleToolbar);

    dExportFile = new TkvSaveDialog(this);
    dExportFile->Title = QStringLiteral("Dateiablage speichern");
    dExportFile->DefaultExt = QStringLiteral("txt");
    dExportFile->Filter = QStringLiteral("Text-Dateien (*.txt)|*.txt");
    dExportFile->Options.Include(ofOverwritePrompt);

    // MainHost is looked up at each call, so the frame can be built before the main window exists.
    // Without one, opening does nothing.
    OnOpenFile = [](const std::string& fileName) {
        if (MainHost)
            MainHost->OpenFile(fileName, false);
    };
    OnAddDropped = [this](const std::string& fileName) {
        if (MainHost)
            MainHost->AddToFilePanel(fileName);
        else
            AddFile(fileName);
    };
    // Wraps a function as a slot without parameters, so signal arguments such as the checked state
    // or the clicked item are dropped. Slots that need an argument are written out below.
    auto guarded = [](auto f) { return [f] { RunReportingFailures(f); }; };
    connect(acFileOpen, &QAction::triggered, this, guarded([this] { OpenSelected(); }));
    connect(acFileExport, &QAction::triggered, this, guarded([this] { ExportList(); }));
    connect(acFileClear, &QAction::triggered, this, guarded([this] { ClearList(); }));
    connect(acFileCopy, &QAction::triggered, this, guarded([this] { CopyList(); }));
    // Qt has already flipped the check mark when this arrives, so the new state is taken from
    // toolbarShown_ and not from the action.
    connect(acToggleToolbar, &QAction::triggered, this, guarded([this] { SetToolbarVisible(!ToolbarVisible()); }));
    connect(lvFilePanel, &QTreeWidget::itemDoubleClicked, this, guarded([this] { OpenSelected(); }));
    connect(lvFilePanel, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    connect(lvFilePanel->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunReportingFailures([&] { ColumnClicked(column); }); });
    // The position is in the coordinates of the viewport, not of the widget with its header, so
    // the viewport does the mapping.
    connect(lvFilePanel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmFilePanel->popup(lvFilePanel->viewport()->mapToGlobal(p)); });
    // OnAddDropped is read at the time of the drop, so a handler assigned after construction is
    // the one that runs.
    lvFilePanel->OnFilesDropped = [this](const std::vector<std::string>& files) {
        for (const auto& file : files)
            OnAddDropped(file);
    };
    lvFilePanel->OnFilesDragEnter = [this] {
        if (OnFilesDragEnter)
            OnFilesDragEnter();
    };
    lvFilePanel->OnDeleteKey = [this] { RemoveSelected(); };
    lvFilePanel->OnMousePressed = [this] { UpdateActions(); };
    UpdateActions();
}

bool TfrFilePanel::Less(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const
{
    // Case-free on what the user reads; the exact bytes only break a last tie (X.txt, x.txt).
    const int name = QString::compare(a->text(0), b->text(0), Qt::CaseInsensitive);
    const int folder = QString::compare(a->text(1), b->text(1), Qt::CaseInsensitive);
    const bool byFolder = std::abs(sortKey_) == 2;
    // The other column breaks a tie: with key 2, two entries in the same folder are ordered by
    // name.
    int c = byFolder ? (folder != 0 ? folder : name) : (name != 0 ? name : folder);
    if (c == 0) {
        const std::string x = FullNameOf(a), y = FullNameOf(b);
        c = x < y ? -1 : x > y ? 1 : 0;
    }
    // Descending tests c > 0 rather than negating the ascending result, which would make an entry
    // less than itself and break std::sort. The tie-breakers are reversed too.
    return sortKey_ < 0 ? c > 0 : c < 0;
}

void TfrFilePanel::AddFile(const std::string& fileName)
{
    // The comparison is by exact bytes. An empty name is ignored without a message.
    if (fileName.empty() || names_.count(fileName))
        return;
    const std::string folder = FolderOf(fileName);
    const std::string name = BaseNameOf(fileName);
    auto* item = new QTreeWidgetItem;
    item->setText(0, FileNameToDisplay(name));
    item->setText(1, FileNameToDisplay(folder));
    item->setData(0, roleName, QByteArray::fromStdString(name));
    item->setData(0, roleFolder, QByteArray::fromStdString(folder));
    item->setIcon(0, StylePicture(QStyle::SP_FileIcon));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    // Binary search for its place keeps a long list cheap to fill.
    int lo = 0, hi = lvFilePanel->topLevelItemCount();
    // Finds the first row that is not less than the new one. With rows a, c, e and new d: mid 1
    // (c) moves lo to 2, mid 2 (e) moves hi to 2, and d goes in at 2.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (Less(lvFilePanel->topLevelItem(mid), item))
            lo = mid + 1;
        else
            hi = mid;
    }
    lvFilePanel->insertTopLevelItem(lo, item);
    names_.insert(fileName);
    UpdateActions();
}

std::vector<std::string> TfrFilePanel::FileList(bool selectedOnly) const
{
    std::vector<std::string> files;
    for (int i = 0; i < lvFilePanel->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvFilePanel->topLevelItem(i);
        if (!selectedOnly || item->isSelected())
            files.push_back(FullNameOf(item));
    }
    return files;
}

void TfrFilePanel::GetFileList(TStrings& list, bool selectedOnly) const
{
    list.BeginUpdate();
    list.Clear();
    for (const auto& file : FileList(selectedOnly))
        list.Add(file);
    list.EndUpdate();
}

int TfrFilePanel::Count() const { return lvFilePanel->topLevelItemCount(); }

void TfrFilePanel::SetSortKey(int key)
{
    // Key 0 would have no direction and keys beyond 2 no column. An unchanged key returns early
    // and spares the sort.
    if (key == sortKey_ || key == 0 || std::abs(key) > 2)
        return;
    sortKey_ = key;
    Resort();
}

void TfrFilePanel::ColumnClicked(int column)
{
    const int key = column == 1 ? 2 : 1;
    // From key 1, a click on column 0 gives -1 and another gives 1 again. A click on the other
    // column starts ascending: from -1, column 1 gives 2.
    SetSortKey(sortKey_ == key ? -key : key);
}

void TfrFilePanel::Resort()
{
    QList<QTreeWidgetItem*> items;
    // takeTopLevelItem hands the item over without deleting it; clear() would destroy the entries.
    // names_ stays as it is because the same items return.
    while (lvFilePanel->topLevelItemCount() > 0)
        items.push_back(lvFilePanel->takeTopLevelItem(0));
    std::sort(items.begin(), items.end(), [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return Less(a, b); });
    lvFilePanel->addTopLevelItems(items);
    lvFilePanel->header()->setSortIndicatorShown(true);
    // Turns the key back into a column: -2 marks column 1 as descending.
    lvFilePanel->header()->setSortIndicator(std::abs(sortKey_) - 1, sortKey_ < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TfrFilePanel::LoadSettings(const TIniFile& ini) { SetToolbarVisible(ReadSetting(ini, filepanel::Toolbar)); }

void TfrFilePanel::SaveSettings(TIniFile& ini) const { WriteSetting(ini, filepanel::Toolbar, ToolbarVisible()); }

void TfrFilePanel::SetToolbarVisible(bool value)
{
    // Kept in a field because isVisible() is also false while the frame itself is hidden, and
    // SaveSettings would then store the wrong state.
    toolbarShown_ = value;
    tbFilePanel->setVisible(value);
    acToggleToolbar->setChecked(value);
    UpdateActions();
}

bool TfrFilePanel::ToolbarVisible() const { return toolbarShown_; }

// Opening depends on the selection, the other commands on there being rows at all. Whatever
// changes either must end here.
void TfrFilePanel::UpdateActions()
{
    const bool any = Count() > 0;
    acFileOpen->setEnabled(!lvFilePanel->selectedItems().isEmpty());
    acFileExport->setEnabled(any);
    acFileClear->setEnabled(any);
    acFileCopy->setEnabled(any);
    acToggleToolbar->setChecked(toolbarShown_);
}

void TfrFilePanel::OpenSelected()
{
    if (!OnOpenFile)
        return;
    // FileList returns a copy, so a handler may change the shelf while the loop runs.
    for (const auto& file : FileList(true))
        OnOpenFile(file);
}

std::string TfrFilePanel::ListText() const
{
    std::string text;
    for (const auto& file : FileList(false))
        text += file + "\r\n";
    return text;
}

void TfrFilePanel::ExportList()
{
    // The count is tested first, so an empty list does not bring up the dialog. Cancelling it
    // writes nothing.
    if (Count() == 0 || !dExportFile->Execute())
        return;
    try {
        TAtomicFile file(dExportFile->FileName);
        file.Write(ListText());
        // Commit comes last, after the whole text is written. An EFileError from any of the three
        // steps ends in the message box; other exceptions pass to the caller.
        file.Commit();
    } catch (const EFileError& e) {
        ShowMessageBox(QString(), QString::fromStdString(e.Message()), mkError, TMessageBoxButtons{bnOk});
    }
}

void TfrFilePanel::CopyList()
{
    if (Count() == 0)
        return;
    auto* data = new QMimeData;
    // Only text is offered, not a file list, so pasting elsewhere inserts the names and does not
    // copy the files. The clipboard takes ownership of data.
    data->setText(FileNameToQString(ListText()));
    QApplication::clipboard()->setMimeData(data);
}

void TfrFilePanel::ClearList()
{
    lvFilePanel->clear();
    // Without this, AddFile would take the removed files for duplicates and refuse them.
    names_.clear();
    UpdateActions();
}

void TfrFilePanel::RemoveSelected()
{
    // selectedItems() returns its own list, so deleting inside the loop is possible.
    for (QTreeWidgetItem* item : lvFilePanel->selectedItems()) {
        // Must precede the delete, since the name is read from the item. The joined name has to
        // equal the bytes given to AddFile, or the entry stays in names_. Deleting the item also
        // takes its row out of the tree.
        names_.erase(FullNameOf(item));
        delete item;
    }
    UpdateActions();
}
