// The main window: its components, menus, toolbars, panels, the key dispatch, start-up and shut-down.
#include "app/window/vy_main.h"
#include "app/script/vy_scred.h"
#include "app/vy_class.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "app/documents/vy_tabs.h"
#include "app/panels/vy_panels.h"
#include "editor/TxMacroRecorder.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include "platform/FileTrust.h"
#include "platform/Pictures.h"
#include "platform/Themes.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_about.h"
#include "shared/kl_fodlg.h"
#include "shared/kl_ini.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vy_settings;

// ReceiveNames in the program entry tests this pointer: while it is null, handed-over names wait
// in a list, afterwards they go straight to OpenParams. The constructor sets it before building
// anything, and the destructor clears it again.
TwTessivoMain* wTessivoMain = nullptr;

// ---- construction ----------------------------------------------------------------------

namespace {

// The page belongs to the tab widget. The layout made here is the one later code reaches through
// page->layout(), so NewPageToolbar and CreatePanels can append widgets without a pointer to it.
// Widgets stack from top to bottom in the order they are added.
QWidget* NewPage(QTabWidget* owner, const char* name, const QString& caption)
{
    auto* page = new QWidget(owner);
    page->setObjectName(name);
    new QVBoxLayout(page);
    page->layout()->setContentsMargins(0, 0, 0, 0);
    owner->addTab(page, caption);
    return page;
}

// page is a reference to one of the window's pointer members, so NewPanelDock stores the page it
// makes directly in that member. After the call the members named in the list are ready for use.
struct TPanelPage {
    QWidget*& page;
    const char* name;
    const char* caption;
};

// A docked panel holding a page control with the given pages, placed in area at its start size.
QDockWidget* NewPanelDock(QMainWindow* window, const char* title, const char* name, QTabWidget*& pages,
                          const char* pagesName, std::initializer_list<TPanelPage> list, Qt::DockWidgetArea area,
                          int size, bool pictureTabs)
{
    auto* dock = new QDockWidget(QString::fromUtf8(title), window);
    dock->setObjectName(name);
    pages = pictureTabs ? new TPictureTabWidget(dock) : new QTabWidget(dock);
    pages->setObjectName(pagesName);
    for (const TPanelPage& p : list)
        p.page = NewPage(pages, p.name, QString::fromUtf8(p.caption));
    dock->setWidget(pages);
    window->addDockWidget(area, dock);
    // A dock at the left or right can be sized across, one at the top or bottom in height, so size
    // means a different dimension by area: 185 for the file manager on the left is a width, 127
    // for the multipanel at the bottom is a height.
    const bool across = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    window->resizeDocks({dock}, {size}, across ? Qt::Horizontal : Qt::Vertical);
    return dock;
}

// The bar's parent is the page and not the main window. ReadToolbarLayouts and WriteToolbarLayouts
// tell page bars from the window's own bars by this parent, so a page bar gets its visibility
// restored but is never moved to another dock.
QToolBar* NewPageToolbar(QWidget* page, const char* name, const QString& title)
{
    auto* bar = new QToolBar(title, page);
    bar->setObjectName(name);
    bar->setMovable(false);
    bar->setFloatable(false);
    KeepPicturesShowing(*bar);
    page->layout()->addWidget(bar);
    return bar;
}

// The position in this table is the image number passed to TabImage and the slot in ilDocTypes.
// Entry 0 is the text tab's image and entry 2 the close glyph, so entries must not be reordered
// without changing those uses.
const QStyle::StandardPixmap kTabImages[] = {
    QStyle::SP_FileIcon,          QStyle::SP_DriveHDIcon,  QStyle::SP_TitleBarCloseButton, QStyle::SP_FileDialogContentsView,
    QStyle::SP_FileDialogListView, QStyle::SP_BrowserReload, QStyle::SP_FileIcon,           QStyle::SP_DirIcon};

// Gives each entry a one-key mnemonic: index 0 becomes "1", 8 becomes "9", 9 becomes "A" and 34
// becomes "Z". The file name is appended after arg() has run, so a "%1" inside a name is left as
// it is.
QString MRUCaption(int index, const std::string& fileName)
{
    const QChar number = index < 9 ? QChar('1' + index) : QChar('A' + index - 9);
    return QString("&%1 ").arg(number) + FileNameToMenuText(fileName);
}

} // namespace

// The order of the calls matters. Menus and toolbars are filled with the actions, toolbars also
// need biScript and miToolbars from CreateMenus, and FormCreate comes last because it loads
// settings into widgets that must all exist by then. The global pointers are set first, so code
// called during construction can already reach the window.
TwTessivoMain::TwTessivoMain(QWidget* parent) : QMainWindow(parent)
{
    wTessivoMain = this;
    MainHost = this;
    setObjectName("TwTessivoMain");
    setWindowTitle("tessivo");
    resize(900, 640);
    smRecorder = new TTxMacroRecorder(this);
    dOpen = new TkvOpenDialog(this);
    dOpen->Options.Include(ofAllowMultiSelect);
    dOpen->Options.Include(ofPathMustExist);
    dOpen->Options.Include(ofFileMustExist);
    dSave = new TkvSaveDialog(this);
    dSave->Options.Include(ofOverwritePrompt);
    dImportFile = new TkvOpenDialog(this);
    dExportFile = new TkvSaveDialog(this);
    dExportFile->Options.Include(ofOverwritePrompt);
    // The settings and the theme come first: the widgets are then made in the theme's style and
    // palette, where a theme applied afterwards polished every widget and bar picture again.
    fSettings = TkvIniFile::CreateBySetting(secSettings, settings::Userspecific.ident, settings::Userspecific.def);
    // The editor's page control does not exist yet at this call, which is why the member
    // ApplyTheme tests pcEditor before repainting it.
    ApplyTheme(ReadSetting(*fSettings, options::Theme));
    CreateActions();
    CreatePanels();
    CreateMenus();
    CreateToolbars();
    ConnectHandlers();
    CreateProjectPages();
    ConnectProjectCommands();
    CreatePanelPages();
    ConnectPanelCommands();
    CreateFilePages();
    CreateCharmapAndCalendar();
    // Installed on the application, so events of every widget pass through eventFilter, not just
    // those of this window. From here on the filter needs mbMain, sbStatus and acEditGoto, which
    // the calls above have made.
    qApp->installEventFilter(this);
    FormCreate();
}

