// Key translation: one table from Qt keys to virtual-key codes, and shortcut texts.
#include "platform/Keys.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstring>

namespace {
// Turns Qt key and mouse events into virtual-key codes and shift states, and converts shortcuts
// between a packed 16-bit value, its parts and German text. A key event runs through a chain of
// lookups, from the keypad and the digit row down to the table of special keys; a helper that
// answers 0 passes the key on to the next, so the order of the steps decides ambiguous characters.
// Both text directions rest on KeyText, so a name changed there changes what is written and what
// is accepted. The tables are constant and nothing is kept between calls.
struct KeyMap {
    int qt;
    uint16_t vk;
};

// Keys whose code does not follow from the character they type.
const KeyMap kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU}, {Qt::Key_Pause, VK_PAUSE}, {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT}, {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN}, {Qt::Key_Super_L, VK_LWIN}, {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS}, {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Equal, VK_OEM_PLUS}, {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_Less, VK_OEM_102},
    {Qt::Key_NumberSign, VK_OEM_2}, {Qt::Key_Asterisk, VK_OEM_PLUS}, {Qt::Key_Udiaeresis, VK_OEM_1},
    {Qt::Key_Odiaeresis, VK_OEM_3}, {Qt::Key_Adiaeresis, VK_OEM_7}, {Qt::Key_ssharp, VK_OEM_4},
};

// Keypad keys by the digit or operator they carry.
uint16_t KeypadKey(int key)
{
    // Qt numbers its digit keys consecutively, as the keypad codes are: Key_5 gives 0x60 + 5 =
    // 0x65.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(VK_NUMPAD0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Enter: return VK_RETURN;
    // Without Num Lock the keypad sends the navigation keys; they keep their codes.
    default: return 0;
    }
}

// X11 key codes of the digit row 1..9, 0: layout-independent, so Ctrl+Shift+digit on a German
// layout (where Shift+1 types '!') still gives the digit.
uint16_t DigitRowKey(quint32 scanCode)
{
    // Code 10 is the key of '1', so 16 gives '1' + 6 = '7'. The 0 key sits after the 9 and needs
    // its own case.
    if (scanCode >= 10 && scanCode <= 18)
        return static_cast<uint16_t>('1' + (scanCode - 10));
    if (scanCode == 19)
        return '0';
    return 0;
}

// Shifted characters of the US and German digit rows, for platforms without native codes.
uint16_t ShiftedDigit(int key)
{
    switch (key) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_QuoteDbl: case Qt::Key_At: return '2';
    case Qt::Key_section: case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_Ampersand: case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Slash: return '7';
    case Qt::Key_ParenLeft: return '8';
    case Qt::Key_ParenRight: return '9';
    case Qt::Key_Equal: return '0';
    default: return 0;
    }
}

struct KeyName {
    uint16_t vk;
    const char* name;
};
// KeyText searches this table first. Names must stay distinct, since TextToShortCut takes the
// lowest code whose name matches.
const KeyName kKeyNames[] = {
    {VK_BACK, "Rück"}, {VK_TAB, "Tab"}, {VK_RETURN, "Eingabe"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Leer"}, {VK_PRIOR, "Bild auf"}, {VK_NEXT, "Bild ab"}, {VK_END, "Ende"},
    {VK_HOME, "Pos1"}, {VK_LEFT, "Links"}, {VK_UP, "Oben"}, {VK_RIGHT, "Rechts"}, {VK_DOWN, "Unten"},
    {VK_INSERT, "Einfg"}, {VK_DELETE, "Entf"}, {VK_MULTIPLY, "Num *"}, {VK_ADD, "Num +"},
    {VK_SUBTRACT, "Num -"}, {VK_DECIMAL, "Num ,"}, {VK_DIVIDE, "Num /"},
};
} // namespace

TShortCut ShortCut(uint16_t key, TShiftState shift)
{
    // A code above 0xFF would run into the modifier flags, so it gives 0, no shortcut, instead of
    // a wrong combination.
    if (key & 0xFF00)
        return 0;
    // 'A' with Ctrl and Shift becomes 0x41 | 0x4000 | 0x2000 = 0x6041. Mouse members of the shift
    // state have no flag and are dropped.
    TShortCut sc = key;
    if (shift.Contains(ssShift)) sc |= scShift;
    if (shift.Contains(ssCtrl)) sc |= scCtrl;
    if (shift.Contains(ssAlt)) sc |= scAlt;
    return sc;
}

void ShortCutToKey(TShortCut sc, uint16_t& key, TShiftState& shift)
{
    key = sc & 0xFF;
    shift = {};
    if (sc & scShift) shift.Include(ssShift);
    if (sc & scCtrl) shift.Include(ssCtrl);
    if (sc & scAlt) shift.Include(ssAlt);
}

