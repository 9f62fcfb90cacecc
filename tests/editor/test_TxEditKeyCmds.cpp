/*
 * Pins the keystroke map of the editor from command names up to stored changes. A map holds
 * strokes that pair one or two shortcuts with a command, and its setters refuse a pair that
 * another stroke already has. TTxKeyChord looks keys up in such a map and remembers a first key
 * between calls, so its answers depend on the keys sent before. KeystrokeDifferences splits a
 * changed map into added and removed strokes, and applying those to a fresh default map must give
 * the same bindings again.
 */
#include "editor/TxEditKeyCmds.h"
#include <gtest/gtest.h>

namespace {
const TShiftState kNone{};
const TShiftState kS{ssShift};
const TShiftState kC{ssCtrl};
const TShiftState kCS{ssCtrl, ssShift};
const TShiftState kSA{ssShift, ssAlt};

// FindKey reports a miss as a negative index, which becomes ecNone here, so the tables below can
// list unbound keys next to bound ones.
TTxEditorCommand Lookup(const TTxEditKeyStrokes& map, uint16_t key, TShiftState shift)
{
    int i = map.FindKey(key, shift);
    return i < 0 ? TTxEditorCommand(ecNone) : map.Items(i).Command();
}
} // namespace

TEST(TxEditKeyCmdsTest, CommandNameTable)
{
    int named = 0;
    // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and never end the
    // loop. Going from number to name and back also proves that no two commands share a name.
    for (int n = 0; n <= 0xFFFF; ++n) {
        auto cmd = static_cast<TTxEditorCommand>(n);
        if (auto name = CommandToName(cmd)) {
            ++named;
            EXPECT_EQ(CommandFromName(*name), cmd) << *name;
            EXPECT_EQ(CommandToText(cmd), *name);
        }
    }
    // The total catches a name that was dropped or added, which the round trip alone would not
    // notice.
    EXPECT_EQ(named, 101);

    // Numbers the application and the macro recorder rely on.
    struct { const char* name; int number; } fixed[] = {
        {"ecNone", 0}, {"ecGotoXY", 17}, {"ecSelLeft", 101}, {"ecSelGotoXY", 117},
        {"ecSelWord", 198}, {"ecGotoMarker9", 310}, {"ecSetMarker0", 351}, {"ecSetMarker9", 360},
        {"ecChar", 511}, {"ecImeStr", 550}, {"ecBlockIndent", 610}, {"ecBlockUnindent", 611},
        {"ecString", 630}, {"ecUserFirst", 1001},
    };
    for (const auto& f : fixed)
        EXPECT_EQ(CommandFromName(f.name), f.number) << f.name;

    EXPECT_EQ(CommandToText(ecUp), "ecUp");
    // A command without a name is shown as its decimal number.
    EXPECT_EQ(CommandToText(ecFocusGained), "480");
    EXPECT_FALSE(CommandToName(ecFocusLost));
    // Names must match exactly: case counts and a trailing blank is not trimmed.
    EXPECT_FALSE(CommandFromName("ecup"));
    EXPECT_FALSE(CommandFromName("ecUp "));
}