// Takes the window down in the reverse sense of its construction: events stop first, then the
// settings are saved while the widgets they are read from still exist, then callbacks are cut, the
// tabs freed and the global pointers cleared.
TwTessivoMain::~TwTessivoMain()
{
    qApp->removeEventFilter(this);
    // FormDestroy sets fDestroyed itself, so the settings are saved once even when it ran before
    // the destructor.
    if (!fDestroyed)
        FormDestroy();
    // Nothing may call back into this window while its parts go.
    pcEditor->OnChange = nullptr;
    pcEditor->OnDrawTab = nullptr;
    pcEditor->OnMouseDown = nullptr;
    // The docks are child widgets, destroyed by the base class after this body has ended. A signal
    // they send while being hidden or deleted would otherwise run handlers on a window whose own
    // members are already gone.
    dpFileManager->disconnect(this);
    dpMessages->disconnect(this);
    {
        // Removing the strip's current tab or one before it lays the strip out again.
        pcEditor->SetActivePageIndex(0);
        TjxTBXPageUpdate update(pcEditor);
        // Pages go from the last to the first. With page 0 active, each page but the final one
        // lies behind the current page, so removing it does not touch the strip's current tab.
        while (pcEditor->PageCount() > 0)
            pcEditor->FreePage(pcEditor->Pages(pcEditor->PageCount() - 1));
    }
    if (wTessivoMain == this)
        wTessivoMain = nullptr;
    if (MainHost == this)
        MainHost = nullptr;
    // RunApplication destroys the window before the module, so the module outlives the settings
    // object owned here and must let go of it now.
    if (dmEditModule)
        dmEditModule->SetSettings(nullptr);
}

