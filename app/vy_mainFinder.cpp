// The main window's finder tabs.
#include "app/vy_ffind.h"
#include "app/vy_main.h"
#include "editor/TxEdit.h"
#include "platform/CodePage.h"
#include "app/vy_syn.h"
#include "editor/TxEditHighlighter.h"
#include <QComboBox>
#include <QLineEdit>

namespace {

// "*.*", or the masks of the highlighter behind the file-type filter entry.
std::string FinderMask(const QComboBox* filters, int filterIndex)
{
    // Index 0 gives "*.*" as well, so the lookups below run with an existing row and a non-null
    // module.
    if (filterIndex <= 0 || !filters || filterIndex >= filters->count() || !dmEditModule)
        return "*.*";
    // Highlighters takes the number stored with the entry, not its row; zero or less means no
    // highlighter.
    const int display = filters->itemData(filterIndex).toInt();
    const TTxCustomHighlighter* highlighter = display > 0 ? dmEditModule->Highlighters(display) : nullptr;
    if (!highlighter)
        return "*.*";
    const std::string filter = highlighter->DefaultFilter();
    const size_t bar = filter.find('|');
    // The masks follow the first bar: "Text (*.txt)|*.txt" gives "*.txt".
    return bar == std::string::npos ? "*.*" : filter.substr(bar + 1);
}

} // namespace

void TwTessivoMain::NewFindFilesTab(const std::string& folder, int filterIndex)
{
    // Read before the finder page becomes the active one. ActiveTxEdit returns null at present, so
    // the phrase box is left as it is.
    const TCustomTxEdit* editor = ActiveTxEdit();
    const std::string selected = editor ? editor->SelectedText() : std::string();
    auto* sheet = new TFindFileTabSheet(pcEditor);
    sheet->SetStatusBar(sbStatus);
    sheet->SetPageControl(pcEditor);
    pcEditor->SetActivePage(sheet);
    sheet->SetSearch(FinderMask(cbFileManagerFilters, filterIndex), folder);
    TfrFileFinder* frame = sheet->Frame();
    if (isVisible() && sheet->isVisible())
        frame->edPhrase->setFocus();
    if (!selected.empty()) {
        frame->edPhrase->setText(AnsiToQString(selected));
        frame->edPhrase->selectAll();
    }
}
