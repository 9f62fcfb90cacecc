// Painting of the editor through the recording canvas: token runs, selection, colours, glyphs, gutter.
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxTextDrawer.h"
#include "highlighters/TxHighlighterCpp.h"
#include "highlighters/TxHighlighterGalaxy.h"
#include "platform/Exception.h"
#include "tests/support/EditorFixture.h"
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <cctype>
#include <functional>
#include <optional>
#include <tuple>
#include <ostream>

namespace {

// Words, runs of blanks and single other characters; "Space" is the whitespace attribute.
class TWordSyntax : public TTxCustomHighlighter {
public:
    // The pointers stay public so that a test can change one attribute's colours or style between
    // two paints. RegisterAttribute makes the same three objects known to the base class.
    TWordSyntax()
    {
        word = new TTxHighlighterAttributes("Word");
        space = new TTxHighlighterAttributes("Space");
        symbol = new TTxHighlighterAttributes("Symbol");
        RegisterAttribute(word);
        RegisterAttribute(space);
        RegisterAttribute(symbol);
    }
    // Kind 4 alone gets an answer, the blank attribute; every other kind yields null, so callers
    // have no standard comment, keyword or string look to draw on.
    TTxHighlighterAttributes* StandardAttribute(int kind) const override { return kind == 4 ? space : nullptr; }
    // Goes by the token's start, not its end, so the last token of a line is still reported. In
    // "ab" the start is 0 and the end 2; only the next scan moves the start to 2 and ends the
    // line.
    bool AtLineEnd() const override { return start_ >= static_cast<int>(line_.size()); }
    std::string CurrentTokenText() const override
    {
        // From loopAt on, the text is empty while AtLineEnd still says false: a caller walking the
        // line meets a token that has no length and never goes away.
        if (loopAt >= 0 && start_ >= loopAt)
            return std::string();
        return line_.substr(static_cast<std::size_t>(start_), static_cast<std::size_t>(end_ - start_));
    }
    TTxHighlighterAttributes* CurrentTokenAttribute() const override
    {
        // The cast to unsigned char is needed because std::isalpha is undefined for negative
        // values, which bytes above 127 can be. At the line's end the index equals the size, where
        // std::string gives a null character, and the answer is the symbol attribute.
        const unsigned char c = static_cast<unsigned char>(line_[static_cast<std::size_t>(start_)]);
        return std::isalpha(c) ? word : c == ' ' ? space : symbol;
    }
    // The kind is the same for all tokens, so only the attribute tells a word from a blank.
    int CurrentTokenKind() const override { return 0; }
    int CurrentTokenStart() const override { return start_; }
    void ScanNextToken() override
    {
        if (loopAt >= 0 && start_ >= loopAt)
            return; // stuck: never moves on
        // Tokens follow each other without gaps: the next one starts where the last ended, and
        // Measure then finds its end.
        start_ = end_;
        Measure();
    }
    // The range handed in is ignored, as no token here runs over a line's end. loopAt is left as
    // it is, so it holds for each line scanned, not just one.
    void BeginLine(const std::string& text, int) override
    {
        line_ = text;
        start_ = 0;
        end_ = 0;
        Measure();
    }

