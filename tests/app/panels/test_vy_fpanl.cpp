// The file shelf: entries by exact name, sorting, export and copy, keys, drops and drags.
#include "app/panels/vy_fpanl.h"
#include "platform/ClipboardFormats.h"
#include "platform/IniFile.h"
#include "tests/app/ScopedModal.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QFileDialog>
#include <QTest>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Fills a file panel through code, drops and key events and checks the resulting entries, their
// order, and what is exported, copied, opened or dragged. Each test builds its own panel, and most
// never show it. Order is read back through FileList and joined with single spaces into one
// string, so paths compared that way should hold no spaces. Rows given to Select are positions in
// the sorted list, not the order of adding.
std::string Joined(const std::vector<std::string>& names)
{
    std::string s;
    for (const auto& n : names)
        s += (s.empty() ? "" : " ") + n;
    return s;
}

// Replaces the selection. Each row must exist, because topLevelItem returns null for one out of
// range.
void Select(TfrFilePanel& panel, std::initializer_list<int> rows)
{
    panel.lvFilePanel->clearSelection();
    for (int row : rows)
        panel.lvFilePanel->topLevelItem(row)->setSelected(true);
}

} // namespace

TEST(FilePanel, NamesDifferingInCaseAreTwoEntriesAndTheSameNameIsOne)
{
    TfrFilePanel panel;
    panel.AddFile("/d/X.txt");
    panel.AddFile("/d/x.txt");
    panel.AddFile("/d/X.txt");
    panel.AddFile("/D/x.txt");
    // Four adds leave three entries, as the second "/d/X.txt" is dropped. Names and folders are
    // equal here but for case, and capitals come first.
    EXPECT_EQ(Joined(panel.FileList(false)), "/D/x.txt /d/X.txt /d/x.txt");
    EXPECT_EQ(panel.lvFilePanel->topLevelItem(1)->text(0), "X.txt");
    EXPECT_EQ(panel.lvFilePanel->topLevelItem(1)->text(1), "/d/") << "the folder keeps its final slash";
    panel.RemoveSelected();
    panel.ClearList();
    // Clearing must also forget which names were taken, or this add would be refused as a
    // duplicate.
    panel.AddFile("/d/X.txt");
    EXPECT_EQ(panel.Count(), 1) << "cleared entries may come back";
}

struct SortCase {
    const char* name;
    std::vector<int> clicks; // columns clicked one after another
    // 1 sorts by name and 2 by folder; a negative key is the same order descending.
    int key;
    // The expected paths as Joined returns them, separated by spaces.
    const char* order;
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class FilePanelSort : public ::testing::TestWithParam<SortCase> {};

// Starts from key 1, clicks the columns in turn and compares both key and order. Then it checks
// that an entry added later lands where a full sort would put it.
TEST_P(FilePanelSort, ColumnClicksToggleTheKeyAndTiesGoByTheOtherColumn)
{
    TfrFilePanel panel;
    for (const char* f : {"/b/Beta", "/a/beta", "/c/alpha", "/A/Gamma", "/b/alpha"})
        panel.AddFile(f);
    for (int column : GetParam().clicks)
        panel.ColumnClicked(column);
    EXPECT_EQ(panel.SortKey(), GetParam().key);
    EXPECT_EQ(Joined(panel.FileList(false)), GetParam().order);
    panel.AddFile("/b/Delta");
    std::vector<std::string> resorted = panel.FileList(false);
    // Negating the key twice, e.g. 1 to -1 and back to 1, forces two new sorts and ends on the
    // same key, so the list must equal the one seen right after the add.
    panel.SetSortKey(-panel.SortKey());
    panel.SetSortKey(-panel.SortKey());
    EXPECT_EQ(panel.FileList(false), resorted) << "an added entry goes to its place in the order";
}

// Case is ignored when comparing: "beta" and "Beta" tie and go by folder, /a/ before /b/.
// Descending reverses the ties as well. A click on the column in use flips the sign, while another
// column starts ascending, so the clicks 1, 1, 0 give the keys 2, -2, 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, FilePanelSort,
    ::testing::Values(SortCase{"AtStart", {}, 1, "/b/alpha /c/alpha /a/beta /b/Beta /A/Gamma"},
                      SortCase{"NameDescending", {0}, -1, "/A/Gamma /b/Beta /a/beta /c/alpha /b/alpha"},
                      SortCase{"NameAgain", {0, 0}, 1, "/b/alpha /c/alpha /a/beta /b/Beta /A/Gamma"},
                      SortCase{"Folder", {1}, 2, "/a/beta /A/Gamma /b/alpha /b/Beta /c/alpha"},
                      SortCase{"FolderDescending", {1, 1}, -2, "/c/alpha /b/Beta /b/alpha /A/Gamma /a/beta"},
                      SortCase{"NameAfterFolderDescending", {1, 1, 0}, 1, "/b/alpha /c/alpha /a/beta /b/Beta /A/Gamma"}),
    ByCaseName());

