// Undo and redo: random edit scripts undo to the original bytes and redo to the final ones;
// grouping, paste steps, the saved state and the mended replays.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>

namespace {

struct Script {
    TTxEdit& edit;
    std::mt19937 rng;
    std::ostringstream log;

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    TBufferCoord RandomPos()
    {
        const int line = Pick(1, std::max(1, edit.LineCount()));
        return BufferCoord(Pick(1, static_cast<int>(edit.LineText(line).size()) + 4), line);
    }
    std::string RandomText()
    {
        static const char* pieces[] = {"x", "Hello", "a b", "\t", "  ", "\r\n", "Zz\r\nq", "\r\n\r\n", "ÄÖ", "w\r\n"};
        std::string t;
        for (int n = Pick(1, 3); n > 0; --n)
            t += pieces[Pick(0, 9)];
        return t;
    }
    void Command(TTxEditorCommand c, char ch = 0, const TTxCommandData& d = {})
    {
        log << c << (ch ? std::string(1, ch) : std::string()) << ' ';
        edit.ProcessCommand(c, ch, d);
    }
    void Step()
    {
        switch (Pick(0, 17)) {
        case 0: case 1: case 2: Command(ecChar, static_cast<char>("abc XYZ\xE4"[Pick(0, 7)])); break;
        case 3: Command(ecLineBreak); break;
        case 4: Command(Pick(0, 1) ? ecDeleteLastChar : ecDeleteChar); break;
        case 5: Command(static_cast<TTxEditorCommand>(Pick(ecDeleteWord, ecDeleteLine))); break;
        case 6: Command(ecGotoXY, 0, RandomPos()); break;
        case 7: {
            static const TTxEditorCommand modes[] = {ecNormalSelect, ecLineSelect, ecColumnSelect};
            Command(modes[Pick(0, 2)]);
            Command(ecGotoXY, 0, RandomPos());
            Command(ecSelGotoXY, 0, RandomPos());
            break;
        }
        case 8: Command(Pick(0, 1) ? ecBlockIndent : ecBlockUnindent); break;
        case 9: Command(Pick(0, 1) ? ecTab : ecShiftTab); break;
        case 10: {
            static const TTxEditorCommand cases[] = {ecUpperCase, ecLowerCase, ecToggleCase, ecTitleCase,
                                                    ecUpperCaseBlock, ecLowerCaseBlock, ecToggleCaseBlock};
            Command(cases[Pick(0, 6)]);
            break;
        }
        case 11: case 12: {
            const TTxSelectionMode mode = static_cast<TTxSelectionMode>(Pick(0, 2));
            const std::string t = RandomText();
            log << "paste" << int(mode) << ' ';
            edit.InsertTextAsBlock(t, mode);
            break;
        }
        case 13: Command(ecToggleMode); break;
        case 14: Command(ecInsertLine); break;
        case 15: Command(ecImeStr, 0, std::string(Pick(0, 1) ? "XY" : "q")); break;
        case 16: Command(static_cast<TTxEditorCommand>(Pick(ecLeft, ecDown))); break;
        case 17: Command(ecSelWord); break;
        }
    }
};

// Runs the first `steps` steps of the script for the seed; answers what went wrong, or ''.
// mixed: the text is a file with every kind of break, compared as the bytes a save writes.
std::string RunScript(unsigned seed, int steps, std::string* log = nullptr, bool mixed = false)
{
    // Option sets: the defaults, tabs kept as tabs, no auto indent or smart tabs, tab indent.
    TTxEditorOptions options = TxDefaultEditorOptions();
    switch (seed % 4) {
    case 1: options.Exclude(eoTabsToSpaces); break;
    case 2: options.Exclude(eoAutoIndent); options.Exclude(eoSmartTabs); options.Exclude(eoSmartTabDelete); break;
    case 3: options.Include(eoTabIndent); options.Exclude(eoGroupUndo); break;
    default: break;
    }
    TTxEdit edit;
    ShowWithTestFont(edit);
    edit.SetOptions(options);
    edit.SetTabWidth(seed % 2 ? 4 : 8);
    edit.SetMaxUndo(100000);
    const std::string original = mixed ? "first line\n\tindented text\r    four spaces\r\n\n\rlast (x) end"
                                       : "first line\r\n\tindented text\r\n    four spaces\r\n\r\nlast (x) end";
    std::istringstream file(original);
    if (mixed)
        edit.Lines()->LoadFromStream(file);
    else
        edit.Lines()->SetText(original);
    // The saved bytes, breaks shown as escapes.
    auto bytes = [&] {
        if (!mixed)
            return edit.BufferText();
        std::ostringstream out;
        edit.Lines()->SaveToStream(out);
        std::string shown;
        for (char c : out.str())
            shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n\n") : std::string(1, c);
        return shown;
    };
    const std::string start = bytes();
    Script script{edit, std::mt19937(seed), {}};
    for (int i = 0; i < steps; ++i)
        script.Step();
    if (log)
        *log = script.log.str();
    const std::string final = bytes();
    for (int guard = 0; edit.UndoAvailable() && guard < 10000; ++guard)
        edit.UndoLastChange();
    if (bytes() != start)
        return "undo gave\n" + bytes();
    for (int guard = 0; edit.RedoAvailable() && guard < 10000; ++guard)
        edit.RedoLastChange();
    if (bytes() != final)
        return "redo gave\n" + bytes() + "\ninstead of\n" + final;
    return std::string();
}

struct UndoProperty : ::testing::TestWithParam<int> {};

TEST_P(UndoProperty, UndoAllRestoresTheOriginalAndRedoAllTheFinalBytes)
{
    for (int run = 0; run < 25; ++run) {
        const unsigned seed = static_cast<unsigned>(GetParam() * 1000 + run);
        if (RunScript(seed, 40).empty())
            continue;
        // Report the shortest failing prefix of the script.
        for (int n = 1; n <= 40; ++n) {
            std::string log;
            const std::string fault = RunScript(seed, n, &log);
            if (!fault.empty())
                FAIL() << "seed " << seed << ", " << n << " steps: " << log << "\n" << fault;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoProperty, ::testing::Range(0, 8), ::testing::PrintToStringParamName());

// The same scripts on a file whose lines end in every kind of break: undo gives back each
// line's own break, and redo the breaks the edits left.
TEST(UndoPropertyMixedBreaks, UndoAllRestoresEveryLinesBreak)
{
    for (unsigned seed = 0; seed < 100; ++seed) {
        if (RunScript(seed, 40, nullptr, true).empty())
            continue;
        for (int n = 1; n <= 40; ++n) {
            std::string log;
            const std::string fault = RunScript(seed, n, &log, true);
            if (!fault.empty())
                FAIL() << "seed " << seed << ", " << n << " steps: " << log << "\n" << fault;
        }
    }
}

struct Undo : ::testing::Test {
    TTxEdit edit;
    void SetUp() override { ShowWithTestFont(edit); }
    void Type(const std::string& s)
    {
        for (char c : s)
            edit.ProcessCommand(ecChar, c);
    }
};

TEST_F(Undo, GroupUndoJoinsTypingUntilTheCaretMoves)
{
    for (bool group : {true, false}) {
        TTxEditorOptions o = TxDefaultEditorOptions();
        if (!group)
            o.Exclude(eoGroupUndo);
        edit.SetOptions(o);
        edit.Lines()->SetText("");
        Type("abc");
        edit.ProcessCommand(ecLeft);
        Type("d");
        EXPECT_EQ(edit.BufferText(), "abdc");
        edit.UndoLastChange();
        EXPECT_EQ(edit.BufferText(), "abc");
        edit.UndoLastChange();
        EXPECT_EQ(edit.BufferText(), group ? "" : "ab") << group;
    }
}

TEST_F(Undo, TheSavedStateFollowsUndoAndRedo)
{
    edit.Lines()->SetText("x");
    edit.MarkModified(false);
    Type("a");
    EXPECT_TRUE(edit.Modified());
    edit.UndoLastChange();
    EXPECT_FALSE(edit.Modified());
    edit.RedoLastChange();
    EXPECT_TRUE(edit.Modified());
    EXPECT_EQ(edit.BufferText(), "ax");
}

TEST_F(Undo, AGroupBreakAloneMovesToRedoAndAChangeAfterUndoClearsRedo)
{
    edit.Lines()->SetText("x");
    edit.UndoList()->AddGroupBreak();
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "x");
    EXPECT_FALSE(edit.UndoList()->CanUndo());
    EXPECT_EQ(edit.RedoList()->LastChangeReason(), urGroupBreak);

    Type("ab");
    edit.UndoLastChange();
    EXPECT_TRUE(edit.RedoAvailable());
    edit.RedoLastChange();
    EXPECT_FALSE(edit.RedoAvailable());
    edit.UndoLastChange();
    Type("z");
    EXPECT_FALSE(edit.RedoAvailable());
    edit.SetReadOnly(true);
    EXPECT_FALSE(edit.UndoAvailable());
}

TEST_F(Undo, AnOverwritingInputMethodStringIsRedoneOverwriting)
{
    edit.Lines()->SetText("abcd");
    edit.SetInsertMode(false);
    edit.ProcessCommand(ecImeStr, 0, std::string("XY"));
    EXPECT_EQ(edit.BufferText(), "XYcd");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "abcd");
    edit.RedoLastChange();
    EXPECT_EQ(edit.BufferText(), "XYcd");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "abcd");
}

