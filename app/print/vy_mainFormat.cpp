// The main window's commands that rearrange or convert the active editor's text: line sort, the
// Format menu, GUID insertion, selection modes, word wrap, the hex view and the highlighter combo.
#include "app/vy_class.h"
#include "app/dbase/vy_dbase.h"
#include "app/diff/vy_diff.h"
#include "app/window/vy_main.h"
#include "app/print/vy_sort.h"
#include "app/vy_syn.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterPas.h"
#include "shared/kl_msgbx.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QUuid>

// Connects the actions that change or convert the active tab's content to their handlers and
// carries those handlers out. A handler first asks for the active sheet or editor and does nothing
// when the kind it needs is not there; several also refuse the hex view. The editor, its line
// buffer or the sheet then does the work, and check marks or action states are brought up to date
// where they depend on it. The line end marks are set afresh when the Format menu opens, so
// SetLineEnding leaves them alone.
void TwTessivoMain::ConnectFormatCommands()
{
    acEditSortLines->SetOnExecute([this] { SortLinesCommand(); });
    acEditInsertGUID->SetOnExecute([this] { InsertGuidCommand(); });
    acFormatOem->SetOnExecute([this] { FormatOemCommand(); });
    acFormatDos->SetOnExecute([this] { SetLineEnding(lefCrLf); });
    acFormatUnix->SetOnExecute([this] { SetLineEnding(lefLf); });
    acFormatMac->SetOnExecute([this] { SetLineEnding(lefCr); });
    acFormatIndent->SetOnExecute([this] { EditorCommand(ecBlockIndent); });
    acFormatUndent->SetOnExecute([this] { EditorCommand(ecBlockUnindent); });
    const std::pair<TAction*, int> conversions[] = {
        {acFormatUppercase, ckUpperCase},   {acFormatLowercase, ckLowerCase},
        {acFormatConvertToOem, ckAnsiToOem}, {acFormatConvertToAnsi, ckOemToAnsi},
        {acFormatConvertToHTML, ckAnsiToHtml}, {acFormatConvertHTMLToAnsi, ckHtmlToAnsi}};
    // The init capture copies kind into the handler, which runs long after the loop and its array
    // are gone.
    for (const auto& [action, kind] : conversions)
        action->SetOnExecute([this, kind = kind] { ConvertCommand(kind); });
    acEditSelectionNormal->SetOnExecute([this] { SelectionModeCommand(smNormal); });
    acEditSelectionColumn->SetOnExecute([this] { SelectionModeCommand(smColumn); });
    SetSelectionChecks(true, false);
    acViewWordwrap->SetOnExecute([this] { WordWrapCommand(); });
    acViewHex->SetOnExecute([this] { HexViewCommand(); });
    // activated reports a choice by the user, not a setCurrentIndex from code, so showing another
    // tab's highlighter in the combo does not set it again.
    connect(cbHighlighters, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { RunReportingFailures([&] { HighlighterChosen(index); }); });
    // The menu is found by its exact text, ampersand included. Under another caption siFormat is
    // not set here, and the line end marks would not be refreshed on opening.
    for (QAction* item : mbMain->actions())
        if (item->menu() && item->text() == "&Format")
            siFormat = item->menu();
    if (siFormat)
        connect(siFormat, &QMenu::aboutToShow, this, [this] { RunReportingFailures([this] { FormatMenuPopup(); }); });
}

void TwTessivoMain::SortLinesCommand()
{
    TCustomTxEdit* edit = ActiveTxEdit();
    if (!edit || ActiveIsHex() || edit->ReadOnly())
        return;
    // The question comes before the options dialog, and anything but Yes, closing the box
    // included, leaves the text as it is.
    if (!edit->HasSelection() &&
        ShowMessageBox("Nichts markiert.",
                       "Sie haben keine Zeilen ausgewählt. Wollen Sie wirklich den gesamten Text sortieren?",
                       mkConfirmation, {bnYes, bnNo}) != mrYes)
        return;
    bool descending = false, matchCase = false, useColumns = false;
    int startCol = 1, endCol = 1;
    TwLineSort dialog(this);
    // The dialog fills the five options by reference, so the values above are what it starts with.
    if (dialog.Execute(descending, matchCase, useColumns, startCol, endCol))
        SortLines(*edit, descending, matchCase, useColumns, startCol, endCol);
}

void TwTessivoMain::InsertGuidCommand()
{
    const QUuid guid = QUuid::createUuid();
    TCustomTxEdit* edit = ActiveTxEdit();
    if (guid.isNull() || !edit || ActiveIsHex() || edit->ReadOnly())
        return;
    std::string text = guid.toString(QUuid::WithBraces).toUpper().toStdString();
    // In Pascal source the GUID takes the form an interface declaration expects, ['{...}'];
    // elsewhere it keeps just the braces.
    if (dynamic_cast<TTxPasSyntax*>(edit->Highlighter()))
        text = "['" + text + "']";
    edit->ReplaceSelectedText(text);
}

