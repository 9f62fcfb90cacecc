// The application's persistent documents (project, favourites, tool and plug-in lists) and the
// editor control of the document tabs. Texts of the documents are bytes in the ANSI code page;
// their XML files are UTF-8.
#pragma once
#include "editor/TxEdit.h"
#include "platform/CodePage.h"
#include "platform/Keys.h"
#include "platform/Strings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TIniFile;

// ---- Persistent documents ------------------------------------------------------------------

// An external tool, typically a compiler run on the active file.
class TEditorTool {
public:
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& value) { title_ = value; }
    // ";"-separated, each with its dot (".pas;.dpr").
    const std::string& Extensions() const { return extensions_; }
    void SetExtensions(const std::string& value) { extensions_ = value; }
    bool Compiler() const { return compiler_; }
    void SetCompiler(bool value) { compiler_ = value; }
    TStringList& CommandLines() { return commandLines_; }
    const TStringList& CommandLines() const { return commandLines_; }
    void SetCommandLines(const TStrings& value) { commandLines_.Assign(value); }
    bool CaptureOutput() const { return captureOutput_; }
    void SetCaptureOutput(bool value) { captureOutput_ = value; }
    bool OutputInNewTab() const { return outputInNewTab_; }
    void SetOutputInNewTab(bool value) { outputInNewTab_ = value; }
    // Declared default true, which only the XML persistence uses; a new tool starts false.
    bool Console() const { return console_; }
    void SetConsole(bool value) { console_ = value; }
    bool FireAndForget() const { return fireAndForget_; }
    void SetFireAndForget(bool value) { fireAndForget_ = value; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut value) { shortCut_ = value; }

private:
    std::string title_;
    std::string extensions_;
    bool compiler_ = false;
    TStringList commandLines_;
    bool captureOutput_ = false;
    bool outputInNewTab_ = false;
    bool console_ = false;
    bool fireAndForget_ = false;
    TShortCut shortCut_ = 0;
};

// Copies every field: command lines, title, extensions, the five switches and the shortcut.
void CopyEditorTool(TEditorTool& target, const TEditorTool& source);

// The items of a collection, owned, in order.
template <typename T>
class TOwnedItems {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError outside the list.
    T* Items(int index) const
    {
        CheckIndex(index);
        return items_[static_cast<size_t>(index)].get();
    }
    T* Add()
    {
        items_.push_back(std::make_unique<T>());
        return items_.back().get();
    }
    void Delete(int index)
    {
        CheckIndex(index);
        items_.erase(items_.begin() + index);
    }
    void Clear() { items_.clear(); }
    int IndexOf(const T* item) const
    {
        for (int i = 0; i < Count(); ++i)
            if (items_[static_cast<size_t>(i)].get() == item)
                return i;
        return -1;
    }

protected:
    // Copies item by item with copy (target, source); the list changes only when all are made.
    template <typename Copy>
    void CopyItems(const TOwnedItems& source, Copy copy)
    {
        std::vector<std::unique_ptr<T>> items;
        for (const auto& s : source.items_) {
            items.push_back(std::make_unique<T>());
            copy(*items.back(), *s);
        }
        items_ = std::move(items);
    }

    std::vector<std::unique_ptr<T>> items_;

private:
    void CheckIndex(int index) const;
};

// Raises the list-index error; shared by every collection.
[[noreturn]] void RaiseListIndexError(int index);

template <typename T>
void TOwnedItems<T>::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
}

class TEditorToolList : public TOwnedItems<TEditorTool> {
public:
    TEditorToolList() = default;
    TEditorToolList(const TEditorToolList& other) : TOwnedItems() { Assign(other); }
    TEditorToolList& operator=(const TEditorToolList& other);

    void Assign(const TEditorToolList& source);
    void Exchange(int a, int b);

