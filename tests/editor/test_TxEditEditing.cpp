// Editing commands and primitives: backspace, delete, line breaks, Tab, indent, case, paging,
// inserting in the three modes, and the undo of each where it once went wrong.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Google Test builds a new Editing object for every test, so options, modes and undo steps don't
// carry over. Inside one test they stay, which is why the loops below set them again for each
// case.
struct Editing : ::testing::Test {
    TTxEdit edit;
    void SetUp() override
    {
        ShowWithTestFont(edit);
        // UndoAll has to get back to the text as loaded, so the limit is far above the number of
        // steps a test records.
        edit.SetMaxUndo(1000);
    }
    // The text goes in first because the caret is a place in the new text. Places are {char,
    // line}, both counted from 1; a tab is one char however wide it shows, and the char may lie
    // past the line's end.
    void Load(const std::string& text, TBufferCoord caret)
    {
        edit.Lines()->SetText(text);
        edit.MoveCaretTo(caret);
    }
    // A command may record more than one step, so steps are taken back until none is left.
    void UndoAll()
    {
        while (edit.UndoAvailable())
            edit.UndoLastChange();
    }
};

// One command on a text at a caret, with options switched on and off.
struct CommandCase {
    const char* name;
    // Applied on top of the default options together with off; an option named in neither keeps
    // its default.
    std::vector<TTxEditorOption> on;
    std::vector<TTxEditorOption> off;
    int tabWidth;
    const char* text;
    TBufferCoord caret;
    TTxEditorCommand command;
    const char* want;
    TBufferCoord wantCaret;
};

