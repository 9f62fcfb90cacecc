// The project and tool commands of the main window, the side panel's pages "Projekt" and
// "Tools", and the message list's jump to a compiler message's line.
#include "app/window/vy_main.h"

#include "app/vy_class.h"
#include "app/project/vy_proj.h"
#include "app/project/vy_projFiles.h"
#include "app/project/vy_runtool.h"
#include "app/options/vy_settings.h"
#include "app/documents/vy_tabs.h"
#include "app/project/vy_tool.h"
#include "editor/TxEdit.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include "platform/PathNames.h"
#include "shared/kl_forms.h"
#include "shared/kl_ini.h"
#include "shared/kl_msgbx.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <sys/stat.h>

namespace {

// The message list as a string list of ANSI lines.
class TListWidgetStrings : public TStrings {
public:
    explicit TListWidgetStrings(QListWidget& list) : list_(list) {}
    int Count() const override { return list_.count(); }
    std::string Get(int index) const override { return QStringToAnsi(list_.item(index)->text()); }
    void Insert(int index, const std::string& s) override { list_.insertItem(index, AnsiToQString(s)); }
    void Delete(int index) override { delete list_.takeItem(index); }
    void Clear() override { list_.clear(); }

private:
    QListWidget& list_;
};

QString Ui(const std::string& ansi) { return AnsiToQString(ansi); }

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

} // namespace

void TwTessivoMain::CreateProjectPages()
{
    fProject = std::make_unique<TProject>();
    fProject->OnShowInFileManager = [this](const TProject& p) { ShowProjectInFileManager(p); };

    tbProject->addActions({acProjectAddFiles, acProjectRemoveFiles, acProjectOpenFile});
    lbProjectFiles = new TProjectFileList(tsProject);
    lbProjectFiles->setObjectName("lbProjectFiles");
    tsProject->layout()->addWidget(lbProjectFiles);
    connect(lbProjectFiles->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateProjectActions(); });
    connect(lbProjectFiles, &QAbstractItemView::doubleClicked, this,
            [this] { RunReportingFailures([&] { acProjectOpenFile->Execute(); }); });

    tbFavTools->addActions({acToolsRun, acToolsAdd, acToolsEdit, acToolsDelete, acToolsUp, acToolsDown});
    lbTools = new QListWidget(tsFavTools);
    lbTools->setObjectName("lbTools");
    tsFavTools->layout()->addWidget(lbTools);
    connect(lbTools, &QListWidget::itemActivated, this, [this] { RunReportingFailures([&] { ToolsRun(); }); });

    connect(lbMessages, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { JumpToMessageLine(lbMessages->row(item)); });

    dProjectOpen = new TkvOpenDialog(this);
    dProjectOpen->DefaultExt = "vyj";
    dProjectOpen->Filter = "Projekte (*.vyj)|*.vyj";
    dProjectOpen->Title = "Projekt öffnen";
    dProjectSave = new TkvSaveDialog(this);
    dProjectSave->DefaultExt = "vyj";
    dProjectSave->Filter = "Projekte (*.vyj)|*.vyj";
    dProjectSave->Title = "Projekt speichern";
}

void TwTessivoMain::ConnectProjectCommands()
{
    auto bind = [](TAction* a, std::function<void()> f) { a->SetOnExecute(std::move(f)); };
    bind(acProjectNew, [this] { ProjectNew(); });
    bind(acProjectOpen, [this] { ProjectOpenCommand(); });
    bind(acProjectSave, [this] { ProjectSave(); });
    bind(acProjectSaveAs, [this] { ProjectSaveAs(); });
    bind(acProjectClose, [this] { SetProjectOpen(false); });
    bind(acProjectProperties, [this] { ProjectProperties(); });
    bind(acProjectAddFiles, [this] { ProjectAddFiles(); });
    bind(acProjectRemoveFiles, [this] { ProjectRemoveFiles(); });
    bind(acProjectOpenFile, [this] { ProjectOpenSelected(); });
    bind(acProjectSyncFilemanager, [this] {
        fProject->ShowInFileManager();
        ShowSidePanelPage(tsFileManager);
    });
    bind(acProjectSyncFileBrowser, [this] { OpenFileBrowserTab(fProject->Folder(), fProject->FilterIndex()); });
    bind(acToolsCompile, [this] { ToolsCompile(); });
    bind(acToolsRun, [this] { ToolsRun(); });
    bind(acToolsAdd, [this] { ToolsAdd(); });
    bind(acToolsEdit, [this] { ToolsEdit(); });
    bind(acToolsDelete, [this] { ToolsDelete(); });
    bind(acToolsUp, [this] { ToolsMove(-1); });
    bind(acToolsDown, [this] { ToolsMove(1); });
    bind(acToolsSelect, [this] {
        ShowSidePanelPage(tsFavTools);
        lbTools->setFocus();
    });
    connect(lbTools, &QListWidget::currentRowChanged, this, [this] { UpdateToolActions(); });
    connect(pcFileManager, &QTabWidget::currentChanged, this, [this] {
        UpdateToolActions();
        UpdateProjectActions();
    });
    SetProjectOpen(false);
}