// TSVO_ACTIONS applies the macro once per action: the member of that name is assigned, the same
// name becomes the action's string name, and the action joins fActions. That string is what
// ActionByName and the bookmark menus compare, and the order of the list decides which action wins
// when two share a key.
void TwTessivoMain::CreateActions()
{
#define TSVO_CREATE_ACTION(name, category, caption, key, hint, tag)        \
    name = new TAction(this, #name, category, caption, key, hint, tag); \
    fActions.push_back(name);
    TSVO_ACTIONS(TSVO_CREATE_ACTION)
#undef TSVO_CREATE_ACTION
    acHelpHomepage->setText(QString("&") + KelvraWebHost + "-Homepage...");
    acHelpHomepage->setIconText(QString(KelvraWebHost) + "-Homepage");
    for (TAction* a : {acViewFileManager, acViewMultiPanel, acViewHex, acViewWordwrap, acFormatOem,
                       acEditSelectionNormal, acEditSelectionColumn, acFormatDos, acFormatUnix, acFormatMac})
        a->setCheckable(true);
}

// The order in which pages join nbMain is a rule for the rest of the class: index 0 is the editor
// page and index 1 the preview. ApplyMainPageLayout, WriteToolbarLayouts and FormCloseQuery test
// these numbers.
void TwTessivoMain::CreatePanels()
{
    nbMain = new QStackedWidget(this);
    nbMain->setObjectName("nbMain");
    tsEditorPage = new QWidget(nbMain);
    tsEditorPage->setObjectName("Editor");
    auto* editorLayout = new QVBoxLayout(tsEditorPage);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    pcEditor = new TjxTBXPageControl(tsEditorPage);
    pcEditor->setObjectName("pcEditor");
    pcEditor->setAcceptDrops(true);
    // The text tab's image and the close glyph size every tab; the others come with the first
    // tab that shows them (TabImage).
    ilDocTypes.resize(std::size(kTabImages));
    // The list already has its full size here, because the page control receives its address
    // below. Later calls of TabImage assign to existing slots and do not resize it, so references
    // to its pictures stay valid.
    TabImage(0);
    TabImage(2);
    pcEditor->SetImages(&ilDocTypes);
    // The close glyph stands right of the caption.
    pcEditor->SetTabExtraWidth(ilDocTypes[2].width() + 4);
    editorLayout->addWidget(pcEditor);
    nbMain->addWidget(tsEditorPage);
    tsPreviewPage = new QWidget(nbMain);
    tsPreviewPage->setObjectName("Vorschau");
    new QVBoxLayout(tsPreviewPage);
    tsPreviewPage->layout()->setContentsMargins(0, 0, 0, 0);
    nbMain->addWidget(tsPreviewPage);
    setCentralWidget(nbMain);

    sbStatus = new TkvStatusBar(this);
    sbStatus->setObjectName("sbStatus");
    setStatusBar(sbStatus);

    // The page pointers in the list are filled during this call, so the toolbars below can be put
    // into their pages right after it. The last argument chooses TPictureTabWidget here; the
    // multipanel passes false and gets a plain QTabWidget.
    dpFileManager = NewPanelDock(this, "Datei-Manager", "dpFileManager", pcFileManager, "pcFileManager",
                                 {{tsFileManager, "tsFileManager", "Dateimanager"},
                                  {tsFavFolders, "tsFavFolders", "Verzeichnisfavoriten"},
                                  {tsFavFiles, "tsFavFiles", "Dateifavoriten"},
                                  {tsFavTools, "tsFavTools", "Tools"},
                                  {tsProject, "tsProject", "Projekt"},
                                  {tsClipboard, "tsClipboard", "Zwischenablage"}},
                                 Qt::LeftDockWidgetArea, 185, true);
    tbFileManager = NewPageToolbar(tsFileManager, "tbFileManager", "Dateimanager");
    cbFileManagerFilters = new QComboBox(tbFileManager);
    cbFileManagerFilters->setObjectName("cbFileManagerFilters");
    cbFileManagerFilters->setMinimumWidth(128);
    tbFileManager->addWidget(cbFileManagerFilters);
    tbFavFolders = NewPageToolbar(tsFavFolders, "tbFavFolders", "Verzeichnisfavoriten");
    tbFavFiles = NewPageToolbar(tsFavFiles, "tbFavFiles", "Dateifavoriten");
    tbFavTools = NewPageToolbar(tsFavTools, "tbFavTools", "Tools");
    tbProject = NewPageToolbar(tsProject, "tbProject", "Projekt");
    tbClipboard = NewPageToolbar(tsClipboard, "tbClipboard", "Zwischenablage");

    dpMessages = NewPanelDock(this, "Multipanel", "dpMessages", pcMessages, "pcMessages",
                              {{tsMessagesOutput, "tsMessagesOutput", "Mitteilungen"},
                               {tsMessagesSearch, "tsMessagesSearch", "Suche"},
                               {tsFilePanel, "tsFilePanel", "Dateiablage"},
                               {tsMessagesCharMap, "tsMessagesCharMap", "Zeichentabelle"},
                               {tsCalendar, "tsCalendar", "Kalender"},
                               {tsScriptEditor, "tsScriptEditor", "Skript-Editor"}},
                              Qt::BottomDockWidgetArea, 127, false);
    tbSearch = NewPageToolbar(tsMessagesSearch, "tbSearch", "Suche");
    lbMessages = new QListWidget(tsMessagesOutput);
    lbMessages->setObjectName("lbMessages");
    tsMessagesOutput->layout()->addWidget(lbMessages);
}

// Makes a picture on first use and keeps it: a null pixmap marks a slot not filled yet. index must
// lie within kTabImages, since neither array access is checked. The result refers to the slot
// itself.
const QPixmap& TwTessivoMain::TabImage(int index)
{
    QPixmap& image = ilDocTypes[size_t(index)];
    if (image.isNull())
        image = StylePicture(kTabImages[index]).pixmap(16, 16);
    return image;
}

void TwTessivoMain::CreateMenus()
{
    tbMenuBar = new QToolBar("Menü", this);
    tbMenuBar->setObjectName("tbMenuBar");
    KeepPicturesShowing(*tbMenuBar);
    // The menu bar sits inside a toolbar, so it can be docked, stored and hidden like the other
    // bars; ApplyMainPageLayout hides tbMenuBar during the preview. Turning the native menu bar
    // off keeps it there on desktops that would move it into a global one.
    mbMain = new QMenuBar(tbMenuBar);
    mbMain->setNativeMenuBar(false);
    tbMenuBar->addWidget(mbMain);
    addToolBar(Qt::TopToolBarArea, tbMenuBar);
    addToolBarBreak(Qt::TopToolBarArea);

    QMenu* m = mbMain->addMenu("&Datei");
    m->addActions({acFileNew, acFileNewHex, acFileOpen});
    // Left empty here. UpdateMRUMenus fills it each time it is about to open, so changes of the
    // recent list need no menu update of their own.
    miMRU = m->addMenu("Neu ö&ffnen");
    m->addActions({acFileOpenFromUrl, acFileSave, acFileSaveAs, acFileClose, acFileReload});
    m->addSeparator();
    m->addActions({acFileSaveAll, acFileCloseAll});
    m->addSeparator();
    m->addActions({acFileFindFiles, acFileDiff, acFileNewFileManager});
    m->addSeparator();
    m->addActions({acFilePrint, acFilePrintPreview, acFilePageSetup, acFilePrintSettings});
    m->addSeparator();
    QMenu* exportMenu = m->addMenu("Ex&portieren");
    exportMenu->addActions({acFileSendAsAttachment, acFileSendAsText});
    exportMenu->addSeparator();
    exportMenu->addActions({acFileExportAsHTML, acFileExportAsRTF});
    m->addSeparator();
    m->addAction(acTerminate);

    // Each call builds a separate submenu, but the entries are the same action objects. Enabling
    // or renaming an action therefore shows in the main menu, the editor's context menu and the
    // toolbar alike.
    auto addCopyMenu = [this](QMenu* into) {
        QMenu* copy = into->addMenu("Erwe&itertes Kopieren");
        copy->addActions({acEditCopyAsHTML, acEditCopyAsRTF});
        copy->addSeparator();
        copy->addActions({acEditCopyAsHTMLText, acEditCopyAsRTFText});
        return copy;
    };
    m = mbMain->addMenu("&Bearbeiten");
    m->addActions({acEditUndo, acEditRedo});
    m->addSeparator();
    m->addActions({acEditCut, acEditCopy, acEditPaste});
    m->addSeparator();
    addCopyMenu(m);
    m->addMenu("In&halte einfügen")->addAction(acEditInsertGUID);
    m->addSeparator();
    m->addAction(acEditSelectAll);
    m->addMenu("A&uswahlmodus")->addActions({acEditSelectionNormal, acEditSelectionColumn});
    m->addSeparator();
    m->addAction(acEditSortLines);

    m = mbMain->addMenu("&Suchen");
    m->addActions({acEditFind, acEditReplace, acEditFindAgain, acEditFindBackwards});
    m->addSeparator();
    m->addActions({acEditFindWord, acEditFindWordBackwards});
    m->addSeparator();
    m->addAction(acEditGoto);
    m->addSeparator();
    QMenu* gotoBookmarks = m->addMenu("&Lesezeichen aktivieren");
    QMenu* setBookmarks = m->addMenu("Lesezeichen set&zen");
    // rfind with start position 0 can match only at the beginning, so it is a prefix test: a name
    // such as "acGotoBookmark3" gives 0 and goes into the first menu. New bookmark actions appear
    // here by their name alone. The two menus are reused in pmEditor below.
    for (TAction* a : fActions) {
        if (a->Name().rfind("acGotoBookmark", 0) == 0)
            gotoBookmarks->addAction(a);
        else if (a->Name().rfind("acSetBookmark", 0) == 0)
            setBookmarks->addAction(a);
    }

    m = mbMain->addMenu("&Ansicht");
    m->addAction(acViewFileManager);
    // An action that has a menu is shown as a submenu entry. setMenu does not take ownership, so
    // the menu gets m as its parent to be deleted with it.
    QMenu* sizes = new QMenu(m);
    sizes->addActions({acViewExpandFilemanager, acViewSetFilemanagerMinWidth, acViewSetFilemanagerMaxWidth,
                       acViewRestoreFilemanagerWidths});
    acViewFileManager->setMenu(sizes);
    m->addAction(acViewMultiPanel);
    sizes = new QMenu(m);
    sizes->addActions({acViewExpandMultipanel, acViewSetMultipanelMinHeight, acViewSetMultipanelMaxHeight,
                       acViewRestoreMultipanelHeights});
    acViewMultiPanel->setMenu(sizes);
    miToolbars = m->addMenu("&Symbolleisten");
    miThemes = m->addMenu("&Thema");
    m->addSeparator();
    m->addActions({acViewHex, acViewWordwrap});
    m->addSeparator();
    m->addActions({acViewSaveSession, acViewLoadSession});
    m->addSeparator();
    m->addAction(acViewRefresh);

    m = mbMain->addMenu("&Format");
    m->addAction(acFormatOem);
    m->addSeparator();
    m->addActions({acFormatDos, acFormatUnix, acFormatMac});
    m->addSeparator();
    m->addActions({acFormatIndent, acFormatUndent});
    m->addSeparator();
    QMenu* convert = m->addMenu("Kon&vertieren");
    convert->addActions({acFormatUppercase, acFormatLowercase});
    convert->addSeparator();
    convert->addActions({acFormatConvertToAnsi, acFormatConvertToOem, acFormatConvertToHTML,
                         acFormatConvertHTMLToAnsi});

    m = mbMain->addMenu("&Projekt");
    m->addActions({acProjectNew, acProjectOpen});
    miProjectMRU = m->addMenu("Projekt neu ö&ffnen");
    m->addActions({acProjectSave, acProjectSaveAs, acProjectClose, acProjectProperties, acProjectSyncFilemanager});

    m = mbMain->addMenu("&Tools");
    m->addAction(acToolsCompile);
    m->addSeparator();
    m->addAction(acToolsSelect);

    m = mbMain->addMenu("E&xtras");
    m->addActions({acMacroRecord, acMacroStop, acMacroPlay});
    m->addSeparator();
    const char* scriptCaptions[] = {"Skript &ausführen", "&Neues Skript beginnen", "Skript &öffnen",
                                    "Skript &speichern"};
    const char* scriptNames[] = {"biScriptExecute", "biScriptNew", "biScriptOpen", "biScriptSave"};
    // These four stand in until SetScriptActions brings the script editor's own actions, so the
    // menu and the macro toolbar have their entries in the right places from the start. The window
    // as parent is the mark by which SetScriptActions knows them and deletes them.
    for (int i = 0; i < 4; ++i) {
        biScript[i] = new QAction(QString::fromUtf8(scriptCaptions[i]), this);
        biScript[i]->setObjectName(scriptNames[i]);
        biScript[i]->setEnabled(false);
        m->addAction(biScript[i]);
    }
    m->addSeparator();
    m->addAction(acExtrasOptions);

    m = mbMain->addMenu("&Hilfe");
    m->addActions({acHelpHomepage, acHelpUpdateCheck, acHelpAbout});

    pmEditor = new QMenu(this);
    pmEditor->setObjectName("pmEditor");
    pmEditor->addActions({acEditCut, acEditCopy});
    addCopyMenu(pmEditor);
    pmEditor->addAction(acEditPaste);
    pmEditor->addSeparator();
    pmEditor->addAction(acFileClose);
    pmEditor->addSeparator();
    pmEditor->addActions({acEditSelectAll, acEditSelectionNormal, acEditSelectionColumn});
    pmEditor->addSeparator();
    pmEditor->addMenu("&Sonderfunktionen")
        ->addActions({acEditSortLines, acFormatUppercase, acFormatLowercase, acFormatIndent, acFormatUndent});
    pmEditor->addMenu(gotoBookmarks);
    pmEditor->addMenu(setBookmarks);

    // Either signal refreshes all four recent menus. Two of them, pmOpenMRU and pmProjectMRU, are
    // made later in CreateToolbars, so no recent menu may open before that has run.
    connect(miMRU, &QMenu::aboutToShow, this, [this] { UpdateMRUMenus(); });
    connect(miProjectMRU, &QMenu::aboutToShow, this, [this] { UpdateMRUMenus(); });
}

void TwTessivoMain::CreateToolbars()
{
    // Every bar made here opens the list of toolbars on a right click. Without the custom policy
    // the main window would show Qt's own popup of docks and bars instead.
    auto newBar = [this](const char* name, const QString& title) {
        auto* bar = new QToolBar(title, this);
        bar->setObjectName(name);
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(16, 16)); // the size of the pictures, so the bars fit the window
        KeepPicturesShowing(*bar);
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this,
                [this, bar](const QPoint& p) { miToolbars->popup(bar->mapToGlobal(p)); });
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };
    // addAction makes a tool button for the action, and widgetForAction finds it; the cast
    // protects against an action shown by another kind of widget. With MenuButtonPopup a click
    // runs the action and the arrow beside it opens the menu.
    auto withMenu = [](QToolBar* bar, QAction* action, QMenu* menu) {
        bar->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    };

    tbFileToolbar = newBar("tbFileToolbar", "Standard");
    tbFileToolbar->addAction(acFileNew);
    pmOpenMRU = new QMenu(this);
    withMenu(tbFileToolbar, acFileOpen, pmOpenMRU);
    auto* saveMenu = new QMenu(this);
    saveMenu->addActions({acFileSave, acFileSaveAs, acFileSaveAll, acFileExportAsHTML, acFileExportAsRTF});
    withMenu(tbFileToolbar, acFileSave, saveMenu);
    tbFileToolbar->addAction(acFileNewFileManager);
    tbFileToolbar->addSeparator();
    tbFileToolbar->addActions({acFilePrint, acFilePrintPreview});
    tbFileToolbar->addSeparator();
    tbFileToolbar->addAction(acEditCut);
    auto* copyMenu = new QMenu(this);
    copyMenu->addActions({acEditCopyAsHTML, acEditCopyAsRTF, acEditCopyAsHTMLText, acEditCopyAsRTFText});
    withMenu(tbFileToolbar, acEditCopy, copyMenu);
    tbFileToolbar->addAction(acEditPaste);
    tbFileToolbar->addSeparator();
    tbFileToolbar->addActions({acEditUndo, acEditRedo});
    tbFileToolbar->addSeparator();
    tbFileToolbar->addActions({acFormatOem, acViewHex, acViewWordwrap});

    tbHighlighterToolbar = newBar("tbHighlighterToolbar", "Syntaxhighlighter");
    cbHighlighters = new QComboBox(tbHighlighterToolbar);
    cbHighlighters->setObjectName("cbHighlighters");
    cbHighlighters->setMinimumWidth(150);
    tbHighlighterToolbar->addWidget(cbHighlighters);

    tbFindToolbar = newBar("tbFindToolbar", "Suchen & ersetzen");
    tbFindToolbar->addActions({acFileFindFiles, acEditFind, acEditReplace, acEditFindAgain});
    eiEditGoto = new QLineEdit(tbFindToolbar);
    eiEditGoto->setObjectName("eiEditGoto");
    eiEditGoto->setMaximumWidth(60);
    tbFindToolbar->addWidget(eiEditGoto);
    tbEditGoto = new QToolButton(tbFindToolbar);
    tbEditGoto->setObjectName("tbEditGoto");
    tbEditGoto->setText(acEditGoto->iconText());
    tbFindToolbar->addWidget(tbEditGoto);

    addToolBarBreak(Qt::TopToolBarArea);
    tbMacroToolbar = newBar("tbMacroToolbar", "Makrorecorder");
    tbMacroToolbar->addActions({acMacroRecord, acMacroStop, acMacroPlay});
    tbMacroToolbar->addSeparator();
    for (QAction* a : biScript)
        tbMacroToolbar->addAction(a);

    tbProjectToolbar = newBar("tbProjectToolbar", "Projekt");
    pmProjectMRU = new QMenu(this);
    withMenu(tbProjectToolbar, acProjectOpen, pmProjectMRU);
    tbProjectToolbar->addActions({acProjectProperties, acToolsCompile});

    addToolBarBreak(Qt::TopToolBarArea);
    tbPreviewBar = newBar("tbPreviewBar", "Druckvorschau");
    tbPreviewBar->addActions({acFileClose, acFilePrint});
    tbPreviewBar->addSeparator();
    const char* zoomCaptions[] = {"&Aktuelle Größe", "&Ganze Seite", "&Seitenbreite"};
    const char* zoomNames[] = {"biPreviewZoom100", "biPreviewZoomWholePage", "biPreviewZoomPageWidth"};
    for (int i = 0; i < 3; ++i) {
        biPreviewZoom[i] = new QAction(QString::fromUtf8(zoomCaptions[i]), this);
        biPreviewZoom[i]->setObjectName(zoomNames[i]);
        biPreviewZoom[i]->setEnabled(false);
        tbPreviewBar->addAction(biPreviewZoom[i]);
    }
    tbPreviewBar->addSeparator();
    tbPreviewBar->addActions({acPreviewFirstPage, acPreviewPrevPage, acPreviewNextPage, acPreviewLastPage});
    tbPreviewBar->hide();
    // Runs after the bars have received their actions. tbHighlighterToolbar is left out, as it
    // holds just the combo box.
    for (QToolBar* bar : {tbFileToolbar, tbFindToolbar, tbMacroToolbar, tbProjectToolbar, tbPreviewBar})
        GiveToolbarPictures(*bar);
    connect(pmOpenMRU, &QMenu::aboutToShow, this, [this] { UpdateMRUMenus(); });
    connect(pmProjectMRU, &QMenu::aboutToShow, this, [this] { UpdateMRUMenus(); });

    const std::pair<const char*, QToolBar*> toggles[] = {
        {"&Standard", tbFileToolbar},       {"S&uche", tbFindToolbar},
        {"Syntax&highlighting", tbHighlighterToolbar}, {"&Makrorecorder", tbMacroToolbar},
        {"&Projekt", tbProjectToolbar}};
    for (const auto& toggle : toggles) {
        QToolBar* bar = toggle.second;
        QAction* item = miToolbars->addAction(QString::fromUtf8(toggle.first));
        item->setCheckable(true);
        // triggered is sent when the user picks the entry, not by setChecked. The update of the
        // check mark on the next line therefore cannot switch a bar on or off.
        connect(item, &QAction::triggered, bar, [bar = bar](bool on) { bar->setVisible(on); });
        // The mark is read from the bar just before the menu opens, because bars are also shown
        // and hidden by the preview and by the stored layout, which do not touch these entries.
        connect(miToolbars, &QMenu::aboutToShow, item, [item, bar = bar] { item->setChecked(bar->isVisible()); });
    }
    for (const std::string& name : ThemeNames()) {
        QAction* item = miThemes->addAction(QString::fromStdString(name));
        // name is captured by value, since the loop variable is gone when the entry is chosen. The
        // theme is applied before it is stored, so a failed write is reported while the new look
        // stays for this run.
        connect(item, &QAction::triggered, this, [this, name] {
            ApplyTheme(name);
            RunReportingFailures([&] { WriteSetting(*fSettings, options::Theme, name); });
        });
    }
}

