// The side panel and the multipanel: showing, sizes, dock changes, page captions and contents.
#include "app/documents/vy_tabs.h"
#include "app/panels/vy_charmap.h"
#include "app/panels/vy_fpanl.h"
#include "app/panels/vy_panels.h"
#include "components/MPHexEditor.h"
#include "components/ShellViews.h"
#include "tests/app/test_vy_mainFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <functional>

namespace {

// Checks how the side panel and the multipanel take their sizes, move between docks, build their
// pages and follow the active tab. The limit cases exercise TakePanelSizeAsLimit on plain numbers,
// without a window. The other tests get a visible window from Shown and call Settle after changes
// whose effects arrive through the event loop, before they read sizes or visibility. Steps within
// a test build on each other, so moving one changes the starting sizes or docks of those after it.
struct TLimitCase {
    const char* name;
    int current;
    bool asMaximum;
    int min, max;       // before
    int newMin, newMax; // after
};
// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const TLimitCase& c, std::ostream* os) { *os << c.name; }

class PanelLimits : public ::testing::TestWithParam<TLimitCase> {};

TEST_P(PanelLimits, MinimumNeverPassesTheMaximum)
{
    const TLimitCase& c = GetParam();
    int min = c.min, max = c.max;
    // min and max go in as the old limits and come back as the new ones.
    TakePanelSizeAsLimit(c.current, c.asMaximum, min, max);
    EXPECT_EQ(min, c.newMin);
    EXPECT_EQ(max, c.newMax);
    EXPECT_LE(min, max);
}

// With limits 100 to 250, taking 80 as the maximum falls below the minimum: 80 becomes the
// minimum, the old minimum 100 becomes the maximum, and 250 is dropped. Taking 300 as the minimum
// works the other way round and gives 250 to 300. A size equal to the other limit is no crossing,
// so both end at 250.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelLimits,
    ::testing::Values(TLimitCase{"MaxBelowMinimumSwaps", 80, true, 100, 250, 80, 100},
                      TLimitCase{"MaxAboveMinimumSetsOnlyMax", 180, true, 100, 250, 100, 180},
                      TLimitCase{"MinAboveMaximumSwaps", 300, false, 100, 250, 250, 300},
                      TLimitCase{"MinBelowMaximumSetsOnlyMin", 120, false, 100, 250, 120, 250},
                      TLimitCase{"MinEqualToMaximum", 250, false, 100, 250, 250, 250}), ByCaseName());