    TTxHighlighterAttributes* word;
    TTxHighlighterAttributes* space;
    TTxHighlighterAttributes* symbol;
    // A 0-based offset in the line from which the scan stands still; -1 turns this off. A line
    // shorter than the offset is scanned to its end as usual.
    int loopAt = -1;

private:
    // Sets end_ for the token at start_. Letters and blanks are taken as long as the kind stays
    // the same, while any other character is a token by itself: "ab  c++" gives "ab", two blanks,
    // "c", "+" and "+". At the line's end the token is left empty.
    void Measure()
    {
        const int len = static_cast<int>(line_.size());
        end_ = start_;
        if (end_ >= len)
            return;
        auto kind = [&](int i) {
            const unsigned char c = static_cast<unsigned char>(line_[static_cast<std::size_t>(i)]);
            return std::isalpha(c) ? 1 : c == ' ' ? 2 : 3;
        };
        const int k = kind(start_);
        ++end_;
        while (k != 3 && end_ < len && kind(end_) == k)
            ++end_;
    }
    std::string line_;
    int start_ = 0;
    int end_ = 0;
};

// The using declaration makes PaintTo public, so the tests can paint into a canvas and a clip of
// their own choice without a paint event.
class TPaintEdit : public TTxEdit {
public:
    using TCustomTxEdit::PaintTo;
};

// Tests set up the edit, call Paint and then ask about the picture. TextsOnRow, RowStrings and
// CellMask read the canvas of the last Paint, which is null before the first one.
struct PaintFixture : ::testing::Test {
    void SetUp() override
    {
        ShowWithTestFont(edit, 400, 200);
        edit.SetRightEdge(0);
        // Measured once, after the test font is set. X, TextsOnRow and CellMask all count in these
        // two sizes.
        cw = edit.CharWidth();
        lh = edit.LineHeight();
    }
    TRecordingCanvas& Paint()
    {
        // A new canvas for each paint keeps the operations of an earlier one out of the results.
        // References to the former canvas are dead from here on.
        canvas = std::make_unique<TRecordingCanvas>(edit.ClientWidth(), edit.ClientHeight());
        edit.PaintTo(*canvas, TRect{0, 0, edit.ClientWidth(), edit.ClientHeight()});
        return *canvas;
    }
    // The left pixel of a 1-based column: column 1 lies at TextOffset itself.
    int X(int column) const { return edit.TextOffset() + (column - 1) * cw; }
    // Texts written on a row of the text area, left to right.
    std::vector<TDrawOp> TextsOnRow(int row) const
    {
        std::vector<TDrawOp> r;
        // Only texts drawn exactly at the row's top and right of the gutter count, which leaves
        // the line numbers out. The order is that of drawing; nothing is sorted.
        for (const TDrawOp& op : canvas->OpsOf(TDrawOp::ExtText))
            if (op.Y == (row - 1) * lh && op.X >= edit.GutterWidth())
                r.push_back(op);
        return r;
    }
    // Brackets show where one run ends and the next begins, so "[ab][cd]" and "[abcd]" differ
    // although the same characters are on the screen.
    std::string RowStrings(int row) const
    {
        std::string s;
        for (const TDrawOp& op : TextsOnRow(row))
            s += "[" + op.String.toStdString() + "]";
        return s;
    }
    // The background of each cell of a row as '#' (colour c) or '.' (any other), from the picture.
    std::string CellMask(int row, int columns, TColor c) const
    {
        const QColor want = ToQColor(c);
        std::string m;
        // One pixel, one right of and one below the cell's corner, stands for the whole cell.
        // Columns past the text can be asked for too, which shows how the rest of the row is
        // filled.
        for (int col = 1; col <= columns; ++col)
            m += canvas->Image().pixelColor(X(col) + 1, (row - 1) * lh + 1) == want ? '#' : '.';
        return m;
    }
    TPaintEdit edit;
    std::unique_ptr<TRecordingCanvas> canvas;
    int cw = 0;
    int lh = 0;
};

TEST_F(PaintFixture, TokensOfEqualLookMergeIntoRuns)
{
    TWordSyntax hl;
    hl.word->SetForeground(clRed);
    edit.SetHighlighter(&hl);
    edit.Lines()->SetText("ab  cd");
    struct Case {
        const char* name;
        TFontStyles wordStyle;
        bool specialChars;
        const char* expect;
    };
    // A blank has no ink, so its foreground colour or bold face can't be seen and it may join the
    // word's run. An underline would be seen below it, and a blank shown as a sign has a colour to
    // keep; both force a run of their own.
    const Case cases[] = {
        {"blank joins despite its colour", {}, false, "[ab  cd]"},
        {"blank joins a bold run", {fsBold}, false, "[ab  cd]"},
        {"underline keeps blanks apart", {fsUnderline}, false, "[ab][  ][cd]"},
        {"shown blanks keep their colour", {}, true, "[ab][\xC2\xB7\xC2\xB7][cd][\xC2\xB6]"},
    };
    // Style and option are set anew for each case, so none depends on the one before it.
    for (const Case& c : cases) {
        hl.word->SetStyle(c.wordStyle);
        TTxEditorOptions o = edit.Options();
        if (c.specialChars)
            o.Include(eoShowSpecialChars);
        else
            o.Exclude(eoShowSpecialChars);
        edit.SetOptions(o);
        Paint();
        EXPECT_EQ(RowStrings(1), c.expect) << c.name;
    }
    // A different background never joins.
    edit.SetOptions(edit.Options() - TTxEditorOptions{eoShowSpecialChars});
    hl.word->SetStyle({});
    hl.word->SetBackground(clAqua);
    Paint();
    EXPECT_EQ(RowStrings(1), "[ab][  ][cd]");
    // Columns 1-2 and 5-6 hold the words. The two blanks between them and the two cells past the
    // text stay without the words' background.
    EXPECT_EQ(CellMask(1, 8, clAqua), "##..##..");
    // hl is destroyed when the test body ends, but the edit belongs to the fixture and lives
    // longer, so it lets go of the highlighter first.
    edit.SetHighlighter(nullptr);
}

TEST_F(PaintFixture, SelectionInTheThreeModes)
{
    edit.Lines()->SetText("abcdef\r\nabcdef\r\nabcdef");
    const TColor sel = edit.SelectedColor()->Background();
    // Paints anew and gives the first eight cells of the three rows, two more than the text has,
    // so a selection reaching past a line's end can be seen.
    auto masks = [&] { Paint(); return CellMask(1, 8, sel) + "|" + CellMask(2, 8, sel) + "|" + CellMask(3, 8, sel); };

    // The end column is not part of the selection. From (2,1) to (4,3), row 1 is marked from
    // column 2 on through the space past its text, row 2 wholly, and row 3 in columns 1 to 3.
    edit.SetCaretAndSelection(BufferCoord(4, 3), BufferCoord(2, 1), BufferCoord(4, 3));
    EXPECT_EQ(masks(), ".#######|########|###.....");

    edit.SetSelectionMode(smColumn);
    // The columns of the two ends bound a block: 2 up to, but without, 5 marks columns 2 to 4 on
    // each of the three rows, and nothing past the text.
    edit.SetCaretAndSelection(BufferCoord(5, 3), BufferCoord(2, 1), BufferCoord(5, 3));
    const std::string right = masks();
    EXPECT_EQ(right, ".###....|.###....|.###....");
    edit.SetCaretAndSelection(BufferCoord(2, 3), BufferCoord(5, 1), BufferCoord(2, 3));
    EXPECT_EQ(masks(), right) << "dragged leftwards, the same block";

    edit.SetSelectionMode(smLine);
    edit.SetCaretAndSelection(BufferCoord(3, 2), BufferCoord(3, 1), BufferCoord(3, 2));
    EXPECT_EQ(masks(), "########|########|........");

    // The normal mode is set again first, because equal ends would still mark a whole line in line
    // mode's way of counting.
    edit.SetSelectionMode(smNormal);
    edit.SetCaretAndSelection(BufferCoord(3, 2), BufferCoord(3, 2), BufferCoord(3, 2));
    EXPECT_EQ(masks(), "........|........|........") << "equal ends show nothing";
}

TEST_F(PaintFixture, ActiveLineAndSpecialLines)
{
    TWordSyntax hl;
    hl.word->SetBackground(clAqua);
    edit.SetHighlighter(&hl);
    edit.Lines()->SetText("ab cd\r\nab cd\r\nab cd");
    edit.SetActiveLineColor(clYellow);
    edit.SetCaretAndSelection(BufferCoord(4, 1), BufferCoord(1, 1), BufferCoord(3, 1));
    Paint();
    const TColor sel = edit.SelectedColor()->Background();
    EXPECT_EQ(CellMask(1, 7, clYellow), "..#####") << "even tokens with a background of their own";
    EXPECT_EQ(CellMask(1, 7, sel), "##.....");
    EXPECT_EQ(CellMask(2, 7, clAqua), "##.##..");

    // Line 2 is special: its colours, and its selection with them exchanged.
    edit.OnSpecialLineColors = [](TObject*, int line, bool& special, TColor& fg, TColor& bg) {
        if (line == 2) {
            special = true;
            fg = clBlue;
            bg = clLime;
        }
    };
    edit.SetCaretAndSelection(BufferCoord(1, 3), BufferCoord(1, 2), BufferCoord(3, 2));
    Paint();
    EXPECT_EQ(CellMask(2, 7, clBlue), "##.....");
    EXPECT_EQ(CellMask(2, 7, clLime), "..#####");
    // The colours are put through ColorToRGB before they are compared, as the canvas records plain
    // RGB values.
    for (const TDrawOp& op : TextsOnRow(2))
        if (op.BkColor == static_cast<TColor>(ColorToRGB(clLime))) {
            EXPECT_EQ(op.TextColor, static_cast<TColor>(ColorToRGB(clBlue)));
        }
    hl.word->SetForeground(clRed);
    edit.SetOptions(edit.Options() + TTxEditorOptions{eoSpecialLineDefaultFg});
    // Equal ends clear the selection, so that "ab" is drawn on the special background and not with
    // exchanged colours.
    edit.SetCaretAndSelection(BufferCoord(1, 3), BufferCoord(1, 3), BufferCoord(1, 3));
    Paint();
    bool redOnLime = false;
    // Checks the start of the string only, since the blank after "ab" may have joined its run; one
    // matching run is enough.
    for (const TDrawOp& op : TextsOnRow(2))
        redOnLime |= op.String.startsWith("ab") && op.TextColor == static_cast<TColor>(ColorToRGB(clRed)) &&
                     op.BkColor == static_cast<TColor>(ColorToRGB(clLime));
    EXPECT_TRUE(redOnLime) << "tokens keep their own foreground on the special background";
    edit.SetHighlighter(nullptr);
}

TEST_F(PaintFixture, TabAndLineEndGlyphs)
{
    edit.SetTabWidth(4);
    edit.SetOptions(edit.Options() + TTxEditorOptions{eoShowSpecialChars});
    // With a tab width of 4, "a" is in column 1, the tab covers columns 2 to 4 and "b" is in
    // column 5. The middle of the tab is column 3, where its glyph is expected.
    edit.Lines()->SetText("a\tb\r\n   ");
    for (bool oem : {false, true}) {
        edit.TextDrawer()->SetOem(oem);
        Paint();
        std::string row1;
        // Stays at -1 if no tab glyph is drawn, which fails the comparison with X(3) below.
        int glyphX = -1;
        // The tab's glyph is drawn apart from the text run, over the blanks that fill the tab. It
        // is taken out here so that row1 holds the run's text alone.
        for (const TDrawOp& op : TextsOnRow(1)) {
            if (op.String == QString::fromUtf8("\xC2\xBB"))
                glyphX = op.X;
            else
                row1 += op.String.toStdString();
        }
        EXPECT_EQ(row1, "a   b\xC2\xB6") << "oem " << oem;
        EXPECT_EQ(glyphX, X(3)) << "the guillemet sits in the middle of the three tab columns";
        EXPECT_EQ(RowStrings(2), "[\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB6]") << "oem " << oem;
    }
    edit.TextDrawer()->SetOem(false);
}

TEST_F(PaintFixture, WrappedLineShowsGlyphAndItsNumberOnce)
{
    edit.Gutter()->SetShowLineNumbers(true);
    // The outer width that leaves room for ten characters: gutter, two pixels, ten cells, and
    // whatever the widget's frame takes, found as width minus client width. The sum reads
    // GutterWidth, so the line numbers are turned on before it.
    edit.resize(edit.GutterWidth() + 2 + 10 * cw + edit.width() - edit.ClientWidth(), 200);
    QApplication::processEvents();
    // The rows expected below hold only for a window ten characters wide, so the test stops here
    // if the resize gave another width.
    ASSERT_EQ(edit.CharsInWindow(), 10);
    edit.Lines()->SetText("abcd efgh ijkl\r\nx");
    edit.SetWordWrap(true);
    // Fourteen characters don't fit into ten. The line breaks after "abcd efgh", and the blank
    // before "ijkl" opens the second row; with "x" that makes three rows.
    ASSERT_EQ(edit.RowCount(), 3);
    Paint();
    EXPECT_EQ(RowStrings(1), "[abcd efgh]");
    EXPECT_EQ(RowStrings(2), "[ ijkl]");
    std::vector<int> numberRows;
    for (const TDrawOp& op : canvas->OpsOf(TDrawOp::ExtText))
        if (op.X < edit.GutterWidth())
            numberRows.push_back(op.Rect.Top / lh + 1);
    EXPECT_EQ(numberRows, (std::vector<int>{1, 3}));
    std::vector<int> glyphRows;
    for (const TDrawOp& op : canvas->OpsOf(TDrawOp::Image))
        glyphRows.push_back(op.Y / lh + 1);
    EXPECT_EQ(glyphRows, (std::vector<int>{2}));
}

// The rows of a wrapped line share one token walk: each shows what painting that row alone
// shows, also where a token runs across rows (a word longer than a row) or stops on a row's end.
TEST_F(PaintFixture, WrappedRowsShowTheirTokensAsWhenPaintedAlone)
{
    TWordSyntax hl;
    // Words and symbols differ in colour and weight, so a token given the wrong attribute changes
    // the recorded runs, and "ab+cd" can't melt into one run.
    hl.word->SetForeground(clRed);
    hl.symbol->SetForeground(clBlue);
    hl.symbol->SetStyle(TFontStyles{fsBold});
    edit.SetHighlighter(&hl);
    edit.resize(edit.GutterWidth() + 2 + 10 * cw + edit.width() - edit.ClientWidth(), 200);
    QApplication::processEvents();
    ASSERT_EQ(edit.CharsInWindow(), 10);
    // The first word has 25 letters: rows 1 and 2 take ten each and row 3 starts with the last
    // five. A walk that took row 2 for a new token, or skipped it, would show at once.
    edit.Lines()->SetText("abcdefghijklmnopqrstuvwxy ab+cd efgh+ij,kl mn\r\nxy+z");
    edit.SetWordWrap(true);
    ASSERT_GE(edit.RowCount(), 6);
    // Keeps what can go wrong in a run: its text, place, colour and weight. The row's Y is already
    // the filter in TextsOnRow.
    auto rowOps = [&](int row) {
        std::vector<std::tuple<std::string, int, TColor, bool>> r;
        for (const TDrawOp& op : TextsOnRow(row))
            r.emplace_back(op.String.toStdString(), op.X, op.TextColor, op.Bold);
        return r;
    };
    Paint();
    // The result of the full paint is copied out here, because the loop below replaces the canvas
    // that rowOps reads.
    std::vector<std::vector<std::tuple<std::string, int, TColor, bool>>> whole;
    for (int row = 1; row <= edit.RowCount(); ++row)
        whole.push_back(rowOps(row));
    EXPECT_EQ(RowStrings(2), "[klmnopqrst]");
    for (int row = 1; row <= edit.RowCount(); ++row) {
        SCOPED_TRACE(row);
        canvas = std::make_unique<TRecordingCanvas>(edit.ClientWidth(), edit.ClientHeight());
        // The clip covers exactly one row, so the painter has to find the token at that row's
        // start without having painted the rows above it.
        edit.PaintTo(*canvas, TRect{0, (row - 1) * lh, edit.ClientWidth(), row * lh});
        EXPECT_EQ(rowOps(row), whole[static_cast<std::size_t>(row - 1)]);
    }
}

TEST_F(PaintFixture, MarksOfTwoKindsAndMarksOutsideThePaintedRows)
{
    TCustomImageList images(10, 10);
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The same picture is added twice to make the indices 0 and 1 valid; index 7, used below,
    // stays out of range.
    images.Add(img);
    images.Add(img);
    edit.BookMarkOptions()->SetBookmarkImages(&images);
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line\r\n";
    edit.Lines()->SetText(text);
    // A bookmark number of -1 makes a plain mark. The list takes over the mark with the move, so m
    // is empty afterwards.
    auto add = [&](int line, int bookmark, int image) {
        auto m = std::make_unique<TTxEditMark>();
        m->SetLine(line);
        m->SetVisible(true);
        m->SetBookmarkNumber(bookmark);
        m->SetImageIndex(image);
        edit.Marks()->Add(std::move(m));
    };
    add(2, -1, 1); // a plain mark listed first
    add(2, 3, 0);
    add(90, 4, 0); // far below the window
    add(1, 5, 7);  // no such image: takes no room
    std::vector<std::pair<int, int>> painted; // (line, x)
    edit.OnGutterPaint = [&](TObject*, int line, int x, int) { painted.emplace_back(line, x); };
    Paint();
    std::vector<int> xs;
    for (const TDrawOp& op : canvas->OpsOf(TDrawOp::Image))
        xs.push_back(op.X);
    const int left = edit.BookMarkOptions()->LeftMargin();
    const int step = edit.BookMarkOptions()->Xoffset();
    EXPECT_EQ(xs, (std::vector<int>{left, left + step})) << "bookmark first at the margin, the plain mark beside it";
    ASSERT_GE(painted.size(), 2u);
    EXPECT_EQ(painted[0], std::make_pair(1, 0));
    EXPECT_EQ(painted[1], std::make_pair(2, 2 * step));
    // The image list is a local of this test, so the edit drops its pointer before the list is
    // destroyed.
    edit.BookMarkOptions()->SetBookmarkImages(nullptr);
}

int gReports = 0;
std::string gLastReport;
// A plain function has no captures, so the count and the text are kept at namespace level, and the
// test sets the count to zero before use.
void CountReport(const std::string& message)
{
    ++gReports;
    gLastReport = message;
}

TEST_F(PaintFixture, LoopingHighlighterPaintsPlainAndIsReportedOnce)
{
    TWordSyntax hl;
    edit.SetHighlighter(&hl);
    edit.Lines()->SetText("ab cd ef\r\nxy");
    // In "ab cd ef" the tokens "ab" and the blank are read, then the scan stands still at offset
    // 3. "xy" is shorter than that and is not affected.
    hl.loopAt = 3; // after the range scan, which would hang on it too
    gReports = 0;
    SetApplicationExceptionHandler(CountReport);
    EXPECT_NO_THROW(Paint());
    // The second paint meets the same loop again, which is what shows that only one report is
    // made.
    EXPECT_NO_THROW(Paint());
    // Pending events are run while the handler is still in place, so a report delivered through
    // the event queue is counted too.
    QApplication::processEvents();
    SetApplicationExceptionHandler(nullptr);
    EXPECT_EQ(gReports, 1);
    EXPECT_EQ(gLastReport, "The highlighter seems to be in an infinite loop");
    std::string row1;
    // The pieces are joined without brackets: what matters is that no text is lost, not where the
    // runs are split.
    for (const TDrawOp& op : TextsOnRow(1))
        row1 += op.String.toStdString();
    EXPECT_EQ(row1, "ab cd ef") << "the rest of the row is painted plain";
    edit.SetHighlighter(nullptr);
}

TEST_F(PaintFixture, DisabledHighlighterKeepsTheWhitespaceBackground)
{
    TWordSyntax hl;
    hl.word->SetForeground(clRed);
    hl.space->SetBackground(clYellow);
    hl.SetEnabled(false);
    edit.SetHighlighter(&hl);
    edit.Lines()->SetText("ab cd");
    Paint();
    EXPECT_EQ(RowStrings(1), "[ab cd]");
    // The yellow of the blank attribute fills the whole row, the two cells past the text included,
    // while the words' red is not used: the text has the colour of the editor's font.
    EXPECT_EQ(CellMask(1, 7, clYellow), "#######");
    EXPECT_EQ(TextsOnRow(1).at(0).TextColor, static_cast<TColor>(ColorToRGB(edit.Font().Color())));
    edit.SetHighlighter(nullptr);
}

// The test font's regular face under a family name of its own, so that bold and italic must be
// made up from it.
QString FamilyWithoutStyledFaces()
{
    // Built on the first call and kept, so the font is registered with Qt once per process. A file
    // that can't be opened leaves the name empty, which the calling test asserts against.
    static const QString family = [] {
        QFile file(QStringLiteral(TX_TEST_DATA "/fonts/DejaVuSansMono.ttf"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QByteArray data = file.readAll();
        // Puts a zero byte before each character, which for ASCII text is big-endian UTF-16, the
        // form in which TrueType name tables hold their Windows names: "De" becomes 00 44 00 65.
        auto utf16 = [](const char* s) {
            QByteArray b;
            for (; *s; ++s)
                b.append('\0').append(*s);
            return b;
        };
        // Same length, so the name table's offsets stay right.
        data.replace("DejaVu Sans Mono", "OnlyRegular Mono");
        data.replace(utf16("DejaVu Sans Mono"), utf16("OnlyRegular Mono"));
        // If Qt refuses the data the family list is empty, and value(0) then gives an empty string
        // instead of failing.
        return QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(data)).value(0);
    }();
    return family;
}

// Every pixel of the rows asked for is painted, also where a bold or slanted run ends and the
// face has to be made up: the window keeps no background of its own under them.
TEST_F(PaintFixture, RowsPaintEveryPixelWhateverTheFont)
{
    const QString unstyled = FamilyWithoutStyledFaces();
    ASSERT_FALSE(unstyled.isEmpty());
    TWordSyntax hl;
    hl.word->SetForeground(clRed);
    hl.word->SetStyle(TFontStyles{fsBold, fsItalic});
    hl.space->SetBackground(clWhite);
    edit.SetHighlighter(&hl);
    edit.Lines()->SetText("kommentar ende\r\n(x) wWmM\r\nlinie");
    // Runs once with the usual test family and once with the one whose bold and italic must be
    // made up, as the two can differ in how far ink and fill reach.
    for (const QString& family : {TestFontFamily(), unstyled}) {
        TFont font = TestFont(12);
        font.SetName(family.toStdString());
        edit.SetFont(font);
        const int w = edit.ClientWidth();
        const int rows = 3 * edit.LineHeight();
        // The third clip starts and stops inside the text of row 1, columns 5 up to 16. In
        // "kommentar ende" the first word ends at column 9 and the second at 14, so both ends lie
        // within it.
        const TRect clips[] = {
            {0, 0, w, rows},                                                      // the whole text
            {edit.GutterWidth(), edit.LineHeight(), w, 2 * edit.LineHeight()},    // one row
            {X(5), 0, X(16), edit.LineHeight()},                                  // around a run's end
        };
        for (const TRect& clip : clips) {
            // The canvas starts out in a colour that nothing in this test paints with, so a pixel
            // still showing it afterwards was not painted.
            TImageCanvas canvas(w, edit.ClientHeight(), clFuchsia);
            edit.PaintTo(canvas, clip);
            int unpainted = 0;
            for (int y = clip.Top; y < clip.Bottom; ++y)
                for (int x = std::max(clip.Left, edit.GutterWidth()); x < clip.Right; ++x)
                    unpainted += canvas.Image().pixelColor(x, y) == ToQColor(clFuchsia);
            EXPECT_EQ(unpainted, 0) << family.toStdString() << " clip x " << clip.Left << ".." << clip.Right
                                    << " y " << clip.Top << ".." << clip.Bottom;
        }
    }
    edit.SetHighlighter(nullptr);
}

// The gutter as it comes out in pixels: fills, numbers, gradient, border lines and built-in marks.
// x below 0 counts from the gutter's right edge; rows are 1-based, probed one pixel below their top.
struct TGutterProbe {
    int X;
    int Row;
    TColor Expected;
};
// One row of the table: Setup runs on an edit with three lines and a coloured gutter, then the
// probes and the written numbers are checked.
struct TGutterCase {
    const char* Name;
    std::function<void(TCustomTxEdit&)> Setup;
    std::vector<TGutterProbe> Probes;
    // The line numbers written, with the number text's right end at GutterWidth - RightOffset - 2.
    std::vector<std::string> Numbers;
};
// Makes googletest print the case's name in messages in place of the bytes of the struct.
void PrintTo(const TGutterCase& c, std::ostream* os) { *os << c.Name; }

struct GutterPixels : PaintFixture, ::testing::WithParamInterface<TGutterCase> {};

TEST_P(GutterPixels, PaintsAsConfigured)
{
    const TGutterCase& c = GetParam();
    edit.Lines()->SetText("a\r\nb\r\nc");
    edit.Gutter()->SetColor(clYellow);
    edit.Gutter()->SetBorderColor(clRed);
    edit.Gutter()->SetWidth(40);
    // Comes after the common settings, so that a case can override any of them.
    c.Setup(edit);
    Paint();
    const int gw = edit.GutterWidth();
    for (const TGutterProbe& p : c.Probes) {
        // In a gutter 40 pixels wide, -1 is x 39 and -2 is x 38.
        const int x = p.X < 0 ? gw + p.X : p.X;
        EXPECT_EQ(canvas->Image().pixelColor(x, (p.Row - 1) * lh + 1), ToQColor(p.Expected))
            << "x " << x << " row " << p.Row;
    }
    std::vector<std::string> numbers;
    for (const TDrawOp& op : canvas->Ops) {
        // Numbers may be written by either kind of text call, so both are looked at; anything from
        // the gutter's right edge on is the editor's text.
        if ((op.Kind != TDrawOp::ExtText && op.Kind != TDrawOp::Text) || op.X >= gw)
            continue;
        numbers.push_back(op.String.toStdString());
        QFont font(QString::fromStdString(op.FontFamily));
        font.setPixelSize(op.FontPixelSize);
        font.setBold(op.Bold);
        int width = 0;
        // The width is the sum of the single advances, measured in a font rebuilt from what the
        // canvas recorded, bold included.
        for (QChar ch : op.String)
            width += QFontMetrics(font).horizontalAdvance(ch);
        EXPECT_EQ(op.X + width, gw - edit.Gutter()->RightOffset() - 2) << op.String.toStdString();
        EXPECT_GE(op.X, edit.Gutter()->LeftOffset()) << "no digit under the mark room: " << op.String.toStdString();
        // The row is the count of numbers met so far, which relies on their being written from row
        // 1 downwards, one to a row.
        const int row = static_cast<int>(numbers.size());
        EXPECT_EQ(op.Y, (row - 1) * lh + (lh - QFontMetrics(font).height()) / 2) << "centred on row " << row;
    }
    EXPECT_EQ(numbers, c.Numbers);
}

// Probes on rows 5 and 6 lie below the three lines of text and check that the gutter is filled on
// to the window's bottom. Four-character numbers such as "   1" are padded with blanks on the
// left.
const TGutterCase kGutterCases[] = {
    {"NoNumbers", [](TCustomTxEdit&) {}, {{1, 1, clYellow}, {-3, 5, clYellow}, {-2, 1, clRed}, {-1, 1, clYellow}}, {}},
    {"NumbersFillTheirRowsAndBelow",
     [](TCustomTxEdit& e) { e.Gutter()->SetShowLineNumbers(true); },
     {{1, 1, clYellow}, {1, 3, clYellow}, {1, 6, clYellow}, {-2, 6, clRed}},
     {"   1", "   2", "   3"}},
    {"RightBorderAtTheEdge",
     [](TCustomTxEdit& e) {
         e.Gutter()->SetShowLineNumbers(true);
         e.Gutter()->SetBorderStyle(gbsRight);
     },
     {{-2, 1, clYellow}, {-1, 1, clRed}, {-1, 6, clRed}},
     {"   1", "   2", "   3"}},
    {"NoBorder",
     [](TCustomTxEdit& e) { e.Gutter()->SetBorderStyle(gbsNone); },
     {{-2, 1, clYellow}, {-1, 1, clYellow}},
     {}},
    {"GradientUnderTransparentNumbers",
     [](TCustomTxEdit& e) {
         e.Gutter()->SetShowLineNumbers(true);
         e.Gutter()->SetGradient(true);
         e.Gutter()->SetGradientStartColor(clLime);
         e.Gutter()->SetGradientEndColor(clBlue);
         // With two steps the left end of the gutter shows the start colour itself and the right
         // end the end colour, so probes at 0 and -1 find the pure colours.
         e.Gutter()->SetGradientSteps(2);
         e.Gutter()->SetBorderStyle(gbsNone);
     },
     {{0, 1, clLime}, {0, 6, clLime}, {-1, 1, clBlue}, {-1, 6, clBlue}},
     {"   1", "   2", "   3"}},
    {"NumbersFromZeroWithLeadingZeros",
     [](TCustomTxEdit& e) {
         e.Gutter()->SetShowLineNumbers(true);
         e.Gutter()->SetZeroStart(true);
         e.Gutter()->SetLeadingZeros(true);
         e.Gutter()->SetDigitCount(3);
     },
     {{1, 2, clYellow}},
     {"000", "001", "002"}},
    {"AutoSizeTakesTheDigitsOfTheLinesAlreadyThere",
     [](TCustomTxEdit& e) {
         // The start gives seven-digit numbers before auto size is turned on, and no line is added
         // afterwards. The width has to come from the lines present at that moment, or the digits
         // would reach under the mark room.
         e.Gutter()->SetLineNumberStart(5328514);
         e.Gutter()->SetShowLineNumbers(true);
         e.Gutter()->SetAutoSize(true);
     },
     {{1, 1, clYellow}},
     {"5328514", "5328515", "5328516"}},
};
// The case's name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Gutter, GutterPixels, ::testing::ValuesIn(kGutterCases),
                         [](const ::testing::TestParamInfo<TGutterCase>& info) { return std::string(info.param.Name); });

TEST_F(PaintFixture, GutterNumbersTakeTheGutterFontOrThePlainEditorFont)
{
    edit.Lines()->SetText("a\r\nb");
    edit.Gutter()->SetShowLineNumbers(true);
    TFont bold = edit.Font();
    bold.SetStyle(TFontStyles{fsBold});
    bold.SetColor(clRed);
    edit.Gutter()->SetFont(bold);
    // The gutter's font stays set in both rounds; only the switch decides whether it or the
    // editor's font is used.
    for (bool own : {true, false}) {
        edit.Gutter()->SetUseFontStyle(own);
        Paint();
        const TDrawOp number = canvas->OpsOf(TDrawOp::ExtText).at(0);
        ASSERT_EQ(number.String.trimmed(), "1");
        EXPECT_EQ(number.Bold, own);
        EXPECT_EQ(number.TextColor, static_cast<TColor>(ColorToRGB(own ? clRed : edit.Font().Color())));
        EXPECT_FALSE(TextsOnRow(1).at(0).Bold) << "the text after the gutter has the editor font back";
    }
}

} // namespace

