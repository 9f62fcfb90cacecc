// The editor's own key, focus and click events against the handler chains and the key map, and
// Return inside a dialog, all through Qt events.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <string>

namespace {

void Key(QWidget& w, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString& text = {})
{
    QKeyEvent e(type, key, mods, text);
    QApplication::sendEvent(&w, &e);
}

void Press(QWidget& w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    Key(w, QEvent::KeyPress, key, mods, text);
}

void Stroke(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    Key(*w, QEvent::KeyPress, key, mods, text);
    Key(*w, QEvent::KeyRelease, key, mods, text);
}

bool WaitUntilActive(QWidget& w)
{
    for (int i = 0; i < 100 && !w.isActiveWindow(); ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return w.isActiveWindow();
}

void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint p)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void MouseClick(QWidget* w, Qt::MouseButton button, QPoint p)
{
    Mouse(w, QEvent::MouseButtonPress, button, p);
    Mouse(w, QEvent::MouseButtonRelease, button, p);
}

struct KeyEvents : ::testing::Test {
    TTxEdit edit;
    std::string log;
    void SetUp() override
    {
        ShowWithTestFont(edit);
        edit.Lines()->SetText("abc");
        edit.OnProcessCommand = [this](TObject*, TTxEditorCommand& c, char& ch, const TTxCommandData&) {
            log += c == ecChar ? "cmd:char(" + std::string(1, ch) + ") " : "cmd:" + std::to_string(c) + " ";
        };
    }
};

TEST_F(KeyEvents, KeyDownRunsBeforeTheChainAndTheKeyMap)
{
    edit.OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        EXPECT_EQ(sender, &edit);
        log += "down:" + std::to_string(key) + (shift.Contains(ssShift) ? "+shift " : " ");
    };
    edit.RegisterKeyDownHandler({this, 1}, [this](TObject*, uint16_t& key, TShiftState) {
        log += "chain:" + std::to_string(key) + " ";
    });
    Press(edit, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(log, "down:35+shift chain:35 cmd:" + std::to_string(ecSelLineEnd) + " ");

    // The event consumes the key: neither the chain nor the key map see it.
    log.clear();
    edit.OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) { log += "down "; key = 0; };
    Press(edit, Qt::Key_End);
    EXPECT_EQ(log, "down ");

    // A handler may change the key: the key map translates the new one.
    log.clear();
    edit.OnKeyDown = [](TObject*, uint16_t& key, TShiftState) { if (key == VK_END) key = VK_HOME; };
    Press(edit, Qt::Key_End);
    EXPECT_EQ(log, "chain:36 cmd:" + std::to_string(ecLineStart) + " ");

    edit.UnregisterKeyDownHandler({this, 1});
    log.clear();
    Press(edit, Qt::Key_End);
    EXPECT_EQ(log, "cmd:" + std::to_string(ecLineStart) + " ");
}