class PanelsTest : public MainWindowTest {
protected:
    // The window gets a set size before it is shown, because the pixel sizes expected below need
    // enough room for the docks.
    TwTessivoMain& Shown()
    {
        TwTessivoMain& w = Open();
        w.resize(1000, 700);
        w.show();
        Settle();
        return w;
    }
    // Runs several rounds, since handling one event can post others, such as layout requests after
    // a dock has moved.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

TEST_F(PanelsTest, ExpandSwitchesBetweenTheLimitsExactlyAndTheSizeCommandsLeaveTheSize)
{
    TwTessivoMain& w = Shown();
    // The command goes to the maximum from any smaller width, so the first call must start below
    // it: it gives 444, the second 190.
    ASSERT_LT(w.dpFileManager->width(), w.FileManagerMaxWidth);
    w.acViewExpandFilemanager->Execute();
    Settle();
    EXPECT_EQ(w.dpFileManager->width(), 444);
    w.acViewExpandFilemanager->Execute();
    Settle();
    EXPECT_EQ(w.dpFileManager->width(), 190);

    ASSERT_LT(w.dpMessages->height(), 250);
    EXPECT_TRUE(w.MultipanelReduced());
    w.acViewExpandMultipanel->Execute();
    Settle();
    EXPECT_EQ(w.dpMessages->height(), 250);
    EXPECT_FALSE(w.MultipanelReduced());
    w.acViewExpandMultipanel->Execute();
    Settle();
    EXPECT_EQ(w.dpMessages->height(), 100);

    // At 100 (the minimum) as the new maximum: below nothing, so only the maximum moves.
    w.acViewSetMultipanelMaxHeight->Execute();
    EXPECT_EQ(w.MultiPanelMinHeight, 100);
    EXPECT_EQ(w.MultiPanelMaxHeight, 100);
    // Puts the panel below its limits, as dragging the splitter would. Taken as the new maximum,
    // 90 is less than the minimum 100, so the two swap into 90 and 100.
    w.resizeDocks({w.dpMessages}, {90}, Qt::Vertical);
    Settle();
    w.acViewSetMultipanelMaxHeight->Execute();
    EXPECT_EQ(w.MultiPanelMinHeight, 90);
    EXPECT_EQ(w.MultiPanelMaxHeight, 100);
    // The panel is already 190 wide, which is the minimum, so the limit keeps its value.
    w.acViewSetFilemanagerMinWidth->Execute();
    EXPECT_EQ(w.FileManagerMinWidth, 190);
    w.acViewRestoreMultipanelHeights->Execute();
    w.acViewRestoreFilemanagerWidths->Execute();
    EXPECT_EQ(w.MultiPanelMinHeight, 100);
    EXPECT_EQ(w.MultiPanelMaxHeight, 250);
    EXPECT_EQ(w.FileManagerMinWidth, 190);
    EXPECT_EQ(w.FileManagerMaxWidth, 444);
    Settle();
    // Restoring resets the limits only. The multipanel stays at 90 although its minimum is 100
    // again.
    EXPECT_EQ(w.dpMessages->height(), 90);
    EXPECT_EQ(w.dpFileManager->width(), 190);
}

TEST_F(PanelsTest, KeysToggleThePanelsAndThePreviewGivesThemBackAsTheyWere)
{
    TwTessivoMain& w = Shown();
    // Sends the key to a child widget, not to the window itself, so the shortcut has to work while
    // the focus is inside a panel.
    auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w.lbMessages, &e);
        Settle();
    };
    press(Qt::Key_F7);
    EXPECT_FALSE(w.FileManagerVisible());
    EXPECT_FALSE(w.acViewFileManager->Checked());
    EXPECT_FALSE(w.acViewExpandFilemanager->Enabled());
    press(Qt::Key_F7);
    EXPECT_TRUE(w.FileManagerVisible());
    EXPECT_TRUE(w.acViewExpandFilemanager->Enabled());
    press(Qt::Key_F6);
    // isHidden tells whether the panel itself was hidden, whatever the state of its parents, which
    // isVisible would mix in.
    EXPECT_TRUE(w.dpMessages->isHidden());
    press(Qt::Key_F6);
    EXPECT_FALSE(w.dpMessages->isHidden());
    // The panel's own close button counts as the user's choice.
    w.dpFileManager->close();
    Settle();
    // Closing the dock directly must reach the stored choice too, or the next layout change would
    // bring the panel back.
    EXPECT_FALSE(w.SavedBarVisibility[0]);
    EXPECT_FALSE(w.acViewFileManager->Checked());
    // Both panels must be on before the page changes; otherwise the return from the preview
    // couldn't show that they come back.
    w.SetFileManagerVisible(true);

    w.nbMain->setCurrentIndex(1);
    w.ApplyMainPageLayout();
    Settle();
    EXPECT_TRUE(w.dpFileManager->isHidden());
    EXPECT_TRUE(w.dpMessages->isHidden());
    w.acViewMultiPanel->Execute(); // F6 on the preview page does nothing
    EXPECT_TRUE(w.dpMessages->isHidden());
    w.nbMain->setCurrentIndex(0);
    w.ApplyMainPageLayout();
    Settle();
    EXPECT_FALSE(w.dpFileManager->isHidden());
    EXPECT_FALSE(w.dpMessages->isHidden());
}

