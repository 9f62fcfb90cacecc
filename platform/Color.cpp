// Resolving TColor values to screen colours.
#include "platform/Color.h"
#include <QApplication>
#include <QColor>
#include <QPalette>

namespace {
// $00BBGGRR defaults of the system colours, used where no palette entry fits.
const uint32_t kSysDefaults[25] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
    0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
    0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF};

// Packs red into the low byte and blue into the third, so red 255, green 128, blue 0 gives
// 0x0080FF; alpha is dropped.
uint32_t FromQ(const QColor& q) { return (uint32_t(q.blue()) << 16) | (uint32_t(q.green()) << 8) | uint32_t(q.red()); }

// Sets role only when it returns true; an index without a case leaves it unset and the caller
// takes the fixed default.
bool PaletteRole(int index, QPalette::ColorRole& role)
{
    switch (index) {
    case 5: role = QPalette::Base; return true;
    case 8: role = QPalette::Text; return true;
    case 13: role = QPalette::Highlight; return true;
    case 14: role = QPalette::HighlightedText; return true;
    case 15: role = QPalette::Button; return true;
    case 16: role = QPalette::Mid; return true;
    case 18: role = QPalette::ButtonText; return true;
    case 20: role = QPalette::Light; return true;
    case 21: role = QPalette::Shadow; return true;
    case 23: role = QPalette::ToolTipText; return true;
    case 24: role = QPalette::ToolTipBase; return true;
    default: return false;
    }
}

uint32_t Resolve(TColor c, uint32_t fallbackRgb, bool themed)
{
    // Must come before the final mask, which would turn clNone (0x1FFFFFFF) into white and
    // clDefault (0x20000000) into black.
    if (c == clNone || c == clDefault)
        return fallbackRgb;
    if (IsSystemColor(c)) {
        int index = static_cast<int>(static_cast<uint32_t>(c) & 0xFF);
        QPalette::ColorRole role;
        // The cast gives null when there is no application object or it is not a QApplication, so
        // the widget palette is not asked for then.
        if (themed && qobject_cast<QApplication*>(QCoreApplication::instance()) && PaletteRole(index, role))
            return FromQ(QApplication::palette().color(role));
        // The index can reach 255 but the table ends at 24; SysColor(30), for one, gives the
        // fallback.
        return index < 25 ? kSysDefaults[index] : fallbackRgb;
    }
    return static_cast<uint32_t>(c) & 0xFFFFFF;
}
} // namespace

uint32_t ColorToRGB(TColor c, uint32_t fallbackRgb) { return Resolve(c, fallbackRgb, true); }

uint32_t LightDesktopRGB(TColor c, uint32_t fallbackRgb) { return Resolve(c, fallbackRgb, false); }

// clNone and clDefault are not system colours by their top byte, so they pass through still
// recognisable as such.
TColor OnLightDesktop(TColor c) { return IsSystemColor(c) ? static_cast<TColor>(LightDesktopRGB(c)) : c; }

QColor ToQColor(TColor c)
{
    // clNone and clDefault come out as opaque white here, through the default fallback.
    uint32_t rgb = ColorToRGB(c);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

TColor FromQColor(const QColor& q) { return static_cast<TColor>(FromQ(q)); }
