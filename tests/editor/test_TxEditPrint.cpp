// The print component on a recording printer: pages, wrapping, line numbers, copies, abort,
// selections and margins without room; and a line with a NUL printed to PDF and read back.
#include "editor/TxEditPrint.h"
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCpp.h"
#include "platform/Exception.h"
#include "tests/editor/PrintFixture.h"
#include "tests/support/TempDir.h"
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <map>

namespace {

// A print component on the fake printer with room for exactly linesPerPage lines of
// charsPerRow characters (plus half a cell of slack each way).
struct PrintSetup {
    // Declared before print, which keeps a pointer to it, so the printer is destroyed last.
    TFakePrinter printer;
    TTxEditPrint print;
    int lh = 0;
    int cw = 0;

    explicit PrintSetup(int linesPerPage = 60, int charsPerRow = 80)
    {
        print.SetPrinter(&printer);
        print.SetFont(PrintTestFont());
        TCanvas measure(nullptr);
        // The cell size is known only after a layout with the test font, so this comes before the
        // margins that are computed from it.
        print.PrepareLayout(measure);
        lh = print.LineHeight();
        cw = print.CharWidth();
        TTxEditPrintMargins& m = print.Margins();
        // The fake page is 2100 by 2970 pixels at 10 pixels per mm, so 10 mm puts the text's left
        // edge at pixel 100.
        m.SetLeft(10);
        m.SetTop(10);
        // The right margin is what the wanted text width leaves over, turned into mm. With a cell
        // 20 pixels wide, 80 characters and half a cell take 1610 pixels from pixel 100, so the
        // margin is (2100 - 1710) / 10 = 39 mm. The half cell keeps rounding from costing a
        // character, and is too narrow to let another one in.
        m.SetRight((2100 - (100 + charsPerRow * cw + cw / 2)) / 10.0);
        m.SetBottom((2970 - (100 + linesPerPage * lh + lh / 2)) / 10.0);
    }

    void SetLines(const std::vector<std::string>& lines)
    {
        TStringList list;
        for (const std::string& s : lines)
            list.Add(s);
        print.SetLines(list);
    }

