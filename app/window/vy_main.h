// TwTessivoMain, the main window: document tabs, panels, toolbars, menus and the action list, and
// the hub through which frames and dialogs open documents and reach the settings. File names are
// std::string bytes (QFile::encodeName form); captions and messages shown to the user are QString.
//
// The first blocks are the hub that every concept uses; the later ones are a concept's own, with
// its code in a vy_main<Topic>.cpp in its concept folder. Each block names the files of its code.
#pragma once
#include "app/vy_class.h"
#include "app/window/vy_mainActions.h"
#include "app/project/vy_runtool.h"
#include "editor/TxEdit.h"
#include "shared/kl_fodlg.h"
#include "shared/kl_frdlg.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QStatusBar>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class TProjectFileList;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class TClipboardHistory;
class TCalendarPage;
class TCharmapPage;
class TDCSplitterPanel;
class TShellListView;
class TShellTreeView;
class TStrings;
class TCustomTxEdit;
class TCustomTxMacroRecorder;
class QPrinter;
class TTxEditPrint;
class TTxEditPrintPreview;
class TTxExporterHTML;
class TTxExporterRTF;
class TEditorTabSheet;
class TfrScriptEditor;
class TfrSearch;
class TFavFiles;
class TjxTBXPageControl;
class TjxTBXTabSheet;
class TkvIniFile;
class QFileDialog;
class TkvTabSheet;
class TKvProjectInfo;
class TMPHexEditor;
class TkvStatusBar;
class TObject;
class TwProjectProperties;

// The open dialog of File > Open: the highlighters' filters plus dBase, and a check box that
// opens the chosen files in the hex view.
class TTsvoOpenDialog : public TkvOpenDialog {
    Q_OBJECT
public:
    explicit TTsvoOpenDialog(QObject* owner = nullptr);
    bool HexEdit = false; // the check box "HexEdit", "im He&xeditor öffnen"

protected:
    void DoShow(QFileDialog& dialog) override;
    void DoClose(QFileDialog& dialog, bool accepted) override;

private:
    QPointer<QCheckBox> hexEdit_;
};

class TwTessivoMain : public QMainWindow, public TkvMainHost {
    Q_OBJECT
public:
    explicit TwTessivoMain(QWidget* parent = nullptr);
    ~TwTessivoMain() override;

    // ---- settings and state (app/window/vy_main.cpp, vy_mainStartup.cpp) ----------------
    TkvIniFile* Settings() const override { return fSettings.get(); }
    // Favourite files and folders, tools and load/save plug-ins, kept in the favourites file.
    TFavFiles* Favourites() const override { return fFavourites.get(); }
    int UntitledCount() const { return fUntitledCount; }
    std::array<bool, 7> SavedBarVisibility{}; // dpFileManager, file, highlighter, find, dpMessages, macro, project
    int FileManagerMinWidth = 190, FileManagerMaxWidth = 444;
    int MultiPanelMinHeight = 100, MultiPanelMaxHeight = 250;
    std::string LastSearchText, LastReplaceText;
    QPointer<TkvTabSheet> SearchResultSheet; // cleared when its tab closes

    // ---- the active document, none of these creates anything (app/documents/vy_mainDocuments.cpp)
    TkvTabSheet* ActiveSheet() const;
    TEditorTabSheet* ActiveEditorSheet() const override;
    TkvTabSheet* ActiveEditorOrDiffSheet() const;
    // The editor of the active editor tab, or the focused side of a comparison tab.
    TCustomTxEdit* ActiveTxEdit() const override;
    TMPHexEditor* ActiveHexEditor() const;
    bool ActiveIsHex() const;
    TEditorTabSheet* EditorSheet(int pageIndex) const; // nullptr for other kinds
    // An unmodified, empty editor tab, named or not: the only kind a file may take the place of.
    static bool IsEmptyAndUnmodified(const TEditorTabSheet* sheet);
    // Such a tab without a name: what Close All and the start leave.
    static bool IsUntitledPlaceholder(const TEditorTabSheet* sheet);