TEST_F(PanelsTest, ShowingAPageShowsItsPanelAndTabAndTheCaptionFollowsThePage)
{
    TwTessivoMain& w = Shown();
    EXPECT_EQ(w.dpFileManager->windowTitle().toStdString(), "Datei-Manager"); // until a page changes
    // Hides the panel first, so that ShowSidePanelPage has to show it again as well as change the
    // page.
    w.SetFileManagerVisible(false);
    w.ShowSidePanelPage(w.tsClipboard);
    EXPECT_TRUE(w.FileManagerVisible());
    EXPECT_EQ(w.dpFileManager->windowTitle().toStdString(), "Zwischenablage");
    // Changes the page on the tab widget itself: the caption follows this way too, not just
    // ShowSidePanelPage.
    w.pcFileManager->setCurrentWidget(w.tsFavFolders);
    EXPECT_EQ(w.dpFileManager->windowTitle().toStdString(), "Verzeichnisfavoriten");

    const int calendar = w.pcMessages->indexOf(w.tsCalendar);
    // Tab and panel are both hidden here, and the one call to ShowMultipanelPage has to undo both.
    w.pcMessages->setTabVisible(calendar, false);
    w.dpMessages->hide();
    w.ShowMultipanelPage(w.tsCalendar);
    EXPECT_FALSE(w.dpMessages->isHidden());
    EXPECT_TRUE(w.pcMessages->isTabVisible(calendar));
    EXPECT_EQ(w.pcMessages->currentWidget(), w.tsCalendar);
    EXPECT_TRUE(w.acViewMultiPanel->Checked());
}

TEST_F(PanelsTest, PageContentFillsThePageBelowItsToolbarAndReplacesTheOldOne)
{
    TwTessivoMain& w = Shown();
    for (QWidget* page : {w.tsMessagesSearch, w.tsFilePanel, w.tsMessagesCharMap, w.tsCalendar, w.tsScriptEditor}) {
        // A QPointer turns null when its object is destroyed. This shows below that SetPageContent
        // deletes the old content at once, without waiting for the event loop.
        QPointer<QLabel> first = new QLabel("a");
        w.SetPageContent(page, first);
        EXPECT_EQ(w.PageContent(page), first.data());
        auto* second = new QLabel("b");
        w.SetPageContent(page, second);
        EXPECT_TRUE(first.isNull());
        EXPECT_EQ(w.PageContent(page), second);
        // The page becomes the parent and so owns the new content; the caller must not delete it.
        EXPECT_EQ(second->parentWidget(), page);
        // Below the search page's toolbar.
        EXPECT_EQ(page->layout()->indexOf(second), page->layout()->count() - 1);
    }
}

// A page not shown at start is made when it is first shown, and then works: the shelf takes a
// file, the map follows the dock, the calendar has its year, the page bars have their buttons.
TEST_F(PanelsTest, HiddenPagesAreMadeWhenFirstShownAndWorkThen)
{
    TwTessivoMain& w = Shown();
    struct TPage {
        const char* name;
        QWidget* page;
        QTabWidget* panel;
        // Looks for something that only the finished page has, as a check independent of
        // PageBuilt.
        std::function<bool()> made;
    };
    const TPage pages[] = {
        {"Dateiablage", w.tsFilePanel, w.pcMessages, [&] { return !w.FilePanel.isNull(); }},
        {"Zeichentabelle", w.tsMessagesCharMap, w.pcMessages, [&] { return w.frCharmap != nullptr; }},
        {"Kalender", w.tsCalendar, w.pcMessages, [&] { return w.frCalendar != nullptr; }},
        {"Verzeichnisfavoriten", w.tsFavFolders, w.pcFileManager, [&] { return !w.tbFavFolders->actions().isEmpty(); }},
        {"Dateifavoriten", w.tsFavFiles, w.pcFileManager, [&] { return !w.tbFavFiles->actions().isEmpty(); }},
        {"Zwischenablage", w.tsClipboard, w.pcFileManager,
         [&] { return w.tbClipboard->actions().contains(w.acClipboardPaste); }},
    };
    // Checks all six pages before showing the first, so a page that is built along with another
    // one can't go unnoticed.
    for (const TPage& p : pages) {
        EXPECT_FALSE(w.PageBuilt(p.page)) << p.name;
        EXPECT_FALSE(p.made()) << p.name;
    }
    for (const TPage& p : pages) {
        // Selecting the tab is all that is done here; building the page has to follow from that.
        p.panel->setCurrentWidget(p.page);
        Settle();
        EXPECT_TRUE(w.PageBuilt(p.page)) << p.name;
        EXPECT_TRUE(p.made()) << p.name;
        EXPECT_NE(w.PageContent(p.page), nullptr) << p.name;
    }
    w.AddToFilePanel("/d/a.txt");
    EXPECT_EQ(w.FilePanel->Count(), 1);
    EXPECT_EQ(w.frCharmap->sgCharmap->ColumnCount(), 32);
    w.addDockWidget(Qt::RightDockWidgetArea, w.dpMessages);
    Settle();
    EXPECT_EQ(w.frCharmap->sgCharmap->ColumnCount(), 7);
    EXPECT_EQ(w.tbFavFolders->actions().count(w.acFavFolderAdd), 1) << "made once";
}