    // index counts from 0, unlike the page numbers the print component takes; at() throws when
    // that page was not printed.
    std::vector<std::string> PageRows(int index) const { return TextRows(printer.Pages.at(static_cast<size_t>(index))); }
};

std::vector<std::string> Numbered(int count)
{
    std::vector<std::string> v;
    for (int i = 1; i <= count; ++i)
        v.push_back("line " + std::to_string(i));
    return v;
}

TEST(TxEditPrint, PagesHoldTheLinesThatFitAndContinueOnTheNext)
{
    PrintSetup s;
    s.SetLines(Numbered(120));
    ASSERT_EQ(s.print.CountPages(), 2);
    EXPECT_EQ(s.print.PageStart(2).Line, 60);
    s.print.PrintAllPages();
    ASSERT_EQ(s.printer.Pages.size(), 2u);
    const auto page1 = s.PageRows(0), page2 = s.PageRows(1);
    ASSERT_EQ(page1.size(), 60u);
    EXPECT_EQ(page1.front(), "line 1");
    ASSERT_EQ(page2.size(), 60u);
    EXPECT_EQ(page2.front(), "line 61");
    EXPECT_EQ(page2.back(), "line 120");
    // No title was set, so nothing follows the blank after "begin". The one page change lies
    // between the two pages; there is none before the first or after the last.
    EXPECT_EQ(s.printer.Events, (std::vector<std::string>{"begin ", "newpage", "end"}));
}

TEST(TxEditPrint, WrapBreaksKeepEveryRowWithinTheLimit)
{
    // A break is the number of characters before the new row, so the break character stays at the
    // end of the old one. For "aaaa,bbbb-cccc dd" with 7, the rows are "aaaa," up to 5, "bbbb-" up
    // to 10, and "cccc dd", which has exactly 7 characters and needs no further break. For
    // "f(aaaa).bbbb" with 8, the point is the eighth character and still fits.
    struct Case {
        std::string text;
        int n;
        std::vector<int> breaks;
    } cases[] = {
        {"short", 80, {}},
        {"aaaa bbbb cccc", 10, {10}},        // at the last blank before the limit, the blank stays
        {"aaaa,bbbb-cccc dd", 7, {5, 10}},
        {"f(aaaa).bbbb", 8, {8}},           // no blank: the second set of break characters
        {std::string(250, 'x'), 80, {80, 160, 240}},
        // A blank early, then a run longer than a row: cut hard where no break is left.
        {"a " + std::string(30, 'y'), 10, {2, 12, 22}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTxEditPrint::WrapBreaks(c.text, c.n), c.breaks) << c.text;
        std::vector<int> b = TTxEditPrint::WrapBreaks(c.text, c.n);
        // With 0 in front and the text's length behind, the difference of two neighbours is the
        // length of a row, the first and last rows included.
        b.insert(b.begin(), 0);
        b.push_back(static_cast<int>(c.text.size()));
        for (size_t i = 1; i < b.size(); ++i)
            EXPECT_LE(b[i] - b[i - 1], c.n) << c.text;
    }
}

// The 250 letters have no break character and are cut into 80, 80, 80 and 10. The second line
// breaks at the blank after "alpha", then its 100 z are cut after 80, which leaves 20 of them with
// " omega": seven rows from two lines.
TEST(TxEditPrint, WrappedLinesPrintEveryCharacterAndTheirNumberOnce)
{
    PrintSetup s(60, 80);
    // Checks the setup's margins first, since the row lengths below hold only for exactly 80
    // characters.
    ASSERT_EQ(s.print.MaxCharsPerRow(), 80);
    const std::string letters(250, 'q');
    const std::string words = "alpha " + std::string(100, 'z') + " omega";
    s.SetLines({letters, words});
    s.print.SetLineNumbers(true);
    // With the numbers in the margin the text keeps its full width; indented by them, a row would
    // hold fewer than 80 characters.
    s.print.SetLineNumbersInMargin(true);
    s.print.PrintAllPages();
    const auto rows = s.PageRows(0);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].size(), 80u);
    EXPECT_EQ(rows[1].size(), 80u);
    EXPECT_EQ(rows[2].size(), 80u);
    EXPECT_EQ(rows[3].size(), 10u);
    EXPECT_EQ(rows[4], "alpha ");
    // The two rows are compared joined, so the test asks that no character is lost and leaves open
    // where the run is cut.
    EXPECT_EQ(rows[5] + rows[6], std::string(100, 'z') + " omega");
    int numbers = 0;
    // Line numbers are drawn as Text operations and the lines themselves as ExtText, which lets
    // the numbers be counted apart from the seven rows.
    for (const TDrawOp& op : s.printer.OpsOf(0, TDrawOp::Text)) {
        ++numbers;
        EXPECT_LT(op.X, s.print.Margins().TextLeft());
    }
    // One number for each line, none for the rows a wrapped line continues on.
    EXPECT_EQ(numbers, 2);
}

TEST(TxEditPrint, RowsOfALongLineContinueOnTheNextPage)
{
    // Ten rows of 20 characters: the eight short lines leave two rows on page 1 for the long line,
    // which needs 100 / 20 = 5.
    PrintSetup s(10, 20);
    std::vector<std::string> lines = Numbered(8);
    lines.push_back(std::string(100, 'w')); // five rows: two on page 1, three on page 2
    lines.push_back("last");
    s.SetLines(lines);
    ASSERT_EQ(s.print.CountPages(), 2);
    // A page can start inside a line: line index 8 is the long one, and 2 of its rows are already
    // on page 1.
    EXPECT_EQ(s.print.PageStart(2), (TTxEditPrint::TPageStart{8, 2}));
    s.print.PrintAllPages();
    const auto page1 = s.PageRows(0), page2 = s.PageRows(1);
    EXPECT_EQ(page1.size(), 10u);
    EXPECT_EQ(page2.size(), 4u);
    EXPECT_EQ(page2.back(), "last");
    const int bottom = s.print.Margins().TextBottom();
    // The lower edge of a row has to lie within the text area too, hence Y plus the line height.
    for (size_t p = 0; p < s.printer.Pages.size(); ++p)
        for (const TDrawOp& op : s.printer.OpsOf(p, TDrawOp::ExtText))
            EXPECT_LE(op.Y + s.lh, bottom);
}

