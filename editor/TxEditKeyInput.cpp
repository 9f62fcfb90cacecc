// Keyboard input: a key becomes a command through the key map, a typed character ecChar, and
// an input-method result ecImeStr; the key events and the outside handler chains see them first.
#include "editor/TxEdit.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include <QCoreApplication>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <string_view>
#include <exception>

namespace {

// Keys a dialog answers with its default or cancel button unless the editor wants them.
bool IsDialogKey(uint16_t key) { return key == VK_RETURN || key == VK_ESCAPE || key == VK_EXECUTE || key == VK_CANCEL; }

// Alt and Ctrl make a key a command or a menu key, never typing; the X server reports AltGr as
// neither (its level-3 shift, or the group switch), so its characters are typed.
bool TypesText(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    return (mods & Qt::GroupSwitchModifier) || !(mods & (Qt::AltModifier | Qt::ControlModifier));
}

} // namespace

bool TCustomTxEdit::OfferDialogKey(QKeyEvent* event)
{
    QWidget* parent = parentWidget();
    if (isWindow() || !parent)
        return false;
    // Qt hands a key event up the parents until one accepts it; a dialog accepts Return and
    // Escape. Nobody accepting gives the key back to the editor.
    QKeyEvent offered(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                      event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                      static_cast<quint16>(event->count()));
    offered.accept();
    QCoreApplication::sendEvent(parent, &offered);
    return offered.isAccepted();
}

void TCustomTxEdit::keyPressEvent(QKeyEvent* event)
{
    WakeCaret();
    event->accept();
    uint16_t key = VirtualKeyOf(*event);
    if (!wantReturns_ && IsDialogKey(key) && OfferDialogKey(event))
        return;
    RunReportingFailures([&] {
        const TShiftState shift = ShiftStateOf(*event);
        if (key != 0) {
            if (OnKeyDown)
                OnKeyDown(this, key, shift);
            if (key != 0)
                kbdHandler_.ExecuteKeyDown(this, key, shift);
            const TTxEditorCommand command =
                key != 0 ? keyChord_.KeyToCommand(*keystrokes_, key, shift) : TTxEditorCommand{ecNone};
            if (command != ecNone) {
                // The key produced a command: its character is not typed as well.
                ProcessCommand(command);
                return;
            }
        }
        if (!TypesText(*event))
            return;
        for (char c : QStringToAnsi(event->text())) {
            if (OnKeyPress)
                OnKeyPress(this, c);
            if (c != 0)
                kbdHandler_.ExecuteKeyPress(this, c);
            if (c != 0)
                ProcessCommand(ecChar, c);
        }
    });
}

void TCustomTxEdit::keyReleaseEvent(QKeyEvent* event)
{
    RunReportingFailures([&] {
        uint16_t key = VirtualKeyOf(*event);
        if (key == 0)
            return;
        const TShiftState shift = ShiftStateOf(*event);
        if (OnKeyUp)
            OnKeyUp(this, key, shift);
        if (key != 0)
            kbdHandler_.ExecuteKeyUp(this, key, shift);
    });
    event->accept();
}
void TCustomTxEdit::inputMethodEvent(QInputMethodEvent* event)
{
    WakeCaret();
    RunReportingFailures([&] {
        // The composition shows at the caret until the input method commits or drops it.
        if (event->preeditString() != preedit_) {
            InvalidatePreedit();
            preedit_ = event->preeditString();
            InvalidatePreedit();
        }
        const std::string text = QStringToAnsi(event->commitString());
        if (!text.empty())
            ProcessCommand(ecImeStr, 0, text);
    });
    event->accept();
}

void TCustomTxEdit::InvalidatePreedit()
{
    if (preedit_.isEmpty())
        return;
    const QPoint at = ViewCoordToPixels(CaretViewPosition());
    viewport()->update(QRect(at.x(), at.y(), ClientWidth() - at.x(), lineHeight_));
}

void TCustomTxEdit::PaintPreedit(QPainter& painter)
{
    if (preedit_.isEmpty())
        return;
    QFont f = font_->ToQFont();
    f.setUnderline(true);
    const QPoint at = ViewCoordToPixels(CaretViewPosition());
    const QRect r(at, QSize(QFontMetrics(f).horizontalAdvance(preedit_), lineHeight_));
    painter.save();
    painter.fillRect(r, ToQColor(color_));
    painter.setFont(f);
    painter.setPen(ToQColor(font_->Color()));
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, preedit_);
    painter.restore();
}

QVariant TCustomTxEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const QPoint origin = viewport()->geometry().topLeft();
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: {
        // In the editor's coordinates, which the viewport sits in.
        const QPoint at = ViewCoordToPixels(CaretViewPosition()) + origin;
        return QRect(at, QSize(std::max(1, caretSize_.width()), lineHeight_));
    }
    case Qt::ImAnchorRectangle: {
        const QPoint at = ViewCoordToPixels(BufferToView(selectionAnchor_)) + origin;
        return QRect(at, QSize(1, lineHeight_));
    }
    case Qt::ImFont: return font_->ToQFont();
    case Qt::ImSurroundingText: return AnsiToQString(CaretLineText());
    case Qt::ImCursorPosition: {
        const std::string line = CaretLineText();
        const std::size_t n = std::min(line.size(), static_cast<std::size_t>(std::max(caretChar_ - 1, 0)));
        return static_cast<int>(AnsiToQString(std::string_view(line).substr(0, n)).size());
    }
    case Qt::ImAnchorPosition: {
        if (selectionAnchor_.LineNo != caretLine_)
            return inputMethodQuery(Qt::ImCursorPosition);
        const std::string line = CaretLineText();
        const std::size_t n =
            std::min(line.size(), static_cast<std::size_t>(std::max(selectionAnchor_.CharPos - 1, 0)));
        return static_cast<int>(AnsiToQString(std::string_view(line).substr(0, n)).size());
    }
    case Qt::ImCurrentSelection: return AnsiToQString(SelectedText());
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

bool TCustomTxEdit::focusNextPrevChild(bool next)
{
    if (wantTabs_)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}
