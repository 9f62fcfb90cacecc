// Every theme: disabled controls look different from enabled ones.
#include "platform/Themes.h"
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The text colour of a toolbar-style button as drawn: the pixel farthest from its ground.
QRgb Ink(bool enabled)
{
    QToolButton button;
    button.setText("Rückgängig");
    button.setToolButtonStyle(Qt::ToolButtonTextOnly);
    button.setAutoRaise(true);
    button.setEnabled(enabled);
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_RGB32);
    button.render(&image);
    const QRgb ground = image.pixel(1, 1);
    QRgb ink = ground;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Distance(image.pixel(x, y), ground) > Distance(ink, ground))
                ink = image.pixel(x, y);
    return ink;
}

TEST(Themes, DisabledControlsLookDisabledInEveryTheme)
{
    for (const std::string& name : ThemeNames()) {
        ASSERT_EQ(ApplyTheme(name), name);
        const QPalette pal = QApplication::palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            EXPECT_GT(Distance(pal.color(QPalette::Active, role).rgb(), pal.color(QPalette::Disabled, role).rgb()), 90)
                << name << " role " << role;
        EXPECT_GT(Distance(Ink(true), Ink(false)), 90) << name;
    }
    ApplyTheme("Default");
}

} // namespace