TEST(TxEditKeyCmdsTest, DefaultMap)
{
    TTxEditKeyStrokes map;
    // This stroke must be gone after loading, as the count and the last row of the table below
    // check: the default map replaces the content instead of adding to it.
    map.AddStroke(ecUserFirst, 'Q', kNone);
    map.LoadDefaultMap();
    ASSERT_EQ(map.Count(), 82);
    for (int i = 0; i < map.Count(); ++i)
        EXPECT_EQ(map.Items(i).Key2(), 0) << i;
    // The first, a middle and the last position pin the order of the map, which
    // KeystrokeDifferences treats as part of its content.
    EXPECT_EQ(map.Items(0).Command(), ecUp);
    EXPECT_EQ(map.Items(30).Command(), ecToggleMode);
    EXPECT_EQ(map.Items(81).Command(), ecMatchBracket);

    // Several rows use one key with different modifiers, such as Ctrl+Y and Ctrl+Shift+Y, since a
    // lookup must match the modifiers exactly. Ctrl+Shift+Up has no binding although other strokes
    // use the same key.
    struct { uint16_t key; TShiftState shift; TTxEditorCommand command; } cases[] = {
        {'Y', kCS, ecDeleteEOL}, {'Y', kC, ecDeleteLine}, {VK_RETURN, kS, ecLineBreak},
        {'M', kC, ecLineBreak}, {VK_BACK, kSA, ecRedo}, {VK_BACK, TShiftState{ssAlt}, ecUndo},
        {VK_INSERT, kC, ecCopy}, {VK_DELETE, kS, ecCut}, {VK_PRIOR, kCS, ecSelPageTop},
        {VK_UP, kCS, ecNone}, {'0', kC, ecGotoMarker0}, {'5', kCS, ecSetMarker5},
        {'N', kCS, ecNormalSelect}, {'Q', kNone, ecNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lookup(map, c.key, c.shift), c.command) << c.key;
}

TEST(TxEditKeyCmdsTest, DuplicateShortCutIsRefused)
{
    TTxEditKeyStrokes map;
    TTxEditKeyStroke& copy = map.AddStroke(ecCopy, 'C', kC);
    TTxEditKeyStroke& other = map.AddStroke(ecPaste, 'V', kC);

    try {
        other.SetShortCut(ShortCut('C', kC));
        FAIL() << "no exception";
    } catch (const ETxKeyError& e) {
        EXPECT_STREQ(e.what(), "Shortcut already exists");
    }
    // A refused change leaves the stroke as it was.
    EXPECT_EQ(other.Key(), 'V');
    EXPECT_THROW(map.AddStroke(ecCut, 'C', kC), ETxKeyError);
    // The failed AddStroke must not leave a half-made entry behind.
    EXPECT_EQ(map.Count(), 2);

    // Its own shortcut, 0, and the same first stroke with another second stroke are fine.
    EXPECT_NO_THROW(copy.SetShortCut(ShortCut('C', kC)));
    // The order of these three calls matters. Setting Ctrl+C while the second stroke is still 0
    // would collide with copy; with K set first, the pair Ctrl+C, K is free.
    EXPECT_NO_THROW(other.SetShortCut(0));
    EXPECT_NO_THROW(other.SetShortCut2(ShortCut('K', kNone)));
    EXPECT_NO_THROW(other.SetShortCut(ShortCut('C', kC)));

    // The second stroke's setter tests the pair too.
    TTxEditKeyStroke& third = map.Add();
    // L goes in first so that Ctrl+C, L differs from both existing Ctrl+C strokes. Changing L to K
    // then hits the pair held by other.
    third.SetShortCut2(ShortCut('L', kNone));
    third.SetShortCut(ShortCut('C', kC));
    EXPECT_THROW(third.SetShortCut2(ShortCut('K', kNone)), ETxKeyError);
    EXPECT_EQ(third.Key2(), 'L');
}

TEST(TxEditKeyCmdsTest, DisplayName)
{
    TTxEditKeyStrokes map;
    TTxEditKeyStroke& k = map.AddStroke(ecCopy, 'C', kC);
    // The text is the command, then the strokes with German modifier names; a second stroke
    // follows after a blank.
    EXPECT_EQ(k.DisplayName(), "ecCopy - Strg+C");
    k.SetShortCut2(ShortCut('B', kS));
    k.SetCommand(ecFocusLost);
    EXPECT_EQ(k.DisplayName(), "481 - Strg+C Umschalt+B");
}

// Chords: an unbound key that may start one returns ecNone (so it is typed at once) and is
// kept pending; navigation keys are never kept, so they act at once even when unbound.
TEST(TxEditKeyCmdsTest, ChordStateMachine)
{
    TTxEditKeyStrokes map;
    map.LoadDefaultMap();
    TTxEditKeyStroke& chord = map.Add();
    chord.SetShortCut(ShortCut('Q', kNone));
    chord.SetShortCut2(ShortCut('W', kNone));
    chord.SetCommand(ecUserFirst);
    // Second stroke first: Ctrl+A alone is taken.
    TTxEditKeyStroke& afterBound = map.Add();
    afterBound.SetShortCut2(ShortCut('W', kNone));
    afterBound.SetShortCut(ShortCut('A', kC));
    afterBound.SetCommand(ecUserFirst + 1);
    // It shares its first stroke with chord and differs only by Ctrl on the second, so the
    // modifiers of the second key decide between them.
    TTxEditKeyStroke& ctrlSecond = map.Add();
    ctrlSecond.SetShortCut(ShortCut('Q', kNone));
    ctrlSecond.SetShortCut2(ShortCut('W', kC));
    ctrlSecond.SetCommand(ecUserFirst + 2);

    // The last field is the key code still held after the step, 0 when none is.
    struct Step { uint16_t key; TShiftState shift; TTxEditorCommand command; uint16_t pending; };
    // In the first case Q is held, W completes the chord and clears it, and a second W is held as
    // a new first key instead of firing again. Shift+Q is held as Q too, but its modifiers do not
    // fit the chord, so W finds nothing. Pressing Ctrl itself must keep Q, because that key press
    // arrives before Ctrl+W.
    struct { const char* name; std::vector<Step> steps; } cases[] = {
        {"chord", {{'Q', kNone, ecNone, 'Q'}, {'W', kNone, ecUserFirst, 0}, {'W', kNone, ecNone, 'W'}}},
        {"arrow acts and clears", {{'Q', kNone, ecNone, 'Q'}, {VK_UP, kNone, ecUp, 0}, {'W', kNone, ecNone, 'W'}}},
        {"other key replaces", {{'Q', kNone, ecNone, 'Q'}, {'R', kNone, ecNone, 'R'}, {'W', kNone, ecNone, 'W'}}},
        {"key outside range clears", {{'Q', kNone, ecNone, 'Q'}, {VK_ESCAPE, kNone, ecNone, 0}, {'W', kNone, ecNone, 'W'}}},
        {"bound key never pends", {{'A', kC, ecSelectAll, 0}, {'W', kNone, ecNone, 'W'}}},
        {"function keys pend", {{VK_F1 + 4, kNone, ecNone, VK_F1 + 4}, {VK_NUMLOCK, kNone, ecNone, VK_NUMLOCK}, {VK_SCROLL, kNone, ecNone, VK_SCROLL}}},
        {"modifiers count", {{'Q', kS, ecNone, 'Q'}, {'W', kNone, ecNone, 'W'}}},
        {"modifier of second stroke", {{'Q', kNone, ecNone, 'Q'}, {VK_CONTROL, kC, ecNone, 'Q'}, {'W', kC, ecUserFirst + 2, 0}}},
    };
    for (const auto& c : cases) {
        // Each case gets a new state, as a key left pending by one would change the first step of
        // the next.
        TTxKeyChord state;
        for (const auto& s : c.steps) {
            EXPECT_EQ(state.KeyToCommand(map, s.key, s.shift), s.command) << c.name << " key " << s.key;
            EXPECT_EQ(state.PendingKey(), s.pending) << c.name << " key " << s.key;
        }
    }

    // With the navigation keys unbound they still never start a chord.
    TTxEditKeyStrokes bare;
    // A chord that begins with Up makes the check strict: even a matching first stroke must not
    // make the key pend.
    TTxEditKeyStroke& upChord = bare.Add();
    upChord.SetShortCut(ShortCut(VK_UP, kNone));
    upChord.SetShortCut2(ShortCut(VK_DOWN, kNone));
    upChord.SetCommand(ecUserFirst);
    TTxKeyChord state;
    for (uint16_t key : {VK_SPACE, VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT,
                         VK_DOWN, VK_INSERT, VK_DELETE}) {
        EXPECT_EQ(state.KeyToCommand(bare, key, kNone), ecNone) << key;
        EXPECT_EQ(state.PendingKey(), 0) << key;
    }
    // A digit is held by the same state and map, so the zeros above come from the keys themselves.
    EXPECT_EQ(state.KeyToCommand(bare, '0', kNone), ecNone);
    EXPECT_EQ(state.PendingKey(), '0');
}

TEST(TxEditKeyCmdsTest, StoredDifferences)
{
    TTxEditKeyStrokes reference, map, added, removed;
    reference.LoadDefaultMap();
    map.LoadDefaultMap();
    EXPECT_FALSE(KeystrokeDifferences(map, reference, added, removed));
    EXPECT_EQ(added.Count(), 0);
    EXPECT_EQ(removed.Count(), 0);

    // Drop Ctrl+Y, rebind Ctrl+T, add a chord.
    map.Delete(map.FindKey('Y', kC));
    // A rebound stroke counts twice: its new command is added and its old one removed. With the
    // deleted Ctrl+Y and the new chord that makes two entries in each list.
    map.Items(map.FindKey('T', kC)).SetCommand(ecDeleteBOL);
    TTxEditKeyStroke& chord = map.Add();
    chord.SetShortCut(ShortCut('K', kC));
    chord.SetShortCut2(ShortCut('B', kC));
    chord.SetCommand(ecSelWord);

    ASSERT_TRUE(KeystrokeDifferences(map, reference, added, removed));
    ASSERT_EQ(added.Count(), 2);
    EXPECT_EQ(added.Items(0).Command(), ecDeleteBOL);
    EXPECT_EQ(added.Items(1).Command(), ecSelWord);
    ASSERT_EQ(removed.Count(), 2);
    EXPECT_EQ(removed.Items(0).Command(), ecDeleteWord);
    EXPECT_EQ(removed.Items(1).Command(), ecDeleteLine);

    // Reading back onto the reference gives the same bindings.
    TTxEditKeyStrokes restored;
    restored.LoadDefaultMap();
    // Removal comes first so that Ctrl+T is free when its new command is added.
    ApplyRemovedKeystrokes(restored, removed);
    ApplyAddedKeystrokes(restored, added);
    EXPECT_EQ(restored.Count(), map.Count());
    for (int i = 0; i < map.Count(); ++i) {
        const TTxEditKeyStroke& k = map.Items(i);
        // Strokes are matched by their shortcuts and not by index, because the restored map may
        // hold them in another order.
        int j = restored.FindShortCutPair(k.ShortCut(), k.ShortCut2());
        ASSERT_GE(j, 0) << k.DisplayName();
        EXPECT_EQ(restored.Items(j).Command(), k.Command());
    }

    // Only the order differs: stored, but with nothing in either list.
    TTxEditKeyStrokes swapped;
    swapped.AddStroke(ecDown, VK_DOWN, kNone);
    swapped.AddStroke(ecUp, VK_UP, kNone);
    TTxEditKeyStrokes inOrder;
    inOrder.AddStroke(ecUp, VK_UP, kNone);
    inOrder.AddStroke(ecDown, VK_DOWN, kNone);
    // Both lists still hold two entries from the comparison above, so the sum of 0 also shows that
    // the call empties them.
    EXPECT_TRUE(KeystrokeDifferences(swapped, inOrder, added, removed));
    EXPECT_EQ(added.Count() + removed.Count(), 0);
}

TEST(TxEditKeyCmdsTest, AssignCopiesWithoutDuplicateTest)
{
    TTxEditKeyStrokes source, target;
    source.AddStroke(ecCopy, 'C', kC);
    source.Add().Assign(source.Items(0)); // a duplicate pair, only reachable by copying
    target.AddStroke(ecUndo, 'Z', kC);
    // The Ctrl+Z stroke in the target is replaced, so the count is 2 and not 3.
    target.Assign(source);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_TRUE(target.Equals(source));
    // The copied strokes must belong to the target, since the duplicate test of a setter needs the
    // map the stroke is in.
    EXPECT_EQ(target.Items(1).Collection(), &target);

    TTxEditKeyStrokes removed;
    removed.AddStroke(ecCopy, 'C', kC);
    ApplyRemovedKeystrokes(target, removed);
    // One removed entry takes out both strokes with that pair, not just the first one found.
    EXPECT_EQ(target.Count(), 0);
}