// Copies come out collated: 15 lines at 5 to a page make three pages, and pages 1 and 2 are
// printed as 1, 2, 1, 2, 1, 2. The six sheets need five page changes, so one copy also follows the
// other by a page change within the same job.
TEST(TxEditPrint, CopiesRepeatThePageRangeInOrder)
{
    PrintSetup s(5);
    s.SetLines(Numbered(15));
    s.print.SetCopies(3);
    s.print.PrintPages(1, 2);
    ASSERT_EQ(s.printer.Pages.size(), 6u);
    std::vector<std::string> firsts;
    for (size_t i = 0; i < 6; ++i)
        firsts.push_back(s.PageRows(static_cast<int>(i)).front());
    EXPECT_EQ(firsts, (std::vector<std::string>{"line 1", "line 6", "line 1", "line 6", "line 1", "line 6"}));
    EXPECT_EQ(std::count(s.printer.Events.begin(), s.printer.Events.end(), "newpage"), 5);
}

TEST(TxEditPrint, PageRangeIsClampedToTheDocument)
{
    PrintSetup s(5);
    s.SetLines(Numbered(15));
    // 0 to 99 becomes 1 to 3. A range that lies wholly behind the last page is not pulled back to
    // it but prints nothing.
    s.print.PrintPages(0, 99);
    EXPECT_EQ(s.printer.Pages.size(), 3u);
    // Cleared so that the check below sees only what the second call does.
    s.printer.Events.clear();
    s.print.PrintPages(4, 6); // nothing there: no job at all
    EXPECT_TRUE(s.printer.Events.empty());
}

TEST(TxEditPrint, StatusHandlerThatAbortsStopsTheJob)
{
    PrintSetup s(5);
    s.SetLines(Numbered(15));
    s.print.SetTitle("Titel");
    std::vector<std::string> statuses;
    // The status is recorded as its number with the page. The job's start comes as 0:1, then each
    // page reports itself as 1:page, the first page included.
    s.print.OnPrintStatus = [&](TObject*, TTxPrintStatus st, int page, bool& abort) {
        statuses.push_back(std::to_string(st) + ":" + std::to_string(page));
        // Assigned on each call, so it is true only for the report of page 2.
        abort = st == prsNewPage && page == 2;
    };
    std::vector<int> printedLines;
    s.print.OnPrintLine = [&](TObject*, int line, int) { printedLines.push_back(line); };
    s.print.PrintAllPages();
    EXPECT_EQ(statuses, (std::vector<std::string>{"0:1", "1:1", "1:2"}));
    // The printer has already turned to page 2 when the handler is asked, so "newpage" comes
    // before "abort", and "end" does not follow.
    EXPECT_EQ(s.printer.Events, (std::vector<std::string>{"begin Titel", "newpage", "abort"}));
    // Only the five lines of page 1 were printed; the abort takes effect before the first line of
    // page 2.
    EXPECT_EQ(printedLines.size(), 5u);
    EXPECT_FALSE(s.print.Printing());
}

// An exception from a handler has to abort the printer's job, reset the printing state and still
// reach the caller. The second job shows that nothing of the failed one is left behind.
TEST(TxEditPrint, HandlerThatFailsAbortsTheJobAndTheErrorGoesOn)
{
    PrintSetup s(5);
    s.SetLines(Numbered(15));
    s.print.OnPrintLine = [](TObject*, int line, int) {
        if (line == 7)
            throw Exception("handler failed");
    };
    EXPECT_THROW(s.print.PrintAllPages(), Exception);
    EXPECT_EQ(s.printer.Events.back(), "abort");
    EXPECT_FALSE(s.print.Printing());
    s.print.OnPrintLine = nullptr;
    s.print.PrintAllPages();
    EXPECT_EQ(s.printer.Events.back(), "end") << "the next job runs to its end";
}

