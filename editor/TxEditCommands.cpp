// The path of a command through the events and hooks to its execution.
#include "editor/TxEdit.h"

void TCustomTxEdit::ProcessCommand(TTxEditorCommand command, char aChar, void* data)
{
    NotifyProcessCommand(command, aChar, data);
    if (command != ecNone) {
        RunCommandHooks(false, command, aChar, data);
        if (command != ecNone && command < ecUserFirst)
            RunCommand(command, aChar, data);
        if (command != ecNone)
            RunCommandHooks(true, command, aChar, data);
    }
    NotifyCommandProcessed(command, aChar, data);
}

void TCustomTxEdit::NotifyProcessCommand(TTxEditorCommand& command, char& aChar, void* data)
{
    const TProcessCommandEvent& e = command >= ecUserFirst ? OnProcessUserCommand : OnProcessCommand;
    if (e)
        e(this, command, aChar, data);
}

void TCustomTxEdit::NotifyCommandProcessed(TTxEditorCommand command, char aChar, void* data)
{
    if (OnCommandProcessed)
        OnCommandProcessed(this, command, aChar, data);
}

void TCustomTxEdit::RunCommand(TTxEditorCommand, char, void*)
{
    IncPaintLock();
    DecPaintLock();
}

void TCustomTxEdit::RegisterCommandHandler(TMethodId id, THookedCommandEvent event, void* handlerData)
{
    if (!event || FindCommandHandler(id) >= 0)
        return;
    commandHooks_.push_back(THookedCommandHandlerEntry{id, std::move(event), handlerData});
}

void TCustomTxEdit::UnregisterCommandHandler(TMethodId id)
{
    const int i = FindCommandHandler(id);
    if (i >= 0)
        commandHooks_.erase(commandHooks_.begin() + i);
}

int TCustomTxEdit::FindCommandHandler(TMethodId id) const
{
    for (int i = CommandHandlerCount() - 1; i >= 0; --i)
        if (commandHooks_[static_cast<std::size_t>(i)].Id == id)
            return i;
    return -1;
}

void TCustomTxEdit::RunCommandHooks(bool afterProcessing, TTxEditorCommand& command, char& aChar, void* data)
{
    bool handled = false;
    // A copy: a hook may register or unregister hooks while they run.
    const std::vector<THookedCommandHandlerEntry> hooks = commandHooks_;
    for (const THookedCommandHandlerEntry& h : hooks)
        h.Event(this, afterProcessing, handled, command, aChar, data, h.Data);
    if (handled)
        command = ecNone;
}
