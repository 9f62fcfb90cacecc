// The main window's shelf and file-browser tabs.
#include "app/panels/vy_fman.h"
#include "app/panels/vy_fpanl.h"
#include "shared/jxTBXPageControl.h"
#include "tests/app/test_vy_mainFixture.h"

#include <QTabWidget>

// Adds files to the shelf and opens folders in browser tabs through the main window, then checks
// which page or tab is in front. The browser test builds on its own earlier steps: a second folder
// takes over the first tab until the setting is turned on.
TEST_F(MainWindowTest, AddToFilePanelShelvesTheFileAndShowsItsPage)
{
    TwTessivoMain& w = Open();
    w.pcMessages->setCurrentIndex(0);
    w.AddToFilePanel("/d/a.txt");
    // Differs from the first path only in case and still counts as a second file.
    w.AddToFilePanel("/d/A.txt");
    ASSERT_NE(w.FilePanel, nullptr);
    EXPECT_EQ(w.FilePanel->Count(), 2);
    EXPECT_EQ(w.pcMessages->currentWidget(), w.tsFilePanel);
    EXPECT_TRUE(w.tsFilePanel->isAncestorOf(w.FilePanel));
}

TEST_F(MainWindowTest, FileBrowserTabIsReusedUnlessSeveralAreWanted)
{
    QDir().mkpath(QString::fromStdString(dir.File("one")));
    QDir().mkpath(QString::fromStdString(dir.File("two")));
    TwTessivoMain& w = Open();
    ASSERT_TRUE(w.acFileNewFileManager->Enabled());
    const int pages = w.pcEditor->PageCount();
    w.OpenFileBrowserTab(dir.File("one"), 0);
    auto* first = dynamic_cast<TFileManagerTabSheet*>(w.ActiveSheet());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.sbStatus->PanelText(3).toStdString(), dir.File("one"));
    w.OpenFileBrowserTab(dir.File("two"), 0);
    EXPECT_EQ(w.pcEditor->PageCount(), pages + 1);
    EXPECT_EQ(w.ActiveSheet(), first);
    EXPECT_EQ(first->CurrentFolder(), dir.File("two"));

    // Takes effect at the next opening, with no restart. The count goes from pages + 1 to pages +
    // 2, and the first tab stays.
    w.Settings()->WriteBool("Options", "MultipleFileManagerTabs", true);
    w.OpenFileBrowserTab(dir.File("one"), 0);
    EXPECT_EQ(w.pcEditor->PageCount(), pages + 2);
    EXPECT_NE(w.ActiveSheet(), first);
    EXPECT_FALSE(w.acFormatOem->Enabled());
}
