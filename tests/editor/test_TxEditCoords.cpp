// Coordinates, caret placement and the selection of the editor control.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include "tests/support/RecordingCanvas.h"
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

// Checks how positions in the text map to display columns and pixels, where the caret may stand,
// and what a selection covers in its three modes. Positions count from 1, and a selection's end is
// exclusive in normal and column mode. The fixture fixes the font and the window size and shows
// the editor before a test reads its cell metrics. Many tests run a table of cases on one editor,
// so they set the option or mode anew for each case.
struct Coords : ::testing::Test {
    TTxEdit edit;
    void SetUp() override
    {
        TFont f;
        f.SetName(TestFontFamily().toStdString());
        f.SetSize(10);
        edit.SetFont(f);
        edit.resize(400, 300);
        edit.show();
    }
    // The lead bytes are set by a free function, not on the editor, so they would outlast the
    // fixture. TearDown also runs when an ASSERT leaves a test early.
    void TearDown() override { ClearFakeLeadBytesForTest(); }
    // Removes one option and keeps the others. Setting options can move the caret at once, as the
    // test of changed options shows.
    void Without(TTxEditorOption o) { edit.SetOptions(edit.Options() - TTxEditorOptions{o}); }
    void With(TTxEditorOption o) { edit.SetOptions(edit.Options() + TTxEditorOptions{o}); }
};

TEST_F(Coords, TabsExpandToTheTabWidthBothWays)
{
    edit.SetTabWidth(4);
    edit.Lines()->SetText("\tab\r\nx\ty\r\nab");
    struct Case { int ch, line, col; };
    for (const Case& c : {Case{1, 1, 1}, Case{2, 1, 5}, Case{3, 1, 6}, Case{5, 1, 8}, Case{2, 2, 2}, Case{3, 2, 5},
                          Case{3, 9, 3}}) {
        EXPECT_EQ(edit.BufferToView(BufferCoord(c.ch, c.line)), ViewCoord(c.col, c.line)) << c.ch << "," << c.line;
    }
    struct Back { int col, line, ch; };
    for (const Back& b : {Back{1, 1, 1}, Back{4, 1, 1}, Back{5, 1, 2}, Back{6, 1, 3}, Back{3, 2, 2}, Back{4, 2, 2},
                          Back{5, 2, 3}, Back{10, 3, 10}, Back{7, 9, 7}}) {
        EXPECT_EQ(edit.ViewToBuffer(ViewCoord(b.col, b.line)), BufferCoord(b.ch, b.line)) << b.col << "," << b.line;
    }
}

TEST_F(Coords, DoubleByteCharactersStayWhole)
{
    std::bitset<256> lead;
    lead.set(0x81);
    SetFakeLeadBytesForTest(lead);
    edit.Lines()->SetText("a\x81\x40" "b\r\n\x81\x40\x81\x40");
    // A column on a trail byte names the next character.
    EXPECT_EQ(edit.ViewToBuffer(ViewCoord(3, 1)), BufferCoord(4, 1));
    EXPECT_EQ(edit.ViewToBuffer(ViewCoord(2, 1)), BufferCoord(2, 1));
    EXPECT_EQ(edit.BufferToView(BufferCoord(4, 1)), ViewCoord(4, 1));
    // The caret steps over the pair in both directions.
    edit.PutCaret(BufferCoord(2, 1));
    edit.MoveCaretHorz(1, false);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(4, 1));
    edit.MoveCaretHorz(-1, false);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(2, 1));
    // A selection end on a trail byte moves back onto the lead byte.
    edit.SetSelectionMode(smColumn);
    edit.StartSelectionAt(BufferCoord(1, 2));
    edit.ExtendSelectionTo(BufferCoord(4, 2));
    EXPECT_EQ(edit.SelectionFocus(), BufferCoord(3, 2));
    // Moving down from a column that lands on a trail byte marks the goal as adjusted.
    edit.SetSelectionMode(smNormal);
    edit.PutCaret(BufferCoord(3, 1)); // the trail byte itself, reached only by placement
    edit.MoveCaretVert(1, false);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(3, 2));
    EXPECT_FALSE(edit.GoalAdjusted());
}