TEST(TxEditPrint, SelectionPrintsOnlyItsPart)
{
    PrintSetup s;
    s.SetLines({"zero", "abcdefgh", "ijklmnop", "qrstuvwx", "after"});
    s.print.SetSelectedOnly(true);
    s.print.PrintAllPages();
    EXPECT_TRUE(s.printer.Events.empty()) << "no selection, no job";

    s.print.SetSelection(true, BufferCoord(3, 2), BufferCoord(5, 4), smNormal);
    s.print.PrintAllPages();
    EXPECT_EQ(s.PageRows(0), (std::vector<std::string>{"cdefgh", "ijklmnop", "qrst"}));

    // A column block drawn from right to left still has its width.
    s.print.SetSelection(true, BufferCoord(6, 2), BufferCoord(2, 4), smColumn);
    // The block from 6 back to 2 covers characters 2 to 5 on each of the three lines. Page 0 is
    // read again after this job, so the fake printer has to start its pages afresh with it.
    s.print.PrintAllPages();
    EXPECT_EQ(s.PageRows(0), (std::vector<std::string>{"bcde", "jklm", "rstu"}));
}

TEST(TxEditPrint, MarginsWithoutRoomAreRefusedBeforeTheJob)
{
    // On a page of 210 by 297 mm, 150 + 100 mm leaves no width and 200 + 120 mm no height. The
    // plus turns each lambda into a plain function pointer, since the elements of the list must
    // share one type.
    for (auto shrink : {+[](TTxEditPrintMargins& m) { m.SetLeft(150); m.SetRight(100); },
                        +[](TTxEditPrintMargins& m) { m.SetTop(200); m.SetBottom(120); }}) {
        PrintSetup s;
        s.SetLines(Numbered(3));
        ASSERT_EQ(s.print.CountPages(), 1); // laid out before the margins change
        shrink(s.print.Margins());
        // The page count from the earlier layout must not be reused: the changed margins have to
        // be checked again, and before the printer is told to begin.
        EXPECT_THROW(s.print.PrintAllPages(), ETxEditPrintError);
        EXPECT_TRUE(s.printer.Events.empty());
    }
}

TEST(TxEditPrint, LineNumbersIndentTheTextUnlessInTheMargin)
{
    PrintSetup s;
    s.SetLines(Numbered(120));
    s.print.SetLineNumbers(true);
    TCanvas measure(nullptr);
    // The text's left edge is moved by the layout, so it has to run again after each change to the
    // line number settings.
    s.print.PrepareLayout(measure);
    const int indented = s.print.Margins().TextLeft();
    // The highest number, 120, sets the indent: three digits, a colon and a blank make five cells,
    // to the right of the 10 mm margin at pixel 100.
    EXPECT_EQ(indented, 100 + 5 * s.cw); // "120: "
    s.print.SetLineNumbersInMargin(true);
    s.print.PrepareLayout(measure);
    EXPECT_EQ(s.print.Margins().TextLeft(), 100);
    // The offset is added to the number printed, so the first line gets 9 + 1 = 10.
    s.print.SetLineOffset(9);
    s.print.PrintPages(1, 1);
    const auto numbers = s.printer.OpsOf(0, TDrawOp::Text);
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front().String.toStdString(), "10: ");
    // The number is right-aligned against the text: the four characters of "10: " end exactly at
    // the text's left edge.
    EXPECT_EQ(numbers.front().X + 4 * s.cw, 100);
}

// Only the colour depends on the setting. The bold type of a word the highlighter knows is kept in
// a black print too.
TEST(TxEditPrint, ColorsComeWithTheHighlighterOnlyWhenAskedFor)
{
    TWordHighlighter h;
    PrintSetup s;
    s.SetLines({"int x;"});
    s.print.SetHighlighter(&h);
    for (bool colors : {false, true}) {
        s.print.SetColors(colors);
        s.print.PrintAllPages();
        const auto ops = s.printer.OpsOf(0, TDrawOp::ExtText);
        // Text is drawn in one operation per run of equal attributes, so the word stands alone in
        // the first one.
        ASSERT_EQ(ops.front().String.toStdString(), "int");
        EXPECT_TRUE(ops.front().Bold);
        EXPECT_EQ(ops.front().TextColor, colors ? clRed : clBlack);
        EXPECT_FALSE(ops.back().Bold);
        EXPECT_EQ(ops.back().TextColor, clBlack);
    }
}

