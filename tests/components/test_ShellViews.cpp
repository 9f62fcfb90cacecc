// Shell folder views: browsing, the watcher, double clicks, incremental search, the path bar,
// the file clipboard and thumbnails.
#include "components/ShellClipboard.h"
#include "components/ShellFolderModel.h"
#include "components/ShellThumbnails.h"
#include "components/ShellViews.h"
#include "platform/Pictures.h"
#include "platform/Themes.h"
#include "tests/support/EventLoop.h"
#include "tests/support/MenuText.h"
#include "tests/support/ShellListProbe.h"
#include "tests/support/TempDir.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImageWriter>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A small tree: root/alpha.txt, root/beta.txt, root/sub/deep/gamma.pas
struct Tree {
    // Members are initialised in the order they are declared, so dir has to stand before root,
    // which is read from it. The folder also lives as long as the Tree does.
    TempDir dir;
    std::string root = dir.Path();
    Tree()
    {
        dir.Write("alpha.txt", "a");
        dir.Write("beta.txt", "b");
        QDir().mkpath(QString::fromStdString(root + "/sub/deep"));
        dir.Write("sub/deep/gamma.pas", "g");
    }
};

// The count must match exactly, and folders count too: the root of a plain Tree has three entries,
// alpha.txt, beta.txt and sub. A list that shows one entry more is as little loaded here as one
// that shows one less.
bool Loaded(TShellListView& list, size_t count) { return ShownNames(list).size() == count; }

// Counts Qt's complaints about indexes handed to the wrong model while it lives.
struct WrongModelWarnings {
    // The counter is static because Qt takes a plain function as its message handler, one that
    // cannot carry an object. Each new instance sets it back to 0, so two alive at once would
    // share and reset the same count.
    static inline int Count = 0;
    QtMessageHandler previous;
    // qInstallMessageHandler returns the handler it replaces; it is kept so that the destructor
    // can put it back for the tests that follow.
    WrongModelWarnings() : previous(qInstallMessageHandler(&Handle)) { Count = 0; }
    ~WrongModelWarnings() { qInstallMessageHandler(previous); }
    // Messages are not passed on to the previous handler, so while an instance lives other Qt
    // warnings are missing from the test's output as well.
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (message.contains("wrong model"))
            ++Count;
    }
};

} // namespace

// One tree goes through all the cases in turn, so each path is browsed from the folder the case
// before it left selected.
TEST(ShellTreeView, BrowsingToAPathSelectsItsFolder)
{
    Tree t;
    TShellTreeView tree;
    int changes = 0;
    tree.OnChange = [&](TObject*) { ++changes; };
    // A file selects the folder that holds it, a trailing slash is dropped, a path that does not
    // exist falls back to its nearest existing ancestor, and the empty path means the root.
    const struct {
        std::string path, selected;
    } cases[] = {
        {t.root + "/sub/deep/gamma.pas", t.root + "/sub/deep"},
        {t.root + "/sub/", t.root + "/sub"},
        {t.root + "/sub/gone/never.txt", t.root + "/sub"},
        {t.root + "/alpha.txt", t.root},
        {"", "/"},
    };
    for (const auto& c : cases) {
        tree.BrowseTo(c.path);
        EXPECT_EQ(tree.SelectedPath(), c.selected) << c.path;
    }
    // Five paths give four changes: sub/deep, sub, the tree's root folder and "/". The third case
    // lands on sub, where the second already was.
    EXPECT_EQ(changes, 4) << "the same folder twice is no change";
    // Reading the folders again must not lose the selection.
    tree.Refresh();
    EXPECT_EQ(tree.SelectedPath(), "/");
}

// In a tree as narrow as the side panel a deep folder's name shows whole: the tree scrolls
// sideways to it instead of shortening it to "...".
TEST(ShellTreeView, ADeepFoldersNameShowsWholeInANarrowTree)
{
    TempDir dir;
    const std::string deep = dir.Path() + "/Projekte/kunden/mueller/angebote/entwuerfe/Sommerkatalog 2026";
    QDir().mkpath(QString::fromStdString(deep));
    TShellTreeView tree;
    tree.resize(185, 300);
    tree.show();
    tree.BrowseTo(deep);
    // Layout and scrolling may still be waiting in the event queue; the rectangles below are only
    // worth measuring once it has been worked off.
    QApplication::processEvents();
    const QModelIndex index = tree.currentIndex();
    ASSERT_EQ(index.data().toString(), "Sommerkatalog 2026");
    // visualRect is in viewport coordinates, so a negative left would mean that the start of the
    // name is scrolled out of sight.
    const QRect r = tree.visualRect(index);
    // The size hint is the width the item needs to show whole, whereas the rectangle is what the
    // column grants it. Comparing the two finds a cut name without reading pixels.
    const int name = tree.sizeHintForIndex(index).width();
    EXPECT_GE(r.width(), name) << "the column cuts the name";
    EXPECT_GE(r.left(), 0);
    EXPECT_LE(r.left() + name, tree.viewport()->width()) << "the name stands past the right edge";
}

// The file list's names column is as wide as the names, so that none is cut beside empty room.
TEST(ShellListView, TheNamesColumnFitsTheNames)
{
    TempDir dir;
    const std::string longName = "Ein recht langer Dateiname, der in die Spalte passen soll.txt";
    dir.Write(longName, "x");
    dir.Write("kurz.txt", "x");
    TShellListView list;
    list.resize(900, 300);
    list.SetViewStyle(vsReport);
    list.BrowseTo(dir.Path());
    list.show();
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 2); }));
    QApplication::processEvents();
    // A cast to a reference throws when the type does not fit, so the test fails here if the
    // details view is no QTreeView.
    auto& details = dynamic_cast<QTreeView&>(*list.View());
    const QModelIndex item = ShownItem(list, longName);
    EXPECT_GE(details.columnWidth(0), details.sizeHintForIndex(item).width());
}

