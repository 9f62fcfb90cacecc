// Scripted answers for the shared library's modal dialogs: a hook plays the user's part.
#pragma once
#include "shared/kl_forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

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

// Shows the dialog, presses the key and returns what the dialog ended with (mrNone: still open).
inline int AnswerWithKey(QDialog& d, int key)
{
    d.show();
    PressKey(d, key);
    int r = d.isVisible() ? mrNone : d.result();
    d.hide();
    return r;
}