    // ---- opening, closing, saving (app/documents/vy_mainDocuments.cpp; other tabs: their folders)
    void ShowOpenDialog(bool hex);
    void OpenFile(const std::string& fileName, bool hex = false) override;
    void OpenDocument(const std::string& fileName, bool hex = false);
    TEditorTabSheet* OpenInEditorTab(const std::string& fileName, bool hex = false);
    void OpenDBaseTab(const std::string& fileName);
    void NewDocument() override;
    // Refused below 0 and above what a text may hold.
    void NewHexDocument(int size);
    static constexpr int kMaxNewHexSize = 256 * 1024 * 1024;
    void NewDiffTab(const std::string& file1, const std::string& file2);
    void NewFindFilesTab(const std::string& folder, int filterIndex);
    void FindFilesInSelectedFolder();
    void OpenFileBrowserTab(const std::string& folder, int filterIndex);
    void OpenProjectFile(const std::string& fileName);
    bool QueryCloseProject();
    void AddToFileMRU(const std::string& fileName);
    void AddToProjectMRU(const std::string& fileName);
    const std::vector<std::string>& MRUList() const { return fMRUList; }
    const std::vector<std::string>& ProjectMRUList() const { return fProjectMRUList; }
    void OpenMRUEntry(int index);
    void SaveActive();
    void SaveActiveAs();
    void SaveAll();
    void CloseActive();
    bool CloseAll();
    void WMCloseTab(); // posted (queued) by the close glyph and acTabsClose
    void PostCloseTab();
    // Yes/No/Cancel for one modified tab, the check list for several; false stops.
    bool QuerySaveModified(const std::string& caption);
    void CheckActiveFileChanged();
    void ReloadActiveFile();

    // ---- command line and second start (app/window/vy_mainStartup.cpp) ------------------
    // The arguments as the shell passed them; switches begin with "-", all after "--" are names.
    void OpenStartupFiles(const std::vector<std::string>& args);
    void OpenFileList(const std::vector<std::string>& names, bool atStartup);
    // Names a second start handed over, opened in steps through the event loop so that the
    // window repaints meanwhile; while a modal dialog shows they wait until it closes. Names of
    // later hand-overs open after those of earlier ones.
    void OpenParams(const std::vector<std::string>& names);
    // A step opens at most this many files and, after the first, stops once this much time went.
    int OpenStepFiles = 48;
    int OpenStepMs = 20;
    // Names handed over and not opened yet.
    size_t PendingOpenNames() const;

    // ---- sessions (app/documents/vy_mainSession.cpp) ------------------------------------
    // An empty name is the settings file, else a ".vyd" session file.
    void SaveSession(const std::string& fileName);
    void LoadSession(const std::string& fileName, bool closeAll);

    // ---- search hub (app/find/vy_mainSearch.cpp) ---------------------------------------------
    // Searches the active document for text (ANSI bytes) with TTxSearchReplaceOptions bits.
    void FindTextWithOptions(const std::string& text, int options) override;

    // ---- panels (app/panels/vy_mainPanels.cpp, app/window/vy_main.cpp) ------------------
    void ShowMultipanelPage(QWidget* sheet);
    void ShowSidePanelPage(QWidget* sheet);
    void AddToFilePanel(const std::string& fileName) override;
    // A line of the message list, selected, with the page "Mitteilungen" shown.
    void AddMessage(const QString& line) override;
    void ClearMessages() override;
    // The side panel's folder tree; the folder it shows.
    virtual void BrowseFolderTree(const std::string& folder);
    std::string FolderTreePath() const override { return fFolderTreePath; }
    int OpenDialogFilterIndex() const override;
    void UpdateFileManagerMenu();
    void UpdateMultipanelMenu();

    // ---- action states and page layout (app/window/vy_main.cpp, vy_mainDocuments.cpp, vy_mainPrint.cpp)
    void UpdateActionStates() override;
    void UpdateMacroActions();
    void ApplyMainPageLayout();
    TAction* ActionByName(const std::string& name) const;
    const std::vector<TAction*>& Actions() const { return fActions; }
    // The first action in list order with the key runs when enabled; true when it ran.
    bool DispatchShortCut(TShortCut key);
    // Puts the script editor's four actions into the menu and toolbar in place of the stand-ins.
    void SetScriptActions(QAction* execute, QAction* newScript, QAction* open, QAction* save);
    void ApplyTheme(const std::string& name) override;
    // The print preview's page and page count (the print unit fills them in).
    int PreviewPage() const;
    int PreviewPageCount() const;

