// Every theme: disabled controls look different from enabled ones.
#include "platform/Themes.h"
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPalette>
#include <QToolButton>
#include <gtest/gtest.h>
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
