// Header and footer macros, lines, frames and mirrored positions.
#include "editor/TxEditPrintHeaderFooter.h"
#include "editor/TxEditPrintMargins.h"
#include "editor/TxEditPrinterInfo.h"
#include "tests/editor/PrintFixture.h"
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// The count of 12 comes before the page, 3, in the call. Only a complete, known name between
// dollar signs is replaced. A dollar that opens no macro stays and the search goes on behind it:
// "$$PAGENUM$" gives "$3", and the one in "5$" does not swallow the start of "$TITLE$". Text of
// blanks alone becomes empty.
TEST(TxEditPrintHeaderFooter, MacrosAreReplacedWhateverTheirCase)
{
    struct Case {
        const char* text;
        bool roman;
        const char* expected;
    } cases[] = {
        {"Seite $PAGENUM$ von $PAGECOUNT$", false, "Seite 3 von 12"},
        {"Seite $PAGENUM$ von $PAGECOUNT$", true, "Seite III von XII"},
        {"$pagenum$/$PageCount$", false, "3/12"},
        {"$OTHER$ bleibt", false, "$OTHER$ bleibt"},
        {"$$PAGENUM$", false, "$3"},
        {"Preis 5$ $TITLE$", false, "Preis 5$ Brief.txt"},
        {"$DATE$ $TIME$|$DATETIME$|$TIMEDATE$", false, "24.12.2026 18:05|24.12.2026 18:05|18:05 24.12.2026"},
        {"   ", false, ""},
        {"offen $PAGENUM", false, "offen $PAGENUM"},
    };
    for (const Case& c : cases) {
        THeaderFooterItem item;
        item.Text = c.text;
        EXPECT_EQ(item.GetText(12, 3, c.roman, "Brief.txt", "18:05", "24.12.2026"), c.expected) << c.text;
    }
}

TEST(TxEditPrintHeaderFooter, DateAndTimeComeFromTheClockInGermanForm)
{
    THeader header;
    // A fixed clock makes the result independent of the day. Day, month and hour below 10 get a
    // leading zero, and the 30 seconds are dropped.
    header.Clock = [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 4, 30)); };
    header.Add("$DATE$", nullptr, taLeftJustify, 1);
    TTxEditPrintMargins margins;
    TCanvas canvas(nullptr);
    header.Prepare(canvas, 1, &margins, "");
    EXPECT_EQ(header.DateText(), "07.03.2026");
    EXPECT_EQ(header.TimeText(), "09:04");
}

// The members build on each other in this order: info reads from printer, and the constructor
// computes the margins from info.
struct HeaderSetup {
    TFakePrinter printer;
    TTxEditPrinterInfo info{&printer};
    TTxEditPrintMargins margins;
    TRecordingCanvas canvas{1, 1};
    THeader header;

    HeaderSetup()
    {
        // 254 pixels per inch are 10 per mm, the same scale as the fake printer's page.
        header.SetPixelsPerInch(254);
        margins.ComputePage(canvas, 1, info, false, false, 1);
    }
    void Print(int page)
    {
        // Cleared first, so that the recorded operations are those of one page; the margins are
        // then computed for that page before the header draws. Print is given no margins, which is
        // why each test hands them to Prepare beforehand.
        canvas.Clear();
        margins.ComputePage(canvas, page, info, false, false, 1);
        header.Print(canvas, page);
    }
};

TEST(TxEditPrintHeaderFooter, WithoutItemsNothingIsDrawnNotEvenTheFrame)
{
    HeaderSetup s;
    s.header.SetFrameTypes({ftLine, ftBox, ftShaded});
    s.header.Prepare(s.canvas, 1, &s.margins, "");
    // -1 marks a header without items. It must also keep back the frame, although three kinds are
    // switched on.
    EXPECT_EQ(s.header.Height(), -1);
    s.Print(1);
    EXPECT_TRUE(s.canvas.Ops.empty());
}

TEST(TxEditPrintHeaderFooter, UsedLinesAreNumberedInOrder)
{
    HeaderSetup s;
    TFont f = PrintTestFont();
    s.header.Add("b", &f, taLeftJustify, 3);
    s.header.Add("a1", &f, taLeftJustify, 1);
    s.header.Add("a2", &f, taRightJustify, 1);
    s.header.Prepare(s.canvas, 1, &s.margins, "");
    ASSERT_EQ(s.header.Item(2).Text, "b");
    EXPECT_EQ(s.header.Item(2).LineNumber, 2);
    s.Print(1);
    const auto texts = s.canvas.OpsOf(TDrawOp::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].Y, texts[1].Y);
    EXPECT_GT(texts[2].Y, texts[0].Y);
    EXPECT_LE(texts[2].Y, s.margins.HeaderEdge());
    EXPECT_EQ(texts[0].X, s.margins.LeftHFTextPos());
    EXPECT_GT(texts[1].X, texts[0].X);
    // The frame's line lies on the header's lower edge.
    const auto lines = s.canvas.OpsOf(TDrawOp::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Rect.Top, s.margins.HeaderEdge());
}

// Mirroring is switched on for the header alone. A left-justified item therefore stays left on
// page 1 and ends at the right text position on page 2.
TEST(TxEditPrintHeaderFooter, MirroredPositionSwapsSidesOnEvenPages)
{
    HeaderSetup s;
    TFont f = PrintTestFont();
    s.header.Add("$PAGENUM$", &f, taLeftJustify, 1);
    s.header.SetMirrorPosition(true);
    s.header.Prepare(s.canvas, 2, &s.margins, "");
    s.Print(1);
    EXPECT_EQ(s.canvas.OpsOf(TDrawOp::Text).at(0).X, s.margins.LeftHFTextPos());
    s.Print(2);
    const TDrawOp op = s.canvas.OpsOf(TDrawOp::Text).at(0);
    EXPECT_EQ(op.String.toStdString(), "2");
    // The width has to be measured in the font the header printed with, so the item's font is
    // brought to 254 pixels per inch first.
    s.canvas.SetFont(FontAtResolution(f, 254));
    EXPECT_EQ(op.X + s.canvas.TextWidth(op.String), s.margins.RightHFTextPos());
}

} // namespace