// A long line edited keeps its edits aside while it is painted and its tokens are looked up, and
// the states its scans marked past an edit are taken again where the scan meets them: what
// shows, at the edit and far from it, and the token under the caret are those of a line that
// holds the same bytes in one piece.
namespace {

struct TLongEditCase {
    const char* name;
    std::string text;  // about 2 MB
    int at;            // 1-based char where the text is typed ('<' is a Backspace)
    std::string keys;
};
void PrintTo(const TLongEditCase& c, std::ostream* os) { *os << c.name; }

// Adds whole pieces, so the result may be longer than asked by up to one piece less a character.
// An empty piece would never end the loop.
std::string RepeatedTo(const std::string& piece, std::size_t length)
{
    std::string text;
    while (text.size() < length)
        text += piece;
    return text;
}

// One string literal filling the line, quotes included. It has to stand above the table that
// copies it, since globals of one source file are set up in the order they are written.
const std::string kOneString = '"' + std::string(2u << 20, 'a') + '"';

// "yz<" leaves just "y" behind, and "\"x<<" leaves the line as it was, though it was closed for a
// moment. A single quote near the start ends the string there, so the rest of the line changes its
// look.
const TLongEditCase kLongEditCases[] = {
    {"TokensOpenedInTheMiddle", RepeatedTo("x = f(a[i], \"s\") + 0x1F; /* c */ ", 2u << 20), 1 << 20, "/*\"q"},
    {"OneStringTypedInNearItsStart", kOneString, 3, "yz<"},
    {"OneStringClosedNearItsStart", kOneString, 3, "\""},
    {"OneStringCutAndJoinedNearItsStart", kOneString, 4, "\"x<<"},
    {"OneStringEscapedNearItsStart", kOneString, 4, "\\"},
};

class LongLinePaint : public ::testing::TestWithParam<TLongEditCase> {};

} // namespace