// Each row goes forward once, comparing text and caret, and back through UndoAll, comparing the
// text with what was loaded.
TEST_F(Editing, CommandsChangeTheTextAsTheTableSaysAndUndoRestoresItExactly)
{
    // Some rows worked out: smart backspace finds four blanks of indent above, so four of the
    // eight go and the caret moves from char 9 to 5. In " \t  y" with tab width 4 the previous
    // stop, column 5, is char 3, so the two blanks after the tab go and the tab stays. Tab at char
    // 3 with width 8 adds 8 - 2 = 6 blanks and ends at char 9. Delete at char 5 of "ab" first
    // fills two blanks up to the caret, so the joined line is "ab  cd".
    const CommandCase cases[] = {
        {"backspace joins lines", {}, {}, 8, "ab\r\ncd", {1, 2}, ecDeleteLastChar, "abcd", {3, 1}},
        {"backspace one char", {}, {}, 8, "abc", {3, 1}, ecDeleteLastChar, "ac", {2, 1}},
        {"smart backspace to the indent above", {eoAutoIndent, eoSmartTabDelete}, {}, 8,
         "    x\r\n        y", {9, 2}, ecDeleteLastChar, "    x\r\n    y", {5, 2}},
        {"backspace to the previous tab stop", {eoAutoIndent}, {eoSmartTabDelete}, 4, "x\r\n        y", {9, 2},
         ecDeleteLastChar, "x\r\n    y", {5, 2}},
        {"backspace stops at a tab", {eoAutoIndent}, {eoSmartTabDelete}, 4, "x\r\n \t  y", {5, 2}, ecDeleteLastChar,
         "x\r\n \ty", {3, 2}},
        {"backspace past the end moves the caret", {eoSmartTabDelete}, {}, 8, "ab", {6, 1}, ecDeleteLastChar, "ab",
         {3, 1}},
        {"delete joins lines", {}, {}, 8, "ab\r\ncd", {3, 1}, ecDeleteChar, "abcd", {3, 1}},
        {"delete past the end fills the gap", {}, {}, 8, "ab\r\ncd", {5, 1}, ecDeleteChar, "ab  cd", {5, 1}},
        {"delete on the last line end does nothing", {}, {}, 8, "ab", {3, 1}, ecDeleteChar, "ab", {3, 1}},
        {"line break keeps the indent", {eoAutoIndent}, {}, 8, "  abcd", {5, 1}, ecLineBreak, "  ab\r\n  cd", {3, 2}},
        {"line break without auto indent", {}, {eoAutoIndent}, 8, "  abcd", {5, 1}, ecLineBreak, "  ab\r\ncd",
         {1, 2}},
        {"line break past the end copies the indent", {eoAutoIndent}, {}, 8, "\t ab", {9, 1}, ecLineBreak,
         "\t ab\r\n\t ", {3, 2}},
        {"line break at char 1", {}, {}, 8, "ab", {1, 1}, ecLineBreak, "\r\nab", {1, 2}},
        {"insert line leaves the caret", {}, {}, 8, "abcd", {3, 1}, ecInsertLine, "ab\r\ncd", {3, 1}},
        {"tab to spaces at char 3", {eoTabsToSpaces}, {eoSmartTabs}, 8, "ab", {3, 1}, ecTab, "ab      ", {9, 1}},
        {"smart tab to the next word above", {eoSmartTabs, eoTabsToSpaces}, {}, 8, "abc   def\r\n", {1, 2}, ecTab,
         "abc   def\r\n      ", {7, 2}},
        {"tab as a tab", {}, {eoTabsToSpaces, eoSmartTabs}, 8, "ab", {2, 1}, ecTab, "a\tb", {3, 1}},
        {"shift tab removes spaces to the stop", {}, {eoSmartTabs}, 4, "      x", {7, 1}, ecShiftTab, "    x",
         {5, 1}},
        {"delete word and its spaces", {}, {}, 8, "foo  bar", {1, 1}, ecDeleteWord, "bar", {1, 1}},
        {"delete to line end", {}, {}, 8, "foo bar", {4, 1}, ecDeleteEOL, "foo", {4, 1}},
        {"delete last word", {}, {}, 8, "foo bar", {8, 1}, ecDeleteLastWord, "foo ", {5, 1}},
        {"delete to line start", {}, {}, 8, "foo bar", {5, 1}, ecDeleteBOL, "bar", {1, 1}},
        {"delete line", {}, {}, 8, "a\r\nb\r\nc", {1, 2}, ecDeleteLine, "a\r\nc", {1, 2}},
        {"delete the last line empties it", {}, {}, 8, "a\r\nb", {1, 2}, ecDeleteLine, "a\r\n", {1, 2}},
        {"upper case of the word before blanks", {}, {}, 8, "foo bar  ", {9, 1}, ecUpperCase, "foo BAR  ", {9, 1}},
        {"title case", {}, {}, 8, "hELLO", {2, 1}, ecTitleCase, "Hello", {2, 1}},
        {"toggle case of one char", {}, {}, 8, "aB", {1, 1}, ecToggleCaseBlock, "AB", {2, 1}},
        {"624 converts nothing", {}, {}, 8, "abc", {2, 1}, 624, "abc", {2, 1}},
    };
    for (const CommandCase& c : cases) {
        // Starts from the defaults on every turn, since the end of the loop body puts them back.
        TTxEditorOptions o = edit.Options();
        for (TTxEditorOption x : c.on)
            o.Include(x);
        for (TTxEditorOption x : c.off)
            o.Exclude(x);
        edit.SetOptions(o);
        edit.SetTabWidth(c.tabWidth);
        Load(c.text, c.caret);
        // Cleared after loading, so that UndoAll stops at this row's text and takes back the
        // command alone.
        edit.UndoList()->Clear();
        edit.ProcessCommand(c.command);
        EXPECT_EQ(edit.BufferText(), c.want) << c.name;
        EXPECT_EQ(edit.CaretPosition(), c.wantCaret) << c.name;
        UndoAll();
        EXPECT_EQ(edit.BufferText(), c.text) << c.name << " (undo)";
        edit.SetOptions(TxDefaultEditorOptions());
    }
}