TEST_F(Coords, CaretClampsPastTheLineEndOnlyWithScrollPastEol)
{
    edit.Lines()->SetText("abc\r\ndefgh\r\nij");
    struct Case { bool pastEol; TBufferCoord asked, got; };
    const Case cases[] = {
        {true, {1025, 1}, {1025, 1}},  {true, {1026, 1}, {1025, 1}}, {true, {0, 0}, {1, 1}},
        {true, {7, 9}, {7, 3}},        {false, {10, 1}, {4, 1}},     {false, {10, 2}, {6, 2}},
        {false, {10, 9}, {3, 3}},      {false, {-3, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        if (c.pastEol)
            With(eoScrollPastEol);
        else
            Without(eoScrollPastEol);
        edit.PutCaret(c.asked);
        EXPECT_EQ(edit.CaretPosition(), c.got) << c.asked.CharPos << "," << c.asked.LineNo << " " << c.pastEol;
    }
    // An empty text keeps the caret at (1, 1) without the option.
    edit.Lines()->Clear();
    // The last row of the table left eoScrollPastEol off, which this check relies on.
    edit.PutCaret(BufferCoord(5, 5));
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(1, 1));
}

TEST_F(Coords, HorizontalMovesWrapAtLineEndsWithoutScrollPastEol)
{
    Without(eoScrollPastEol);
    edit.Lines()->SetText("abc\r\nde");
    edit.PutCaret(BufferCoord(4, 1));
    edit.MoveCaretHorz(1, false);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(1, 2));
    edit.MoveCaretHorz(-1, false);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(4, 1));
    With(eoScrollPastEol);
    edit.MoveCaretHorz(1, false);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(5, 1));
}

TEST_F(Coords, KeepCaretXReturnsToTheStartingColumn)
{
    edit.Lines()->SetText("abcdefgh\r\nab\r\nabcdefgh");
    Without(eoScrollPastEol);
    for (bool keep : {true, false}) {
        if (keep)
            With(eoKeepCaretX);
        else
            Without(eoKeepCaretX);
        edit.PutCaret(BufferCoord(7, 1));
        edit.MoveCaretVert(1, false);
        EXPECT_EQ(edit.CaretPosition(), BufferCoord(3, 2));
        edit.MoveCaretVert(1, false);
        EXPECT_EQ(edit.CaretPosition(), BufferCoord(keep ? 7 : 3, 3)) << keep;
    }
}

TEST_F(Coords, SelectedTextInTheThreeModes)
{
    edit.Lines()->SetText("abcdefgh\r\nab\r\nabcdefgh");
    struct Case { TTxSelectionMode mode; TBufferCoord from, to; bool trim; const char* text; };
    // Columns 3 to 6 take chars 3 to 5, "cde". The short line "ab" has nothing there and is filled
    // with three blanks, unless trimming removes them. Line mode ignores the columns and takes
    // whole lines with their breaks.
    const Case cases[] = {
        {smColumn, {3, 1}, {6, 3}, false, "cde\r\n   \r\ncde"},
        {smColumn, {3, 1}, {6, 3}, true, "cde\r\n\r\ncde"},
        {smColumn, {6, 3}, {3, 1}, false, "cde\r\n   \r\ncde"}, // dragged the other way
        {smNormal, {3, 1}, {2, 3}, false, "cdefgh\r\nab\r\na"},
        {smNormal, {2, 1}, {5, 1}, false, "bcd"},
        {smLine, {3, 1}, {1, 2}, false, "abcdefgh\r\nab\r\n"},
        {smLine, {3, 2}, {1, 3}, false, "ab\r\nabcdefgh"}, // no break after the last line
    };
    for (const Case& c : cases) {
        if (c.trim)
            With(eoTrimTrailingSpaces);
        else
            Without(eoTrimTrailingSpaces);
        edit.SetSelectionMode(c.mode);
        edit.SetCaretAndSelection(c.to, c.from, c.to);
        EXPECT_EQ(edit.SelectedText(), c.text) << c.mode << " " << c.trim;
    }
}

TEST_F(Coords, SelectionEndsClampByMode)
{
    edit.Lines()->SetText("abc\r\nabcdef");
    edit.SetSelectionMode(smNormal);
    edit.StartSelectionAt(BufferCoord(1, 1));
    edit.ExtendSelectionTo(BufferCoord(20, 1));
    // Normal mode stops one past the last char of "abc", while column mode below keeps column 20,
    // since a block may reach beyond a short line.
    EXPECT_EQ(edit.SelectionFocus(), BufferCoord(4, 1));
    edit.SetSelectionMode(smColumn);
    edit.StartSelectionAt(BufferCoord(1, 1));
    edit.ExtendSelectionTo(BufferCoord(20, 1));
    EXPECT_EQ(edit.SelectionFocus(), BufferCoord(20, 1));
    // A column selection of zero width is empty; a normal one across lines is not.
    edit.StartSelectionAt(BufferCoord(2, 1));
    edit.ExtendSelectionTo(BufferCoord(2, 2));
    EXPECT_FALSE(edit.HasSelection());
    edit.SetSelectionMode(smNormal);
    // Only the focus is set again; the anchor at (2, 1) must survive the change of mode, or the
    // selection would be empty.
    edit.ExtendSelectionTo(BufferCoord(2, 2));
    EXPECT_TRUE(edit.HasSelection());
}