    // ---- what the tabs and editors ask of the window (app/window/vy_mainCommands.cpp, vy_mainDocuments.cpp)
    void SetFormatOemChecked(bool value) override;
    void SetSelectionChecks(bool normal, bool column) override;
    bool MainWindowVisible() const override { return isVisible(); }
    void ShowOpenDialog() override { ShowOpenDialog(false); }
    void ShowScriptEditorPage() override { ShowMultipanelPage(tsScriptEditor); }
    bool ExecuteSaveDialog(std::string& fileName) override;
    TCustomTxMacroRecorder* MacroRecorder() const override { return smRecorder; }
    std::string PlugInForFile(const std::string& fileName) const override;

    // ---- components (made in app/window/vy_main.cpp and vy_mainStartup.cpp) -------------
#define TSVO_DECLARE_ACTION(name, ...) TAction* name = nullptr;
    TSVO_ACTIONS(TSVO_DECLARE_ACTION)
#undef TSVO_DECLARE_ACTION
    QStackedWidget* nbMain = nullptr;
    QWidget* tsEditorPage = nullptr;  // "Editor"
    QWidget* tsPreviewPage = nullptr; // "Vorschau"
    TjxTBXPageControl* pcEditor = nullptr;
    // The tab images by document type: 0 text, 1 hex, 2 the close glyph, 3 finder, 4 dBase,
    // 5 comparison, 7 file browser.
    std::vector<QPixmap> ilDocTypes;
    // The image of ilDocTypes at index, made when first asked for.
    const QPixmap& TabImage(int index);
    TkvStatusBar* sbStatus = nullptr;
    QToolBar* tbMenuBar = nullptr;
    QMenuBar* mbMain = nullptr;
    QToolBar* tbFileToolbar = nullptr;
    QToolBar* tbHighlighterToolbar = nullptr;
    QToolBar* tbFindToolbar = nullptr;
    QToolBar* tbMacroToolbar = nullptr;
    QToolBar* tbProjectToolbar = nullptr;
    QToolBar* tbPreviewBar = nullptr;
    QComboBox* cbHighlighters = nullptr;
    QLineEdit* eiEditGoto = nullptr;
    QToolButton* tbEditGoto = nullptr;
    QMenu* miMRU = nullptr;        // "Neu ö&ffnen"
    QMenu* miProjectMRU = nullptr; // "Projekt neu ö&ffnen"
    QMenu* miToolbars = nullptr;   // "&Symbolleisten", also pmToolbars
    QMenu* miThemes = nullptr;
    QMenu* pmEditor = nullptr;
    QMenu* pmOpenMRU = nullptr;    // drop-down of the open button
    QMenu* pmProjectMRU = nullptr;
    std::array<QAction*, 4> biScript{}; // execute, new, open, save
    std::array<QAction*, 3> biPreviewZoom{}; // actual size, whole page, page width

    QDockWidget* dpFileManager = nullptr;
    QTabWidget* pcFileManager = nullptr;
    QWidget* tsFileManager = nullptr;
    QWidget* tsFavFolders = nullptr;
    QWidget* tsFavFiles = nullptr;
    QWidget* tsFavTools = nullptr;
    QWidget* tsProject = nullptr;
    QWidget* tsClipboard = nullptr;
    QToolBar* tbFileManager = nullptr;
    QToolBar* tbFavFolders = nullptr;
    QToolBar* tbFavFiles = nullptr;
    QToolBar* tbFavTools = nullptr;
    QToolBar* tbProject = nullptr;
    QToolBar* tbClipboard = nullptr;
    QComboBox* cbFileManagerFilters = nullptr;

    QDockWidget* dpMessages = nullptr;
    QTabWidget* pcMessages = nullptr;
    QWidget* tsMessagesOutput = nullptr;
    QWidget* tsMessagesSearch = nullptr;
    QWidget* tsFilePanel = nullptr;
    QWidget* tsMessagesCharMap = nullptr;
    QWidget* tsCalendar = nullptr;
    QWidget* tsScriptEditor = nullptr;
    QToolBar* tbSearch = nullptr;
    QListWidget* lbMessages = nullptr;

