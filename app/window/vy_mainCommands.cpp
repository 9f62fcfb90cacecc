// The main window's own command handlers: files, edit commands, bookmarks, macro recorder, help.
#include "app/window/vy_main.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "app/documents/vy_tabs.h"
#include "platform/Strings.h"
#include "editor/TxEdit.h"
#include "editor/TxMacroRecorder.h"
#include "platform/Exception.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_about.h"
#include "shared/kl_fodlg.h"
#include "shared/kl_ini.h"
#include "shared/kl_lang.h"

#include <QComboBox>
#include <QFileInfo>
#include <QIcon>

using namespace vy_settings;

// Binds the window's actions to their handlers and holds the short handlers for editing,
// bookmarks, macros and sessions. An action's lambda forwards to a window method; related actions
// share one method and pass it a code or a bookmark number. The edit, bookmark and macro handlers
// look up the active view when they run, so no binding depends on the tab that was open at
// connection time. The rest fills the file filters and highlighter lists from dmEditModule and
// answers small requests from the tabs. SetupDialogFilters has to run before
// SetupHighlighterLists, which reads the filter index it sets.
void TwTessivoMain::ConnectHandlers()
{
    // close() sends a close event first, so whatever handles that event can still keep the window
    // open.
    acTerminate->SetOnExecute([this] { close(); });
    acFileOpen->SetOnExecute([this] { ShowOpenDialog(false); });
    acFileHexOpen->SetOnExecute([this] { ShowOpenDialog(true); });
    acFileNew->SetOnExecute([this] { NewDocument(); });
    acFileNewHex->SetOnExecute([this] { NewHexDocumentCommand(); });
    acFileOpenFromUrl->SetOnExecute([this] { OpenFromUrlCommand(); });
    acFileDiff->SetOnExecute([this] { FileDiffCommand(); });
    acExtrasOptions->SetOnExecute([this] { OptionsCommand(); });
    acFileSave->SetOnExecute([this] { SaveActive(); });
    acFileSaveAs->SetOnExecute([this] { SaveActiveAs(); });
    acFileSaveAll->SetOnExecute([this] { SaveAll(); });
    acFileClose->SetOnExecute([this] { CloseActive(); });
    acFileCloseAll->SetOnExecute([this] { CloseAll(); });
    acTabsClose->SetOnExecute([this] { PostCloseTab(); });
    acFileReload->SetOnExecute([this] { ReloadActiveFile(); });
    acFileFindFiles->SetOnExecute([this] { FindFilesInSelectedFolder(); });
    acViewSaveSession->SetOnExecute([this] { SaveSessionCommand(); });
    acViewLoadSession->SetOnExecute([this] { LoadSessionCommand(); });
    acEditCopy->SetOnExecute([this] { EditCommand(ecmCopy); });
    acEditCut->SetOnExecute([this] { EditCommand(ecmCut); });
    acEditPaste->SetOnExecute([this] { EditCommand(ecmPaste); });
    acEditSelectAll->SetOnExecute([this] { EditCommand(ecmSelectAll); });
    acEditUndo->SetOnExecute([this] { EditCommand(ecmUndo); });
    acEditRedo->SetOnExecute([this] { EditCommand(ecmRedo); });
    for (TAction* a : fActions) {
        // rfind with start position 0 can match only at the very beginning, which makes it a
        // prefix test. The action's Tag is read when the command runs and becomes the bookmark
        // number.
        if (a->Name().rfind("acGotoBookmark", 0) == 0)
            a->SetOnExecute([this, a] { BookmarkCommand(false, a->Tag()); });
        else if (a->Name().rfind("acSetBookmark", 0) == 0)
            a->SetOnExecute([this, a] { BookmarkCommand(true, a->Tag()); });
    }
    ConnectFormatCommands();
    ConnectPrintCommands();
    acMacroRecord->SetOnExecute([this] { MacroCommand(0); });
    acMacroStop->SetOnExecute([this] { MacroCommand(1); });
    acMacroPlay->SetOnExecute([this] { MacroCommand(2); });
    // The recorder can change state without going through MacroCommand, for instance when a
    // playback ends by itself, so it reports here as well.
    smRecorder->OnStateChange = [this](TObject*) { UpdateMacroActions(); };
    piTessivo = new TKvProjectInfo(this);
    piTessivo->SetProjectName("tessivo");
    piTessivo->ProjectIdent = "tsvo";
    piTessivo->VersionMajor = 2;
    piTessivo->VersionMinor = 0;
    piTessivo->VersionBuild = 0;
    piTessivo->AboutDialogStyle = adVersion3;
    piTessivo->UseVersionInfo = true; // the build's version replaces 2.00
    piTessivo->Loaded();
    acHelpAbout->SetOnExecute([this] {
        // Read when the box first shows: five sizes of the program's picture.
        if (piTessivo->ProjectLogo.isNull())
            piTessivo->ProjectLogo = KvProgramIcon().pixmap(64, 64);
        piTessivo->ShowAbout();
    });
    acHelpHomepage->SetOnExecute([this] { piTessivo->OpenHomepage(); });
    acHelpUpdateCheck->SetOnExecute([this] { piTessivo->OpenUpdateCheck(); });
    ConnectSearchCommands();
    for (TAction* a : {acTerminate, acFileOpen, acFileHexOpen, acFileNew, acFileNewHex, acFileOpenFromUrl, acFileSaveAll,
                       acFileCloseAll, acFileClose, acTabsClose, acViewSaveSession, acViewLoadSession,
                       acHelpAbout, acHelpHomepage, acHelpUpdateCheck, acFileFindFiles})
        a->SetEnabled(true);

    // The page control's three events go through RunReportingFailures, with the handler's work in
    // an inner lambda. Capturing by reference there is sound only as long as that lambda runs
    // before the event returns.
    pcEditor->OnChange = [this](TObject*) { RunReportingFailures([this] { PcEditorChange(); }); };
    pcEditor->OnDrawTab = [this](TjxTBXPageControl* control, int tabIndex, const QRect& rect, bool active) {
        RunReportingFailures([&] { PcEditorDrawTab(control, tabIndex, rect, active); });
    };
    pcEditor->OnMouseDown = [this](TObject*, Qt::MouseButton button, TShiftState shift, int x, int y) {
        RunReportingFailures([&] { PcEditorMouseDown(button, shift, x, y); });
    };
}