// Swaps the four script entries in every menu and toolbar that shows them, in the order execute,
// new, open, save used by CreateMenus. It can be called again: actions from an earlier call are
// replaced but not deleted, as they have another owner.
void TwTessivoMain::SetScriptActions(QAction* execute, QAction* newScript, QAction* open, QAction* save)
{
    const std::array<QAction*, 4> actions{execute, newScript, open, save};
    for (int i = 0; i < 4; ++i) {
        QAction* old = biScript[i];
        // associatedObjects returns a copy of the list, so widgets can gain and lose actions
        // inside the loop. The new action is inserted before the old one is removed; the other way
        // round its place would be lost and it would land at the end.
        for (QObject* o : old->associatedObjects())
            if (auto* w = qobject_cast<QWidget*>(o)) {
                w->insertAction(old, actions[i]);
                w->removeAction(old);
            }
        biScript[i] = actions[i];
        if (old->parent() == this)
            delete old;
    }
    // The replaced actions have new buttons on the macro toolbar, so the pictures given in
    // CreateToolbars have to be given again.
    GiveToolbarPictures(*tbMacroToolbar);
}

void TwTessivoMain::UpdateMRUMenus()
{
    // clear() deletes the entries the menu made itself on the previous opening. Each new entry
    // carries its index and its own copy of the open function, because the parameter is gone long
    // before a click.
    auto fill = [](QMenu* menu, const std::vector<std::string>& list, const std::function<void(int)>& open) {
        menu->clear();
        for (int i = 0; i < static_cast<int>(list.size()); ++i)
            menu->addAction(MRUCaption(i, list[i]), menu, [open, i] { open(i); });
    };
    fill(miMRU, fMRUList, [this](int i) { OpenMRUEntry(i); });
    fill(pmOpenMRU, fMRUList, [this](int i) { OpenMRUEntry(i); });
    // The index is looked up when the entry is clicked, not when the menu was filled, so it is
    // checked again in case the list has become shorter in between.
    auto openProject = [this](int i) {
        if (i < static_cast<int>(fProjectMRUList.size()))
            OpenProjectFile(fProjectMRUList[i]);
    };
    fill(miProjectMRU, fProjectMRUList, openProject);
    fill(pmProjectMRU, fProjectMRUList, openProject);
}

