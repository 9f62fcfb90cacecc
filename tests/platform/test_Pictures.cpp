// Pictures recoloured for their ground: a picture that shows stays as it is, one that does not
// moves towards white or black and keeps its hue; an inked picture keeps its shape.
#include "platform/Pictures.h"
#include "platform/Themes.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

constexpr int kSize = 16;

// A transparent square with a filled circle in colour.
QIcon Dot(const QColor& colour)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(2, 2, kSize - 4, kSize - 4);
    painter.end();
    return QIcon(pixmap);
}

QImage ImageOf(const QIcon& icon)
{
    return icon.pixmap(kSize, kSize).toImage().convertToFormat(QImage::Format_ARGB32);
}

QColor Centre(const QIcon& icon)
{
    return QColor::fromRgba(ImageOf(icon).pixel(kSize / 2, kSize / 2));
}

} // namespace

TEST(PictureShowingOn, APictureThatShowsStaysAsItIs)
{
    const QIcon dark = Dot(QColor(0x20, 0x40, 0xA0));
    const QIcon shown = PictureShowingOn(dark, Qt::white, kSize);
    EXPECT_EQ(shown.cacheKey(), dark.cacheKey());
}

TEST(PictureShowingOn, APictureLostOnItsGroundMovesAndKeepsItsHue)
{
    struct Case {
        const char* what;
        QColor colour, ground;
        bool lighter;
    };
    const Case cases[] = {
        {"dark blue on a dark ground", QColor(0x10, 0x20, 0x70), QColor(0x25, 0x25, 0x25), true},
        {"pale yellow on white", QColor(0xFF, 0xF0, 0xA0), Qt::white, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor before = Centre(Dot(c.colour));
        const QColor after = Centre(PictureShowingOn(Dot(c.colour), c.ground, kSize));
        EXPECT_GE(ContrastRatio(after, c.ground), 4.5);
        EXPECT_EQ(after.lightness() > before.lightness(), c.lighter);
        EXPECT_NEAR(after.hslHue(), before.hslHue(), 12);
        // The corners stay see-through.
        EXPECT_EQ(qAlpha(ImageOf(PictureShowingOn(Dot(c.colour), c.ground, kSize)).pixel(0, 0)), 0);
    }
}

TEST(InkedPicture, EveryPixelTakesTheInkAndTheShapeStays)
{
    const QIcon dot = Dot(QColor(0x20, 0x40, 0xA0));
    const QImage before = ImageOf(dot);
    const QImage after = ImageOf(InkedPicture(dot, QColor(0xE0, 0x10, 0x10)));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            ASSERT_EQ(qAlpha(after.pixel(x, y)), qAlpha(before.pixel(x, y))) << x << "," << y;
            if (qAlpha(after.pixel(x, y)) == 255) {
                ASSERT_EQ(after.pixel(x, y), qRgb(0xE0, 0x10, 0x10)) << x << "," << y;
            }
        }
}
