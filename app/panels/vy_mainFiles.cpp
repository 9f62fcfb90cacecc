// The main window's file shelf and file-browser tabs.
#include "app/panels/vy_fman.h"
#include "app/panels/vy_fpanl.h"
#include "app/window/vy_main.h"
#include "app/options/vy_settings.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_ini.h"

#include <QComboBox>

using namespace vy_settings;

// The shelf widget is made only when its page is first built, while the command for a new browser
// tab works from the start.
void TwTessivoMain::CreateFilePages()
{
    BuildPageWhenShown(tsFilePanel, [this] {
        FilePanel = new TfrFilePanel(tsFilePanel);
        SetPageContent(tsFilePanel, FilePanel);
        FilePanel->OnFilesDragEnter = [this] {
            if (MultipanelReduced())
                ExpandMultipanel();
        };
        // LoadFilePagesSettings skips a shelf that does not exist yet, so a new one reads its
        // settings here.
        FilePanel->LoadSettings(*fSettings);
    });
    // An empty combo has the index -1, which is raised to 0 so that the tab gets a valid filter.
    acFileNewFileManager->SetOnExecute(
        [this] { OpenFileBrowserTab(FolderTreePath(), std::max(0, cbFileManagerFilters->currentIndex())); });
    acFileNewFileManager->SetEnabled(true);
}

// A shelf never shown reads its settings when it is, and leaves them as they are.
void TwTessivoMain::LoadFilePagesSettings()
{
    if (FilePanel)
        FilePanel->LoadSettings(*fSettings);
}

void TwTessivoMain::SaveFilePagesSettings()
{
    if (FilePanel)
        FilePanel->SaveSettings(*fSettings);
}

void TwTessivoMain::AddToFilePanel(const std::string& fileName)
{
    // Runs the page's waiting builder, if there is one, so that FilePanel exists even when the
    // page was never shown.
    BuildPage(tsFilePanel);
    if (FilePanel)
        FilePanel->AddFile(fileName);
    ShowMultipanelPage(tsFilePanel);
}

void TwTessivoMain::OpenFileBrowserTab(const std::string& folder, int filterIndex)
{
    TFileManagerTabSheet* sheet = nullptr;
    // Unless the setting allows several browser tabs, the first one found is reused; a new one is
    // made only when there is none.
    if (!ReadSetting(*fSettings, options::MultipleFileManagerTabs))
        for (int i = 0; i < pcEditor->PageCount() && !sheet; ++i)
            sheet = dynamic_cast<TFileManagerTabSheet*>(pcEditor->Pages(i));
    if (!sheet) {
        sheet = new TFileManagerTabSheet(pcEditor);
        sheet->SetStatusBar(sbStatus);
        InsertAfterActive(sheet);
    }
    sheet->BrowseTo(folder, filterIndex);
    sheet->UpdateStatus(uspAll);
    pcEditor->SetActivePage(sheet);
    UpdateActionStates();
}
