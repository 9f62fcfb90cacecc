// Keyboard input: a key becomes a command through the key map, a typed character ecChar, and
// an input-method result ecImeStr; the outside key handler chains see them first.
#include "editor/TxEdit.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <exception>

void TCustomTxEdit::keyPressEvent(QKeyEvent* event)
{
    RunReportingFailures([&] {
        uint16_t key = VirtualKeyOf(*event);
        const TShiftState shift = ShiftStateOf(*event);
        if (key != 0)
            kbdHandler_.ExecuteKeyDown(this, key, shift);
        const TTxEditorCommand command =
            key != 0 ? keyChord_.KeyToCommand(*keystrokes_, key, shift) : TTxEditorCommand{ecNone};
        if (command != ecNone) {
            ProcessCommand(command);
            return;
        }
        if (key == 0 && VirtualKeyOf(*event) != 0)
            return; // consumed by a handler
        const std::string text = QStringToAnsi(event->text());
        for (char c : text) {
            if (static_cast<unsigned char>(c) < 32 || c == 127)
                continue;
            kbdHandler_.ExecuteKeyPress(this, c);
            if (c != 0)
                ProcessCommand(ecChar, c);
        }
    });
    event->accept();
}

void TCustomTxEdit::keyReleaseEvent(QKeyEvent* event)
{
    RunReportingFailures([&] {
        uint16_t key = VirtualKeyOf(*event);
        if (key != 0)
            kbdHandler_.ExecuteKeyUp(this, key, ShiftStateOf(*event));
    });
    event->accept();
}

void TCustomTxEdit::inputMethodEvent(QInputMethodEvent* event)
{
    RunReportingFailures([&] {
        const std::string text = QStringToAnsi(event->commitString());
        if (!text.empty())
            ProcessCommand(ecImeStr, 0, text);
    });
    event->accept();
}

bool TCustomTxEdit::focusNextPrevChild(bool next)
{
    if (wantTabs_)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}