    TkvOpenDialog* dOpen = nullptr;
    TkvSaveDialog* dSave = nullptr;
    TkvOpenDialog* dImportFile = nullptr;
    TkvSaveDialog* dExportFile = nullptr;
    TCustomTxMacroRecorder* smRecorder = nullptr;
    TKvProjectInfo* piTessivo = nullptr;
    bool MacroRecorded = false; // the recorder's Tag

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    bool FormCloseQuery();
    void CreateActions();
    void CreateMenus();
    void CreateToolbars();
    void CreatePanels();
    void ConnectHandlers();
    void SetupDialogFilters();
    void SetupHighlighterLists();
    void UpdateMRUMenus();
    void PcEditorChange();
    void PcEditorDrawTab(TjxTBXPageControl* control, int tabIndex, const QRect& rect, bool active);
    void PcEditorMouseDown(Qt::MouseButton button, TShiftState shift, int x, int y);
    // Drags of files over the tab strip; true when the event was taken.
    bool PcEditorDragEvent(QEvent* event);
    void ClosePage(TjxTBXTabSheet* page);
    void ResetToUntitled(TEditorTabSheet* sheet);
    void InsertAfterActive(TjxTBXTabSheet* page);
    // One list of names (a command line or a hand-over), opened from where it stopped.
    struct TOpenRequest {
        std::vector<std::string> names;
        std::string folder; // the working folder when it came, for relative names
        bool atStartup = false;
        size_t next = 0;
        std::string startFolder;
    };
    void FlushPendingParams();
    void ScheduleOpenStep(int delayMs);
    // Opens names of the request: all of them, or stepwise until the step's count or time is
    // used up; a project opens in a step of its own. True when names are left.
    bool OpenFileStep(TOpenRequest& request, bool stepwise);
    void OpenListEntry(TOpenRequest& request, size_t index);
    // Runs open, whose OpenFile calls then cost no strip layout and page switch each; after it
    // the action states, the folder tree and the focus follow the last file.
    void OpenTogether(const std::function<void()>& open);
    void RestoreWindowBounds();
    void SaveWindowBounds();
    void ReadToolbarLayouts();
    void WriteToolbarLayouts();
    void NewHexDocumentCommand();
    // "Öffnen von UR&L...": the fetched text in a new tab, marked modified.
    void OpenFromUrlCommand();
    void SaveSessionCommand();
    void LoadSessionCommand();
    enum { ecmCopy, ecmCut, ecmPaste, ecmSelectAll, ecmUndo, ecmRedo };
    void EditCommand(int which);
    void HexEditCommand(int which);
    void BookmarkCommand(bool set, int number);
    void MacroCommand(int which);

    void LoadFavourites();
    // Writes the lists' changes at once, when the user confirmed them; see vy_main.cpp.
    void SaveFavourites();

    std::unique_ptr<TkvIniFile> fSettings;
    std::unique_ptr<TFavFiles> fFavourites;
    std::string fFavouritesFile; // where they are kept; empty when nowhere (this run only)
    std::vector<TAction*> fActions;
    int fUntitledCount = 0;
    std::vector<std::string> fMRUList, fProjectMRUList;
    std::string fFolderTreePath;
    bool fFolderTreePending = false; // the tree goes to fFolderTreePath when it is shown
    std::deque<TOpenRequest> fOpenQueue;
    bool fOpenStepPosted = false;
    bool fOpeningNames = false;     // a step runs
    // While a step opens names, what shows only the last one's result is done once at its end:
    // the action states and the folder tree.
    bool fBatchOpen = false;
    std::string fBatchFolder;
    bool fAskingFileChanged = false;
    bool fSkipNextActivation = false;
    bool fCloseTabPosted = false;
    bool fDestroyed = false;
    bool fStartupPending = false; // OpenStartupFiles has not finished
    // A tab the command line opened: the session restored behind it does not take its place,
    // even when its file is empty.
    QPointer<TEditorTabSheet> fKeptFromReuse;
    QRect fNormalGeometry;

    // ---- other units' members go below, each in a block of its own ---------------------