// In the list style of a narrow panel a name wider than the view ends in the view, shortened.
TEST(ShellListView, ListStyleKeepsALongNameInsideTheView)
{
    TempDir dir;
    const std::string longName = "Ein recht langer Dateiname, der nicht in die schmale Leiste passt.txt";
    dir.Write(longName, "x");
    dir.Write("kurz.txt", "x");
    TShellListView list;
    list.resize(160, 300);
    list.SetViewStyle(vsList);
    list.BrowseTo(dir.Path());
    list.show();
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 2); }));
    QApplication::processEvents();
    const QRect shown = list.View()->visualRect(ShownItem(list, longName));
    EXPECT_LE(shown.right(), list.View()->viewport()->width());
    // Without a lower bound a name squeezed to a few pixels would pass the check above. It has to
    // use more than half of the width.
    EXPECT_GT(shown.width(), list.View()->viewport()->width() / 2);
}

TEST(ShellViews, RefreshWithASelectionHandsNoIndexToTheWrongModel)
{
    Tree t;
    // Made before the two views and so destroyed after them, it counts what they provoke while
    // being built and torn down too. The final check reads the count while they are still alive.
    WrongModelWarnings warnings;
    TShellTreeView tree;
    tree.show();
    tree.BrowseTo(t.root + "/sub");
    tree.Refresh();
    TShellListView list;
    list.show();
    // Each style is browsed and refreshed with beta.txt selected, because the selection is what
    // has to be carried over when the folder is read again.
    for (TShellViewStyle style : {vsReport, vsList}) {
        list.SetViewStyle(style);
        list.BrowseTo(t.root + "/beta.txt");
        ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 3); }));
        list.Refresh();
        ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 3); }));
        EXPECT_EQ(list.SelectedPaths(), std::vector<std::string>{t.root + "/beta.txt"}) << style;
    }
    EXPECT_EQ(WrongModelWarnings::Count, 0);
}

TEST(ShellListView, BrowsingToAFileShowsItsFolderWithTheFileSelected)
{
    Tree t;
    TShellListView list;
    list.BrowseTo(t.root + "/beta.txt");
    // These four questions come before the wait for the listing, so the folder and the selection
    // must already be right when BrowseTo returns, however much of the folder has been read.
    EXPECT_EQ(list.RootFolder(), t.root);
    EXPECT_EQ(list.SelectedPath(), t.root + "/beta.txt");
    EXPECT_EQ(list.SelectedPaths(), std::vector<std::string>{t.root + "/beta.txt"});
    EXPECT_EQ(list.SelectedNames(), std::vector<std::string>{"beta.txt"});
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 3); }));
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"alpha.txt", "beta.txt", "sub"}));
}

// Made, set up and sent to a folder before anyone sees it (the side panel at start), a list
// reads that folder once, when it is shown; the settings made meanwhile hold.
TEST(ShellListView, AListNotShownReadsItsFolderWhenShown)
{
    Tree t;
    t.dir.Write(".hidden", "h");
    TShellListView list;
    int enumerated = 0;
    // The handler counts its calls and accepts every entry, since the incremented count is above 0
    // each time. It therefore measures reading without filtering anything.
    list.OnEnumFolder = [&](bool, const std::string&) { return ++enumerated > 0; };
    list.BrowseTo(t.root);
    // Set while nothing has been read yet; the fourth name expected below, .hidden, appears only
    // if this setting survives until the list is shown.
    list.SetShowHidden(true);
    list.Refresh();
    EXPECT_EQ(enumerated, 0) << "read before it is shown";
    list.show();
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 4); }));
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{".hidden", "alpha.txt", "beta.txt", "sub"}));
}

TEST(ShellListView, AFileMadeOnDiskAppearsWithoutARefreshAndTheEnumerationEventFilters)
{
    Tree t;
    TShellListView list;
    list.OnEnumFolder = [](bool isFolder, const std::string& name) {
        // The length is tested first because size() is unsigned: for a name of three letters
        // size() - 4 would wrap to a huge position and compare would throw. A bare ".txt" is
        // turned away as well, having exactly four characters.
        return !isFolder && name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
    };
    list.show();
    list.BrowseTo(t.root);
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 2); }));
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"alpha.txt", "beta.txt"}));
    t.dir.Write("new.txt", "n");
    // This one must not show up. The handler has to be asked about files that arrive later too, so
    // the list grows from two names to three, not four.
    t.dir.Write("hidden.pas", "p");
    EXPECT_TRUE(SpinUntil([&] { return Loaded(list, 3); }));
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"alpha.txt", "beta.txt", "new.txt"}));
    // The filter applies to the folder shown only; browsing deeper still works.
    list.BrowseTo(t.root + "/sub/deep");
    // The handler turns down every folder, sub and deep among them, and still the list can be sent
    // there directly.
    EXPECT_EQ(list.RootFolder(), t.root + "/sub/deep");
    EXPECT_TRUE(list.View()->rootIndex().isValid());
}

// A folder that changes all the time (a compiler's temporary files) is listed again about once
// a second, not at every change: files made one by one over a second arrive in a few batches.
TEST(ShellListView, ABusyFolderIsListedAgainAtMostAboutOnceASecond)
{
    Tree t;
    TShellListView list;
    list.show();
    list.BrowseTo(t.root);
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 3); }));
    int batches = 0;
    QObject::connect(list.View()->model(), &QAbstractItemModel::rowsInserted, &list, [&](const QModelIndex& parent) {
        // rowsInserted is emitted for every parent in the model, so only rows put directly under
        // the folder shown are counted. Both indexes come from the view's own model and may be
        // compared.
        if (parent == list.View()->rootIndex())
            ++batches;
    });
    QElapsedTimer busy;
    busy.start();
    const int files = 20;
    for (int i = 0; i < files; ++i) {
        t.dir.Write("cc" + std::to_string(i) + ".o", "x");
        // A condition that never holds turns SpinUntil into a plain wait that runs to its time
        // limit. Twenty rounds of 50 ms spread the files over about a second.
        SpinUntil([] { return false; }, 50);
    }
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 3 + files); }));
    const qint64 ms = busy.elapsed();
    EXPECT_GE(batches, 1);
    // The limit grows with the time really taken, so a slow machine is allowed more batches. The
    // division drops the remainder: a run lasting two and a half relist intervals may have 2 + 2 =
    // 4 batches, still far fewer than the 20 files.
    EXPECT_LE(batches, ms / TShellFolderModel::kRelistMs + 2) << ms << " ms";
}

