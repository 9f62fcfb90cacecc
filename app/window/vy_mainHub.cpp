// Entry points of the main window that other units fill in with their tabs, panels and search.
#include "app/window/vy_main.h"

#include <QComboBox>
#include <algorithm>

void TwTessivoMain::FindFilesInSelectedFolder()
{
    NewFindFilesTab(FolderTreePath(), std::max(0, cbFileManagerFilters->currentIndex()));
}