void TwTessivoMain::ShowFavouriteTools()
{
    ShowToolTitles();
    if (lbTools->count() > 0)
        lbTools->setCurrentRow(0);
}

void TwTessivoMain::FillProjectDialogFilters(TwProjectProperties& dialog) const
{
    dialog.FilterNames.Clear();
    for (int i = 0; i < cbFileManagerFilters->count(); ++i)
        dialog.FilterNames.Add(QStringToAnsi(cbFileManagerFilters->itemText(i)));
    dialog.DialogFilter = dOpen->Filter;
}

void TwTessivoMain::UpdateToolActions()
{
    if (pcFileManager->currentWidget() != tsFavTools)
        return;
    int i = lbTools->currentRow(), n = lbTools->count();
    for (TAction* a : {acToolsEdit, acToolsDelete, acToolsRun, acToolsCompile})
        a->SetEnabled(i >= 0);
    acToolsUp->SetEnabled(i > 0);
    acToolsDown->SetEnabled(i >= 0 && i < n - 1);
}

// ---- open, close, save ---------------------------------------------------------------------

bool TwTessivoMain::QueryCloseProject()
{
    if (fProjectOpen && fProject->Modified()) {
        QString text = Ui(fProject->Title())
                         + " wurde verändert. Wollen Sie die Änderungen speichern?\n\n"
                           "Wählen Sie \"Ja\" um die Datei zu speichern, \"Nein\" um die Änderungen zu "
                           "verwerfen oder brechen Sie die Aktion ab.";
        switch (ShowMessageBox("Projekt wurde verändert.", text, mkConfirmation, {bnYes, bnNo, bnCancel})) {
        case mrYes:
            ProjectSave();
            if (fProject->Modified())
                return false;
            SaveProjectDesktop();
            return true;
        case mrNo:
            return true;
        default:
            return false;
        }
    }
    SaveProjectDesktop();
    return true;
}

void TwTessivoMain::SaveProjectDesktop()
{
    // Without a project file there is no desktop file: an empty name would be the settings file.
    // A desktop that cannot be written (one that could not be read is left as it is) is
    // reported, and the close it belongs to goes on: the project and the window may still go.
    if (fProjectOpen && fProject->SaveDesktop() && !fProject->DesktopFileName().empty())
        RunReportingFailures([this] { SaveSession(fProject->DesktopFileName()); });
}

void TwTessivoMain::SetProjectOpen(bool open)
{
    if (!open) {
        if (!QueryCloseProject())
            return;
        fProjectOpen = false;
        setWindowTitle("tessivo");
        lbProjectFiles->Clear();
        fProject->Clear();
    } else {
        setWindowTitle("tessivo - " + Ui(fProject->Title()));
        ShowProjectFiles();
        if (!fProject->DesktopFileName().empty())
            LoadSession(fProject->DesktopFileName(), true);
        fProjectOpen = true;
        UpdateProjectActions();
    }
    for (TAction* a : {acProjectSave, acProjectSaveAs, acProjectClose, acProjectProperties, acProjectSyncFilemanager,
                       acProjectSyncFileBrowser, acProjectAddFiles, acProjectRemoveFiles, acProjectOpenFile})
        a->SetEnabled(fProjectOpen);
    acViewSaveSession->SetEnabled(!fProjectOpen);
    acViewLoadSession->SetEnabled(!fProjectOpen);
    if (fProjectOpen)
        UpdateProjectActions();
}

// Caption, file list and actions, without touching the open documents.
void TwTessivoMain::RefreshProjectView()
{
    setWindowTitle("tessivo - " + Ui(fProject->Title()));
    ShowProjectFiles();
    UpdateProjectActions();
}