// Every code but 0 gets a text: one without a name is written as its number, such as "#186", which
// TextToShortCut can read back.
static std::string KeyText(uint16_t vk)
{
    for (const auto& k : kKeyNames)
        if (k.vk == vk)
            return k.name;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return std::string(1, static_cast<char>(vk));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return "Num " + std::to_string(vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F24)
        return "F" + std::to_string(vk - VK_F1 + 1);
    return vk ? "#" + std::to_string(vk) : std::string();
}

std::string ShortCutToText(TShortCut sc)
{
    // Modifiers without a key code give an empty text, not a dangling "Strg+".
    std::string name = KeyText(sc & 0xFF);
    if (name.empty())
        return std::string();
    std::string r;
    if (sc & scCtrl) r += "Strg+";
    if (sc & scShift) r += "Umschalt+";
    if (sc & scAlt) r += "Alt+";
    return r + name;
}

TShortCut TextToShortCut(const std::string& text)
{
    TShortCut mods = 0;
    std::string rest = text;
    // Prefixes are taken off the front in any order rather than by splitting at '+', because key
    // names may contain one: "Strg+Num +" leaves "Num +" and gives 0x406B. Each erase count is the
    // length of its prefix.
    for (;;) {
        if (rest.rfind("Strg+", 0) == 0) { mods |= scCtrl; rest.erase(0, 5); }
        else if (rest.rfind("Umschalt+", 0) == 0) { mods |= scShift; rest.erase(0, 9); }
        else if (rest.rfind("Alt+", 0) == 0) { mods |= scAlt; rest.erase(0, 4); }
        else break;
    }
    // Inverts KeyText by trying each code, so the comparison is exact, case included. Text with
    // modifiers alone, or with an unknown name, gives 0.
    for (uint16_t vk = 1; vk < 256; ++vk)
        if (!rest.empty() && KeyText(vk) == rest)
            return static_cast<TShortCut>(vk | mods);
    return 0;
}

uint16_t VirtualKeyOf(const QKeyEvent& e)
{
    int key = e.key();
    // This must come first: the keypad's digits and operators carry the same Qt keys as those of
    // the main block.
    if (e.modifiers() & Qt::KeypadModifier) {
        if (uint16_t vk = KeypadKey(key))
            return vk;
    }
    // Goes by position before the typed character is looked at; scan codes outside 10 to 19 fall
    // through.
    if (uint16_t vk = DigitRowKey(e.nativeScanCode()))
        return vk;
    // For digits and upper-case letters the Qt key, the ASCII character and the virtual-key code
    // are the same number.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<uint16_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<uint16_t>(VK_F1 + (key - Qt::Key_F1));
    // Must precede the table, which also holds some of these characters: '/' with Shift is the 7
    // key, without it VK_OEM_2.
    if (e.modifiers() & Qt::ShiftModifier)
        if (uint16_t vk = ShiftedDigit(key))
            return vk;
    for (const auto& k : kKeys)
        if (k.qt == key)
            return k.vk;
    return 0;
}

TShiftState ShiftStateOf(const QKeyEvent& e)
{
    TShiftState s;
    Qt::KeyboardModifiers m = e.modifiers();
    // Qt reports Shift+Tab as Key_Backtab, which VirtualKeyOf turns into plain VK_TAB; Shift is
    // added here so that the two together still tell it from Tab.
    if ((m & Qt::ShiftModifier) || e.key() == Qt::Key_Backtab) s.Include(ssShift);
    if (m & Qt::ControlModifier) s.Include(ssCtrl);
    if (m & Qt::AltModifier) s.Include(ssAlt);
    return s;
}

TShiftState ShiftStateOf(const QMouseEvent& e)
{
    TShiftState s;
    Qt::KeyboardModifiers m = e.modifiers();
    if (m & Qt::ShiftModifier) s.Include(ssShift);
    if (m & Qt::ControlModifier) s.Include(ssCtrl);
    if (m & Qt::AltModifier) s.Include(ssAlt);
    // On a release, buttons() no longer holds the button that went up; button() adds it, so press
    // and release both report it.
    Qt::MouseButtons b = e.buttons() | e.button();
    if (b & Qt::LeftButton) s.Include(ssLeft);
    if (b & Qt::RightButton) s.Include(ssRight);
    if (b & Qt::MiddleButton) s.Include(ssMiddle);
    if (e.type() == QEvent::MouseButtonDblClick) s.Include(ssDouble);
    return s;
}