    // ---- projects and tools (app/project/vy_mainProject.cpp) ----------------------------------
public:
    TProject& Project() { return *fProject; }
    bool ProjectOpen() const { return fProjectOpen; }
    void SetProjectOpen(bool open);
    void UpdateProjectActions();
    // Adds names to the project's files; a name with "*" or "?" that is no file adds the files it
    // matches in its folder.
    void AddProjectFiles(const TStrings& names);
    // Runs the tool on the file and shows its output in the message list or a new tab.
    void RunTool(const TEditorTool& tool, const std::string& fileName);
    // Tool shortcuts, previewed before the actions' keys; true when the key ran a tool.
    bool RunToolShortCut(uint16_t key, TShiftState shift);
    // The message list's line names a line number: the active editor goes there.
    void JumpToMessageLine(int row);
    TProjectFileList* lbProjectFiles = nullptr;
    QListWidget* lbTools = nullptr;
    TkvOpenDialog* dProjectOpen = nullptr;
    TkvSaveDialog* dProjectSave = nullptr;

private:
    void CreateProjectPages();
    void FillProjectDialogFilters(TwProjectProperties& dialog) const;
    void ConnectProjectCommands();
    void ShowProjectFiles();
    void RefreshProjectView();
    void SaveProjectDesktop();
    bool ReadProjectFile(const std::string& fileName, TProject& into);
    void TakeProject(const TProject& loaded);
    void ProjectNew();
    void ProjectOpenCommand();
    void ProjectSave();
    void ProjectSaveAs();
    void ProjectProperties();
    void ProjectAddFiles();
    void ProjectRemoveFiles();
    void ProjectOpenSelected();
    void ToolsCompile();
    void ToolsRun();
    void ToolsAdd();
    void ToolsEdit();
    void ToolsDelete();
    void ToolsMove(int delta);
    void ShowToolTitles();
    // The tools list after the favourites were loaded, its first line selected.
    void ShowFavouriteTools();
    // The enabled states of the tools page's commands while that page shows.
    void UpdateToolActions();
    // Saves the active editor tab when it is modified or unnamed (asking first when ask is set,
    // where No runs on the file last saved); false when that failed or was cancelled.
    bool SaveActiveForTool(std::string& fileName, bool ask);
    void ShowProjectInFileManager(const TProject& project);
    std::unique_ptr<TProject> fProject;
    bool fProjectOpen = false;
    TProjectToolTrust fToolTrust;

    // ---- side panel and multipanel (app/panels/vy_mainPanels.cpp) -----------------------------
public:
    // Puts a page's content below the page's toolbar (where it has one), filling the rest of
    // the page; content set earlier on the same page is deleted. The way the multipanel pages
    // "Suche", "Dateiablage", "Zeichentabelle", "Kalender" and "Skript-Editor" (and the side
    // panel's pages) take the widget of the unit that fills them.
    void SetPageContent(QWidget* page, QWidget* content);
    QWidget* PageContent(QWidget* page) const;
    // What a page shows is made when it first becomes its panel's current page (a page never
    // shown costs nothing at start-up), or at once by BuildPage, which those who reach into a
    // page's widgets call first.
    void BuildPageWhenShown(QWidget* page, std::function<void()> build);
    void BuildPage(QWidget* page);
    bool PageBuilt(QWidget* page) const;
    // Runs after every dock change of the multipanel: true while it is docked at the left or
    // right (the character map then turns to 7 columns × 32 rows). The character map sets it and
    // takes the side it starts with from MultipanelSideways().
    std::function<void(bool sideways)> OnMultipanelDocked;
    bool MultipanelSideways() const;
    bool FileManagerVisible() const;
    void SetFileManagerVisible(bool value);
    // The multipanel is lower than its maximum height.
    bool MultipanelReduced() const;
    // The enabled states of the active side-panel page's commands.
    void UpdateSidePanelActions();
    QToolButton* btExpandFileManager = nullptr;
    QToolButton* btExpandMultipanel = nullptr;

private:
    void CreatePanelPages();
    void ConnectPanelCommands();
    void SidePanelPageChanged(int index);
    void PanelVisibilityChanged(QDockWidget* panel);
    void PanelDockChanged();
    void ExpandFileManager();
    void ExpandMultipanel();
    void TakePanelSize(bool fileManager, bool asMaximum);
    void RestorePanelSizes(bool fileManager);
    void ToggleMultipanel();
    void FocusEditor();

