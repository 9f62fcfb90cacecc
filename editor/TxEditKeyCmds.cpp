// Command names, key bindings, the default key map and the chord state.
#include "editor/TxEditKeyCmds.h"
#include "platform/ScopeGuard.h"
#include <algorithm>

namespace {
// One row of the name table. CommandFromName and CommandToName both walk the same rows, so a name
// and its number cannot drift apart between the two directions.
struct CommandName {
    TTxEditorCommand command;
    const char* name;
};

// A command without a row still works by number, but CommandFromName cannot find it and
// CommandToText shows its digits. ecFocusGained, ecFocusLost and the offset ecSelection have no
// row.
const CommandName kCommandNames[] = {
    {ecNone, "ecNone"}, {ecLeft, "ecLeft"}, {ecRight, "ecRight"}, {ecUp, "ecUp"},
    {ecDown, "ecDown"}, {ecWordLeft, "ecWordLeft"}, {ecWordRight, "ecWordRight"},
    {ecLineStart, "ecLineStart"}, {ecLineEnd, "ecLineEnd"}, {ecPageUp, "ecPageUp"},
    {ecPageDown, "ecPageDown"}, {ecPageLeft, "ecPageLeft"}, {ecPageRight, "ecPageRight"},
    {ecPageTop, "ecPageTop"}, {ecPageBottom, "ecPageBottom"}, {ecEditorTop, "ecEditorTop"},
    {ecEditorBottom, "ecEditorBottom"}, {ecGotoXY, "ecGotoXY"},
    {ecSelLeft, "ecSelLeft"}, {ecSelRight, "ecSelRight"}, {ecSelUp, "ecSelUp"},
    {ecSelDown, "ecSelDown"}, {ecSelWordLeft, "ecSelWordLeft"}, {ecSelWordRight, "ecSelWordRight"},
    {ecSelLineStart, "ecSelLineStart"}, {ecSelLineEnd, "ecSelLineEnd"},
    {ecSelPageUp, "ecSelPageUp"}, {ecSelPageDown, "ecSelPageDown"},
    {ecSelPageLeft, "ecSelPageLeft"}, {ecSelPageRight, "ecSelPageRight"},
    {ecSelPageTop, "ecSelPageTop"}, {ecSelPageBottom, "ecSelPageBottom"},
    {ecSelEditorTop, "ecSelEditorTop"}, {ecSelEditorBottom, "ecSelEditorBottom"},
    {ecSelGotoXY, "ecSelGotoXY"}, {ecSelWord, "ecSelWord"}, {ecSelectAll, "ecSelectAll"},
    {ecCopy, "ecCopy"}, {ecScrollUp, "ecScrollUp"}, {ecScrollDown, "ecScrollDown"},
    {ecScrollLeft, "ecScrollLeft"}, {ecScrollRight, "ecScrollRight"},
    {ecInsertMode, "ecInsertMode"}, {ecOverwriteMode, "ecOverwriteMode"},
    {ecToggleMode, "ecToggleMode"}, {ecNormalSelect, "ecNormalSelect"},
    {ecColumnSelect, "ecColumnSelect"}, {ecLineSelect, "ecLineSelect"},
    {ecMatchBracket, "ecMatchBracket"}, {ecCommentBlock, "ecCommentBlock"},
    {ecGotoMarker0, "ecGotoMarker0"}, {ecGotoMarker1, "ecGotoMarker1"},
    {ecGotoMarker2, "ecGotoMarker2"}, {ecGotoMarker3, "ecGotoMarker3"},
    {ecGotoMarker4, "ecGotoMarker4"}, {ecGotoMarker5, "ecGotoMarker5"},
    {ecGotoMarker6, "ecGotoMarker6"}, {ecGotoMarker7, "ecGotoMarker7"},
    {ecGotoMarker8, "ecGotoMarker8"}, {ecGotoMarker9, "ecGotoMarker9"},
    {ecSetMarker0, "ecSetMarker0"}, {ecSetMarker1, "ecSetMarker1"},
    {ecSetMarker2, "ecSetMarker2"}, {ecSetMarker3, "ecSetMarker3"},
    {ecSetMarker4, "ecSetMarker4"}, {ecSetMarker5, "ecSetMarker5"},
    {ecSetMarker6, "ecSetMarker6"}, {ecSetMarker7, "ecSetMarker7"},
    {ecSetMarker8, "ecSetMarker8"}, {ecSetMarker9, "ecSetMarker9"},
    {ecContextHelp, "ecContextHelp"}, {ecDeleteLastChar, "ecDeleteLastChar"},
    {ecDeleteChar, "ecDeleteChar"}, {ecDeleteWord, "ecDeleteWord"},
    {ecDeleteLastWord, "ecDeleteLastWord"}, {ecDeleteBOL, "ecDeleteBOL"},
    {ecDeleteEOL, "ecDeleteEOL"}, {ecDeleteLine, "ecDeleteLine"}, {ecClearAll, "ecClearAll"},
    {ecLineBreak, "ecLineBreak"}, {ecInsertLine, "ecInsertLine"}, {ecChar, "ecChar"},
    {ecImeStr, "ecImeStr"}, {ecUndo, "ecUndo"}, {ecRedo, "ecRedo"}, {ecCut, "ecCut"},
    {ecPaste, "ecPaste"}, {ecBlockIndent, "ecBlockIndent"}, {ecBlockUnindent, "ecBlockUnindent"},
    {ecTab, "ecTab"}, {ecShiftTab, "ecShiftTab"}, {ecUpperCase, "ecUpperCase"},
    {ecLowerCase, "ecLowerCase"}, {ecToggleCase, "ecToggleCase"}, {ecTitleCase, "ecTitleCase"},
    {ecUpperCaseBlock, "ecUpperCaseBlock"}, {ecLowerCaseBlock, "ecLowerCaseBlock"},
    {ecToggleCaseBlock, "ecToggleCaseBlock"}, {ecString, "ecString"},
    {ecAutoCompletion, "ecAutoCompletion"}, {ecUserFirst, "ecUserFirst"},
};

const char* kDuplicateShortCut = "Shortcut already exists";

// Modifier combinations of the default map.
const TShiftState kNone{};
const TShiftState kS{ssShift};
const TShiftState kC{ssCtrl};
const TShiftState kA{ssAlt};
const TShiftState kCS{ssCtrl, ssShift};
const TShiftState kSA{ssShift, ssAlt};

// A row of the default map. shift refers to one of the constants above instead of holding a copy,
// so those constants must be defined before the table.
struct DefaultBinding {
    uint16_t key;
    const TShiftState& shift;
    TTxEditorCommand command;
};

// Each pair of key and modifiers may occur once: LoadDefaultMap adds the rows through AddStroke,
// which throws ETxKeyError on a repeat. A command may occur under several keys, as ecCopy does
// under Ctrl+Insert and Ctrl+C. Row order counts too, because Equals compares maps position by
// position. Where this map is the reference for stored differences, changing a row also changes
// what those differences rebuild.
const DefaultBinding kDefaultMap[] = {
    {VK_UP, kNone, ecUp}, {VK_UP, kS, ecSelUp}, {VK_UP, kC, ecScrollUp},
    {VK_DOWN, kNone, ecDown}, {VK_DOWN, kS, ecSelDown}, {VK_DOWN, kC, ecScrollDown},
    {VK_LEFT, kNone, ecLeft}, {VK_LEFT, kS, ecSelLeft}, {VK_LEFT, kC, ecWordLeft},
    {VK_LEFT, kCS, ecSelWordLeft},
    {VK_RIGHT, kNone, ecRight}, {VK_RIGHT, kS, ecSelRight}, {VK_RIGHT, kC, ecWordRight},
    {VK_RIGHT, kCS, ecSelWordRight},
    {VK_NEXT, kNone, ecPageDown}, {VK_NEXT, kS, ecSelPageDown}, {VK_NEXT, kC, ecPageBottom},
    {VK_NEXT, kCS, ecSelPageBottom},
    {VK_PRIOR, kNone, ecPageUp}, {VK_PRIOR, kS, ecSelPageUp}, {VK_PRIOR, kC, ecPageTop},
    {VK_PRIOR, kCS, ecSelPageTop},
    {VK_HOME, kNone, ecLineStart}, {VK_HOME, kS, ecSelLineStart}, {VK_HOME, kC, ecEditorTop},
    {VK_HOME, kCS, ecSelEditorTop},
    {VK_END, kNone, ecLineEnd}, {VK_END, kS, ecSelLineEnd}, {VK_END, kC, ecEditorBottom},
    {VK_END, kCS, ecSelEditorBottom},
    {VK_INSERT, kNone, ecToggleMode}, {VK_INSERT, kC, ecCopy}, {VK_DELETE, kS, ecCut},
    {VK_INSERT, kS, ecPaste}, {VK_DELETE, kNone, ecDeleteChar},
    {VK_BACK, kNone, ecDeleteLastChar}, {VK_BACK, kS, ecDeleteLastChar},
    {VK_BACK, kC, ecDeleteLastWord}, {VK_BACK, kA, ecUndo}, {VK_BACK, kSA, ecRedo},
    {VK_RETURN, kNone, ecLineBreak}, {VK_RETURN, kS, ecLineBreak},
    {VK_TAB, kNone, ecTab}, {VK_TAB, kS, ecShiftTab}, {VK_F1, kNone, ecContextHelp},
    {'A', kC, ecSelectAll}, {'C', kC, ecCopy}, {'V', kC, ecPaste}, {'X', kC, ecCut},
    {'I', kCS, ecBlockIndent}, {'U', kCS, ecBlockUnindent}, {'M', kC, ecLineBreak},
    {'N', kC, ecInsertLine}, {'T', kC, ecDeleteWord}, {'Y', kC, ecDeleteLine},
    {'Y', kCS, ecDeleteEOL}, {'Z', kC, ecUndo}, {'Z', kCS, ecRedo},
    {'0', kC, ecGotoMarker0}, {'1', kC, ecGotoMarker1}, {'2', kC, ecGotoMarker2},
    {'3', kC, ecGotoMarker3}, {'4', kC, ecGotoMarker4}, {'5', kC, ecGotoMarker5},
    {'6', kC, ecGotoMarker6}, {'7', kC, ecGotoMarker7}, {'8', kC, ecGotoMarker8},
    {'9', kC, ecGotoMarker9},
    {'0', kCS, ecSetMarker0}, {'1', kCS, ecSetMarker1}, {'2', kCS, ecSetMarker2},
    {'3', kCS, ecSetMarker3}, {'4', kCS, ecSetMarker4}, {'5', kCS, ecSetMarker5},
    {'6', kCS, ecSetMarker6}, {'7', kCS, ecSetMarker7}, {'8', kCS, ecSetMarker8},
    {'9', kCS, ecSetMarker9},
    {'N', kCS, ecNormalSelect}, {'C', kCS, ecColumnSelect}, {'L', kCS, ecLineSelect},
    {'B', kCS, ecMatchBracket},
};

// A reference binding is present in a map with the same shortcut pair and command.
bool HasBinding(const TTxEditKeyStrokes& map, const TTxEditKeyStroke& k)
{
    // The index is tested before Items is called, since Items throws on -1. The same shortcut with
    // another command does not count as present.
    int i = map.FindShortCutPair(k.ShortCut(), k.ShortCut2());
    return i >= 0 && map.Items(i).Command() == k.Command();
}

// Fills out with the bindings of from that have no counterpart in in. Since out is emptied first,
// it must be a different object from both inputs. Assign copies without the duplicate test, so
// repeated bindings in from are carried over as they are.
void CopyMissing(const TTxEditKeyStrokes& from, const TTxEditKeyStrokes& in, TTxEditKeyStrokes& out)
{
    out.Clear();
    for (int i = 0; i < from.Count(); ++i)
        if (!HasBinding(in, from.Items(i)))
            out.Add().Assign(from.Items(i));
}
} // namespace

