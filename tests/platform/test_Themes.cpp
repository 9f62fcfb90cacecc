// Every theme: disabled controls look different from enabled ones.
#include "platform/Themes.h"
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPalette>
#include <QToolButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The pixel of a picture farthest from its ground (the pixel at the top left), in a rectangle.
QRgb InkOf(const QImage& image, const QRect& r)
{
    const QRgb ground = image.pixel(r.topLeft());
    QRgb ink = ground;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Distance(image.pixel(x, y), ground) > Distance(ink, ground))
                ink = image.pixel(x, y);
    return ink;
}

// The text colour of a toolbar-style button as drawn.
QRgb ButtonInk(bool enabled)
{
    QToolButton button;
    button.setText("Rückgängig");
    button.setToolButtonStyle(Qt::ToolButtonTextOnly);
    button.setAutoRaise(true);
    button.setEnabled(enabled);
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_RGB32);
    button.render(&image);
    return InkOf(image, image.rect().adjusted(1, 1, -1, -1));
}

// The text colours of an enabled and a disabled menu item as drawn (the style may etch them).
std::pair<QRgb, QRgb> MenuInks()
{
    QMenu menu;
    QAction* on = menu.addAction("Öffnen von URL");
    QAction* off = menu.addAction("Öffnen von URL");
    off->setEnabled(false);
    menu.adjustSize();
    QImage image(menu.size(), QImage::Format_RGB32);
    menu.render(&image);
    return {InkOf(image, menu.actionGeometry(on).adjusted(2, 1, -2, -1)),
            InkOf(image, menu.actionGeometry(off).adjusted(2, 1, -2, -1))};
}

TEST(Themes, DisabledControlsLookDisabledInEveryTheme)
{
    for (const std::string& name : ThemeNames()) {
        ASSERT_EQ(ApplyTheme(name), name);
        const QPalette pal = QApplication::palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            EXPECT_GT(Distance(pal.color(QPalette::Active, role).rgb(), pal.color(QPalette::Disabled, role).rgb()), 90)
                << name << " role " << role;
        EXPECT_GT(Distance(ButtonInk(true), ButtonInk(false)), 90) << name;
        const auto [enabled, disabled] = MenuInks();
        EXPECT_GT(Distance(enabled, disabled), 90) << name << " menu";
    }
    ApplyTheme("Default");
}

} // namespace

namespace {

TEST(Themes, ReadableInkMovesOnlyTheLightnessAndOnlyAsFarAsNeeded)
{
    const struct {
        TColor ground, colour;
        bool kept;
    } rows[] = {
        {clWhite, clNavy, true},
        {clWhite, clWindowText, true},   // a system colour that reads stays one
        {0x252525, clWhite, true},
        {0x252525, clNavy, false},       // lighter blue
        {0x252525, clBlue, false},
        {0x252525, clMaroon, false},     // lighter red
        {clWhite, clLime, false},        // darker green
        {clWhite, 0x808080, false},      // darker grey
        {clSilver, 0x808080, false},
        {0x777777, 0x787878, false},     // on mid grey only colours near black read
    };
    for (const auto& r : rows) {
        const TColor ink = ReadableInk(r.ground, r.colour);
        const QColor bg = ToQColor(r.ground), before = ToQColor(r.colour), after = ToQColor(ink);
        SCOPED_TRACE(before.name().toStdString() + " on " + bg.name().toStdString() + " -> " + after.name().toStdString());
        if (r.kept) {
            EXPECT_EQ(ink, r.colour);
            continue;
        }
        const double best = std::max(ContrastRatio(Qt::black, bg), ContrastRatio(Qt::white, bg));
        EXPECT_GE(ContrastRatio(after, bg), std::min(4.5, best));
        if (best > 4.6) {
            EXPECT_LT(ContrastRatio(after, bg), 4.75) << "moved farther than it had to";
        }
        if (before.hslSaturation() > 0 && after.hslSaturation() > 0) {
            EXPECT_NEAR(after.hslHue(), before.hslHue(), 3);
        }
    }
}

} // namespace
