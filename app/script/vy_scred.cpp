// The script editor frame: its actions, the template, running a script against the active editor.
#include "app/script/vy_scred.h"
#include "app/vy_class.h"
#include "app/window/vy_mainActions.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include "platform/PathNames.h"
#include "platform/Pictures.h"
#include "components/ScriptEngine.h"
#include "shared/kl_fodlg.h"
#include "shared/kl_ini.h"
#include "shared/kl_procs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

using namespace vy_settings;

// The bytes are ANSI, as the editor holds them, hence the escapes for umlauts. The literal is
// split after \xD6 because a hex escape takes in every hex digit that follows, and the "ff" of the
// next word would become part of it.
const char* const kScriptTemplate =
    "var\r\n"
    "  S: String;\r\n"
    "  I: Integer;\r\n"
    "  Lines: TStringList;\r\n"
    "begin\r\n"
    "  S := GetBuffer;   { Holt den markierten Text }\r\n"
    "\r\n"
    "  { Hier kann der Textpuffer auf der Variablen S modifiziert werden }\r\n"
    "\r\n"
    "  { Alternativ kann eine Stringliste f\xFCr die einzelnen Zeilen zur Manipulation verwendet werden }\r\n"
    "  Lines := TStringList.Create;\r\n"
    "  Lines.Text := S;\r\n"
    "  for I := 0 to Lines.Count - 1 do\r\n"
    "    begin\r\n"
    "      {\r\n"
    "      Lines[I] := AnsiUpperCase(Lines[I])\r\n"
    "      }\r\n"
    "    end;\r\n"
    "  S := Lines.Text;\r\n"
    "  Lines.Free;\r\n"
    "\r\n"
    "  NewTab;           { \xD6" "ffnet eine neue Editorlasche und aktiviert sie }\r\n"
    "  SetBuffer(S);     { Schreibt den ver\xE4nderten Text }\r\n"
    "end.";

// Works by replacing a selection: with wholeText, or when nothing is selected, everything is
// selected first. Callers that pass false thus overwrite only the user's selection if there is
// one.
void ReplaceEditorText(TCustomTxEdit* editor, const std::string& text, bool wholeText)
{
    if (wholeText || !editor->HasSelection())
        editor->SelectAllText();
    editor->ReplaceSelectedText(text);
}

// Joins the lines with CR LF between them and none after the last: the lines "a" and "b" give
// "a\r\nb". An editor without lines gives an empty string.
std::string EditorLines(const TCustomTxEdit* editor)
{
    const TTxEditStringList& lines = *editor->Lines();
    std::string text;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines.Get(i);
    }
    return text;
}

std::string EditorBuffer(const TCustomTxEdit* editor)
{
    return editor->HasSelection() ? editor->SelectedText() : EditorLines(editor);
}

namespace {

// Between two polls of a run the windows are repainted at most this often.
constexpr int kPaintIntervalMs = 40;

const char* const kScriptFilter = "Pascal-Skripte (*.pas)|*.pas";

TAction* NewAction(QObject* owner, const char* name, const char* caption, const char* hint, TShortCut key = 0)
{
    return new TAction(owner, name, "Skript", caption, key, hint, 0);
}

} // namespace