std::optional<TTxEditorCommand> CommandFromName(std::string_view name)
{
    for (const auto& e : kCommandNames)
        if (name == e.name)
            return e.command;
    // An unknown name gives no value rather than ecNone, so callers can tell it from the name
    // "ecNone", which has a row of its own.
    return std::nullopt;
}

std::optional<std::string> CommandToName(TTxEditorCommand command)
{
    for (const auto& e : kCommandNames)
        if (e.command == command)
            return std::string(e.name);
    return std::nullopt;
}

// For example, 1001 gives "ecUserFirst" and 1002 gives "1002". The numeric form does not go back
// through CommandFromName, which compares names and parses no digits.
std::string CommandToText(TTxEditorCommand command)
{
    if (auto name = CommandToName(command))
        return *name;
    return std::to_string(command);
}

// ---- TTxEditKeyStroke ----

TShortCut TTxEditKeyStroke::ShortCut() const { return ::ShortCut(key_, shift_); }
TShortCut TTxEditKeyStroke::ShortCut2() const { return ::ShortCut(key2_, shift2_); }

// Takes the pair as it would be after the change, so the setters can call it before they write
// anything and a refusal leaves the stroke as it was. A stroke without a collection has nothing to
// clash with. The stroke skips itself by address, so setting the shortcut it already has is
// accepted.
void TTxEditKeyStroke::CheckUnique(TShortCut sc1, TShortCut sc2) const
{
    if (!collection_)
        return;
    for (int i = 0; i < collection_->Count(); ++i) {
        const TTxEditKeyStroke& other = collection_->Items(i);
        if (&other != this && other.ShortCut() == sc1 && other.ShortCut2() == sc2)
            throw ETxKeyError(kDuplicateShortCut);
    }
}

