// The file browser: the list filter, tree and path bar following each other, double clicks,
// the name and file clipboard commands, pasting with its questions, and the tab.
#include "app/panels/vy_fman.h"
#include "app/vy_class.h"
#include "app/vy_syn.h"
#include "shared/kl_ini.h"
#include "platform/ClipboardFormats.h"
#include "components/ShellViews.h"
#include "shared/dcOutPanel.h"
#include "shared/kl_forms.h"
#include "shared/kl_msgbx.h"
#include "tests/app/ScopedModal.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ShellListProbe.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Drives a file browser frame inside its tab against real files in a temporary folder and checks
// what the list, tree, path bar, clipboard and disk hold afterwards. The mask cases call
// FileShownByMasks directly; the other tests share a fixture that builds the same folders and a
// shown tab anew for each test. Contents of the list are compared by waiting for them, so tests
// that click or select items first wait until those items are there. Dialogs are answered by
// ScopedModal hooks, and the two settings tests put their own host in the global MainHost while
// they run.
struct MaskCase {
    const char* name;
    const char* file;
    const char* masks;
    bool shown;
};
// GoogleTest finds this by argument lookup and prints the case name on failure instead of the raw
// bytes of the struct.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class FileBrowserMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FileBrowserMasks, ExtensionWithItsDotAmongTheMasksUpperCased)
{
    EXPECT_EQ(FileShownByMasks(GetParam().file, GetParam().masks), GetParam().shown);
}

// Only the text from the last dot of the file name counts, with case ignored: "a.pas.bak" is
// compared as ".bak" and fails "*.pas", and in "/d.pas/readme" the dot belongs to the folder, so
// the file has no extension at all.
INSTANTIATE_TEST_SUITE_P(
    Files, FileBrowserMasks,
    ::testing::Values(MaskCase{"UpperCaseExtension", "/d/a.PAS", "*.pas;*.dpr", true},
                      MaskCase{"SecondMask", "/d/a.Dpr", "*.pas;*.dpr", true},
                      MaskCase{"NoExtension", "/d/Makefile", "*.pas;*.mak", false},
                      MaskCase{"LastExtensionOnly", "/d/a.pas.bak", "*.pas", false},
                      MaskCase{"MaskPrefixIsNoMatch", "/d/a.pa", "*.pas", false},
                      MaskCase{"FolderDotIgnored", "/d.pas/readme", "*.pas", false}), ByCaseName());

