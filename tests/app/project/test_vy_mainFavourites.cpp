// The file manager page's filter and file list, and the favourite folders and files.
#include "app/vy_class.h"
#include "app/panels/vy_panels.h"
#include "app/documents/vy_tabs.h"
#include "app/project/vy_foldr.h"
#include "app/project/vy_tool.h"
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
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <sys/stat.h>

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
    // The lists in short: files, folders, tools as title=first command line, plug-ins as
    // library=extensions.
    static std::string Lists(const TFavFiles& f)
    {
        std::string s = "F[" + Joined(f.Files()) + "] D[" + Joined(f.Folders()) + "] T[";
        for (int i = 0; i < f.Tools().Count(); ++i) {
            const TEditorTool* t = f.Tools().Items(i);
            s += (i ? "," : "") + t->Title() + "=" + (t->CommandLines().Count() ? t->CommandLines()[0] : "");
        }
        s += "] P[";
        for (int i = 0; i < f.LoadSavePlugIns().Count(); ++i)
            s += (i ? "," : "") + f.LoadSavePlugIns().Items(i)->Filename();
        return s + "]";
    }
    static std::string Joined(const TStrings& list)
    {
        std::string s;
        for (int i = 0; i < list.Count(); ++i)
            s += (i ? "," : "") + list[i];
        return s;
    }
    static std::string ListsIn(const std::string& fileName)
    {
        TFavFiles f;
        f.LoadFromFile(fileName);
        return Lists(f);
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

// Every command that changes the lists writes the change when it is confirmed, not at the end.
TEST_F(FavouritesTest, EveryChangeOfTheListsIsInTheFileWhenConfirmed)
{
    Touch("a.txt");
    QDir().mkpath(QString::fromStdString(dir.File("src")));
    WriteFavourites({dir.File("x") + "|X|0"}, {dir.File("x.txt")});
    const std::string xml = FavFilesName(SettingsFile());
    TwTessivoMain& w = Open();
    auto folderAnswer = [&](const char* title) {
        Expect([this, title](QDialog& d) {
            auto& edit = dynamic_cast<TwFavFolderEdit&>(d);
            edit.edTitle->setText(title);
            edit.edFolder->setText(QString::fromStdString(dir.File("src")));
            return int(mrOk);
        });
    };
    auto toolAnswer = [&](const char* title) {
        Expect([title](QDialog& d) {
            dynamic_cast<TwEditTool&>(d).edTitle->setText(title);
            return int(mrOk);
        });
    };
    auto drop = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.File("a.txt")))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.lbFavFiles->viewport(), &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.lbFavFiles->viewport(), &event);
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } commands[] = {
        {"folder added",
         [&] {
             folderAnswer("Quellen");
             w.pcFileManager->setCurrentWidget(w.tsFavFolders);
             w.acFavFolderAdd->Execute();
         }},
        {"folder edited",
         [&] {
             folderAnswer("Code");
             w.acFavFolderEdit->Execute();
         }},
        {"folder moved", [&] { w.acFavFolderUp->Execute(); }},
        {"folder deleted", [&] { w.acFavFolderDelete->Execute(); }},
        {"file dropped", [&] { drop(); }},
        {"file moved",
         [&] {
             w.pcFileManager->setCurrentWidget(w.tsFavFiles);
             w.lbFavFiles->setCurrentRow(0);
             w.acFavFileDown->Execute();
         }},
        {"file deleted", [&] { w.acFavFileDelete->Execute(); }},
        {"tool added",
         [&] {
             w.pcFileManager->setCurrentWidget(w.tsFavTools);
             toolAnswer("eins");
             w.acToolsAdd->Execute();
         }},
        {"another tool added",
         [&] {
             toolAnswer("zwei");
             w.acToolsAdd->Execute();
         }},
        {"tool edited",
         [&] {
             toolAnswer("ZWEI");
             w.acToolsEdit->Execute();
         }},
        {"tool moved", [&] { w.acToolsUp->Execute(); }},
        {"tool deleted", [&] { w.acToolsDelete->Execute(); }},
    };
    std::string before = ListsIn(xml);
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        c.change();
        const std::string now = ListsIn(xml);
        EXPECT_NE(now, before) << "nothing written";
        EXPECT_EQ(now, Lists(*w.Favourites()));
        before = now;
    }
    EXPECT_EQ(before, "F[" + dir.File("a.txt") + "] D[" + dir.File("x") + "|X|0] T[eins=] P[]");
}