TEST_F(Undo, RedoOfALineBreakReplaysTheRecordedBreak)
{
    edit.Lines()->SetText("    abcd");
    edit.MoveCaretTo(BufferCoord(7, 1));
    edit.ProcessCommand(ecLineBreak);
    EXPECT_EQ(edit.BufferText(), "    ab\r\n    cd");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "    abcd");

    // Neither hooks, a cancelling event, nor a changed indent setting reach the redo.
    int seen = 0;
    edit.OnProcessCommand = [&](TObject*, TTxEditorCommand& c, char&, const TTxCommandData&) {
        ++seen;
        c = ecNone;
    };
    TTxEditorOptions o = edit.Options();
    o.Exclude(eoAutoIndent);
    edit.SetOptions(o);
    edit.RedoLastChange();
    EXPECT_EQ(edit.BufferText(), "    ab\r\n    cd");
    EXPECT_EQ(seen, 0);
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "    abcd");

    // A break past the line end is undone without leaving padding behind.
    edit.OnProcessCommand = nullptr;
    edit.Lines()->SetText("ab");
    edit.MoveCaretTo(BufferCoord(8, 1));
    edit.ProcessCommand(ecLineBreak);
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "ab");
}

TEST_F(Undo, APasteOverASelectionIsUndoneInOneStepWithTheSelectionBack)
{
    edit.Lines()->SetText("one two");
    edit.SetCaretAndSelection(BufferCoord(4, 1), BufferCoord(1, 1), BufferCoord(4, 1));
    edit.InsertTextAsBlock("1\r\n2", smNormal);
    EXPECT_EQ(edit.BufferText(), "1\r\n2 two");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "one two");
    EXPECT_EQ(edit.SelectedText(), "one");
    EXPECT_FALSE(edit.UndoAvailable());
}

} // namespace
