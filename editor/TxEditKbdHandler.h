// Chains of key and mouse handlers that outside components hook into an editor's input,
// run newest first before the editor acts.
#pragma once
#include "editor/TxEditTypes.h"
#include "platform/Cursors.h"
#include "platform/Keys.h"
#include <functional>
#include <memory>
#include <vector>

// Which registration a method is, so that removing "the same method" finds it: the object
// that registered it and which of that object's routines it is.
struct TMethodId {
    const void* Data = nullptr;
    int Code = 0;
    bool operator==(const TMethodId&) const = default;
};

// Methods in the order added.
template <typename Sig>
class TMethodList {
public:
    using TMethod = std::function<Sig>;

    void Add(TMethodId id, TMethod method)
    {
        items_.push_back(std::make_shared<Entry>(Entry{id, std::move(method), false}));
    }

    // Removes the newest entry with this identity, if any.
    void Remove(TMethodId id)
    {
        for (std::size_t i = items_.size(); i-- > 0;)
            if (items_[i]->id == id) {
                items_[i]->removed = true;
                items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

    int Count() const { return static_cast<int>(items_.size()); }
    const TMethod& Items(int index) const { return items_.at(static_cast<std::size_t>(index))->method; }
    TMethodId Ids(int index) const { return items_.at(static_cast<std::size_t>(index))->id; }

    // Calls the methods newest first until stop() is true after a call. Runs over a snapshot,
    // so a handler may register or unregister (itself too) while the chain runs: what it
    // removes does not run any more, what it adds runs from the next time on.
    template <typename Stop, typename... Args>
    void CallNewestFirst(Stop stop, Args&... args) const
    {
        std::vector<std::shared_ptr<Entry>> snapshot(items_.rbegin(), items_.rend());
        for (const auto& e : snapshot) {
            if (e->removed)
                continue;
            e->method(args...);
            if (stop())
                return;
        }
    }

private:
    struct Entry {
        TMethodId id;
        TMethod method;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> items_;
};

using TMouseCursorEvent = std::function<void(TObject* Sender, const TBufferCoord& aLineCharPos, TCursor& aCursor)>;

class TTxEditKbdHandler {
public:
    using TKeyHandlers = TMethodList<void(TObject*, uint16_t&, TShiftState)>;
    using TKeyPressHandlers = TMethodList<void(TObject*, char&)>;
    using TMouseHandlers = TMethodList<void(TObject*, TMouseButton, TShiftState, int, int)>;
    using TMouseCursorHandlers = TMethodList<void(TObject*, const TBufferCoord&, TCursor&)>;

    void AddKeyDownHandler(TMethodId id, TKeyEvent handler) { keyDown_.Add(id, std::move(handler)); }
    void RemoveKeyDownHandler(TMethodId id) { keyDown_.Remove(id); }
    void AddKeyUpHandler(TMethodId id, TKeyEvent handler) { keyUp_.Add(id, std::move(handler)); }
    void RemoveKeyUpHandler(TMethodId id) { keyUp_.Remove(id); }
    void AddMouseDownHandler(TMethodId id, TMouseEvent handler) { mouseDown_.Add(id, std::move(handler)); }
    void RemoveMouseDownHandler(TMethodId id) { mouseDown_.Remove(id); }
    void AddMouseUpHandler(TMethodId id, TMouseEvent handler) { mouseUp_.Add(id, std::move(handler)); }
    void RemoveMouseUpHandler(TMethodId id) { mouseUp_.Remove(id); }
    void AddMouseCursorHandler(TMethodId id, TMouseCursorEvent handler) { mouseCursor_.Add(id, std::move(handler)); }
    void RemoveMouseCursorHandler(TMethodId id) { mouseCursor_.Remove(id); }

    // Key chains stop at the first handler that sets the key to 0. A chain that is already
    // running (a handler fed input back into the editor) is not entered again.
    void ExecuteKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void ExecuteKeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void ExecuteKeyPress(TObject* Sender, char& Key);
    // Mouse chains call every handler; a cursor handler sees the cursor chosen before it.
    void ExecuteMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ExecuteMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ExecuteMouseCursor(TObject* Sender, const TBufferCoord& aLineCharPos, TCursor& aCursor);

    TKeyHandlers& KeyDownHandlers() { return keyDown_; }
    TKeyHandlers& KeyUpHandlers() { return keyUp_; }
    // The editor offers no registration for this chain; it is reached only here.
    TKeyPressHandlers& KeyPressHandlers() { return keyPress_; }
    TMouseHandlers& MouseDownHandlers() { return mouseDown_; }
    TMouseHandlers& MouseUpHandlers() { return mouseUp_; }
    TMouseCursorHandlers& MouseCursorHandlers() { return mouseCursor_; }

private:
    TKeyHandlers keyDown_;
    TKeyHandlers keyUp_;
    TKeyPressHandlers keyPress_;
    TMouseHandlers mouseDown_;
    TMouseHandlers mouseUp_;
    TMouseCursorHandlers mouseCursor_;
    bool inKeyPress_ = false;
    bool inKeyDown_ = false;
    bool inKeyUp_ = false;
    bool inMouseDown_ = false;
    bool inMouseUp_ = false;
    bool inMouseCursor_ = false;
};