// The test covers the new first stroke together with the present second one. To add the chord
// Ctrl+K, B beside an existing single Ctrl+K, set the second stroke first; otherwise the pair
// tested is Ctrl+K with nothing after it, which is taken.
void TTxEditKeyStroke::SetShortCut(TShortCut value)
{
    if (value != 0)
        CheckUnique(value, ShortCut2());
    ShortCutToKey(value, key_, shift_);
}

void TTxEditKeyStroke::SetShortCut2(TShortCut value)
{
    // Clearing the second stroke skips the test, so a chord cut down to its first stroke may then
    // equal an existing single-stroke binding.
    if (value != 0)
        CheckUnique(ShortCut(), value);
    ShortCutToKey(value, key2_, shift2_);
}

// collection_ is left alone: the stroke still belongs to its own map, and later duplicate tests
// must search that one.
void TTxEditKeyStroke::Assign(const TTxEditKeyStroke& other)
{
    command_ = other.command_;
    key_ = other.key_;
    key2_ = other.key2_;
    shift_ = other.shift_;
    shift2_ = other.shift2_;
}

// The collection is not compared, so strokes from two different maps can be equal, which Equals
// relies on.
bool TTxEditKeyStroke::operator==(const TTxEditKeyStroke& o) const
{
    return key_ == o.key_ && shift_ == o.shift_ && key2_ == o.key2_ && shift2_ == o.shift2_ &&
           command_ == o.command_;
}

