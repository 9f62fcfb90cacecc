// Text drawer: shared variants, cell sizes, advance array, drawing state, and glyph placement.
#include "editor/TxTextDrawer.h"
#include "tests/support/RecordingCanvas.h"
#include <QFont>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Family and size are fixed here so that measurements do not depend on the desktop's default font.
TFont MakeFont(TFontStyles style = {}, int size = 10)
{
    TFont f;
    f.SetName(TestFontFamily().toStdString());
    f.SetSize(size);
    f.SetStyle(style);
    return f;
}

// Reads the index as a bit set: 1 is bold, 2 italic, 4 underline and 8 strike-out, so 0 to 15
// covers every combination.
TFontStyles StylesOf(int index) { return TFontStyles::FromBits(static_cast<uint64_t>(index)); }

bool IsInk(QRgb px) { return qGray(px) < 128; }

} // namespace

TEST(TxTextDrawer, LongRunLandsOnTheCellGridInEveryStyle)
{
    TFont font = MakeFont();
    // Bold is the base style that cells are measured in. The styles set later change the glyphs
    // drawn but must not change the cell width.
    TheTextDrawer drawer(TFontStyles{fsBold}, &font);
    const int cw = drawer.CharWidth();
    ASSERT_GT(cw, 0);
    std::string text;
    for (int i = 0; i < 1100; ++i)
        text.push_back(static_cast<char>('!' + i % 90));
    for (int style = 0; style < 16; ++style) {
        SCOPED_TRACE(style);
        TRecordingCanvas canvas(10, 10);
        drawer.SetStyle(StylesOf(style));
        drawer.BeginDrawing(&canvas);
        drawer.ExtTextOut(5, 3, ETO_OPAQUE, nullptr, text);
        drawer.EndDrawing();
        // The run must reach the canvas as a single call. Splitting it would give several origins,
        // each with its own chance of rounding.
        ASSERT_EQ(canvas.Ops.size(), 1u);
        const TDrawOp& op = canvas.Ops[0];
        EXPECT_EQ(op.X, 5);
        EXPECT_EQ(op.String.size(), 1100);
        ASSERT_EQ(op.Dx.size(), 1100u);
        // Every advance equals the base cell width, even in styles whose own glyphs would be wider
        // or narrower.
        EXPECT_EQ(op.Dx, std::vector<int>(1100, cw));
        EXPECT_EQ(op.Bold, (style & 1) != 0);
        EXPECT_EQ(op.Italic, (style & 2) != 0);
        EXPECT_EQ(op.Underline, (style & 4) != 0);
        EXPECT_EQ(op.StrikeOut, (style & 8) != 0);
    }
}

// Bars are centred in their cells; any drift of the advance shows in the far cells of a long run.
TEST(TxTextDrawer, LongRunPixelsStayInTheirCells)
{
    TFont font = MakeFont();
    TheTextDrawer drawer(TFontStyles{fsBold}, &font);
    const int cw = drawer.CharWidth();
    const int ch = drawer.CharHeight();
    // The length makes small errors visible: a drift of 0.01 pixel per cell adds up to about 11
    // pixels at the last one.
    const int n = 1100, x0 = 3;
    const std::string text(n, '|');
    for (int style : {0, 1, 2, 3, 4, 8, 15}) {
        SCOPED_TRACE(style);
        TImageCanvas canvas(x0 + n * cw + 10, ch + 4);
        drawer.SetStyle(StylesOf(style));
        drawer.SetForeColor(clBlack);
        drawer.SetBackColor(clWhite);
        drawer.BeginDrawing(&canvas);
        drawer.ExtTextOut(x0, 0, 0, nullptr, text);
        drawer.EndDrawing();
        const QImage& img = canvas.Image();
        QFont f = *drawer.CurrentFont();
        f.setUnderline(false);
        f.setStrikeOut(false);
        // Rows that only the bar itself inks (not the underline or strike-out).
        std::vector<int> rows;
        for (int y = 0; y < ch; ++y) {
            int inkInCell0 = 0;
            for (int x = x0; x < x0 + cw; ++x)
                inkInCell0 += IsInk(img.pixel(x, y));
            // An underline or strike-out fills the cell's full width and is left out by the upper
            // limit, while a bar covers part of it. With a cell of 8 pixels, rows with 1 to 5 ink
            // pixels are kept.
            if (inkInCell0 > 0 && inkInCell0 <= cw / 2 + 1)
                rows.push_back(y);
        }
        ASSERT_FALSE(rows.empty());
        for (int i = 0; i < n; ++i) {
            long sum = 0, count = 0;
            for (int y : rows)
                for (int x = x0 + i * cw; x < x0 + (i + 1) * cw; ++x)
                    if (IsInk(img.pixel(x, y))) {
                        // Positions are taken relative to the cell's left edge, so every cell can
                        // be held to the same expected centre.
                        sum += x - (x0 + i * cw);
                        ++count;
                    }
            ASSERT_GT(count, 0) << "cell " << i;
            double centre = double(sum) / double(count);
            // For a cell of 8 pixels the mean must lie between 1.5 and 6.5. That leaves room for
            // slanted and bold bars but not for one that has slipped to a neighbouring cell.
            ASSERT_NEAR(centre, cw / 2.0, cw / 4.0 + 0.5) << "cell " << i;
        }
        // Decorations run unbroken over the whole run.
        if (style & 4) {
            // Looks for at least one pixel row that is ink from the first cell to the last; a gap
            // at any cell border makes the row fail. The four extra rows allow for an underline
            // below the cell.
            bool found = false;
            for (int y = 0; y < ch + 4 && !found; ++y) {
                bool full = true;
                for (int x = x0; x < x0 + n * cw && full; ++x)
                    full = IsInk(img.pixel(x, y));
                found = full;
            }
            EXPECT_TRUE(found);
        }
    }
}