// The engine is created first because the host routines are registered on it at the end. The
// actions must exist before the toolbar and the menu that list them, and the menu before the
// editor that uses it as its popup.
TfrScriptEditor::TfrScriptEditor(QWidget* owner) : QWidget(owner), psScript(std::make_unique<TScriptEngine>())
{
    setObjectName("frScriptEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    acScriptExecute = NewAction(this, "acScriptExecute", "Skript &ausführen",
                                "Führt das Skript des Skript-Editors mit dem Inhalt des aktiven Editors aus.",
                                ShortCut(VK_F9, TShiftState{ssCtrl, ssShift}));
    acScriptNew = NewAction(this, "acScriptNew", "&Neues Skript beginnen", "Beginnt die Bearbeitung eines neues Skriptes");
    acScriptOpen = NewAction(this, "acScriptOpen", "Skript &öffnen", "Öffnet ein gespeichertes Skript im Editor");
    acScriptSave = NewAction(this, "acScriptSave", "Skript &speichern", "Speichert das aktive Skript in einer Datei");
    acScriptCopyFromTab = NewAction(this, "acScriptCopyFromTab", "Inhalt aus aktuellem Editor &einfügen",
                                    "Kopiert den Inhalt des aktuellen Editors in den Skript-Editor");
    acScriptCopyToTab = NewAction(this, "acScriptCopyToTab", "Inhalt in aktuellen Editor &kopieren",
                                  "Kopiert den Inhalt des Skript-Editors in den aktuellen Editor");
    acScriptCopyToNewTab = NewAction(this, "acScriptCopyToNewTab", "&Inhalt in neuen Editor kopieren",
                                     "Kopiert den Inhalt des Skript-Editors in einen neuen Editor");
    acToggleToolbar = NewAction(this, "acToggleToolbar", "S&ymbolleiste anzeigen",
                                "Blendet die Symbolleiste ein bzw. wieder aus");
    acToggleToolbar->setCheckable(true);
    acScriptExecute->SetOnExecute([this] { ScriptExecute(); });
    acScriptNew->SetOnExecute([this] { ScriptNew(); });
    acScriptOpen->SetOnExecute([this] { ScriptOpen(); });
    acScriptSave->SetOnExecute([this] { ScriptSave(); });
    acScriptCopyFromTab->SetOnExecute([this] { ScriptCopyFromTab(); });
    acScriptCopyToTab->SetOnExecute([this] { ScriptCopyToTab(); });
    acScriptCopyToNewTab->SetOnExecute([this] { ScriptCopyToNewTab(); });
    acToggleToolbar->SetOnExecute([this] { ToggleToolbar(); });

    // The toolbar and the popup menu are both filled from these two lists, which keeps their
    // entries and order the same.
    const std::initializer_list<TAction*> commands = {acScriptExecute, acScriptNew, acScriptOpen, acScriptSave};
    const std::initializer_list<TAction*> copies = {acScriptCopyFromTab, acScriptCopyToTab, acScriptCopyToNewTab};
    tbScriptEditor = new QToolBar("Verzeichnisse", this);
    tbScriptEditor->setObjectName("tbScriptEditor");
    tbScriptEditor->setMovable(false);
    tbScriptEditor->setFloatable(false);
    KeepPicturesShowing(*tbScriptEditor);
    for (TAction* a : commands)
        tbScriptEditor->addAction(a);
    tbScriptEditor->addSeparator();
    for (TAction* a : copies)
        tbScriptEditor->addAction(a);
    layout->addWidget(tbScriptEditor);

    pmScriptEditor = new QMenu(this);
    pmScriptEditor->setObjectName("pmScriptEditor");
    for (TAction* a : commands)
        pmScriptEditor->addAction(a);
    pmScriptEditor->setDefaultAction(acScriptExecute);
    pmScriptEditor->addSeparator();
    for (TAction* a : copies)
        pmScriptEditor->addAction(a);
    pmScriptEditor->addSeparator();
    // Offered in the menu only, from where a hidden toolbar can be brought back.
    pmScriptEditor->addAction(acToggleToolbar);

    edScript = new TKelvraTxEdit(this);
    edScript->setObjectName("edScript");
    TFont font = edScript->Font();
    font.SetName("Courier New");
    edScript->SetFont(font);
    ApplyEditorSettings(edScript);
    // Without the edit module there is no highlighter to fetch, and the script is shown without
    // one being set here.
    if (dmEditModule)
        edScript->SetHighlighter(dmEditModule->Highlighter("syPascal"));
    edScript->SetWantTabs(true);
    edScript->Gutter()->SetShowLineNumbers(true);
    edScript->Gutter()->SetDigitCount(4);
    edScript->SetPopupMenu(pmScriptEditor);
    edScript->Lines()->SetText(kScriptTemplate);
    // Filling in the template must not count as a change by the user, so the flag is reset after
    // SetText.
    edScript->SetModified(false);
    layout->addWidget(edScript, 1);
    // A starting value only; LoadSettings sets both the toolbar and this check mark from the
    // stored setting.
    acToggleToolbar->SetChecked(true);

    dScriptOpen = new TkvOpenDialog(this);
    dScriptOpen->Title = QString::fromUtf8("Skript-Datei öffnen");
    dScriptOpen->DefaultExt = "pas";
    dScriptOpen->Filter = kScriptFilter;
    dScriptOpen->Options.Include(ofFileMustExist);
    dScriptSave = new TkvSaveDialog(this);
    dScriptSave->Title = "Skript speichern";
    dScriptSave->DefaultExt = "pas";
    dScriptSave->Filter = kScriptFilter;
    dScriptSave->Options.Include(ofOverwritePrompt);

    RegisterHostRoutines(*psScript, *this);
}

// Defined here, where ScriptEngine.h is included, because deleting the engine needs its complete
// type.
TfrScriptEditor::~TfrScriptEditor() = default;

