// The main window's finder tabs.
#include "app/find/vy_ffind.h"
#include "app/window/vy_main.h"
#include "app/panels/vy_panels.h"
#include "editor/TxEdit.h"
#include "platform/CodePage.h"
#include "app/vy_syn.h"
#include "editor/TxEditHighlighter.h"
#include <QComboBox>
#include <QLineEdit>

// Opens a finder tab next to the active one and seeds its mask, folder and phrase. The editor's
// selection is read first, since activating the new page can change which editor is the active
// one.
void TwTessivoMain::NewFindFilesTab(const std::string& folder, int filterIndex)
{
    const TCustomTxEdit* editor = ActiveTxEdit();
    const std::string selected = editor ? editor->SelectedText() : std::string();
    auto* sheet = new TFindFileTabSheet(pcEditor);
    sheet->SetStatusBar(sbStatus);
    InsertAfterActive(sheet);
    pcEditor->SetActivePage(sheet);
    sheet->SetSearch(FilterEntryMasks(cbFileManagerFilters, filterIndex), folder);
    TfrFileFinder* frame = sheet->Frame();
    // Focus goes to the phrase field only once window and tab are shown, so a tab opened earlier
    // takes none.
    if (isVisible() && sheet->isVisible())
        frame->edPhrase->setFocus();
    if (!selected.empty()) {
        frame->edPhrase->setText(AnsiToQString(selected));
        frame->edPhrase->selectAll();
    }
}
