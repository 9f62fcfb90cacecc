// The file browser frame and its tab: tree, list and path bar wired together, the filter, the
// view styles and the file commands.
#include "app/panels/vy_fman.h"
#include "app/vy_class.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "editor/TxEditHighlighter.h"
#include "platform/PathNames.h"
#include "platform/RegularFile.h"
#include "platform/ClipboardFormats.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include "platform/Pictures.h"
#include "components/ShellViews.h"
#include "platform/Strings.h"
#include "shared/dcOutPanel.h"
#include "shared/kl_forms.h"
#include "shared/kl_ini.h"
#include "shared/kl_msgbx.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <sys/stat.h>

using namespace vy_settings;

namespace {



// The view styles in the order of [Options] FileManagerViewStyle, with the image each gives the
// "Ansicht" submenu.
struct TViewStyleEntry {
    // The style handed to the list view when this entry is chosen.
    TShellViewStyle style;
    QStyle::StandardPixmap image;
};
// The position is the style number, 0 to 3, that the setting holds and SetViewStyle takes. The
// view actions in the constructor and the action list in SetViewStyle follow the same order, so a
// change here has to be made there too.
constexpr TViewStyleEntry kViewStyles[] = {
    {vsReport, QStyle::SP_FileDialogDetailedView},
    {vsList, QStyle::SP_FileDialogListView},
    {vsIcon, QStyle::SP_FileDialogContentsView},
    {vsThumbnail, QStyle::SP_DesktopIcon},
};

// A copy that takes longer than this shows its progress dialog.
constexpr int kProgressDelayMs = 400;

} // namespace

// Looks for the extension as one whole mask, ignoring case. The added semicolons give the first
// and last mask the same borders as the others: for the extension ".pas" and the masks
// "*.pas;*.dpr" it searches ";*.PAS;" in ";*.PAS;*.DPR;". Without them ".c" would also be found in
// "*.cpp". Masks are compared as text and not expanded as patterns.
bool FileShownByMasks(const std::string& fileName, const std::string& masks)
{
    const std::string ext = ExtensionOf(fileName);
    return (";" + AnsiUpperCase(masks) + ";").find(";*" + AnsiUpperCase(ext) + ";") != std::string::npos;
}

// Any result without a case of its own, Cancel among them, counts as cancelling, so nothing is
// replaced without a clear yes.
TConflictAnswer ConflictAnswerOf(int modalResult)
{
    switch (modalResult) {
    case mrYes:
        return caReplace;
    case mrNo:
        return caSkip;
    case mrYesToAll:
        return caReplaceAll;
    case mrNoToAll:
        return caSkipAll;
    default:
        return caCancel;
    }
}