TEST(FilePanel, ActionsFollowTheListAndExportWritesCrLfLines)
{
    TempDir dir;
    TfrFilePanel panel;
    for (QAction* a : {panel.acFileOpen, panel.acFileExport, panel.acFileClear, panel.acFileCopy})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // The name is written as UTF-8 bytes, and the space ends the last hex escape. It is added
    // before a.txt but sorts after it, so the export also shows that list order is used.
    panel.AddFile("/w/\xc3\xa4 b.txt");
    panel.AddFile("/w/a.txt");
    EXPECT_TRUE(panel.acFileExport->isEnabled() && panel.acFileCopy->isEnabled() && panel.acFileClear->isEnabled());
    // Opening needs a selection, while the other three actions need only a list that is not empty.
    EXPECT_FALSE(panel.acFileOpen->isEnabled());
    Select(panel, {1});
    EXPECT_TRUE(panel.acFileOpen->isEnabled());

    int dialogs = 0;
    // Plays the user in the save dialog: checks its settings, picks a file in the temporary folder
    // and accepts. The counter tells later whether another dialog came up.
    ScopedModal modal([&](QDialog& d) {
        ++dialogs;
        auto& f = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(f.windowTitle(), "Dateiablage speichern");
        EXPECT_EQ(f.defaultSuffix(), "txt");
        f.selectFile(QString::fromStdString(dir.File("liste.txt")));
        return int(QDialog::Accepted);
    });
    panel.acFileExport->trigger();
    EXPECT_EQ(dialogs, 1);
    // One row is selected at this point, yet the export and the copy below take the whole list.
    EXPECT_EQ(TempDir::Read(dir.File("liste.txt")), "/w/a.txt\r\n/w/\xc3\xa4 b.txt\r\n");

    panel.acFileCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("/w/a.txt\r\n/w/ä b.txt\r\n"));

    panel.acFileClear->trigger();
    EXPECT_EQ(panel.Count(), 0);
    EXPECT_FALSE(panel.acFileExport->isEnabled());
    // Called directly because triggering a disabled action does nothing and would not test the
    // method itself.
    panel.ExportList();
    EXPECT_EQ(dialogs, 1) << "an empty list is not exported";
}

TEST(FilePanel, OpenTakesTheSelectionInListOrderAndDeleteRemovesIt)
{
    TfrFilePanel panel;
    std::vector<std::string> opened;
    panel.OnOpenFile = [&](const std::string& f) { opened.push_back(f); };
    for (const char* f : {"/x/c", "/x/a", "/x/b"})
        panel.AddFile(f);
    // The list is sorted to a, b, c, so these rows are c and a. They are selected in that order
    // but must be opened as a, then c.
    Select(panel, {2, 0});
    panel.acFileOpen->trigger();
    EXPECT_EQ(Joined(opened), "/x/a /x/c");

    // The same two rows are still selected, so only the modifier keeps Delete from removing them.
    for (Qt::KeyboardModifiers mods : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, mods);
        QApplication::sendEvent(panel.lvFilePanel, &key);
    }
    EXPECT_EQ(panel.Count(), 3) << "Delete with Shift, Ctrl or Alt removes nothing";
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(panel.lvFilePanel, &del);
    EXPECT_EQ(Joined(panel.FileList(false)), "/x/b");
    panel.AddFile("/x/a");
    EXPECT_EQ(panel.Count(), 2) << "a removed entry may be added again";
}