void TwTessivoMain::ShowProjectFiles()
{
    lbProjectFiles->SetFiles(fProject->Files().ToVector(), fProject->Folder());
}

bool TwTessivoMain::ReadProjectFile(const std::string& fileName, TProject& into)
{
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        AddMessage(QString::fromUtf8("Datei \"%1\" existiert nicht.").arg(FileNameToQString(fileName)));
        return false;
    }
    into.LoadFromFile(fileName); // raises on a bad file; the open project stays
    return true;
}

void TwTessivoMain::TakeProject(const TProject& loaded)
{
    // The open project was asked about (and its desktop written) before; it is closed here, so
    // that the Close All of the new project's desktop writes nothing of it into the new one's.
    fProjectOpen = false;
    fProject->Assign(loaded);
    fProject->ShowInFileManager();
    AddToProjectMRU(fProject->FileName());
    SetProjectOpen(true);
}

void TwTessivoMain::OpenProjectFile(const std::string& fileName)
{
    TProject loaded;
    if (!ReadProjectFile(fileName, loaded) || !QueryCloseProject())
        return;
    TakeProject(loaded);
    ShowSidePanelPage(tsProject);
}

void TwTessivoMain::ProjectOpenCommand()
{
    if (!QueryCloseProject())
        return;
    dProjectOpen->InitialDir = FolderTreePath();
    dProjectOpen->FileName.clear();
    if (!dProjectOpen->Execute())
        return;
    TProject loaded;
    if (ReadProjectFile(dProjectOpen->FileName, loaded))
        TakeProject(loaded);
}

void TwTessivoMain::ProjectNew()
{
    if (!QueryCloseProject())
        return;
    // A cleared copy: the open project, its file, files and tools stay until the dialog is confirmed.
    TProject fresh(*fProject);
    fresh.Clear();
    TwProjectProperties dialog(this);
    FillProjectDialogFilters(dialog);
    bool ok = dialog.NewProject(fresh);
    if (dialog.ProjectToolEdited())
        fToolTrust.Trust(*fresh.ProjectTool(), fresh.MainFile());
    if (!ok)
        return;
    fToolTrust.TrustMainFile(fresh.MainFile());
    fProjectOpen = false;
    fProject->Assign(fresh);
    SetProjectOpen(true);
    fProject->SetModified(true);
}

void TwTessivoMain::ProjectSave()
{
    if (fProject->FileName().empty()) {
        dProjectSave->InitialDir = FolderTreePath();
        dProjectSave->FileName = "Projekt1.vyj";
        if (!dProjectSave->Execute())
            return;
        fProject->SetFileName(dProjectSave->FileName);
        AddToProjectMRU(fProject->FileName());
    }
    if (!fProject->FileName().empty())
        fProject->SaveToFile(fProject->FileName());
}

void TwTessivoMain::ProjectSaveAs()
{
    dProjectSave->FileName = fProject->FileName();
    if (dProjectSave->Execute())
        fProject->SaveToFile(dProjectSave->FileName);
}

void TwTessivoMain::ProjectProperties()
{
    TwProjectProperties dialog(this);
    FillProjectDialogFilters(dialog);
    const std::string mainFile = fProject->MainFile();
    bool ok = dialog.EditProject(*fProject);
    if (dialog.ProjectToolEdited())
        fToolTrust.Trust(*fProject->ProjectTool(), fProject->MainFile());
    if (!ok)
        return;
    if (fProject->MainFile() != mainFile)
        fToolTrust.TrustMainFile(fProject->MainFile());
    RefreshProjectView();
}

void TwTessivoMain::ShowProjectInFileManager(const TProject& project)
{
    int count = cbFileManagerFilters->count();
    int index = project.FilterIndex();
    cbFileManagerFilters->setCurrentIndex(count == 0 ? -1 : index >= 0 && index < count ? index : 0);
    if (!project.Folder().empty())
        BrowseFolderTree(project.Folder());
}

// ---- the project's files -------------------------------------------------------------------