// Copies or moves the files into the folder and asks through the operation's callbacks when a
// target exists. The callbacks capture the local variables by reference, which holds because
// Execute runs and ends inside this function. The result tells whether the operation ran to its
// end; errors are kept apart from it and shown in one box.
bool PasteFileList(const std::vector<std::string>& files, bool cut, const std::string& folder, QWidget* parent)
{
    TFileOperation operation(cut ? fokMove : fokCopy, files, folder);
    // Stays null until OnProgress first needs the dialog; the questions and the cleanup rely on
    // that.
    QProgressDialog* progress = nullptr;
    QElapsedTimer clock;
    clock.start();
    // The progress dialog gives way to a question, and its delay starts again after it.
    auto ask = [&](const QString& headline, const QString& text, TMessageBoxButton defaultButton) {
        if (progress)
            progress->hide();
        auto box = CreateMessageBox(headline, text, mmMessage, mkConfirmation,
                                    TMessageBoxButtons{bnYes, bnNo, bnYesToAll, bnNoToAll, bnCancel}, 0);
        box->SetDefaultButton(defaultButton);
        const int answer = KvShowModal(*box);
        if (progress)
            progress->show();
        clock.restart();
        return ConflictAnswerOf(answer);
    };
    operation.OnConflict = [&](const std::string&, const std::string& target) {
        return ask(QStringLiteral("Datei existiert bereits"),
                   QStringLiteral("Die Datei \"%1\" existiert bereits. Wollen Sie sie ersetzen?")
                       .arg(FileNameToQString(target)),
                   bnYes);
    };
    // A merge puts the pasted files where whoever can read that folder reads them: "Nein" first.
    operation.OnFolderConflict = [&](const std::string& source, const std::string& target) {
        return ask(QStringLiteral("Ordner existiert bereits"),
                   QStringLiteral("Der Ordner \"%1\" existiert bereits. Wollen Sie den Inhalt von \"%2\" mit ihm "
                                  "zusammenführen? Dateien, die es in beiden gibt, werden einzeln erfragt.")
                       .arg(FileNameToQString(target), FileNameToQString(source)),
                   bnNo);
    };
    operation.OnProgress = [&](const std::string& source, int64_t done, int64_t total) {
        // Small pastes end before anyone could read a dialog.
        if (!progress && clock.elapsed() < kProgressDelayMs)
            return true;
        if (!progress) {
            progress = new QProgressDialog(parent);
            progress->setWindowTitle(cut ? QStringLiteral("Verschieben") : QStringLiteral("Kopieren"));
            progress->setCancelButtonText(QStringLiteral("Abbrechen"));
            // processEvents below lets user input through while the files are being copied. The
            // modal dialog keeps that input away from the other windows.
            progress->setWindowModality(Qt::ApplicationModal);
            // The delay is measured by clock, so the dialog must not add one of its own.
            progress->setMinimumDuration(0);
            // Otherwise reaching the maximum of 1000 would reset and hide the dialog while the
            // operation may still be going on.
            progress->setAutoReset(false);
            progress->setAutoClose(false);
            progress->setRange(0, 1000);
            progress->show();
        }
        progress->setLabelText(FileNameToQString(source));
        // Scaled to thousandths because the counts are 64 bits wide and the dialog takes an int:
        // 512 of 2048 gives 250. A total of 0 shows 0 instead of dividing by it.
        progress->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
        QApplication::processEvents();
        // False tells the operation that the user has cancelled.
        return !progress->wasCanceled();
    };
    const bool finished = operation.Execute();
    // Removed before the error box opens; deleting a null pointer does nothing.
    delete progress;
    // After a cancelled or partly failed move the list stays on the clipboard, as some files may
    // still be at their old place.
    if (cut && finished && operation.Errors().empty())
        QApplication::clipboard()->clear(); // the files are no longer where it says
    if (!operation.Errors().empty()) {
        QStringList lines;
        for (const QString& e : operation.Errors())
            lines << e;
        ShowMessageBox(QString(), lines.join('\n'), mkError, TMessageBoxButtons{bnOk});
    }
    return finished;
}

// ---- the frame -------------------------------------------------------------------------------

