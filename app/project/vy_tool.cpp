// The tool editor and its shortcut field.
#include "app/project/vy_tool.h"

#include "app/vy_class.h"
#include "platform/CodePage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Keys that, alone or with Shift, type a character: they make no shortcut.
bool TypesCharacter(uint16_t key)
{
    // The ranges cover the digits, the letters, the numeric keypad digits and the codes 166 to
    // 245. Function keys lie outside them: VK_F9 is 120, between the keypad digits (96 to 105) and
    // 166, so F9 can be a shortcut without Ctrl or Alt.
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        || (key >= 166 && key <= 245);
}

// Holding Ctrl on the way to Ctrl+K arrives as a key press of its own; keyPressEvent uses this to
// skip it, so the field keeps its old text until the real key follows.
bool IsModifierKey(uint16_t key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || (key >= 0xA0 && key <= 0xA5);
}

QString ShortCutText(TShortCut sc) { return QString::fromStdString(ShortCutToText(sc)); }

} // namespace

TShortCutEdit::TShortCutEdit(QWidget* parent) : QLineEdit(parent)
{
    // Composed text from an input method would arrive through another event than keyPressEvent and
    // so get past the filter there.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

TShortCut TShortCutEdit::ShortCut() const
{
    // The text is the field's only storage, so the shortcut is parsed back from it. What
    // ShortCutToText writes must therefore stay readable for TextToShortCut.
    return text().isEmpty() ? 0 : TextToShortCut(text().toStdString());
}

void TShortCutEdit::SetShortCut(TShortCut value) { setText(ShortCutText(value)); }

// Each press replaces the whole text with the name of one shortcut. QLineEdit's own handler is
// never called, so no character is inserted and its editing keys have no effect here.
void TShortCutEdit::keyPressEvent(QKeyEvent* e)
{
    uint16_t key = VirtualKeyOf(*e);
    // The product is a set intersection: other flags in the state are dropped, so the comparisons
    // with the empty set and with Shift alone below are exact.
    TShiftState shift = ShiftStateOf(*e) * TShiftState{ssShift, ssAlt, ssCtrl};
    // Accepted before any early return, so that ignored keys do not travel on to the dialog
    // either. This is also why Escape has to close the dialog by hand below.
    e->accept();
    if (key == VK_ESCAPE) {
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->reject();
        return;
    }
    // Backspace empties the field with or without modifiers, which makes ShortCut() return 0. It
    // can therefore not be chosen as a shortcut itself.
    if (key == VK_BACK) {
        clear();
        return;
    }
    if (key == 0 || IsModifierKey(key))
        return;
    // Shift+A is dropped here, while Ctrl+A, Ctrl+Shift+A and Shift+F9 pass.
    if ((shift.Empty() || shift == TShiftState{ssShift}) && TypesCharacter(key))
        return;
    // The leading :: is needed because the member ShortCut() hides the global function that
    // combines key and modifiers.
    setText(ShortCutText(::ShortCut(key, shift)));
    setCursorPosition(text().size());
}

TwEditTool::TwEditTool(QWidget* owner) : TKelvraDialog(owner)
{
    setObjectName("wEditTool");
    setWindowTitle("Externes Programm");
    SetHeadline("Bearbeiten Sie die Einstellungen für das gewählte externe Programm:");
    auto* grid = new QGridLayout;
    ContentLayout()->addLayout(grid);
    // Counts the grid rows: it is raised where the second column is filled, so a label and its
    // field share a row.
    int row = 0;

    lbTitle = new QLabel("&Bezeichnung:", pnContent);
    edTitle = new QLineEdit(pnContent);
    edTitle->setObjectName("edTitle");
    lbTitle->setBuddy(edTitle);
    grid->addWidget(lbTitle, row, 0);
    grid->addWidget(edTitle, row++, 1);

    auto* lbCommands = new QLabel("Befehls&zeile(n):", pnContent);
    edCommandLines = new QPlainTextEdit(pnContent);
    edCommandLines->setObjectName("edCommandLines");
    // Each line is a command of its own; a wrapped long command would look like several.
    edCommandLines->setLineWrapMode(QPlainTextEdit::NoWrap);
    edCommandLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edCommandLines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edCommandLines->setMinimumSize(420, 90);
    lbCommands->setBuddy(edCommandLines);
    grid->addWidget(lbCommands, row, 0, Qt::AlignTop);
    grid->addWidget(edCommandLines, row++, 1);

    grid->addWidget(new QLabel("Makros:", pnContent), row, 0, Qt::AlignTop);
    txMacros = new QLabel(pnContent);
    txMacros->setObjectName("txMacros");
    txMacros->setText("%d: Laufwerksbuchstabe mit Doppelpunkt\n"
                      "%f: Kompletter Dateiname (%sf)\n"
                      "%p: Pfadangabe des Dateinamens (%sp)\n"
                      "%n: Dateiname ohne Pfad (%sn)\n"
                      "%b: Kompletter Dateiname ohne Erweiterung (%sb)\n"
                      "%m: Dateiname ohne Pfad und Erweiterung (%sm)\n"
                      "(%s?) beinhalten die korrespondierenden kurzen Dateinamen (8.3)");
    grid->addWidget(txMacros, row++, 1);

    grid->addWidget(new QLabel("Optionen:", pnContent), row, 0, Qt::AlignTop);
    auto* options = new QVBoxLayout;
    auto* compilerRow = new QHBoxLayout;
    cbCompiler = new QCheckBox("&Compiler für diese Erweiterungen:", pnContent);
    cbCompiler->setObjectName("cbCompiler");
    edExtensions = new QLineEdit(pnContent);
    edExtensions->setObjectName("edExtensions");
    lbExtensionsHint = new QLabel("(z.B. \".pas;.dpr\")", pnContent);
    compilerRow->addWidget(cbCompiler);
    compilerRow->addWidget(edExtensions, 1);
    compilerRow->addWidget(lbExtensionsHint);
    options->addLayout(compilerRow);
    cbCaptureOutput = new QCheckBox("&Ausgaben erfassen", pnContent);
    cbCaptureOutput->setObjectName("cbCaptureOutput");
    cbOutputInNewTab = new QCheckBox("Ausgaben auf eine neue Lasche &umleiten", pnContent);
    cbOutputInNewTab->setObjectName("cbOutputInNewTab");
    cbConsole = new QCheckBox("&Konsolenprogramm", pnContent);
    cbConsole->setObjectName("cbConsole");
    cbFireAndForget = new QCheckBox("Nicht auf das Ende des Programmes &warten", pnContent);
    cbFireAndForget->setObjectName("cbFireAndForget");
    for (QCheckBox* b : {cbCaptureOutput, cbOutputInNewTab, cbConsole, cbFireAndForget})
        options->addWidget(b);
    grid->addLayout(options, row++, 1);

    lbShortCut = new QLabel("Tastenkürzel:", pnContent);
    edShortCut = new TShortCutEdit(pnContent);
    edShortCut->setObjectName("edShortCut");
    lbShortCut->setBuddy(edShortCut);
    grid->addWidget(lbShortCut, row, 0);
    grid->addWidget(edShortCut, row++, 1);

    AddOkCancel();
    // Centred on the desktop.
    adjustSize();
    // Needs the size settled by adjustSize above; without a screen the position is left alone.
    if (QScreen* s = screen())
        move(KvCenteredPos(s->availableGeometry(), size()));
}

// Fills the controls from the tool, runs the dialog and writes back only after Ok, so a cancelled
// dialog leaves the tool untouched.
bool TwEditTool::Execute(TEditorTool& tool, bool forProject)
{
    // These controls show fixed texts and are disabled, and the matching tool values are neither
    // read here nor written below. Both forProject branches must keep covering the same four
    // values.
    if (forProject) {
        edTitle->setText("Compiler oder Werkzeug des Projektes");
        edShortCut->SetShortCut(kCompileShortCut);
        for (QWidget* w : std::initializer_list<QWidget*>{edTitle, lbTitle, edExtensions, cbCompiler,
                                                          lbExtensionsHint, lbShortCut, edShortCut})
            w->setEnabled(false);
    } else {
        edTitle->setText(AnsiToQString(tool.Title()));
        edExtensions->setText(AnsiToQString(tool.Extensions()));
        cbCompiler->setChecked(tool.Compiler());
        edShortCut->SetShortCut(tool.ShortCut());
    }
    QStringList lines;
    for (int i = 0; i < tool.CommandLines().Count(); ++i)
        lines << AnsiToQString(tool.CommandLines()[i]);
    edCommandLines->setPlainText(lines.join('\n'));
    cbCaptureOutput->setChecked(tool.CaptureOutput());
    cbOutputInNewTab->setChecked(tool.OutputInNewTab());
    cbConsole->setChecked(tool.Console());
    cbFireAndForget->setChecked(tool.FireAndForget());
    if (KvShowModal(*this) != mrOk)
        return false;
    if (!forProject) {
        tool.SetTitle(QStringToAnsi(edTitle->text()));
        tool.SetExtensions(QStringToAnsi(edExtensions->text()));
        tool.SetCompiler(cbCompiler->isChecked());
        tool.SetShortCut(edShortCut->ShortCut());
    }
    // The edited text replaces the whole list at once, so lines the user deleted disappear from
    // the tool as well.
    tool.CommandLines().SetText(QStringToAnsi(edCommandLines->toPlainText()));
    tool.SetCaptureOutput(cbCaptureOutput->isChecked());
    tool.SetOutputInNewTab(cbOutputInNewTab->isChecked());
    tool.SetConsole(cbConsole->isChecked());
    tool.SetFireAndForget(cbFireAndForget->isChecked());
    return true;
}

bool EditTool(TEditorTool& tool)
{
    TwEditTool dialog;
    return dialog.Execute(tool, false);
}

// The true makes Execute leave title, extensions, compiler flag and shortcut of the project's tool
// alone.
bool EditProjectTool(TEditorTool& tool)
{
    TwEditTool dialog;
    return dialog.Execute(tool, true);
}