void TwTessivoMain::FormatOemCommand()
{
    TkvTabSheet* sheet = ActiveSheet();
    if (!sheet)
        return;
    bool oem = false;
    // Two unrelated kinds of sheet have the OEM switch, so both are tried. The state is read back
    // after the switch, and the check mark shows what the sheet really holds.
    if (auto* editorSheet = dynamic_cast<TkvEditorSheet*>(sheet)) {
        editorSheet->SetOem(!editorSheet->Oem());
        oem = editorSheet->Oem();
    } else if (auto* dbase = dynamic_cast<TdBaseTabSheet*>(sheet)) {
        dbase->SetOem(!dbase->Oem());
        oem = dbase->Oem();
    } else {
        return;
    }
    acFormatOem->setChecked(oem);
    UpdateActionStates();
}

namespace {

bool HasOwnLineEnds(const TTxEditStringList& lines)
{
    if (!lines.HasLineEnds())
        return false;
    // leFormat marks a line that follows the buffer's common format. One line with an end of its
    // own is enough: a CR LF buffer with a single LF line gives true.
    for (int i = 0; i < lines.Count(); ++i)
        if (lines.LineEnd(i) != leFormat)
            return true;
    return false;
}

} // namespace

// Only what the next save writes changes, yet that is a change the user asked for: the tab
// counts as modified, so closing it asks first, and no undo gives the saved state back.
void TwTessivoMain::SetLineEnding(TLineEndingFormat format)
{
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet)
        return;
    // A file of mixed ends reports the form of its first; choosing that one still evens out the rest.
    TTxEditStringList* lines = sheet->Editor()->Lines();
    // Without this return, choosing the form a uniform file already has would mark the tab as
    // modified for nothing.
    if (lines->LineEndingFormat() == format && !HasOwnLineEnds(*lines))
        return;
    lines->SetLineEndingFormat(format);
    sheet->Editor()->SetModified(true);
}

void TwTessivoMain::FormatMenuPopup()
{
    // Clearing comes before the sheet is asked for, so without an editor tab none of the three
    // stays checked.
    for (TAction* a : {acFormatDos, acFormatUnix, acFormatMac})
        a->setChecked(false);
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet)
        return;
    switch (sheet->Editor()->Lines()->LineEndingFormat()) {
    case lefCrLf: acFormatDos->setChecked(true); break;
    case lefLf: acFormatUnix->setChecked(true); break;
    case lefCr: acFormatMac->setChecked(true); break;
    }
}

void TwTessivoMain::ConvertCommand(int kind)
{
    if (TEditorTabSheet* sheet = ActiveEditorSheet())
        sheet->ConvertText(kind);
}

void TwTessivoMain::EditorCommand(TTxEditorCommand command)
{
    TCustomTxEdit* edit = ActiveTxEdit();
    if (edit && !ActiveIsHex())
        edit->ProcessCommand(command);
}

void TwTessivoMain::SelectionModeCommand(TTxSelectionMode mode)
{
    if (TCustomTxEdit* edit = ActiveTxEdit())
        edit->SetSelectionMode(mode);
    // The two marks are derived from the mode, so they exclude each other: smColumn gives false
    // and true.
    SetSelectionChecks(mode == smNormal, mode == smColumn);
}

void TwTessivoMain::WordWrapCommand()
{
    TCustomTxEdit* edit = ActiveTxEdit();
    if (!edit || ActiveIsHex())
        return;
    edit->SetWordWrap(!edit->WordWrap());
    UpdateActionStates();
}

void TwTessivoMain::HexViewCommand()
{
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet)
        return;
    sheet->SetHexMode(!sheet->HexMode());
    // The mark follows the mode the sheet reports after the switch, not the click.
    acViewHex->setChecked(sheet->HexMode());
    UpdateActionStates();
}

void TwTessivoMain::HighlighterChosen(int index)
{
    if (index < 0)
        return;
    bool ok = false;
    const int display = cbHighlighters->itemData(index).toInt(&ok);
    auto* edit = dynamic_cast<TKelvraTxEdit*>(ActiveTxEdit());
    // The item's number becomes an index into the highlighters, so it must lie from 0 to
    // kDisplayCount - 1; ok is false for an item that carries no number.
    if (!ok || display < 0 || display >= TdmEditModule::kDisplayCount || !edit || ActiveIsHex())
        return;
    edit->SetHighlighter(dmEditModule->Highlighters(display));
    // The combo took the keyboard focus when it was used; giving it back lets the user type on. A
    // hidden or disabled editor is left out.
    if (edit->isVisible() && edit->isEnabled())
        edit->setFocus();
}