    // The first tool whose shortcut is this key with exactly this shift state.
    TEditorTool* FindByShortCut(uint16_t key, TShiftState shift) const;
    // Tools whose extensions name the file's extension (case ignored); a name without extension
    // matches none. With choose and several candidates the user picks one (cancel: none).
    TEditorTool* FindByExtension(const std::string& fileName, bool choose) const;
    // Tools made from the [Tools] section of old settings; false when the list was not empty or
    // there was nothing to import.
    bool ImportLegacyTools(const TIniFile& settings);
};

// A library that loads and saves files of some extensions.
class TLoadSavePlugin {
public:
    const std::string& Filename() const { return filename_; }
    void SetFilename(const std::string& value) { filename_ = value; }
    // ";"-separated, with or without their dot.
    const std::string& Extensions() const { return extensions_; }
    void SetExtensions(const std::string& value) { extensions_ = value; }

private:
    std::string filename_;
    std::string extensions_;
};

void CopyLoadSavePlugin(TLoadSavePlugin& target, const TLoadSavePlugin& source);

class TLoadSavePluginList : public TOwnedItems<TLoadSavePlugin> {
public:
    TLoadSavePluginList() = default;
    TLoadSavePluginList(const TLoadSavePluginList& other) : TOwnedItems() { CopyFrom(other); }
    TLoadSavePluginList& operator=(const TLoadSavePluginList& other);

    void CopyFrom(const TLoadSavePluginList& source);
    // The first plug-in that claims the file's extension (case ignored); none for a name
    // without extension.
    TLoadSavePlugin* FindForFile(const std::string& fileName) const;
};

// Favourite files and folders, the external tools and the load/save plug-ins; kept in an XML
// file beside the settings file, which several instances of the program may keep at once.
class TFavFiles {
public:
    TFavFiles();
    ~TFavFiles();
    TFavFiles(const TFavFiles&) = delete;
    TFavFiles& operator=(const TFavFiles&) = delete;

    TStringList& Files() { return files_; }
    const TStringList& Files() const { return files_; }
    // Entries "folder|title|filter index" (see SplitFavFolder).
    TStringList& Folders() { return folders_; }
    const TStringList& Folders() const { return folders_; }
    TEditorToolList& Tools() { return tools_; }
    const TEditorToolList& Tools() const { return tools_; }
    TLoadSavePluginList& LoadSavePlugIns() { return plugins_; }
    const TLoadSavePluginList& LoadSavePlugIns() const { return plugins_; }

    // The file is read completely before anything changes: a file that is missing leaves the
    // object as it was, one that fails raises Exception and leaves it as it was too.
    void LoadFromFile(const std::string& fileName);
    // The whole lists, written to a temporary file that then replaces the target; raises
    // EFileError.
    void SaveToFile(const std::string& fileName);
    // Whether the lists differ from what this object last read from or wrote to a file.
    bool Modified() const;
    // Puts only what changed since then into the file as it stands now (see MergeIntoFile):
    // entries added, removed, edited or moved here, while what another instance added, removed
    // or edited meanwhile stays; of an entry both changed, this change, the later one, wins. An
    // entry keeps its identity through an edit by its tool's title, its plug-in's library or its
    // favourite folder's folder. The lists then hold what was written. Nothing happens when
    // nothing changed. Raises EFileError, or Exception when the file does not parse: it is not
    // written over then, and the changes stay for the next write.
    void UpdateFile(const std::string& fileName);
    // The XML text as it is written.
    std::string ToXml() const;

private:
    void Assign(const TFavFiles& source);
    void Read(const std::string& bytes, const std::string& fileName);
    void TakeAsWritten();

    TStringList files_;
    TStringList folders_;
    TEditorToolList tools_;
    TLoadSavePluginList plugins_;
    // What the file held when this object last read or wrote it; none before.
    std::unique_ptr<TFavFiles> written_;
};

// The favourites file: the settings file's name with the extension ".xml".
std::string FavFilesName(const std::string& settingsFileName);

// Orders project files: those directly in the project's folder first, then by full name
// (case ignored, ties exactly).
int CompareProjectFiles(const std::string& projectFolder, const std::string& a, const std::string& b);

