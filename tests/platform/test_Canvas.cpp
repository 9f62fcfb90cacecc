// Canvas: fills, lines, clipped and opaque text runs, transparent images, state stack.
#include "platform/Canvas.h"
#include "platform/Fonts.h"
#include "tests/support/RecordingCanvas.h"
#include <QFont>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The size is in pixels, not points, so text measures do not depend on the screen's resolution.
QFont TestFont(int px = 13)
{
    QFont f(TestFontFamily());
    f.setPixelSize(px);
    return f;
}

// QImage::pixel() returns a QRgb with its alpha byte, so expected colours take the same opaque
// form before they are compared.
QRgb Rgb(TColor c) { return ToQColor(c).rgb(); }

// The columns in [x0, x1) that hold a pixel other than the background.
int InkColumns(const QImage& img, int x0, int x1, QRgb background)
{
    int n = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = 0; y < img.height(); ++y)
            if (img.pixel(x, y) != background) {
                ++n;
                // One differing pixel settles the column, so a tall glyph stroke counts once.
                break;
            }
    return n;
}

} // namespace

TEST(Canvas, FillAndLinesCoverExactlyTheirPixels)
{
    TImageCanvas c(20, 20, clWhite);
    c.SetBrushColor(clRed);
    // Right and bottom are exclusive: {2, 3, 5, 6} covers x 2 to 4 and y 3 to 5, which makes (4,
    // 5) the last red pixel.
    c.FillRect(TRect{2, 3, 5, 6});
    // Later checks read drawing done after this line, so Image() must refer to the live picture,
    // not a copy.
    const QImage& img = c.Image();
    EXPECT_EQ(img.pixel(2, 3), Rgb(clRed));
    EXPECT_EQ(img.pixel(4, 5), Rgb(clRed));
    EXPECT_EQ(img.pixel(5, 5), Rgb(clWhite));
    EXPECT_EQ(img.pixel(4, 6), Rgb(clWhite));
    c.SetBrushClear(true);
    c.FillRect(TRect{0, 0, 20, 20});
    EXPECT_EQ(img.pixel(0, 0), Rgb(clWhite));

    c.SetPenColor(clBlue);
    c.MoveTo(10, 2);
    c.LineTo(10, 8); // the end point stays empty
    EXPECT_EQ(img.pixel(10, 2), Rgb(clBlue));
    EXPECT_EQ(img.pixel(10, 7), Rgb(clBlue));
    EXPECT_EQ(img.pixel(10, 8), Rgb(clWhite));
    EXPECT_EQ(img.pixel(11, 5), Rgb(clWhite));
}

TEST(Canvas, ExtTextOutFillsAndClipsToItsRectangle)
{
    TImageCanvas c(200, 20, clWhite);
    c.SetFont(TestFont());
    c.SetTextColor(clBlack);
    c.SetBkColor(clYellow);
    // One advance for each M: from x = 0 the run spans 80 pixels, past both edges of the
    // rectangle, so missing clipping would leave ink on either side.
    const int dx[] = {10, 10, 10, 10, 10, 10, 10, 10};
    TRect r{20, 0, 45, 20};
    c.ExtTextOut(0, 2, ETO_OPAQUE | ETO_CLIPPED, &r, "MMMMMMMM", dx);
    const QImage& img = c.Image();
    EXPECT_EQ(InkColumns(img, 0, 20, Rgb(clWhite)), 0);
    EXPECT_EQ(InkColumns(img, 45, 200, Rgb(clWhite)), 0);
    // The text starts at y = 2, so row 0 can only be yellow through the opaque fill.
    EXPECT_EQ(img.pixel(21, 0), Rgb(clYellow));
    EXPECT_GT(InkColumns(img, 20, 45, Rgb(clYellow)), 5);
}

TEST(Canvas, BackgroundModeDecidesWhetherTextCellsAreFilled)
{
    for (TBkMode mode : {bkOpaque, bkTransparent}) {
        TImageCanvas c(100, 20, clWhite);
        c.SetFont(TestFont());
        c.SetBkColor(clLime);
        c.SetBkMode(mode);
        // A space has no ink, so the pixel shows the cell's background alone.
        c.TextOut(0, 0, " ");
        EXPECT_EQ(c.Image().pixel(1, 1) == Rgb(clLime), mode == bkOpaque);
    }
}

TEST(Canvas, TextExtentAddsTheCharacterExtra)
{
    TImageCanvas c(1, 1);
    c.SetFont(TestFont());
    TSize plain = c.TextExtent("abcd");
    c.SetCharExtra(3);
    // Four characters with 3 extra pixels each add 12.
    EXPECT_EQ(c.TextExtent("abcd").cx, plain.cx + 12);
    EXPECT_EQ(c.TextExtent("abcd").cy, c.TextMetrics().Height);
    TABC abc;
    ASSERT_TRUE(c.CharABCWidths(u'M', abc));
    // A quarter of the width of "abcd" equals that of M only in a fixed-pitch font; the extra set
    // above must not enter the ABC widths.
    EXPECT_EQ(abc.A + abc.B + abc.C, plain.cx / 4);
}

TEST(Canvas, StateStackRestoresFontAndColours)
{
    TImageCanvas c(1, 1);
    c.SetTextColor(clRed);
    int saved = c.SaveState();
    c.SetTextColor(clBlue);
    c.SetFont(TestFont(20));
    c.SaveState();
    c.SetBkMode(bkTransparent);
    // Restoring the outer state also drops the one saved after it, hence the count of 0 below.
    c.RestoreState(saved);
    EXPECT_EQ(c.TextColor(), clRed);
    EXPECT_EQ(c.BkMode(), bkOpaque);
    EXPECT_NE(c.Font().pixelSize(), 20);
    EXPECT_EQ(c.SavedStates(), 0);
}

TEST(Canvas, ImagesLeaveOutTheirTransparentColourAndListsCheckTheIndex)
{
    QImage src(4, 2, QImage::Format_RGB32);
    src.fill(ToQColor(clLime));
    src.setPixel(1, 0, Rgb(clRed));
    TImageCanvas c(10, 10, clWhite);
    c.Draw(3, 3, src, TRect{0, 0, 4, 2}, clLime);
    EXPECT_EQ(c.Image().pixel(3, 3), Rgb(clWhite));
    EXPECT_EQ(c.Image().pixel(4, 3), Rgb(clRed));
    c.Draw(0, 6, src, TRect{0, 0, 4, 2});
    EXPECT_EQ(c.Image().pixel(0, 6), Rgb(clLime));

    TCustomImageList list(4, 2);
    EXPECT_EQ(list.Add(src), 0);
    TRecordingCanvas rc(10, 10);
    // The list holds only index 0, so 1 and -1 lie just outside either end and must draw nothing.
    list.Draw(rc, 0, 0, 1);
    list.Draw(rc, 0, 0, -1);
    EXPECT_TRUE(rc.Ops.empty());
    list.Draw(rc, 5, 6, 0);
    ASSERT_EQ(rc.Ops.size(), 1u);
    EXPECT_EQ(rc.Ops[0].X, 5);
    // The red source pixel (1, 0) lands at (5 + 1, 6 + 0).
    EXPECT_EQ(rc.Image().pixel(6, 6), Rgb(clRed));
}