void TfrScriptEditor::LoadSettings(const TIniFile& ini)
{
    // One stored folder serves both dialogs. SetDialogFolder keeps them equal later, which is why
    // SaveSettings can write the folder of the save dialog alone.
    dScriptOpen->InitialDir = ReadFolderSetting(ini, scripts::LastDir);
    dScriptSave->InitialDir = dScriptOpen->InitialDir;
    const bool bar = ReadSetting(ini, scripts::Toolbar);
    tbScriptEditor->setVisible(bar);
    acToggleToolbar->SetChecked(bar);
}

void TfrScriptEditor::SaveSettings(TIniFile& ini) const
{
    WriteFolderSetting(ini, scripts::LastDir, dScriptSave->InitialDir);
    // Asks isHidden, not isVisible: a toolbar on a page that is not showing counts as not visible,
    // and the setting would be stored as off although the user never hid it.
    WriteSetting(ini, scripts::Toolbar, !tbScriptEditor->isHidden());
}

// ---- the host routines ----------------------------------------------------------------------

TCustomTxEdit* TfrScriptEditor::WritableEditor() const
{
    // Null stands for three cases: no main window, no active editor, or a read-only one. A caller
    // that gets an editor may therefore use MainHost without testing it again.
    TCustomTxEdit* editor = MainHost ? MainHost->ActiveTxEdit() : nullptr;
    // A side of a comparison is read-only: writing into it would break its alignment.
    return editor && !editor->ReadOnly() ? editor : nullptr;
}

std::string TfrScriptEditor::GetBuffer()
{
    // Reading is allowed from a read-only editor too, so this does not go through WritableEditor.
    // Without an active editor the script gets an empty string.
    TCustomTxEdit* editor = MainHost ? MainHost->ActiveTxEdit() : nullptr;
    return editor ? EditorBuffer(editor) : std::string();
}

void TfrScriptEditor::SetBuffer(const std::string& text)
{
    TCustomTxEdit* editor = WritableEditor();
    if (!editor)
        return;
    // Replaces the selection, or the whole text when nothing is selected, mirroring what GetBuffer
    // returns. Without a writable editor the call does nothing and reports nothing.
    ReplaceEditorText(editor, text, false);
    // The active editor need not belong to the active sheet; only a sheet whose own editor was
    // written to is marked as modified.
    if (TEditorTabSheet* sheet = MainHost->ActiveEditorSheet(); sheet && sheet->Editor() == editor)
        sheet->SetModified(true);
}

void TfrScriptEditor::NewTab()
{
    if (MainHost)
        MainHost->NewDocument();
}

// ---- the actions ----------------------------------------------------------------------------

void TfrScriptEditor::ShowMessages(const QStringList& lines)
{
    if (!MainHost)
        return;
    // Cleared first, so the list holds only the messages of the latest call.
    MainHost->ClearMessages();
    for (const QString& line : lines)
        MainHost->AddMessage(line);
}

// Compiles the script and runs it on the calling thread; the script reaches the active editor
// through GetBuffer, SetBuffer and NewTab. Compile errors end the method before input is blocked
// or any running state is set.
void TfrScriptEditor::ScriptExecute()
{
    // The poll below processes events while a script runs, so this method could be entered again
    // from inside Execute; the flag turns such a call away.
    if (fRunning)
        return;
    psScript->Script = EditorLines(edScript); // the whole script, whatever is selected
    if (!psScript->Compile()) {
        ShowMessages(psScript->CompilerMessages());
        return;
    }
    // An endless script must not freeze the program: the windows repaint, input is swallowed,
    // and Escape ends the run.
    TInputBlocker blocker;
    QElapsedTimer sincePaint;
    sincePaint.start();
    // The engine calls this during the run, and true ends it. With polls at 10, 39 and 40 ms the
    // first two only look for Escape, and the third also handles events, for about 10 ms at most.
    // Restarting the clock afterwards counts the interval from the end of that work, leaving the
    // script its share of time.
    psScript->Limits.poll = [&] {
        if (sincePaint.elapsed() >= kPaintIntervalMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            sincePaint.restart();
        }
        return blocker.EscapePressed();
    };
    fRunning = true;
    acScriptExecute->SetEnabled(false);
    const bool ok = psScript->Execute();
    fRunning = false;
    acScriptExecute->SetEnabled(true);
    // The poll refers to the local blocker and clock, which are gone once this method returns, so
    // it must not stay in the engine.
    psScript->Limits.poll = nullptr;
    if (!ok)
        ShowMessages({QString::fromUtf8("Fehler bei der Skriptausführung: ") + psScript->ExecErrorText()});
}