class TProject {
public:
    TProject() { Clear(); }
    TProject(const TProject& other) { Assign(other); }
    TProject& operator=(const TProject& other)
    {
        Assign(other);
        return *this;
    }
    // Everything, file name and modified flag included (not the event).
    void Assign(const TProject& source);

    // Title "neues Projekt", no file, folder, files or tools, filter 0, no special tool,
    // unmodified; the main file and the desktop switch stay.
    void Clear();

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& value);
    const std::string& MainFile() const { return mainFile_; }
    // An empty folder becomes the main file's folder.
    void SetMainFile(const std::string& value);
    const std::string& Folder() const { return folder_; }
    // An empty value while a main file is set gives the main file's folder.
    void SetFolder(const std::string& value);
    // Index in the file-type filter list; never below 0 (users clamp it to their list).
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int value) { filterIndex_ = value < 0 ? 0 : value; }
    bool SpecialTool() const { return specialTool_; }
    void SetSpecialTool(bool value) { specialTool_ = value; }
    bool SaveDesktop() const { return saveDesktop_; }
    void SetSaveDesktop(bool value) { saveDesktop_ = value; }
    TEditorToolList& Tools() { return tools_; }
    const TEditorToolList& Tools() const { return tools_; }
    const TStringList& Files() const { return files_; }
    void SetFiles(const TStrings& value);

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& value) { fileName_ = value; }
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }
    // The project file's name with the extension ".vyd"; empty without a project file.
    std::string DesktopFileName() const;

    // The first tool, made empty when there is none.
    TEditorTool* ProjectTool();
    void SortFiles(TStringList& list) const;

    // The file is read completely before anything changes. When it exists and reads, the
    // object takes it over (files sorted, unmodified) and shows it in the file manager; a file
    // that fails raises Exception and changes nothing. The file name is taken unless it failed.
    // A relative main file is taken as relative to the project file's folder.
    void LoadFromFile(const std::string& fileName);
    // Writes the file (temporary file, then renamed), takes the name, deletes the desktop file
    // unless SaveDesktop is on, and clears Modified. Raises EFileError.
    void SaveToFile(const std::string& fileName);
    std::string ToXml() const;

    // Selects the filter and shows the folder in the side panel; set by the main window.
    std::function<void(const TProject& Sender)> OnShowInFileManager;
    void ShowInFileManager() const;

private:
    std::string title_;
    std::string mainFile_;
    std::string folder_;
    int filterIndex_ = 0;
    bool specialTool_ = false;
    bool saveDesktop_ = false;
    TEditorToolList tools_;
    TStringList files_;
    std::string fileName_;
    bool modified_ = false;
};

// "folder|title|filter index"; without "|" the folder alone (title = folder, index 0).
void SplitFavFolder(const std::string& entry, std::string& title, std::string& folder, int& filterIndex);
void GetFavFolderPaths(const TStrings& entries, TStrings& list);
// ---- End of the persistent documents -------------------------------------------------------

class QString;
class TCustomImageList;
class TCustomTxMacroRecorder;
class TEditorTabSheet;
class TkvIniFile;

// ---- Editor control and main-window services ----------------------------------------------

// What tabs, frames and dialogs need of the main window: they reach it only through this, never
// through the window class. The main window derives from it and sets MainHost; until it exists
// (and in tests) the calls that reach it do nothing.
class TkvMainHost {
public:
    virtual ~TkvMainHost() = default;
    virtual void UpdateActionStates() {}
    virtual void SetFormatOemChecked(bool) {}
    // Check marks of the selection-mode actions.
    virtual void SetSelectionChecks(bool normal, bool column) { (void)normal, (void)column; }
    virtual bool MainWindowVisible() const { return false; }

    // The settings file and the favourites file's lists; nullptr before the window has them.
    virtual TkvIniFile* Settings() const { return nullptr; }
    virtual TFavFiles* Favourites() const { return nullptr; }
    virtual void ApplyTheme(const std::string&) {}

    // The active document.
    virtual TEditorTabSheet* ActiveEditorSheet() const { return nullptr; }
    // The editor of the active editor tab, or the focused side of a comparison tab.
    virtual TCustomTxEdit* ActiveTxEdit() const { return nullptr; }