class FileBrowser : public ::testing::Test {
protected:
    // mkpath also makes missing parents, so src exists before the files are written into it. The
    // tab is built last and is given a size and shown, because the mouse tests need items that
    // have a place on screen.
    void SetUp() override
    {
        module = std::make_unique<TdmEditModule>();
        QDir().mkpath(QString::fromStdString(dir.File("src/sub")));
        QDir().mkpath(QString::fromStdString(dir.File("dst")));
        dir.Write("src/a.PAS", "program a;");
        dir.Write("src/b.txt", "b");
        dir.Write("src/Makefile", "all:");
        dir.Write("src/.hidden", "h");
        tab = std::make_unique<TFileManagerTabSheet>();
        frame = tab->Frame();
        tab->resize(900, 600);
        tab->show();
    }
    // The tab goes while the module still exists. KvModalHook is global and would otherwise carry
    // a hook over into the next test.
    void TearDown() override
    {
        tab.reset();
        KvModalHook = nullptr;
        QCoreApplication::processEvents();
    }
    // Returns the index of the first filter whose text starts with the prefix, or -1 if there is
    // none.
    int FilterEntry(const char* prefix) const
    {
        for (int i = 0; i < frame->cbFileManagerFilters->count(); ++i)
            if (frame->cbFileManagerFilters->itemText(i).startsWith(prefix))
                return i;
        return -1;
    }
    // Waits until the list holds exactly these names, since it may fill after BrowseTo has
    // returned. The expected names are put in byte order, e.g. ".hidden", "Makefile", "a.PAS",
    // "b.txt", and the comparison needs ShownNames to give the same order. Callers may list them
    // in any order.
    bool ShowsExactly(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return SpinUntil([&] { return ShownNames(*frame->velListView) == names; });
    }
    // Replaces the selection with the named rows. The names must not be empty, because the first
    // one becomes the current item, and each must already be shown.
    void Select(const std::vector<std::string>& names)
    {
        QAbstractItemView* view = frame->velListView->View();
        view->selectionModel()->clearSelection();
        for (const auto& name : names)
            view->selectionModel()->select(ShownItem(*frame->velListView, name), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current item without touching the selection just built; a selecting
        // flag could change it.
        view->selectionModel()->setCurrentIndex(ShownItem(*frame->velListView, names.front()), QItemSelectionModel::NoUpdate);
    }

    // Declared first and so destroyed last: the folder outlasts the module and the tab that work
    // in it.
    TempDir dir;
    std::unique_ptr<TdmEditModule> module;
    std::unique_ptr<TFileManagerTabSheet> tab;
    // Borrowed from the tab, not owned; not to be used once TearDown has reset the tab.
    TfrFileManager* frame = nullptr;
};

TEST_F(FileBrowser, FilterEntriesShowOnlyTheirFilesAndNoFolders)
{
    const int pascal = FilterEntry("Pascal");
    // Rules out both -1, no such filter, and 0, the entry that shows all files and that the loop
    // below expects as the fallback.
    ASSERT_GT(pascal, 0);
    frame->BrowseTo(dir.File("src"), 0);
    EXPECT_TRUE(ShowsExactly({"a.PAS", "b.txt", "Makefile", ".hidden"})) << "hidden files show, folders do not";
    frame->cbFileManagerFilters->setCurrentIndex(pascal);
    EXPECT_TRUE(ShowsExactly({"a.PAS"})) << "another filter refreshes the list";
    // Indexes a project or favourite entry may hold select the first entry.
    for (int index : {-1, -2147483647 - 1, frame->cbFileManagerFilters->count()}) {
        // Each pass starts from the Pascal filter, so an index of 0 afterwards must come from the
        // second call and is not left over from the pass before. The three bad indexes are -1, the
        // smallest int and the count, which is one past the last entry.
        frame->BrowseTo(dir.File("src"), pascal);
        frame->BrowseTo(dir.File("src"), index);
        EXPECT_EQ(frame->cbFileManagerFilters->currentIndex(), 0) << index;
    }
    EXPECT_TRUE(ShowsExactly({"a.PAS", "b.txt", "Makefile", ".hidden"}));
}

TEST_F(FileBrowser, TreeAndPathBarFollowEachOtherComparingExactly)
{
    // The two folders differ in case only, so this test needs a file system that tells them apart.
    QDir().mkpath(QString::fromStdString(dir.File("case/A")));
    QDir().mkpath(QString::fromStdString(dir.File("case/a")));
    frame->BrowseTo(dir.File("src"), 0);
    EXPECT_EQ(frame->CurrentFolder(), dir.File("src"));
    EXPECT_EQ(frame->spPath->Path(), dir.File("src"));
    EXPECT_EQ(frame->velListView->RootFolder(), dir.File("src"));
    EXPECT_EQ(tab->CurrentFolder(), dir.File("src"));

    // The final slash is dropped on the way: "case/A/" is reported as "case/A" by CurrentFolder.
    ASSERT_TRUE(frame->spPath->SetPath(dir.File("case/A/")));
    EXPECT_EQ(frame->CurrentFolder(), dir.File("case/A"));
    ASSERT_TRUE(frame->spPath->SetPath(dir.File("case/a")));
    EXPECT_EQ(frame->CurrentFolder(), dir.File("case/a")) << "another folder, though it differs in case only";
    EXPECT_EQ(frame->velListView->RootFolder(), dir.File("case/a"));

    // Now the other direction: the tree is moved and the path bar has to follow.
    frame->vetTreeView->BrowseTo(dir.File("src/sub"));
    EXPECT_EQ(frame->spPath->Path(), dir.File("src/sub"));
    // A refused path returns false and must leave the current folder where the tree put it.
    EXPECT_FALSE(frame->spPath->SetPath(dir.File("nowhere"))) << "only existing folders";
    EXPECT_EQ(frame->CurrentFolder(), dir.File("src/sub"));
}

TEST_F(FileBrowser, DoubleClickOpensFilesShiftInHexAndEnterAsText)
{
    std::vector<std::pair<std::string, bool>> opened;
    // The callback refers to a local vector and stays installed after the test body ends, so
    // nothing may open a file during TearDown.
    frame->OnOpenFile = [&](const std::string& f, bool hex) { opened.emplace_back(f, hex); };
    frame->BrowseTo(dir.File("src"), 0);
    ASSERT_TRUE(ShowsExactly({"a.PAS", "b.txt", "Makefile", ".hidden"}));
    for (int style : {0, 1}) {
        frame->SetViewStyle(style);
        // The view is fetched again after each style change, so the test does not depend on both
        // styles sharing one view object.
        QAbstractItemView* view = frame->velListView->View();
        for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::NoModifier)})
            DoubleClickItem(view, ShownItem(*frame->velListView, "b.txt"), mods);
        // The key event names no item; it acts on b.txt because the double clicks before it left
        // that item current.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
    }
    const std::string b = dir.File("src/b.txt");
    using Open = std::pair<std::string, bool>;
    // Three opens for each of the two styles: Shift double click gives true for hex, the plain
    // double click and Enter give false.
    EXPECT_EQ(opened, (std::vector<Open>{{b, true}, {b, false}, {b, false}, {b, true}, {b, false}, {b, false}}));
}

