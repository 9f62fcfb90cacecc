// TfrScriptEditor, the script editor of the multipanel, and the routines by which a script reaches
// the program. Script texts and buffers are std::string bytes in the ANSI code page; captions and
// messages are QString.
#pragma once
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

class QMenu;
class QToolBar;
class TAction;
class TCustomTxEdit;
class TIniFile;
class TKelvraTxEdit;
class TkvOpenDialog;
class TkvSaveDialog;
class TScriptEngine;

// What the script's host routines act on: the active editor, or a plain buffer.
class TScriptHost {
public:
    virtual ~TScriptHost() = default;
    virtual std::string GetBuffer() = 0;
    virtual void SetBuffer(const std::string& text) = 0;
    virtual void NewTab() = 0;
};

// Registers SetBuffer, GetBuffer, NewTab and DeleteHTMLTags under their declarations.
void RegisterHostRoutines(TScriptEngine& engine, TScriptHost& host);

// The text without its tags (a "<" opens one, nested ones counted; a ">" outside a tag is dropped;
// an unclosed tag runs to the end), then "&nbsp;", "&amp;", "&lt;", "&gt;" and "&quot;" decoded in
// one pass from left to right, so that a decoded "&" never starts another entity.
std::string DeleteHTMLTags(std::string_view text);

// The script text at creation and after "Neues Skript": lines joined by CR LF, none after the last.
extern const char* const kScriptTemplate;

// Replaces the editor's selection, or its whole text when nothing is selected, as one undoable change.
void ReplaceEditorText(TCustomTxEdit* editor, const std::string& text, bool wholeText);
// The editor's lines joined by CR LF; the selection when there is one, else those lines.
std::string EditorLines(const TCustomTxEdit* editor);
std::string EditorBuffer(const TCustomTxEdit* editor);

class TfrScriptEditor : public QWidget, private TScriptHost {
    Q_OBJECT
public:
    explicit TfrScriptEditor(QWidget* owner = nullptr);
    ~TfrScriptEditor() override;

    void LoadSettings(const TIniFile& ini);
    void SaveSettings(TIniFile& ini) const;
    bool Running() const { return fRunning; }

    QToolBar* tbScriptEditor = nullptr;
    QMenu* pmScriptEditor = nullptr;
    TKelvraTxEdit* edScript = nullptr;
    std::unique_ptr<TScriptEngine> psScript;
    TkvOpenDialog* dScriptOpen = nullptr;
    TkvSaveDialog* dScriptSave = nullptr;

    TAction* acScriptExecute = nullptr;
    TAction* acScriptNew = nullptr;
    TAction* acScriptOpen = nullptr;
    TAction* acScriptSave = nullptr;
    TAction* acScriptCopyFromTab = nullptr;
    TAction* acScriptCopyToTab = nullptr;
    TAction* acScriptCopyToNewTab = nullptr;
    TAction* acToggleToolbar = nullptr;

    void ScriptExecute();
    void ScriptNew();
    void ScriptOpen();
    void ScriptSave();
    void ScriptCopyFromTab();
    void ScriptCopyToTab();
    void ScriptCopyToNewTab();
    void ToggleToolbar();

private:
    // The host routines act on the main window's active editor; a read-only one counts as none.
    std::string GetBuffer() override;
    void SetBuffer(const std::string& text) override;
    void NewTab() override;
    TCustomTxEdit* WritableEditor() const;
    void ShowMessages(const QStringList& lines);
    void SetDialogFolder(const std::string& fileName);

    bool fRunning = false;
    // The opened script was UTF-8 and is edited decoded: it is saved as UTF-8 again.
    bool scriptUtf8_ = false;
    bool scriptUtf8Mark_ = false;
};
