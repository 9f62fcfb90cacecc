// Undo and redo: random edit scripts undo to the original bytes and redo to the final ones;
// grouping, paste steps, the saved state and the mended replays.
#include "editor/TxEdit.h"
#include "editor/TxEditClipboard.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/DragFixture.h"
#include "tests/support/EditorFixture.h"
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

namespace {

// How an editor is set up for a script: the defaults and three variations of them, or the
// options the application's editor control fixes.
enum class EditorSetup { Defaults, TabsKept, NoIndentRules, TabIndent, Application };

// The text with the blanks at its lines' ends removed.
std::string WithoutTrailingBlanks(const std::string& text)
{
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        line.erase(line.find_last_not_of(" \t") + 1);
        out += line;
        if (end == std::string::npos)
            return out;
        out += "\r\n";
        start = end + 2;
    }
}

struct Script {
    TTxEdit& edit;
    std::mt19937 rng;
    std::ostringstream log;
    std::string fault; // what a step found wrong at once

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    TBufferCoord RandomPos()
    {
        const int line = Pick(1, std::max(1, edit.LineCount()));
        const int len = static_cast<int>(edit.LineText(line).size());
        // Now and then on a long line's far part, else near the start or the end.
        const int c = len > 1024 && Pick(0, 1) ? Pick(1000, len + 4) : Pick(0, 1) ? Pick(1, 12) : Pick(std::max(1, len - 3), len + 4);
        return BufferCoord(c, line);
    }
    std::string RandomText()
    {
        static const char* pieces[] = {"x", "Hello", "a b", "\t", "  ", "\r\n", "Zz\r\nq", "\r\n\r\n", "ÄÖ", "w\r\n",
                                       "q \t", " \r\n "};
        std::string t;
        for (int n = Pick(1, 3); n > 0; --n)
            t += pieces[Pick(0, 11)];
        return t;
    }
    void Command(TTxEditorCommand c, char ch = 0, const TTxCommandData& d = {})
    {
        log << c << (ch ? std::string(1, ch) : std::string()) << ' ';
        edit.ProcessCommand(c, ch, d);
    }
    void Select(TTxEditorCommand mode)
    {
        Command(mode);
        Command(ecGotoXY, 0, RandomPos());
        Command(ecSelGotoXY, 0, RandomPos());
    }
    // A selection dragged somewhere in the same editor, moved or (with Ctrl) copied.
    void Drag()
    {
        static const TTxEditorCommand modes[] = {ecNormalSelect, ecLineSelect, ecColumnSelect};
        Select(modes[Pick(0, 2)]);
        if (!edit.HasSelection())
            return;
        // Often onto the selection's own last line, where a move corrects the drop point.
        TBufferCoord d = RandomPos();
        if (Pick(0, 1)) {
            const int line = edit.SelectionEnd().LineNo;
            d = BufferCoord(Pick(1, static_cast<int>(edit.LineText(line).size()) + 2), line);
        }
        const bool copy = Pick(0, 3) == 0;
        log << "drag" << d.CharPos << ',' << d.LineNo << (copy ? "c " : " ");
        const TViewCoord v = edit.BufferToView(d);
        edit.SetTopRow(v.ViewRow);
        edit.SetFirstColumn(std::max(1, v.ViewColumn - 4));
        // A move of a normal selection inside the lines lands where it was dropped: the text is
        // the old one with the selection cut out and put in again at the drop point.
        const TBufferCoord s = edit.SelectionStart();
        const TBufferCoord e = edit.SelectionEnd();
        const TBufferCoord at = edit.ViewToBuffer(v);
        const bool checked = !copy && edit.ActiveSelectionMode() == smNormal && (at < s || e < at) &&
                             at.CharPos <= static_cast<int>(edit.LineText(at.LineNo).size()) + 1;
        std::string want = edit.BufferText();
        if (checked) {
            const std::size_t is = static_cast<std::size_t>(edit.PositionToCharIndex(s));
            const std::size_t ie = static_cast<std::size_t>(edit.PositionToCharIndex(e));
            std::size_t id = static_cast<std::size_t>(edit.PositionToCharIndex(at));
            const std::string moved = want.substr(is, ie - is);
            want.erase(is, ie - is);
            if (id > ie)
                id -= ie - is;
            want.insert(id, moved);
        }
        TTxEditDragData data(&edit);
        DragAndDrop(edit, data, PixelOf(edit, d), copy ? Qt::ControlModifier : Qt::NoModifier);
        // Trimming may take blanks at the lines' ends on either side.
        if (checked && WithoutTrailingBlanks(edit.BufferText()) != WithoutTrailingBlanks(want))
            fault = "the move did not land where it was dropped:\n" + edit.BufferText() + "\ninstead of\n" + want;
    }
    void ReplaceAll()
    {
        static const char* const pairs[][2] = {{"a", "XY"}, {"x", "\r\n"}, {" ", ""}, {"e", "e\r\n\t"}, {"b", "  "}};
        const int i = Pick(0, 4);
        log << "replace" << i << ' ';
        edit.SearchAndReplace(pairs[i][0], pairs[i][1], {sroReplaceAll, sroEntireScope});
    }
    void Step()
    {
        switch (Pick(0, 23)) {
        case 0: case 1: case 2: Command(ecChar, static_cast<char>("abc XYZ\xE4"[Pick(0, 7)])); break;
        case 3: Command(ecLineBreak); break;
        case 4: Command(Pick(0, 1) ? ecDeleteLastChar : ecDeleteChar); break;
        case 5: Command(static_cast<TTxEditorCommand>(Pick(ecDeleteWord, ecDeleteLine))); break;
        case 6: Command(ecGotoXY, 0, RandomPos()); break;
        case 7: {
            static const TTxEditorCommand modes[] = {ecNormalSelect, ecLineSelect, ecColumnSelect};
            Select(modes[Pick(0, 2)]);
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
        case 18: // Backspace at a line's start joins it to the line above
            Command(ecGotoXY, 0, BufferCoord(1, Pick(1, std::max(1, edit.LineCount()))));
            Command(ecDeleteLastChar);
            break;
        case 19: { // a line or column selection made normal (or the other way), then an edit
            static const TTxEditorCommand modes[] = {ecNormalSelect, ecLineSelect, ecColumnSelect};
            Select(modes[Pick(0, 2)]);
            Command(modes[Pick(0, 2)]);
            static const TTxEditorCommand edits[] = {ecChar, ecDeleteLastChar, ecDeleteChar, ecBlockIndent,
                                                    ecBlockUnindent, ecUpperCaseBlock, ecLineBreak};
            const TTxEditorCommand e = edits[Pick(0, 6)];
            Command(e, e == ecChar ? 'X' : 0);
            break;
        }
        case 20: case 21: Drag(); break;
        case 22: ReplaceAll(); break;
        case 23:
            log << "wrap ";
            edit.SetWordWrap(!edit.WordWrap());
            break;
        }
    }
};

TTxEditorOptions OptionsFor(EditorSetup setup)
{
    TTxEditorOptions options = TxDefaultEditorOptions();
    switch (setup) {
    case EditorSetup::TabsKept: options.Exclude(eoTabsToSpaces); break;
    case EditorSetup::NoIndentRules:
        options.Exclude(eoAutoIndent);
        options.Exclude(eoSmartTabs);
        options.Exclude(eoSmartTabDelete);
        break;
    case EditorSetup::TabIndent:
        options.Include(eoTabIndent);
        options.Exclude(eoGroupUndo);
        break;
    case EditorSetup::Application:
        // As the application's editor control fixes them.
        options = TTxEditorOptions{eoAutoIndent, eoDragDropEditing, eoGroupUndo, eoScrollPastEol, eoShowScrollHint,
                                   eoTabsToSpaces, eoTrimTrailingSpaces};
        break;
    case EditorSetup::Defaults: break;
    }
    return options;
}

// Runs the first `steps` steps of the script for the seed; answers what went wrong, or ''.
// Besides undo all and redo all, the modified flag must be set whenever the text is not the
// loaded one, and clear once everything is undone.
// mixed: the text is a file with every kind of break, compared as the bytes a save writes.
std::string RunScript(EditorSetup setup, unsigned seed, int steps, std::string* log = nullptr, bool mixed = false)
{
    const bool application = setup == EditorSetup::Application;
    TTxEdit edit;
    ShowWithTestFont(edit);
    edit.SetOptions(OptionsFor(setup));
    edit.SetTabWidth(seed % 2 ? 4 : 8);
    if (!application)
        edit.SetMaxUndo(100000);
    TTxEditSearch search;
    edit.SetSearchEngine(&search);
    std::string original = mixed ? "first line\n\tindented text\r    four spaces\r\n\n\rlast (x) end"
                                 : "first line\r\n\tindented text\r\n    four spaces\r\n\r\nlast (x) end";
    if (application) {
        // Tabs inside and at the ends of lines, trailing blanks, a line past the scroll width.
        std::string wide;
        for (int i = 0; wide.size() < 1100; ++i)
            wide += i % 7 == 0 ? "\tab (" : i % 5 == 0 ? "x)  " : "word ";
        original = "first line  \r\n\tindented\ttext\t\r\n    four spaces \r\n \t\r\n" + wide +
                   "  \r\nx\ty\t\r\nlast (x) end";
        edit.SetWordWrap(seed % 3 == 0);
    }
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
    Script script{edit, std::mt19937(seed), {}, {}};
    std::string fault;
    for (int i = 0; i < steps && fault.empty(); ++i) {
        script.Step();
        fault = script.fault;
        if (fault.empty() && !edit.Modified() && bytes() != start)
            fault = "not modified, yet the text differs:\n" + bytes();
    }
    if (log)
        *log = script.log.str();
    if (!fault.empty())
        return fault;
    const std::string final = bytes();
    for (int guard = 0; edit.UndoAvailable() && guard < 10000; ++guard)
        edit.UndoLastChange();
    if (bytes() != start)
        return "undo gave\n" + bytes();
    if (edit.Modified())
        return "modified after undoing everything";
    for (int guard = 0; edit.RedoAvailable() && guard < 10000; ++guard)
        edit.RedoLastChange();
    if (bytes() != final)
        return "redo gave\n" + bytes() + "\ninstead of\n" + final;
    if (!edit.Modified() && final != start)
        return "not modified after redoing everything";
    return std::string();
}

struct UndoProperty : ::testing::TestWithParam<std::tuple<EditorSetup, int>> {};

TEST_P(UndoProperty, UndoAllRestoresTheOriginalAndRedoAllTheFinalBytes)
{
    const EditorSetup setup = std::get<0>(GetParam());
    const int steps = setup == EditorSetup::Application ? 60 : 40;
    for (int run = 0; run < 25; ++run) {
        const unsigned seed = static_cast<unsigned>(std::get<1>(GetParam()) * 1000 + run);
        if (RunScript(setup, seed, steps).empty())
            continue;
        // Report the shortest failing prefix of the script.
        for (int n = 1; n <= steps; ++n) {
            std::string log;
            const std::string fault = RunScript(setup, seed, n, &log);
            if (!fault.empty())
                FAIL() << "seed " << seed << ", " << n << " steps: " << log << "\n" << fault;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Defaults, UndoProperty,
                         ::testing::Combine(::testing::Values(EditorSetup::Defaults, EditorSetup::TabsKept, EditorSetup::NoIndentRules,
                                                              EditorSetup::TabIndent),
                                            ::testing::Range(0, 2)));
INSTANTIATE_TEST_SUITE_P(Application, UndoProperty,
                         ::testing::Combine(::testing::Values(EditorSetup::Application), ::testing::Range(0, 12)));

// The same scripts on a file whose lines end in every kind of break: undo gives back each
// line's own break, and redo the breaks the edits left.
TEST(UndoPropertyMixedBreaks, UndoAllRestoresEveryLinesBreak)
{
    const EditorSetup setups[] = {EditorSetup::Defaults, EditorSetup::TabsKept, EditorSetup::NoIndentRules, EditorSetup::TabIndent};
    for (unsigned seed = 0; seed < 100; ++seed) {
        const EditorSetup setup = setups[seed % 4];
        if (RunScript(setup, seed, 40, nullptr, true).empty())
            continue;
        for (int n = 1; n <= 40; ++n) {
            std::string log;
            const std::string fault = RunScript(setup, seed, n, &log, true);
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

TEST_F(Undo, GroupUndoJoinsTypingAcrossTrimmedBlanks)
{
    TTxEditorOptions o = TxDefaultEditorOptions();
    o.Include(eoTrimTrailingSpaces);
    edit.SetOptions(o);
    edit.Lines()->SetText("abc");
    edit.MoveCaretTo(BufferCoord(4, 1));
    Type("a b ");
    EXPECT_EQ(edit.BufferText(), "abca b");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "abc");
    EXPECT_FALSE(edit.UndoAvailable());
    edit.RedoLastChange();
    EXPECT_EQ(edit.BufferText(), "abca b");
    // A deletion before typed text is a step of its own, with the blanks it trimmed.
    edit.Lines()->SetText("ab\r\n  ");
    edit.MoveCaretTo(BufferCoord(1, 2));
    edit.ProcessCommand(ecDeleteLastChar);
    Type("y");
    EXPECT_EQ(edit.BufferText(), "aby");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "ab");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "ab\r\n  ");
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

// With the application's options: what trimming and tab expansion took comes back with undo,
// and the modified flag follows the bytes.
TEST_F(Undo, TrimmedBlanksAndTabsComeBackWithUndo)
{
    struct Case {
        const char* name;
        const char* text;
        TBufferCoord caret;
        TTxEditorCommand command;
        char typed;
        const char* edited;
    };
    const Case cases[] = {
        {"typing before trailing blanks", "abc   ", {1, 1}, ecChar, 'Q', "Qabc"},
        {"deleting to the line end before a tab", "x\ty\t", {3, 1}, ecDeleteEOL, 0, "x"},
        {"backspace joining a blank line", "ab  \r\n \t", {1, 2}, ecDeleteLastChar, 0, "ab"},
        {"a line break before blanks", "ab  \t cd", {5, 1}, ecLineBreak, 0, "ab\r\n\t cd"},
    };
    edit.SetOptions(TTxEditorOptions{eoAutoIndent, eoDragDropEditing, eoGroupUndo, eoScrollPastEol, eoShowScrollHint,
                                     eoTabsToSpaces, eoTrimTrailingSpaces});
    edit.SetTabWidth(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.Lines()->SetText(c.text);
        edit.MarkModified(false);
        edit.MoveCaretTo(c.caret);
        edit.ProcessCommand(c.command, c.typed);
        EXPECT_EQ(edit.BufferText(), c.edited);
        EXPECT_TRUE(edit.Modified());
        edit.UndoLastChange();
        EXPECT_EQ(edit.BufferText(), c.text);
        EXPECT_FALSE(edit.Modified());
        EXPECT_FALSE(edit.UndoAvailable());
        edit.RedoLastChange();
        EXPECT_EQ(edit.BufferText(), c.edited);
        EXPECT_TRUE(edit.Modified());
    }
}

// A line or column selection switched to normal mode ends at its lines' ends, so what is typed
// or deleted there, and its undo, cover only text that exists.
TEST_F(Undo, ASelectionMadeNormalEndsAtTheLineEnd)
{
    struct Case {
        TTxEditorCommand mode;
        TTxEditorCommand command;
        char typed;
        const char* edited;
    };
    const Case cases[] = {
        {ecLineSelect, ecChar, 'X', "abXgh\r\nij"},
        {ecColumnSelect, ecChar, 'X', "abXgh\r\nij"},
        {ecColumnSelect, ecDeleteLastChar, 0, "abgh\r\nij"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.command);
        edit.SetOptions(TxDefaultEditorOptions());
        edit.Lines()->SetText("ab\r\ncdefgh\r\nij");
        edit.ProcessCommand(c.mode);
        edit.MoveCaretTo(BufferCoord(5, 2));
        edit.ProcessCommand(ecSelUp);
        edit.ProcessCommand(ecNormalSelect);
        EXPECT_EQ(edit.SelectedText(), "\r\ncdef");
        edit.ProcessCommand(c.command, c.typed);
        EXPECT_EQ(edit.BufferText(), c.edited);
        edit.UndoLastChange();
        EXPECT_EQ(edit.BufferText(), "ab\r\ncdefgh\r\nij");
    }
}

// With the options the application's editor control fixes, and the text as a save writes it.
struct UndoAsInTheApplication : Undo {
    void SetUp() override
    {
        Undo::SetUp();
        edit.SetOptions(TTxEditorOptions{eoAutoIndent, eoDragDropEditing, eoGroupUndo, eoScrollPastEol,
                                         eoShowScrollHint, eoTabsToSpaces, eoTrimTrailingSpaces});
    }
    void Load(const std::string& bytes)
    {
        edit.ClearBufferAndHistory();
        std::istringstream file(bytes);
        edit.Lines()->LoadFromStream(file);
        edit.MarkModified(false);
    }
    std::string Saved()
    {
        std::ostringstream out;
        edit.Lines()->SaveToStream(out);
        return out.str();
    }
    void Undo() { edit.ProcessCommand(ecUndo); }
    void Redo() { edit.ProcessCommand(ecRedo); }
};

// One undo step is a whole change: typing over a selection gives the selection back, a case
// change stays when only what was typed after it goes, and so does a replace-all.
TEST_F(UndoAsInTheApplication, AStepNeverTakesBackPartOfAChange)
{
    Load("hello world");
    edit.SetCaretAndSelection(BufferCoord(6, 1), BufferCoord(1, 1), BufferCoord(6, 1));
    Type("bye");
    EXPECT_EQ(Saved(), "bye world");
    Undo();
    EXPECT_EQ(Saved(), "hello world");
    EXPECT_FALSE(edit.Modified());

    Load("hello world");
    edit.MoveCaretTo(BufferCoord(3, 1));
    edit.ProcessCommand(ecUpperCase);
    Type("Z");
    EXPECT_EQ(Saved(), "HEZLLO world");
    Undo();
    EXPECT_EQ(Saved(), "HELLO world");
    Undo();
    EXPECT_EQ(Saved(), "hello world");

    TTxEditSearch search;
    edit.SetSearchEngine(&search);
    Load("ab\r\nab");
    edit.SearchAndReplace("ab", "\r\n", {sroReplaceAll, sroEntireScope});
    EXPECT_EQ(Saved(), "\r\n\r\n\r\n");
    Type("y");
    EXPECT_EQ(Saved(), "\r\n\r\n\r\ny");
    Undo();
    EXPECT_EQ(Saved(), "\r\n\r\n\r\n");
    Undo();
    EXPECT_EQ(Saved(), "ab\r\nab");
    Redo();
    EXPECT_EQ(Saved(), "\r\n\r\n\r\n");
    Redo();
    EXPECT_EQ(Saved(), "\r\n\r\n\r\ny");
    edit.SetSearchEngine(nullptr);
}

// Redo gives back what one undo took, one step at a time, trimmed as it was.
TEST_F(UndoAsInTheApplication, RedoGivesBackOneStepAtATime)
{
    Load("");
    for (int i = 0; i < 2; ++i)
        edit.InsertPlainText("ab  \r\ncd");
    EXPECT_EQ(Saved(), "ab\r\ncdab\r\ncd");
    Undo();
    EXPECT_EQ(Saved(), "ab\r\ncd");
    Undo();
    EXPECT_EQ(Saved(), "");
    Redo();
    EXPECT_EQ(Saved(), "ab\r\ncd");
    Redo();
    EXPECT_EQ(Saved(), "ab\r\ncdab\r\ncd");
    EXPECT_FALSE(edit.RedoAvailable());
}

// Each line keeps its own break through undo, also where a CR break, an emptied line and an
// LF break stand next to each other.
TEST_F(UndoAsInTheApplication, EachLineKeepsItsOwnBreakThroughUndo)
{
    struct Case {
        const char* name;
        const char* text;
        TBufferCoord caret;
        TTxEditorCommand first;
    };
    const Case cases[] = {
        {"a join, then everything deleted", "a\rx\nb", {2, 1}, ecDeleteChar},
        {"an emptied line between CR and LF", "a\rx\nb", {1, 2}, ecDeleteChar},
        {"a line deleted after a CR", "a\r\rx\nb", {1, 2}, ecDeleteLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.text);
        edit.MoveCaretTo(c.caret);
        edit.ProcessCommand(c.first);
        const std::string between = Saved();
        edit.ProcessCommand(ecSelectAll);
        edit.ProcessCommand(ecDeleteChar);
        EXPECT_EQ(Saved(), "");
        Undo();
        EXPECT_EQ(Saved(), between);
        Undo();
        EXPECT_EQ(Saved(), c.text);
        EXPECT_FALSE(edit.Modified());
        Redo();
        Redo();
        EXPECT_EQ(Saved(), "");
    }
}

// Typing in overwrite mode replaces one character at the caret in every selection mode.
TEST_F(UndoAsInTheApplication, OverwriteTypingReplacesCharactersInEveryMode)
{
    for (TTxEditorCommand mode : {ecNormalSelect, ecLineSelect, ecColumnSelect}) {
        SCOPED_TRACE(mode);
        Load("abc\r\ndef\r\nghi");
        edit.ProcessCommand(mode);
        edit.SetInsertMode(false);
        edit.MoveCaretTo(BufferCoord(1, 1));
        Type("xy");
        EXPECT_EQ(Saved(), "xyc\r\ndef\r\nghi");
        edit.ProcessCommand(ecGotoXY, 0, BufferCoord(3, 3));
        Type("jk");
        EXPECT_EQ(Saved(), "xyc\r\ndef\r\nghjk");
        Undo();
        Undo();
        EXPECT_EQ(Saved(), "abc\r\ndef\r\nghi");
        EXPECT_FALSE(edit.Modified());
        edit.SetInsertMode(true);
    }
}

// A line selection given back by undo and then extended in normal mode ends at the line end,
// so typing over it and undoing leaves nothing behind.
TEST_F(UndoAsInTheApplication, ASelectionExtendedAfterAModeSwitchIsClamped)
{
    Load("ab\r\ncd\r\nef");
    edit.ProcessCommand(ecLineSelect);
    edit.MoveCaretTo(BufferCoord(8, 1));
    edit.ProcessCommand(ecSelDown);
    edit.ProcessCommand(ecDeleteChar);
    EXPECT_EQ(Saved(), "ef");
    edit.ProcessCommand(ecNormalSelect);
    Undo();
    EXPECT_EQ(Saved(), "ab\r\ncd\r\nef");
    edit.ProcessCommand(ecSelRight);
    Type("X");
    Undo();
    EXPECT_EQ(Saved(), "ab\r\ncd\r\nef");
    EXPECT_FALSE(edit.Modified());
}

// Undo in an empty document gives back the empty document.
TEST_F(UndoAsInTheApplication, AnEmptyDocumentStaysEmptyAfterUndo)
{
    Load("");
    edit.ProcessCommand(ecLineSelect);
    edit.ProcessCommand(ecSelLineEnd);
    edit.ProcessCommand(ecSelRight);
    Type("a");
    EXPECT_TRUE(edit.Modified());
    Undo();
    EXPECT_EQ(Saved(), "");
    EXPECT_FALSE(edit.Modified());

    for (int column : {1, 4}) {
        Load("");
        edit.ProcessCommand(ecColumnSelect);
        edit.ProcessCommand(ecGotoXY, 0, BufferCoord(column, 1));
        edit.InsertTextAsBlock("ab\r\ncd", smColumn);
        EXPECT_EQ(Saved(), column == 1 ? "ab\r\ncd" : "   ab\r\n   cd");
        Undo();
        EXPECT_EQ(Saved(), "") << column;
        EXPECT_FALSE(edit.Modified());
    }
}

TEST_F(Undo, AColumnUnindentIsUndoneByCharNotByDisplayColumn)
{
    edit.SetTabWidth(4);
    edit.Lines()->SetText("\t  x\r\na  y");
    edit.SetSelectionMode(smColumn);
    edit.SetCaretAndSelection(BufferCoord(4, 2), BufferCoord(2, 1), BufferCoord(4, 2));
    edit.ProcessCommand(ecBlockUnindent);
    EXPECT_EQ(edit.BufferText(), "\tx\r\nay");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "\t  x\r\na  y");
    edit.RedoLastChange();
    EXPECT_EQ(edit.BufferText(), "\tx\r\nay");
}

} // namespace