    // Opening documents.
    virtual void OpenFile(const std::string& fileName, bool hex = false) { (void)fileName, (void)hex; }
    virtual void ShowOpenDialog() {}
    virtual void NewDocument() {}
    // Searches the active editor as the find dialog does; options are TTxEditSearchOptions bits.
    virtual void FindTextWithOptions(const std::string& text, int options) { (void)text, (void)options; }
    // The filter last chosen in the open dialog and the folder the file manager shows.
    virtual int OpenDialogFilterIndex() const { return 1; }
    virtual std::string FolderTreePath() const { return std::string(); }

    // Panels: the file shelf, the message list and the script editor's page.
    virtual void AddToFilePanel(const std::string&) {}
    virtual void ClearMessages() {}
    virtual void AddMessage(const QString&) {}
    virtual void ShowScriptEditorPage() {}

    // The save dialog with fileName proposed; false when cancelled, else fileName is the choice.
    virtual bool ExecuteSaveDialog(std::string& fileName) { (void)fileName; return false; }
    virtual TCustomTxMacroRecorder* MacroRecorder() const { return nullptr; }
    virtual TCustomImageList* BookmarkImages() const { return nullptr; }
    // The load/save plug-in library that claims the file, empty when none does.
    virtual std::string PlugInForFile(const std::string&) const { return std::string(); }
};
extern TkvMainHost* MainHost;

// The program's settings: the registry's settings file, or a store of defaults without one.
TIniFile& ApplicationSettings();

// Applies [Editor] of the settings file to any editor, in a fixed order.
void ApplyEditorSettings(TCustomTxEdit* editor);

// Every file's or download's bytes that go into an editor pass one decoder, the one of the
// editor tabs: UTF-8 whose characters Windows-1252 has is decoded to it, anything else stays
// bytes. Text of an OEM highlighter (its tag 1) stays bytes too. UTF-8 with characters beyond
// the page is told in the message list, naming origin.
bool DecodesUtf8(const TTxCustomHighlighter* highlighter);
TUtf8Decoding DecodeEditorText(std::string& bytes, const QString& origin);
// The same for a file read into lines (a read error raises as the line list's load does).
TUtf8Decoding LoadEditorFile(TTxEditStringList& lines, const std::string& fileName);
void ReportUtf8Outside(const QString& origin);

class TKelvraTxEdit : public TCustomTxEdit {
public:
    explicit TKelvraTxEdit(QWidget* owner = nullptr);
    ~TKelvraTxEdit() override;

    void ApplySettings();
    bool ShowLineNumbersMod5() const { return showLineNumbersMod5_; }
    void SetShowLineNumbersMod5(bool value) { showLineNumbersMod5_ = value; }

    // Fires OnChangeHighlighter only on a real change.
    TTxCustomHighlighter* GetHighlighter() const { return Highlighter(); }
    void SetHighlighter(TTxCustomHighlighter* value);

    void GutterGetText(TObject* sender, int line, std::string& text);

    TNotifyEvent OnChangeHighlighter;

protected:
    void NotifyPaintTransientEx(TCanvas* canvas, TTransientType type) override;
    void NotifyPaintTransient(TTransientType type) override;
    void NotifyProcessCommand(TTxEditorCommand& command, char& aChar, const TTxCommandData& data) override;

private:
    // Outside a paint: the bracket cells to repaint, so the next paint restores or reddens them.
    void InvalidateBrackets();
    bool showLineNumbersMod5_ = false;
};
// ---- End of the editor control ---------------------------------------------------------------

// ---- Sorting lines (vy_classSort.cpp) --------------------------------------------------------
// Sorts the selected lines, or the whole text when nothing is selected, by CompareSortLines
// (stable: equal lines keep their order); every sorted line ends with CR LF. Both are one
// undoable change; the whole text is rewritten line by line in place, so bookmarks stay.
void SortLines(TCustomTxEdit& editor, bool descending, bool matchCase, bool useColumns, int startCol, int endCol);