// The views show a sorting and filtering proxy, with the folder model behind it. Both casts are
// unchecked, so this may only be given a view built that way, as the list's and the tree's are
// here.
TShellFolderModel& FolderModel(QAbstractItemView& view)
{
    return *static_cast<TShellFolderModel*>(static_cast<QSortFilterProxyModel*>(view.model())->sourceModel());
}

// Returns the names directly below parent, in the order of the tree's rows. The parent must be an
// index of the tree's own model, not of the folder model behind the proxy.
std::vector<std::string> TreeNames(TShellTreeView& tree, const QModelIndex& parent)
{
    std::vector<std::string> names;
    for (int row = 0; row < tree.model()->rowCount(parent); ++row)
        names.push_back(tree.model()->index(row, 0, parent).data().toString().toStdString());
    return names;
}

// A view that is not shown (a hidden panel, another page) watches no folder, so that a busy
// folder costs it nothing; shown again it reads its folders again and shows what changed
// meanwhile. A list watches only the folder it shows, not the ones above it; a tree only its open
// folders.
TEST(ShellViews, AViewNotShownWatchesNothingAndCatchesUpWhenShown)
{
    Tree t;
    TShellListView list;
    list.BrowseTo(t.root);
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 3); }));
    TShellFolderModel& files = FolderModel(*list.View());
    // The folder has been read by now, yet nothing is watched: reading a folder and watching it
    // are separate, and only being shown starts the second.
    EXPECT_TRUE(files.WatchedFolders().empty());
    list.show();
    EXPECT_EQ(files.WatchedFolders(), std::vector<std::string>{t.root});
    list.hide();
    EXPECT_TRUE(files.WatchedFolders().empty());
    t.dir.Write("new.txt", "n");
    // Two quiet periods leave a watcher that was wrongly still running the time to report new.txt.
    // Only after such a wait does the unchanged count of three mean something.
    SpinUntil([] { return false; }, 2 * TShellFolderModel::kQuietMs);
    EXPECT_TRUE(Loaded(list, 3));
    list.show();
    EXPECT_TRUE(SpinUntil([&] { return Loaded(list, 4); }));

    TShellTreeView tree;
    tree.BrowseTo(t.root + "/sub");
    TShellFolderModel& folders = FolderModel(tree);
    EXPECT_TRUE(folders.WatchedFolders().empty());
    tree.show();
    EXPECT_FALSE(folders.WatchedFolders().empty());
    tree.hide();
    EXPECT_TRUE(folders.WatchedFolders().empty());
    QDir().mkpath(QString::fromStdString(t.root + "/made"));
    SpinUntil([] { return false; }, 2 * TShellFolderModel::kQuietMs);
    // The parent of the current item is the Tree's root folder. It also holds files, but the tree
    // lists folders only, so sub is its one child until "made" is noticed.
    EXPECT_EQ(TreeNames(tree, tree.currentIndex().parent()), std::vector<std::string>{"sub"});
    tree.show();
    EXPECT_TRUE(SpinUntil([&] {
        return TreeNames(tree, tree.currentIndex().parent()) == (std::vector<std::string>{"made", "sub"});
    }));
    // The list is held in a variable so that begin, end and the comparison all belong to the same
    // container, even if each call were to return a new one.
    auto watched = [&](const std::string& folder) {
        const auto all = folders.WatchedFolders();
        return std::find(all.begin(), all.end(), folder) != all.end();
    };
    EXPECT_TRUE(watched(t.root));
    // Closing the folder is enough to end its watch, although the tree itself stays shown.
    tree.collapse(tree.currentIndex().parent());
    EXPECT_FALSE(watched(t.root));
}

TEST(ShellListView, DoubleClicksInBothModes)
{
    Tree t;
    TShellListView list;
    list.resize(500, 400);
    list.show();
    std::vector<std::string> started;
    // Paths are recorded here in place of being opened, so the test can tell what would have been
    // started.
    list.ShellExecute = [&](const std::string& path) { started.push_back(path); };
    std::vector<TShiftState> presses;
    // Notes the shift state of each press. A double click arrives as two presses, and only the
    // second carries ssDouble.
    list.OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int, int) { presses.push_back(shift); };
    int folderChanges = 0;
    list.OnFolderChange = [&](TObject*) { ++folderChanges; };
    list.BrowseTo(t.root);
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 3); }));

    for (TShellViewStyle style : {vsReport, vsList}) {
        list.SetViewStyle(style);
        // In this mode the list starts nothing itself; the presses reach OnMouseDown and the
        // program decides what a double click means.
        list.SetDblClickMode(dmApplication);
        presses.clear();
        DoubleClickItem(list.View(), ShownItem(list, "alpha.txt"), Qt::ShiftModifier);
        EXPECT_TRUE(started.empty()) << "the application answers";
        // This has to be an ASSERT, because the next lines index the vector and would read past
        // its end if a press were missing.
        ASSERT_EQ(presses.size(), 2u);
        EXPECT_FALSE(presses[0].Contains(ssDouble));
        EXPECT_TRUE(presses[1].Contains(ssDouble) && presses[1].Contains(ssShift));

        list.SetDblClickMode(dmShellExecute);
        DoubleClickItem(list.View(), ShownItem(list, "alpha.txt"));
        EXPECT_EQ(started, std::vector<std::string>{t.root + "/alpha.txt"});
        // Emptied for the next style, whose first check expects that nothing has been started.
        started.clear();
    }
    // The mode is still dmShellExecute from the last round, but a folder is entered inside the
    // list and not handed to ShellExecute.
    DoubleClickItem(list.View(), ShownItem(list, "sub"));
    EXPECT_EQ(list.RootFolder(), t.root + "/sub");
    // The handler was already set when the list was sent to the Tree's root, so this 1 covers both
    // that step and the double click: together they report a single change.
    EXPECT_EQ(folderChanges, 1);
}