// Returns null for an unknown name; the comparison is exact, including upper and lower case.
TAction* TwTessivoMain::ActionByName(const std::string& name) const
{
    for (TAction* a : fActions)
        if (a->Name() == name)
            return a;
    return nullptr;
}

// The leading "::" picks the free function that changes the application's theme; without it this
// method would call itself. The tabs are drawn by the window's own handler, so the page control is
// asked to repaint.
void TwTessivoMain::ApplyTheme(const std::string& name)
{
    ::ApplyTheme(name);
    if (pcEditor)
        pcEditor->update();
}

// ---- key dispatch ----------------------------------------------------------------------

bool TwTessivoMain::DispatchShortCut(TShortCut key)
{
    // Key 0 means no shortcut. Without this test it would match an action whose shortcut is 0 and
    // run it.
    if (!key)
        return false;
    // The first action with the key decides, and its Execute result is returned as it is. On false
    // the search ends there, no later action with the same key is tried, and eventFilter lets the
    // key go on to the widget that has the focus.
    for (TAction* a : fActions)
        if (a->ShortCut() == key)
            return a->Execute();
    // The script editor's run key works whichever multipanel page is shown.
    if (frScriptEditor && frScriptEditor->acScriptExecute->ShortCut() == key)
        return frScriptEditor->acScriptExecute->Execute();
    return false;
}

