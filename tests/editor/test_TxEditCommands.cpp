// The command path: events and hooks in order, cancelling, user commands, typed command data.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Drives a shown editor holding "abc" through commands, Qt events and edit actions, then checks
// the text, the caret and what the callbacks saw. Hooks registered through the fixture write to a
// shared log, so a test that also logs from the editor's events can compare the order of both in
// one list. The lambdas capture the fixture or locals of the test by reference, so they must not
// be called after those are gone. Numbers in the expected strings are the command values printed
// by std::to_string, such as 511 for ecChar.
struct Commands : ::testing::Test {
    TTxEdit edit;
    std::vector<std::string> log;
    void SetUp() override
    {
        ShowWithTestFont(edit);
        edit.Lines()->SetText("abc");
    }
    // Registers a logging hook under the pair of this fixture and id, which is also the key for
    // removing it. With handleBefore the hook claims the command in its before call.
    void Hook(int id, bool handleBefore = false)
    {
        edit.RegisterCommandHandler(
            TMethodId{this, id},
            [this, id, handleBefore](TObject*, bool after, bool& handled, TTxEditorCommand& c, char&,
                                     const TTxCommandData&, void*) {
                // The entry is written before handled is set below, so it shows the flag as the
                // hook received it: a claiming hook logs no " handled" for itself, but the next
                // one does.
                log.push_back("hook" + std::to_string(id) + (after ? " after " : " before ") + std::to_string(c) +
                              (handled ? " handled" : ""));
                if (handleBefore && !after)
                    handled = true;
            },
            nullptr);
    }
};

TEST_F(Commands, EventsAndHooksSeeACommandInOrder)
{
    edit.OnProcessCommand = [this](TObject*, TTxEditorCommand& c, char&, const TTxCommandData&) {
        log.push_back("process " + std::to_string(c));
    };
    edit.OnCommandProcessed = [this](TObject*, TTxEditorCommand& c, char&, const TTxCommandData&) {
        log.push_back("processed " + std::to_string(c));
    };
    Hook(1);
    Hook(2);
    edit.ProcessCommand(ecChar, 'x');
    // The caret still stands at the start, so x goes in front of abc.
    EXPECT_EQ(edit.LineText(1), "xabc");
    // Hooks run in order of registration in both phases; the after calls are not reversed. The two
    // events enclose them.
    EXPECT_EQ(log, (std::vector<std::string>{"process 511", "hook1 before 511", "hook2 before 511",
                                             "hook1 after 511", "hook2 after 511", "processed 511"}));
}

TEST_F(Commands, CancellingInTheEventStopsTheCommandButStillReportsIt)
{
    std::vector<TTxEditorCommand> processed;
    // The command is passed by reference, so writing ecNone into it cancels it before the hooks
    // are reached, which is why the log stays empty. The closing event then receives ecNone, not
    // the command that was asked for.
    edit.OnProcessCommand = [](TObject*, TTxEditorCommand& c, char&, const TTxCommandData&) { c = ecNone; };
    edit.OnCommandProcessed = [&](TObject*, TTxEditorCommand& c, char&, const TTxCommandData&) {
        processed.push_back(c);
    };
    Hook(1);
    edit.ProcessCommand(ecChar, 'x');
    EXPECT_EQ(edit.LineText(1), "abc");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(processed, std::vector<TTxEditorCommand>{ecNone});
}

TEST_F(Commands, AHookThatHandlesBeforeStopsTheCommandAndTheOthersStillSeeIt)
{
    Hook(1, true);
    Hook(2);
    edit.ProcessCommand(ecChar, 'x');
    EXPECT_EQ(edit.LineText(1), "abc");
    // A claimed command gets no after calls, so the log ends with the before phase.
    EXPECT_EQ(log, (std::vector<std::string>{"hook1 before 511", "hook2 before 511 handled"}));
}

