/*
 * Checks how Qt key and mouse events turn into Windows-style virtual key codes and shift states,
 * and how a key with its modifiers is packed into a shortcut value and worded in German. Key
 * events are built by hand from a Qt key, modifiers and a scan code, so no keyboard or layout is
 * involved. Shortcuts are tested in both directions, since packing and text each have to survive
 * the way back.
 */
#include "platform/Keys.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {
// The native virtual key and native modifiers stay 0, so a mapping can draw only on the Qt key,
// the Qt modifiers and the scan code.
QKeyEvent Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 scanCode = 0)
{
    return QKeyEvent(QEvent::KeyPress, key, mods, scanCode, 0, 0);
}
const TShiftState kNone{};
const TShiftState kS{ssShift};
const TShiftState kCS{ssCtrl, ssShift};
} // namespace

TEST(KeysTest, QtKeysToVirtualKeys)
{
    const auto keypad = Qt::KeypadModifier;
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // On a German layout Shift changes the Qt key of a digit, so the scan code has to name it:
    // Key_Slash with code 16 is '7', yet with the keypad flag it is VK_DIVIDE. With scan code 0
    // the character alone decides, as '!' gives '1'. A key without a counterpart gives 0.
    struct { const char* name; int key; Qt::KeyboardModifiers mods; quint32 scan; uint16_t vk; TShiftState shift; } cases[] = {
        {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, 23, VK_TAB, kS},
        {"Backtab without modifier flag", Qt::Key_Backtab, Qt::NoModifier, 0, VK_TAB, kS},
        {"Return", Qt::Key_Return, Qt::NoModifier, 36, VK_RETURN, kNone},
        {"Enter", Qt::Key_Enter, keypad, 104, VK_RETURN, kNone},
        {"keypad 5", Qt::Key_5, keypad, 84, VK_NUMPAD0 + 5, kNone},
        {"keypad *", Qt::Key_Asterisk, keypad, 63, VK_MULTIPLY, kNone},
        {"keypad +", Qt::Key_Plus, keypad, 86, VK_ADD, kNone},
        {"keypad -", Qt::Key_Minus, keypad, 82, VK_SUBTRACT, kNone},
        {"keypad /", Qt::Key_Slash, keypad, 106, VK_DIVIDE, kNone},
        {"keypad decimal comma", Qt::Key_Comma, keypad, 91, VK_DECIMAL, kNone},
        {"keypad Home without Num Lock", Qt::Key_Home, keypad, 79, VK_HOME, kNone},
        {"German Ctrl+Shift+1", Qt::Key_Exclam, ctrlShift, 10, '1', kCS},
        {"German Ctrl+Shift+2", Qt::Key_QuoteDbl, ctrlShift, 11, '2', kCS},
        {"German Ctrl+Shift+3", Qt::Key_section, ctrlShift, 12, '3', kCS},
        {"German Ctrl+Shift+7", Qt::Key_Slash, ctrlShift, 16, '7', kCS},
        {"German Ctrl+Shift+0", Qt::Key_Equal, ctrlShift, 19, '0', kCS},
        {"no native code: !", Qt::Key_Exclam, ctrlShift, 0, '1', kCS},
        {"no native code: \"", Qt::Key_QuoteDbl, ctrlShift, 0, '2', kCS},
        {"no native code: )", Qt::Key_ParenRight, ctrlShift, 0, '9', kCS},
        {"no native code: =", Qt::Key_Equal, ctrlShift, 0, '0', kCS},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 38, 'A', TShiftState{ssCtrl}},
        {"Alt+F4", Qt::Key_F4, Qt::AltModifier, 70, VK_F1 + 3, TShiftState{ssAlt}},
        {"F24", Qt::Key_F24, Qt::NoModifier, 0, VK_F24, kNone},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 112, VK_PRIOR, kNone},
        // Qt reports the press of Shift itself with Shift held, from the state before the press.
        {"Shift alone", Qt::Key_Shift, Qt::NoModifier, 50, VK_SHIFT, kS},
        {"German Ü", Qt::Key_Udiaeresis, Qt::NoModifier, 34, VK_OEM_1, kNone},
        {"unknown", Qt::Key_Launch0, Qt::NoModifier, 0, 0, kNone},
    };
    for (const auto& c : cases) {
        QKeyEvent e = Press(c.key, c.mods, c.scan);
        EXPECT_EQ(VirtualKeyOf(e), c.vk) << c.name;
        EXPECT_EQ(ShiftStateOf(e), c.shift) << c.name;
    }
}

TEST(KeysTest, ShortCuts)
{
    TShortCut sc = ShortCut('A', kCS);
    EXPECT_EQ(sc, 'A' | scCtrl | scShift);
    uint16_t key;
    TShiftState shift;
    ShortCutToKey(sc, key, shift);
    EXPECT_EQ(key, 'A');
    EXPECT_EQ(shift, kCS);
    // A key code above 0xFF does not fit beside the modifier flags and gives 0, the value for no
    // shortcut, whose text is empty.
    EXPECT_EQ(ShortCut(0x100, kNone), 0);

    struct { TShortCut sc; const char* text; } cases[] = {
        {TShortCut('A' | scCtrl | scShift), "Strg+Umschalt+A"}, {TShortCut(VK_F1 + 11), "F12"},
        {TShortCut(VK_BACK | scAlt), "Alt+Rück"}, {TShortCut(VK_NUMPAD0 + 3), "Num 3"}, {0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortCutToText(c.sc), c.text);
        EXPECT_EQ(TextToShortCut(c.text), c.sc) << c.text;
    }
}

TEST(KeysTest, MouseShiftState)
{
    // The left button is reported as held, and ssDouble can come only from the event type, as no
    // modifier or button carries it.
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(1, 2), QPointF(1, 2), Qt::LeftButton,
                  Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(ShiftStateOf(e), (TShiftState{ssCtrl, ssLeft, ssDouble}));
}