TEST_F(Coords, InSelectionTestsPerMode)
{
    edit.Lines()->SetText("abcdef\r\nabcdef\r\nabcdef");
    struct Case { TTxSelectionMode mode; TBufferCoord p; bool in; };
    const Case cases[] = {
        {smNormal, {1, 1}, false}, {smNormal, {3, 1}, true}, {smNormal, {6, 2}, true},
        {smNormal, {4, 3}, false}, {smColumn, {1, 2}, false}, {smColumn, {3, 2}, true},
        {smColumn, {4, 2}, false}, {smLine, {1, 3}, true},
    };
    for (const Case& c : cases) {
        edit.SetSelectionMode(c.mode);
        // The caret is put at (2, 3), away from both ends, so the answers must come from the
        // selection and not from the caret.
        edit.SetCaretAndSelection(BufferCoord(2, 3), BufferCoord(3, 1), BufferCoord(4, 3));
        EXPECT_EQ(edit.IsInSelection(c.p), c.in) << c.mode << " " << c.p.CharPos << "," << c.p.LineNo;
    }
}

TEST_F(Coords, SelectAllAndWordSelection)
{
    edit.Lines()->SetText("foo.bar baz\r\nend");
    edit.SelectAllText();
    EXPECT_EQ(edit.SelectedText(), "foo.bar baz\r\nend");
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(4, 2));
    edit.SelectWordAt(BufferCoord(2, 1));
    EXPECT_EQ(edit.SelectedText(), "foo");
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(4, 1));
    // The dot separates words, so char 6 of "foo.bar baz" lies in "bar", which spans chars 5 to 7.
    EXPECT_EQ(edit.WordAtPosition(BufferCoord(6, 1)), "bar");
    edit.SelectWordAt(BufferCoord(30, 2)); // past the line: caret to its end, nothing selected
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(4, 2));
    EXPECT_FALSE(edit.HasSelection());
}

TEST_F(Coords, PixelMappingRoundsHalvesToEven)
{
    const int cw = edit.CharWidth();
    const int lh = edit.LineHeight();
    // The text starts 2 pixels right of the gutter, so x values are built from this edge.
    const int left = edit.GutterWidth() + 2;
    if (cw % 2 != 0)
        GTEST_SKIP() << "an odd cell width has no exact half";
    // The nearest column is the rounded cell count plus 1. Rounding halves up would give 2, 3 and
    // 4 for these three points; to even gives 1, 3 and 3.
    EXPECT_EQ(edit.PixelsToNearestViewCoord(left + cw / 2, 0).ViewColumn, 1);         // 0.5 -> 0
    EXPECT_EQ(edit.PixelsToNearestViewCoord(left + cw + cw / 2, 0).ViewColumn, 3);    // 1.5 -> 2
    EXPECT_EQ(edit.PixelsToNearestViewCoord(left + 2 * cw + cw / 2, 0).ViewColumn, 3); // 2.5 -> 2
    // This mapping names the cell that holds the point and does not round: 1.5 cells in is still
    // column 2, and one pixel below the first row is row 2.
    EXPECT_EQ(edit.PixelsToViewCoord(left + cw + cw / 2, lh + 1), ViewCoord(2, 2));
    // A point a little left of or above the text still maps to the first column and row.
    EXPECT_EQ(edit.PixelsToViewCoord(left - 3, -3), ViewCoord(1, 1));
    EXPECT_EQ(edit.ViewCoordToPixels(ViewCoord(3, 2)), QPoint(left + 2 * cw, lh));
}

TEST_F(Coords, OptionsChangeReappliesTheCaret)
{
    edit.Lines()->SetText("abc");
    edit.PutCaret(BufferCoord(40, 1));
    Without(eoScrollPastEol);
    // The caret is pulled back to one past "abc" by the option change itself, with no caret call
    // in between.
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(4, 1));
}

TEST(EditFont, AProportionalFontBecomesAFixedPitchRequestOfTheSameNameAndSize)
{
    TestFontFamily();
    TTxEdit edit;
    TFont mono;
    mono.SetName(TestFontFamily().toStdString());
    mono.SetSize(12);
    ASSERT_TRUE(QFontInfo(mono.ToQFont()).fixedPitch());
    edit.SetFont(mono);
    // The face is fixed already, so the request is left as it was, with its default pitch.
    EXPECT_EQ(edit.Font().Pitch(), fpDefault); // judged by its own pitch, not by its widths
    EXPECT_EQ(edit.Font().Size(), 12);

    TFont prop;
    prop.SetName("DejaVu Sans");
    prop.SetSize(11);
    prop.SetStyle(TFontStyles{fsBold});
    prop.SetColor(clRed);
    // If the face is missing, Qt may supply a fixed-pitch one in its place, and there would be
    // nothing to convert.
    if (QFontInfo(prop.ToQFont()).fixedPitch())
        GTEST_SKIP() << "no proportional face installed";
    edit.SetFont(prop);
    // Only the pitch changes; name, size, style and color must come through as requested.
    EXPECT_EQ(edit.Font().Pitch(), fpFixed);
    EXPECT_EQ(edit.Font().Name(), "DejaVu Sans");
    EXPECT_EQ(edit.Font().Size(), 11);
    EXPECT_EQ(edit.Font().Style(), TFontStyles{fsBold});
    EXPECT_EQ(edit.Font().Color(), clRed);
}

} // namespace