TEST_P(LongLinePaint, EditedShowsAsTheSameTextInOnePiece)
{
    const TLongEditCase& c = GetParam();
    // The expected text, changed in step with each key sent to the edited line.
    std::string text = c.text;
    // Shared by both edits and declared before them, so it is destroyed after them.
    TTxCppSyntax highlighter;
    TPaintEdit edited;
    TPaintEdit plain;
    for (TPaintEdit* e : {&edited, &plain}) {
        ShowWithTestFont(*e, 400, 200);
        e->SetHighlighter(&highlighter);
        e->Lines()->SetText(text);
    }
    // Puts the caret at a column, scrolls so that about ten characters to its left show, and
    // returns the picture along with the token and its attribute's name, joined by a bar. Without
    // an attribute nothing follows the bar.
    auto look = [](TPaintEdit& e, int at, QImage& image, std::string& token) {
        e.SetCaretPosition(BufferCoord(at, 1));
        e.SetFirstColumn(std::max(1, at - 10));
        TImageCanvas canvas(e.ClientWidth(), e.ClientHeight());
        e.PaintTo(canvas, TRect{0, 0, e.ClientWidth(), e.ClientHeight()});
        image = canvas.Image();
        TTxHighlighterAttributes* attri = nullptr;
        e.TokenAt(BufferCoord(at, 1), token, attri);
        token += "|" + (attri ? attri->Name() : std::string());
    };
    // The states of the whole line are marked before the edit.
    QImage image;
    std::string token;
    look(edited, static_cast<int>(text.size()), image, token);
    edited.SetCaretPosition(BufferCoord(c.at, 1));
    // A 0-based offset into text, while the edit's columns start at 1: at 3 becomes offset 2.
    std::size_t caret = static_cast<std::size_t>(c.at - 1);
    for (const char key : c.keys) {
        if (key == '<') {
            edited.ProcessCommand(ecDeleteLastChar, 0);
            // Backspace takes the character before the caret, so the offset goes down first and
            // then names the one to erase.
            text.erase(--caret, 1);
        } else {
            edited.ProcessCommand(ecChar, key);
            text.insert(caret++, 1, key);
        }
    }
    ASSERT_EQ(edited.Lines()->LineLength(0), text.size());
    // The comparison edit gets the finished text in one go and never sees a key.
    plain.Lines()->SetText(text);
    // Where the edit shows, where what it opens runs on, far past it, and at the end.
    const int edit = static_cast<int>(caret);
    // The first place is held at column 1 or more for edits made near the line's start. Visiting
    // places further and further on makes the scan pass the edit and go on behind it.
    for (const int at : {std::max(1, edit - 20), edit + 2, edit + 40, edit + 5000, static_cast<int>(text.size()) - 10}) {
        SCOPED_TRACE(at);
        QImage images[2];
        std::string tokens[2];
        look(edited, at, images[0], tokens[0]);
        look(plain, at, images[1], tokens[1]);
        // Pictures can only be compared if both edits show the same columns.
        EXPECT_EQ(edited.LeftChar(), plain.LeftChar());
        EXPECT_TRUE(images[0] == images[1]);
        EXPECT_EQ(tokens[0], tokens[1]);
    }
    EXPECT_EQ(edited.Lines()->View(0), text);
    // Keys and Backspace at the caret, the line in runs between them.
    edited.SetCaretPosition(BufferCoord(edit + 1, 1));
    // Two keys and two Backspaces cancel out; the third Backspace takes a character that stood
    // there before. In the end one old character is gone and two new ones are there, a gain of
    // one.
    for (const char* key : {"y", "y", "<", "<", "<", "y", "<", "y", "y"}) {
        if (key[0] == '<') {
            edited.ProcessCommand(ecDeleteLastChar, 0);
            text.erase(--caret, 1);
        } else {
            edited.ProcessCommand(ecChar, key[0]);
            text.insert(caret++, key);
        }
        ASSERT_EQ(edited.CaretChar(), static_cast<int>(caret) + 1);
        std::string scratch;
        // The offset is unsigned, so it is held at 0 where fewer than 20 characters lie before the
        // caret.
        const std::size_t from = caret > 20 ? caret - 20 : 0;
        // Asks for 40 bytes around the caret and not for the whole line. The view returned may
        // point into scratch, which therefore has to live until the comparison is done.
        ASSERT_EQ(edited.Lines()->LinePart(0, from, 40, scratch), std::string_view(text).substr(from, 40));
    }
    EXPECT_EQ(edited.Lines()->View(0), text);
}