TEST_F(KeyEvents, KeyPressSeesEveryCharacterBeforeTheChain)
{
    edit.OnKeyPress = [this](TObject*, char& c) {
        log += "press:" + std::to_string(static_cast<unsigned char>(c)) + " ";
        if (c == 'a')
            c = 'b'; // what an OEM tab does with its code page
        if (c == 'q')
            c = 0;
    };
    edit.KbdHandler().KeyPressHandlers().Add({this, 2}, [this](TObject*, char& c) {
        log += "chain:" + std::string(1, c) + " ";
    });
    Press(edit, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(log, "press:97 chain:b cmd:char(b) ");
    EXPECT_EQ(edit.LineText(1), "babc");

    log.clear();
    Press(edit, Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(log, "press:113 ");

    // Control characters reach the event and type nothing.
    log.clear();
    Press(edit, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(log, "press:27 chain:\x1b cmd:char(\x1b) ");
    EXPECT_EQ(edit.LineText(1), "babc");

    // A key that produced a command does not type its character as well.
    log.clear();
    Press(edit, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(log, "cmd:" + std::to_string(ecLineBreak) + " ");
}

// Alt and Ctrl with a key that the map does not bind type nothing, nor reach the key-press
// event; AltGr, as X reports it (no modifier, or the group switch), types its character.
TEST_F(KeyEvents, OnlyKeysWithoutAltOrCtrlType)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
        const char* line;
    } const cases[] = {
        {Qt::Key_Q, Qt::AltModifier, "q", "abc"},
        {Qt::Key_Y, Qt::AltModifier | Qt::ShiftModifier, "Y", "abc"},
        {Qt::Key_G, Qt::ControlModifier | Qt::AltModifier, "g", "abc"},
        {Qt::Key_Period, Qt::ControlModifier, ".", "abc"},
        {Qt::Key_At, Qt::NoModifier, "@", "@abc"},
        {Qt::Key_At, Qt::GroupSwitchModifier, "@", "@abc"},
        {Qt::Key_BraceLeft, Qt::GroupSwitchModifier | Qt::ShiftModifier, "{", "{abc"},
    };
    for (const Case& c : cases) {
        edit.Lines()->SetText("abc");
        edit.SetCaretPosition(TBufferCoord{1, 1});
        bool pressed = false;
        edit.OnKeyPress = [&](TObject*, char&) { pressed = true; };
        Press(edit, c.key, c.mods, QString::fromLatin1(c.text));
        EXPECT_EQ(edit.LineText(1), c.line) << c.text << " with " << c.mods.toInt();
        EXPECT_EQ(pressed, std::string(c.line) != "abc") << c.text << " with " << c.mods.toInt();
    }
}

TEST_F(KeyEvents, KeyUpRunsBeforeTheChain)
{
    edit.OnKeyUp = [this](TObject*, uint16_t& key, TShiftState) { log += "up:" + std::to_string(key) + " "; };
    edit.RegisterKeyUpHandler({this, 3}, [this](TObject*, uint16_t&, TShiftState) { log += "chain "; });
    Key(edit, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(log, "up:17 chain ");
    edit.OnKeyUp = [this](TObject*, uint16_t& key, TShiftState) { log += "eaten "; key = 0; };
    log.clear();
    Key(edit, QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(log, "eaten ");
}

// A window with the editor and a line edit, active so that focus and Tab behave as for a user.
struct FocusWindow : ::testing::Test {
    std::string log; // outlives the window, whose closing still reports focus changes
    QWidget window;
    TTxEdit* edit = new TTxEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        if (!WaitUntilActive(window))
            GTEST_SKIP() << "no active window on this platform";
        edit->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        if (!edit->hasFocus())
            GTEST_SKIP() << "no focus on this platform";
    }
};

TEST_F(FocusWindow, CtrlTabReachesKeyDownInsteadOfMovingTheFocus)
{
    uint16_t seen = 0;
    TShiftState seenShift;
    edit->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState shift) {
        if (key == VK_TAB) {
            seen = key;
            seenShift = shift;
            key = 0;
        }
    };
    Stroke(edit, Qt::Key_Tab, Qt::ControlModifier, "\t");
    EXPECT_EQ(seen, VK_TAB);
    EXPECT_TRUE(seenShift.Contains(ssCtrl));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->BufferText(), "");

    seen = 0;
    Stroke(edit, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(seen, VK_TAB);
    EXPECT_TRUE(seenShift.Contains(ssShift));
    EXPECT_TRUE(edit->hasFocus());

    // A plain Tab without WantTabs still moves on.
    Stroke(edit, Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(FocusWindow, EnterAndExitFollowTheFocusInsideTheWindow)
{
    edit->OnEnter = [this](TObject* s) { EXPECT_EQ(s, edit); log += "enter "; };
    edit->OnExit = [this](TObject* s) { EXPECT_EQ(s, edit); log += "exit "; };
    edit->OnProcessCommand = [this](TObject*, TTxEditorCommand& c, char&, const TTxCommandData&) {
        if (c == ecFocusGained || c == ecFocusLost)
            log += c == ecFocusGained ? "gained " : "lost ";
    };
    other->setFocus(Qt::TabFocusReason);
    edit->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(log, "exit lost enter gained ");

    // Another window becoming active and coming back is no move inside the window.
    log.clear();
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &in);
    EXPECT_EQ(log, "lost gained ");
}

TEST(EditClick, ALeftPressAndReleaseInsideIsAClick)
{
    TTxEdit edit;
    ShowWithTestFont(edit);
    edit.Lines()->SetText("one two\nthree");
    std::string log;
    edit.OnClick = [&](TObject* s) { EXPECT_EQ(s, &edit); log += "click "; };
    edit.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "up "; };
    QWidget* vp = edit.viewport();
    const QPoint p(60, 5);
    MouseClick(vp, Qt::LeftButton, p);
    EXPECT_EQ(log, "click up ");

    // Other buttons, releases outside and the second half of a double click are no click.
    log.clear();
    MouseClick(vp, Qt::RightButton, p);
    Mouse(vp, QEvent::MouseButtonPress, Qt::LeftButton, p);
    Mouse(vp, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(vp->width() + 20, 5));
    EXPECT_EQ(log, "up up ");
    log.clear();
    MouseClick(vp, Qt::LeftButton, p);
    Mouse(vp, QEvent::MouseButtonDblClick, Qt::LeftButton, p);
    Mouse(vp, QEvent::MouseButtonRelease, Qt::LeftButton, p);
    EXPECT_EQ(log, "click up up ");
}

// Return in a dialog: the default button fires unless the editor wants returns.
TEST(EditWantReturns, ReturnGoesToTheDialogsDefaultButtonOnlyWithoutWantReturns)
{
    for (const bool want : {true, false}) {
        SCOPED_TRACE(want ? "WantReturns" : "no WantReturns");
        QDialog dialog;
        auto* edit = new TTxEdit(&dialog);
        auto* ok = new QPushButton("Ok", &dialog);
        ok->setDefault(true);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(ok);
        int clicks = 0;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
        EXPECT_TRUE(edit->WantReturns()); // the default
        edit->SetWantReturns(want);
        edit->Lines()->SetText("ab");
        dialog.show();
        edit->setFocus();
        Stroke(edit, Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_EQ(clicks, want ? 0 : 1);
        EXPECT_EQ(edit->Lines()->Count(), want ? 2 : 1);
        Stroke(edit, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        EXPECT_EQ(dialog.isVisible(), want);
    }

    // Without a window that takes Return, the editor keeps it.
    TTxEdit alone;
    alone.SetWantReturns(false);
    alone.Lines()->SetText("ab");
    Press(alone, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(alone.Lines()->Count(), 2);
}

} // namespace
