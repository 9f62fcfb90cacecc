// The main window's documents until the tab classes exist: no tab is open.
#include "app/vy_main.h"
#include "platform/CodePage.h"
#include "shared/jxTBXPageControl.h"

#include <QEvent>

// Answers the main window's document queries and commands with no document tab open: the sheet and
// editor lookups return null, so callers have to test the result, as FocusEditor and
// ClipboardPaste do. Opening a file does have an effect: OpenFile passes the name to OpenDocument,
// which opens a table tab for a .dbf name, and then enters it in the recent list whether or not a
// tab was opened.
TkvTabSheet* TwTessivoMain::ActiveSheet() const { return nullptr; }
TEditorTabSheet* TwTessivoMain::ActiveEditorSheet() const { return nullptr; }
TkvTabSheet* TwTessivoMain::ActiveEditorOrDiffSheet() const { return nullptr; }
TCustomTxEdit* TwTessivoMain::ActiveTxEdit() const { return nullptr; }
TMPHexEditor* TwTessivoMain::ActiveHexEditor() const { return nullptr; }
bool TwTessivoMain::ActiveIsHex() const { return false; }
TEditorTabSheet* TwTessivoMain::EditorSheet(int) const { return nullptr; }
void TwTessivoMain::ShowOpenDialog(bool) {}
void TwTessivoMain::OpenFile(const std::string& fileName, bool hex) { OpenDocument(fileName, hex); AddToFileMRU(fileName); }
void TwTessivoMain::OpenDocument(const std::string& fileName, bool)
{
    // Only tables have their tab so far; text documents follow with the editor tabs.
    const size_t dot = fileName.rfind('.');
    // The search for a slash rejects a dot that belongs to a folder: "/a.dbf/readme" opens
    // nothing, while "/data/list.dbf" yields ".dbf", which matches once upper-cased.
    if (dot != std::string::npos && fileName.find('/', dot) == std::string::npos &&
        AnsiUpperCase(fileName.substr(dot)) == ".DBF")
        OpenDBaseTab(fileName);
}
TEditorTabSheet* TwTessivoMain::OpenInEditorTab(const std::string&, bool) { return nullptr; }
void TwTessivoMain::NewDocument() {}
void TwTessivoMain::NewHexDocument(int) {}
void TwTessivoMain::NewHexDocumentCommand() {}
// Newest first: index 0 is the file opened last.
void TwTessivoMain::AddToFileMRU(const std::string& fileName) { fMRUList.insert(fMRUList.begin(), fileName); }
void TwTessivoMain::AddToProjectMRU(const std::string& fileName) { fProjectMRUList.insert(fProjectMRUList.begin(), fileName); }
void TwTessivoMain::OpenMRUEntry(int) {}
void TwTessivoMain::SaveActive() {}
void TwTessivoMain::SaveActiveAs() {}
void TwTessivoMain::SaveAll() {}
void TwTessivoMain::CloseActive() {}
// With no tab open nothing can object to closing, so the answer is yes.
bool TwTessivoMain::CloseAll() { return true; }
void TwTessivoMain::PostCloseTab() {}
void TwTessivoMain::WMCloseTab() {}
// The name plays no part; QueryCloseProject alone decides.
bool TwTessivoMain::QuerySaveModified(const std::string&) { return QueryCloseProject(); }
void TwTessivoMain::PcEditorChange() {}
void TwTessivoMain::PcEditorDrawTab(TjxTBXPageControl*, int, const QRect&, bool) {}
void TwTessivoMain::PcEditorMouseDown(Qt::MouseButton, TShiftState, int, int) {}
void TwTessivoMain::CheckActiveFileChanged() {}
void TwTessivoMain::ReloadActiveFile() {}
bool TwTessivoMain::event(QEvent* event) { return QMainWindow::event(event); }
void TwTessivoMain::showEvent(QShowEvent* event) { QMainWindow::showEvent(event); }
void TwTessivoMain::UpdateActionStates() { UpdateFileManagerMenu(); UpdateMultipanelMenu(); UpdateMacroActions(); }
void TwTessivoMain::UpdateMacroActions() {}
void TwTessivoMain::HexEditCommand(int) {}
void TwTessivoMain::SaveSession(const std::string&) {}
void TwTessivoMain::LoadSession(const std::string&, bool) {}