// Cut and paste act on an editor tab's text view only; copy also on a comparison tab's
// focused side; undo, redo and select all also on the hex view.
void TwTessivoMain::EditCommand(int which)
{
    // The hex view is dealt with before ActiveTxEdit is asked. HexEditCommand takes over
    // completely, so the refresh at the end of this method is not reached on that path.
    if (ActiveIsHex()) {
        HexEditCommand(which);
        return;
    }
    TCustomTxEdit* edit = ActiveTxEdit();
    if (!edit)
        return;
    // False on a comparison tab, which still has a text view: cut and paste then fall through
    // without effect, while copy makes its own check of the tab kind.
    const bool editorTab = ActiveEditorSheet() != nullptr;
    switch (which) {
    case ecmCopy:
        if (editorTab || ActiveSheet()->Kind() == tkTextDiff)
            edit->CopySelectionToClipboard();
        break;
    case ecmCut:
        if (editorTab && !edit->ReadOnly())
            edit->CutSelectionToClipboard();
        break;
    case ecmPaste:
        if (editorTab && !edit->ReadOnly())
            edit->PasteClipboardText();
        break;
    case ecmSelectAll:
        edit->SelectAllText();
        break;
    case ecmUndo:
        if (!edit->ReadOnly())
            edit->UndoLastChange();
        break;
    case ecmRedo:
        if (!edit->ReadOnly())
            edit->RedoLastChange();
        break;
    }
    // Reached even when a read-only text or the tab kind turned the command down; only the two
    // early returns skip it.
    UpdateActionStates();
}

// Setting a bookmark where it already stands removes it.
void TwTessivoMain::BookmarkCommand(bool set, int number)
{
    TCustomTxEdit* edit = ActiveTxEdit();
    if (!edit)
        return;
    if (!set) {
        edit->JumpToBookmark(number);
        return;
    }
    const TBufferCoord caret = edit->CaretPosition();
    int charPos = 0, line = 0;
    if (edit->FindBookmark(number, charPos, line) && charPos == caret.CharPos && line == caret.LineNo)
        edit->RemoveBookmark(number);
    else
        edit->PlaceBookmark(number, caret.CharPos, caret.LineNo);
}

