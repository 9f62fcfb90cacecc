// A long line with tabs is painted from its shown columns on, read from the highlighter's marks:
// its rows show the texts and looks that a paint of the whole line from its start shows.
#include "editor/TxEdit.h"
#include "editor/TxEditScanMarks.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCpp.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/RecordingCanvas.h"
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

// What row 1 shows: each text with its place and look.
std::string RowOne(TPaintEdit& edit)
{
    TRecordingCanvas canvas(edit.ClientWidth(), edit.ClientHeight());
    edit.PaintTo(canvas, TRect{0, 0, edit.ClientWidth(), edit.LineHeight()});
    std::string r;
    for (const TDrawOp& op : canvas.OpsOf(TDrawOp::ExtText))
        if (op.Y == 0 && op.X >= edit.GutterWidth())
            r += std::to_string(op.X) + ":" + std::to_string(op.TextColor) + (op.Bold ? "b" : "") +
                 (op.Italic ? "i" : "") + "[" + op.String.toStdString() + "]";
    return r;
}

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

} // namespace