// A typed character edits its line in place; the line and the caret come out as if the line
// had been rebuilt and stored whole, trimming included, and undo restores it.
TEST_F(Editing, ATypedCharacterChangesItsLineAsTheTableSays)
{
    struct Case {
        const char* name;
        std::vector<TTxEditorOption> on;
        std::vector<TTxEditorOption> off;
        const char* text;
        TBufferCoord caret;
        char typed;
        const char* want;
        TBufferCoord wantCaret;
    };
    // With tab width 4, a caret at char 6 on a line of two blanks has five columns before it: one
    // tab covers four and one blank the fifth, so x follows "\t " and the caret ends at char 4.
    // With eoTabsToSpaces, "ab" and a caret at 5 get two blanks instead. A trimmed blank still
    // moves the caret, from 3 to 4, though the text stays "ab".
    const Case cases[] = {
        {"middle", {eoTrimTrailingSpaces}, {}, "ab  cd", {3, 1}, 'x', "abx  cd", {4, 1}},
        // The trimmed blanks belong to the change: undo puts them back.
        {"start of a loaded line with trailing blanks", {eoTrimTrailingSpaces}, {}, "ab cd  \r\nz", {1, 1}, 'x',
         "xab cd\r\nz", {2, 1}},
        {"blank at the end is trimmed, the caret goes on", {eoTrimTrailingSpaces}, {}, "ab", {3, 1}, ' ', "ab", {4, 1}},
        {"blank after trailing blanks and a tab", {eoTrimTrailingSpaces}, {}, "ab \t", {5, 1}, ' ', "ab", {6, 1}},
        {"past the end fills with blanks", {eoTabsToSpaces}, {eoTrimTrailingSpaces}, "ab", {5, 1}, 'x', "ab  x", {6, 1}},
        {"blank past the end, trimmed", {eoTrimTrailingSpaces, eoTabsToSpaces}, {}, "ab", {5, 1}, ' ', "ab", {6, 1}},
        {"past the end of a blank line fills with a tab", {}, {eoTabsToSpaces, eoTrimTrailingSpaces}, "  ", {6, 1},
         'x', "\t x", {4, 1}},
        {"at the end of the last line", {}, {eoTrimTrailingSpaces}, "a\r\nbc", {3, 2}, 'd', "a\r\nbcd", {4, 2}},
    };
    for (const Case& c : cases) {
        TTxEditorOptions o = TxDefaultEditorOptions();
        for (TTxEditorOption x : c.on)
            o.Include(x);
        for (TTxEditorOption x : c.off)
            o.Exclude(x);
        edit.SetOptions(o);
        edit.SetTabWidth(4);
        Load(c.text, c.caret);
        edit.UndoList()->Clear();
        edit.ProcessCommand(ecChar, c.typed);
        EXPECT_EQ(edit.BufferText(), c.want) << c.name;
        EXPECT_EQ(edit.CaretPosition(), c.wantCaret) << c.name;
        UndoAll();
        EXPECT_EQ(edit.BufferText(), c.text) << c.name << " (undo)";
    }
    edit.SetOptions(TxDefaultEditorOptions());
}

// A key goes into the caret line in every mode, and the mode chosen stays the one in use: the
// next selection, paste and the status all see it.
TEST_F(Editing, TypingWithoutASelectionKeepsTheChosenMode)
{
    for (TTxSelectionMode mode : {smNormal, smLine, smColumn}) {
        for (bool insert : {true, false}) {
            // The trace number is the mode's value times ten, plus 1 when inserting, so a failure
            // tells which of the six runs it was.
            SCOPED_TRACE(int(mode) * 10 + insert);
            Load("abc\r\ndef", {2, 1});
            edit.SetSelectionMode(mode);
            edit.SetInsertMode(insert);
            edit.ProcessCommand(ecChar, 'x');
            EXPECT_EQ(edit.BufferText(), insert ? "axbc\r\ndef" : "axc\r\ndef");
            EXPECT_EQ(edit.SelectionMode(), mode);
            EXPECT_EQ(edit.ActiveSelectionMode(), mode);
        }
    }
    edit.SetInsertMode(true);
}

TEST_F(Editing, WordCaseFormsTakeTheWordAtTheCaretBlockFormsTheSelection)
{
    struct {
        TTxEditorCommand command;
        const char* want;
    } const cases[] = {
        {ecUpperCase, "one TWO three"},
        {ecTitleCase, "one Two three"},
        {ecUpperCaseBlock, "ONE TWO three"},
        {ecToggleCaseBlock, "ONE TWO three"},
    };
    for (const auto& c : cases) {
        Load("one two three", {6, 1});
        // The caret is inside "two" while the selection covers "one two", chars 1 to 7 with the
        // end at 8 left out. That makes the word forms and the block forms give different texts.
        edit.SetCaretAndSelection(BufferCoord(6, 1), BufferCoord(1, 1), BufferCoord(8, 1));
        edit.ProcessCommand(c.command);
        EXPECT_EQ(edit.BufferText(), c.want) << c.command;
        EXPECT_EQ(edit.CaretPosition(), BufferCoord(6, 1)) << c.command;
        EXPECT_FALSE(edit.HasSelection()) << c.command;
    }
}