TEST(FilePanel, ADoubleClickOpensTheEntry)
{
    TfrFilePanel panel;
    // The list must be laid out and visible for visualItemRect to give a point that can be
    // clicked.
    panel.resize(400, 300);
    panel.show();
    std::vector<std::string> opened;
    panel.OnOpenFile = [&](const std::string& f) { opened.push_back(f); };
    for (const char* f : {"/x/a", "/x/b"})
        panel.AddFile(f);
    QTreeWidget* list = panel.lvFilePanel;
    const QPoint at = list->visualItemRect(list->topLevelItem(1)).center();
    // A double click from the user begins with a single one. The one entry expected at the end
    // shows that the single click opens nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(Joined(opened), "/x/b");
}

TEST(FilePanel, DroppedFileListsAreAddedAndOtherUrlsIgnored)
{
    TfrFilePanel panel;
    int dragEnters = 0;
    panel.OnFilesDragEnter = [&] { ++dragEnters; };
    QMimeData data;
    // A web address stands between two local files: it must be skipped without the drag being
    // refused or the second file lost.
    data.setUrls({QUrl::fromLocalFile("/tmp/one.txt"), QUrl("https://example.org/page"), QUrl::fromLocalFile("/tmp/two.txt")});
    // Item views receive drag and drop events on their viewport, so the events are sent there and
    // not to the list.
    QWidget* target = panel.lvFilePanel->viewport();
    const QPoint p(5, 5);
    QDragEnterEvent enter(p, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(dragEnters, 1);
    QDropEvent drop(QPointF(p), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Joined(panel.FileList(false)), "/tmp/one.txt /tmp/two.txt");

    QMimeData text;
    // The text looks like a path but carries no URLs, so the drag is refused and the callback does
    // not run again.
    text.setText("/tmp/three.txt");
    QDragEnterEvent textEnter(p, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted()) << "plain text is no file list";
    EXPECT_EQ(dragEnters, 1);
}

TEST(FilePanel, DragOffersOnlySelectedFilesThatStillExist)
{
    TempDir dir;
    const std::string kept = dir.Write("kept.txt", "k");
    const std::string gone = dir.Write("gone.txt", "g");
    const std::string other = dir.Write("other.txt", "o");
    TfrFilePanel panel;
    for (const auto& f : {kept, gone, other})
        panel.AddFile(f);
    // Deleted after being added: the panel still lists it, so the check for existence has to
    // happen when the files are asked for.
    remove(gone.c_str());
    Select(panel, {0, 1}); // gone, kept
    // "gone" is left out because the file is missing and "other" because it is not selected.
    EXPECT_EQ(panel.lvFilePanel->DraggableFiles(), std::vector<std::string>{kept});
}

TEST(FilePanel, ToolbarSettingShowsOrHidesTheToolbar)
{
    TempDir dir;
    TIniFile ini(dir.File("t.ini"));
    TfrFilePanel panel;
    panel.LoadSettings(ini);
    EXPECT_TRUE(panel.ToolbarVisible()) << "shown by default";
    ini.WriteBool("FilePanel", "Toolbar", false);
    panel.LoadSettings(ini);
    EXPECT_FALSE(panel.ToolbarVisible());
    EXPECT_FALSE(panel.acToggleToolbar->isChecked());
    // The action was unchecked by the loaded setting, so one trigger shows the toolbar again.
    panel.acToggleToolbar->trigger();
    EXPECT_TRUE(panel.ToolbarVisible());
    panel.SaveSettings(ini);
    // The default passed here is false, so true can only come from the value SaveSettings wrote.
    EXPECT_TRUE(ini.ReadBool("FilePanel", "Toolbar", false));
}