TEST_F(FileBrowser, NameAndFileClipboardCommandsTakeTheSelection)
{
    frame->BrowseTo(dir.File("src"), 0);
    ASSERT_TRUE(ShowsExactly({"a.PAS", "b.txt", "Makefile", ".hidden"}));
    Select({"a.PAS", "b.txt"});
    std::vector<std::string> shelved;
    frame->OnAddToPanel = [&](const std::string& f) { shelved.push_back(f); };
    frame->acFileManagerAddToPanel->trigger();
    EXPECT_EQ(shelved.size(), 2u);

    frame->acFileManagerCopyFilenameToClipboard->trigger();
    QString names = QApplication::clipboard()->text();
    // Either order of the two names is accepted, but every name, the last one included, must end
    // with CR LF.
    EXPECT_TRUE(names == "a.PAS\r\nb.txt\r\n" || names == "b.txt\r\na.PAS\r\n") << names.toStdString();
    frame->acFileManagerCopyToClipboard->trigger();
    // This command puts full paths on the clipboard, where the one before gave bare names.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QString::fromStdString(dir.File("src/"))));
    EXPECT_EQ(QApplication::clipboard()->text().count("\r\n"), 2);

    frame->acFileManagerCut->trigger();
    // Starts as false so that the true expected after Cut must have been set by FileListOf; after
    // Copy the same variable has to be set back to false.
    bool cut = false;
    EXPECT_EQ(FileListOf(QApplication::clipboard()->mimeData(), cut).size(), 2u);
    EXPECT_TRUE(cut);
    frame->acFileManagerCopy->trigger();
    EXPECT_EQ(FileListOf(QApplication::clipboard()->mimeData(), cut).size(), 2u);
    EXPECT_FALSE(cut);

    // Pasted into the folder shown; a copy into its own folder takes a "(Kopie)" name.
    frame->acFileManagerPaste->trigger();
    // Copy was the last command, so Paste duplicates the files instead of moving them. The suffix
    // goes before the extension: "a.PAS" becomes "a (Kopie).PAS".
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.File("src/a (Kopie).PAS"))));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.File("src/b (Kopie).txt"))));
}