TEST_F(Editing, AColumnBlockGoesInAtTheCaretsDisplayColumnOnEveryLine)
{
    // Column 9 is char 9 on the first line, the 'b' after a tab on the second, beyond the third's end.
    Load("abcdefghij\r\n\tb\r\nab", {9, 1});
    edit.UndoList()->Clear();
    // Each line of the block goes to column 9 of its own line: X before i, Y before b at char 2,
    // and Z after six blanks, since the free columns after "ab" start at 3 and 3 + 6 = 9.
    edit.InsertTextAsBlock("X\r\nY\r\nZ", smColumn);
    EXPECT_EQ(edit.BufferText(), "abcdefghXij\r\n\tYb\r\nab      Z");
    // The same columns copy back what went in.
    edit.SetSelectionMode(smColumn);
    // The corners are chars 9 and 10 of lines without tabs, so they stand for columns 9 and 10.
    // The block is one column wide and on the middle line picks char 2, the Y.
    edit.SetCaretAndSelection(BufferCoord(10, 3), BufferCoord(9, 1), BufferCoord(10, 3));
    EXPECT_EQ(edit.SelectedText(), "X\r\nY\r\nZ");
    UndoAll();
    EXPECT_EQ(edit.BufferText(), "abcdefghij\r\n\tb\r\nab");
    edit.SetSelectionMode(smNormal);
}

TEST_F(Editing, InsertingInTheThreeModes)
{
    Load("abcd", {3, 1});
    edit.SetSelectedText("x\r\ny");
    EXPECT_EQ(edit.BufferText(), "abx\r\nycd");
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(2, 2));

    // Past the end of a blank line, tabs and spaces fill up to the caret when tabs are allowed.
    TTxEditorOptions o = edit.Options();
    o.Exclude(eoTabsToSpaces);
    edit.SetOptions(o);
    // Eleven columns lie before char 12: one tab covers eight, three blanks the rest, and these
    // replace the two blanks that were there.
    Load("  ", {12, 1});
    edit.ReplaceSelectedText("z");
    EXPECT_EQ(edit.BufferText(), "\t   z");
    UndoAll();
    EXPECT_EQ(edit.BufferText(), "  ");
    edit.SetOptions(TxDefaultEditorOptions());

    // The block has two lines and the text one, so a line is added and filled with two blanks up
    // to column 3. Undo has to remove that line again.
    Load("xyz", {3, 1});
    edit.InsertTextAsBlock("a\nb", smColumn);
    EXPECT_EQ(edit.BufferText(), "xyaz\r\n  b");
    UndoAll();
    EXPECT_EQ(edit.BufferText(), "xyz");

    // In line mode the caret's char doesn't matter: from char 2 of "two" the new line still goes
    // in above the whole line.
    Load("one\r\ntwo", {2, 2});
    edit.InsertTextAsBlock("new\r\n", smLine);
    EXPECT_EQ(edit.BufferText(), "one\r\nnew\r\ntwo");

    // A line selection ending on the last line leaves that line empty.
    Load("a\r\nb\r\nc", {1, 2});
    edit.SetSelectionMode(smLine);
    edit.SetCaretAndSelection(BufferCoord(1, 3), BufferCoord(1, 2), BufferCoord(1, 3));
    edit.ReplaceSelectedText("");
    EXPECT_EQ(edit.BufferText(), "a\r\n");
    UndoAll();
    EXPECT_EQ(edit.BufferText(), "a\r\nb\r\nc");
}