std::string TTxEditKeyStroke::DisplayName() const
{
    std::string r = CommandToText(command_) + " - " + ShortCutToText(ShortCut());
    if (ShortCut2() != 0)
        r += " " + ShortCutToText(ShortCut2());
    return r;
}

// ---- TTxEditKeyStrokes ----

void TTxEditKeyStrokes::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
}

TTxEditKeyStroke& TTxEditKeyStrokes::Items(int index)
{
    CheckIndex(index);
    return *items_[static_cast<std::size_t>(index)];
}

const TTxEditKeyStroke& TTxEditKeyStrokes::Items(int index) const
{
    CheckIndex(index);
    return *items_[static_cast<std::size_t>(index)];
}

// The new stroke has no keys and the command ecNone. Each stroke is allocated separately, so
// references returned earlier stay valid when the vector grows; they end when that stroke is
// deleted or the map is cleared.
TTxEditKeyStroke& TTxEditKeyStrokes::Add()
{
    items_.push_back(std::make_unique<TTxEditKeyStroke>(this));
    return *items_.back();
}

TTxEditKeyStroke& TTxEditKeyStrokes::AddStroke(TTxEditorCommand command, uint16_t key, TShiftState shift)
{
    TTxEditKeyStroke& k = Add();
    // The stroke has to be in the map before its shortcut is set, so a refused duplicate would
    // leave an empty binding behind. The guard takes it off again; it is still the last item, as
    // nothing is appended in between.
    TScopeGuard removeStroke([this] { items_.pop_back(); });
    k.SetShortCut(::ShortCut(key, shift));
    k.SetCommand(command);
    removeStroke.Dismiss();
    return k;
}

// Later bindings move down by one index, so a loop that deletes while it walks must run from the
// end.
void TTxEditKeyStrokes::Delete(int index)
{
    CheckIndex(index);
    items_.erase(items_.begin() + index);
}

void TTxEditKeyStrokes::Clear() { items_.clear(); }

void TTxEditKeyStrokes::Assign(const TTxEditKeyStrokes& other)
{
    // Without this test, Clear would empty the source before it is copied.
    if (&other == this)
        return;
    Clear();
    for (const auto& k : other.items_)
        Add().Assign(*k);
}

bool TTxEditKeyStrokes::Equals(const TTxEditKeyStrokes& other) const
{
    // The form with both end iterators returns false for maps of different length instead of
    // reading past the shorter one.
    return std::equal(items_.begin(), items_.end(), other.items_.begin(), other.items_.end(),
                      [](const auto& a, const auto& b) { return *a == *b; });
}

int TTxEditKeyStrokes::FindKey(uint16_t key, TShiftState shift) const
{
    for (int i = 0; i < Count(); ++i) {
        const TTxEditKeyStroke& k = *items_[static_cast<std::size_t>(i)];
        // Chords are passed over here, so pressing the first stroke of one does not run its
        // command.
        if (k.Key() == key && k.Shift() == shift && k.Key2() == 0)
            return i;
    }
    return -1;
}