TEST_F(Commands, UserCommandsReachOnlyTheirEventAndTheHooks)
{
    std::vector<std::string> events;
    edit.OnProcessCommand = [&](TObject*, TTxEditorCommand&, char&, const TTxCommandData&) { events.push_back("p"); };
    edit.OnProcessUserCommand = [&](TObject*, TTxEditorCommand& c, char&, const TTxCommandData&) {
        events.push_back("u" + std::to_string(c));
    };
    Hook(1);
    // Command 1001 goes to the user event in place of OnProcessCommand, so no "p" is recorded.
    // Nothing in the editor acts on it: the hooks get both phases, but neither the text nor the
    // undo list changes.
    edit.ProcessCommand(1001, 'x');
    EXPECT_EQ(events, std::vector<std::string>{"u1001"});
    EXPECT_EQ(log, (std::vector<std::string>{"hook1 before 1001", "hook1 after 1001"}));
    EXPECT_EQ(edit.BufferText(), "abc");
    EXPECT_FALSE(edit.UndoList()->CanUndo());
}

TEST_F(Commands, RegisteringTwiceKeepsOneEntryAndUnregisterRemovesIt)
{
    Hook(1);
    Hook(1);
    EXPECT_EQ(edit.CommandHandlerCount(), 1);
    edit.ProcessCommand(ecRight);
    // One run of a hook logs two entries, before and after. A second registration under the same
    // id would make it four.
    EXPECT_EQ(log.size(), 2u);
    edit.UnregisterCommandHandler(TMethodId{this, 1});
    EXPECT_EQ(edit.CommandHandlerCount(), 0);
}

TEST_F(Commands, DataIsTypedPerCommand)
{
    edit.Lines()->SetText("one\r\ntwo\r\nthree");
    TTxCommandData seen;
    // The data is copied into seen, so the pointers returned by Position() and Text() can still be
    // read after ProcessCommand has returned.
    edit.OnCommandProcessed = [&](TObject*, TTxEditorCommand&, char&, const TTxCommandData& d) { seen = d; };
    edit.ProcessCommand(ecGotoXY, 0, BufferCoord(3, 2));
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(3, 2));
    ASSERT_NE(seen.Position(), nullptr);
    EXPECT_EQ(*seen.Position(), BufferCoord(3, 2));
    edit.ProcessCommand(ecSelGotoXY, 0, BufferCoord(2, 3));
    // The selection runs from the caret at (3, 2) to (2, 3): the o of "two", the line break and
    // the t of "three".
    EXPECT_EQ(edit.SelectedText(), "o\r\nt");
    edit.ProcessCommand(ecGotoXY); // no position: nothing
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(2, 3));
    edit.ProcessCommand(ecImeStr, 0, std::string("XY"));
    // The string replaces the selection that the empty ecGotoXY left in place: "tw" + "XY" +
    // "hree" on one line. Had that command dropped the selection, the two lines would not have
    // been joined.
    EXPECT_EQ(edit.LineText(2), "twXYhree");
    ASSERT_NE(seen.Text(), nullptr);
    EXPECT_EQ(*seen.Text(), "XY");
}

} // namespace