// A click selects one cell in the list styles and the whole row in details: the commands on the
// selection see the clicked items in every style.
TEST(ShellListView, ClickedItemsAreTheSelectionInEveryStyle)
{
    Tree t;
    TShellListView list;
    list.resize(500, 400);
    list.show();
    list.BrowseTo(t.root);
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 3); }));
    for (TShellViewStyle style : {vsReport, vsList, vsIcon, vsThumbnail}) {
        list.SetViewStyle(style);
        // The new style's items need their places before a click can be aimed at one of them.
        QApplication::processEvents();
        ClickItem(list.View(), ShownItem(list, "beta.txt"));
        EXPECT_EQ(list.SelectedPaths(), std::vector<std::string>{t.root + "/beta.txt"}) << style;
        EXPECT_EQ(list.SelectedPath(), t.root + "/beta.txt") << style;
        ClickItem(list.View(), ShownItem(list, "alpha.txt"), Qt::ControlModifier);
        // beta.txt was clicked first, yet alpha.txt comes first: the names follow the list's order
        // and not the order of the clicks. In the next round a plain click has to replace this
        // selection of two.
        EXPECT_EQ(list.SelectedNames(), (std::vector<std::string>{"alpha.txt", "beta.txt"})) << style;
    }
}

// Sizes and dates read as in German, whatever the system locale.
TEST(ShellListView, SizesAndDatesInGerman)
{
    Tree t;
    // 814 stays below 1024 and is written in whole bytes, while 2150 / 1024 is 2.0996, which
    // rounds to 2,1 with the German decimal comma.
    t.dir.Write("small.txt", std::string(814, 'x'));
    t.dir.Write("large.txt", std::string(2150, 'x'));
    const QDateTime when(QDate(2026, 12, 16), QTime(3, 26, 40));
    for (const char* name : {"small.txt", "large.txt"}) {
        QFile f(QString::fromStdString(t.root + "/" + name));
        // setFileTime needs an open file. ReadWrite opens it without cutting it to nothing, so the
        // sizes written above remain.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    TShellListView list;
    list.SetViewStyle(vsReport);
    list.BrowseTo(t.root);
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 5); }));
    QAbstractItemView* view = list.View();
    // Finds the item by its name and then takes another column of the same row. The parent is
    // needed because the rows lie below the index of the folder shown; column 1 holds the size and
    // column 3 the date.
    auto cell = [&](const char* name, int column) {
        const QModelIndex item = ShownItem(list, name);
        return view->model()->index(item.row(), column, item.parent()).data().toString();
    };
    // The names can be there before the sizes, hence a second wait. Its result is not needed: if
    // the cell stays empty, the comparison below fails and shows it.
    SpinUntil([&] { return !cell("large.txt", 1).isEmpty(); });
    EXPECT_EQ(cell("large.txt", 1), QString::fromUtf8("2,1 kB"));
    EXPECT_EQ(cell("small.txt", 1), QString::fromUtf8("814 Bytes"));
    // The time was set with 40 seconds; the text ends at the minutes and does not round them up.
    EXPECT_EQ(cell("large.txt", 3), "16.12.2026 03:26");
}

TEST(ShellListView, IncrementalSearchAndKeys)
{
    Tree t;
    TShellListView list;
    list.BrowseTo(t.root);
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 3); }));
    // A capital B finds beta.txt, so the case of the typed letter does not matter.
    list.View()->keyboardSearch("B");
    EXPECT_EQ(list.SelectedPath(), t.root + "/beta.txt");
    list.View()->keyboardSearch("x"); // "bx" matches nothing: the selection stays
    EXPECT_EQ(list.SelectedPath(), t.root + "/beta.txt");

    std::vector<std::pair<QString, QString>> asked;
    // With this handler set, it decides what matches. It asks for captions that end with the typed
    // text, so "b" must lead to sub and not to beta.txt, which merely begins with it.
    list.OnIncrementalSearch = [&](const QString& typed, const QString& caption) {
        asked.emplace_back(typed, caption);
        return caption.endsWith(typed);
    };
    // Keys that follow each other within keyboardInputInterval count as one search text. Without
    // the pause the next letter would be added to "bx", and "bxb" ends no name.
    SpinUntil([] { return false; }, QApplication::keyboardInputInterval() + 50); // a new search
    list.View()->keyboardSearch("b");
    EXPECT_EQ(list.SelectedPath(), t.root + "/sub");
    EXPECT_FALSE(asked.empty());

    int keys = 0;
    list.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        if (key == VK_RETURN) {
            ++keys;
            // The key is passed by reference, and setting it to 0 tells the list that the press
            // has been dealt with.
            key = 0;
        }
    };
    std::vector<std::string> started;
    list.ShellExecute = [&](const std::string& path) { started.push_back(path); };
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack;
    // postEvent would need one made with new.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list.View(), &enter);
    EXPECT_EQ(keys, 1);
    EXPECT_TRUE(started.empty()) << "a consumed key does nothing more";
}

