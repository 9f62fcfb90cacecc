// A long line with tabs is painted from its shown columns on, read from the highlighter's marks:
// its rows show the texts and looks that a paint of the whole line from its start shows, wrapped
// or not, highlighted or not; and edits of it under word wrap leave the rows a fresh wrap gives.
#include "editor/TxEdit.h"
#include "editor/TxEditColumnMarks.h"
#include "editor/TxEditKeyConst.h"
#include "editor/TxEditScanMarks.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxEditWordWrap.h"
#include "highlighters/TxHighlighterCpp.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/WrapCheck.h"
#include <gtest/gtest.h>
#include <string>

namespace {

class TPaintEdit : public TTxEdit {
public:
    using TCustomTxEdit::PaintTo;
};

// C with comments, strings, directives and tabs at uneven distances, joined into one line.
std::string TabbedC(std::size_t length)
{
    static const char* const pieces[] = {"int\tx = 1;", "/* a\tcomment */", "\"a\tstring\"", "#define\tN 3",
                                         "unsigned long\t\ty;", "x++;\t", "\tif (a) { b(); }", "x\t=\t'\\t';"};
    std::string s;
    unsigned seed = 3;
    while (s.size() < length) {
        seed = seed * 1103515245u + 12345u;
        s += pieces[(seed >> 16) % 8];
        s.append(1 + (seed >> 8) % 3, (seed & 4) ? '\t' : ' ');
        if ((seed >> 20) % 5 == 0)
            s += "*/ ";  // ends a comment that a "//" or "/*" began
    }
    s.resize(length);
    return s;
}

// What the first rows show: each text with its place and look.
std::string Shown(TPaintEdit& edit, int rows = 1)
{
    TRecordingCanvas canvas(edit.ClientWidth(), edit.ClientHeight());
    edit.PaintTo(canvas, TRect{0, 0, edit.ClientWidth(), rows * edit.LineHeight()});
    std::string r;
    for (const TDrawOp& op : canvas.OpsOf(TDrawOp::ExtText))
        if (op.Y < rows * edit.LineHeight() && op.X >= edit.GutterWidth())
            r += std::to_string(op.Y) + "/" + std::to_string(op.X) + ":" + std::to_string(op.TextColor) +
                 (op.Bold ? "b" : "") + (op.Italic ? "i" : "") + "[" + op.String.toStdString() + "]";
    return r;
}

std::string RowOne(TPaintEdit& edit) { return Shown(edit); }

TEST(EditorTabbedPaint, ShownColumnsOfALongTabbedLineAsAPaintFromItsStart)
{
    const std::string line = TabbedC(TTxScanMarkCache::kLongLine + 40000);
    // The same bytes cut just short of a long line: painted the whole way from its start.
    const std::string cut = line.substr(0, TTxScanMarkCache::kLongLine - 1);
    TTxCppSyntax h1, h2;
    TPaintEdit longEdit, shortEdit;
    for (TPaintEdit* e : {&longEdit, &shortEdit})
        ShowWithTestFont(*e, 400, 100);
    longEdit.SetHighlighter(&h1);
    shortEdit.SetHighlighter(&h2);
    longEdit.Lines()->SetText(line);
    shortEdit.Lines()->SetText(cut);
    const int cutColumns = shortEdit.Lines()->TabExpandedLength(0);
    for (int column : {1, 2, 7, 4000, 4097, 100003, 200000, cutColumns - 300}) {
        SCOPED_TRACE(column);
        longEdit.ScrollToColumn(column);
        shortEdit.ScrollToColumn(column);
        ASSERT_EQ(longEdit.LeftChar(), shortEdit.LeftChar());
        const std::string shown = RowOne(shortEdit);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(RowOne(longEdit), shown);
    }
}

// Wrapped, and without a highlighter: the rows of the long line show what those of the same
// bytes cut short of a long line show, where both have them.
TEST(EditorTabbedPaint, WrappedAndPlainRowsOfALongTabbedLineAsAPaintFromItsStart)
{
    const std::string line = TabbedC(TTxScanMarkCache::kLongLine + 40000);
    const std::string cut = line.substr(0, TTxScanMarkCache::kLongLine - 1);
    for (const bool highlighted : {true, false}) {
        for (const bool wrapped : {true, false}) {
            SCOPED_TRACE(std::string(highlighted ? "highlighted" : "plain") + (wrapped ? ", wrapped" : ""));
            TTxCppSyntax h1, h2;
            TPaintEdit longEdit, shortEdit;
            for (TPaintEdit* e : {&longEdit, &shortEdit})
                ShowWithTestFont(*e, 400, 200);
            if (highlighted) {
                longEdit.SetHighlighter(&h1);
                shortEdit.SetHighlighter(&h2);
            }
            longEdit.Lines()->SetText(line);
            shortEdit.Lines()->SetText(cut);
            longEdit.SetWordWrap(wrapped);
            shortEdit.SetWordWrap(wrapped);
            const int rows = longEdit.LinesInWindow();
            const int lastRow = wrapped ? shortEdit.WordWrapper()->RowCount() - rows - 2 : 1;
            const int lastColumn = wrapped ? 1 : shortEdit.Lines()->TabExpandedLength(0) - 300;
            for (const int at : {1, 2, 7, 300, 4097, lastRow, lastColumn}) {
                SCOPED_TRACE(at);
                if (wrapped && at > lastRow)
                    continue;
                for (TPaintEdit* e : {&longEdit, &shortEdit}) {
                    if (wrapped)
                        e->SetTopRow(at);
                    else if (at <= lastColumn)
                        e->ScrollToColumn(at);
                }
                ASSERT_EQ(longEdit.TopRow(), shortEdit.TopRow());
                ASSERT_EQ(longEdit.LeftChar(), shortEdit.LeftChar());
                const std::string shown = Shown(shortEdit, rows);
                ASSERT_FALSE(shown.empty());
                EXPECT_EQ(Shown(longEdit, rows), shown);
            }
        }
    }
}

// Keys on a wrapped long line with tabs: at its end, in its middle, in a tab's run, a tab typed
// and taken away, at its start. Each leaves the rows, and both conversions, of a fresh wrap.
TEST(EditorTabbedPaint, WrappedRowsOfALongTabbedLineAfterEdits)
{
    TTxCppSyntax h;
    TPaintEdit edit;
    ShowWithTestFont(edit, 600, 300);
    edit.SetHighlighter(&h);
    edit.SetTabWidth(4);
    const std::string line = TabbedC(TTxColumnMarks::kLongLine + 50000);
    edit.Lines()->SetText("short\r\n" + line + "\r\nlast line");
    edit.SetWordWrap(true);
    auto expectRowsOfAFullWrap = [&] {
        ASSERT_NO_FATAL_FAILURE(ExpectRowsOfAFreshWrap(edit, 2, {1, 77, 5000, 70000, 100000}));
        // A fresh wrap expands the long line a piece at a time: its rows are those of the whole.
        TTxWordWrapPlugin full(&edit);
        std::string expanded;
        std::vector<int> rows;
        TTxWordWrapPlugin::WrapText(edit.Lines()->TabExpandedView(1, expanded), full.MinRowLength(),
                                    full.MaxRowLength(), ~h.IdentifierCharSet(), rows);
        const int first = full.BufferToDisplayPos(BufferCoord(1, 2)).ViewRow;
        ASSERT_EQ(full.BufferToDisplayPos(BufferCoord(1, 3)).ViewRow - first, static_cast<int>(rows.size()));
        for (std::size_t r = 0; r < rows.size(); ++r)
            ASSERT_EQ(full.GetRowLength(first + static_cast<int>(r)), rows[r]) << "row " << r;
    };
    const int len = static_cast<int>(line.size());
    const int tab = static_cast<int>(line.find('\t', len / 3)) + 1;  // the tab's char index
    TypeAndTakeBack(edit, 2,
                    {{len + 1, "tail"}, {len / 2, "x"}, {tab, "y"}, {tab, "yyyyyyy"}, {tab + 1, "\t"},
                     {len / 2, std::string(300, 'w') + "\t "}, {1, "a"}, {40000, "\t"}},
                    expectRowsOfAFullWrap);
    // The tab before the caret goes: its run's columns move everything after it.
    edit.SetCaretPosition(BufferCoord(tab + 1, 2));
    edit.ProcessCommand(ecDeleteLastChar);
    expectRowsOfAFullWrap();
    // In a narrow window rows begin between most edits and the next tab, where the columns move
    // by another amount than past it.
    edit.resize(edit.GutterWidth() + 2 + 13 * edit.CharWidth() + edit.width() - edit.ClientWidth(), 300);
    unsigned seed = 11;
    for (int step = 0; step < 40; ++step) {
        seed = seed * 1103515245u + 12345u;
        const int at = 30000 + static_cast<int>((seed >> 8) % 2000);
        SCOPED_TRACE(at);
        edit.SetCaretPosition(BufferCoord(at, 2));
        if (seed & 1) {
            edit.ProcessCommand(ecDeleteLastChar);
        } else {
            for (int n = 1 + static_cast<int>((seed >> 4) % 3); n > 0; --n)
                edit.ProcessCommand(ecChar, (seed & 2) ? 'q' : ' ');
        }
        expectRowsOfAFullWrap();
    }
}

} // namespace
