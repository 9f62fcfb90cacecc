// Entry points of the main window that other units fill in with their tabs, panels and search.
#include "app/vy_main.h"

void TwTessivoMain::NewDiffTab(const std::string&, const std::string&) {}

void TwTessivoMain::FindFilesInSelectedFolder()
{
    NewFindFilesTab(FolderTreePath(), 0);
}

void TwTessivoMain::OpenFileBrowserTab(const std::string&, int) {}

void TwTessivoMain::FindTextWithOptions(const std::string&, int) {}

void TwTessivoMain::AddToFilePanel(const std::string&)
{
    ShowMultipanelPage(tsFilePanel);
}

int TwTessivoMain::PreviewPage() const
{
    return 1;
}

int TwTessivoMain::PreviewPageCount() const
{
    return 1;
}
