// Named colour themes over the Fusion style.
#include "platform/Themes.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <array>
#include <cmath>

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

// Painting asks for every coloured token, so the channels' linear values are looked up.
const std::array<double, 256>& LinearChannels()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const double s = v / 255.0;
            t[static_cast<std::size_t>(v)] = s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

double Luminance(const QColor& c)
{
    const std::array<double, 256>& linear = LinearChannels();
    return 0.2126 * linear[static_cast<std::size_t>(c.red())] + 0.7152 * linear[static_cast<std::size_t>(c.green())] +
           0.0722 * linear[static_cast<std::size_t>(c.blue())];
}

constexpr double kReadable = 4.5;

QColor Mix(QRgb a, QRgb b)
{
    return QColor((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

// Marks and frames of controls (check boxes, radio buttons, the active tab's edge) need the
// contrast the guidelines ask of graphics, against the ground around them and inside them.
constexpr double kVisible = 3.0;

// from, or the nearest colour of its hue that stands out from every ground a control is drawn
// on: the window, the lists, and the buttons' and the page tabs' faces (a shade lighter).
QColor VisibleOn(const QPalette& pal, const QColor& from, double contrast = kVisible)
{
    TColor ink = FromQColor(from);
    for (const QColor& ground : {pal.color(QPalette::Window), pal.color(QPalette::Base), pal.color(QPalette::Button),
                                 pal.color(QPalette::Button).lighter(125)})
        ink = ReadableInk(FromQColor(ground), ink, contrast);
    return ToQColor(ink);
}

// Fusion outlines check boxes and radio buttons a little darker than the window, which is
// invisible on a dark ground and faint on the default grey; its page tabs differ by a few shades.
class TThemeStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
            return;
        const QPalette& pal = option->palette;
        const bool enabled = option->state & State_Enabled;
        // A round frame is smoothed into its ground, which takes away some of its contrast.
        const QColor frame = VisibleOn(pal, pal.color(QPalette::Window).darker(140),
                                       element == PE_IndicatorRadioButton ? kReadable : kVisible);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, element == PE_IndicatorRadioButton);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(enabled ? frame : Mix(frame.rgb(), pal.color(QPalette::Window).rgb()), 1));
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (element == PE_IndicatorCheckBox) {
            painter->drawRect(r);
        } else {
            painter->drawEllipse(r);
            if (option->state & State_On) {
                // The dot in the text's own colour, not a shade of it.
                const qreal inset = r.width() / 4 + 0.5;
                painter->setPen(Qt::NoPen);
                painter->setBrush(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
                painter->drawEllipse(r.adjusted(inset, inset, -inset, -inset));
            }
        }
        painter->restore();
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (element != CE_TabBarTabShape || !tab || !(tab->state & State_Selected))
            return;
        // An edge in the selection colour on the side away from the page.
        const QRect r = tab->rect;
        QRect edge;
        switch (tab->shape) {
        case QTabBar::RoundedSouth:
        case QTabBar::TriangularSouth: edge = QRect(r.left() + 1, r.bottom() - 2, r.width() - 2, 2); break;
        case QTabBar::RoundedWest:
        case QTabBar::TriangularWest: edge = QRect(r.left() + 1, r.top() + 1, 2, r.height() - 2); break;
        case QTabBar::RoundedEast:
        case QTabBar::TriangularEast: edge = QRect(r.right() - 2, r.top() + 1, 2, r.height() - 2); break;
        default: edge = QRect(r.left() + 1, r.top() + 1, r.width() - 2, 2); break;
        }
        painter->fillRect(edge, ActiveTabEdge(tab->palette));
    }
};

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
        QApplication::setStyle(new TThemeStyle(fusion));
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

QColor BandedRowColor(const QPalette& palette, int row)
{
    const QColor base = palette.color(QPalette::Base);
    if (row % 2)
        return base;
    const QColor text = palette.color(QPalette::Text);
    const auto step = [](int from, int to) { return from + (to - from) * 15 / 255; };
    return QColor(step(base.red(), text.red()), step(base.green(), text.green()), step(base.blue(), text.blue()));
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TColor ReadableOn(TColor background, TColor foreground)
{
    const QColor bg = ToQColor(background);
    if (ContrastRatio(ToQColor(foreground), bg) >= kReadable)
        return foreground;
    return FromQColor(FarthestFrom(bg));
}

QColor FarthestFrom(const QColor& ground)
{
    return ContrastRatio(Qt::white, ground) >= ContrastRatio(Qt::black, ground) ? QColor(Qt::white) : QColor(Qt::black);
}

QColor ActiveTabEdge(const QPalette& palette)
{
    return VisibleOn(palette, palette.color(QPalette::Highlight));
}

TColor ReadableInk(TColor background, TColor foreground, double contrast)
{
    const QColor bg = ToQColor(background);
    const QColor fg = ToQColor(foreground);
    if (ContrastRatio(fg, bg) >= contrast)
        return foreground;
    // Towards white or black, whichever stands out more from the ground; the hue and saturation
    // stay, so a blue string stays blue, only lighter or darker.
    const double target = FarthestFrom(bg) == QColor(Qt::white) ? 1.0 : 0.0;
    float h = 0, s = 0, l = 0;
    fg.getHslF(&h, &s, &l);
    h = std::max(h, 0.0f); // grey has no hue
    const auto at = [&](double t) { return QColor::fromHslF(h, s, static_cast<float>(l + t * (target - l))); };
    // Contrast grows with the step towards the target: the smallest step that reads.
    return FromQColor(at(LeastStep([&](double t) { return ContrastRatio(at(t), bg) >= contrast; })));
}