TEST_F(FileBrowser, PasteAsksForEachExistingNameAndRefusesAFolderIntoItself)
{
    for (const char* name : {"1", "2", "3", "4"}) {
        dir.Write(std::string("src/") + name, "new");
        dir.Write(std::string("dst/") + name, "old");
    }
    std::vector<QString> texts;
    // One answer for each expected question. File 1 is replaced, 2 is kept, 3 is replaced, and
    // "yes to all" covers 4 without asking, hence three questions for four files and "new old new
    // new" at the end.
    std::vector<int> answers{mrYes, mrNo, mrYesToAll};
    ScopedModal modal([&](QDialog& d) {
        // A cast to a reference throws if some other dialog turns up, so an unexpected one cannot
        // pass unnoticed.
        auto& box = dynamic_cast<TwKvMessage&>(d);
        EXPECT_EQ(box.Headline(), "Datei existiert bereits");
        EXPECT_EQ(box.Buttons(), (TMessageBoxButtons{bnYes, bnNo, bnYesToAll, bnNoToAll, bnCancel}));
        texts.push_back(box.txMessage->text());
        // Taking the front needs a non-empty vector: a test that causes more questions must supply
        // more answers.
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    std::vector<std::string> files;
    for (const char* name : {"1", "2", "3", "4"})
        files.push_back(dir.File(std::string("src/") + name));
    EXPECT_TRUE(PasteFileList(files, false, dir.File("dst"), nullptr));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].toStdString(), "Die Datei \"" + dir.File("dst/1") + "\" existiert bereits. Wollen Sie sie ersetzen?");
    std::string contents;
    for (const char* name : {"1", "2", "3", "4"})
        contents += TempDir::Read(dir.File(std::string("dst/") + name)) + " ";
    EXPECT_EQ(contents, "new old new new ");

    // No to all, then Cancel in a second run.
    for (int first : {mrNoToAll, mrCancel}) {
        // The hook holds answers by reference, so refilling it scripts the next run. All four
        // names exist in dst, yet one question is expected, since "no to all" and Cancel both end
        // the asking. Only Cancel makes the paste return false.
        answers = {first};
        texts.clear();
        // The copy above left "new" in this file; it is reset so that "old" afterwards proves it
        // was not replaced.
        dir.Write("dst/1", "old");
        EXPECT_EQ(PasteFileList(files, true, dir.File("dst"), nullptr), first != mrCancel);
        EXPECT_EQ(texts.size(), 1u);
        EXPECT_EQ(TempDir::Read(dir.File("dst/1")), "old");
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.File("src/1")))) << "nothing moved that was not pasted";
    }

    answers = {mrOk};
    texts.clear();
    // A hook of its own, because the first one expects the headline and buttons of the replace
    // question, which the refusal does not have.
    ScopedModal refusal([&](QDialog& d) {
        texts.push_back(dynamic_cast<TwKvMessage&>(d).txMessage->text());
        return int(mrOk);
    });
    // src/sub lies inside src, so copying src there would put the folder into itself.
    PasteFileList({dir.File("src")}, false, dir.File("src/sub"), nullptr);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains("Ein Ordner kann nicht in sich selbst kopiert werden."));
}

TEST_F(FileBrowser, PasteAsksBeforeMergingAFolderWithNeinFirst)
{
    for (const char* folder : {"src/f", "dst/f", "src/g", "dst/g"})
        QDir().mkpath(QString::fromStdString(dir.File(folder)));
    // The two f folders have no file name in common, so merging them raises the folder question
    // only and none about single files.
    dir.Write("src/f/one", "1");
    dir.Write("dst/f/keep", "k");
    struct TShown {
        QString headline, text, defaultButton;
    };
    std::vector<TShown> shown;
    // Captured by reference: changing it later changes what the same hook answers.
    int answer = mrNo;
    ScopedModal modal([&](QDialog& d) {
        auto& box = dynamic_cast<TwKvMessage&>(d);
        QString byDefault;
        // The default button is what a bare Enter would press; it is recorded to show that merging
        // needs a deliberate choice.
        for (QPushButton* b : box.findChildren<QPushButton*>())
            if (b->isDefault())
                byDefault = b->text();
        shown.push_back({box.Headline(), box.txMessage->text(), byDefault});
        return answer;
    });
    // Answering No skips the folder but is not a cancel, so the result is still true.
    EXPECT_TRUE(PasteFileList({dir.File("src/f")}, false, dir.File("dst"), nullptr));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].headline, "Ordner existiert bereits");
    EXPECT_EQ(shown[0].text.toStdString(), "Der Ordner \"" + dir.File("dst/f") + "\" existiert bereits. Wollen Sie den "
                                           "Inhalt von \"" + dir.File("src/f") + "\" mit ihm zusammenführen? Dateien, "
                                           "die es in beiden gibt, werden einzeln erfragt.");
    EXPECT_EQ(shown[0].defaultButton, "&Nein");
    EXPECT_EQ(TempDir::Entries(dir.File("dst/f")), std::set<std::string>{"keep"});

    answer = mrYes;
    EXPECT_TRUE(PasteFileList({dir.File("src/f")}, false, dir.File("dst"), nullptr));
    // Merging adds "one" and leaves "keep", which exists only in the target, in place.
    EXPECT_EQ(TempDir::Entries(dir.File("dst/f")), (std::set<std::string>{"keep", "one"}));

    // A folder others may write is not offered for merging: the reason is shown instead.
    shown.clear();
    dir.Write("src/g/one", "1");
    dir.Write("dst/g/keep", "k");
    // Set with chmod after the folder exists, because the mode given when a folder is made is cut
    // down by the umask.
    ASSERT_EQ(::chmod(dir.File("dst/g").c_str(), 0777), 0);
    PasteFileList({dir.File("src/g")}, false, dir.File("dst"), nullptr);
    // The hook still answers Yes here, so a merge question would have led to a merge; "keep" alone
    // in dst/g shows that none was offered.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains("kann auch von anderen Benutzern ge\u00e4ndert werden")) << shown[0].text.toStdString();
    EXPECT_EQ(TempDir::Entries(dir.File("dst/g")), std::set<std::string>{"keep"});
}