int TTxEditKeyStrokes::FindKeyPair(uint16_t key1, TShiftState shift1, uint16_t key2, TShiftState shift2) const
{
    for (int i = 0; i < Count(); ++i) {
        const TTxEditKeyStroke& k = *items_[static_cast<std::size_t>(i)];
        if (k.Key() == key1 && k.Shift() == shift1 && k.Key2() == key2 && k.Shift2() == shift2)
            return i;
    }
    return -1;
}

// Compares the first stroke alone, so unlike FindKey it also finds a chord that begins with sc.
int TTxEditKeyStrokes::FindShortCut(TShortCut sc) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<std::size_t>(i)]->ShortCut() == sc)
            return i;
    return -1;
}

// Pass 0 as sc2 to find a single-stroke binding.
int TTxEditKeyStrokes::FindShortCutPair(TShortCut sc, TShortCut sc2) const
{
    for (int i = 0; i < Count(); ++i) {
        const TTxEditKeyStroke& k = *items_[static_cast<std::size_t>(i)];
        if (k.ShortCut() == sc && k.ShortCut2() == sc2)
            return i;
    }
    return -1;
}

void TTxEditKeyStrokes::LoadDefaultMap()
{
    // Bindings left in the map would clash with the default ones and make AddStroke throw.
    Clear();
    for (const auto& b : kDefaultMap)
        AddStroke(b.command, b.key, b.shift);
}

// ---- chords ----

TTxEditorCommand TTxKeyChord::KeyToCommand(const TTxEditKeyStrokes& map, uint16_t key, TShiftState shift)
{
    // The chord is tried before the single stroke, so B after Ctrl+K completes a chord even if B
    // has a binding of its own. The modifiers of both strokes must match exactly.
    int i = map.FindKeyPair(pendingKey_, pendingShift_, key, shift);
    if (i < 0)
        i = map.FindKey(key, shift);
    // A binding whose command is ecNone is treated from here on like an unbound key.
    TTxEditorCommand command = i >= 0 ? map.Items(i).Command() : TTxEditorCommand(ecNone);
    // The modifier keys have codes below kChordKeyFirst, so without this exit the next test would
    // clear the pending stroke.
    if (command == ecNone && (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU))
        return command; // pressing the modifiers of the second stroke keeps the chord going
    if (command != ecNone || key < kChordKeyFirst || key > kChordKeyLast) {
        Clear();
    } else {
        // With only the chord Ctrl+K, B in the map, Ctrl+K finds nothing, and 'K' (0x4B) is in
        // range, so it becomes pending; B then matches the pair and clears it. An unbound Q
        // instead of B replaces Ctrl+K as the pending stroke.
        pendingKey_ = key;
        pendingShift_ = shift;
    }
    // ecNone lets keyPressEvent go on to type the character, so an unbound letter is both typed
    // and remembered as pending.
    return command;
}

// ---- stored differences ----

bool KeystrokeDifferences(const TTxEditKeyStrokes& map, const TTxEditKeyStrokes& reference,
                          TTxEditKeyStrokes& added, TTxEditKeyStrokes& removed)
{
    // A rebound key lands in both lists: if Ctrl+Y changes from ecDeleteLine to ecRedo, added gets
    // the new binding and removed the old one.
    CopyMissing(map, reference, added);
    CopyMissing(reference, map, removed);
    // Two maps with the same bindings in another order give true although both lists are empty.
    return !map.Equals(reference);
}

// The copies go to the end without a duplicate test, and lookups return the first match, so an
// earlier binding of the same shortcut wins while it remains. added must not be map itself, or the
// count would grow with every pass.
void ApplyAddedKeystrokes(TTxEditKeyStrokes& map, const TTxEditKeyStrokes& added)
{
    for (int i = 0; i < added.Count(); ++i)
        map.Add().Assign(added.Items(i));
}

void ApplyRemovedKeystrokes(TTxEditKeyStrokes& map, const TTxEditKeyStrokes& removed)
{
    for (int r = 0; r < removed.Count(); ++r) {
        const TTxEditKeyStroke& gone = removed.Items(r);
        // Runs backwards so that a deletion moves only bindings already visited. It does not stop
        // at the first match, so repeated bindings all go. Because the command must match too, an
        // added binding that reuses the shortcut for another command stays.
        for (int i = map.Count() - 1; i >= 0; --i) {
            const TTxEditKeyStroke& k = map.Items(i);
            if (k.ShortCut() == gone.ShortCut() && k.ShortCut2() == gone.ShortCut2() &&
                k.Command() == gone.Command())
                map.Delete(i);
        }
    }
}
