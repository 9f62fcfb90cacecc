// Each line keeps the break it was loaded with: edits save every untouched line's bytes, new
// breaks take the file's format, joins and their undo give the breaks back, a conversion sets all.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/TempDir.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace std::string_literals;

namespace {

struct LineEnds : ::testing::Test {
    TTxEdit edit;
    void SetUp() override { ShowWithTestFont(edit); }
    void Load(const std::string& bytes)
    {
        std::istringstream in(bytes);
        edit.Lines()->LoadFromStream(in);
    }
    std::string Saved() const
    {
        std::ostringstream out;
        edit.Lines()->SaveToStream(out);
        return out.str();
    }
    void Go(int charPos, int line) { edit.ProcessCommand(ecGotoXY, 0, BufferCoord(charPos, line)); }
    void Select(TBufferCoord from, TBufferCoord to)
    {
        edit.ProcessCommand(ecGotoXY, 0, from);
        edit.ProcessCommand(ecSelGotoXY, 0, to);
    }
    void UndoAll()
    {
        for (int guard = 0; edit.UndoAvailable() && guard < 1000; ++guard)
            edit.UndoLastChange();
    }
};

struct FileCase {
    const char* name;
    std::string bytes;
    TLineEndingFormat format;
    std::string edited; // line 2 with an "X" typed at its start
};

std::vector<FileCase> FileCases()
{
    return {
        {"lf only", "one\ntwo\nthree\n", lefLf, "one\nXtwo\nthree\n"},
        {"crlf only", "one\r\ntwo\r\nthree\r\n", lefCrLf, "one\r\nXtwo\r\nthree\r\n"},
        {"cr only", "one\rtwo\rthree\r", lefCr, "one\rXtwo\rthree\r"},
        {"mixed with nul bytes", "a\0\r\nt\0wo\nthr\0ee\r\0\n\n\r"s, lefCrLf, "a\0\r\nXt\0wo\nthr\0ee\r\0\n\n\r"s},
        {"no final break", "one\ntwo\r\nthree", lefCrLf, "one\nXtwo\r\nthree"},
    };
}

} // namespace

TEST_F(LineEnds, AnEditedLineLeavesEveryOtherLineAsItWasInTheFile)
{
    TempDir dir;
    for (const FileCase& c : FileCases()) {
        const std::string name = dir.Write("in.txt", c.bytes);
        edit.Lines()->LoadFromFile(name);
        EXPECT_EQ(edit.Lines()->LineEndingFormat(), c.format) << c.name;
        // A letter typed and taken back again changes no byte.
        Go(1, 2);
        edit.ProcessCommand(ecChar, 'X');
        edit.ProcessCommand(ecDeleteLastChar);
        edit.Lines()->SaveToFile(dir.File("same.txt"));
        EXPECT_EQ(TempDir::Read(dir.File("same.txt")), c.bytes) << c.name;
        edit.ProcessCommand(ecChar, 'X');
        edit.Lines()->SaveToFile(dir.File("out.txt"));
        EXPECT_EQ(TempDir::Read(dir.File("out.txt")), c.edited) << c.name;
    }
}

TEST_F(LineEnds, TheFormatMenuSetsEveryLinesBreak)
{
    for (TLineEndingFormat f : {lefCrLf, lefLf, lefCr}) {
        Load("a\r\nb\nc\rd");
        edit.Lines()->SetLineEndingFormat(f);
        const std::string brk = f == lefCrLf ? "\r\n" : (f == lefLf ? "\n" : "\r");
        EXPECT_EQ(Saved(), "a" + brk + "b" + brk + "c" + brk + "d") << int(f);
    }
}