TEST_F(FileBrowser, TabShowsItsFolderAndTheTreeCanBeHidden)
{
    TkvStatusBar bar;
    tab->SetStatusBar(&bar);
    EXPECT_EQ(tab->Kind(), tkFileBrowser);
    EXPECT_EQ(tab->Caption(), "Datei-Browser");
    tab->BrowseTo(dir.File("src"), 0);
    tab->UpdateStatus(uspAll);
    EXPECT_EQ(bar.PanelText(3).toStdString(), dir.File("src"));
    EXPECT_TRUE(frame->acFileManagerDisplayTree->isChecked());
    frame->acFileManagerDisplayTree->trigger();
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(frame->spTree->isHidden());
    EXPECT_FALSE(frame->acFileManagerDisplayTree->isChecked());
    frame->acFileManagerDisplayTree->trigger();
    EXPECT_FALSE(frame->spTree->isHidden());
    frame->SetViewStyle(3);
    EXPECT_EQ(frame->velListView->ViewStyle(), vsThumbnail);
    EXPECT_TRUE(frame->acFileManagerViewImage->isChecked());
    // 7 is outside 0 to 3, so the thumbnail style set just before has to remain.
    frame->SetViewStyle(7);
    EXPECT_EQ(frame->ViewStyle(), 3) << "other values change nothing";
}

// [Options] FileManagerDblClick and FileManagerViewStyle as the frame reads them from the main
// window's settings; a style outside 0 to 3 changes nothing.
class SettingsHost : public TkvMainHost {
public:
    explicit SettingsHost(const std::string& file) : ini(file, 0) {}
    TkvIniFile* Settings() const override { return &ini; }
    // Mutable because Settings is const but hands out a pointer through which the frame and the
    // tests may write.
    mutable TkvIniFile ini;
};

TEST_F(FileBrowser, ApplySettingsTakesTheDoubleClickModeAndTheViewStyle)
{
    SettingsHost host(dir.File("tessivo.ini"));
    // MainHost is global and the host is a local, so the old pointer must be put back before the
    // test ends. Use EXPECT and not ASSERT in between: a failing ASSERT returns at once and would
    // leave MainHost pointing at a destroyed object.
    TkvMainHost* old = MainHost;
    MainHost = &host;
    // The order of the cases matters. Style 7 comes right after 3 and expects the thumbnail view
    // to stay, so moving it would change the expected result.
    const struct {
        int dblClick, style;
        TShellDblClickMode mode;
        TShellViewStyle shown;
        QAction* checked;
    } cases[] = {{1, 2, dmShellExecute, vsIcon, frame->acFileManagerViewIcon},
                 {0, 3, dmApplication, vsThumbnail, frame->acFileManagerViewImage},
                 {0, 7, dmApplication, vsThumbnail, frame->acFileManagerViewImage},
                 {1, 1, dmShellExecute, vsList, frame->acFileManagerViewList},
                 {0, 0, dmApplication, vsReport, frame->acFileManagerViewDetail}};
    for (const auto& c : cases) {
        host.ini.WriteString("Options", "FileManagerDblClick", std::to_string(c.dblClick));
        host.ini.WriteString("Options", "FileManagerViewStyle", std::to_string(c.style));
        frame->BrowseTo(dir.File("src"), 0); // ends with ApplySettings
        EXPECT_EQ(frame->velListView->DblClickMode(), c.mode) << c.dblClick << c.style;
        EXPECT_EQ(frame->velListView->ViewStyle(), c.shown) << c.style;
        EXPECT_TRUE(c.checked->isChecked()) << c.style;
    }
    MainHost = old;
}

