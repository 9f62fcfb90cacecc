// The main window's dBase tabs.
#include "app/dbase/vy_dbase.h"
#include "app/window/vy_main.h"
#include "platform/FileColumns.h"
#include "platform/PathNames.h"
#include "shared/jxTBXPageControl.h"

void TwTessivoMain::OpenDBaseTab(const std::string& fileName)
{
    const int after = pcEditor->ActivePageIndex();
    auto* sheet = new TdBaseTabSheet(pcEditor);
    sheet->SetCaption(FileNameToDisplay(BaseNameOf(fileName)));
    sheet->SetStatusBar(sbStatus);
    sheet->SetPageControl(pcEditor);
    if (after >= 0)
        sheet->SetPageIndex(after + 1);
    // A file that is no table was reported; it leaves no empty tab behind.
    if (!sheet->OpenTable(fileName)) {
        sheet->SetPageControl(nullptr);
        delete sheet;
        return;
    }
    sheet->UpdateStatus(uspAll);
    pcEditor->SetActivePage(sheet);
}
