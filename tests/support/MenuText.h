// What a menu entry or a button shows of its text: "&&" as "&", a single '&' as nothing, the
// character after it becoming a shortcut letter.
#pragma once
#include <QString>
#include <string>

// In UTF-8, so that a failing comparison prints readably.
struct TMenuTextShown {
    std::string text;
    std::string shortcuts; // the characters marked as shortcut letters, in order
};

inline TMenuTextShown MenuTextShown(const QString& text)
{
    QString shown, shortcuts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] != QLatin1Char('&'))
                shortcuts += text[i];
        }
        shown += text[i];
    }
    return {shown.toStdString(), shortcuts.toStdString()};
}