TEST(ShellPathBar, PartsFavouritesAndNewFolders)
{
    Tree t;
    TShellPathBar bar;
    int changes = 0;
    std::vector<std::string> clicked;
    bar.OnPathChange = [&](TObject*) { ++changes; };
    bar.OnPartClick = [&](TObject*, const std::string& folder) { clicked.push_back(folder); };

    EXPECT_EQ(bar.Path(), "/");
    // The bar accepts the folder with its trailing slash and hands the path out without it.
    EXPECT_TRUE(bar.SetPath(t.root + "/sub/deep/"));
    EXPECT_EQ(bar.Path(), t.root + "/sub/deep");
    // A missing folder, a file and a relative path are all refused with false. The old path stays
    // and OnPathChange is silent, so the count remains at 1 from the one accepted path.
    EXPECT_FALSE(bar.SetPath(t.root + "/missing"));
    EXPECT_FALSE(bar.SetPath(t.root + "/alpha.txt"));
    EXPECT_FALSE(bar.SetPath("relative"));
    EXPECT_EQ(bar.Path(), t.root + "/sub/deep");
    EXPECT_EQ(changes, 1);

    QList<QToolButton*> parts;
    // The bar's other button, the one with a menu, belongs to the favourites; what is left are the
    // parts of the path, in the order they were made.
    for (QToolButton* b : bar.findChildren<QToolButton*>())
        if (!b->menu())
            parts << b;
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts.front()->text(), "Arbeitsplatz");
    // The last part is the current folder, deep, so the one before it is sub. The click both
    // reports the full path to OnPartClick and moves the bar there.
    parts[parts.size() - 2]->click(); // ".../sub"
    EXPECT_EQ(clicked, std::vector<std::string>{t.root + "/sub"});
    EXPECT_EQ(bar.Path(), t.root + "/sub");

    // An empty path means the root, unlike other text without a leading slash, which is refused.
    EXPECT_TRUE(bar.SetPath(""));
    EXPECT_EQ(bar.Path(), "/");

    bar.SetPath(t.root);
    EXPECT_EQ(bar.NewFolder(), t.root + "/Neuer Ordner");
    // NewFolder makes the folder and returns its path. The first name is taken by now, so the
    // second gets a number, which starts at 2.
    EXPECT_EQ(bar.NewFolder(), t.root + "/Neuer Ordner (2)");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(t.root + "/Neuer Ordner (2)")).isDir());
}

// A folder named "a&b" showed as "ab" with a shortcut letter b, in the path and among the
// favourites; one that turns itself around showed reversed.
TEST(ShellPathBar, FolderNamesShowAsTheyAre)
{
    TempDir dir;
    // Two troublesome things in one name: an ampersand, which Qt reads as the mark of a shortcut
    // letter, and a character that reverses the text after it. The first must show as itself, the
    // second as its escaped bytes.
    const std::string folder = dir.Path() + "/a&b \xE2\x80\xAEtxt";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string shown = dir.Path() + "/a&b \\xE2\\x80\\xAEtxt";
    TShellPathBar bar;
    ASSERT_TRUE(bar.SetPath(folder));
    QToolButton* last = nullptr;
    QMenu* favourites = nullptr;
    // The loop keeps overwriting last, so it ends with the button made last, which is the part for
    // the folder itself. The button with the menu is kept apart for the favourites.
    for (QToolButton* b : bar.findChildren<QToolButton*>()) {
        if (b->menu())
            favourites = b->menu();
        else
            last = b;
    }
    ASSERT_NE(last, nullptr);
    ASSERT_NE(favourites, nullptr);
    // A part is labelled with its own folder name alone, hence the cut after the last slash; a
    // favourite below shows its whole path.
    EXPECT_EQ(MenuTextShown(last->text()).text, shown.substr(shown.rfind('/') + 1));
    EXPECT_EQ(MenuTextShown(last->text()).shortcuts, "");

    // The bar is moved away first. Otherwise it would already stand on the folder, and the final
    // check would pass even if triggering the favourite did nothing.
    bar.SetPath("/");
    bar.SetFavorites({folder});
    ASSERT_EQ(favourites->actions().size(), 1);
    EXPECT_EQ(MenuTextShown(favourites->actions().front()->text()).text, shown);
    EXPECT_EQ(MenuTextShown(favourites->actions().front()->text()).shortcuts, "");
    favourites->actions().front()->trigger();
    // The escapes are for display only; choosing the favourite goes to the path with its original
    // bytes.
    EXPECT_EQ(bar.Path(), folder);
}

TEST(ShellClipboard, CopiedAndCutFilesInBothFormats)
{
    // A space and a letter outside ASCII both have to be percent-encoded in a file URL and come
    // back unchanged.
    const std::vector<std::string> files = {"/tmp/a b.txt", "/tmp/\xc3\xa4.txt"};
    for (bool cut : {false, true}) {
        // The caller owns the returned data, so it is held in a unique_ptr and freed at the end of
        // each round.
        std::unique_ptr<QMimeData> data(ShellClipboard::FilesMimeData(files, cut));
        EXPECT_EQ(data->urls().size(), 2);
        // This format carries what a uri list cannot: its first line says whether the files were
        // copied or cut, and the file URLs follow, one to a line.
        EXPECT_TRUE(data->data("x-special/gnome-copied-files").startsWith(cut ? "cut\nfile:///tmp/a%20b.txt" : "copy\n"));
        // It starts with the wrong answer, so the check below passes only if FilesOf really sets
        // it. The same holds for cut = true further down.
        bool readCut = !cut;
        EXPECT_EQ(ShellClipboard::FilesOf(data.get(), readCut), files);
        EXPECT_EQ(readCut, cut);
    }
    QMimeData plain; // only a uri list, as other programs offer it: copied
    // A web address has no local path, so of these two only /x comes back.
    plain.setUrls({QUrl::fromLocalFile("/x"), QUrl("https://example.org/y")});
    bool cut = true;
    EXPECT_EQ(ShellClipboard::FilesOf(&plain, cut), std::vector<std::string>{"/x"});
    EXPECT_FALSE(cut);
}

