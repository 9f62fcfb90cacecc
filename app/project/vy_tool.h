// TwEditTool ("Externes Programm"): edits one external tool of the tools list, or the project's
// own compiler tool. The tool's texts are ANSI bytes; the controls show them through the code page.
#pragma once
#include "platform/Keys.h"
#include "shared/kl_forms.h"

#include <QLineEdit>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class TEditorTool;

// A field that turns key presses into a shortcut text; typed characters never reach it.
class TShortCutEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TShortCutEdit(QWidget* parent = nullptr);
    // 0 when the field is empty.
    TShortCut ShortCut() const;
    void SetShortCut(TShortCut value);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TwEditTool : public TKelvraDialog {
    Q_OBJECT
public:
    explicit TwEditTool(QWidget* owner = nullptr);

    // For the project the title, extensions, compiler flag and shortcut stay as they are and the
    // shortcut field shows the compile command's key. True on "Ok".
    bool Execute(TEditorTool& tool, bool forProject);

    QLabel* lbTitle = nullptr;
    QLineEdit* edTitle = nullptr;
    QPlainTextEdit* edCommandLines = nullptr;
    QLabel* txMacros = nullptr;
    QCheckBox* cbCompiler = nullptr;
    QLineEdit* edExtensions = nullptr;
    QLabel* lbExtensionsHint = nullptr;
    QCheckBox* cbCaptureOutput = nullptr;
    QCheckBox* cbOutputInNewTab = nullptr;
    QCheckBox* cbConsole = nullptr;
    QCheckBox* cbFireAndForget = nullptr;
    QLabel* lbShortCut = nullptr;
    TShortCutEdit* edShortCut = nullptr;
};

// The key of the main window's compile command ("&Compilieren").
inline constexpr TShortCut kCompileShortCut = VK_F9;

bool EditTool(TEditorTool& tool);
bool EditProjectTool(TEditorTool& tool);