// Returning true swallows the event, false passes it on to the watched object. Keys count when the
// watched widget belongs to this window or the floating multipanel and no modal dialog is open, so
// dialogs keep their own keys. A docked multipanel already reports the main window as its
// window().
bool TwTessivoMain::eventFilter(QObject* watched, QEvent* event)
{
    // A floating multipanel is a window of its own; its keys are the main window's too.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && !QApplication::activeModalWidget() &&
        (static_cast<QWidget*>(watched)->window() == this || static_cast<QWidget*>(watched)->window() == dpMessages)) {
        auto* key = static_cast<QKeyEvent*>(event);
        TShiftState shift = ShiftStateOf(*key);
        // Mouse-button and double-click flags are taken out so that just the modifier keys are
        // compared. A shortcut still works while a mouse button is held down.
        shift.Exclude(ssLeft);
        shift.Exclude(ssRight);
        shift.Exclude(ssMiddle);
        shift.Exclude(ssDouble);
        const uint16_t vk = VirtualKeyOf(*key);
        // A modifier pressed alone, or a key without a virtual code, is no shortcut. Tools come
        // first, so a key assigned to a tool wins over an action with the same key and works even
        // in a text field. Actions run after that, and only if KeyBelongsToTextInput does not
        // claim the key for typing.
        if (vk && vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU
            && (RunToolShortCut(vk, shift)
                || (!KeyBelongsToTextInput(ShortCut(vk, shift)) && DispatchShortCut(ShortCut(vk, shift)))))
            return true;
        // F10 opens the menu bar, as on the desktops.
        if (vk == VK_F10 && shift.Empty() && mbMain->isVisible() && !mbMain->actions().isEmpty()) {
            // Reached when neither a tool nor an action took F10. During the preview the menu bar
            // is hidden, so the key then goes on to the focused widget.
            mbMain->setActiveAction(mbMain->actions().first());
            return true;
        }
    }
    if (watched == pcEditor && PcEditorDragEvent(event))
        return true;
    // The caret position's panel opens "Gehe zu..." while that command is enabled.
    if (event->type() == QEvent::MouseButtonDblClick && sbStatus && watched == sbStatus->Panel(0) &&
        acEditGoto->Execute())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---- panels ----------------------------------------------------------------------------

void TwTessivoMain::AddMessage(const QString& line)
{
    // Also used while FormCreate runs, for instance when LoadFavourites turns a file down, so the
    // list must exist before the settings are loaded; CreatePanels makes it.
    lbMessages->addItem(line);
    lbMessages->setCurrentRow(lbMessages->count() - 1);
    ShowMultipanelPage(tsMessagesOutput);
}

void TwTessivoMain::ClearMessages()
{
    lbMessages->clear();
}

int TwTessivoMain::OpenDialogFilterIndex() const
{
    return dOpen ? dOpen->FilterIndex : 1;
}

// ---- start-up and shut-down -------------------------------------------------------------

void TwTessivoMain::FormCreate()
{
    // The registry reads its filters and colours through the window's settings object.
    if (!dmEditModule)
        new TdmEditModule(this, fSettings.get());
    // RunApplication makes the module before the window and without settings, so it usually exists
    // already and the settings have to be handed over here. SetupDialogFilters and
    // SetupHighlighterLists below come after this for the same reason.
    dmEditModule->SetSettings(fSettings.get());
    const TkvIniFile& ini = *fSettings;
    if (ReadSetting(ini, options::SaveWindowPos))
        RestoreWindowBounds();
    ReadToolbarLayouts();
    // isHidden is used because the main window itself is not shown yet, and isVisible would be
    // false for every bar. The order of the seven values must match the lists in
    // ApplyMainPageLayout and WriteToolbarLayouts, which address them by position.
    SavedBarVisibility = {!dpFileManager->isHidden(), !tbFileToolbar->isHidden(), !tbHighlighterToolbar->isHidden(),
                          !tbFindToolbar->isHidden(), !dpMessages->isHidden(), !tbMacroToolbar->isHidden(),
                          !tbProjectToolbar->isHidden()};
    FileManagerMinWidth = ReadSetting(ini, editor::FileManagerMin);
    FileManagerMaxWidth = ReadSetting(ini, editor::FileManagerMax);
    MultiPanelMinHeight = ReadSetting(ini, editor::MultiPanelMin);
    MultiPanelMaxHeight = ReadSetting(ini, editor::MultiPanelMax);

    dOpen->InitialDir = ReadFolderSetting(ini, editor::LastDir);
    SetupDialogFilters();
    dSave->InitialDir = dOpen->InitialDir;

    LastSearchText.clear();
    LastReplaceText.clear();
    SetExtendedSearch(ReadSetting(ini, options::ExtendedSearch));
    nbMain->setCurrentIndex(0);
    SetupHighlighterLists();
    fMRUList = ReadRecentFiles(ini, secHistory);
    fProjectMRUList = ReadRecentFiles(ini, secProjectHistory);

    fUntitledCount = 0;
    NewDocument();
    BrowseFolderTree(dOpen->InitialDir);
    pcFileManager->setCurrentWidget(tsFileManager);
    // Creates fFavourites, so it must stay ahead of the calls that show the lists, such as
    // ShowFavouriteTools.
    LoadFavourites();
    LoadPrintSettings();
    ShowFavouriteTools();
    LoadFilePagesSettings();
    UpdateFileManagerMenu();
    UpdateMultipanelMenu();
    LoadPanelSettings();
    CreateScriptEditor();
}

// Each step is guarded: one failure must not lose the others' settings.
void TwTessivoMain::FormDestroy()
{
    // Set before anything can fail or return early, so the destructor does not start a second
    // round of saving.
    fDestroyed = true;
    if (!fSettings)
        return;
    TkvIniFile& ini = *fSettings;
    ini.BeginUpdate();
    // FormDestroy is called from the destructor, where an escaping exception would end the
    // program. RunReportingFailures catches and reports it, and the next step still runs.
    auto step = [](auto&& f) { RunReportingFailures(f); };
    step([&] { SaveFavourites(); });
    step([&] {
        if (ReadSetting(ini, options::SaveWindowPos))
            SaveWindowBounds();
    });
    step([&] {
        // A start that did not finish leaves the stored session as it was.
        if (fStartupPending)
            return;
        // With the setting on, the open tabs are stored; with it off, the stored tabs are erased,
        // so an older session does not come back if the setting is switched on later.
        if (ReadSetting(ini, options::SaveDesktop))
            SaveSession("");
        else
            ini.EraseSection(secTabs);
    });
    step([&] {
        WriteSetting(ini, editor::FileManagerMin, FileManagerMinWidth);
        WriteSetting(ini, editor::FileManagerMax, FileManagerMaxWidth);
        WriteSetting(ini, editor::MultiPanelMin, MultiPanelMinHeight);
        WriteSetting(ini, editor::MultiPanelMax, MultiPanelMaxHeight);
    });
    step([&] { WriteToolbarLayouts(); });
    step([&] { SavePanelSettings(); });
    step([&] { SaveFilePagesSettings(); });
    step([&] {
        if (frScriptEditor)
            frScriptEditor->SaveSettings(ini);
    });
    step([&] {
        WriteRecentFiles(ini, secHistory, fMRUList);
        WriteRecentFiles(ini, secProjectHistory, fProjectMRUList);
    });
    step([&] {
        WriteFolderSetting(ini, editor::LastDir, fFolderTreePath);
        // currentIndex is -1 for a combo box without a selection; it is stored as 0, the first
        // filter.
        WriteSetting(ini, editor::LastFilter, std::max(0, cbFileManagerFilters->currentIndex()));
    });
    // Closes the BeginUpdate above. As a step of its own it is reached whatever failed before, and
    // its own failure is reported like the others.
    step([&] { ini.EndUpdate(); });
}