// A line split by Enter gets a new break of the file's format and its tail keeps the line's own;
// undo gives the exact bytes back, redo the split again.
TEST_F(LineEnds, EnterTakesTheFormatAndUndoRestoresTheBreaks)
{
    const std::string file = "ab\ncd\rlast";
    Load(file);
    Go(2, 1);
    edit.ProcessCommand(ecLineBreak);
    EXPECT_EQ(Saved(), "a\r\nb\ncd\rlast");
    Go(3, 2);
    edit.ProcessCommand(ecLineBreak); // at the end of a line
    EXPECT_EQ(Saved(), "a\r\nb\r\n\ncd\rlast");
    const std::string split = Saved();
    UndoAll();
    EXPECT_EQ(Saved(), file);
    for (int guard = 0; edit.RedoAvailable() && guard < 100; ++guard)
        edit.RedoLastChange();
    EXPECT_EQ(Saved(), split);
}

// Each way of joining lines: the joined line takes the break of the last line it swallowed, and
// undo puts every removed break back as it was.
TEST_F(LineEnds, JoinsKeepTheLastBreakAndUndoGivesTheRemovedOnesBack)
{
    const std::string file = "one\ntwo\rthree\r\nfour\nfive";
    struct Join {
        const char* name;
        std::function<void(LineEnds&)> run;
        std::string saved;
    };
    const std::vector<Join> joins = {
        {"backspace at a line start", [](LineEnds& t) { t.Go(1, 2); t.edit.ProcessCommand(ecDeleteLastChar); },
         "onetwo\rthree\r\nfour\nfive"},
        {"delete at a line end", [](LineEnds& t) { t.Go(4, 2); t.edit.ProcessCommand(ecDeleteChar); },
         "one\ntwothree\r\nfour\nfive"},
        {"delete past a line end", [](LineEnds& t) { t.Go(6, 2); t.edit.ProcessCommand(ecDeleteChar); },
         "one\ntwo  three\r\nfour\nfive"},
        {"a selection over lines", [](LineEnds& t) {
             t.Select(BufferCoord(2, 1), BufferCoord(2, 4));
             t.edit.ProcessCommand(ecDeleteChar);
         }, "oour\nfive"},
        {"a word deletion at a line end", [](LineEnds& t) { t.Go(4, 1); t.edit.ProcessCommand(ecDeleteWord); },
         "onetwo\rthree\r\nfour\nfive"},
        {"the whole line", [](LineEnds& t) { t.Go(1, 2); t.edit.ProcessCommand(ecDeleteLine); },
         "one\nthree\r\nfour\nfive"},
        {"a line selection", [](LineEnds& t) {
             t.edit.ProcessCommand(ecLineSelect);
             t.Select(BufferCoord(1, 2), BufferCoord(1, 3));
             t.edit.ProcessCommand(ecDeleteChar);
         }, "one\nfour\nfive"},
    };
    for (const Join& j : joins) {
        Load(file);
        edit.ProcessCommand(ecNormalSelect);
        edit.UndoList()->Clear();
        j.run(*this);
        EXPECT_EQ(Saved(), j.saved) << j.name;
        UndoAll();
        EXPECT_EQ(Saved(), file) << j.name;
        for (int guard = 0; edit.RedoAvailable() && guard < 100; ++guard)
            edit.RedoLastChange();
        EXPECT_EQ(Saved(), j.saved) << j.name << " (redo)";
    }
}

// Lines the user adds, pasted or typed, take the file's format whatever breaks the text had.
TEST_F(LineEnds, PastedBreaksTakeTheFormat)
{
    Load("a\nb\rc\n");
    EXPECT_EQ(edit.Lines()->LineEndingFormat(), lefCrLf);
    Go(2, 2);
    edit.InsertTextAsBlock("x\ny\rz", smNormal);
    EXPECT_EQ(Saved(), "a\nbx\r\ny\r\nz\rc\n");
    UndoAll();
    EXPECT_EQ(Saved(), "a\nb\rc\n");
}

TEST_F(LineEnds, SortingAndTheTextSetterTreatBreaksAsTheLinesOwn)
{
    Load("b\na\r\nc\rz");
    edit.Lines()->Exchange(0, 1);
    EXPECT_EQ(Saved(), "a\r\nb\nc\rz");
    // The whole-text setter puts in plain lines, which take the format.
    edit.Lines()->SetText("x\ny\rz");
    EXPECT_FALSE(edit.Lines()->HasLineEnds());
    EXPECT_EQ(Saved(), "x\r\ny\r\nz");
}
