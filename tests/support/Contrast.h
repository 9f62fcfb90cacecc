// How well text reads on its ground in a rendered picture.
#pragma once
#include "platform/Themes.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

struct TInk {
    QColor ground;   // the commonest colour of the rectangle
    QColor ink;      // the pixel that stands out most from it
    double contrast; // of the two; 1 when the rectangle holds one colour only
};

inline TInk InkOn(const QImage& image, const QRect& area)
{
    const QRect r = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    TInk result{QColor::fromRgb(ground), QColor::fromRgb(ground), 1.0};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = ContrastRatio(QColor::fromRgb(it.key()), result.ground);
        if (c > result.contrast) {
            result.contrast = c;
            result.ink = QColor::fromRgb(it.key());
        }
    }
    return result;
}
