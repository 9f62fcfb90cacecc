// Editor key map: command names, key bindings, the default map, two-stroke chords, and the
// differences of a map from its reference that are stored instead of the whole map.
#pragma once
#include "editor/TxEditKeyConst.h"
#include "platform/Exception.h"
#include "platform/Keys.h"
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TObject;
class TTxEditKeyStrokes;

class ETxKeyError : public Exception {
public:
    using Exception::Exception;
};

// Names of the named commands ("ecUp"), matched exactly.
std::optional<TTxEditorCommand> CommandFromName(std::string_view name);
std::optional<std::string> CommandToName(TTxEditorCommand command);
// The name, or the decimal number for a command without one.
std::string CommandToText(TTxEditorCommand command);

// One binding: a key with modifiers, optionally followed by a second stroke, to a command.
class TTxEditKeyStroke {
public:
    explicit TTxEditKeyStroke(TTxEditKeyStrokes* collection = nullptr) : collection_(collection) {}

    uint16_t Key() const { return key_; }
    void SetKey(uint16_t key) { key_ = key; }
    TShiftState Shift() const { return shift_; }
    void SetShift(TShiftState shift) { shift_ = shift; }
    // 0 for a single-stroke binding.
    uint16_t Key2() const { return key2_; }
    void SetKey2(uint16_t key) { key2_ = key; }
    TShiftState Shift2() const { return shift2_; }
    void SetShift2(TShiftState shift) { shift2_ = shift; }
    TTxEditorCommand Command() const { return command_; }
    void SetCommand(TTxEditorCommand command) { command_ = command; }

    TShortCut ShortCut() const;
    TShortCut ShortCut2() const;
    // Refused with ETxKeyError when another binding of the collection already has the
    // resulting shortcut pair; 0 is always accepted.
    void SetShortCut(TShortCut value);
    void SetShortCut2(TShortCut value);

    // Copies the keys and the command without the duplicate test.
    void Assign(const TTxEditKeyStroke& other);
    bool operator==(const TTxEditKeyStroke& other) const;

    // "ecCopy - Strg+C", with the second stroke after a blank.
    std::string DisplayName() const;
    TTxEditKeyStrokes* Collection() const { return collection_; }

private:
    void CheckUnique(TShortCut sc1, TShortCut sc2) const;

    TTxEditKeyStrokes* collection_;
    uint16_t key_ = 0;
    TShiftState shift_;
    uint16_t key2_ = 0;
    TShiftState shift2_;
    TTxEditorCommand command_ = ecNone;
};

// A key map: bindings in order; lookups return the first match.
class TTxEditKeyStrokes {
public:
    // owner: the editor holding the map, or null for a scratch map.
    explicit TTxEditKeyStrokes(TObject* owner = nullptr) : owner_(owner) {}
    TTxEditKeyStrokes(const TTxEditKeyStrokes&) = delete;
    TTxEditKeyStrokes& operator=(const TTxEditKeyStrokes&) = delete;

    TObject* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TTxEditKeyStroke& Items(int index);
    const TTxEditKeyStroke& Items(int index) const;

    TTxEditKeyStroke& Add();
    TTxEditKeyStroke& AddStroke(TTxEditorCommand command, uint16_t key, TShiftState shift);
    void Delete(int index);
    void Clear();
    // Clears this map and appends a copy of each binding of the other.
    void Assign(const TTxEditKeyStrokes& other);
    // Same bindings in the same order.
    bool Equals(const TTxEditKeyStrokes& other) const;

    // Index of the first match, or -1. FindKey finds single-stroke bindings only.
    int FindKey(uint16_t key, TShiftState shift) const;
    int FindKeyPair(uint16_t key1, TShiftState shift1, uint16_t key2, TShiftState shift2) const;
    int FindShortCut(TShortCut sc) const;
    int FindShortCutPair(TShortCut sc, TShortCut sc2) const;

    // Clears the map and appends the default bindings.
    void LoadDefaultMap();

private:
    void CheckIndex(int index) const;

    TObject* owner_;
    std::vector<std::unique_ptr<TTxEditKeyStroke>> items_;
};

// Keys from '0' up to Scroll Lock: digits, letters, the numeric pad, F1..F24, Num Lock and
// Scroll Lock. Navigation and editing keys (space, Page Up..arrows, Insert, Delete) lie below
// and never start a chord, so they act at once even in a map that leaves them unbound.
constexpr uint16_t kChordKeyFirst = 0x30;
constexpr uint16_t kChordKeyLast = VK_SCROLL;

// The pending first stroke of a two-stroke binding, kept by an editor between key presses.
class TTxKeyChord {
public:
    // The command for the pressed key: the chord completed by it, else its single-stroke
    // binding, else ecNone. An unbound key in the chord range becomes the pending stroke;
    // a found command or any other key clears it, except an unbound bare Shift, Ctrl or Alt.
    TTxEditorCommand KeyToCommand(const TTxEditKeyStrokes& map, uint16_t key, TShiftState shift);
    uint16_t PendingKey() const { return pendingKey_; }
    TShiftState PendingShift() const { return pendingShift_; }
    void Clear() { pendingKey_ = 0; pendingShift_ = {}; }

private:
    uint16_t pendingKey_ = 0;
    TShiftState pendingShift_;
};

// A map is stored as its differences from a reference map (the default map, or an
// ancestor's). A reference binding counts as present when the map has one with the same
// shortcut pair and command. Returns whether the map differs item by item, which is when
// both lists are stored; fills added (in the map, not the reference) and removed (the reverse).
bool KeystrokeDifferences(const TTxEditKeyStrokes& map, const TTxEditKeyStrokes& reference,
                          TTxEditKeyStrokes& added, TTxEditKeyStrokes& removed);
// Reading back: appends a copy of each added binding; deletes each binding that has a
// removed binding's shortcut pair and command.
void ApplyAddedKeystrokes(TTxEditKeyStrokes& map, const TTxEditKeyStrokes& added);
void ApplyRemovedKeystrokes(TTxEditKeyStrokes& map, const TTxEditKeyStrokes& removed);
