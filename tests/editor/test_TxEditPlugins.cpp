/*
 * Exercises the macro recorder as an editor plugin: the command numbers it takes from a
 * process-wide counter, the key bindings it puts into an attached editor, and its list of editors.
 * Constructing a recorder takes two consecutive numbers, attaching it binds them in the editor's
 * keystroke map, and detaching or destroying it undoes both. The numbering test expects the
 * counter to start at 64000, so no other recorder may be alive when it runs.
 */
#include "editor/TxEditKeyCmds.h"
#include "editor/TxMacroRecorder.h"
#include "tests/support/EditorFixture.h"
#include <gtest/gtest.h>

namespace {

// Adds each comparison as 0 or 1, so a doubled binding shows up as 2 and not merely as present.
int BindingsOf(const TCustomTxEdit& e, TTxEditorCommand cmd)
{
    int n = 0;
    for (int i = 0; i < e.Keystrokes()->Count(); ++i)
        n += e.Keystrokes()->Items(i).Command() == cmd;
    return n;
}

TEST(PluginCommands, NumbersComeBackOnlyInReverseOrder)
{
    auto first = std::make_unique<TTxMacroRecorder>();
    auto second = std::make_unique<TTxMacroRecorder>();
    EXPECT_EQ(first->RecordCommand(), 64000);
    EXPECT_EQ(first->PlaybackCommand(), 64001);
    EXPECT_EQ(second->RecordCommand(), 64002);
    EXPECT_EQ(second->PlaybackCommand(), 64003);
    second.reset();
    // The temporary dies at the end of this statement and gives 64002 and 64003 back, so third
    // gets the same pair.
    EXPECT_EQ(std::make_unique<TTxMacroRecorder>()->RecordCommand(), 64002);
    auto third = std::make_unique<TTxMacroRecorder>();
    first.reset();  // not the last taken: nothing comes back
    // third still holds 64002 and 64003, so the counter stands at 64004 even though 64000 and
    // 64001 are no longer in use.
    EXPECT_EQ(AllocPluginCommand(), 64004);
    FreePluginCommand(64004);
    third.reset();
    EXPECT_EQ(AllocPluginCommand(), 64002);
    FreePluginCommand(64002);
}

TEST(PluginEditors, AttachOnceDetachCleanly)
{
    TTxEdit edit;
    const int before = edit.Keystrokes()->Count();
    {
        TTxMacroRecorder rec;
        EXPECT_EQ(rec.AttachEditor(&edit), 0);
        EXPECT_EQ(rec.AttachEditor(&edit), -1);
        EXPECT_EQ(BindingsOf(edit, rec.RecordCommand()), 1);
        EXPECT_EQ(BindingsOf(edit, rec.PlaybackCommand()), 1);
        EXPECT_EQ(rec.Editor(), &edit);

        EXPECT_EQ(rec.DetachEditor(&edit), 0);
        EXPECT_FALSE(rec.HasEditorList());
        EXPECT_EQ(rec.DetachEditor(&edit), -1);
        EXPECT_EQ(edit.Keystrokes()->Count(), before);
        // The hook is gone too: the command number does nothing now.
        edit.ProcessCommand(rec.RecordCommand());
        EXPECT_EQ(rec.State(), mrsStopped);

        // Attached again so that the destructor has bindings to remove; rec is declared in the
        // inner block and dies before edit.
        rec.SetEditor(&edit);
    }
    // The recorder's destruction took its bindings out of the editor.
    EXPECT_EQ(edit.Keystrokes()->Count(), before);
}

TEST(PluginEditors, ADestroyedEditorLeavesTheList)
{
    TTxMacroRecorder rec;
    auto a = std::make_unique<TTxEdit>();
    TTxEdit b;
    rec.AttachEditor(a.get());
    rec.AttachEditor(&b);
    // Recording from a makes its destruction clear the recording editor as well as the list entry.
    rec.StartRecording(a.get());
    a.reset();
    EXPECT_EQ(rec.EditorCount(), 1);
    EXPECT_EQ(rec.Editor(), &b);
    EXPECT_EQ(rec.RecordingEditor(), nullptr);
    // The editor setter replaces a sole editor.
    TTxEdit c;
    rec.SetEditor(&c);
    EXPECT_EQ(rec.EditorCount(), 1);
    EXPECT_EQ(rec.Editor(), &c);
    EXPECT_EQ(BindingsOf(b, rec.RecordCommand()), 0);
}

TEST(PluginEditors, ShortcutChangesMoveTheBindings)
{
    TTxEdit edit;
    TTxMacroRecorder rec;
    rec.AttachEditor(&edit);
    const TShortCut f9 = ShortCut(VK_F9, {});
    rec.SetRecordShortCut(f9);
    const int i = edit.Keystrokes()->FindShortCut(f9);
    // FindShortCut gives -1 for an unknown shortcut, and i is used as an index next, so the test
    // must stop here on failure.
    ASSERT_GE(i, 0);
    EXPECT_EQ(edit.Keystrokes()->Items(i).Command(), rec.RecordCommand());
    EXPECT_EQ(edit.Keystrokes()->FindShortCut(ShortCut('R', {ssCtrl, ssShift})), -1);
    EXPECT_EQ(BindingsOf(edit, rec.RecordCommand()), 1);
    // A shortcut of 0 takes the binding out and puts none in its place.
    rec.SetPlaybackShortCut(0);
    EXPECT_EQ(BindingsOf(edit, rec.PlaybackCommand()), 0);
    // A shortcut the map has already is refused by the map, and leaves no half binding.
    const TShortCut taken = edit.Keystrokes()->Items(0).ShortCut();
    EXPECT_THROW(rec.SetPlaybackShortCut(taken), ETxKeyError);
    EXPECT_EQ(BindingsOf(edit, rec.PlaybackCommand()), 0);
}

}  // namespace