void TwTessivoMain::ProjectAddFiles()
{
    int count = cbFileManagerFilters->count();
    int index = fProject->FilterIndex();
    dOpen->FilterIndex = (index >= 0 && (count == 0 || index < count) ? index : 0) + 1;
    dOpen->InitialDir = fProject->Folder();
    dOpen->FileName.clear();
    TOpenOptions saved = dOpen->Options;
    dOpen->Options.Exclude(ofFileMustExist);
    dOpen->Options.Exclude(ofPathMustExist);
    dOpen->Options.Include(ofAllowMultiSelect);
    bool ok = dOpen->Execute();
    dOpen->Options = saved;
    if (!ok)
        return;
    AddProjectFiles(dOpen->Files());
}

void TwTessivoMain::AddProjectFiles(const TStrings& names)
{
    // Names are compared exactly: "A.pas" and "a.pas" are two files here.
    std::vector<std::string> files = fProject->Files().ToVector();
    auto add = [&](const std::string& f) {
        if (std::find(files.begin(), files.end(), f) == files.end())
            files.push_back(f);
    };
    for (int i = 0; i < names.Count(); ++i) {
        std::string name = names[i];
        if (!HasWildcards(name) || QFileInfo::exists(FileNameToQString(name))) {
            add(name);
            continue;
        }
        std::string folder = FolderOf(name);
        QDir dir(FileNameToQString(folder.empty() ? WithSlash(fProject->Folder()) : folder));
        QStringList matches = dir.entryList({FileNameToQString(name.substr(folder.size()))},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive,
                                            QDir::Name);
        for (const QString& m : matches)
            add(QStringToFileName(dir.filePath(m)));
    }
    TStringList list;
    for (const std::string& f : files)
        list.Add(f);
    fProject->SortFiles(list);
    fProject->SetFiles(list);
    ShowProjectFiles();
    UpdateProjectActions();
}

void TwTessivoMain::ProjectRemoveFiles()
{
    int row = lbProjectFiles->currentRow();
    if (row < 0)
        return;
    TStringList list;
    list.Assign(fProject->Files());
    if (row < list.Count())
        list.Delete(row);
    fProject->SetFiles(list);
    ShowProjectFiles();
    lbProjectFiles->setCurrentRow(std::min(row, lbProjectFiles->count() - 1));
    UpdateProjectActions();
}

void TwTessivoMain::ProjectOpenSelected()
{
    const int row = lbProjectFiles->currentRow();
    if (row < 0)
        return;
    // A device or pipe that a received project names would open as an empty tab, or block.
    const std::string file = lbProjectFiles->File(row);
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        AddMessage(QString::fromUtf8("Datei \"%1\" ist keine reguläre Datei.").arg(FileNameToQString(file)));
        return;
    }
    OpenFile(file, false);
}

void TwTessivoMain::UpdateProjectActions()
{
    if (pcFileManager->currentWidget() != tsProject)
        return;
    bool selected = fProjectOpen && lbProjectFiles->currentRow() >= 0;
    acProjectRemoveFiles->SetEnabled(selected);
    acProjectOpenFile->SetEnabled(selected);
}

// ---- tools ---------------------------------------------------------------------------------

void TwTessivoMain::RunTool(const TEditorTool& tool, const std::string& fileName)
{
    TListWidgetStrings messages(*lbMessages);
    TToolRunResult r = RunToolCommands(tool, fileName, messages, [this] { lbMessages->repaint(); });
    if (r.newTab) {
        NewDocument();
        // The tab's flag, not only the editor's: closing it asks before the output is lost.
        if (TEditorTabSheet* sheet = ActiveEditorSheet()) {
            sheet->Editor()->ReplaceBufferText(r.output);
            sheet->SetModified(true);
        }
    }
    if (lbMessages->count() > 0)
        lbMessages->setCurrentRow(lbMessages->count() - 1);
    ShowMultipanelPage(tsMessagesOutput);
}

void TwTessivoMain::JumpToMessageLine(int row)
{
    QListWidgetItem* item = lbMessages->item(row);
    TCustomTxEdit* editor = ActiveTxEdit();
    if (!item || !editor)
        return;
    int line = MessageLineNumber(QStringToAnsi(item->text()));
    if (line <= 0)
        return;
    editor->SetCaretPosition(TBufferCoord{1, line});
    editor->setFocus();
}

