// The command path: events and hooks in order, cancelling, user commands, typed command data.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Commands : ::testing::Test {
    TTxEdit edit;
    std::vector<std::string> log;
    void SetUp() override
    {
        ShowWithTestFont(edit);
        edit.Lines()->SetText("abc");
    }
    void Hook(int id, bool handleBefore = false)
    {
        edit.RegisterCommandHandler(
            TMethodId{this, id},
            [this, id, handleBefore](TObject*, bool after, bool& handled, TTxEditorCommand& c, char&,
                                     const TTxCommandData&, void*) {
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
    EXPECT_EQ(edit.LineText(1), "xabc");
    EXPECT_EQ(log, (std::vector<std::string>{"process 511", "hook1 before 511", "hook2 before 511",
                                             "hook1 after 511", "hook2 after 511", "processed 511"}));
}

TEST_F(Commands, CancellingInTheEventStopsTheCommandButStillReportsIt)
{
    std::vector<TTxEditorCommand> processed;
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
    EXPECT_EQ(log.size(), 2u);
    edit.UnregisterCommandHandler(TMethodId{this, 1});
    EXPECT_EQ(edit.CommandHandlerCount(), 0);
}

TEST_F(Commands, DataIsTypedPerCommand)
{
    edit.Lines()->SetText("one\r\ntwo\r\nthree");
    TTxCommandData seen;
    edit.OnCommandProcessed = [&](TObject*, TTxEditorCommand&, char&, const TTxCommandData& d) { seen = d; };
    edit.ProcessCommand(ecGotoXY, 0, BufferCoord(3, 2));
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(3, 2));
    ASSERT_NE(seen.Position(), nullptr);
    EXPECT_EQ(*seen.Position(), BufferCoord(3, 2));
    edit.ProcessCommand(ecSelGotoXY, 0, BufferCoord(2, 3));
    EXPECT_EQ(edit.SelectedText(), "o\r\nt");
    edit.ProcessCommand(ecGotoXY); // no position: nothing
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(2, 3));
    edit.ProcessCommand(ecImeStr, 0, std::string("XY"));
    EXPECT_EQ(edit.LineText(2), "twXYhree");
    ASSERT_NE(seen.Text(), nullptr);
    EXPECT_EQ(*seen.Text(), "XY");
}

} // namespace