    // ---- clipboard history and messages (app/panels/vy_mainPanels.cpp) ----
public:
    TClipboardHistory& ClipboardEntries() const { return *fClipboard; }
    QListWidget* lbClipboard = nullptr;
    QCheckBox* cbMonitorClipboard = nullptr; // "überwachen"
    QMenu* pmClipboard = nullptr;
    QMenu* pmMessages = nullptr;

private:
    void CreateClipboardPage();
    void CreateMessagesPage();
    void ClipboardPaste();
    void ClipboardSave();
    void MessagesSaveToFile();
    void MessagesCopyInNewTab();
    void UpdateMessagesPopup();
    // Start-up and shut-down of the panels' own settings.
    void LoadPanelSettings();
    void SavePanelSettings();
    TClipboardHistory* fClipboard = nullptr;

    // ---- file manager and favourites pages (app/panels/vy_mainPanels.cpp) ----
public:
    TShellTreeView* vetTreeView = nullptr;
    TShellListView* velListView = nullptr;
    TDCSplitterPanel* spFileManagerTree = nullptr; // the folder pane above the file list
    QListWidget* lbFavFolders = nullptr;
    QListWidget* lbFavFiles = nullptr;
    QMenu* pmFavFolders = nullptr;
    QMenu* pmFavFiles = nullptr;
    // Files dropped on the favourite files (appended in the order given, duplicates too).
    void AddFavouriteFiles(const std::vector<std::string>& fileNames);

private:
    void CreateFileManagerPage();
    void CreateFavouritePages();
    void ShowFavourites();
    bool FileManagerAccepts(bool isFolder, const std::string& fileName) const;
    void FileManagerKeyDown(uint16_t& key);
    void FileManagerMouseDown(TMouseButton button, TShiftState shift);
    void SyncFileManager();
    void RefreshFileManager();
    void FocusFileList();
    int SelectedFavFolder(std::string& folder, std::string& title, int& filterIndex) const;
    void FavFolderAdd();
    void FavFolderEdit();
    void FavFolderOpen();
    void FavFolderGoto();
    void FavFileAdd();
    void FavFileOpen();
    // Removing and moving entries of either favourites list and its string list.
    void FavRemove(QListWidget* list, TStrings& entries);
    void FavMove(QListWidget* list, TStrings& entries, int delta);
    void SetFavItem(QListWidget* list, int row, const std::string& entry, bool folder);
    // ---- end side panel and multipanel ----

    // ---- character map and calendar (app/panels/vy_mainCharmap.cpp) ----
public:
    // The character map's current character typed into the active editor.
    void InsertCharmapChar();
    // Hints and holiday colours of every day of the calendar's year.
    void UpdateCalendarHints();
    void SetCalendarFont(QFont& font, bool small);
    // Made when their pages are first shown.
    TCharmapPage* frCharmap = nullptr;
    TCalendarPage* frCalendar = nullptr;
private:
    void CreateCharmapAndCalendar();
    // ---- end character map and calendar ----

    // ---- options dialog (app/options/vy_mainOptions.cpp) ----
public:
    // Shows the options dialog; after OK every editor tab takes the new settings.
    void OptionsCommand();
private:
    // ---- end options dialog ----

    // ---- file shelf and file browser (app/panels/vy_mainFiles.cpp) ----
public:
    // Made when its page is first shown or a file is shelved; cleared should the page's
    // content be replaced.
    QPointer<class TfrFilePanel> FilePanel;

private:
    void CreateFilePages();
    void LoadFilePagesSettings();
    void SaveFilePagesSettings();
    // ---- end file shelf and file browser ----

