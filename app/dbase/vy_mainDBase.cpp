// The main window's dBase tabs.
#include "app/dbase/vy_dbase.h"
#include "app/window/vy_main.h"
#include "shared/jxTBXPageControl.h"

#include <QFile>
#include <QFileInfo>

void TwTessivoMain::OpenDBaseTab(const std::string& fileName)
{
    const int after = pcEditor->ActivePageIndex();
    auto* sheet = new TdBaseTabSheet(pcEditor);
    sheet->SetCaption(QFileInfo(QFile::decodeName(fileName.c_str())).fileName());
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
