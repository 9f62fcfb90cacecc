// Editor tests: an editor shown at a known size with the bundled test font, so cell sizes are stable.
#pragma once
#include "editor/TxEdit.h"
#include "tests/support/RecordingCanvas.h"
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <algorithm>

inline TFont TestFont(int points = 10)
{
    TFont f;
    f.SetName(TestFontFamily().toStdString());
    f.SetSize(points);
    return f;
}

inline void ShowWithTestFont(TCustomTxEdit& edit, int width = 400, int height = 300)
{
    edit.SetFont(TestFont());
    edit.resize(width, height);
    edit.show();
}

// Shows the window and gives the widget the focus; false where the platform gives none.
inline bool ShowFocused(QWidget& window, QWidget& widget)
{
    window.show();
    QApplication::setActiveWindow(&window);
    widget.setFocus();
    QApplication::processEvents();
    return widget.hasFocus();
}

// The cell an editor must use for the test font at this size, straight from Qt's metrics:
// as wide as a bold "M" (bold text fits its columns), as high as the tallest style in use.
inline QSize ExpectedTestFontCell(int points, bool italicInUse = false)
{
    QFont f(TestFontFamily());
    f.setPixelSize((points * 96 + 36) / 72);
    f.setKerning(false);
    QFont bold = f;
    bold.setBold(true);
    auto height = [](const QFont& font) { return QFontMetrics(font).ascent() + QFontMetrics(font).descent(); };
    int h = height(f);
    if (italicInUse) {
        QFont italic = f;
        italic.setItalic(true);
        h = std::max(h, height(italic));
    }
    return QSize(QFontMetrics(bold).horizontalAdvance(QChar('M')), h);
}