TEST_F(PanelsTest, DockChangesTurnTheCharacterMapAndShowTheExpandButtonsWhereTheyWork)
{
    TwTessivoMain& w = Shown();
    std::vector<bool> docked;
    // One dock change may report more than once, so the checks below look at the last value only.
    w.OnMultipanelDocked = [&](bool sideways) { docked.push_back(sideways); };
    EXPECT_FALSE(w.btExpandFileManager->isHidden());
    EXPECT_FALSE(w.btExpandMultipanel->isHidden());
    w.addDockWidget(Qt::RightDockWidgetArea, w.dpMessages);
    Settle();
    EXPECT_TRUE(w.MultipanelSideways());
    ASSERT_FALSE(docked.empty());
    EXPECT_TRUE(docked.back());
    EXPECT_TRUE(w.btExpandMultipanel->isHidden());
    // At the top the side panel lies across the window, where its expand button has no use and is
    // hidden.
    w.addDockWidget(Qt::TopDockWidgetArea, w.dpFileManager);
    Settle();
    EXPECT_TRUE(w.btExpandFileManager->isHidden());
    w.dpMessages->setFloating(true);
    Settle();
    // A floating multipanel counts as not sideways, yet its expand button stays hidden: that needs
    // the panel docked at the bottom.
    EXPECT_FALSE(docked.back());
    EXPECT_TRUE(w.btExpandMultipanel->isHidden());
    w.addDockWidget(Qt::BottomDockWidgetArea, w.dpMessages);
    w.dpMessages->setFloating(false);
    w.addDockWidget(Qt::LeftDockWidgetArea, w.dpFileManager);
    Settle();
    EXPECT_FALSE(w.btExpandMultipanel->isHidden());
    EXPECT_FALSE(w.btExpandFileManager->isHidden());
}

} // namespace