INSTANTIATE_TEST_SUITE_P(Edits, LongLinePaint, ::testing::ValuesIn(kLongEditCases),
                         [](const ::testing::TestParamInfo<TLongEditCase>& info) { return std::string(info.param.name); });

// The ranges a language tells from a look at each line, without a scan of its tokens, paint every
// row as the ranges of the scan do: the text is opened and shown from rows far down at once.
namespace {

QImage Painted(TPaintEdit& e)
{
    TImageCanvas canvas(e.ClientWidth(), e.ClientHeight());
    e.PaintTo(canvas, TRect{0, 0, e.ClientWidth(), e.ClientHeight()});
    return canvas.Image();
}

template <class Syntax>
class TScannedOnly : public Syntax {
public:
    // Returning false declines to give a range from a look at the line, which leaves the token
    // scan to find it. The rest of the syntax is unchanged, so the two ways can be compared.
    bool LineEndRange(std::string_view, std::uintptr_t, std::uintptr_t&) const override { return false; }
};

template <class Syntax>
void ExpectPaintedAsScanned(const std::vector<std::string>& lines)
{
    std::string text;
    // Each round starts one line later, so each begins in the state left by the list's last line
    // but with a different first line. Eleven lines give 11 + 10 + 9, that is 30.
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = round; i < lines.size(); ++i)
            text += lines[i] + "\r\n";
    Syntax looked;
    TScannedOnly<Syntax> scanned;
    TPaintEdit edits[2];
    // Each attribute gets a foreground of its own, 0x30, 0x60 and so on, so that a line taken for
    // the wrong range shows as a difference in pixels.
    for (TTxFamilyHighlighter* h : {static_cast<TTxFamilyHighlighter*>(&looked), static_cast<TTxFamilyHighlighter*>(&scanned)})
        for (int i = 0; i < h->AttributeCount(); ++i)
            h->AttributeByIndex(i)->SetForeground(static_cast<TColor>(0x30 * (i + 1)));
    edits[0].SetHighlighter(&looked);
    edits[1].SetHighlighter(&scanned);
    for (TPaintEdit& e : edits) {
        ShowWithTestFont(e, 400, 200);
        e.Lines()->SetText(text);
    }
    // Goes from the bottom up: the first paint needs the ranges of all the lines above it at once,
    // none of which has been shown.
    for (int top = edits[0].LineCount() - 3; top >= 1; top -= 7) {
        SCOPED_TRACE(top);
        QImage images[2];
        for (int k = 0; k < 2; ++k) {
            edits[k].SetTopRow(top);
            images[k] = Painted(edits[k]);
        }
        ASSERT_TRUE(images[0] == images[1]);
    }
    for (TPaintEdit& e : edits)
        e.SetHighlighter(nullptr);
}

} // namespace

