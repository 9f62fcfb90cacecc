// Gutter, bookmark, selection and glyph options; marks; built-in image strips; gradient fill.
#include "editor/TxEditMiscClasses.h"
#include "platform/Exception.h"
#include "tests/support/RecordingCanvas.h"
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Counts notifications. The handler captures the counter's address, so the counter has to stay in
// place while an object can still call it.
struct ChangeCounter {
    int count = 0;
    TNotifyEvent Handler() { return [this](TObject*) { ++count; }; }
};

// Gives a colour in the form QImage::pixel returns, with full alpha, so the two can be compared
// directly.
QRgb Rgb(TColor c) { return ToQColor(c).rgb(); }

} // namespace

TEST(TxGutter, SettersAdjustValuesAndFireOnlyOnChange)
{
    TTxGutter g;
    ChangeCounter changes;
    g.OnChange = changes.Handler();
    // The rows share one gutter and run in order, so each starts from what the row before left: 30
    // digits fire nothing because 20 was already limited to 12, and 2 gradient steps fire nothing
    // because 1 was raised to 2. Digits stay within 2 to 12, and negative offsets, widths and
    // start numbers become 0. Setting the same border style still fires, unlike setting the same
    // colour.
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<bool()> holds;
        int fires;
    } cases[] = {
        {"digits 1 -> 2", [&] { g.SetDigitCount(1); }, [&] { return g.DigitCount() == 2 && g.AutoSizeDigitCount() == 2; }, 1},
        {"digits 20 -> 12", [&] { g.SetDigitCount(20); }, [&] { return g.DigitCount() == 12; }, 1},
        {"digits 30 again", [&] { g.SetDigitCount(30); }, [&] { return g.DigitCount() == 12; }, 0},
        {"left offset", [&] { g.SetLeftOffset(-5); }, [&] { return g.LeftOffset() == 0; }, 1},
        {"right offset", [&] { g.SetRightOffset(-1); }, [&] { return g.RightOffset() == 0; }, 1},
        {"width", [&] { g.SetWidth(-3); }, [&] { return g.Width() == 0; }, 1},
        {"start 0", [&] { g.SetLineNumberStart(0); }, [&] { return g.ZeroStart() && g.LineNumberStart() == 0; }, 1},
        {"start 1", [&] { g.SetLineNumberStart(1); }, [&] { return !g.ZeroStart() && g.LineNumberStart() == 1; }, 1},
        {"start -4", [&] { g.SetLineNumberStart(-4); }, [&] { return g.ZeroStart() && g.LineNumberStart() == 0; }, 1},
        {"steps 1", [&] { g.SetGradientSteps(1); }, [&] { return g.GradientSteps() == 2; }, 1},
        {"steps 2", [&] { g.SetGradientSteps(2); }, [&] { return g.GradientSteps() == 2; }, 0},
        {"border same", [&] { g.SetBorderStyle(gbsMiddle); }, [&] { return g.BorderStyle() == gbsMiddle; }, 1},
        {"colour same", [&] { g.SetColor(clBtnFace); }, [&] { return true; }, 0},
        {"font colour", [&] { g.Font().SetColor(clRed); }, [&] { return g.Font().Color() == clRed; }, 1},
        {"font copy", [&] { TFont f; f.SetName("Arial"); g.SetFont(f); }, [&] { return g.Font().Name() == "Arial"; }, 1},
    };
    for (Case& c : cases) {
        // Zeroed for each row, so that fires is the exact number of notifications of that one
        // setter call.
        changes.count = 0;
        c.set();
        EXPECT_TRUE(c.holds()) << c.what;
        EXPECT_EQ(changes.count, c.fires) << c.what;
    }
}

// The setter and width tests build on these values: the "same" rows pass the default border style
// and colour, and the width sums use the offsets 16 and 2 and the plain width 30.
TEST(TxGutter, DefaultsAreThePublishedOnes)
{
    TTxGutter g;
    EXPECT_EQ(g.Font().Name(), "Courier New");
    EXPECT_EQ(g.Font().Size(), 8);
    EXPECT_TRUE(g.Font().Style().Empty());
    EXPECT_EQ(g.Color(), clBtnFace);
    EXPECT_EQ(g.BorderColor(), clWindow);
    EXPECT_EQ(g.Width(), 30);
    EXPECT_EQ(g.DigitCount(), 4);
    EXPECT_EQ(g.LeftOffset(), 16);
    EXPECT_EQ(g.RightOffset(), 2);
    EXPECT_TRUE(g.Visible());
    EXPECT_TRUE(g.UseFontStyle());
    EXPECT_EQ(g.BorderStyle(), gbsMiddle);
    EXPECT_EQ(g.LineNumberStart(), 1);
    EXPECT_EQ(g.GradientStartColor(), clWindow);
    EXPECT_EQ(g.GradientEndColor(), clBtnFace);
    EXPECT_EQ(g.GradientSteps(), 48);
}