void TwTessivoMain::LoadFavourites()
{
    fFavourites = std::make_unique<TFavFiles>();
    // Beside the settings; settings kept for this run only keep the favourites so too. A file
    // that another user could have planted or changed is neither read nor written over.
    fFavouritesFile = fSettings->FileName().empty() ? std::string() : FavFilesName(fSettings->FileName());
    if (const TTrustResult trust = FileTrust(fFavouritesFile); trust.Refused()) {
        AddMessage(RefusedText(TTrustedUse::Favourites, fFavouritesFile, trust));
        // The empty name is the sign for all later code: nothing is loaded or imported here, and
        // SaveFavourites returns at once. The lists still work, but for this run only.
        fFavouritesFile.clear();
    }
    bool loaded = true;
    try {
        if (!fFavouritesFile.empty())
            fFavourites->LoadFromFile(fFavouritesFile);
    } catch (const std::exception& e) {
        loaded = false;
        // The error is shown and the start goes on with the lists as they are; loaded keeps the
        // import below from writing to the file.
        HandleApplicationException(e);
    }
    // Importing the old tools would save over a file that failed to load, losing its lists.
    if (loaded && !fFavouritesFile.empty() && fFavourites->Tools().ImportLegacyTools(*fSettings)) {
        // The imported tools are written to their new file before the old section is erased. If
        // the write throws, the erase is not reached and the tools remain in the settings for the
        // next start.
        fFavourites->UpdateFile(fFavouritesFile);
        fSettings->EraseSection(secTools);
    }
}

// Each change of the lists is written when the user confirms it, and only what changed: another
// instance on the same file keeps what it wrote meanwhile, and the lists show its entries from
// then on. A file that does not parse now is not written over (its tools, favourites and
// plug-ins would be lost, as they were never read); the change stays for the next write, the
// last one at the end. Raises EFileError or Exception.
void TwTessivoMain::SaveFavourites()
{
    if (!fFavourites || fFavouritesFile.empty() || !fFavourites->Modified())
        return;
    // What is read back may name plug-ins, so it is read on the terms of the start.
    if (const TTrustResult trust = FileTrust(fFavouritesFile); trust.Refused()) {
        AddMessage(RefusedText(TTrustedUse::Favourites, fFavouritesFile, trust));
        return;
    }
    // UpdateFile can take over entries that another instance wrote. Comparing the XML before and
    // after shows whether it did, and the lists on screen are rebuilt just in that case.
    const std::string mine = fFavourites->ToXml();
    fFavourites->UpdateFile(fFavouritesFile);
    if (fFavourites->ToXml() != mine) {
        ShowFavourites();
        ShowToolTitles();
    }
}

void TwTessivoMain::RestoreWindowBounds()
{
    const TkvIniFile& ini = *fSettings;
    // The current position and size serve as defaults, so a first start without stored values
    // keeps the size set in the constructor.
    QRect r(ReadSetting(ini, editor::Left, x()), ReadSetting(ini, editor::Top, y()),
            ReadSetting(ini, editor::Width, width()), ReadSetting(ini, editor::Height, height()));
    // If either side is below 100 pixels, both are replaced: stored bounds of 60 by 700 become the
    // current size, while the stored position is kept.
    if (r.width() < 100 || r.height() < 100)
        r.setSize(size());
    // Bounds saved on a screen that is gone are moved onto the one nearest to them.
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // The size is cut to the screen before the position is clamped; otherwise the upper limit
        // could fall below the lower one, which std::clamp does not allow. QRect's right() is left
        // + width - 1, hence the + 1: on an area from 0 to 1919, a window 900 wide may start at
        // 1020 at most.
        r.setWidth(std::min(r.width(), area.width()));
        r.setHeight(std::min(r.height(), area.height()));
        r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
        r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
    }
    move(r.topLeft());
    resize(r.size());
    fNormalGeometry = r;
    // Maximising follows move and resize, so the window has its stored normal bounds to return to
    // when the user restores it.
    if (ReadSetting(ini, editor::Maximized))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TwTessivoMain::SaveWindowBounds()
{
    TkvIniFile& ini = *fSettings;
    // For a window that is not maximised, pos() and size() are the counterparts of move() and
    // resize() in RestoreWindowBounds. Using geometry() for the position would leave out the frame
    // and shift the window at each start.
    const bool maximized = isMaximized();
    // A maximised window keeps its normal bounds for the next start.
    const QRect r = maximized && normalGeometry().isValid() ? normalGeometry() : QRect(pos(), size());
    WriteSetting(ini, editor::Left, r.left());
    WriteSetting(ini, editor::Top, r.top());
    WriteSetting(ini, editor::Width, r.width());
    WriteSetting(ini, editor::Height, r.height());
    WriteSetting(ini, editor::Maximized, maximized);
}

namespace {

// findChild searches all levels below the window by object name, so bars inside panel pages are
// found as well. The object names given in the Create methods thus tie a widget to its stored
// layout; a name without a widget gives null and is skipped.
QWidget* LayoutWindow(TwTessivoMain& w, const std::string& name)
{
    return w.findChild<QWidget*>(QString::fromStdString(name));
}

// Toolbars and dock panels have separate Qt area types but share the same four dock names in the
// settings, so one table per type translates between them.
const std::pair<Qt::ToolBarArea, const char*> kToolbarDocks[] = {
    {Qt::TopToolBarArea, "tbDockTop"}, {Qt::BottomToolBarArea, "tbDockBottom"},
    {Qt::LeftToolBarArea, "tbDockLeft"}, {Qt::RightToolBarArea, "tbDockRight"}};
const std::pair<Qt::DockWidgetArea, const char*> kPanelDocks[] = {
    {Qt::TopDockWidgetArea, "tbDockTop"}, {Qt::BottomDockWidgetArea, "tbDockBottom"},
    {Qt::LeftDockWidgetArea, "tbDockLeft"}, {Qt::RightDockWidgetArea, "tbDockRight"}};

} // namespace

