// Word wrap: row lengths of one line, the incremental mapping against a fresh one, conversions.
#include "editor/TxEditWordWrap.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tests/support/EditorFixture.h"
#include <QApplication>
#include <gtest/gtest.h>
#include <random>

namespace {

// Complementing 33 to 255 leaves bytes 0 to 32 as the break characters: blank and tab break a row,
// while letters, digits and high bytes don't.
std::bitset<256> PlainBreaks() { return ~CharRange(33, 255); }

// The second argument is two thirds of maxLen rounded up: 7 for 10, 2 for 3, 200 for 300. std::max
// keeps it at 1 or more should maxLen be 0.
std::vector<int> Wrap(const std::string& text, int maxLen)
{
    std::vector<int> rows;
    TTxWordWrapPlugin::WrapText(text, std::max(1, maxLen - maxLen / 3), maxLen, PlainBreaks(), rows);
    return rows;
}

TEST(WordWrap, RowsOfOneLine)
{
    struct Case {
        std::string text;
        int maxLen;
        std::vector<int> rows;
    };
    // The row lengths of a case add up to the size of its text: 9 + 5 covers the 14 chars of the
    // first one, where char 10 is the blank that moves down. An empty text still gives one row, of
    // length 0. A width of 256 is tested because it would become 0 in a byte.
    const std::vector<Case> cases = {
        {"abcd efgh ijkl", 10, {9, 5}},               // the blank begins the next row
        {std::string(25, 'x'), 10, {10, 10, 5}},      // no break character: hard rows
        {"", 10, {0}},
        {std::string(700, 'x'), 300, {300, 300, 100}}, // wider than a byte could count
        {std::string(600, 'x'), 256, {256, 256, 88}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Wrap(c.text, c.maxLen), c.rows) << c.text.size() << " chars in " << c.maxLen;
}

TEST(WordWrap, DoubleByteCharactersStayWholeEvenInOneColumn)
{
    std::bitset<256> lead;
    lead.set(0x81);
    // The lead bytes outlive this test, so they are cleared at its end. The checks between are
    // EXPECTs, which carry on after a failure and so still reach that call.
    SetFakeLeadBytesForTest(lead);
    const std::string text = "a\x81x\x81yb";
    // The text is a, two pairs led by 0x81, and b. In one column a pair overflows its row rather
    // than being split. In two columns "a" plus a pair would need 3, so the rows stay the same; in
    // three, both "a" and "b" share a row with a pair.
    EXPECT_EQ(Wrap(text, 1), (std::vector<int>{1, 2, 2, 1}));
    EXPECT_EQ(Wrap(text, 2), (std::vector<int>{1, 2, 2, 1}));
    EXPECT_EQ(Wrap(text, 3), (std::vector<int>{3, 3}));
    ClearFakeLeadBytesForTest();
}

// Makes PaintTo callable from a test, so that the editor can be painted onto a recording canvas.
class TPaintEdit : public TTxEdit {
public:
    using TCustomTxEdit::PaintTo;
};

struct WrapEditor : ::testing::Test {
    void SetUp() override
    {
        ShowWithTestFont(edit, 400, 200);
        // The difference between width and client width is added so that the client area, not the
        // whole widget, holds the gutter, 2 pixels and 12 columns. The row lengths expected below
        // depend on these 12 columns, hence the ASSERT after the resize was processed.
        edit.resize(edit.GutterWidth() + 2 + 12 * edit.CharWidth() + edit.width() - edit.ClientWidth(), 200);
        QApplication::processEvents();
        ASSERT_EQ(edit.CharsInWindow(), 12);
    }
    // The cast is unchecked, so the tests call this after SetWordWrap(true).
    TTxWordWrapPlugin& Wrapper() { return *static_cast<TTxWordWrapPlugin*>(edit.WordWrapper()); }
    TPaintEdit edit;
};

// What a fresh mapping of the same text says: every row's length and every line's first row.
std::vector<int> Picture(TTxWordWrapIntf& w, int lines)
{
    std::vector<int> p;
    for (int r = 1; r <= w.RowCount(); ++r)
        p.push_back(w.GetRowLength(r));
    // No row length is negative, so -1 marks where the rows end. Mappings with different row
    // counts then differ here instead of a row length lining up with a line's first row.
    p.push_back(-1);
    for (int l = 1; l <= lines; ++l)
        p.push_back(w.BufferToDisplayPos(BufferCoord(1, l)).ViewRow);
    return p;
}

TEST_F(WrapEditor, IncrementalMappingEqualsAFreshOne)
{
    edit.Lines()->SetText("one\r\ntwo");
    edit.SetWordWrap(true);
    // The fixed seed repeats the same edits on each run of a build, so a failing step can be
    // reached again.
    std::mt19937 rng(7);
    auto randomLine = [&] {
        std::string s;
        const int n = static_cast<int>(rng() % 40);
        // Blanks and tabs among the letters vary both the break positions and the expanded length.
        // Lines have 0 to 39 chars, so empty ones occur too.
        for (int i = 0; i < n; ++i)
            s += " abc\t"[rng() % 5];
        return s;
    };
    for (int step = 0; step < 300; ++step) {
        TTxEditStringList& lines = *edit.Lines();
        const int n = lines.Count();
        switch (rng() % 4) {
        case 0: lines.Insert(static_cast<int>(rng() % (n + 1)), randomLine()); break;
        case 1:
            // The last line is never deleted, which keeps n at 1 or more; rng() % n in the other
            // cases would otherwise divide by zero.
            if (n > 1)
                lines.Delete(static_cast<int>(rng() % n));
            break;
        case 2: lines.InsertEmptyLines(static_cast<int>(rng() % (n + 1)), 1 + static_cast<int>(rng() % 3)); break;
        default: lines.Put(static_cast<int>(rng() % n), randomLine()); break;
        }
        // Built anew from the editor's current text at each step, while the editor's own wrapper
        // has lived through all edits so far.
        TTxWordWrapPlugin fresh(&edit);
        ASSERT_EQ(Picture(Wrapper(), lines.Count()), Picture(fresh, lines.Count())) << "step " << step;
    }
    // Both conversions are inverse for every char of every line.
    for (int l = 1; l <= edit.Lines()->Count(); ++l) {
        // Char positions count expanded columns here, so a tab takes up several of them and the
        // loop must run to the expanded length.
        const int len = edit.Lines()->TabExpandedLength(l - 1);
        for (int c = 1; c <= len; ++c) {
            const TViewCoord v = Wrapper().BufferToDisplayPos(BufferCoord(c, l));
            ASSERT_EQ(Wrapper().DisplayToBufferPos(v), BufferCoord(c, l)) << c << "," << l;
        }
    }
}

TEST_F(WrapEditor, ConversionsAtRowEndsAndBeyondTheText)
{
    edit.Lines()->SetText("abcd efgh ijkl mnop\r\n\r\n");
    edit.SetWordWrap(true);
    TTxWordWrapPlugin& w = Wrapper();
    ASSERT_EQ(w.RowCount(), 4); // "abcd efgh", " ijkl mnop", "", ""
    EXPECT_EQ(w.GetRowLength(1), 9);
    // The char after a continued row's last char is column 1 of the next row.
    EXPECT_EQ(w.BufferToDisplayPos(BufferCoord(9, 1)), ViewCoord(9, 1));
    EXPECT_EQ(w.BufferToDisplayPos(BufferCoord(10, 1)), ViewCoord(1, 2));
    EXPECT_EQ(w.DisplayToBufferPos(ViewCoord(10, 1)), BufferCoord(10, 1)) << "column row-length + 1 is the next row";
    EXPECT_EQ(w.DisplayToBufferPos(ViewCoord(40, 1)), BufferCoord(10, 1));
    // Row 2 holds 10 chars, but the column is cut to the window's 12 plus 1, not to the text. With
    // the 9 chars of row 1 before it, this gives char 22, past the line's 19.
    EXPECT_EQ(w.DisplayToBufferPos(ViewCoord(40, 2)), BufferCoord(9 + 13, 1)) << "right of the text up to the window";
    EXPECT_EQ(w.BufferToDisplayPos(BufferCoord(3, 9)), ViewCoord(3, 4 + 9 - 3)) << "lines past the text count one row";
    EXPECT_THROW(w.GetRowLength(5), EListError);
    EXPECT_THROW(w.GetRowLength(0), EListError);
    EXPECT_THROW(TTxWordWrapPlugin(nullptr), Exception);
}

TEST_F(WrapEditor, ChangingTheWidthRewrapsAndAWideWindowShowsEverything)
{
    edit.Lines()->SetText(std::string(1000, 'x'));
    edit.SetWordWrap(true);
    EXPECT_EQ(edit.RowCount(), 84); // 83 rows of 12 and one of 4
    edit.resize(edit.GutterWidth() + 2 + 300 * edit.CharWidth() + edit.width() - edit.ClientWidth(), 200);
    QApplication::processEvents();
    ASSERT_EQ(edit.CharsInWindow(), 300);
    EXPECT_EQ(edit.RowCount(), 4);
    EXPECT_EQ(Wrapper().GetRowLength(1), 300);
    TRecordingCanvas canvas(edit.ClientWidth(), edit.ClientHeight());
    edit.PaintTo(canvas, TRect{0, 0, edit.ClientWidth(), edit.ClientHeight()});
    // Summing over all text operations makes the count independent of how painting splits a row
    // into pieces; a row cut short or left out would lower it.
    int shown = 0;
    for (const TDrawOp& op : canvas.OpsOf(TDrawOp::ExtText))
        shown += static_cast<int>(op.String.count('x'));
    EXPECT_EQ(shown, 1000);
}

} // namespace

// Home and End stay on the caret's row; the enhanced keys act on the line's first and last row.
TEST_F(WrapEditor, HomeAndEndStayOnTheCaretsRow)
{
    // Rows of 12 columns: "abcd efgh" (chars 1-9), " ijkl mnop" (10-19), " qrst  " (20-26).
    edit.Lines()->SetText("abcd efgh ijkl mnop qrst  ");
    edit.SetWordWrap(true);
    ASSERT_EQ(edit.RowCount(), 3);
    TTxEditorOptions o = edit.Options();
    o.Include(eoEnhanceHomeKey);
    o.Include(eoEnhanceEndKey);
    edit.SetOptions(o);
    // Both positions are checked because char 10 has two places on screen: (10, 1) behind the
    // first row, where End leaves the caret, and (1, 2) at the start of the second, where Home
    // puts it. The buffer position alone couldn't tell them apart. On the last row, char 25 is
    // column 25 - 19 = 6.
    struct {
        const char* name;
        TBufferCoord from;
        TTxEditorCommand command;
        TBufferCoord wantChar;
        TViewCoord wantView;
    } const cases[] = {
        {"End on the first row", {3, 1}, ecLineEnd, {10, 1}, {10, 1}},
        {"End on a middle row", {14, 1}, ecLineEnd, {20, 1}, {11, 2}},
        {"Home on a middle row goes to its start", {14, 1}, ecLineStart, {10, 1}, {1, 2}},
        {"End on the last row: after the last non-blank", {21, 1}, ecLineEnd, {25, 1}, {6, 3}},
        {"End there again: the true end", {25, 1}, ecLineEnd, {27, 1}, {8, 3}},
        {"Home on the last row", {24, 1}, ecLineStart, {20, 1}, {1, 3}},
        {"Home on the first row toggles to char 1", {5, 1}, ecLineStart, {1, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        edit.SetCaretPosition(c.from);
        edit.ProcessCommand(c.command);
        EXPECT_EQ(edit.CaretPosition(), c.wantChar) << c.name;
        EXPECT_EQ(edit.CaretViewPosition(), c.wantView) << c.name;
    }

    // Shift+End from the middle of the first row selects to that row's end only.
    edit.SetCaretPosition(BufferCoord(3, 1));
    edit.ProcessCommand(ecSelLineEnd);
    EXPECT_EQ(edit.SelectedText(), "cd efgh");
}

// An empty text has no rows: the keys that look at the caret's row still place it at (1, 1).
TEST_F(WrapEditor, RowKeysOnAnEmptyTextRaiseNothing)
{
    edit.Lines()->Clear();
    edit.SetWordWrap(true);
    // An empty line still takes a row, but a cleared text has none, so there is no row in which to
    // look up the caret.
    ASSERT_EQ(edit.RowCount(), 0);
    for (TTxEditorCommand c : {ecLineEnd, ecSelLineEnd, ecLineStart, ecSelLineStart}) {
        SCOPED_TRACE(c);
        EXPECT_NO_THROW(edit.ProcessCommand(c));
        EXPECT_EQ(edit.CaretPosition(), BufferCoord(1, 1));
        EXPECT_FALSE(edit.HasSelection());
    }
}