TfrFileManager::TfrFileManager(QWidget* owner, TFileManagerTabSheet* tab) : QWidget(owner), tab_(tab)
{
    setObjectName("frFileManager");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tbFileManager = new QToolBar(QStringLiteral("Dateimanager"), this);
    tbFileManager->setObjectName("tbFileManager");
    tbFileManager->setFloatable(false);
    tbFileManager->setMovable(false);
    tbFileManager->setToolButtonStyle(Qt::ToolButtonIconOnly);
    KeepPicturesShowing(*tbFileManager);
    layout->addWidget(tbFileManager);
    spPath = new TShellPathBar(this);
    spPath->setObjectName("spPath");
    layout->addWidget(spPath);

    // Supplies spTree and spFiles, which the following lines fill with layouts and views.
    spFileManager = NewSplitPair(this, "spFileManager", spTree, "spTree", spFiles, "spFiles");
    layout->addWidget(spFileManager, 1);
    for (TDCSplitterPanel* p : {spTree, spFiles}) {
        auto* inner = new QVBoxLayout(p);
        inner->setContentsMargins(0, 0, 0, 0);
    }
    // The final width is not known yet; eventFilter sizes the tree at a later resize.
    spFileManager->installEventFilter(this);
    vetTreeView = new TShellTreeView(spTree);
    vetTreeView->setObjectName("vetTreeView");
    spTree->layout()->addWidget(vetTreeView);
    velListView = new TShellListView(spFiles);
    velListView->setObjectName("velListView");
    velListView->SetShowHidden(true);
    // A double click is answered by ListMouseDown until ApplySettings reads the user's choice.
    velListView->SetDblClickMode(dmApplication);
    spFiles->layout()->addWidget(velListView);

    // Builds one command. Its work runs inside RunReportingFailures, because an exception must not
    // leave a slot called by Qt.
    auto action = [this](const char* name, const char* caption, const char* hint, QStyle::StandardPixmap icon,
                         std::function<void()> run) {
        auto* a = new QAction(StylePicture(icon), QString::fromUtf8(caption), this);
        a->setObjectName(name);
        a->setToolTip(QString::fromUtf8(hint));
        a->setStatusTip(a->toolTip());
        connect(a, &QAction::triggered, this, [run] { RunReportingFailures(run); });
        return a;
    };
    // A checkable action has already switched its state when triggered arrives, so isChecked gives
    // the wanted visibility.
    acFileManagerDisplayTree = action("acFileManagerDisplayTree", "Ordner", "Blendet die Verzeichnisstruktur ein bzw. aus",
                                      QStyle::SP_DirIcon, [this] { SetTreeVisible(acFileManagerDisplayTree->isChecked()); });
    acFileManagerDisplayTree->setCheckable(true);
    acFileManagerDisplayTree->setChecked(true);
    acFileManagerRefresh = action("acFileManagerRefresh", "Aktualisieren", "Aktualisiert die Datei- und Verzeichnisliste",
                                  QStyle::SP_BrowserReload, [this] { Refresh(); });
    acFileManagerViewDetail = action("acFileManagerViewDetail", "&Details", "", kViewStyles[0].image, [this] { SetViewStyle(0); });
    acFileManagerViewList = action("acFileManagerViewList", "&Liste", "", kViewStyles[1].image, [this] { SetViewStyle(1); });
    acFileManagerViewIcon = action("acFileManagerViewIcon", "&Symbole", "", kViewStyles[2].image, [this] { SetViewStyle(2); });
    acFileManagerViewImage = action("acFileManagerViewImage", "&Miniaturansicht", "", kViewStyles[3].image,
                                    [this] { SetViewStyle(3); });
    acFileManagerOpenFile = action("acFileManagerOpenFile", "Öffnen", "Öffnet die markierte Datei im Editor",
                                   QStyle::SP_DialogOpenButton, [this] { OpenSelected(); });
    acFileManagerAddToPanel = action("acFileManagerAddToPanel", "Ablage", "Fügt die markierten Dateien zur Dateiablage hinzu",
                                     QStyle::SP_FileDialogNewFolder, [this] { AddSelectedToPanel(); });
    acFileManagerCopy = action("acFileManagerCopy", "Kopieren", "Kopiert die markierten Dateien", QStyle::SP_FileLinkIcon,
                               [this] { CopyFiles(false); });
    acFileManagerCopyToClipboard =
        action("acFileManagerCopyToClipboard", "Ausgewählte Dateinamen kopieren",
               "Kopiert die markierten Dateinamen in die Zwischenablage", QStyle::SP_FileIcon, [this] { CopyNamesToClipboard(true); });
    acFileManagerCopyFilenameToClipboard =
        action("acFileManagerCopyFilenameToClipboard", "Ausgewählte Dateinamen ohne Pfadangabe kopieren",
               "Kopiert die markierten Dateinamen ohne Pfadangabe in die Zwischenablage", QStyle::SP_FileIcon,
               [this] { CopyNamesToClipboard(false); });
    acFileManagerCut = action("acFileManagerCut", "Ausschneiden", "Schneidet die markierten Dateien in die Zwischenablage aus",
                              QStyle::SP_DialogDiscardButton, [this] { CopyFiles(true); });
    acFileManagerPaste = action("acFileManagerPaste", "Einfügen",
                                "Fügt kopierte und ausgeschnittene Dateien in das aktuelle Verzeichnis ein",
                                QStyle::SP_DialogApplyButton, [this] { PasteFiles(); });
    // The four are not in an action group; SetViewStyle keeps exactly one of them checked.
    for (QAction* a : {acFileManagerViewDetail, acFileManagerViewList, acFileManagerViewIcon, acFileManagerViewImage})
        a->setCheckable(true);

    tbFileManager->addAction(acFileManagerDisplayTree);
    tbFileManager->addAction(acFileManagerRefresh);
    siView = new QMenu(QStringLiteral("Ansicht"), this);
    siView->setObjectName("siView");
    siView->setToolTip(QStringLiteral("Ansichtstyp des Datei-Browsers auswählen"));
    siView->addActions({acFileManagerViewDetail, acFileManagerViewList, acFileManagerViewIcon, acFileManagerViewImage});
    btView = new QToolButton(tbFileManager);
    btView->setText(siView->title());
    btView->setToolTip(siView->toolTip());
    btView->setMenu(siView);
    btView->setPopupMode(QToolButton::InstantPopup);
    btView->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbFileManager->addWidget(btView);
    cbFileManagerFilters = new QComboBox(tbFileManager);
    cbFileManagerFilters->setObjectName("cbFileManagerFilters");
    cbFileManagerFilters->setFixedWidth(256);
    tbFileManager->addWidget(cbFileManagerFilters);
    tbFileManager->addSeparator();
    tbFileManager->addActions({acFileManagerOpenFile, acFileManagerAddToPanel});
    auto* copyMenu = new QMenu(this);
    copyMenu->addActions({acFileManagerCopyToClipboard, acFileManagerCopyFilenameToClipboard});
    // The button itself copies the files, while its arrow opens the two commands that copy names.
    acFileManagerCopy->setMenu(copyMenu);
    tbFileManager->addAction(acFileManagerCopy);
    if (auto* button = qobject_cast<QToolButton*>(tbFileManager->widgetForAction(acFileManagerCopy)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    tbFileManager->addActions({acFileManagerCut, acFileManagerPaste});
    for (QAction* a : {acFileManagerDisplayTree, acFileManagerAddToPanel})
        if (auto* button = qobject_cast<QToolButton*>(tbFileManager->widgetForAction(a)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // Without the edit module the filter box stays empty and the list shows all files.
    if (dmEditModule) {
        TStringList filters;
        dmEditModule->GetFilterNames(filters);
        // Each entry carries the display index by which FilterMasks finds the highlighter again.
        for (int i = 0; i < filters.Count(); ++i)
            cbFileManagerFilters->addItem(AnsiToQString(filters[i]), ObjectDisplayIndex(filters.GetObject(i)));
    }
    // Entry 0 means no filter, see FilterMasks; -1 is Qt's index for no selection.
    cbFileManagerFilters->setCurrentIndex(cbFileManagerFilters->count() > 0 ? 0 : -1);
    if (MainHost && MainHost->Favourites()) {
        TStringList folders;
        GetFavFolderPaths(MainHost->Favourites()->Folders(), folders);
        std::vector<std::string> favourites;
        for (int i = 0; i < folders.Count(); ++i)
            favourites.push_back(folders[i]);
        spPath->SetFavorites(favourites);
    }

    // MainHost is tested at each call and not just once here, so the handler does not depend on
    // the host existing when the frame is built.
    OnOpenFile = [](const std::string& fileName, bool hex) {
        if (MainHost)
            MainHost->OpenFile(fileName, hex);
    };
    OnAddToPanel = [](const std::string& fileName) {
        if (MainHost)
            MainHost->AddToFilePanel(fileName);
    };
    // From here on tree, path bar and list are tied together. The tree leads: a change in the path
    // bar goes to the tree, and TreeChanged passes the folder on to the bar and the list.
    velListView->OnEnumFolder = [this](bool isFolder, const std::string& fileName) { return ListShows(isFolder, fileName); };
    velListView->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int, int) {
        if (button == mbLeft)
            ListMouseDown(shift);
    };
    velListView->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) { ListKeyDown(key); };
    vetTreeView->OnChange = [this](TObject*) { TreeChanged(); };
    spPath->OnPathChange = [this](TObject*) { PathChanged(); };
    spPath->OnPartClick = [this](TObject*, const std::string& folder) { vetTreeView->BrowseTo(folder); };
    // Connected after the box has been filled, so that filling it does not refresh the list.
    connect(cbFileManagerFilters, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { RunReportingFailures([this] { velListView->Refresh(); }); });
    // Needs the actions, the menu and its button, so it comes last.
    SetViewStyle(0);
}

// The tree takes its width once the panel has one of its own.
bool TfrFileManager::eventFilter(QObject* watched, QEvent* event)
{
    // Works once, at the first resize beyond 90 pixels; later widths are left as they are. A frame
    // 300 wide gives the tree 100, one 900 wide the upper limit of 220.
    if (watched == spFileManager && event->type() == QEvent::Resize && !treeSized_ && spFileManager->width() > 90) {
        // Set before SetWidth, so a resize that follows from it does not size the tree again.
        treeSized_ = true;
        spTree->SetWidth(std::min(220, spFileManager->width() / 3));
    }
    return QWidget::eventFilter(watched, event);
}

// An empty result means that every file is shown. That is the case for entry 0, for no selection,
// and for an entry without a highlighter or without masks.
std::string TfrFileManager::FilterMasks() const
{
    const int entry = cbFileManagerFilters->currentIndex();
    if (entry <= 0 || !dmEditModule)
        return std::string();
    const int display = cbFileManagerFilters->itemData(entry).toInt();
    const TTxCustomHighlighter* highlighter = display > 0 ? dmEditModule->Highlighters(display) : nullptr;
    if (!highlighter)
        return std::string();
    const std::string filter = highlighter->DefaultFilter();
    const size_t bar = filter.find('|');
    // The masks stand behind the bar: "Pascal (*.pas)|*.pas;*.dpr" gives "*.pas;*.dpr".
    return bar == std::string::npos ? std::string() : filter.substr(bar + 1);
}

// Asked by the list view for an entry while it reads a folder. The masks are worked out anew each
// time, so a refresh of the list is enough after the filter has changed.
bool TfrFileManager::ListShows(bool isFolder, const std::string& fileName) const
{
    if (isFolder)
        return false; // the tree shows them
    const std::string masks = FilterMasks();
    return masks.empty() || FileShownByMasks(fileName, masks);
}

// An index outside the box falls back to entry 0, the one without a filter. The filter is set
// before the folder, so the new folder is read with the right masks.
void TfrFileManager::BrowseTo(const std::string& folder, int filterIndex)
{
    const int entry = filterIndex >= 0 && filterIndex < cbFileManagerFilters->count() ? filterIndex : 0;
    cbFileManagerFilters->setCurrentIndex(cbFileManagerFilters->count() > 0 ? entry : -1);
    vetTreeView->BrowseTo(folder);
    // Called directly so that path bar and list follow even if the tree reports no change. A
    // repeated call does no harm, since TreeChanged compares the folders first.
    TreeChanged();
    ApplySettings();
}

void TfrFileManager::ApplySettings()
{
    const TkvIniFile* ini = MainHost ? MainHost->Settings() : nullptr;
    if (!ini)
        return;
    velListView->SetDblClickMode(ReadSetting(*ini, options::FileManagerDblClick) == 1 ? dmShellExecute : dmApplication);
    const int style = ReadSetting(*ini, options::FileManagerViewStyle);
    // Only a changed setting switches the view. A style picked from the menu therefore survives
    // the next call as long as the setting keeps its value.
    if (appliedViewSetting_ != style)
        SetViewStyle(style);
    appliedViewSetting_ = style;
}

std::string TfrFileManager::CurrentFolder() const { return vetTreeView->SelectedPath(); }

void TfrFileManager::SetViewStyle(int style)
{
    // A number outside the table, for instance from the settings, leaves the present view as it
    // is.
    if (style < 0 || style > 3)
        return;
    viewStyle_ = style;
    velListView->SetViewStyle(kViewStyles[style].style);
    const QList<QAction*> actions{acFileManagerViewDetail, acFileManagerViewList, acFileManagerViewIcon, acFileManagerViewImage};
    // Clicking the style already in use unchecks its action; this loop checks it again and clears
    // the other three.
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(i == style);
    siView->setIcon(StylePicture(kViewStyles[style].image));
    btView->setIcon(siView->icon());
}

// Brings the path bar and the list to the tree's folder. Setting the path can lead back through
// PathChanged to the tree, and the comparisons end that circle once all agree. A trailing slash
// does not count, so "/d/A" and "/d/A/" are the same folder.
void TfrFileManager::TreeChanged()
{
    const std::string folder = vetTreeView->SelectedPath();
    // With nothing selected in the tree, bar and list keep their folder.
    if (folder.empty())
        return;
    if (WithoutTrailingSlash(spPath->Path()) != WithoutTrailingSlash(folder))
        spPath->SetPath(folder);
    if (WithoutTrailingSlash(velListView->RootFolder()) != WithoutTrailingSlash(folder))
        velListView->BrowseTo(folder);
    // A hidden tab must not write its folder into the status display.
    if (tab_ && tab_->isVisible())
        tab_->UpdateStatus(uspFileName);
}

// Exact comparison: "/d/A" and "/d/a" are two folders here.
void TfrFileManager::PathChanged()
{
    const std::string path = spPath->Path();
    if (WithoutTrailingSlash(path) != WithoutTrailingSlash(vetTreeView->SelectedPath()))
        vetTreeView->BrowseTo(path);
}

std::vector<std::string> TfrFileManager::SelectedFiles() const { return velListView->SelectedPaths(); }

// Folders, and paths that no longer lead to a regular file, are passed over silently.
void TfrFileManager::OpenIfFile(const std::string& path, bool hex)
{
    if (IsRegularFile(path) && OnOpenFile)
        OnOpenFile(path, hex);
}

void TfrFileManager::ListMouseDown(TShiftState shift)
{
    // A double click arrives here as a mouse press with ssDouble; holding Shift opens the file in
    // the hex view. In the other mode nothing is done here, so the file is not opened in the
    // editor as well.
    if (shift.Contains(ssDouble) && velListView->DblClickMode() == dmApplication)
        OpenIfFile(velListView->SelectedPath(), shift.Contains(ssShift));
}

void TfrFileManager::ListKeyDown(uint16_t& key)
{
    if (key != VK_RETURN || velListView->DblClickMode() != dmApplication)
        return;
    OpenIfFile(velListView->SelectedPath(), false);
    // The key is passed by reference, and 0 marks it as used up. This happens even when the
    // selected entry was not a file that could be opened.
    key = 0;
}

void TfrFileManager::OpenSelected()
{
    // Runs over a list of its own, so a selection that changes while files are opened does not
    // disturb the loop.
    for (const auto& path : SelectedFiles())
        OpenIfFile(path, false);
}

void TfrFileManager::AddSelectedToPanel()
{
    if (!OnAddToPanel)
        return;
    for (const auto& path : SelectedFiles())
        if (IsRegularFile(path))
            OnAddToPanel(path);
}

void TfrFileManager::CopyNamesToClipboard(bool withPath)
{
    const std::vector<std::string> names = withPath ? velListView->SelectedPaths() : velListView->SelectedNames();
    // An empty selection leaves the clipboard's contents alone; CopyFiles does the same.
    if (names.empty())
        return;
    QString text;
    // Each name is followed by a line break, the last one too.
    for (const auto& name : names)
        text += FileNameToQString(name) + "\r\n";
    auto* data = new QMimeData;
    data->setText(text);
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// Only puts the list and the cut mark on the clipboard. With cut the files stay where they are
// until PasteFileList moves them.
void TfrFileManager::CopyFiles(bool cut)
{
    const std::vector<std::string> files = SelectedFiles();
    if (files.empty())
        return;
    auto* data = new QMimeData;
    SetFileList(*data, files, cut);
    QApplication::clipboard()->setMimeData(data);
}

void TfrFileManager::PasteFiles()
{
    bool cut = false;
    // A copy of the list, which stays valid when PasteFileList clears the clipboard after a move.
    const std::vector<std::string> files = FileListOf(QApplication::clipboard()->mimeData(), cut);
    const std::string folder = velListView->RootFolder();
    if (files.empty() || folder.empty())
        return;
    PasteFileList(files, cut, folder, this);
    // Done whatever the result, as a cancelled or failed paste may already have brought some
    // files.
    velListView->Refresh();
}

void TfrFileManager::Refresh()
{
    vetTreeView->Refresh();
    velListView->Refresh();
}

void TfrFileManager::SetTreeVisible(bool value)
{
    spTree->setVisible(value);
    // Keeps the button right when the call does not come from it. setChecked does not emit
    // triggered, so this does not run the action again.
    acFileManagerDisplayTree->setChecked(value);
}

// ---- the tab ---------------------------------------------------------------------------------

TFileManagerTabSheet::TFileManagerTabSheet(QWidget* owner) : TkvTabSheet(owner)
{
    SetKind(tkFileBrowser);
    SetCaption(QStringLiteral("Datei-Browser"));
    SetImageIndex(7);
    // The tab is passed twice: as the parent widget and as the tab whose status TreeChanged
    // updates.
    frame_ = new TfrFileManager(this, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
}

void TFileManagerTabSheet::BrowseTo(const std::string& folder, int filterIndex) { frame_->BrowseTo(folder, filterIndex); }

std::string TFileManagerTabSheet::CurrentFolder() const { return frame_->CurrentFolder(); }

// Only a request for everything or for the file name fills panel 3 with the current folder.
// TreeChanged asks for the latter whenever the folder changes in a visible tab.
void TFileManagerTabSheet::UpdateStatus(int part)
{
    ClearPanels(part, 3);
    if ((part == uspAll || part == uspFileName) && frame_)
        SetPanel(3, FileNameToQString(frame_->CurrentFolder()));
    FinishStatus(part);
}
