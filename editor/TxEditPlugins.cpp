// Editor plug-ins: the command number supply, the attached-editor list and the key-map hooks.
#include "editor/TxEditPlugins.h"
#include "editor/TxEditKeyCmds.h"
#include "platform/ScopeGuard.h"
#include <algorithm>
#include <cassert>

namespace {
// Plug-in command numbers start here and count upwards, so the first AllocPluginCommand call
// returns 64000 and the next 64001.
constexpr TTxEditorCommand kFirstPluginCommand = 64000;
TTxEditorCommand nextPluginCommand = kFirstPluginCommand;
}  // namespace

TTxEditorCommand AllocPluginCommand() { return nextPluginCommand++; }

// Takes back only the number handed out last. With 64000 and 64001 allocated, freeing 64001 makes
// it the next one issued, but freeing 64000 first changes nothing, and that number is not issued
// again even after 64001 is freed.
void FreePluginCommand(TTxEditorCommand command)
{
    if (nextPluginCommand == static_cast<TTxEditorCommand>(command + 1))
        nextPluginCommand = command;
}

// ---------------------------------------------------------------------------------------------

TAbstractTxPlugin::TAbstractTxPlugin(QObject* owner) : QObject(owner) {}

TAbstractTxPlugin::~TAbstractTxPlugin()
{
    // Subclasses have already detached their editors; this is for a plain plug-in.
    while (EditorCount() > 0)
        RemoveEditorFromList(editors_->front());
}

TCustomTxEdit* TAbstractTxPlugin::Editors(int index) const
{
    if (index < 0 || index >= EditorCount())
        return nullptr;
    return (*editors_)[static_cast<std::size_t>(index)];
}

// Returns the editor's index, or -1 when it is null or already listed.
int TAbstractTxPlugin::AddEditorToList(TCustomTxEdit* editor)
{
    if (!editor)
        return -1;
    if (editors_ && std::find(editors_->begin(), editors_->end(), editor) != editors_->end())
        return -1;
    if (!editors_)
        editors_ = std::make_unique<std::vector<TCustomTxEdit*>>();
    // connections_ runs parallel to editors_: the entry at an index belongs to the editor at that
    // index, so both must grow and shrink together.
    connections_.push_back(
        QObject::connect(editor, &QObject::destroyed, this, [this, editor] { EditorDestroyed(editor); }));
    editors_->push_back(editor);
    EditorAdded(editor);
    return static_cast<int>(editors_->size()) - 1;
}

int TAbstractTxPlugin::RemoveEditorFromList(TCustomTxEdit* editor)
{
    if (!editors_)
        return -1;
    const auto it = std::find(editors_->begin(), editors_->end(), editor);
    if (it == editors_->end())
        return -1;
    // The index has to be taken before the erase, which invalidates the iterator, because it also
    // locates the matching connection.
    const int index = static_cast<int>(it - editors_->begin());
    editors_->erase(it);
    QObject::disconnect(connections_[static_cast<std::size_t>(index)]);
    connections_.erase(connections_.begin() + index);
    if (editors_->empty())
        editors_.reset();
    // Runs after the list is updated, so the hook no longer finds this editor in it.
    EditorRemoved(editor);
    return index;
}

void TAbstractTxPlugin::SetEditor(TCustomTxEdit* value)
{
    if (value == Editor())
        return;
    // Only a lone editor is replaced. With two or more attached, the new one joins them; a null
    // value then changes nothing.
    if (EditorCount() == 1)
        RemoveEditorFromList(Editor());
    if (value)
        AddEditorToList(value);
}

void TAbstractTxPlugin::EditorDestroyed(TCustomTxEdit* editor)
{
    // QObject emits destroyed from its own destructor, when the editor's derived parts are already
    // gone. going_ marks that editor for as long as the removal and its EditorRemoved call last.
    going_ = editor;
    RemoveEditorFromList(editor);
    going_ = nullptr;
}

// ---------------------------------------------------------------------------------------------

void TAbstractTxHookerPlugin::HookEditorCommand(TCustomTxEdit* editor, TTxEditorCommand command, TShortCut newShortCut,
                                                TShortCut oldShortCut)
{
    assert(newShortCut != 0);
    TTxEditKeyStrokes* keys = editor->Keystrokes();
    if (oldShortCut != 0) {
        const int i = keys->FindShortCut(oldShortCut);
        // The command must match too, so a shortcut now bound to something else is left alone and
        // a new stroke is added instead.
        if (i >= 0 && keys->Items(i).Command() == command) {
            keys->Items(i).SetShortCut(newShortCut);
            return;
        }
    }
    TTxEditKeyStroke& stroke = keys->Add();
    // If SetShortCut throws, the guard deletes the last stroke, so no half-configured entry stays
    // in the key map.
    TScopeGuard removeStroke([keys] { keys->Delete(keys->Count() - 1); });
    stroke.SetShortCut(newShortCut);
    removeStroke.Dismiss();
    stroke.SetCommand(command);
    editor->RegisterCommandHandler(
        HookId(),
        [this](TObject* sender, bool after, bool& handled, TTxEditorCommand& cmd, char& aChar, const TTxCommandData& data,
               void* handlerData) { HandleCommand(sender, after, handled, cmd, aChar, data, handlerData); },
        this);
}

void TAbstractTxHookerPlugin::UnhookEditorCommand(TCustomTxEdit* editor, TTxEditorCommand command, TShortCut shortCut)
{
    // The handler goes first and unconditionally, even if the shortcut has since been given to
    // another command and its stroke is kept.
    editor->UnregisterCommandHandler(HookId());
    TTxEditKeyStrokes* keys = editor->Keystrokes();
    const int i = keys->FindShortCut(shortCut);
    if (i >= 0 && keys->Items(i).Command() == command)
        keys->Delete(i);
}
