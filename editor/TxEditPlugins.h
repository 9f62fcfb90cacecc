// Editor plug-ins: components that attach to editors through their public hooks only, with
// private command numbers and, for hooker plug-ins, shortcuts bound to those commands.
#pragma once
#include "editor/TxEditKeyConst.h"
#include "editor/TxEdit.h"
#include "platform/Keys.h"
#include "platform/Object.h"
#include <QObject>
#include <memory>
#include <vector>

// Private command numbers from 64000 up, one counter for the process.
TTxEditorCommand AllocPluginCommand();
// Gives the number back only when it is the one taken last.
void FreePluginCommand(TTxEditorCommand command);

class TAbstractTxPlugin : public QObject, public TObject {
public:
    explicit TAbstractTxPlugin(QObject* owner = nullptr);
    ~TAbstractTxPlugin() override;

    // -1 when the editor is attached already.
    int AddEditorToList(TCustomTxEdit* editor);
    // The index the editor had, -1 when none.
    int RemoveEditorFromList(TCustomTxEdit* editor);
    int EditorCount() const { return editors_ ? static_cast<int>(editors_->size()) : 0; }
    TCustomTxEdit* Editors(int index) const;
    bool HasEditorList() const { return editors_ != nullptr; }
    // The first attached editor, nullptr when none.
    TCustomTxEdit* Editor() const { return EditorCount() > 0 ? editors_->front() : nullptr; }
    void SetEditor(TCustomTxEdit* value);

protected:
    virtual void EditorAdded(TCustomTxEdit*) {}
    virtual void EditorRemoved(TCustomTxEdit*) {}
    // While an editor's destruction removes it, it must not be touched any more.
    bool EditorIsGoing(const TCustomTxEdit* editor) const { return editor == going_; }

private:
    void EditorDestroyed(TCustomTxEdit* editor);

    std::unique_ptr<std::vector<TCustomTxEdit*>> editors_;
    std::vector<QMetaObject::Connection> connections_;
    const TCustomTxEdit* going_ = nullptr;
};

class TAbstractTxHookerPlugin : public TAbstractTxPlugin {
public:
    using TAbstractTxPlugin::TAbstractTxPlugin;

protected:
    // Binds newShortCut to command in the editor's key map (moving the binding of oldShortCut
    // when it carries the command) and hooks HandleCommand into the editor.
    void HookEditorCommand(TCustomTxEdit* editor, TTxEditorCommand command, TShortCut newShortCut, TShortCut oldShortCut);
    void UnhookEditorCommand(TCustomTxEdit* editor, TTxEditorCommand command, TShortCut shortCut);
    virtual void HandleCommand(TObject* sender, bool afterProcessing, bool& handled, TTxEditorCommand& command,
                               char& aChar, const TTxCommandData& data, void* handlerData) = 0;

private:
    TMethodId HookId() const { return TMethodId{this, 1}; }
};
