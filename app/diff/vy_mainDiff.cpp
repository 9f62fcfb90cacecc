// The main window's comparison tabs.
#include "app/diff/vy_diff.h"
#include "app/window/vy_main.h"
#include "app/documents/vy_tabs.h"
#include "shared/jxTBXPageControl.h"

// Opens comparison tabs: a new sheet gets the status bar and the highlighter combo and is placed
// and shown before its files load.
void TwTessivoMain::NewDiffTab(const std::string& file1, const std::string& file2)
{
    auto* tab = new TTextDiffTabSheet(pcEditor);
    tab->SetStatusBar(sbStatus);
    tab->SetHighlighterCombo(cbHighlighters);
    InsertAfterActive(tab);
    pcEditor->SetActivePage(tab);
    tab->LoadFiles(file1, file2);
}

void TwTessivoMain::FileDiffCommand()
{
    // Without an editor tab in front both names are empty.
    const TEditorTabSheet* editor = ActiveEditorSheet();
    NewDiffTab(editor ? editor->FileName() : std::string(), std::string());
}