// Two instances on one settings folder: each change is in the favourites file when it is
// confirmed, with what the other wrote meanwhile, whichever confirmed first; an instance's lists
// take in the other's entries with its own next change; of a tool both edited the later edit
// counts; and the end writes nothing more.
TEST_F(FavouritesTest, TwoWindowsOnOneFileKeepEachOthersConfirmedChanges)
{
    Touch("a.txt");
    const std::string xml = FavFilesName(SettingsFile());
    auto toolAnswer = [&](const char* title, const char* command) {
        Expect([title, command](QDialog& d) {
            auto& edit = dynamic_cast<TwEditTool&>(d);
            edit.edTitle->setText(title);
            edit.edCommandLines->setPlainText(command);
            return int(mrOk);
        });
    };
    for (bool fileFirst : {true, false}) {
        SCOPED_TRACE(fileFirst ? "the file first" : "the tool first");
        WriteFavourites({}, {dir.File("x.txt")});
        auto a = std::make_unique<TwTessivoMain>();
        auto b = std::make_unique<TwTessivoMain>();
        const std::function<void()> addFile = [&] {
            ExpectFileChosen("a.txt");
            a->acFavFileAdd->Execute();
        };
        const std::function<void()> addTool = [&] {
            toolAnswer("gcc", "gcc %f");
            b->acToolsAdd->Execute();
        };
        (fileFirst ? addFile : addTool)();
        (fileFirst ? addTool : addFile)();
        const std::string both = "F[" + dir.File("x.txt") + "," + dir.File("a.txt") + "] D[] T[gcc=gcc %f] P[]";
        EXPECT_EQ(ListsIn(xml), both);
        TwTessivoMain& later = fileFirst ? *b : *a;
        EXPECT_EQ(Lists(*later.Favourites()), both);
        EXPECT_EQ(Items(*later.lbFavFiles).size(), 2);
        EXPECT_EQ(later.lbTools->count(), 1);

        // The one that wrote first sees the other's entry once it writes again.
        TwTessivoMain& first = fileFirst ? *a : *b;
        first.lbFavFiles->setCurrentRow(0);
        first.acFavFileDelete->Execute();
        const std::string rest = "F[" + dir.File("a.txt") + "] D[] T[gcc=gcc %f] P[]";
        EXPECT_EQ(ListsIn(xml), rest);
        EXPECT_EQ(Items(*first.lbFavFiles), QStringList{QString::fromStdString(dir.File("a.txt"))});
        ASSERT_EQ(first.lbTools->count(), 1);

        for (TwTessivoMain* w : {b.get(), a.get()}) {
            w->lbTools->setCurrentRow(0);
            toolAnswer("gcc", w == a.get() ? "gcc -O2 %f" : "gcc -g %f");
            w->acToolsEdit->Execute();
        }
        EXPECT_EQ(ListsIn(xml), "F[" + dir.File("a.txt") + "] D[] T[gcc=gcc -O2 %f] P[]");

        struct stat before = {}, after = {};
        ASSERT_EQ(::stat(xml.c_str(), &before), 0);
        a.reset();
        b.reset();
        ASSERT_EQ(::stat(xml.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "written again at the end";
        EXPECT_EQ(ListsIn(xml), "F[" + dir.File("a.txt") + "] D[] T[gcc=gcc -O2 %f] P[]");
    }
}

} // namespace
