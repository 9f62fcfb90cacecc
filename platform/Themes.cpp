// Named colour themes over the Fusion style.
#include "platform/Themes.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

struct TTheme {
    const char* name;
    QRgb window, base, text, button, highlight;
};

// The default uses the style's own palette; the others tint it.
const TTheme kThemes[] = {
    {"Default", 0, 0, 0, 0, 0},
    {"OfficeXP", 0xFFF7F6F3, 0xFFFFFFFF, 0xFF000000, 0xFFEEEDE5, 0xFFB6BDD2},
    {"Office2003", 0xFFD6E4F8, 0xFFFFFFFF, 0xFF000000, 0xFFC3DAF9, 0xFFFFD48D},
    {"Aluminum", 0xFFE0E0E0, 0xFFFFFFFF, 0xFF000000, 0xFFD0D0D0, 0xFF8098B8},
    {"Dark", 0xFF353535, 0xFF252525, 0xFFE8E8E8, 0xFF454545, 0xFF2A82DA},
};

std::string current = "Default";

QColor Mix(QRgb a, QRgb b)
{
    return QColor((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

} // namespace

std::vector<std::string> ThemeNames()
{
    std::vector<std::string> names;
    for (const TTheme& t : kThemes)
        names.emplace_back(t.name);
    return names;
}

std::string ApplyTheme(const std::string& name)
{
    const TTheme* theme = &kThemes[0];
    for (const TTheme& t : kThemes)
        if (name == t.name)
            theme = &t;
    if (QStyle* fusion = QStyleFactory::create("Fusion"))
        QApplication::setStyle(fusion);
    QPalette pal = QApplication::style()->standardPalette();
    if (theme != &kThemes[0]) {
        pal.setColor(QPalette::Window, QColor::fromRgba(theme->window));
        pal.setColor(QPalette::Base, QColor::fromRgba(theme->base));
        pal.setColor(QPalette::AlternateBase, QColor::fromRgba(theme->window));
        pal.setColor(QPalette::Text, QColor::fromRgba(theme->text));
        pal.setColor(QPalette::WindowText, QColor::fromRgba(theme->text));
        pal.setColor(QPalette::ButtonText, QColor::fromRgba(theme->text));
        pal.setColor(QPalette::Button, QColor::fromRgba(theme->button));
        pal.setColor(QPalette::Highlight, QColor::fromRgba(theme->highlight));
        // The colours above went to every group; disabled controls get text halfway to their
        // ground, so that they look disabled in every theme.
        pal.setColor(QPalette::Disabled, QPalette::WindowText, Mix(theme->text, theme->window));
        pal.setColor(QPalette::Disabled, QPalette::Text, Mix(theme->text, theme->base));
        pal.setColor(QPalette::Disabled, QPalette::ButtonText, Mix(theme->text, theme->button));
        pal.setColor(QPalette::Disabled, QPalette::Highlight, Mix(theme->highlight, theme->window));
        // Disabled menu texts are etched with the light colour; on a dark ground the style's white
        // would outshine the text itself.
        pal.setColor(QPalette::Disabled, QPalette::Light, QColor::fromRgba(theme->window));
    }
    QApplication::setPalette(pal);
    current = theme->name;
    return current;
}

std::string CurrentThemeName()
{
    return current;
}