TEST(ShellClipboard, PastingNeverOverwrites)
{
    Tree t;
    const std::string r = t.root;
    QDir().mkpath(QString::fromStdString(r + "/target"));
    auto exists = [](const std::string& p) { return QFileInfo::exists(QString::fromStdString(p)); };

    // PasteFiles returns one entry for each file that could not be pasted, so an empty result
    // means success. The arguments are the files, whether they were cut, and the target folder.
    EXPECT_TRUE(ShellClipboard::PasteFiles({r + "/alpha.txt"}, false, r).empty());
    EXPECT_TRUE(ShellClipboard::PasteFiles({r + "/alpha.txt"}, false, r + "/").empty());
    // The mark goes before the extension, so the copy keeps its type. The second paste finds
    // "(Kopie)" taken and becomes "(Kopie 2)"; the slash at the end of its target makes no
    // difference.
    EXPECT_EQ(TempDir::Read(r + "/alpha (Kopie).txt"), "a");
    EXPECT_TRUE(exists(r + "/alpha (Kopie 2).txt"));

    // A folder is copied with everything below it, here two levels down to gamma.pas.
    EXPECT_TRUE(ShellClipboard::PasteFiles({r + "/sub"}, false, r + "/target").empty());
    EXPECT_EQ(TempDir::Read(r + "/target/sub/deep/gamma.pas"), "g");

    // Moving a file to where it already is succeeds and does nothing: there is no error, and the
    // file keeps its name.
    EXPECT_TRUE(ShellClipboard::PasteFiles({r + "/beta.txt"}, true, r).empty()) << "cut into its own folder";
    EXPECT_TRUE(exists(r + "/beta.txt"));
    EXPECT_TRUE(ShellClipboard::PasteFiles({r + "/beta.txt"}, true, r + "/target").empty());
    EXPECT_FALSE(exists(r + "/beta.txt"));
    EXPECT_TRUE(exists(r + "/target/beta.txt"));

    // A folder copied to a place below itself would keep meeting its own copy, so this is refused
    // and reported as one entry.
    EXPECT_EQ(ShellClipboard::PasteFiles({r + "/sub"}, false, r + "/sub/deep").size(), 1u) << "into itself";
    EXPECT_EQ(ShellClipboard::PasteFiles({r + "/gone.txt"}, false, r).size(), 1u);
}

namespace {

// A picture with gradients and edges, saved by Qt as a JPEG.
std::string JpegFixture(const TempDir& dir, const std::string& name, QSize size)
{
    // A new QImage of a given size has undefined pixels; the gradient covers all of them before
    // anything else is drawn.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(20, 40, 200));
    g.setColorAt(0.5, QColor(240, 220, 30));
    g.setColorAt(1, QColor(180, 10, 60));
    p.fillRect(image.rect(), g);
    p.setBrush(Qt::white);
    // The ellipse starts a quarter of the way in and is half as wide and high as the picture, so
    // the middle is pure white whatever the size. The test of the shown thumbnails looks for
    // exactly that.
    p.drawEllipse(QRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2));
    // Painting has to be finished before the image is saved.
    p.end();
    const std::string file = dir.File(name);
    image.save(QString::fromStdString(file), "JPG", 92);
    return file;
}

// The average difference per colour channel, from 0 for equal pictures to 255. If every pixel
// differs by 6 in red alone, the result is 6 / 3 = 2. The second picture must be at least as large
// as the first, and the first must not be empty, or the division is by zero.
double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