TEST_F(Editing, ALinePasteInOverwriteModeIsUndoneWithTheLinesItOverwrote)
{
    Load("A\r\nB\r\nC\r\nD", {1, 2});
    edit.SetInsertMode(false);
    edit.InsertTextAsBlock("X\r\nY\r\n", smLine);
    EXPECT_EQ(edit.BufferText(), "A\r\nX\r\nY\r\nD");
    // One undo has to remove the pasted lines and bring back B and C together; if they were
    // separate steps, a mixed text would show here.
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "A\r\nB\r\nC\r\nD");
    edit.RedoLastChange();
    EXPECT_EQ(edit.BufferText(), "A\r\nX\r\nY\r\nD");
}

TEST_F(Editing, AColumnCutRemovesTheBytesItCopiesOnLinesWithTabs)
{
    Load("\tabc\r\n123456789x", {2, 1});
    edit.SetSelectionMode(smColumn);
    // Display columns 9 to 10: the a after the tab, the 9 on the second line.
    edit.SetCaretAndSelection(BufferCoord(10, 2), BufferCoord(2, 1), BufferCoord(10, 2));
    // The same columns are different chars: a is char 2 on the first line, the 9 is char 9 on the
    // second. Copy and cut must both map columns to chars, or the cut would take other bytes than
    // were copied.
    EXPECT_EQ(edit.SelectedText(), "a\r\n9");
    edit.ReplaceSelectedText("");
    EXPECT_EQ(edit.BufferText(), "\tbc\r\n12345678x");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "\tabc\r\n123456789x");
}

TEST_F(Editing, BlockIndentAndUnindent)
{
    TTxEditorOptions o = edit.Options();
    o.Exclude(eoTabsToSpaces);
    edit.SetOptions(o);
    edit.SetTabWidth(4);
    // A selection ending at char 1 leaves that line alone.
    Load("a\r\nb\r\nc", {1, 1});
    edit.SetCaretAndSelection(BufferCoord(1, 3), BufferCoord(1, 1), BufferCoord(1, 3));
    edit.ProcessCommand(ecBlockIndent);
    EXPECT_EQ(edit.BufferText(), "\ta\r\n\tb\r\nc");
    edit.ProcessCommand(ecBlockIndent);
    EXPECT_EQ(edit.BufferText(), "\t\ta\r\n\t\tb\r\nc");
    // Each undo takes back one indent, and the selection comes back with it.
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "\ta\r\n\tb\r\nc");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "a\r\nb\r\nc");
    EXPECT_EQ(edit.SelectedText(), "a\r\nb\r\n");

    // Two spaces and a tab go in one step (tab width 4).
    Load("  \tx\r\n    y\r\n\tz", {1, 1});
    // Ending at char 2 takes in the third line, unlike a selection that ends at char 1.
    edit.SetCaretAndSelection(BufferCoord(2, 3), BufferCoord(1, 1), BufferCoord(2, 3));
    edit.ProcessCommand(ecBlockUnindent);
    // In each line the blanks and tabs before the letter fill exactly four columns, one whole
    // indent, so none of them is left.
    EXPECT_EQ(edit.BufferText(), "x\r\ny\r\nz");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "  \tx\r\n    y\r\n\tz");
    edit.RedoLastChange();
    EXPECT_EQ(edit.BufferText(), "x\r\ny\r\nz");
}