// The program never writes the view style: the options dialog's OK, which applies the settings
// again, keeps the view the user chose, while a value changed since is taken.
TEST_F(FileBrowser, ApplySettingsKeepsTheChosenViewUntilTheSettingChanges)
{
    SettingsHost host(dir.File("tessivo.ini"));
    TkvMainHost* old = MainHost;
    MainHost = &host;
    frame->BrowseTo(dir.File("src"), 0);
    // The settings file has no view style yet, and the frame starts with 0, the report view.
    EXPECT_EQ(frame->ViewStyle(), 0);
    frame->acFileManagerViewList->trigger();
    frame->ApplySettings();
    // The setting is the same as when it was last applied, so the list view chosen through the
    // action stays.
    EXPECT_EQ(frame->ViewStyle(), 1);
    EXPECT_TRUE(frame->acFileManagerViewList->isChecked());
    host.ini.WriteString("Options", "FileManagerViewStyle", "2");
    frame->ApplySettings();
    // The setting now differs from the one last applied, so it wins over the user's choice of 1.
    EXPECT_EQ(frame->ViewStyle(), 2);
    frame->acFileManagerViewImage->trigger();
    frame->BrowseTo(dir.File("src"), 0);
    // BrowseTo applies the settings again, but the stored 2 was already taken, so the 3 chosen
    // since stays. The comparison is therefore with the last value read and not with the view now
    // shown.
    EXPECT_EQ(frame->ViewStyle(), 3);
    MainHost = old;
}

TEST_F(FileBrowser, OpenTakesEverySelectedFileAsTextAndRefreshKeepsTheSelection)
{
    std::vector<std::pair<std::string, bool>> opened;
    frame->OnOpenFile = [&](const std::string& f, bool hex) { opened.emplace_back(f, hex); };
    frame->BrowseTo(dir.File("src"), 0);
    ASSERT_TRUE(ShowsExactly({"a.PAS", "b.txt", "Makefile", ".hidden"}));
    Select({"b.txt", "a.PAS"});
    frame->acFileManagerOpenFile->trigger();
    // Sorted because the test does not fix the order in which the selected files are opened.
    std::sort(opened.begin(), opened.end());
    using Open = std::pair<std::string, bool>;
    EXPECT_EQ(opened, (std::vector<Open>{{dir.File("src/a.PAS"), false}, {dir.File("src/b.txt"), false}}));

    // A new file changes the rows of the list, so the selection can survive the refresh only if it
    // follows the names.
    dir.Write("src/neu.txt", "n");
    frame->acFileManagerRefresh->trigger();
    EXPECT_TRUE(ShowsExactly({"a.PAS", "b.txt", "Makefile", ".hidden", "neu.txt"}));
    std::vector<std::string> selected = frame->velListView->SelectedNames();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"a.PAS", "b.txt"}));
}

// The commands act on an item clicked with the mouse, whichever style the list shows.
TEST_F(FileBrowser, CommandsTakeAClickedItemInEveryViewStyle)
{
    std::vector<std::string> opened, shelved;
    frame->OnOpenFile = [&](const std::string& f, bool) { opened.push_back(f); };
    frame->OnAddToPanel = [&](const std::string& f) { shelved.push_back(f); };
    frame->BrowseTo(dir.File("src"), 0);
    ASSERT_TRUE(ShowsExactly({"a.PAS", "b.txt", "Makefile", ".hidden"}));
    const std::string b = dir.File("src/b.txt");
    for (int style : {0, 1, 2, 3}) {
        frame->SetViewStyle(style);
        // Lets the view finish its layout after the style change, so that the click lands on the
        // item.
        QApplication::processEvents();
        ClickItem(frame->velListView->View(), ShownItem(*frame->velListView, "b.txt"));
        // Emptied after the click, so that only what the commands themselves report is compared.
        opened.clear();
        shelved.clear();
        frame->acFileManagerOpenFile->trigger();
        frame->acFileManagerAddToPanel->trigger();
        frame->acFileManagerCopyFilenameToClipboard->trigger();
        EXPECT_EQ(opened, std::vector<std::string>{b}) << style;
        EXPECT_EQ(shelved, std::vector<std::string>{b}) << style;
        EXPECT_EQ(QApplication::clipboard()->text(), "b.txt\r\n") << style;
    }
}

} // namespace