TEST(RangesUpFront, CppLinesPaintAsScanned)
{
    ExpectPaintedAsScanned<TTxCppSyntax>({
        "int a; /* opens", "still comment", "*/ int b; // done /*", "#define X 1 /* opens in a directive",
        "*/ #define Y", "  #include <sys/types.h>", "#define LONG \\", "  continued /*", "x = a / b; /*/ still */ y;",
        "char* s = \"/* not a comment\";", "c = '/'; /* c", "*/", "asm { mov ax, 1 /*", "}", "plasma = 1; /* x */ #no",
        "  # define Z // comment /*", "#error /* a */ b", "\xe4/* high", "/* two */ /* three", "*/ / 2",
        "x = \"s\\", "/* in a continued string", "#if a // b \\", "*/ y", "#x /* a", "*/ /* b */"});
}

TEST(RangesUpFront, GalaxyLinesPaintAsScanned)
{
    // The "@" comes alone, with text after it, behind a blank, at a line's end and doubled, next
    // to an empty line, so that both opening and closing are tried in near misses.
    ExpectPaintedAsScanned<TTxGalaxySyntax>({"@ message", "text ; in it", " @ not a close", "@", "FLEET a ; c",
                                             "@x", "plain @", "@", "", "@@", "SEND x"});
}