TEST(TxTextDrawer, CellSizeComesFromTheMetricBaseStyle)
{
    TFont font = MakeFont();
    TheTextDrawer drawer(TFontStyles{fsBold}, &font);
    // This canvas is only measured with, never drawn on, so one pixel is enough.
    TImageCanvas probe(1, 1);
    QFont bold = font.ToQFont();
    bold.setBold(true);
    probe.SetFont(bold);
    TABC abc;
    ASSERT_TRUE(probe.CharABCWidths(u'M', abc));
    // The full advance of a glyph is its left bearing, its body and its right bearing together;
    // bearings may be negative, so the body alone would not do.
    EXPECT_EQ(drawer.CharWidth(), abc.A + abc.B + abc.C);
    EXPECT_EQ(drawer.CharHeight(), probe.TextMetrics().Height);
    drawer.SetCharExtra(2);
    EXPECT_EQ(drawer.CharWidth(), abc.A + abc.B + abc.C + 2);
}

TEST(TxTextDrawer, DrawersWithTheSameFontShareVariantHandles)
{
    TFont font = MakeFont();
    // The manager is shared by the whole process and may already hold records, so the test
    // compares with the count before rather than with a fixed number.
    const int before = FontsInfoManager()->Count();
    TheTextDrawer a(TFontStyles{fsBold}, &font);
    TheTextDrawer b(TFontStyles{fsBold}, &font);
    EXPECT_EQ(FontsInfoManager()->Count(), before + 1);
    ASSERT_EQ(a.FontStock().FontsInfo(), b.FontStock().FontsInfo());
    TheSharedFontsInfo* info = a.FontStock().FontsInfo();
    // Each drawer holds one reference to the record and one lock on its font handles.
    EXPECT_EQ(info->RefCount, 2);
    EXPECT_EQ(info->LockCount, 2);
    a.SetStyle(TFontStyles{fsItalic, fsUnderline});
    TheFontHandle h = a.CurrentFont();
    b.SetStyle(TFontStyles{fsItalic, fsUnderline});
    EXPECT_EQ(b.CurrentFont(), h);
    // Handles are compared as pointers: both drawers must use the very object in the record's slot
    // for this style, not an equal copy.
    EXPECT_EQ(info->FontsData[StyleIndexOf(TFontStyles{fsItalic, fsUnderline})].Handle.get(), h);
}

TEST(TxTextDrawer, WeightIsPartOfTheFontKeyOtherStylesAreNot)
{
    TFont regular = MakeFont();
    // This stock stays alive throughout, so its record cannot be freed and its address reused,
    // which would make the pointer comparisons below meaningless.
    TheFontStock base(&regular);
    struct Case {
        TFontStyles style;
        bool shares;
    } cases[] = {
        {{fsItalic}, true}, {{fsUnderline}, true}, {{fsStrikeOut}, true},
        {{fsItalic, fsUnderline, fsStrikeOut}, true}, {{fsBold}, false}, {{fsBold, fsItalic}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.ToBits());
        TFont f = MakeFont(c.style);
        TheFontStock other(&f);
        EXPECT_EQ(other.FontsInfo() == base.FontsInfo(), c.shares);
    }
    TFont otherSize = MakeFont({}, 12);
    TheFontStock sized(&otherSize);
    EXPECT_NE(sized.FontsInfo(), base.FontsInfo());
}

