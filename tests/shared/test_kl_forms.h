// Scripted answers for the shared library's modal dialogs: a hook plays the user's part.
#pragma once
#include "shared/kl_forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Installs a modal hook for the lifetime of the object.
class ScriptedModal {
public:
    explicit ScriptedModal(TKvModalHook hook) { KvModalHook = std::move(hook); }
    ~ScriptedModal() { KvModalHook = nullptr; }
    ScriptedModal(const ScriptedModal&) = delete;
    ScriptedModal& operator=(const ScriptedModal&) = delete;
};

// Sends a key to the dialog's focused control (or the dialog); unhandled keys travel up.
inline void PressKey(QDialog& d, int key, const QString& text = {})
{
    QWidget* target = d.focusWidget() ? d.focusWidget() : &d;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

// Types the text into the dialog's focused control, one key press and release per character.
inline void TypeText(QDialog& d, const QString& text)
{
    for (QChar c : text) {
        QWidget* target = d.focusWidget() ? d.focusWidget() : &d;
        const int key = c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode()
                        : c == ' '                              ? int(Qt::Key_Space)
                                                                : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Shows the dialog, presses the key and returns what the dialog ended with (mrNone: still open).
inline int AnswerWithKey(QDialog& d, int key)
{
    d.show();
    PressKey(d, key);
    int r = d.isVisible() ? mrNone : d.result();
    d.hide();
    return r;
}