void TwTessivoMain::ToolsCompile()
{
    TEditorTool* tool = nullptr;
    std::string file;
    if (fProjectOpen) {
        file = fProject->MainFile();
        // The user's own tool too runs on what the project names, which may come from elsewhere.
        const bool own = !fProject->SpecialTool();
        tool = own ? Favourites()->Tools().FindByExtension(file, true) : fProject->ProjectTool();
        if (tool && !fToolTrust.Confirm(*tool, file, own))
            return;
    } else {
        if (!ActiveEditorSheet() || !SaveActiveForTool(file, false))
            return;
        tool = Favourites()->Tools().FindByExtension(file, true);
    }
    if (!tool) {
        ShowMessageBox("Kein Compiler definiert", "Für diese Dateierweiterung ist kein Compiler definiert.", mkError,
                       {bnOk});
        return;
    }
    RunTool(*tool, file);
}

void TwTessivoMain::ToolsRun()
{
    int row = lbTools->currentRow();
    if (row < 0 || row >= Favourites()->Tools().Count() || !ActiveEditorSheet())
        return;
    std::string file;
    if (SaveActiveForTool(file, true) && !file.empty())
        RunTool(*Favourites()->Tools().Items(row), file);
}

bool TwTessivoMain::SaveActiveForTool(std::string& fileName, bool ask)
{
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet)
        return false;
    if (sheet->Modified() || sheet->FileName().empty()) {
        bool save = true;
        if (ask)
            save = ShowMessageBox("Datei nicht gespeichert.",
                                  "Die Datei wurde noch nicht gespeichert. Wollen Sie die Änderungen vor dem "
                                  "Aufruf des Werkzeuges speichern?",
                                  mkConfirmation, {bnYes, bnNo}) == mrYes;
        // "No" runs the tool on what was saved last.
        if (save && !sheet->Save())
            return false;
    }
    fileName = sheet->FileName();
    return true;
}

bool TwTessivoMain::RunToolShortCut(uint16_t key, TShiftState shift)
{
    if (!ActiveEditorSheet())
        return false;
    TEditorTool* tool = Favourites()->Tools().FindByShortCut(key, shift);
    if (!tool)
        return false;
    std::string file;
    if (SaveActiveForTool(file, false))
        RunTool(*tool, file);
    return true;
}

void TwTessivoMain::ShowToolTitles()
{
    // Shown again after the list took in another instance's tools, the tool selected stays so.
    const int row = lbTools->currentRow();
    const QString selected = lbTools->currentItem() ? lbTools->currentItem()->text() : QString();
    lbTools->clear();
    for (int i = 0; i < Favourites()->Tools().Count(); ++i)
        lbTools->addItem(Ui(Favourites()->Tools().Items(i)->Title()));
    const QList<QListWidgetItem*> same = lbTools->findItems(selected, Qt::MatchExactly);
    lbTools->setCurrentRow(row >= 0 && !same.isEmpty() ? lbTools->row(same.first())
                                                       : std::min(row, lbTools->count() - 1));
}

void TwTessivoMain::ToolsAdd()
{
    TEditorToolList& tools = Favourites()->Tools();
    TEditorTool* tool = tools.Add();
    if (EditTool(*tool)) {
        lbTools->addItem(Ui(tool->Title()));
        lbTools->setCurrentRow(lbTools->count() - 1);
    } else {
        tools.Delete(tools.IndexOf(tool));
    }
    UpdateToolActions();
    SaveFavourites();
}

void TwTessivoMain::ToolsEdit()
{
    int row = lbTools->currentRow();
    if (row < 0 || row >= Favourites()->Tools().Count())
        return;
    TEditorTool* tool = Favourites()->Tools().Items(row);
    if (!EditTool(*tool))
        return;
    lbTools->item(row)->setText(Ui(tool->Title()));
    SaveFavourites();
}

void TwTessivoMain::ToolsDelete()
{
    int row = lbTools->currentRow();
    if (row < 0 || row >= Favourites()->Tools().Count())
        return;
    Favourites()->Tools().Delete(row);
    delete lbTools->takeItem(row);
    lbTools->setCurrentRow(std::min(row, lbTools->count() - 1));
    UpdateToolActions();
    SaveFavourites();
}

void TwTessivoMain::ToolsMove(int delta)
{
    int row = lbTools->currentRow();
    int other = row + delta;
    TEditorToolList& tools = Favourites()->Tools();
    if (row < 0 || other < 0 || other >= tools.Count() || row >= tools.Count())
        return;
    tools.Exchange(row, other);
    lbTools->item(row)->setText(Ui(tools.Items(row)->Title()));
    lbTools->item(other)->setText(Ui(tools.Items(other)->Title()));
    lbTools->setCurrentRow(other);
    SaveFavourites();
}