TEST(TxTextDrawer, AdvanceArrayGrowsInStepsOf64)
{
    TFont font = MakeFont();
    TheTextDrawer drawer(TFontStyles{fsBold}, &font);
    TRecordingCanvas canvas(10, 10);
    drawer.BeginDrawing(&canvas);
    drawer.ExtTextOut(0, 0, 0, nullptr, std::string(10, 'a'));
    // The array is rounded up to a multiple of 64: 10 characters give 64, 64 still fit, and 65
    // lead to 128.
    EXPECT_EQ(drawer.AdvanceArray().size(), 64u);
    drawer.ExtTextOut(0, 0, 0, nullptr, std::string(64, 'a'));
    EXPECT_EQ(drawer.AdvanceArray().size(), 64u);
    drawer.ExtTextOut(0, 0, 0, nullptr, std::string(65, 'a'));
    EXPECT_EQ(drawer.AdvanceArray(), std::vector<int>(128, drawer.CharWidth()));
    drawer.EndDrawing();

    // The same base style keeps the array; a new cell size rebuilds it.
    drawer.SetBaseStyle(TFontStyles{fsBold});
    EXPECT_EQ(drawer.AdvanceArray().size(), 128u);
    drawer.SetBaseStyle({});
    // A changed base style empties the array at once; it is filled again by the next text output,
    // with the cell width valid then.
    EXPECT_TRUE(drawer.AdvanceArray().empty());
    drawer.SetCharExtra(3);
    drawer.BeginDrawing(&canvas);
    drawer.ExtTextOut(0, 0, 0, nullptr, "abc");
    drawer.EndDrawing();
    // The canvas receives just as many advances as there are characters, although the drawer's own
    // array is longer.
    EXPECT_EQ(canvas.Ops.back().Dx, std::vector<int>(3, drawer.CharWidth()));
}

TEST(TxTextDrawer, ColoursAndFontReachTheCanvasOnlyWhileDrawing)
{
    TFont font = MakeFont();
    TheTextDrawer drawer(TFontStyles{fsBold}, &font);
    EXPECT_EQ(drawer.ForeColor(), clWindowText);
    EXPECT_EQ(drawer.BackColor(), clWindow);
    TRecordingCanvas canvas(10, 10);
    // Green and yellow are given to the canvas beforehand so that leaving it untouched and
    // restoring it can both be told from setting the drawer's colours.
    canvas.SetTextColor(clGreen);
    canvas.SetBkColor(clYellow);
    drawer.SetForeColor(clRed);
    drawer.SetBackColor(clNavy);
    EXPECT_EQ(canvas.TextColor(), clGreen);
    EXPECT_EQ(canvas.BkColor(), clYellow);

    drawer.BeginDrawing(&canvas);
    EXPECT_EQ(canvas.TextColor(), clRed);
    EXPECT_EQ(canvas.BkColor(), clNavy);
    EXPECT_EQ(canvas.Font(), *drawer.CurrentFont());
    // During drawing, setters pass straight through to the canvas instead of waiting for the next
    // BeginDrawing.
    drawer.SetForeColor(clMaroon);
    drawer.SetStyle(TFontStyles{fsItalic});
    EXPECT_EQ(canvas.TextColor(), clMaroon);
    EXPECT_TRUE(canvas.Font().italic());
    drawer.BeginDrawing(&canvas); // nested on the same target only counts
    EXPECT_EQ(drawer.DrawingCount(), 2);
    // The inner call merely lowers the count from 2 to 1, so the target stays; the outer one
    // releases it and puts back the canvas's earlier colours.
    drawer.EndDrawing();
    EXPECT_EQ(drawer.Target(), &canvas);
    drawer.EndDrawing();
    EXPECT_EQ(drawer.Target(), nullptr);
    EXPECT_EQ(canvas.TextColor(), clGreen);
    EXPECT_EQ(canvas.BkColor(), clYellow);
    EXPECT_EQ(canvas.SavedStates(), 0);
}