// A run of one token far longer than the parts a long line is scanned in is read on in place;
// a jump into it, and to what follows it, paints as a scan that copies the line part by part.
namespace {

// Passes on length, part and whole; whatever else the base class offers keeps the base's own
// behaviour and not that of the wrapped source. It holds a reference, so the wrapped source must
// outlive it.
class TPartsOnlySource final : public TTxLineSource {
public:
    explicit TPartsOnlySource(const TTxLineSource& source) : source_(source) {}
    std::size_t Length() const override { return source_.Length(); }
    std::string_view Part(std::size_t from, std::size_t count, std::string& scratch) const override
    {
        return source_.Part(from, count, scratch);
    }
    std::string_view Whole() const override { return source_.Whole(); }

private:
    const TTxLineSource& source_;
};

template <class Syntax>
class TPartsOnly : public Syntax {
public:
    // Puts the wrapper between the syntax and the real source, so the inherited scan can only use
    // what the wrapper passes on.
    void ResumeLineFrom(const TTxLineSource& source, int lineIndex, const TTxScanState& state,
                        std::size_t need) override
    {
        // Lives until the next part, as the source it stands for does.
        parts_.emplace(source);
        Syntax::ResumeLineFrom(*parts_, lineIndex, state, need);
    }

private:
    // An optional, because a wrapper holding a reference can't be assigned: emplace destroys the
    // last one and builds the next in its place.
    std::optional<TPartsOnlySource> parts_;
};

template <class Syntax>
void ExpectRunPaintedAsInParts(const std::string& text)
{
    Syntax inPlace;
    TPartsOnly<Syntax> inParts;
    TPaintEdit edits[2];
    edits[0].SetHighlighter(&inPlace);
    edits[1].SetHighlighter(&inParts);
    for (TPaintEdit& e : edits) {
        ShowWithTestFont(e, 400, 200);
        e.Lines()->SetText(text);
    }
    const int length = static_cast<int>(text.size());
    // The end comes first, so the first look has to cross the whole run; the others jump back into
    // it or to what follows it. The fixed distances need a text longer than 70000 characters.
    for (const int at : {length, length - 40, length / 2, 70000, length - 3000}) {
        SCOPED_TRACE(at);
        QImage images[2];
        for (int k = 0; k < 2; ++k) {
            edits[k].SetCaretPosition(BufferCoord(at, 1));
            edits[k].SetFirstColumn(std::max(1, at - 30));
            images[k] = Painted(edits[k]);
        }
        ASSERT_TRUE(images[0] == images[1]);
    }
    for (TPaintEdit& e : edits)
        e.SetHighlighter(nullptr);
}

} // namespace

TEST(LongRunInPlace, PaintsAsReadInParts)
{
    // Long runs of three sorts: a plain one with commands behind it, a string followed by code and
    // a comment, and a line comment that reaches to the end, where "if" and "return" must still
    // look like comment.
    ExpectRunPaintedAsInParts<TTxGalaxySyntax>("SEND " + std::string(5u << 20, 'a') + " FLEET x ; " +
                                               std::string(100000, 'c') + " FLEET x");
    ExpectRunPaintedAsInParts<TTxCppSyntax>("s = \"" + std::string(5u << 20, 'Q') + "\"; int x; /* " +
                                            std::string(3u << 20, 'z') + " */ y");
    ExpectRunPaintedAsInParts<TTxCppSyntax>("int x; // " + std::string(5u << 20, 'z') + " if (x) return;");
}
