/*
 * Drives the shortcut field and the two tool dialogs with made-up key events and checks what
 * reaches the field or the TEditorTool. EditTool and EditProjectTool open their dialog themselves;
 * the ScopedModal handler plays the user, fills the TwEditTool fields and returns the dialog's
 * result. An accepted dialog writes its fields back to the tool, a cancelled one leaves the tool
 * as it was.
 */
#include "app/vy_class.h"
#include "app/project/vy_tool.h"
#include "shared/kl_forms.h"
#include "tests/app/ScopedModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// sendEvent delivers at once and does not take ownership, so the events may live on the stack and
// the widget has reacted by the time this returns.
void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST(ShortCutEditTest, KeysBecomeShortCutTexts)
{
    TShortCutEdit edit;
    edit.show();
    edit.setFocus();
    Press(&edit, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(edit.text().toStdString(), ShortCutToText(ShortCut(VK_F9, TShiftState{ssCtrl})));
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());
    EXPECT_EQ(edit.ShortCut(), ShortCut(VK_F9, TShiftState{ssCtrl}));
    QString before = edit.text();
    // Keys that must not count as shortcuts: plain or shifted characters, keypad digits, and
    // modifiers pressed alone. The field has to keep Ctrl+F9 through all of them. A function key
    // needs no modifier, as the F2 check below shows.
    struct Ignored {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
    } ignored[] = {
        {Qt::Key_A, Qt::NoModifier, "a"},
        {Qt::Key_A, Qt::ShiftModifier, "A"},
        {Qt::Key_5, Qt::NoModifier, "5"},
        {Qt::Key_5, Qt::KeypadModifier, "5"},
        {Qt::Key_Comma, Qt::NoModifier, ","},
        {Qt::Key_Control, Qt::ControlModifier, ""},
        {Qt::Key_Shift, Qt::ShiftModifier, ""},
    };
    for (const Ignored& i : ignored) {
        Press(&edit, i.key, i.mods, i.text);
        EXPECT_EQ(edit.text(), before) << i.key;
    }
    Press(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.ShortCut(), ShortCut('A', TShiftState{ssCtrl}));
    Press(&edit, Qt::Key_F2);
    EXPECT_EQ(edit.ShortCut(), ShortCut(VK_F2, TShiftState{}));
    Press(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "");
    // Backspace is not recorded as a key: it empties the field, and an empty field means shortcut
    // 0.
    EXPECT_EQ(edit.ShortCut(), 0);
}

TEST(EditToolDialogTest, EditsTheToolAndEscapeInTheShortCutFieldCancels)
{
    TEditorTool tool;
    tool.SetTitle("fpc");
    tool.SetExtensions(".pas");
    tool.CommandLines().SetText("fpc %f\r\n\r\nrun");
    tool.SetConsole(true);
    {
        // The inner block ends this handler's life before the second one is installed further
        // down.
        ScopedModal modal([](QDialog& d) {
            auto& w = dynamic_cast<TwEditTool&>(d);
            EXPECT_EQ(w.windowTitle(), "Externes Programm");
            // The empty middle line survives, and the CRLF of the tool's list appears as LF in the
            // edit field.
            EXPECT_EQ(w.edCommandLines->toPlainText(), "fpc %f\n\nrun");
            EXPECT_TRUE(w.cbConsole->isChecked());
            EXPECT_TRUE(w.edTitle->isEnabled());
            w.edTitle->setText("Free Pascal");
            w.edCommandLines->setPlainText("fpc -B %f");
            w.cbCaptureOutput->setChecked(true);
            w.cbCompiler->setChecked(true);
            Press(w.edShortCut, Qt::Key_F9, Qt::ShiftModifier);
            return mrOk;
        });
        ASSERT_TRUE(EditTool(tool));
    }
    EXPECT_EQ(tool.Title(), "Free Pascal");
    EXPECT_EQ(tool.CommandLines().ToVector(), (std::vector<std::string>{"fpc -B %f"}));
    EXPECT_TRUE(tool.CaptureOutput());
    EXPECT_TRUE(tool.Compiler());
    EXPECT_EQ(tool.ShortCut(), ShortCut(VK_F9, TShiftState{ssShift}));

    TEditorTool copy = tool;
    ScopedModal modal([](QDialog& d) {
        auto& w = dynamic_cast<TwEditTool&>(d);
        w.edTitle->setText("anders");
        // The dialog has to be visible first, otherwise the check that Escape hid it would hold
        // without the key doing anything.
        w.show();
        Press(w.edShortCut, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        // Passes on the result that Escape set, so EditTool sees a real cancel and the changed
        // title must not reach the tool.
        return w.result();
    });
    EXPECT_FALSE(EditTool(tool));
    EXPECT_EQ(tool.Title(), copy.Title());
}

TEST(EditToolDialogTest, ProjectToolKeepsTitleExtensionsAndShortCut)
{
    TEditorTool tool;
    tool.SetTitle("eigen");
    tool.SetExtensions(".c");
    tool.SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
    ScopedModal modal([](QDialog& d) {
        auto& w = dynamic_cast<TwEditTool&>(d);
        EXPECT_EQ(w.edTitle->text(), "Compiler oder Werkzeug des Projektes");
        // For a project tool the locked fields show a fixed title and F9 instead of the tool's own
        // "eigen" and Ctrl+K. Those texts must not be written back on OK, which the checks after
        // the dialog make sure of.
        EXPECT_EQ(w.edShortCut->text().toStdString(), ShortCutToText(VK_F9));
        for (QWidget* c : std::initializer_list<QWidget*>{w.edTitle, w.lbTitle, w.edExtensions, w.cbCompiler,
                                                          w.lbExtensionsHint, w.lbShortCut, w.edShortCut})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_TRUE(w.edCommandLines->isEnabled());
        w.edCommandLines->setPlainText("make");
        w.cbFireAndForget->setChecked(true);
        return mrOk;
    });
    ASSERT_TRUE(EditProjectTool(tool));
    EXPECT_EQ(tool.Title(), "eigen");
    EXPECT_EQ(tool.Extensions(), ".c");
    EXPECT_EQ(tool.ShortCut(), ShortCut('K', TShiftState{ssCtrl}));
    EXPECT_EQ(tool.CommandLines().First(), "make");
    EXPECT_TRUE(tool.FireAndForget());
}
