// Pictures recoloured for their ground: a picture that shows stays as it is, one that does not
// moves towards white or black and keeps its hue; an inked picture keeps its shape. Pictures read
// late answer as if read at once.
#include "platform/Pictures.h"
#include "platform/Themes.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDir>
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

namespace {

bool SameImages(const QIcon& a, const QIcon& b, const QSize& size, QIcon::Mode mode = QIcon::Normal)
{
    return a.pixmap(size, 1.0, mode).toImage() == b.pixmap(size, 1.0, mode).toImage() &&
           a.actualSize(size, mode) == b.actualSize(size, mode);
}

} // namespace

// The set's files are read as their sizes are drawn (a file changed before shows as it is then),
// and every answer is the one an icon with all of them read gives, a file found twice at one size
// included (the later one wins).
TEST(NamedPicture, TheInstalledSetReadLateAnswersAsIfReadWhole)
{
    TempDir dir;
    const QString base = QString::fromStdString(dir.Path());
    const QString name = QStringLiteral("tx-test-made-up-picture");
    QStringList files;
    auto write = [&](int size, const char* context, QColor colour) {
        const QString folder = QString("%1/Tango/%2x%2/%3").arg(base).arg(size).arg(context);
        QDir().mkpath(folder);
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        files << folder + "/" + name + ".png";
        ASSERT_TRUE(image.save(files.back()));
    };
    write(16, "actions", Qt::red);
    write(16, "status", Qt::green); // the same size again, later in the search
    write(22, "actions", Qt::blue);
    write(32, "places", Qt::yellow);
    const QStringList oldPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(oldPaths + QStringList{base});
    const QIcon late = NamedPicture(name);
    { // changed before it is drawn: the picture shows what the file holds then
        QImage image(22, 22, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        ASSERT_TRUE(image.save(files[2]));
    }
    QIcon whole;
    for (const QString& f : files)
        whole.addFile(f);
    ASSERT_FALSE(late.isNull());
    EXPECT_EQ(late.availableSizes(), whole.availableSizes());
    for (int size : {8, 16, 20, 22, 24, 32, 48}) {
        EXPECT_TRUE(SameImages(late, whole, QSize(size, size))) << size;
        EXPECT_TRUE(SameImages(late, whole, QSize(size, size), QIcon::Disabled)) << size;
    }
    EXPECT_EQ(QColor(late.pixmap(16, 16).toImage().pixel(0, 0)), QColor(Qt::green));
    EXPECT_EQ(QColor(late.pixmap(22, 22).toImage().pixel(0, 0)), QColor(Qt::magenta));
    QIcon::setThemeSearchPaths(oldPaths);
    EXPECT_TRUE(NamedPicture(name).isNull()) << "the set is looked for again where the paths changed";
}

TEST(StylePicture, MadeLateItIsTheStylesPicture)
{
    for (QStyle::StandardPixmap which : {QStyle::SP_FileIcon, QStyle::SP_DirOpenIcon, QStyle::SP_TrashIcon,
                                         QStyle::SP_TitleBarCloseButton, QStyle::SP_ArrowUp}) {
        const QIcon late = StylePicture(which);
        const QIcon now = QApplication::style()->standardIcon(which);
        EXPECT_EQ(late.isNull(), now.isNull()) << which;
        EXPECT_EQ(late.availableSizes(), now.availableSizes()) << which;
        for (int size : {16, 24, 32})
            EXPECT_TRUE(SameImages(late, now, QSize(size, size))) << which << " " << size;
    }
}