TEST_F(Editing, PagingMovesByTheWindowOrHalfOfIt)
{
    std::string text;
    for (int i = 1; i <= 100; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    // Widget height less viewport height is what the frame takes; adding it leaves room for
    // exactly 20 lines of text, the number all row counts below are worked out from.
    edit.resize(400, edit.LineHeight() * 20 + (edit.height() - edit.viewport()->height()));
    ASSERT_EQ(edit.LinesInWindow(), 20);
    struct Case { std::vector<TTxEditorOption> on; int rows; };
    // A full page is 20 rows, half of it 20 / 2 = 10, both options give 10 - 1 = 9, and one less
    // alone gives 20 - 1 = 19.
    for (const Case& c : {Case{{}, 20}, Case{{eoHalfPageScroll}, 10}, Case{{eoHalfPageScroll, eoScrollByOneLess}, 9},
                          Case{{eoScrollByOneLess}, 19}}) {
        TTxEditorOptions o = TxDefaultEditorOptions();
        for (TTxEditorOption x : c.on)
            o.Include(x);
        edit.SetOptions(o);
        Load(text, {1, 1});
        edit.ProcessCommand(ecPageDown);
        EXPECT_EQ(edit.CaretLine(), 1 + c.rows);
        edit.ProcessCommand(ecSelPageUp);
        EXPECT_EQ(edit.CaretLine(), 1);
        EXPECT_TRUE(edit.HasSelection());
    }
}

TEST_F(Editing, TypingOverASelectionIsUndoneWithItsText)
{
    Load("hello world", {1, 1});
    edit.SetCaretAndSelection(BufferCoord(6, 1), BufferCoord(1, 1), BufferCoord(6, 1));
    edit.ProcessCommand(ecChar, 'X');
    EXPECT_EQ(edit.BufferText(), "X world");
    // Removing "hello" and typing X count as one step, so a single undo brings back the word and
    // its selection.
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "hello world");
    EXPECT_EQ(edit.SelectedText(), "hello");

    // Overwrite mode replaces the character under the caret, and at the line end appends.
    Load("abc", {2, 1});
    edit.SetInsertMode(false);
    // X goes over b and Y over c; then the caret is past the last char, so Z has nothing to
    // replace and is added.
    edit.ProcessCommand(ecChar, 'X');
    edit.ProcessCommand(ecChar, 'Y');
    edit.ProcessCommand(ecChar, 'Z');
    EXPECT_EQ(edit.BufferText(), "aXYZ");
    UndoAll();
    EXPECT_EQ(edit.BufferText(), "abc");
}

TEST_F(Editing, ReadOnlyRefusesChangesButNotMovement)
{
    Load("abc", {1, 1});
    edit.SetReadOnly(true);
    for (TTxEditorCommand c : {ecChar, ecDeleteChar, ecLineBreak, ecTab, ecUpperCase, ecDeleteLine})
        edit.ProcessCommand(c, 'x');
    EXPECT_EQ(edit.BufferText(), "abc");
    edit.ProcessCommand(ecRight);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(2, 1));
    // A refused command must not leave an undo step behind either.
    EXPECT_FALSE(edit.UndoAvailable());
}

} // namespace

// A normal selection and what undo selects again reach the end of a line longer than the scroll
// width (1024): else select all leaves out the end of a long last line and a key typed at column
// 1025 cannot be taken back.
TEST_F(Editing, NormalSelectionsAndUndoReachPastTheScrollWidth)
{
    // The halves differ so that a piece lost or put back in the wrong place shows in the text.
    const std::string longLine = std::string(1500, 'a') + std::string(1500, 'b');
    Load("ab\r\n" + longLine, {1, 1});
    edit.ProcessCommand(ecSelectAll);
    EXPECT_EQ(edit.SelectedText().size(), 4 + longLine.size());

    // ecNone marks the row that pastes instead of running a command.
    struct Case { const char* name; TBufferCoord caret; TTxEditorCommand command; char c; };
    const Case cases[] = {
        {"a key at column 1025", {1025, 2}, ecChar, 'z'},
        {"a key at column 2, then one at 1025", {2, 2}, ecChar, 'y'},
        {"deleting the char at column 1025", {1025, 2}, ecDeleteChar, 0},
        {"pasting a long line", {3, 1}, ecNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load("ab\r\n" + longLine, c.caret);
        edit.UndoList()->Clear();
        if (c.command == ecNone)
            edit.InsertTextAsBlock("1\r\n" + std::string(2000, 'p'), smNormal);
        else
            edit.ProcessCommand(c.command, c.c);
        // Only the second row starts at char 2: it types y there, then z at 1025, so undo has to
        // cross two changes at distant places.
        if (c.caret.CharPos == 2) {
            edit.MoveCaretTo({1025, 2});
            edit.ProcessCommand(ecChar, 'z');
        }
        // Kept as the target for redo, and checked to differ from the start, as a command that did
        // nothing would pass the round trip.
        const std::string changed = edit.BufferText();
        EXPECT_NE(changed, "ab\r\n" + longLine);
        UndoAll();
        // Compared inside EXPECT_TRUE, which keeps thousands of characters out of a failure
        // message.
        EXPECT_TRUE(edit.BufferText() == "ab\r\n" + longLine);
        while (edit.RedoAvailable())
            edit.RedoLastChange();
        EXPECT_TRUE(edit.BufferText() == changed);
    }
}
