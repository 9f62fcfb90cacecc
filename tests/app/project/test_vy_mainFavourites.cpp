// The file manager page's filter and file list, and the favourite folders and files.
#include "app/vy_class.h"
#include "app/panels/vy_panels.h"
#include "app/documents/vy_tabs.h"
#include "components/ShellViews.h"
#include "shared/kl_fodlg.h"
#include "tests/app/test_vy_mainFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

namespace {

struct TMaskCase {
    const char* name;
    const char* masks;
    const char* file;
    bool shown;
};
void PrintTo(const TMaskCase& c, std::ostream* os) { *os << c.name; }

class FileManagerMasks : public ::testing::TestWithParam<TMaskCase> {};

TEST_P(FileManagerMasks, ExtensionMustBeOneOfTheMasks)
{
    const TMaskCase& c = GetParam();
    EXPECT_EQ(FileMatchesMasks(c.masks, c.file), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileManagerMasks,
    ::testing::Values(TMaskCase{"Listed", "*.pas;*.dpr;*.dpk;*.inc", "/x/a.pas", true},
                      TMaskCase{"ListedLast", "*.pas;*.dpr;*.dpk;*.inc", "/x/a.inc", true},
                      TMaskCase{"CaseIgnored", "*.pas;*.dpr", "/x/A.PaS", true},
                      TMaskCase{"LongerExtension", "*.pas;*.dpr", "/x/a.pasx", false},
                      TMaskCase{"ShorterExtension", "*.pas;*.dpr", "/x/a.pa", false},
                      TMaskCase{"NoExtension", "*.pas", "/x/pas", false},
                      TMaskCase{"DotInFolderOnly", "*.pas", "/x.pas/readme", false},
                      TMaskCase{"AllFiles", "*.*", "/x/noext", true}), ByCaseName());

class FavouritesTest : public MainWindowTest {
protected:
    void Touch(const std::string& name) const
    {
        QFile f(QString::fromStdString(dir.File(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\n");
    }
    // The names the file list shows.
    static QStringList Shown(TShellListView& list)
    {
        QStringList names;
        QAbstractItemView* view = list.View();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
        names.sort();
        return names;
    }
    static int EntryIndex(const QComboBox& combo, const QString& prefix)
    {
        for (int i = 0; i < combo.count(); ++i)
            if (combo.itemText(i).startsWith(prefix))
                return i;
        return -1;
    }
    // The favourites file the window loads at start-up.
    void WriteFavourites(const std::vector<std::string>& folders, const std::vector<std::string>& files)
    {
        QDir().mkpath(QString::fromStdString(dir.File("config/kelvra")));
        TFavFiles fav;
        for (const std::string& f : folders)
            fav.Folders().Add(f);
        for (const std::string& f : files)
            fav.Files().Add(f);
        fav.SaveToFile(FavFilesName(SettingsFile()));
    }
    static QStringList Items(const QListWidget& list)
    {
        QStringList items;
        for (int i = 0; i < list.count(); ++i)
            items << list.item(i)->text();
        return items;
    }
};

TEST_F(FavouritesTest, TheFileListShowsOnlyTheFilesTheChosenFilterNames)
{
    Touch("a.pas");
    Touch("a.pasx");
    Touch(".hidden.pas");
    QDir().mkpath(QString::fromStdString(dir.File("sub.pas")));
    TwTessivoMain& w = Open();
    w.show();
    w.BrowseFolderTree(dir.Path());
    const QStringList all = {".hidden.pas", "a.pas", "a.pasx"};
    EXPECT_TRUE(SpinUntil([&] { return Shown(*w.velListView) == all; })) << Shown(*w.velListView).join(",").toStdString();
    const int pascal = EntryIndex(*w.cbFileManagerFilters, "Pascal");
    ASSERT_GT(pascal, 0);
    w.cbFileManagerFilters->setCurrentIndex(pascal);
    const QStringList pas = {".hidden.pas", "a.pas"};
    EXPECT_TRUE(SpinUntil([&] { return Shown(*w.velListView) == pas; })) << Shown(*w.velListView).join(",").toStdString();
    w.cbFileManagerFilters->setCurrentIndex(0);
    EXPECT_TRUE(SpinUntil([&] { return Shown(*w.velListView) == all; }));
}

TEST_F(FavouritesTest, FolderEntriesShowTheirTitleAndGotoTakesTheirFilterNeverBelowZero)
{
    QDir().mkpath(QString::fromStdString(dir.File("f1")));
    QDir().mkpath(QString::fromStdString(dir.File("f2")));
    WriteFavourites({dir.File("f1"), dir.File("f2") + "|Zwei|2", dir.File("f1") + "|Minus|-1",
                     dir.File("gone") + "|Weg|1"},
                    {});
    TwTessivoMain& w = Open();
    EXPECT_EQ(Items(*w.lbFavFolders), (QStringList{QString::fromStdString(dir.File("f1")), "Zwei", "Minus", "Weg"}));

    w.pcFileManager->setCurrentWidget(w.tsFavFolders);
    w.cbFileManagerFilters->setCurrentIndex(1);
    w.lbFavFolders->setCurrentRow(0); // no "|": filter 0
    w.acFavFolderGoto->Execute();
    EXPECT_EQ(w.pcFileManager->currentWidget(), w.tsFileManager);
    EXPECT_EQ(w.cbFileManagerFilters->currentIndex(), 0);
    EXPECT_EQ(w.FolderTreePath(), dir.File("f1"));

    w.pcFileManager->setCurrentWidget(w.tsFavFolders);
    w.lbFavFolders->setCurrentRow(1);
    w.acFavFolderGoto->Execute();
    EXPECT_EQ(w.cbFileManagerFilters->currentIndex(), 2);
    EXPECT_EQ(w.FolderTreePath(), dir.File("f2"));

    w.pcFileManager->setCurrentWidget(w.tsFavFolders);
    w.lbFavFolders->setCurrentRow(2); // stored as -1 by a dialog with nothing selected
    w.acFavFolderGoto->Execute();
    EXPECT_EQ(w.cbFileManagerFilters->currentIndex(), 0);

    // A folder that is gone: nothing happens.
    w.pcFileManager->setCurrentWidget(w.tsFavFolders);
    w.lbFavFolders->setCurrentRow(3);
    w.acFavFolderGoto->Execute();
    EXPECT_EQ(w.pcFileManager->currentWidget(), w.tsFavFolders);
    EXPECT_EQ(w.FolderTreePath(), dir.File("f1"));
}

TEST_F(FavouritesTest, OpenStartsTheDialogInTheFolderOnItsFilterAndPutsDOpenBack)
{
    QDir().mkpath(QString::fromStdString(dir.File("f1")));
    WriteFavourites({dir.File("f1") + "|Drei|3", dir.File("f1") + "|Minus|-1"}, {});
    TwTessivoMain& w = Open();
    const QStringList filters = KvQtNameFilters(w.dOpen->Filter);
    ASSERT_GT(filters.size(), 4);
    w.dOpen->InitialDir = dir.Path();
    w.dOpen->FilterIndex = 2;
    QString folder, filter;
    auto look = [&](QDialog& d) {
        auto& f = dynamic_cast<QFileDialog&>(d);
        folder = f.directory().absolutePath();
        filter = f.selectedNameFilter();
        return int(QDialog::Rejected);
    };
    w.pcFileManager->setCurrentWidget(w.tsFavFolders);
    w.lbFavFolders->setCurrentRow(0);
    Expect(look);
    w.acFavFolderOpen->Execute();
    EXPECT_EQ(folder.toStdString(), dir.File("f1"));
    EXPECT_TRUE(filters[3].startsWith(filter)) << filter.toStdString(); // the 4th
    EXPECT_EQ(w.dOpen->InitialDir, dir.Path());
    EXPECT_EQ(w.dOpen->FilterIndex, 2);

    w.lbFavFolders->setCurrentRow(1);
    Expect(look);
    w.acFavFolderOpen->Execute();
    EXPECT_TRUE(filters[0].startsWith(filter)) << filter.toStdString();
    EXPECT_EQ(w.dOpen->FilterIndex, 2);
}

TEST_F(FavouritesTest, EntriesMoveAndGoWithTheirEnabledStatesAndDropsAppend)
{
    Touch("a.txt");
    WriteFavourites({}, {dir.File("a.txt"), dir.File("b.txt")});
    TwTessivoMain& w = Open();
    w.pcFileManager->setCurrentWidget(w.tsFavFiles);
    EXPECT_FALSE(w.acFavFileOpen->Enabled());
    w.lbFavFiles->setCurrentRow(0);
    EXPECT_TRUE(w.acFavFileOpen->Enabled());
    EXPECT_FALSE(w.acFavFileUp->Enabled());
    EXPECT_TRUE(w.acFavFileDown->Enabled());
    w.acFavFileDown->Execute();
    EXPECT_EQ(w.Favourites()->Files().ToVector(), (std::vector<std::string>{dir.File("b.txt"), dir.File("a.txt")}));
    EXPECT_EQ(w.lbFavFiles->currentRow(), 1);
    EXPECT_EQ(w.lbFavFiles->item(1)->text().toStdString(), dir.File("a.txt"));
    EXPECT_FALSE(w.acFavFileDown->Enabled());

    // Dropped files are appended as given, an existing one too.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.File("a.txt"))),
                  QUrl::fromLocalFile(QString::fromStdString(dir.File("c.txt")))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.lbFavFiles->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.lbFavFiles->viewport(), &drop);
    EXPECT_EQ(w.Favourites()->Files().Count(), 4);
    EXPECT_EQ(w.lbFavFiles->count(), 4);
    EXPECT_EQ(w.Favourites()->Files()[2], dir.File("a.txt"));

    // Opening the selected one: a new tab with the file.
    w.lbFavFiles->setCurrentRow(2);
    w.acFavFileOpen->Execute();
    ASSERT_TRUE(w.ActiveEditorSheet());
    EXPECT_EQ(w.ActiveEditorSheet()->FileName(), dir.File("a.txt"));

    w.acFavFileDelete->Execute();
    EXPECT_EQ(w.lbFavFiles->currentRow(), 2);
    w.lbFavFiles->setCurrentRow(2);
    w.acFavFileDelete->Execute();
    w.acFavFileDelete->Execute();
    EXPECT_EQ(w.lbFavFiles->count(), 1);
    EXPECT_EQ(w.lbFavFiles->currentRow(), 0);
    w.acFavFileDelete->Execute();
    EXPECT_EQ(w.lbFavFiles->count(), 0);
    EXPECT_FALSE(w.acFavFileDelete->Enabled());
}

} // namespace