// The layout is kept through a plain INI object on the settings file (no quoting rule).
void TwTessivoMain::ReadToolbarLayouts()
{
    std::unique_ptr<TIniFile> shared = TIniFile::OpenShared(fSettings->FileName());
    TIniFile& ini = *shared;
    for (const TLayoutWindow& window : kLayoutWindows) {
        QWidget* w = LayoutWindow(*this, window.name);
        if (!w)
            continue;
        // ReadToolbarLayout gets the present visibility along with the window's entry. When it
        // returns false, the window stays exactly as the Create methods placed it.
        TToolbarLayout layout;
        if (!ReadToolbarLayout(ini, window, !w->isHidden(), layout))
            continue;
        if (auto* bar = qobject_cast<QToolBar*>(w); bar && bar->parentWidget() == this) {
            // A bar is added again only if its area differs, because adding it moves it behind the
            // others in that area. A dock name not in the table matches nothing and leaves the bar
            // where it is.
            for (const auto& [area, dock] : kToolbarDocks)
                if (layout.dockedTo == dock && toolBarArea(bar) != area)
                    addToolBar(area, bar);
        } else if (auto* panel = qobject_cast<QDockWidget*>(w)) {
            for (const auto& [area, dock] : kPanelDocks)
                if (layout.dockedTo == dock && dockWidgetArea(panel) != area)
                    addDockWidget(area, panel);
            // "+" in place of a dock name means floating. It matches no entry of kPanelDocks, so
            // the panel has not been moved by the loop above.
            if (layout.dockedTo == "+") {
                panel->setFloating(true);
                panel->move(layout.floatLeft, layout.floatTop);
                if (layout.dpFloatingWidth > 0 && layout.dpFloatingHeight > 0)
                    panel->resize(layout.dpFloatingWidth, layout.dpFloatingHeight);
            } else if (panel == dpFileManager && layout.dpDockedWidth > 0) {
                resizeDocks({panel}, {layout.dpDockedWidth}, Qt::Horizontal);
            } else if (panel == dpMessages && layout.dpDockedHeight > 0) {
                resizeDocks({panel}, {layout.dpDockedHeight}, Qt::Vertical);
            }
        }
        // Page toolbars match neither branch above, so this is the one part of their layout that
        // is applied.
        w->setVisible(layout.visible);
    }
}

void TwTessivoMain::WriteToolbarLayouts()
{
    std::unique_ptr<TIniFile> shared = TIniFile::OpenShared(fSettings->FileName());
    TIniFile& ini = *shared;
    ini.BeginUpdate();
    for (const TLayoutWindow& window : kLayoutWindows) {
        QWidget* w = LayoutWindow(*this, window.name);
        if (!w)
            continue;
        TToolbarLayout layout;
        // Bars hidden by the preview are stored as the user left them.
        layout.visible = !w->isHidden();
        const std::pair<QWidget*, bool> saved[] = {{dpFileManager, SavedBarVisibility[0]},
                                                   {tbFileToolbar, SavedBarVisibility[1]},
                                                   {tbHighlighterToolbar, SavedBarVisibility[2]},
                                                   {tbFindToolbar, SavedBarVisibility[3]},
                                                   {dpMessages, SavedBarVisibility[4]},
                                                   {tbMacroToolbar, SavedBarVisibility[5]},
                                                   {tbProjectToolbar, SavedBarVisibility[6]}};
        // The preview hides the user's bars, so their real state is in SavedBarVisibility then.
        // The preview bar is stored as hidden and the menu bar as visible, as on the editor page.
        // FormCloseQuery leaves the preview before a normal close; this covers a window destroyed
        // without it.
        if (nbMain->currentIndex() == 1) {
            for (const auto& [bar, visible] : saved)
                if (bar == w)
                    layout.visible = visible;
            if (w == tbPreviewBar)
                layout.visible = false;
            if (w == tbMenuBar)
                layout.visible = true;
        }
        if (auto* bar = qobject_cast<QToolBar*>(w); bar && bar->parentWidget() == this) {
            for (const auto& [area, dock] : kToolbarDocks)
                if (toolBarArea(bar) == area)
                    layout.dockedTo = layout.lastDock = dock;
            layout.dockPos = bar->x();
            // The row is estimated from the bar's position: at y 60 with a height of 28 it is row
            // 2. The lower limit of 1 avoids a division by zero for a bar that has no height yet.
            layout.dockRow = bar->y() / std::max(1, bar->height());
        } else if (auto* panel = qobject_cast<QDockWidget*>(w)) {
            if (panel->isFloating()) {
                layout.dockedTo = "+";
                layout.floatLeft = panel->x();
                layout.floatTop = panel->y();
                layout.dpFloatingWidth = panel->width();
                layout.dpFloatingHeight = panel->height();
            } else {
                for (const auto& [area, dock] : kPanelDocks)
                    if (dockWidgetArea(panel) == area)
                        layout.dockedTo = layout.lastDock = dock;
                layout.dpDockedWidth = panel->width();
                layout.dpDockedHeight = panel->height();
            }
        }
        // Page toolbars sit in their page, docked to a dock that is not stored by name.
        WriteToolbarLayout(ini, window, layout);
    }
    ini.EndUpdate();
}

void TwTessivoMain::closeEvent(QCloseEvent* event)
{
    // A tab loading in steps has the load on the stack: it stops first, the close comes again.
    if (TEditorTabSheet::CancelSteppedLoad()) {
        // The zero timer fires once control is back in the event loop, when the interrupted load
        // has left the stack. The second close then goes through the normal question below.
        event->ignore();
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    // Starts as false so that an exception in FormCloseQuery, which is reported, keeps the window
    // open instead of losing unsaved documents.
    bool canClose = false;
    RunReportingFailures([&] { canClose = FormCloseQuery(); });
    if (canClose) {
        // Names handed over and not opened yet would open into a window that is going.
        fOpenQueue.clear();
        // Accepting only closes the window. The settings are written later by the destructor,
        // after the event loop has ended.
        event->accept();
    }
    else
        event->ignore();
}

bool TwTessivoMain::FormCloseQuery()
{
    // Asked before anything is changed, so a cancelled close leaves the window, including an open
    // preview, as it was.
    if (!QuerySaveModified("Programmende"))
        return false;
    if (nbMain->currentIndex() == 1) {
        // ApplyMainPageLayout reads the current page, so the index has to change first. It then
        // brings the user's bars back, and their visibility is stored from the widgets themselves.
        nbMain->setCurrentIndex(0);
        ApplyMainPageLayout();
    }
    return true;
}

// Must run after each change of the nbMain page, and once per change: a second run on the preview
// page would record the bars it has just hidden and lose what the user had shown. The order of
// bars is that of SavedBarVisibility.
void TwTessivoMain::ApplyMainPageLayout()
{
    QWidget* bars[] = {dpFileManager, tbFileToolbar, tbHighlighterToolbar, tbFindToolbar,
                       dpMessages,    tbMacroToolbar, tbProjectToolbar};
    if (nbMain->currentIndex() == 0) {
        tbPreviewBar->hide();
        tbMenuBar->show();
        for (int i = 0; i < 7; ++i)
            bars[i]->setVisible(SavedBarVisibility[i]);
    } else {
        // The states are taken before the bars are hidden below; isHidden looks at the bar's own
        // flag and not at whether its window is visible.
        for (int i = 0; i < 7; ++i)
            SavedBarVisibility[i] = !bars[i]->isHidden();
        tbPreviewBar->show();
        tbMenuBar->hide();
        for (QWidget* bar : bars)
            bar->hide();
    }
    UpdateActionStates();
}