TEST(ShellThumbnails, ThumbnailThroughLibjpegMatchesQtsDecode)
{
    TempDir dir;
    const std::string file = JpegFixture(dir, "photo.jpg", QSize(800, 600));
    // The thumbnail goes through compression and back, so the limit of 4.0 below has to cover that
    // loss as well as the difference between two ways of scaling down.
    const QImage ours = ShellThumbnails::Decompress(ShellThumbnails::Compress(ShellThumbnails::MakeThumbnail(file, 96)));
    // The longer side becomes 96 and the other follows: 600 * 96 / 800 = 72. It is an ASSERT since
    // the pixel comparison relies on a picture with a size.
    ASSERT_EQ(ours.size(), QSize(96, 72));
    const QImage qts = QImage(QString::fromStdString(file)).scaled(ours.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(MeanDifference(ours.convertToFormat(QImage::Format_RGB32), qts.convertToFormat(QImage::Format_RGB32)), 4.0);

    // Broken files give no thumbnail and leave the process running.
    const std::string whole = TempDir::Read(file);
    // A JPEG cut off after 200 bytes, text under a picture's name, and an empty file: each fails
    // at a different point of reading.
    for (const std::string& bytes : {whole.substr(0, 200), std::string("not a picture"), std::string()}) {
        dir.Write("broken.jpg", bytes);
        EXPECT_TRUE(ShellThumbnails::MakeThumbnail(dir.File("broken.jpg"), 96).isNull()) << bytes.size();
    }
}

TEST(ShellThumbnails, TheCacheMakesThemOnItsThreadsAndKeepsThemCompressed)
{
    TempDir dir;
    const std::string jpeg = JpegFixture(dir, "a.jpg", QSize(400, 400));
    QImage png(50, 30, QImage::Format_ARGB32);
    png.fill(QColor(0, 128, 0, 128));
    png.save(QString::fromStdString(dir.File("b.png")));
    dir.Write("c.jpg", "broken");

    TShellThumbnailCache cache(64);
    std::vector<std::string> ready;
    cache.OnReady = [&](const std::string& f) { ready.push_back(f); };
    // The first request returns an empty picture at once and has the thumbnail made in the
    // background; OnReady then names the file.
    for (const auto& f : {jpeg, dir.File("b.png"), dir.File("c.jpg")})
        EXPECT_TRUE(cache.Thumbnail(f).isNull()) << "not made yet";
    // All three files are reported, the broken one included, so a view waiting for a thumbnail
    // also learns when there will be none.
    ASSERT_TRUE(SpinUntil([&] { return ready.size() == 3; }));
    EXPECT_EQ(cache.Thumbnail(jpeg).size(), QSize(64, 64));
    // 50x30 already fits into 64x64, and a small picture is not enlarged.
    EXPECT_EQ(cache.Thumbnail(dir.File("b.png")).size(), QSize(50, 30));
    EXPECT_TRUE(cache.Thumbnail(dir.File("c.jpg")).isNull());
    const std::string kept = cache.Compressed(jpeg);
    // FF D8 is the marker every JPEG stream begins with, so the cache keeps the thumbnail as a
    // JPEG and not as raw pixels.
    EXPECT_EQ(kept.substr(0, 2), "\xff\xd8");
    // Uncompressed, 64 * 64 pixels of 3 bytes take 12288 bytes; the kept form must need less than
    // half of that, 6144.
    EXPECT_LT(kept.size(), 64u * 64u * 3u / 2u);
    EXPECT_EQ(ready.size(), 3u) << "nothing is made twice";
}

namespace {

// A small JPEG as Qt writes it, its frame header then made to claim size.
std::string JpegClaiming(const TempDir& dir, bool progressive, QSize size)
{
    const std::string file = JpegFixture(dir, "small.jpg", QSize(16, 16));
    QImageWriter writer(QString::fromStdString(file), "JPG");
    writer.setProgressiveScanWrite(progressive);
    // The picture is read from the file as the argument, before write runs and replaces that same
    // file with the progressive or the single-scan form.
    writer.write(QImage(QString::fromStdString(file)));
    std::string bytes = TempDir::Read(file);
    // The frame header starts with FF C2 in a progressive JPEG and with FF C0 in a baseline one.
    const size_t sof = bytes.find(progressive ? "\xff\xc2" : "\xff\xc0");
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the function leaves by hand before it would write past the end.
    EXPECT_NE(sof, std::string::npos);
    if (sof == std::string::npos)
        return bytes;
    // After the two marker bytes come two for the length and one for the precision, so the height
    // stands at offset 5 and the width at 7, each with the high byte first. 16000 is 0x3E80 and is
    // stored as 3E 80.
    bytes[sof + 5] = char(size.height() >> 8);
    bytes[sof + 6] = char(size.height() & 0xFF);
    bytes[sof + 7] = char(size.width() >> 8);
    bytes[sof + 8] = char(size.width() & 0xFF);
    return bytes;
}

} // namespace

// A picture is judged by its header and its size before it is read or decoded: a JPEG of a few
// hundred bytes claiming 16000x16000 pixels in progressive scans (whose coefficients a decoder
// holds whole, 750 MB) is refused, while the same claim in one scan is decoded scaled down; a
// sparse file of 40 GB is never read. What is refused gets no thumbnail from the cache either.
TEST(ShellThumbnails, PicturesAreBoundedBeforeTheyAreDecoded)
{
    TempDir dir;
    const std::string claims = dir.Write("claims.jpg", JpegClaiming(dir, true, QSize(16000, 16000)));
    ASSERT_LT(TempDir::Read(claims).size(), 2000u);
    const std::string baseline = dir.Write("baseline.jpg", JpegClaiming(dir, false, QSize(16000, 16000)));
    // This header tells the true size, 16x16, so once the file is stretched its length on disk is
    // the only reason left to refuse it.
    const std::string big = dir.Write("big.jpg", JpegClaiming(dir, false, QSize(16, 16)));
    // 40 << 30 is 40 GB. truncate only moves the end of the file: the JPEG at its start stays
    // intact, and the rest is a hole that a file system with sparse files does not store.
    ASSERT_EQ(::truncate(big.c_str(), off_t(40) << 30), 0);
    const std::string bigPng = dir.File("big.png");
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(bigPng));
    ASSERT_EQ(::truncate(bigPng.c_str(), off_t(40) << 30), 0);

    EXPECT_TRUE(ShellThumbnails::MakeThumbnail(claims, 96).isNull());
    EXPECT_EQ(ShellThumbnails::MakeThumbnail(baseline, 96).size(), QSize(96, 96));
    EXPECT_TRUE(ShellThumbnails::MakeThumbnail(big, 96).isNull());
    EXPECT_TRUE(ShellThumbnails::MakeThumbnail(bigPng, 96).isNull());

    TShellThumbnailCache cache(96);
    std::vector<std::string> ready;
    cache.OnReady = [&](const std::string& f) { ready.push_back(f); };
    // The answers are ignored, as these calls only start the work; a refused file is reported
    // through OnReady like any other.
    for (const std::string& f : {claims, big, bigPng})
        cache.Thumbnail(f);
    ASSERT_TRUE(SpinUntil([&] { return ready.size() == 3; }));
    for (const std::string& f : {claims, big, bigPng})
        EXPECT_TRUE(cache.Thumbnail(f).isNull()) << f;
}

TEST(ShellListView, ThumbnailItemsKeepTheirSizeWhenTheThumbnailArrives)
{
    TempDir dir;
    JpegFixture(dir, "wide.jpg", QSize(300, 100));
    dir.Write("plain.txt", "t");
    TShellListView list;
    list.BrowseTo(dir.Path());
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 2); }));
    list.SetViewStyle(vsThumbnail);
    // An icon gives the size it can really supply within the 500x500 asked for. A missing icon
    // gives an invalid size, which counts as empty and fails the checks.
    auto iconSize = [&](const std::string& name) {
        const QIcon icon = qvariant_cast<QIcon>(ShownItem(list, name).data(Qt::DecorationRole));
        return icon.isNull() ? QSize() : icon.actualSize(QSize(500, 500));
    };
    // A picture of 300x100 scales to 96x32, but the item's icon has to be the full square before
    // and after the thumbnail arrives, or the items around it would move.
    EXPECT_EQ(iconSize("wide.jpg"), QSize(96, 96)) << "before";
    EXPECT_EQ(iconSize("plain.txt"), QSize(96, 96));
    // A fixed wait of half a second gives the thumbnail time to be made and shown; no condition
    // tells here that it has arrived.
    SpinUntil([] { return false; }, 500);
    EXPECT_EQ(iconSize("wide.jpg"), QSize(96, 96)) << "after";
    list.SetViewStyle(vsReport);
    EXPECT_FALSE(iconSize("plain.txt").isEmpty()) << "an icon even without an icon theme";
}