    // ---- print, export and mail (app/print/vy_mainPrint.cpp) ----
public:
    void LoadPrintSettings();
    // Margins written as whole millimetres, the printer's orientation as 0 or 1.
    void SavePrintSettings();
    // 0 whole page, 1 page width, 2 actual size.
    void SetPreviewScale(int value);
    void ExportDocument(bool asHtml, bool toClipboard, bool asText);
    // Through the user's mail program (xdg-email): the text as the message, or the file attached.
    void SendDocument(bool asText);
    // The printer the dialogs set up: the process's printer when it is a Qt printer. Made when
    // first asked for (a printer costs much at start-up); it takes the orientation read then.
    QPrinter& PrintDevice();
    TTxEditPrint* epTxEditPrint = nullptr;
    // Made when the preview is first shown (PrintPreview).
    TTxEditPrintPreview* ppTxEditPreview = nullptr;
    TTxEditPrintPreview& PrintPreview();
    TTxExporterHTML* seHTML = nullptr;
    TTxExporterRTF* seRTF = nullptr;
    // How long the window waits for the mail program before leaving it to run.
    int MailWaitMs = 10000;
private:
    void ConnectPrintCommands();
    void PrintCommand();
    void PrintPreviewCommand();
    void PrinterSetupCommand();
    void PageSetupCommand();
    void RefreshShownPreview();
    void PreviewPageCommand(int which);
    // Prints through the process's printer, or into the PDF file the print dialog chose.
    void PrintThroughDevice(const std::function<void()>& print);
    std::shared_ptr<QPrinter> fPrintDevice; // shared: its deleter is made where QPrinter is complete
    std::vector<std::pair<QWidget*, std::function<void()>>> fPageBuilders;
    int fPreviewScale = 2;
    int fPendingLandscape = -1; // the orientation read, until the printer is made: 0 or 1
    // ---- end print, export and mail ----

    // ---- line sort and text conversions (app/print/vy_mainFormat.cpp) ----
public:
    void SortLinesCommand();
    // "&GUID einfügen": the GUID in braces, in a Pascal tab as "['{...}']".
    void InsertGuidCommand();
private:
    void ConnectFormatCommands();
    void FormatOemCommand();
    void SetLineEnding(TLineEndingFormat format);
    void FormatMenuPopup();
    void ConvertCommand(int kind);
    void EditorCommand(TTxEditorCommand command);
    void SelectionModeCommand(TTxSelectionMode mode);
    void WordWrapCommand();
    void HexViewCommand();
    void HighlighterChosen(int index);
    QMenu* siFormat = nullptr;
    // ---- end line sort and text conversions ----

    // ---- search front end (app/find/vy_mainSearch.cpp) ----
    // Search and replace texts are kept as ANSI bytes; an OEM document gets them converted only
    // when they are handed to its search.
public:
    TTxSearchReplaceOptions SearchOptions{sroPrompt};
    TKvFindDialog* dFind = nullptr;
    TKvReplaceDialog* dReplace = nullptr;
    TfrSearch* frSearch = nullptr; // the find bar and the result tree on the page "Suche"
    bool ExtendedSearch() const { return fExtendedSearch; }
    void SetExtendedSearch(bool value);
    void EditFind();
    void ExecuteFind();
    void FindNext(bool backwards);
    void FindWord(bool backwards);
    void EditReplace();
    void FindBarSearch(bool backwards);
    void FindBarClear();
    void ShowSearchResult(int row);
    // The result list is emptied and no tab owns it any more (its tab closed or was reset).
    void ForgetSearchResults();
    void GotoLineCommand();
    // Enter in eiEditGoto; a number above the line count is replaced by the count.
    void GotoEditAccepted();
    void GotoButton();
    // The edit keys (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+A, Alt+Backspace) belong to a focused text
    // input that is no document editor, such as the find bar.
    bool KeyBelongsToTextInput(TShortCut key) const;
private:
    void ConnectSearchCommands();
    void ShowNotFound(bool replaced);
    void AddToFindHistories();
    // The text as the active document's search wants it: CP850 in an OEM tab.
    std::string SearchTextFor(const std::string& ansi) const;
    bool ActiveIsOem() const;
    void FindInHex(TEditorTabSheet& sheet, int first, int last);
    void GotoLine(int line);
    bool fExtendedSearch = false;
    bool fResultsHaveSheet = false;
    TStringList fFindBarHistory;
    // ---- end search front end ----

    // ---- text comparison (app/diff/vy_mainDiff.cpp) ----
public:
    // "Dateien vergleichen": a comparison tab with the active editor tab's file on the left.
    void FileDiffCommand();
private:
    // ---- end text comparison ----

    // ---- script editor (app/script/vy_mainScript.cpp) ----
public:
    QPointer<TfrScriptEditor> frScriptEditor; // the page may be given other content

private:
    // Puts the frame on the page "Skript-Editor" and its actions into the menu and toolbar.
    void CreateScriptEditor();
    // ---- end script editor ----
};

extern TwTessivoMain* wTessivoMain;