TEST(TxGutter, FormatLineNumber)
{
    struct Case {
        int digits;
        bool zeros;
        int start;
        int line;
        const char* shown;
    } cases[] = {
        {4, true, 1, 7, "0007"},     {4, true, 1, 12345, "12345"}, {4, false, 1, 7, "   7"},
        {2, false, 1, 100, "100"},   {4, false, 0, 1, "   0"},      {4, true, 0, 10, "0009"},
        {4, false, 10, 1, "  10"},   {3, true, 10, 991, "1000"},
    };
    for (const Case& c : cases) {
        TTxGutter g;
        g.SetDigitCount(c.digits);
        g.SetLeadingZeros(c.zeros);
        g.SetLineNumberStart(c.start);
        EXPECT_EQ(g.FormatLineNumber(c.line), c.shown) << c.digits << " " << c.zeros << " " << c.start << " " << c.line;
    }
}

TEST(TxGutter, AutoSizeWidensToTheLastLineNumber)
{
    TTxGutter g;
    g.SetShowLineNumbers(true);
    g.SetAutoSize(true);
    g.SetDigitCount(2);
    ChangeCounter changes;
    g.OnChange = changes.Handler();
    g.UpdateAutoSizeDigits(1000);
    EXPECT_EQ(g.AutoSizeDigitCount(), 4);
    EXPECT_EQ(changes.count, 1);
    // The same line count needs the same digits, so a repeated update must stay silent.
    g.UpdateAutoSizeDigits(1000);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(g.FormatLineNumber(5), "   5");
    // 52 pixels: left offset 16, right offset 2, four digits of 8 pixels each, and 2 more. The
    // digits are the auto-sized 4, not the 2 that were set.
    EXPECT_EQ(g.RealGutterWidth(8), 16 + 2 + 8 * 4 + 2);

    g.SetLineNumberStart(0); // the last of 1000 lines shows 999
    // Changing the start number may itself notify, so the count restarts here to measure the
    // update alone. The digits also shrink again, from 4 to 3.
    changes.count = 0;
    g.UpdateAutoSizeDigits(1000);
    EXPECT_EQ(g.AutoSizeDigitCount(), 3);
    EXPECT_EQ(changes.count, 1);

    g.SetAutoSize(false);
    changes.count = 0;
    g.UpdateAutoSizeDigits(100000);
    // With auto size off the count is the set 2 again, and even 100000 lines do not widen it.
    EXPECT_EQ(g.AutoSizeDigitCount(), 2);
    EXPECT_EQ(changes.count, 0);

    g.SetShowLineNumbers(false);
    // Without line numbers the digits play no part and the fixed Width of 30 applies; a hidden
    // gutter takes no room at all.
    EXPECT_EQ(g.RealGutterWidth(8), 30);
    g.SetVisible(false);
    EXPECT_EQ(g.RealGutterWidth(8), 0);
}

TEST(TxGutter, AssignCopiesEverythingAndFiresOnce)
{
    TTxGutter src;
    src.SetShowLineNumbers(true);
    src.SetAutoSize(true);
    src.SetDigitCount(3);
    // This comes after SetDigitCount because that setter moves the auto-sized count as well, as
    // the first row of the setter table shows. 123456 lines need 6 digits.
    src.UpdateAutoSizeDigits(123456);
    src.SetGradient(true);
    src.SetGradientSteps(10);
    src.SetBorderStyle(gbsRight);
    src.SetLineNumberStart(5);
    src.Font().SetSize(12);
    TTxGutter dst;
    ChangeCounter changes;
    dst.OnChange = changes.Handler();
    dst.Assign(src);
    // Many properties differ, yet the listener hears of the copy once, after which it can redraw a
    // single time.
    EXPECT_EQ(changes.count, 1);
    // The computed count is copied too: dst never had an update of its own and would otherwise
    // format with another width than src.
    EXPECT_EQ(dst.AutoSizeDigitCount(), 6);
    EXPECT_EQ(dst.DigitCount(), 3);
    EXPECT_TRUE(dst.Gradient());
    EXPECT_EQ(dst.GradientSteps(), 10);
    EXPECT_EQ(dst.BorderStyle(), gbsRight);
    EXPECT_EQ(dst.LineNumberStart(), 5);
    EXPECT_EQ(dst.Font().Size(), 12);
    EXPECT_EQ(dst.FormatLineNumber(1), src.FormatLineNumber(1));
}