namespace {

TEST_F(Commands, KeysBecomeCommandsAndCharactersAreTyped)
{
    std::vector<TTxEditorCommand> seen;
    edit.OnCommandProcessed = [&](TObject*, TTxEditorCommand& c, char&, const TTxCommandData&) { seen.push_back(c); };
    edit.setFocus();
    // The events live on the stack because sendEvent delivers them at once and takes no ownership,
    // so enter and x can be sent again further down.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(&edit, &end);
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(&edit, &x);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(&edit, &enter);
    EXPECT_EQ(edit.BufferText(), "abcx\r\n");
    EXPECT_EQ(seen, (std::vector<TTxEditorCommand>{ecLineEnd, ecChar, ecLineBreak}));

    // A key-down handler that consumes the key leaves no command; the key's character still
    // comes, and a control character is not typed.
    edit.RegisterKeyDownHandler(TMethodId{this, 7}, [](TObject*, uint16_t& key, TShiftState) { key = 0; });
    QApplication::sendEvent(&edit, &enter);
    EXPECT_EQ(edit.BufferText(), "abcx\r\n");
    QApplication::sendEvent(&edit, &x);
    EXPECT_EQ(edit.BufferText(), "abcx\r\nx");
    edit.UnregisterKeyDownHandler(TMethodId{this, 7});

    QInputMethodEvent ime;
    ime.setCommitString(QString::fromUtf8("äb"));
    QApplication::sendEvent(&edit, &ime);
    // The committed Unicode text is stored as one byte per character here, ä as E4. The literal is
    // split because b is a hex digit and would be read as part of the escape.
    EXPECT_EQ(edit.LineText(2), "x\xE4" "b");
}

} // namespace

namespace {

TEST_F(Commands, StandardEditActionsWorkOnTheFocusedEditor)
{
    bool enabled = true;
    edit.clearFocus();
    // The return value tells whether the editor answers for the action; enabled carries the answer
    // itself. The two are checked apart: a focused editor returns true even when the action is
    // disabled.
    EXPECT_FALSE(edit.UpdateEditAction(TCustomTxEdit::eaUndo, enabled)); // not focused: left alone
    edit.setFocus();
    QApplication::processEvents();
    if (!edit.hasFocus())
        GTEST_SKIP() << "no focus on this platform";
    EXPECT_TRUE(edit.UpdateEditAction(TCustomTxEdit::eaDelete, enabled));
    EXPECT_FALSE(enabled); // nothing selected
    edit.ProcessCommand(ecSelectAll);
    EXPECT_TRUE(edit.UpdateEditAction(TCustomTxEdit::eaCut, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(edit.ExecuteEditAction(TCustomTxEdit::eaDelete));
    EXPECT_EQ(edit.BufferText(), "");
    EXPECT_TRUE(edit.UpdateEditAction(TCustomTxEdit::eaUndo, enabled));
    EXPECT_TRUE(enabled);
    edit.SetReadOnly(true);
    EXPECT_TRUE(edit.UpdateEditAction(TCustomTxEdit::eaUndo, enabled));
    // Read-only disables undo although there is a deletion to take back; the same undo works again
    // once the flag is cleared.
    EXPECT_FALSE(enabled);
    edit.SetReadOnly(false);
    EXPECT_TRUE(edit.ExecuteEditAction(TCustomTxEdit::eaUndo));
    EXPECT_EQ(edit.BufferText(), "abc");
}

TEST_F(Commands, SetMarkerTogglesOnItsLineAndMovesFromAnother)
{
    edit.Lines()->SetText("a\r\nb\r\nc");
    edit.BookMarkOptions()->SetEnableKeys(true);
    edit.ProcessCommand(ecSetMarker3, 0, BufferCoord(1, 2));
    int c = 0;
    int l = 0;
    ASSERT_TRUE(edit.FindBookmark(3, c, l));
    EXPECT_EQ(l, 2);
    edit.ProcessCommand(ecSetMarker3, 0, BufferCoord(1, 3));
    ASSERT_TRUE(edit.FindBookmark(3, c, l));
    EXPECT_EQ(l, 3);
    edit.ProcessCommand(ecSetMarker3, 0, BufferCoord(1, 3));
    EXPECT_FALSE(edit.IsBookmarkSet(3));
    // Deleting a line above moves the mark up with its text.
    edit.ProcessCommand(ecSetMarker1, 0, BufferCoord(1, 3));
    edit.MoveCaretTo(BufferCoord(1, 1));
    edit.ProcessCommand(ecDeleteLine);
    ASSERT_TRUE(edit.FindBookmark(1, c, l));
    EXPECT_EQ(l, 2);
}

} // namespace
