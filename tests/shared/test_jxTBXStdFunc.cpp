// Colour arithmetic and gradient steps of the page control's drawing routines.
#include "shared/jxTBXStdFunc.h"
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// Pins the colour helpers first by fixed tables and then through real drawing. LightenColor and
// DarkenColor work on each channel by itself, rounding to the nearest value: 0x80 is 128, times
// 1.2 gives 153.6, so 154 or 0x9A. GradientStepColor is tested alone before GradientFill, whose
// painted strips are read back from an image at their first and last places.
TEST(ColorHelpers, LightenAndDarken)
{
    struct Case { TColor in; int percent; bool lighten; TColor out; };
    const Case cases[] = {
        {0x00808080, 20, true, 0x009A9A9A},
        {0x00F0F0F0, 20, true, 0x00FFFFFF}, // capped at 255
        {0x00C0C0C0, 20, false, 0x00A0A0A0},
        {0x00102030, 0, true, 0x00102030},
        {0x000000FF, 20, false, 0x000000D5}, // channels stay apart: 255 / 1.2 = 212.5
        {0x00000000, 50, true, 0x00000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lighten ? LightenColor(c.in, c.percent) : DarkenColor(c.in, c.percent), c.out)
            << std::hex << c.in << " " << std::dec << c.percent;
    // clNone stands for no colour, so it must come back untouched and not be scaled channel by
    // channel.
    EXPECT_EQ(LightenColor(clNone, 20), clNone);
}

TEST(GradientFill, EndStepsAreExactlyTheEndColours)
{
    const TColor from = 0x00102030, to = 0x00F0E0D0;
    for (int steps : {2, 3, 7, 255, 360}) {
        EXPECT_EQ(GradientStepColor(from, to, 0, steps), from) << steps;
        EXPECT_EQ(GradientStepColor(from, to, steps - 1, steps), to) << steps;
    }
    // A single step has no span to divide by.
    EXPECT_EQ(GradientStepColor(from, to, 0, 1), from);
    // The middle of three steps is half way: 255 / 2 = 127.5, rounded up to 0x80.
    EXPECT_EQ(GradientStepColor(0x00000000, 0x00FFFFFF, 1, 3), 0x00808080);
}

TEST(GradientFill, StripsRunFromTheFirstToTheLastColour)
{
    struct Case { int style; QSize size; QPoint first, last; };
    const Case cases[] = {
        {gsHorizontal, {300, 300}, {0, 10}, {299, 10}},
        {gsVertical, {300, 300}, {10, 0}, {10, 299}},
        {gsVertical, {30, 20}, {10, 0}, {10, 19}}, // fewer lines than steps
        {gsRectangles, {300, 300}, {0, 0}, {150, 150}},
    };
    for (const Case& c : cases) {
        QImage img(c.size, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        // TColor keeps red in its low byte, so 0x000000FF starts the gradient in red and
        // 0x00FF0000 ends it in blue.
        GradientFill(&p, 0x000000FF, 0x00FF0000, c.style, img.rect());
        p.end();
        EXPECT_EQ(img.pixelColor(c.first), QColor(255, 0, 0)) << c.style;
        EXPECT_EQ(img.pixelColor(c.last), QColor(0, 0, 255)) << c.style;
    }
    // Rectangles shrink toward the centre, so the short side sets the limit: half of 10 is 5.
    EXPECT_EQ(GradientStepCount(gsRectangles, QRect(0, 0, 40, 10)), 5);
    EXPECT_EQ(GradientStepCount(gsCircular, QRect(0, 0, 40, 10)), 360);
}