TEST(TxSelectedColorAndBookMarkOpt, DefaultsChangesAndAssign)
{
    TTxSelectedColor sel;
    ChangeCounter selChanges;
    sel.OnChange = selChanges.Handler();
    EXPECT_EQ(sel.Background(), clHighlight);
    EXPECT_EQ(sel.Foreground(), clHighlightText);
    sel.SetBackground(clHighlight);
    sel.SetForeground(clRed);
    // Only the foreground counts; the background was set to the value it already had.
    EXPECT_EQ(selChanges.count, 1);
    TTxSelectedColor other;
    other.SetBackground(clNavy);
    sel.Assign(other);
    EXPECT_EQ(sel.Background(), clNavy);
    // Assign takes both colours, so the red set above gives way to the other object's default.
    EXPECT_EQ(sel.Foreground(), clHighlightText);
    EXPECT_EQ(selChanges.count, 2);

    TTxBookMarkOpt opt;
    EXPECT_TRUE(opt.DrawBookmarksFirst());
    EXPECT_TRUE(opt.EnableKeys());
    EXPECT_TRUE(opt.GlyphsVisible());
    EXPECT_EQ(opt.LeftMargin(), 2);
    EXPECT_EQ(opt.Xoffset(), 12);
    ChangeCounter optChanges;
    opt.OnChange = optChanges.Handler();
    auto list = std::make_unique<TCustomImageList>(16, 16);
    opt.SetBookmarkImages(list.get());
    opt.SetBookmarkImages(list.get());
    opt.SetXoffset(12);
    opt.SetLeftMargin(4);
    // The first SetBookmarkImages and the new margin count. The repeated list and the offset of
    // 12, which is the default, do not.
    EXPECT_EQ(optChanges.count, 2);
    TTxBookMarkOpt copy;
    // The options refer to the list without owning it, and Assign copies that reference. The copy
    // therefore has to learn of the list's end by itself, which the last two checks prove.
    copy.Assign(opt);
    EXPECT_EQ(copy.BookmarkImages(), list.get());
    EXPECT_EQ(copy.LeftMargin(), 4);
    list.reset(); // a freed list leaves no dangling reference
    EXPECT_EQ(opt.BookmarkImages(), nullptr);
    EXPECT_EQ(copy.BookmarkImages(), nullptr);
}