namespace {

// The picture an item shows at its view's size, as drawn.
QImage ShownPicture(TShellListView& list, const std::string& name)
{
    const QIcon icon = qvariant_cast<QIcon>(ShownItem(list, name).data(Qt::DecorationRole));
    const QSize size = list.View()->iconSize(); // none of its own in details: the small size
    return icon.pixmap(size.isValid() ? size : QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// One pixel more than half opaque is enough. A fully transparent picture has none, and neither has
// an empty one, for which the loops do not run at all.
bool HasInk(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 128)
                return true;
    return false;
}

} // namespace

// Every item of every style shows a picture, also after the application's style was replaced
// while the views showed (as applying a theme does); files show the picture of their type where
// the installed set has one, and JPEG thumbnails their own picture.
TEST(ShellListView, EveryItemShowsThePictureOfItsTypeInEveryStyle)
{
    TempDir dir;
    for (const char* name : {"a.txt", "b.txt"})
        dir.Write(name, "text");
    dir.Write("prog.c", "int main(void) { return 0; }\n");
    QDir().mkpath(QString::fromStdString(dir.File("folder")));
    JpegFixture(dir, "one.jpg", QSize(200, 200));
    JpegFixture(dir, "two.jpg", QSize(300, 200));
    const std::vector<std::string> names = {"a.txt", "b.txt", "folder", "one.jpg", "prog.c", "two.jpg"};
    TShellListView list;
    list.resize(600, 400);
    list.show();
    list.BrowseTo(dir.Path());
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, names.size()); }));
    // Every style is shown once before the theme changes, so that views already in use have to
    // come through the change, not just fresh ones.
    for (TShellViewStyle style : {vsReport, vsList, vsIcon, vsThumbnail}) {
        list.SetViewStyle(style);
        QApplication::processEvents();
    }
    ApplyTheme("Default");
    QApplication::processEvents();
    // Which pictures exist depends on the icon set installed. Without one for images and one for
    // text, the two types may look alike, and the comparison further down is left out.
    const bool typed = !NamedPicture("image-x-generic").isNull() && !NamedPicture("text-x-generic").isNull();
    for (TShellViewStyle style : {vsReport, vsList, vsIcon, vsThumbnail}) {
        list.SetViewStyle(style);
        QApplication::processEvents();
        for (const std::string& name : names)
            EXPECT_TRUE(HasInk(ShownPicture(list, name))) << name << " in style " << style;
        EXPECT_NE(ShownPicture(list, "folder"), ShownPicture(list, "a.txt")) << style;
        // The thumbnail style is excepted because a JPEG there shows itself and not the picture of
        // its type.
        if (typed && style != vsThumbnail) {
            EXPECT_NE(ShownPicture(list, "one.jpg"), ShownPicture(list, "a.txt")) << style;
        }
    }
    list.SetViewStyle(vsThumbnail);
    ASSERT_TRUE(SpinUntil([&] {
        const QImage shown = ShownPicture(list, "one.jpg");
        const QRgb middle = shown.pixel(shown.width() / 2, shown.height() / 2);
        // The limit lies below 255 because JPEG compression and scaling can tint the white of the
        // ellipse a little.
        return qRed(middle) > 230 && qGreen(middle) > 230 && qBlue(middle) > 230;
    })) << "the thumbnail shows the JPEG's white middle";
}

// Names are bytes: a name that is no UTF-8 or holds a line break shows (its odd bytes escaped),
// and the views hand out its own bytes, so it opens; a folder of such a name shows in the tree.
TEST(ShellViews, EveryNameShowsAndKeepsItsBytes)
{
    Tree t;
    // E4, FF and FC are not valid UTF-8 where they stand, and the second name has a real line
    // break in it.
    const std::string latin = "latin\xE4\xFF.txt", broken = "new\nline.txt", folder = "ordner\xFC";
    t.dir.Write(latin, "l");
    t.dir.Write(broken, "n");
    // The system call takes the name as bytes. Going through a QString could change bytes that are
    // no UTF-8.
    ASSERT_EQ(::mkdir((t.root + "/" + folder).c_str(), 0700), 0);

    TShellListView list;
    list.resize(500, 400);
    list.show();
    std::vector<std::string> started;
    list.ShellExecute = [&](const std::string& path) { started.push_back(path); };
    list.BrowseTo(t.root + "/" + latin);
    ASSERT_TRUE(SpinUntil([&] { return Loaded(list, 6); }));
    // Each odd byte shows as a backslash, an x and two hex digits, so the line break becomes \x0A.
    // Six names: the three of the Tree and the three made here.
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"alpha.txt", "beta.txt", "latin\\xE4\\xFF.txt",
                                                          "new\\x0Aline.txt", "ordner\\xFC", "sub"}));
    EXPECT_EQ(list.SelectedPaths(), std::vector<std::string>{t.root + "/" + latin});
    for (TShellViewStyle style : {vsReport, vsList}) {
        list.SetViewStyle(style);
        QApplication::processEvents();
        DoubleClickItem(list.View(), ShownItem(list, "new\\x0Aline.txt"));
        // The item was looked up by the escaped name it shows, but the path handed out holds the
        // real line break, so it names the file on disk.
        EXPECT_EQ(started, std::vector<std::string>{t.root + "/" + broken}) << style;
        started.clear();
    }
    DoubleClickItem(list.View(), ShownItem(list, "ordner\\xFC"));
    EXPECT_EQ(list.RootFolder(), t.root + "/" + folder);

    TShellTreeView tree;
    tree.BrowseTo(t.root + "/" + folder);
    EXPECT_EQ(tree.SelectedPath(), t.root + "/" + folder);
    EXPECT_EQ(tree.currentIndex().data().toString(), QString::fromUtf8("ordner\\xFC"));
    // The tree has a single row at its top level, and every other folder lies below it.
    EXPECT_TRUE(tree.model()->hasChildren(QModelIndex())) << "the root shows";
    EXPECT_EQ(tree.model()->rowCount(QModelIndex()), 1);
}