// F12 shows the file manager page and focuses the file list; F11 goes back to the editor's view;
// the sync command browses the tree to the folder of an editor tab's file or of a browser tab.
TEST_F(PanelsTest, FocusKeysAndSyncFollowTheActiveTab)
{
    // mkpath makes "sub" as well, which the file written below needs.
    QDir().mkpath(QString::fromStdString(dir.File("sub/deeper")));
    TwTessivoMain& w = Shown();
    const std::string file = dir.Write("sub/a.txt", "x\n");
    w.OpenFile(file, false);
    // Starts on another page, so that F12 must change the page and not only move the focus.
    w.pcFileManager->setCurrentWidget(w.tsFavFiles);
    auto press = [&](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        // Goes to the widget with the focus, as a real key press would, or to the message list if
        // none has it.
        QApplication::sendEvent(w.focusWidget() ? w.focusWidget() : w.lbMessages, &e);
        Settle();
    };
    press(Qt::Key_F12);
    EXPECT_EQ(w.pcFileManager->currentWidget(), w.tsFileManager);
    // The window's focusWidget names the child that has the focus within it even if the window
    // isn't active, so the test doesn't depend on the desktop's active window.
    EXPECT_EQ(w.focusWidget(), w.velListView->View());
    press(Qt::Key_F11);
    EXPECT_EQ(w.focusWidget(), w.ActiveEditorSheet()->Editor());
    w.ActiveEditorSheet()->SetHexMode(true);
    // Takes the focus away from the editor, so that F11 has to find the hex view by itself.
    w.velListView->View()->setFocus();
    press(Qt::Key_F11);
    EXPECT_EQ(w.focusWidget(), static_cast<QWidget*>(w.ActiveEditorSheet()->HexEditor()));
    w.ActiveEditorSheet()->SetHexMode(false);

    // Moves the tree to the parent folder first; otherwise the sync command could do nothing and
    // still pass.
    w.BrowseFolderTree(dir.Path());
    w.acViewSyncManager->Execute();
    EXPECT_EQ(w.FolderTreePath(), dir.File("sub"));
    w.OpenFileBrowserTab(dir.File("sub/deeper"), 0);
    ASSERT_TRUE(w.acViewSyncManager->Enabled());
    w.acViewSyncManager->Execute();
    EXPECT_EQ(w.FolderTreePath(), dir.File("sub/deeper"));
}

// A hidden side panel's tree reads no folders; shown, it goes to the last folder asked for.
TEST_F(PanelsTest, AHiddenFolderTreeGoesToItsFolderWhenShown)
{
    QDir().mkpath(QString::fromStdString(dir.File("sub/deeper")));
    TwTessivoMain& w = Shown();
    w.SetFileManagerVisible(false);
    Settle();
    w.BrowseFolderTree(dir.File("sub/deeper"));
    w.BrowseFolderTree(dir.File("sub"));
    // The path asked for is reported at once, while the tree view itself, checked next, hasn't
    // entered the test folder yet.
    EXPECT_EQ(w.FolderTreePath(), dir.File("sub"));
    EXPECT_EQ(w.vetTreeView->SelectedPath().find(dir.Path()), std::string::npos) << "read while hidden";
    w.SetFileManagerVisible(true);
    Settle();
    EXPECT_EQ(w.vetTreeView->SelectedPath(), dir.File("sub"));
    // Showing the panel moves the file list along with the tree.
    EXPECT_EQ(w.velListView->RootFolder(), dir.File("sub"));
    EXPECT_EQ(w.FolderTreePath(), dir.File("sub"));
}

// "Symbolleisten" shows and toggles the toolbars; "Thema" switches the theme and stores its name.
TEST_F(PanelsTest, ToolbarAndThemeMenuItems)
{
    TwTessivoMain& w = Shown();
    const QList<QAction*> items = w.miToolbars->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[1]->text(), "S&uche");
    w.tbFindToolbar->hide();
    // The check marks are brought up to date when the menu is about to show. The toolbar was
    // hidden behind the menu's back, so its item is right only after this.
    emit w.miToolbars->aboutToShow();
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());
    items[1]->trigger();
    EXPECT_FALSE(w.tbFindToolbar->isHidden());
    items[0]->trigger();
    EXPECT_TRUE(w.tbFileToolbar->isHidden());

    const QList<QAction*> themes = w.miThemes->actions();
    // At least two themes are needed, so that choosing the last and then the first stores two
    // different names.
    ASSERT_GE(themes.size(), 2);
    themes.last()->trigger();
    EXPECT_EQ(w.Settings()->ReadString("Options", "Theme", ""), themes.last()->text().toStdString());
    themes.first()->trigger();
    EXPECT_EQ(w.Settings()->ReadString("Options", "Theme", ""), themes.first()->text().toStdString());
}