TEST(TxEditMarkList, NotificationsAndOwnership)
{
    TTxEditMark fresh;
    EXPECT_EQ(fresh.Line(), 0);
    EXPECT_FALSE(fresh.Visible());
    EXPECT_EQ(fresh.BookmarkNumber(), -1);
    EXPECT_FALSE(fresh.IsBookmark());

    TTxEditMarkList list;
    ChangeCounter changes;
    list.OnChange = changes.Handler();
    std::vector<TTxEditMark*> marks;
    for (int i = 0; i < 4; ++i) {
        auto m = std::make_unique<TTxEditMark>();
        m->SetLine(i + 1);
        // Add takes over the mark, so these raw pointers serve for comparison only. Once a mark
        // has left the list, its pointer must not be followed.
        marks.push_back(m.get());
        EXPECT_EQ(list.Add(std::move(m)), i);
    }
    EXPECT_EQ(changes.count, 4);
    list.Delete(0);
    // Delete is silent where Remove notifies, so code that deletes by index cannot count on
    // OnChange.
    EXPECT_EQ(changes.count, 4);
    EXPECT_EQ(list.Items(0), marks[1]);
    // After the deletion the list holds marks 1, 2 and 3, so mark 2 is found at index 1. Remove
    // returns the index the mark had, or -1 without a notification for a mark that is not in the
    // list.
    EXPECT_EQ(list.Remove(marks[2]), 1);
    EXPECT_EQ(changes.count, 5);
    EXPECT_EQ(list.Remove(&fresh), -1);
    EXPECT_EQ(changes.count, 5);
    // Two marks are left, so index 2 is the first invalid one.
    EXPECT_THROW(list.Items(2), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
    list.ClearAll();
    EXPECT_EQ(list.Count(), 0);
    // One notification for the whole clearing, not one per mark.
    EXPECT_EQ(changes.count, 6);
}

TEST(TxEditMarkList, MarksForLineTakesTheFirst17InListOrder)
{
    TTxEditMarkList list;
    std::vector<TTxEditMark*> onFive;
    for (int i = 0; i < 25; ++i) {
        auto m = std::make_unique<TTxEditMark>();
        m->SetLine(i % 5 == 4 ? 3 : 5);
        if (m->Line() == 5)
            onFive.push_back(m.get());
        list.Add(std::move(m));
    }
    // An assertion that stops the test, since the loop below indexes onFive up to kMaxMarksPerLine
    // - 1.
    ASSERT_EQ(onFive.size(), 20u);
    TTxEditMarks found;
    // Filled with a non-null pointer, so that a slot MarksForLine failed to write would show.
    found.fill(&*onFive[0]);
    list.MarksForLine(5, found);
    for (int i = 0; i < kMaxMarksPerLine; ++i)
        EXPECT_EQ(found[i], onFive[i]);
    list.MarksForLine(3, found);
    EXPECT_NE(found[4], nullptr);
    EXPECT_EQ(found[5], nullptr);
    list.MarksForLine(9, found);
    EXPECT_EQ(found[0], nullptr);
}

TEST(TxInternalImage, SharedStripDrawsCellsFittedToTheLine)
{
    // Compared relative to this value, so entries held elsewhere in the process do not matter.
    const int before = TTxInternalImage::SharedEntries();
    {
        TTxInternalImage a(10, "TxEditInternalImages");
        // The name differs only in case and must find the strip already loaded, so both objects
        // use one shared entry.
        TTxInternalImage b(10, "txeditinternalimages");
        EXPECT_EQ(TTxInternalImage::SharedEntries(), before + 1);
        EXPECT_EQ(a.Width(), 11);
        EXPECT_EQ(a.Height(), 14);
        struct Case {
            int index, lineHeight;
            bool drawn;
            TRect source;
            int y;
        } cases[] = {
            {3, 14, true, {33, 0, 44, 14}, 20},  {9, 20, true, {99, 0, 110, 14}, 23},
            {0, 10, true, {0, 2, 11, 12}, 20},   {10, 14, false, {}, 0},
            {-1, 14, false, {}, 0},
        };
        for (const Case& c : cases) {
            TRecordingCanvas canvas(40, 40);
            a.Draw(canvas, c.index, 5, 20, c.lineHeight);
            ASSERT_EQ(canvas.Ops.size(), c.drawn ? 1u : 0u) << c.index;
            if (c.drawn) {
                EXPECT_EQ(canvas.Ops[0].Rect, c.source) << c.index;
                EXPECT_EQ(canvas.Ops[0].Y, c.y) << c.index;
                EXPECT_EQ(canvas.Ops[0].Transparent, clNone);
            }
        }
    }
    // Both users have left their scope, and the last one to go released the shared entry.
    EXPECT_EQ(TTxInternalImage::SharedEntries(), before);
    EXPECT_THROW(TTxInternalImage(1, "NoSuchBitmap"), Exception);
}

TEST(TxGlyph, InternalAndUserBitmapsWithTheirMaskColours)
{
    TTxGlyph none;
    EXPECT_EQ(none.GlyphWidth(), 0);
    TRecordingCanvas empty(10, 10);
    none.Draw(empty, 0, 0, 14);
    // A glyph without any bitmap has no width and records no drawing, so callers need no check of
    // their own.
    EXPECT_TRUE(empty.Ops.empty());

    TTxGlyph wrapped(clLime, "TxEditWrapped");
    EXPECT_EQ(wrapped.GlyphWidth(), 15);
    EXPECT_EQ(wrapped.InternalGlyph().height(), 14);
    TRecordingCanvas canvas(40, 40, clYellow);
    wrapped.Draw(canvas, 2, 4, 20);
    ASSERT_EQ(canvas.Ops.size(), 1u);
    // The bitmap is 14 high in a line of 20, so it is centred 3 pixels below the y of 4.
    EXPECT_EQ(canvas.Ops[0].Y, 7);
    EXPECT_EQ(canvas.Ops[0].Transparent, clLime);
    int lime = 0, yellow = 0;
    // Walks the 15 by 14 pixels the glyph covers. Masked pixels must let the yellow canvas
    // through, so no lime may be left and much yellow must be.
    for (int y = 7; y < 21; ++y)
        for (int x = 2; x < 17; ++x) {
            lime += canvas.Image().pixel(x, y) == Rgb(clLime);
            yellow += canvas.Image().pixel(x, y) == Rgb(clYellow);
        }
    EXPECT_EQ(lime, 0);
    EXPECT_GT(yellow, 100);

    ChangeCounter changes;
    wrapped.OnChange = changes.Handler();
    QImage user(6, 30, QImage::Format_RGB32);
    user.fill(Qt::red);
    wrapped.SetGlyph(user);
    wrapped.SetGlyph(user);
    wrapped.SetMaskColor(clRed);
    wrapped.SetVisible(true);
    // The first SetGlyph and the mask colour count. Setting an equal image or the visibility it
    // already has does not.
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(wrapped.GlyphWidth(), 6);
    canvas.Clear();
    wrapped.Draw(canvas, 0, 10, 20); // taller than the line: its middle band
    ASSERT_EQ(canvas.Ops.size(), 1u);
    EXPECT_EQ(canvas.Ops[0].Rect, (TRect{0, 5, 6, 25}));
    EXPECT_EQ(canvas.Ops[0].Y, 10);
    EXPECT_EQ(canvas.Ops[0].Transparent, clRed);

    TTxGlyph copy;
    copy.Assign(wrapped);
    EXPECT_EQ(copy.GlyphWidth(), 6);
    // A user bitmap takes precedence over the internal one but does not replace it. Both are
    // copied, each with its own mask colour.
    EXPECT_EQ(copy.InternalGlyph().width(), 15);
    EXPECT_EQ(copy.MaskColor(), clRed);
    EXPECT_EQ(copy.InternalMaskColor(), clLime);
}

TEST(TxGradientFill, BandsCoverTheRectangleFromStartToEndColour)
{
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        TRecordingCanvas canvas(60, 60);
        TRect r{5, 2, 35, 32}; // 30 pixels both ways
        GradientFill(canvas, clBlack, clWhite, horizontal, r, 48);
        std::vector<TDrawOp> fills = canvas.OpsOf(TDrawOp::FillRect);
        ASSERT_FALSE(fills.empty());
        // 30 pixels can hold at most 30 non-empty bands, so some of the 48 steps are skipped
        // instead of being drawn with no size.
        EXPECT_LT(fills.size(), 48u); // some bands have no pixels
        EXPECT_EQ(fills.front().BrushColor, clBlack);
        EXPECT_EQ(fills.back().BrushColor, clWhite);
        // Follows the end of the last band. Each band must start exactly there and the final value
        // must be the far side of the rectangle, which rules out gaps, overlaps and an uncovered
        // rest.
        int edge = horizontal ? r.Left : r.Top;
        for (const TDrawOp& f : fills) {
            EXPECT_EQ(horizontal ? f.Rect.Left : f.Rect.Top, edge);
            EXPECT_EQ(horizontal ? f.Rect.Top : f.Rect.Left, horizontal ? r.Top : r.Left);
            edge = horizontal ? f.Rect.Right : f.Rect.Bottom;
        }
        EXPECT_EQ(edge, horizontal ? r.Right : r.Bottom);
        // Right and Bottom are exclusive, so 34 and 31 are the last column and row inside, and
        // they must have the full end colour.
        EXPECT_EQ(canvas.Image().pixel(horizontal ? 34 : 20, horizontal ? 20 : 31), Rgb(clWhite));
    }
    // Channels move on their own, and the step count is limited to 2..256.
    TRecordingCanvas canvas(10, 10);
    // One step is raised to two, so each of the two pixels gets a band: the first has exactly the
    // start colour and the second exactly the end colour.
    GradientFill(canvas, 0x0000FF, 0xFF0000, true, TRect{0, 0, 2, 1}, 1);
    std::vector<TDrawOp> fills = canvas.OpsOf(TDrawOp::FillRect);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].BrushColor, 0x0000FF);
    EXPECT_EQ(fills[1].BrushColor, 0xFF0000);
}