TEST(TxTextDrawer, ContractsAndNilFonts)
{
    TFont font = MakeFont();
    EXPECT_THROW(TheTextDrawer(TFontStyles{}, nullptr), EheTextDrawerException);
    EXPECT_THROW(TheFontStock(nullptr), EheFontStockException);
    TheTextDrawer drawer(TFontStyles{fsBold}, &font);
    try {
        drawer.SetBaseFont(nullptr);
        FAIL();
    } catch (const EheTextDrawerException& e) {
        EXPECT_EQ(e.Message(), "SetBaseFont: 'Value' must be specified.");
    }
    EXPECT_THROW(drawer.EndDrawing(), EheTextDrawerException);
    EXPECT_THROW(drawer.BeginDrawing(nullptr), EheTextDrawerException);
    TRecordingCanvas one(10, 10), two(10, 10);
    drawer.BeginDrawing(&one);
    // The refused second target must not raise the count. If it did, the single EndDrawing below
    // would leave the first canvas as the target and the text after it would be recorded there.
    EXPECT_THROW(drawer.BeginDrawing(&two), EheTextDrawerException);
    drawer.EndDrawing();
    // Nothing is written without a target.
    drawer.ExtTextOut(0, 0, 0, nullptr, "abc");
    EXPECT_TRUE(one.Ops.empty());
}

// A stock that moves to another record must activate the new one and forget the old entry:
// otherwise the last other user's deactivation deletes handles still in use, and an entry of a
// freed record can be taken for the current one.
TEST(TxTextDrawer, SwitchingRecordsActivatesTheNewOneAndDropsTheOldEntry)
{
    TFont small = MakeFont({}, 8);
    TFont large = MakeFont({}, 20);
    TheFontStock mover(&small);
    // Held by pointer so that it can be destroyed in mid-test while the other stock goes on using
    // the shared record.
    auto other = std::make_unique<TheFontStock>(&large);
    TheSharedFontsInfo* largeInfo = other->FontsInfo();
    EXPECT_EQ(largeInfo->LockCount, 1);

    mover.SetBaseFont(&large); // the small record goes away with this
    ASSERT_EQ(mover.FontsInfo(), largeInfo);
    EXPECT_TRUE(mover.UsingFontHandles());
    EXPECT_EQ(largeInfo->RefCount, 2);
    EXPECT_EQ(largeInfo->LockCount, 2);
    ASSERT_NE(mover.FontHandle(), nullptr);
    EXPECT_EQ(mover.CharHeight(), other->CharHeight());

    other.reset();
    // The remaining lock belongs to the moved stock and is what keeps the handle alive for the
    // next check.
    EXPECT_EQ(largeInfo->LockCount, 1);
    ASSERT_NE(mover.FontHandle(), nullptr);
    // At 96 dots per inch, 20 points are 26.67 pixels, rounded to 27; the 8 points used below are
    // 10.67, rounded to 11.
    EXPECT_EQ(mover.FontHandle()->pixelSize(), 27);

    // Back to a fresh small record: the entry must be made and measured anew.
    mover.SetBaseFont(&small);
    ASSERT_NE(mover.FontHandle(), nullptr);
    EXPECT_EQ(mover.FontHandle()->pixelSize(), 11);
    EXPECT_LT(mover.CharHeight(), 20);
}

TEST(TxTextDrawer, BytesAreDecodedThroughTheChosenCodePage)
{
    TFont font = MakeFont();
    TheTextDrawer drawer(TFontStyles{fsBold}, &font);
    TRecordingCanvas canvas(10, 10);
    drawer.BeginDrawing(&canvas);
    // Byte 0x82 tells the two code pages apart: here it is a low quotation mark, after SetOem an
    // accented "e". The "ä" is 0xE4 in the first and 0x84 in the second.
    drawer.ExtTextOut(0, 0, 0, nullptr, "\x82\xE4");
    drawer.SetOem(true);
    drawer.ExtTextOut(0, 0, 0, nullptr, "\x82\x84");
    drawer.TextOut(0, 0, "\x81");
    drawer.EndDrawing();
    ASSERT_EQ(canvas.Ops.size(), 3u);
    EXPECT_EQ(canvas.Ops[0].String, QString::fromUtf8("\u201A\u00E4"));
    EXPECT_EQ(canvas.Ops[1].String, QString::fromUtf8("\u00E9\u00E4"));
    EXPECT_EQ(canvas.Ops[2].String, QString::fromUtf8("\u00FC"));
}
