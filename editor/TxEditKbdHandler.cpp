// Running the handler chains, each guarded against re-entry.
#include "editor/TxEditKbdHandler.h"
#include "platform/ScopeGuard.h"

namespace {
// Runs a chain unless it is running already; the mark is cleared also when a handler throws.
template <typename List, typename Stop, typename... Args>
void RunOnce(bool& busy, const List& list, Stop stop, Args&... args)
{
    // A nested call for the same event is dropped, not queued. Each event has its own flag, so a
    // key-down handler can still set off the key-press chain.
    if (busy)
        return;
    busy = true;
    // Made only after the check above, so a nested call that returns early leaves the outer run's
    // mark set.
    TScopeGuard done([&busy] { busy = false; });
    list.CallNewestFirst(stop, args...);
}

// For the mouse chains, which have no key whose zeroing could mark the event as used up.
constexpr auto kNeverStop = [] { return false; };
} // namespace

void TTxEditKbdHandler::ExecuteKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift)
{
    // The lambda captures Key by reference and so tests its current value: once a handler has set
    // the caller's Key to 0, the stop condition holds.
    RunOnce(inKeyDown_, keyDown_, [&] { return Key == 0; }, Sender, Key, Shift);
}

void TTxEditKbdHandler::ExecuteKeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift)
{
    RunOnce(inKeyUp_, keyUp_, [&] { return Key == 0; }, Sender, Key, Shift);
}

void TTxEditKbdHandler::ExecuteKeyPress(TObject* Sender, char& Key)
{
    RunOnce(inKeyPress_, keyPress_, [&] { return Key == 0; }, Sender, Key);
}

void TTxEditKbdHandler::ExecuteMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Button, Shift, X and Y are this method's own copies, so no change to them gets back to the
    // caller.
    RunOnce(inMouseDown_, mouseDown_, kNeverStop, Sender, Button, Shift, X, Y);
}

void TTxEditKbdHandler::ExecuteMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    RunOnce(inMouseUp_, mouseUp_, kNeverStop, Sender, Button, Shift, X, Y);
}

void TTxEditKbdHandler::ExecuteMouseCursor(TObject* Sender, const TBufferCoord& aLineCharPos, TCursor& aCursor)
{
    // aCursor is the caller's variable, passed on by reference, so a cursor written to it here is
    // what the caller sees afterwards.
    RunOnce(inMouseCursor_, mouseCursor_, kNeverStop, Sender, aLineCharPos, aCursor);
}