// With tabs at every 4 columns, "a" and its tab fill columns 1 to 4, "bcd" moves from 3 to 5, and
// the second tab shrinks to one blank at column 8. The selection from 3 to 6 has to become 5 to 8,
// otherwise the printed part would be blanks and a "b".
TEST(TxEditPrint, EditorSettingsComeWithTabsExpandedAndTheSelectionMovedWithThem)
{
    TTxEdit edit;
    edit.SetTabWidth(4);
    edit.Lines()->SetText("a\tbcd\tef\r\nnext");
    edit.SetCaretAndSelection(BufferCoord(6, 1), BufferCoord(3, 1), BufferCoord(6, 1)); // "bcd"
    PrintSetup s;
    s.print.TakeSettingsFromEditor(edit);
    EXPECT_EQ(s.print.TabWidth(), 4);
    EXPECT_EQ(s.print.Lines().Get(0), "a   bcd ef");
    s.print.SetSelectedOnly(true);
    // Set after the editor's settings are taken, so that the page is printed in the test font
    // whatever font the editor has.
    s.print.SetFont(PrintTestFont());
    s.print.PrintAllPages();
    EXPECT_EQ(s.PageRows(0), (std::vector<std::string>{"bcd"}));
}

// Where pdftotext finds each word of a PDF's first page: its left edge and top.
struct PdfWord {
    std::string text;
    double x = 0;
    double y = 0;
};

// Runs pdftotext with its output on stdout and reads the word boxes from it. A failed or timed-out
// run gives an empty list, which the caller notices when it misses its first words.
std::vector<PdfWord> PdfWords(const QString& pdftotext, const std::string& pdf)
{
    QProcess proc;
    proc.start(pdftotext, {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"),
                           QString::fromStdString(pdf), QStringLiteral("-")});
    std::vector<PdfWord> words;
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0)
        return words;
    // The groups are left edge, top and text, in that order, while PdfWord has the text first;
    // hence 3, 1, 2 below.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = word.globalMatch(QString::fromUtf8(proc.readAllStandardOutput())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({m.captured(3).toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

// The text after a NUL inside a highlighted line, and after another control byte, reaches the PDF
// in its own cells on the line's row (printing once left it out).
TEST(TxEditPrint, PdfOfALineWithANulKeepsTheTextAfterItInPlace)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TempDir dir;
    const std::string pdf = dir.File("nul.pdf");
    TTxCppSyntax cpp(nullptr);
    TQtPrinter printer(pdf);
    TTxEditPrint print;
    print.SetPrinter(&printer);
    print.SetFont(PrintTestFont());
    print.SetHighlighter(&cpp);
    // The columns counted from 0: the code and its comment take 0 to 17, the NUL is 18, "after"
    // starts at 19, the byte 1 is at 25 and "(x)" starts at 27.
    const char line[] = "int a = 1; /* c */\0after \x01 (x)";
    TStringList list;
    // The length is given because a string built from the pointer alone would end at the NUL; less
    // 1 drops the literal's own terminator.
    list.Add(std::string(line, sizeof line - 1));
    list.Add("int b;");
    print.SetLines(list);
    print.PrintAllPages();

    const std::vector<PdfWord> words = PdfWords(pdftotext, pdf);
    std::map<std::string, PdfWord> first;
    // emplace keeps the first entry for a word, so "int" is the one on the first line and not that
    // of "int b;".
    for (const PdfWord& w : words)
        first.emplace(w.text, w);
    ASSERT_TRUE(first.count("int") && first.count("a")) << words.size() << " words";
    const PdfWord start = first["int"];
    // "int " is four cells wide, so the distance from "int" to "a" gives the cell width in the
    // PDF's own units, without knowing the font's size there.
    const double cell = (first["a"].x - start.x) / 4;
    for (const auto& [text, column] : {std::pair<std::string, int>{"after", 19}, {"(x)", 27}}) {
        ASSERT_TRUE(first.count(text)) << text;
        // A quarter of a cell allows for rounding, yet a dropped control byte would move the word
        // by a whole cell and fail.
        EXPECT_NEAR(first[text].x, start.x + column * cell, cell / 4) << text;
        EXPECT_NEAR(first[text].y, start.y, 0.5) << text;
    }
}

} // namespace