void TfrScriptEditor::ScriptNew()
{
    if (MainHost)
        MainHost->ShowScriptEditorPage();
    ReplaceEditorText(edScript, kScriptTemplate, true);
    // The template came from no file, so the encoding remembered from an earlier ScriptOpen must
    // not decide how the new script is saved.
    scriptUtf8_ = scriptUtf8Mark_ = false;
}

// Called after a successful open or save, so that both dialogs start in the folder used last.
void TfrScriptEditor::SetDialogFolder(const std::string& fileName)
{
    dScriptOpen->InitialDir = AbsoluteFolderOf(fileName);
    dScriptSave->InitialDir = dScriptOpen->InitialDir;
    // A name with its folder would take a dialog back to that folder: the names stay, bare.
    for (TkvOpenDialog* dialog : {static_cast<TkvOpenDialog*>(dScriptOpen), static_cast<TkvOpenDialog*>(dScriptSave)})
        dialog->FileName = BaseNameOf(dialog->FileName);
}

void TfrScriptEditor::ScriptOpen()
{
    if (!dScriptOpen->Execute())
        return;
    TStringList lines;
    lines.LoadFromFile(dScriptOpen->FileName);
    std::string text = lines.Text();
    // Text() ends the last line with CR LF as well: "a\r\nb\r\n" has 6 bytes and is cut to the 4
    // of "a\r\nb". The size test keeps an empty file from shrinking below zero.
    if (text.size() >= 2) // the last line's break is no line of its own
        text.resize(text.size() - 2);
    // Whether the file was UTF-8 and carried a mark is kept in the two members, since the editor
    // itself holds ANSI text; ScriptSave uses them to write the same form back.
    const TUtf8Decoding decoding = DecodeEditorText(text, FileNameToQString(dScriptOpen->FileName));
    scriptUtf8_ = decoding.form == u8Decoded;
    scriptUtf8Mark_ = decoding.mark;
    ReplaceEditorText(edScript, text, true);
    SetDialogFolder(dScriptOpen->FileName);
}

void TfrScriptEditor::ScriptSave()
{
    if (!dScriptSave->Execute())
        return;
    // A script opened as UTF-8 is converted back line by line from ANSI, with the mark only if the
    // file had one. Any other script is written as the editor holds it.
    if (scriptUtf8_)
        edScript->Lines()->SaveToFile(dScriptSave->FileName, AppendAnsiAsUtf8, scriptUtf8Mark_ ? kUtf8Mark : "");
    else
        edScript->Lines()->SaveToFile(dScriptSave->FileName);
    SetDialogFolder(dScriptSave->FileName);
}

void TfrScriptEditor::ScriptCopyFromTab()
{
    TCustomTxEdit* editor = MainHost ? MainHost->ActiveTxEdit() : nullptr;
    if (!editor)
        return;
    // Takes the whole text and ignores a selection on either side, unlike GetBuffer and SetBuffer.
    ReplaceEditorText(edScript, EditorLines(editor), true);
    edScript->setFocus();
}

void TfrScriptEditor::ScriptCopyToTab()
{
    TCustomTxEdit* editor = WritableEditor();
    TEditorTabSheet* sheet = MainHost ? MainHost->ActiveEditorSheet() : nullptr;
    // Falls back to a new tab when there is nothing to write into, such as a read-only comparison
    // side, or when the active editor is not the one of the active sheet.
    if (!editor || !sheet || sheet->Editor() != editor) {
        ScriptCopyToNewTab();
        return;
    }
    ReplaceEditorText(editor, EditorLines(edScript), true);
    sheet->SetModified(true);
    if (dmEditModule)
        sheet->Editor()->SetHighlighter(dmEditModule->Highlighter("syPascal"));
    sheet->UpdateStatus(0);
    // The focus is moved only to an editor that can take it at this moment.
    if (editor->isVisible() && editor->isEnabled())
        editor->setFocus();
}

void TfrScriptEditor::ScriptCopyToNewTab()
{
    if (!MainHost)
        return;
    MainHost->NewDocument();
    TEditorTabSheet* sheet = MainHost->ActiveEditorSheet();
    // ScriptCopyToTab comes here when it has no suitable target, so it is called back only if the
    // new sheet's editor is the writable one. Without this test the two methods could call each
    // other without end, opening a tab each time.
    if (sheet && WritableEditor() == sheet->Editor())
        ScriptCopyToTab();
}

void TfrScriptEditor::ToggleToolbar()
{
    // isHidden gives the toolbar's own state even while the page is not showing. The check mark is
    // then read back from the toolbar, so the two cannot drift apart.
    tbScriptEditor->setVisible(tbScriptEditor->isHidden());
    acToggleToolbar->SetChecked(!tbScriptEditor->isHidden());
}