// Codes: 0 starts recording, 1 stops, anything else plays. Each needs an active text view, so on a
// hex tab the recorder is left untouched.
void TwTessivoMain::MacroCommand(int which)
{
    TCustomTxEdit* edit = ActiveTxEdit();
    if (!edit || ActiveIsHex())
        return;
    if (which == 0)
        smRecorder->StartRecording(edit);
    else if (which == 1)
        smRecorder->StopMacro();
    else
        smRecorder->PlayMacro(edit);
    UpdateMacroActions();
}

namespace {

// Sets every field the session commands rely on before each use, so nothing from the dialog's
// previous use, such as an old file name, shows up.
void PrepareSessionDialog(TkvOpenDialog& dialog, const char* title)
{
    dialog.DefaultExt = "vyd";
    dialog.Filter = "Sitzungsdateien (*.vyd)|*.vyd";
    dialog.Title = title;
    dialog.FileName.clear();
}

} // namespace

void TwTessivoMain::SaveSessionCommand()
{
    PrepareSessionDialog(*dExportFile, "Sitzung speichern");
    if (dExportFile->Execute())
        SaveSession(dExportFile->FileName);
}

void TwTessivoMain::LoadSessionCommand()
{
    PrepareSessionDialog(*dImportFile, "Sitzung wiederherstellen");
    if (dImportFile->Execute())
        LoadSession(dImportFile->FileName, true);
}

// ---- lists the registry fills ----------------------------------------------------------

void TwTessivoMain::SetupDialogFilters()
{
    std::string filter;
    dmEditModule->GetFilter(filter);
    dOpen->Filter = QString::fromStdString(filter);
    // FilterIndex counts from 1, the stored setting from 0, hence the + 1. With 5 filters a stored
    // 9 is cut to 4 and gives index 5; a stored -1 gives 1. The inner max keeps the upper bound at
    // 0 for an empty list, because std::clamp requires that it is not below the lower one.
    const int filters = static_cast<int>(KvQtNameFilters(dOpen->Filter).size());
    // A stored filter beyond the list would select nothing.
    dOpen->FilterIndex = std::clamp(ReadSetting(*fSettings, editor::LastFilter), 0, std::max(0, filters - 1)) + 1;
    dSave->Filter = dOpen->Filter;
    dSave->FilterIndex = dOpen->FilterIndex;
}

namespace {

// Entries with their display index as item data.
void FillCombo(QComboBox& combo, const TStringList& names)
{
    // Clearing first lets the lists be filled again without doubling their entries.
    combo.clear();
    for (int i = 0; i < names.Count(); ++i)
        combo.addItem(QString::fromStdString(names[i]), ObjectDisplayIndex(names.GetObject(i)));
}

} // namespace

void TwTessivoMain::SetupHighlighterLists()
{
    TStringList names;
    dmEditModule->GetHighlighterNames(names);
    FillCombo(*cbHighlighters, names);
    cbHighlighters->setCurrentIndex(cbHighlighters->count() > 0 ? 0 : -1);
    dmEditModule->LoadHighlighterSettings();
    TStringList filters;
    dmEditModule->GetFilterNames(filters);
    FillCombo(*cbFileManagerFilters, filters);
    // Back from the dialog's 1-based index to the combo's 0-based one: FilterIndex 3 selects entry
    // 2. If the combo has fewer entries than that, the first is chosen.
    const int index = dOpen->FilterIndex - 1;
    cbFileManagerFilters->setCurrentIndex(index < cbFileManagerFilters->count() ? index : 0);
}

// ---- what the tabs ask of the window ---------------------------------------------------

void TwTessivoMain::SetFormatOemChecked(bool value)
{
    acFormatOem->setChecked(value);
}

void TwTessivoMain::SetSelectionChecks(bool normal, bool column)
{
    acEditSelectionNormal->setChecked(normal);
    acEditSelectionColumn->setChecked(column);
}

// fileName goes in as the suggestion and comes back as the choice. On cancel it keeps its value
// and the result is false.
bool TwTessivoMain::ExecuteSaveDialog(std::string& fileName)
{
    dSave->FileName = fileName;
    if (!dSave->Execute())
        return false;
    fileName = dSave->FileName;
    return true;
}

// An empty result means either that no favourites are loaded or that no plug-in matches the file;
// callers cannot tell the two apart.
std::string TwTessivoMain::PlugInForFile(const std::string& fileName) const
{
    if (!fFavourites)
        return std::string();
    const TLoadSavePlugin* plugin = fFavourites->LoadSavePlugIns().FindForFile(fileName);
    return plugin ? plugin->Filename() : std::string();
}
