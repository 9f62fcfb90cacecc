#include "app/vy_class.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "app/documents/vy_tabs.h"
#include "app/documents/vy_tabsLoad.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxTextDrawer.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/ScopeGuard.h"
#include "platform/TrustedLibrary.h"
#include "components/MPHexEditor.h"
#include "shared/kl_forms.h"
#include "shared/kl_msgbx.h"
#include "tests/support/EventSpy.h"
#include "tests/support/Groups.h"
#include "tests/support/KeptCopies.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempDir.h"
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStringList>
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <random>
#include <set>
#include <utility>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Plays the main window's part.
class FakeHost : public TkvMainHost {
public:
    void UpdateActionStates() override { ++actionUpdates; }
    void SetFormatOemChecked(bool value) override { oemChecked = value; }
    void OpenFile(const std::string& name, bool) override { opened = name; }
    void ShowOpenDialog() override { ++openDialogs; }
    bool ExecuteSaveDialog(std::string& name) override
    {
        proposed = name;
        if (saveAs.empty())
            return false;
        name = saveAs;
        return true;
    }
    std::string PlugInForFile(const std::string& name) const override
    {
        return name.size() > 4 && name.substr(name.size() - 4) == ".plg" ? plugIn : std::string();
    }
    void AddMessage(const QString& line) override { listed << line; }

    int actionUpdates = 0;
    bool oemChecked = false;
    std::string opened, proposed, saveAs, plugIn;
    int openDialogs = 0;
    QStringList listed;
};

class EditorTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini = std::make_unique<TIniFile>(settings.File("tessivo.ini"));
        module = std::make_unique<TdmEditModule>(nullptr, ini.get());
        MainHost = &host;
        KvModalHook = [this](QDialog& dialog) {
            for (QLabel* label : dialog.findChildren<QLabel*>())
                messages += label->text() + "\n";
            return modalAnswer;
        };
        tab = std::make_unique<TEditorTabSheet>();
        tab->SetStatusBar(&status);
    }
    void TearDown() override
    {
        tab.reset();
        MainHost = nullptr;
        KvModalHook = nullptr;
    }
    void SetBackups(int mode) { vy_settings::WriteSetting(*ini, vy_settings::options::Backupfiles, mode); }
    void Type(const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(tab->Editor(), &press);
    }

    TempDir dir;
    TempDir settings;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TdmEditModule> module;
    FakeHost host;
    TkvStatusBar status;
    QString messages;
    int modalAnswer = 1;
    std::unique_ptr<TEditorTabSheet> tab;
};

TEST(StatusBarTest, InsertPanelHoldsItsLongestTextInTheStatusFont)
{
    TkvStatusBar status;
    for (int pixels : {8, 13, 20}) {
        QFont font = status.font();
        font.setPixelSize(pixels);
        status.setFont(font);
        QLabel* panel = status.Panel(2);
        const int text = panel->fontMetrics().horizontalAdvance(QString::fromUtf8("Überschreiben"));
        EXPECT_GE(panel->minimumWidth(), TkvStatusBar::kFixedPanelWidth) << pixels;
        EXPECT_EQ(panel->minimumWidth(), panel->maximumWidth()) << pixels;
        panel->resize(panel->minimumWidth(), 20);
        EXPECT_GT(panel->contentsRect().width(), text) << pixels;
        EXPECT_EQ(status.Panel(0)->minimumWidth(), TkvStatusBar::kFixedPanelWidth) << pixels;
    }
}

// The caret's place far into a line of a gigabyte is shown whole: its panel grows for it.
TEST(StatusBarTest, TheCaretsPanelGrowsForAPlaceItCannotHold)
{
    TkvStatusBar status;
    QFont font = status.font();
    font.setPixelSize(13);
    status.setFont(font);
    QLabel* panel = status.Panel(0);
    status.SetPanelText(0, "1:1");
    EXPECT_EQ(panel->minimumWidth(), TkvStatusBar::kFixedPanelWidth);
    const QString far = "1:1073741829";
    status.SetPanelText(0, far);
    EXPECT_EQ(panel->minimumWidth(), panel->maximumWidth());
    panel->resize(panel->minimumWidth(), 20);
    EXPECT_GT(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(far));
}

// Each key changes the caret's panel, often the modified mark too: a new text there must not lay
// the status bar out again (nor the window after it). The panels keep the row's height, also when
// the status font grows or shrinks.
TEST(StatusBarTest, NewPanelTextsLayNothingOutAgain)
{
    struct Window {
        QMainWindow window;
        TkvStatusBar* status = new TkvStatusBar;
        explicit Window(int pixels)
        {
            window.setCentralWidget(new QWidget);
            window.setStatusBar(status);
            window.resize(600, 300);
            SetPixels(pixels);
            window.show();
            Settle();
        }
        void SetPixels(int pixels)
        {
            QFont font = status->font();
            font.setPixelSize(pixels);
            status->setFont(font);
            Settle();
        }
        // A layout may ask for the next one: each round until none is left.
        static void Settle()
        {
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
        }
    };
    Window changed(20);
    for (int pixels : {8, 13, 20, 8}) {
        changed.SetPixels(pixels);
        Window fresh(pixels);
        for (int i = 0; i < TkvStatusBar::kPanelCount; ++i) {
            EXPECT_EQ(fresh.status->Panel(i)->height(), fresh.status->Panel(TkvStatusBar::kPanelCount - 1)->height())
                << pixels << " panel " << i;
            EXPECT_EQ(changed.status->Panel(i)->geometry(), fresh.status->Panel(i)->geometry()) << pixels << " panel " << i;
        }
        EXPECT_EQ(changed.status->height(), fresh.status->height()) << pixels;

        const TEventSpy layouts(fresh.status, QEvent::LayoutRequest);
        const TEventSpy windowLayouts(&fresh.window, QEvent::LayoutRequest);
        for (const char* text : {"1:1", "12:345", "", "7:7"}) {
            fresh.status->SetPanelText(0, QString::fromUtf8(text));
            fresh.status->SetPanelText(1, QString::fromUtf8(*text ? "Geändert" : ""));
            fresh.status->SetPanelText(2, QString::fromUtf8(TkvStatusBar::kInsertTexts[*text ? 1 : 0]));
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_EQ(layouts.Count(), 0) << pixels;
        EXPECT_EQ(windowLayouts.Count(), 0) << pixels;
        EXPECT_EQ(fresh.status->PanelText(0), "7:7");
    }
}

TEST(BackupNameTest, ByModeAndExtension)
{
    const struct {
        const char* file;
        int mode;
        const char* backup;
    } cases[] = {
        {"/d/a.txt", 1, "/d/a.~txt"},  {"/d/README", 1, "/d/README~"}, {"/d/a.tar.gz", 1, "/d/a.tar.~gz"},
        {"/d.x/README", 1, "/d.x/README~"}, {"/d/a.txt", 2, "/d/a.txt.bak"}, {"/d/a.txt", 0, ""},
        {"/d/a.txt", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupFileName(c.file, c.mode), c.backup) << c.file << " " << c.mode;
}

TEST(ReplacePromptTest, StandsBelowOrAboveTheCaret)
{
    EXPECT_EQ(ReplacePromptPosition({40, 600}), QPoint(40, 330));
    EXPECT_EQ(ReplacePromptPosition({40, 100}), QPoint(40, 120));
    EXPECT_EQ(ReplacePromptPosition({40, 250}), QPoint(40, -20));
}

TEST_F(EditorTabTest, LoadTakesOnlyRegularFiles)
{
    EXPECT_FALSE(tab->LoadFromFile(dir.File("missing.txt")));
    const std::string fifo = dir.File("pipe.pas");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(tab->LoadFromFile(fifo));
    EXPECT_EQ(tab->FileName(), "");
    EXPECT_FALSE(tab->FileAge().valid);

    const std::string file = dir.Write("x.pas", "begin\r\nend.");
    ASSERT_TRUE(tab->LoadFromFile(file));
    EXPECT_EQ(tab->FileName(), file);
    EXPECT_EQ(tab->Editor()->Highlighter(), module->Highlighter("syPascal"));
    EXPECT_EQ(tab->Editor()->LineText(2), "end.");
    EXPECT_EQ(status.PanelText(3), QString::fromStdString(file));
}

// The file's highlighter is set before the text arrives; a file that cannot be loaded keeps
// the tab's text, name and highlighter.
TEST_F(EditorTabTest, AFailedLoadKeepsTheHighlighter)
{
    const std::string file = dir.Write("x.pas", "{ open\r\nend }");
    ASSERT_TRUE(tab->LoadFromFile(file));
    const intptr_t openComment = tab->Editor()->Lines()->LineRange(0);
    EXPECT_NE(openComment, tab->Editor()->Lines()->LineRange(1)) << "ranges of the Pascal highlighter";
    const std::string huge = dir.File("huge.c");
    ASSERT_EQ(truncate(dir.Write("huge.c", "").c_str(), 3LL << 30), 0); // sparse: nothing is read
    EXPECT_THROW(tab->LoadFromFile(huge), Exception);
    EXPECT_EQ(tab->Editor()->Highlighter(), module->Highlighter("syPascal"));
    EXPECT_EQ(tab->FileName(), file);
    EXPECT_EQ(tab->Editor()->LineText(2), "end }");
    EXPECT_EQ(tab->Editor()->Lines()->LineRange(0), openComment);
}

namespace {
// Loads from a few KB on aside, the worker pausing after every piece, while it lives.
struct SteppedLoad {
    explicit SteppedLoad(int pieceDelayMs = 2) { TEditorTabSheet::SetSteppedLoad(4096, 0, pieceDelayMs); }
    ~SteppedLoad() { TEditorTabSheet::SetSteppedLoad(16ll << 20, 100); }
};

// About 3 MB of CR LF text with umlauts, "€" and quotes in UTF-8 all through it.
std::string Utf8Text()
{
    std::string text;
    for (int i = 0; text.size() < 3000000; ++i)
        text += "Stra\xC3\x9F" "e " + std::to_string(i) + (i % 9 == 0 ? " \xE2\x80\x9E\xE2\x82\xAC\xE2\x80\x9C\r\n" : " \xC3\xBC\r\n");
    return text;
}
} // namespace

// A big file loads in steps: timers run between them, the tab shows its old text whole and
// refuses to save or load meanwhile, and the text is the one a load in one go gives.
TEST_F(EditorTabTest, ABigFileLoadsInStepsWithTheTabLocked)
{
    const std::string old = dir.Write("old.txt", "old text\r\n");
    ASSERT_TRUE(tab->LoadFromFile(old));
    const std::string big = dir.Write("big.txt", Utf8Text());
    TEditorTabSheet oneGo;
    ASSERT_TRUE(oneGo.LoadFromFile(big));
    ASSERT_EQ(oneGo.FileUtf8Form(), u8Decoded);

    const SteppedLoad stepped;
    int ticks = 0;
    bool sawOld = true, refused = true, readOnly = true;
    QString progress;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        sawOld = sawOld && tab->Editor()->Lines()->Count() == 2 && tab->Editor()->LineText(1) == "old text";
        refused = refused && tab->Loading() && !tab->Save() && !tab->SaveAs() && !tab->LoadFromFile(old);
        readOnly = readOnly && tab->Editor()->ReadOnly();
        progress = status.PanelText(3);
    });
    timer.start(0);
    ASSERT_TRUE(tab->LoadFromFile(big));
    timer.stop();
    EXPECT_GT(ticks, 3);
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(progress.startsWith("Lade ") && progress.endsWith(" %")) << progress.toStdString();
    EXPECT_FALSE(tab->Loading());
    EXPECT_FALSE(tab->Editor()->ReadOnly());
    EXPECT_EQ(status.PanelText(3), QString::fromStdString(big));
    EXPECT_EQ(tab->FileUtf8Form(), u8Decoded);
    EXPECT_TRUE(tab->Editor()->Lines()->Text() == oneGo.Editor()->Lines()->Text());
    EXPECT_EQ(tab->Editor()->Lines()->Count(), oneGo.Editor()->Lines()->Count());
    EXPECT_EQ(tab->Editor()->Lines()->LineEndingFormat(), lefCrLf);
    EXPECT_EQ(tab->FileName(), big);
}

// Closing while the load runs cancels it: the load unwinds silently and the tab keeps its text.
TEST_F(EditorTabTest, ACancelledLoadChangesNothing)
{
    const std::string old = dir.Write("old.txt", "old text");
    ASSERT_TRUE(tab->LoadFromFile(old));
    const std::string big = dir.Write("big.txt", Utf8Text());
    const SteppedLoad stepped;
    EXPECT_FALSE(TEditorTabSheet::CancelSteppedLoad()) << "no load runs";
    bool cancelled = false;
    QTimer::singleShot(0, [&] { cancelled = TEditorTabSheet::CancelSteppedLoad(); });
    EXPECT_THROW(tab->LoadFromFile(big), EAbort);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(tab->Loading());
    EXPECT_EQ(tab->FileName(), old);
    EXPECT_EQ(tab->Editor()->Lines()->Text(), "old text");
    EXPECT_FALSE(tab->Editor()->ReadOnly());
    EXPECT_EQ(status.PanelText(3), QString::fromStdString(old));
    // A later load goes through.
    ASSERT_TRUE(tab->LoadFromFile(big));
    EXPECT_EQ(tab->FileName(), big);
}

// While a long replace-all lets the windows repaint, what runs meanwhile finds the tab locked as
// during a load in steps: no load, no save, and a close comes again later.
TEST_F(EditorTabTest, AReplaceAllThatLetsTheWindowsRepaintKeepsTheTabLocked)
{
    const std::string old = dir.Write("old.txt", "const a;");
    ASSERT_TRUE(tab->LoadFromFile(old));
    const std::string other = dir.Write("other.txt", "other");
    ASSERT_TRUE(tab->Editor()->OnProgress);
    bool ran = false;
    bool locked = false;
    bool closeLater = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        locked = tab->Loading() && !tab->LoadFromFile(other) && !tab->Save();
        closeLater = TEditorTabSheet::CancelSteppedLoad();
    });
    for (int turn = 0; turn < 20 && !ran; ++turn)
        tab->Editor()->OnProgress(tab->Editor());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(closeLater);
    EXPECT_FALSE(tab->Loading());
    EXPECT_FALSE(TEditorTabSheet::CancelSteppedLoad());
    EXPECT_EQ(tab->FileName(), old);
    EXPECT_EQ(tab->Editor()->Lines()->Text(), "const a;");
}

// What the worker raises reaches the tab's caller as a load in one go raises it, and the tab
// stays as it was.
TEST_F(EditorTabTest, AnErrorOfTheWorkerArrivesAsInALoadInOneGo)
{
    const std::string old = dir.Write("old.txt", "old text");
    ASSERT_TRUE(tab->LoadFromFile(old));
    const std::string huge = dir.File("huge.txt");
    ASSERT_EQ(truncate(dir.Write("huge.txt", "").c_str(), 3LL << 30), 0); // sparse: nothing is read
    std::string oneGo;
    try {
        TTxEditStringList().LoadFromFile(huge);
    } catch (const EFileError& e) {
        oneGo = e.what();
    }
    ASSERT_FALSE(oneGo.empty());
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "early" : "own");
        if (early) {
            ASSERT_TRUE(TEditorTabSheet::StartEarlyLoad(huge, 2));
        }
        try {
            tab->LoadFromFile(huge);
            ADD_FAILURE() << "no error";
        } catch (const EFileError& e) {
            EXPECT_EQ(e.what(), oneGo);
        }
        EXPECT_FALSE(tab->Loading());
        EXPECT_EQ(tab->FileName(), old);
        EXPECT_EQ(tab->Editor()->Lines()->Text(), "old text");
    }
}

// A big start-up file read while the window is made: the tab that loads the same file unchanged
// and decoded takes its text and form; a file replaced since, or one loaded as bytes, is read
// anew; one that no tab asked for is dropped.
TEST_F(EditorTabTest, AnEarlyLoadIsTakenOnlyForTheSameFileLoadedTheSameWay)
{
    const SteppedLoad stepped;
    const std::string text = Utf8Text() + "\xE2\x86\x92\r\n"; // an arrow: kept as bytes, and said so
    const std::string big = dir.Write("big.txt", text);
    EXPECT_FALSE(TEditorTabSheet::StartEarlyLoad(dir.Write("small.txt", "x"), 2)) << "small files load at once";
    ASSERT_TRUE(TEditorTabSheet::StartEarlyLoad(big, 2));
    EXPECT_FALSE(TEditorTabSheet::StartEarlyLoad(big, 2)) << "one at a time";
    ASSERT_TRUE(tab->LoadFromFile(big));
    EXPECT_EQ(tab->FileUtf8Form(), u8Outside);
    ASSERT_EQ(host.listed.size(), 1);
    EXPECT_TRUE(host.listed[0].contains(QString::fromUtf8("außerhalb des Zeichensatzes")));
    EXPECT_EQ(tab->Editor()->LineText(1), "Stra\xC3\x9F" "e 0 \xE2\x80\x9E\xE2\x82\xAC\xE2\x80\x9C");
    EXPECT_EQ(tab->Editor()->Lines()->LineEndingFormat(), lefCrLf);
    EXPECT_FALSE(TEditorTabSheet::DropEarlyLoad()) << "taken";

    // The early load starts on file, then change runs before the tab loads it.
    const std::string bat = dir.Write("big.bat", Utf8Text());
    struct Case {
        const char* name;
        std::string file;
        std::function<void()> change;
        std::string firstLine;
        TUtf8Form form;
    };
    const std::vector<Case> cases = {
        {"replaced", big, [&] {
             EXPECT_EQ(std::rename(dir.Write("new.txt", "neu\r\n" + text).c_str(), big.c_str()), 0);
         }, "neu", u8Outside},
        {"rewritten", big, [&] { dir.Write("big.txt", Utf8Text()); }, "Stra\xDF" "e 0 \x84\x80\x93", u8Decoded},
        {"as bytes", bat, nullptr, "Stra\xC3\x9F" "e 0 \xE2\x80\x9E\xE2\x82\xAC\xE2\x80\x9C", u8None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("big.txt", text);
        ASSERT_TRUE(TEditorTabSheet::StartEarlyLoad(c.file, 2));
        if (c.change)
            c.change();
        ASSERT_TRUE(tab->LoadFromFile(c.file));
        EXPECT_EQ(tab->Editor()->LineText(1), c.firstLine);
        EXPECT_EQ(tab->FileUtf8Form(), c.form);
        EXPECT_FALSE(TEditorTabSheet::DropEarlyLoad()) << "dropped by the load";
    }

    ASSERT_TRUE(TEditorTabSheet::StartEarlyLoad(big, 2));
    EXPECT_TRUE(TEditorTabSheet::DropEarlyLoad());
    EXPECT_FALSE(TEditorTabSheet::DropEarlyLoad());
}

namespace {
// The ways another program changes a file while a tab reads it, and whether the tab then
// holds an older text than the disk.
struct TDiskChange {
    const char* name;
    std::function<void(const TempDir&, const std::string& file)> run;
    bool older;
};
const TDiskChange kDiskChanges[] = {
    {"replaced", [](const TempDir& dir, const std::string& file) {
         EXPECT_EQ(std::rename(dir.Write("other.txt", "neu\r\n").c_str(), file.c_str()), 0);
     }, true},
    {"grown", [](const TempDir&, const std::string& file) {
         FILE* f = std::fopen(file.c_str(), "ab");
         ASSERT_TRUE(f);
         std::fputs("angehängt\r\n", f);
         std::fclose(f);
     }, true},
    // The read fails at the new end, and the file is read again as it is now: some whole lines.
    {"truncated", [](const TempDir&, const std::string& file) {
         static const auto lines = static_cast<off_t>(Utf8Text().find("\r\n", 1000) + 2);
         EXPECT_EQ(truncate(file.c_str(), lines), 0);
     }, false},
};
} // namespace

// The stamp is the one before the read: a file replaced or grown while it loads, in one go or in
// steps, counts as changed on disk; a file left alone does not, nor one that shrank, which is
// read again as it is now.
TEST_F(EditorTabTest, AFileChangedWhileItLoadsCountsAsChanged)
{
    const std::string text = Utf8Text();
    const std::string file = dir.Write("a.txt", text);
    std::function<void()> change;
    // In one go the file changes after a piece is read; in steps, once the worker has read some.
    SetLoadPieceHookForTest([&] {
        if (change)
            std::exchange(change, nullptr)();
    });
    TScopeGuard unhook([] { SetLoadPieceHookForTest(nullptr); });
    QTimer reading;
    QObject::connect(&reading, &QTimer::timeout, [&] {
        const QString shown = status.PanelText(3);
        if (!change || !shown.startsWith("Lade ") || shown.endsWith(" 0 %"))
            return;
        EXPECT_TRUE(tab->Loading());
        EXPECT_FALSE(tab->FileChangedOnDisk()) << "no question while the load runs";
        std::exchange(change, nullptr)();
    });
    for (const bool steps : {false, true}) {
        SCOPED_TRACE(steps ? "in steps" : "in one go");
        // Pieces slow enough that the worker cannot read to the end before the timer sees
        // its progress, also on a loaded machine.
        std::optional<SteppedLoad> stepped;
        if (steps)
            stepped.emplace(40);
        ASSERT_TRUE(tab->LoadFromFile(file));
        EXPECT_FALSE(tab->FileChangedOnDisk());
        for (const TDiskChange& c : kDiskChanges) {
            SCOPED_TRACE(c.name);
            dir.Write("a.txt", text);
            bool changed = false;
            change = [&] {
                c.run(dir, file);
                changed = true;
            };
            if (steps)
                reading.start(0);
            ASSERT_TRUE(tab->LoadFromFile(file));
            reading.stop();
            EXPECT_TRUE(changed);
            EXPECT_EQ(tab->FileChangedOnDisk(), c.older);
            EXPECT_EQ(tab->Editor()->LineText(1), "Stra\xDF" "e 0 \x84\x80\x93");
            EXPECT_EQ(tab->Editor()->Lines()->Count() < 100, !c.older);
        }
    }
}

TEST_F(EditorTabTest, BackupsByModeReplaceAnOlderOne)
{
    for (int mode : {1, 2}) {
        const std::string file = dir.Write("a.txt", "old");
        const std::string backup = BackupFileName(file, mode);
        dir.Write(backup.substr(dir.Path().size() + 1), "older");
        ASSERT_TRUE(tab->LoadFromFile(file));
        tab->Editor()->Lines()->SetText("new");
        SetBackups(mode);
        ASSERT_TRUE(tab->Save());
        EXPECT_EQ(TempDir::Read(backup), "old") << mode;
        EXPECT_EQ(TempDir::Read(file), "new") << mode;
        EXPECT_FALSE(tab->Modified());
    }
}

TEST_F(EditorTabTest, AFailedBackupStopsTheSave)
{
    const std::string file = dir.Write("a.txt", "old");
    ASSERT_EQ(mkdir(dir.File("a.~txt").c_str(), 0700), 0); // a folder where the backup goes
    ASSERT_TRUE(tab->LoadFromFile(file));
    tab->Editor()->Lines()->SetText("new");
    tab->SetModified(true);
    SetBackups(1);
    EXPECT_FALSE(tab->Save());
    EXPECT_TRUE(tab->Modified());
    EXPECT_EQ(TempDir::Read(file), "old");
    EXPECT_TRUE(messages.contains("Die Sicherungskopie")) << messages.toStdString();
}

// The backup's name is the program's own choice: a link there, also one to another file of the
// user's, is replaced by the backup, and what it names keeps its bytes.
TEST_F(EditorTabTest, ABackupReplacesALinkAtItsNameInsteadOfWritingThroughIt)
{
    const std::string file = dir.Write("h.txt", "old");
    const std::string mine = dir.Write("mine.txt", "my other file");
    const std::string backup = BackupFileName(file, 2);
    ASSERT_EQ(symlink(mine.c_str(), backup.c_str()), 0);
    ASSERT_TRUE(tab->LoadFromFile(file));
    tab->Editor()->Lines()->SetText("new");
    SetBackups(2);
    ASSERT_TRUE(tab->Save()) << messages.toStdString();
    EXPECT_EQ(TempDir::Read(mine), "my other file");
    struct stat st;
    ASSERT_EQ(lstat(backup.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(TempDir::Read(backup), "old");
    EXPECT_EQ(TempDir::Read(file), "new");
}

// Another user's link at the backup name in a sticky shared folder: one the user may replace
// (here root) goes; one the user may not replace stops the save, which then changes nothing.
TEST_F(EditorTabTest, AnotherUsersLinkAtTheBackupNameIsReplacedOrStopsTheSave)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs root";
    const uid_t other = 65534;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string shared = dir.File("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string file = dir.Write("shared/h.txt", "old");
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    const std::string backup = BackupFileName(file, 2);
    ASSERT_EQ(mkdir(dir.File("home").c_str(), 0700), 0);
    const std::string victim = dir.Write("home/.bashrc", "my shell");
    ASSERT_EQ(symlink(victim.c_str(), backup.c_str()), 0);
    ASSERT_EQ(lchown(backup.c_str(), other, other), 0);
    SetBackups(2);

    ASSERT_TRUE(tab->LoadFromFile(file));
    tab->Editor()->Lines()->SetText("new");
    ASSERT_TRUE(tab->Save()) << messages.toStdString();
    EXPECT_EQ(TempDir::Read(victim), "my shell");
    struct stat st;
    ASSERT_EQ(lstat(backup.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(TempDir::Read(backup), "old");

    // The same as a user who may not replace root's link there: the file of that user that the
    // link names stays, and so do the document and the link.
    dir.Write("shared/h.txt", "old");
    ASSERT_EQ(chown(file.c_str(), other, other), 0);
    ASSERT_EQ(unlink(backup.c_str()), 0);
    ASSERT_EQ(mkdir(dir.File("nobody").c_str(), 0700), 0);
    ASSERT_EQ(chown(dir.File("nobody").c_str(), other, other), 0);
    const std::string theirs = dir.Write("nobody/.profile", "their shell");
    ASSERT_EQ(chown(theirs.c_str(), other, other), 0);
    ASSERT_EQ(symlink(theirs.c_str(), backup.c_str()), 0);
    ASSERT_TRUE(tab->LoadFromFile(file));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(other) != 0 || setuid(other) != 0)
            _exit(10);
        tab->Editor()->Lines()->SetText("new");
        tab->SetModified(true);
        bool saved = true;
        try {
            saved = tab->Save();
        } catch (...) {
            _exit(11);
        }
        _exit(saved ? 12 : !tab->Modified() ? 13 : !messages.contains("Die Sicherungskopie") ? 14 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempDir::Read(theirs), "their shell");
    EXPECT_EQ(TempDir::Read(file), "old");
    ASSERT_EQ(lstat(backup.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(TempDir::Entries(shared), (std::set<std::string>{"h.txt", "h.txt.bak"}));
}

// "Speichern unter" onto a dangling link another user planted in a sticky folder: the write is
// refused with a message that names the link and where it points, nothing is made there, and the
// tab keeps its name.
TEST_F(EditorTabTest, SaveAsOntoAPlantedDanglingLinkInAStickyFolderWritesNothing)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs root";
    const std::string shared = dir.File("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(mkdir(dir.File("home").c_str(), 0700), 0);
    const std::string aim = dir.File("home/report.txt");
    const std::string link = shared + "/report.txt";
    ASSERT_EQ(symlink(aim.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    tab->SetCaption("Unbenannt 1");
    tab->Editor()->Lines()->SetText("text");
    tab->SetModified(true);
    SetBackups(2);
    host.saveAs = link;
    std::string message;
    try {
        tab->SaveAs();
    } catch (const EFileError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("\"" + link + "\" zeigt auf \"" + aim + "\""), std::string::npos) << message;
    EXPECT_TRUE(TempDir::Entries(dir.File("home")).empty());
    EXPECT_EQ(TempDir::Entries(shared), std::set<std::string>{"report.txt"});
    EXPECT_EQ(tab->FileName(), "");
    EXPECT_EQ(tab->Caption(), QString("Unbenannt 1"));
    EXPECT_TRUE(tab->Modified());
}

// A save under the name the text was read from writes into the file that was read, or asks: the
// other user's link put in its place (mv shared.txt .o; ln -s ~/.bashrc shared.txt), a hard link
// of the user's file, a new file another program saved by rename, a file where a link was. "Nein"
// (the default) writes nothing anywhere; "Ja" replaces what stands at the name, never what a link
// there names; the file so written is the loaded one from then on.
TEST_F(EditorTabTest, ASaveUnderTheLoadedNameWritesIntoTheLoadedFileOrAsks)
{
    if (!CanActAsOtherUser())
        GTEST_SKIP() << "the other user's link needs root";
    const struct {
        const char* what;
        bool openedThroughLink;
        std::function<void(const TempDir&)> swap;
        const char* told;
    } cases[] = {
        {"the other user's link", false,
         [](const TempDir& d) {
             rename(d.File("share/shared.txt").c_str(), d.File("share/.o").c_str());
             symlink(d.File("home/.bashrc").c_str(), d.File("share/shared.txt").c_str());
             lchown(d.File("share/shared.txt").c_str(), 65534, 65534);
         },
         "steht jetzt eine symbolische Verknüpfung auf"},
        {"a hard link of the user's file", false,
         [](const TempDir& d) {
             rename(d.File("share/shared.txt").c_str(), d.File("share/.o").c_str());
             link(d.File("home/.bashrc").c_str(), d.File("share/shared.txt").c_str());
         },
         "steht jetzt eine andere Datei als die geöffnete"},
        {"a new file saved by rename", false,
         [](const TempDir& d) {
             ASSERT_TRUE(PlantAsOtherUser(d.File("share/.new"), "saved by another program"));
             rename(d.File("share/.new").c_str(), d.File("share/shared.txt").c_str());
         },
         "Sie gehört dem Benutzer"},
        {"a file where the link was", true,
         [](const TempDir& d) {
             unlink(d.File("share/link.txt").c_str());
             ASSERT_TRUE(PlantAsOtherUser(d.File("share/link.txt"), "planted"));
         },
         "war beim Öffnen eine symbolische Verknüpfung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        ASSERT_EQ(chmod(d.Path().c_str(), 0755), 0);
        ASSERT_EQ(mkdir(d.File("home").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(d.File("share").c_str(), 0770), 0);
        ASSERT_TRUE(GiveSharedGroup(d.File("share")));
        ASSERT_EQ(chmod(d.File("share").c_str(), 0770), 0);
        const std::string bashrc = d.Write("home/.bashrc", "my shell");
        const std::string shared = d.Write("share/shared.txt", "read");
        std::string name = shared;
        if (c.openedThroughLink) {
            name = d.File("share/link.txt");
            ASSERT_EQ(symlink(shared.c_str(), name.c_str()), 0);
        }
        SetBackups(2);
        ASSERT_TRUE(tab->LoadFromFile(name));
        tab->Editor()->Lines()->SetText("mine");
        tab->SetModified(true);
        c.swap(d);
        const std::string before = TempDir::Read(name);
        const std::set<std::string> entries = TempDir::Entries(d.File("share"));
        QString text, pressed;
        KvModalHook = [&](QDialog& box) {
            text = dynamic_cast<TwKvMessage&>(box).txMessage->text();
            pressed = dynamic_cast<TKelvraDialog&>(box).DefaultButton()->text();
            return int(mrNo);
        };
        EXPECT_FALSE(tab->Save());
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
        EXPECT_EQ(pressed, QString("&Nein"));
        EXPECT_TRUE(tab->Modified());
        EXPECT_EQ(TempDir::Read(bashrc), "my shell");
        EXPECT_EQ(TempDir::Read(name), before);
        EXPECT_EQ(TempDir::Entries(d.File("share")), entries);

        text.clear();
        KvModalHook = [&](QDialog& box) {
            text = dynamic_cast<TwKvMessage&>(box).txMessage->text();
            return int(mrYes);
        };
        ASSERT_TRUE(tab->Save()) << messages.toStdString();
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(TempDir::Read(bashrc), "my shell");
        struct stat st;
        ASSERT_EQ(lstat(name.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1);
        EXPECT_EQ(TempDir::Read(name), "mine");
        text.clear();
        tab->Editor()->Lines()->SetText("mine again");
        ASSERT_TRUE(tab->Save());
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        EXPECT_EQ(TempDir::Read(name), "mine again");
        EXPECT_EQ(TempDir::Read(bashrc), "my shell");
    }
}

// The user's own saves ask nothing and land where they always did: the home, a group folder, a
// sticky shared folder, a file with a second name, a file opened through the user's own link.
TEST_F(EditorTabTest, OrdinarySavesLandInEveryKindOfFolderWithoutAQuestion)
{
    const struct {
        const char* what;
        mode_t mode;
        bool sharedGroup;
        bool hardLink;
        bool throughLink;
    } cases[] = {
        {"home", 0700, false, false, false},
        {"group folder", 02770, true, false, false},
        {"sticky folder", 01777, false, false, false},
        {"hard-linked file", 0700, false, true, false},
        {"opened through a link", 01777, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string folder = d.File("f");
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        if (c.sharedGroup && !GiveSharedGroup(folder))
            continue;
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        const std::string file = d.Write("f/doc.txt", "old");
        if (c.hardLink) {
            ASSERT_EQ(link(file.c_str(), d.File("second").c_str()), 0);
        }
        std::string name = file;
        if (c.throughLink) {
            name = d.File("link.txt");
            ASSERT_EQ(symlink(file.c_str(), name.c_str()), 0);
        }
        SetBackups(1);
        ASSERT_TRUE(tab->LoadFromFile(name));
        messages.clear();
        for (const char* text : {"first", "second"}) {
            tab->Editor()->Lines()->SetText(text);
            ASSERT_TRUE(tab->Save()) << messages.toStdString();
            EXPECT_EQ(TempDir::Read(file), text);
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.toStdString();
        if (c.hardLink) {
            EXPECT_EQ(TempDir::Read(d.File("second")), "second");
        }
        if (c.throughLink) {
            struct stat st;
            ASSERT_EQ(lstat(name.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        }
    }
}

// "Speichern unter" onto a file of another user asks first, naming the owner, "Nein" the default,
// which writes nothing; "Ja" writes it, and its backup takes the user's umask, not the file's
// 0666 that a second name in a shared folder would let the other user read.
TEST_F(EditorTabTest, SaveAsOntoAnotherUsersFileAsksNamingTheOwner)
{
    if (!CanActAsOtherUser())
        GTEST_SKIP() << "another user's file needs root";
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("share").c_str(), 0700), 0);
    ASSERT_EQ(chmod(dir.File("share").c_str(), 01777), 0);
    const std::string theirs = dir.File("share/notes.txt");
    ASSERT_TRUE(PlantAsOtherUser(theirs, "their notes"));
    ASSERT_EQ(chmod(theirs.c_str(), 0666), 0);
    ASSERT_EQ(link(theirs.c_str(), dir.File("share/reader").c_str()), 0);
    const mode_t oldMask = umask(022);
    TScopeGuard restoreMask([oldMask] { umask(oldMask); });
    SetBackups(2);
    tab->SetCaption("Unbenannt 1");
    tab->Editor()->Lines()->SetText("my text");
    tab->SetModified(true);
    host.saveAs = theirs;
    QString text, pressed;
    int answer = mrNo;
    KvModalHook = [&](QDialog& box) {
        text = dynamic_cast<TwKvMessage&>(box).txMessage->text();
        pressed = dynamic_cast<TKelvraDialog&>(box).DefaultButton()->text();
        return answer;
    };
    EXPECT_FALSE(tab->SaveAs());
    EXPECT_TRUE(text.contains(QString::fromStdString("gehört dem Benutzer \"" + std::string(getpwuid(65534)->pw_name))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("weiteren Namen"))) << text.toStdString();
    EXPECT_EQ(pressed, QString("&Nein"));
    EXPECT_EQ(TempDir::Read(dir.File("share/reader")), "their notes");
    EXPECT_EQ(TempDir::Entries(dir.File("share")), (std::set<std::string>{"notes.txt", "reader"}));
    EXPECT_EQ(tab->FileName(), "");
    EXPECT_TRUE(tab->Modified());

    answer = mrYes;
    ASSERT_TRUE(tab->SaveAs()) << messages.toStdString();
    EXPECT_EQ(TempDir::Read(theirs), "my text");
    struct stat st;
    ASSERT_EQ(stat((theirs + ".bak").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(TempDir::Read(theirs + ".bak"), "their notes");
}

TEST_F(EditorTabTest, SaveKeepsModeAndLinks)
{
    const std::string file = dir.Write("run.sh", "echo a");
    ASSERT_EQ(chmod(file.c_str(), 0755), 0);
    const std::string link = dir.File("link.sh");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    ASSERT_TRUE(tab->LoadFromFile(link));
    tab->Editor()->Lines()->SetText("echo b");
    vy_settings::WriteSetting(*ini, vy_settings::options::DeleteBeforeSave, true);
    ASSERT_TRUE(tab->Save());
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(TempDir::Read(file), "echo b");
}

TEST_F(EditorTabTest, AFailingWriteLeavesTheFileAndTheTabModified)
{
    const std::string original = std::string(4096, 'o');
    const std::string file = dir.Write("big.txt", original);
    ASSERT_TRUE(tab->LoadFromFile(file));
    vy_settings::WriteSetting(*ini, vy_settings::options::DeleteBeforeSave, true);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file-size limit binds root too; the write then fails with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        tab->Editor()->Lines()->SetText(std::string(100000, 'n'));
        int code = 1;
        try {
            tab->Save();
        } catch (const EFileError&) {
            code = tab->Modified() ? 0 : 2;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempDir::Read(file), original);
}

TEST_F(EditorTabTest, SaveAsNamesTheTabOnlyAfterWritingAndBacksUpTheTarget)
{
    const std::string other = dir.Write("b.txt", "other");
    tab->SetCaption("Unbenannt 1");
    tab->Editor()->Lines()->SetText("text");
    tab->SetModified(true);
    SetBackups(1);
    EXPECT_FALSE(tab->SaveAs()); // cancelled
    EXPECT_EQ(host.proposed, "Unbenannt 1");
    EXPECT_TRUE(tab->Modified());

    host.saveAs = other;
    ASSERT_TRUE(tab->SaveAs());
    EXPECT_EQ(TempDir::Read(dir.File("b.~txt")), "other");
    EXPECT_EQ(TempDir::Read(other), "text");
    EXPECT_EQ(tab->FileName(), other);
    EXPECT_EQ(tab->Caption(), QString("b.txt"));
    EXPECT_FALSE(tab->Modified());
    host.saveAs.clear();
    EXPECT_FALSE(tab->SaveAs()); // cancelled: the saved text is still saved
    EXPECT_FALSE(tab->Modified());

    host.saveAs = dir.File("nofolder/c.txt");
    EXPECT_THROW(tab->SaveAs(), EFileError);
    EXPECT_EQ(tab->FileName(), other);
    EXPECT_EQ(tab->Caption(), QString("b.txt"));
    EXPECT_TRUE(tab->Modified());
}

TEST_F(EditorTabTest, TextToHexAndBackKeepsBytesAndModified)
{
    const std::string bytes = "one\r\ntwo\r\n\r\nend";
    const std::string file = dir.Write("crlf.txt", bytes);
    ASSERT_TRUE(tab->LoadFromFile(file));
    tab->SetModified(true);
    tab->SetHexMode(true);
    EXPECT_EQ(tab->HexEditor()->Bytes(), bytes);
    EXPECT_EQ(tab->HexEditor()->BytesPerColumn(), 1);
    EXPECT_EQ(tab->ImageIndex(), 1);
    EXPECT_TRUE(tab->Modified());
    EXPECT_EQ(status.PanelText(1), QString::fromUtf8("Geändert"));
    tab->SetHexMode(false);
    EXPECT_TRUE(tab->Modified());
    EXPECT_EQ(tab->ImageIndex(), 0);
    tab->SetModified(false);
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ(TempDir::Read(file), bytes);
}

TEST_F(EditorTabTest, FilesLoadedAndSavedUnchangedKeepEveryByte)
{
    struct Case {
        const char* name;
        std::string bytes;
        TUtf8Form form;
        std::string firstLine; // as the editor holds it
    };
    const std::vector<Case> corpus = {
        {"lf.txt", "Gr\xC3\xBC\xC3\x9F" "e\nZeile 2\n", u8Decoded, "Gr\xFC\xDF" "e"},
        {"crlf-mark.txt", "\xEF\xBB\xBF\xC3\x84rger\r\n\xE2\x82\xAC 5\r\n", u8Decoded, "\xC4rger"},
        {"quotes.txt", "\xE2\x80\x9EZitat\xE2\x80\xA6\xE2\x80\x9C", u8Decoded, "\x84Zitat\x85\x93"},
        {"mark-ascii.txt", "\xEF\xBB\xBF" "ascii\n", u8Decoded, "ascii"},
        {"ansi.txt", "Gr\xFC\xDF" "e\r\n", u8None, "Gr\xFC\xDF" "e"},
        {"ascii.txt", "plain\n", u8Decoded, "plain"},
        {"arrow.txt", "\xC3\xA4 \xE2\x86\x92 b\n", u8Outside, "\xC3\xA4 \xE2\x86\x92 b"},
        {"umlaut.bat", "echo \xC3\xBC\r\n", u8None, "echo \xC3\xBC"}, // OEM tabs take bytes
    };
    for (const Case& c : corpus) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.Write(c.name, c.bytes);
        ASSERT_TRUE(tab->LoadFromFile(file));
        EXPECT_EQ(tab->FileUtf8Form(), c.form);
        EXPECT_EQ(tab->Editor()->LineText(1), c.firstLine);
        tab->SetModified(true);
        ASSERT_TRUE(tab->Save());
        EXPECT_EQ(TempDir::Read(file), c.bytes);
    }
    // One line in the message list, for the file with characters beyond the page only.
    ASSERT_EQ(host.listed.size(), 1);
    EXPECT_TRUE(host.listed[0].contains("arrow.txt"));
    EXPECT_TRUE(host.listed[0].contains(QString::fromUtf8("außerhalb des Zeichensatzes")));
}

TEST_F(EditorTabTest, EditsOfAUtf8FileAreWrittenAsUtf8)
{
    const std::string file = dir.Write("g.txt", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\n");
    ASSERT_TRUE(tab->LoadFromFile(file));
    Type(QString::fromUtf8("Öl "));
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ(TempDir::Read(file), "\xEF\xBB\xBF\xC3\x96l Gr\xC3\xBC\xC3\x9F" "e\n");

    // Save As keeps the form, the mark included; the hex view holds the file's bytes and
    // writes them as they are.
    host.saveAs = dir.File("h.txt");
    tab->SetHexMode(true);
    EXPECT_EQ(tab->HexEditor()->Bytes(), "\xEF\xBB\xBF\xC3\x96l Gr\xC3\xBC\xC3\x9F" "e\n");
    ASSERT_TRUE(tab->SaveAs());
    EXPECT_EQ(TempDir::Read(host.saveAs), TempDir::Read(file));
    tab->SetHexMode(false);

    // A reload detects again: the file is Windows-1252 now and stays so.
    dir.Write("h.txt", "\xD6l\n");
    ASSERT_TRUE(tab->LoadFromFile(host.saveAs));
    EXPECT_EQ(tab->FileUtf8Form(), u8None);
    Type(QString::fromUtf8("ä"));
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ(TempDir::Read(host.saveAs), "\xE4\xD6l\n");
}

// The hex view shows, edits and saves the bytes the file holds; back in the text view they are
// decoded as opening the file would, and told when they are no longer UTF-8.
TEST_F(EditorTabTest, HexEditsAreSavedAsTheFileBytesTheyShow)
{
    struct Edit {
        int offset;
        uint8_t value;
    };
    struct Case {
        const char* name;
        std::string bytes;
        Edit first;
        std::string textAfterFirst; // line 1 as the editor then holds it
        TUtf8Form formAfterFirst;
        bool toldNoLongerUtf8;
        Edit second;
        std::string saved;
    };
    const std::vector<Case> cases = {
        {"ascii.txt", "text\n", {0, 0xE4}, "\xE4" "ext", u8None, true, {1, 'E'}, "\xE4" "Ext\n"},
        {"utf8.txt", "K\xC3\xB6ln\n", {2, 0xBC}, "K\xFCln", u8Decoded, false, {0, 'C'}, "C\xC3\xBCln\n"},
        {"mark.txt", "\xEF\xBB\xBF\xC3\x84\r\n", {4, 0x96}, "\xD6", u8Decoded, false, {5, '!'},
         "\xEF\xBB\xBF\xC3\x96!\n"},
        {"broken.txt", "K\xC3\xB6ln\n", {2, 'o'}, "K\xC3oln", u8None, true, {1, 'o'}, "Kooln\n"},
        {"ansi.txt", "K\xF6ln\n", {1, 0xE4}, "K\xE4ln", u8None, false, {3, 'm'}, "K\xE4lm\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.listed.clear();
        const std::string file = dir.Write(c.name, c.bytes);
        ASSERT_TRUE(tab->LoadFromFile(file));
        tab->SetModified(false);
        tab->SetHexMode(true);
        EXPECT_EQ(tab->HexEditor()->Bytes(), c.bytes);
        tab->HexEditor()->SetData(c.first.offset, c.first.value);
        tab->SetHexMode(false);
        EXPECT_EQ(tab->Editor()->LineText(1), c.textAfterFirst);
        EXPECT_EQ(tab->FileUtf8Form(), c.formAfterFirst);
        EXPECT_TRUE(tab->Modified());
        const QString told = QString::fromUtf8("Die Datei \"%1\" ist kein gültiges UTF-8 mehr und wird Byte für "
                                               "Byte bearbeitet.").arg(QString::fromStdString(file));
        EXPECT_EQ(host.listed, c.toldNoLongerUtf8 ? QStringList{told} : QStringList{});
        tab->SetHexMode(true);
        tab->HexEditor()->SetData(c.second.offset, c.second.value);
        ASSERT_TRUE(tab->Save());
        EXPECT_EQ(TempDir::Read(file), c.saved);
        tab->SetHexMode(false);
    }
}

// A file with characters beyond the page is told as at its opening once its bytes were changed.
TEST_F(EditorTabTest, HexBytesBackInTheTextViewAreDecodedAsAtOpening)
{
    const std::string file = dir.Write("a.txt", "a\xC3\xA4\n");
    ASSERT_TRUE(tab->LoadFromFile(file));
    tab->SetHexMode(true);
    tab->SetHexMode(false); // unchanged: nothing told, the text stays
    EXPECT_TRUE(host.listed.isEmpty());
    tab->SetHexMode(true);
    tab->HexEditor()->SelectAll();
    tab->HexEditor()->TypeBytes("\xE2\x86\x92\n"); // U+2192
    tab->SetHexMode(false);
    EXPECT_EQ(tab->FileUtf8Form(), u8Outside);
    EXPECT_EQ(tab->Editor()->LineText(1), "\xE2\x86\x92");
    ASSERT_EQ(host.listed.size(), 1);
    EXPECT_TRUE(host.listed[0].contains(QString::fromUtf8("außerhalb des Zeichensatzes")));

    // A file opened into the hex view is decoded on the way to the text, also where the text
    // there has the same bytes (in another form).
    ASSERT_TRUE(tab->LoadFromFile(dir.Write("ansi.txt", "\xE4")));
    tab->Editor()->SelectAllText();
    tab->Editor()->ReplaceSelectedText("plain");
    tab->SetHexMode(true);
    ASSERT_TRUE(tab->LoadFromFile(dir.Write("plain.txt", "plain")));
    tab->SetHexMode(false);
    EXPECT_EQ(tab->FileUtf8Form(), u8Decoded);
    EXPECT_EQ(tab->Editor()->LineText(1), "plain");
}

TEST_F(EditorTabTest, HexUndoRedoAndModifiedLastAcrossSwitches)
{
    const std::string file = dir.Write("u.txt", "Gr\xC3\xBC\xC3\x9F" "e\n");
    ASSERT_TRUE(tab->LoadFromFile(file));
    tab->SetModified(false);
    TMPHexEditor& hex = *tab->HexEditor();
    tab->SetHexMode(true);
    EXPECT_FALSE(hex.CanUndo());
    hex.SetData(0, 'g');
    EXPECT_TRUE(tab->Modified());
    tab->SetHexMode(false);
    EXPECT_TRUE(tab->Modified());
    EXPECT_EQ(tab->Editor()->LineText(1), "gr\xFC\xDF" "e");
    tab->SetHexMode(true);
    ASSERT_TRUE(hex.CanUndo());
    hex.Undo(); // back at the file's bytes
    EXPECT_FALSE(tab->Modified());
    EXPECT_EQ(status.PanelText(1), QString());
    hex.Redo();
    EXPECT_TRUE(tab->Modified());
    EXPECT_EQ(status.PanelText(1), QString::fromUtf8("Geändert"));

    // Saved in the text view, the saved point is where the hex view's history then stands.
    tab->SetHexMode(false);
    ASSERT_TRUE(tab->Save());
    tab->SetHexMode(true);
    hex.Undo();
    EXPECT_TRUE(tab->Modified());
    EXPECT_EQ(hex.Bytes(), "Gr\xC3\xBC\xC3\x9F" "e\n");
    hex.Redo();
    EXPECT_FALSE(tab->Modified());

    // The text's history lasts a look at the hex view; an edit in the text ends the hex view's.
    tab->SetHexMode(false);
    Type("x");
    tab->SetHexMode(true);
    EXPECT_FALSE(hex.CanUndo());
    EXPECT_EQ(hex.Bytes(), "xgr\xC3\xBC\xC3\x9F" "e\n");
    tab->SetHexMode(false);
    ASSERT_TRUE(tab->Editor()->UndoAvailable());
    tab->Editor()->UndoLastChange();
    EXPECT_FALSE(tab->Modified());

    // All bytes of a file deleted are a change to save.
    tab->SetHexMode(true);
    hex.SetDataSize(0);
    EXPECT_TRUE(tab->Modified());
    EXPECT_EQ(status.PanelText(1), QString::fromUtf8("Geändert"));
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ(TempDir::Read(file), "");
}

// Text the hex view changed is not the saved text, whether the text view was modified before or
// not: an undo back to it leaves the tab modified, so closing still asks.
TEST_F(EditorTabTest, TextTakenBackFromTheHexViewStaysModifiedThroughUndo)
{
    for (bool typedFirst : {true, false}) {
        SCOPED_TRACE(typedFirst ? "typed first" : "unchanged text");
        const std::string file = dir.Write("a.txt", "abc\n");
        ASSERT_TRUE(tab->LoadFromFile(file));
        tab->SetModified(false);
        if (typedFirst)
            Type("x");
        tab->SetHexMode(true);
        tab->HexEditor()->SetData(0, 'z');
        tab->SetHexMode(false);
        const std::string taken = typedFirst ? "zabc" : "zbc";
        ASSERT_EQ(tab->Editor()->LineText(1), taken);
        EXPECT_TRUE(tab->Modified());
        tab->Editor()->ProcessCommand(ecLineEnd);
        Type("y");
        tab->Editor()->UndoLastChange();
        EXPECT_EQ(tab->Editor()->LineText(1), taken);
        EXPECT_TRUE(tab->Modified());
        EXPECT_EQ(status.PanelText(1), QString::fromUtf8("Geändert"));
    }
}

// UTF-8 is the form of text that has no other: a file of ASCII alone and a new document take
// umlauts as UTF-8; a Windows-1252 file stays in its code page.
TEST_F(EditorTabTest, AsciiFilesAndNewDocumentsAreWrittenAsUtf8)
{
    const std::string ascii = dir.Write("stdio.h", "#define X 1\n");
    ASSERT_TRUE(tab->LoadFromFile(ascii));
    Type(QString::fromUtf8("Grüße "));
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ(TempDir::Read(ascii), "Gr\xC3\xBC\xC3\x9F" "e #define X 1\n");

    TEditorTabSheet fresh;
    fresh.SetStatusBar(&status);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("Grüße"));
    QApplication::sendEvent(fresh.Editor(), &press);
    host.saveAs = dir.File("neu.txt");
    ASSERT_TRUE(fresh.SaveAs());
    EXPECT_EQ(TempDir::Read(host.saveAs), "Gr\xC3\xBC\xC3\x9F" "e");

    // A new document in the hex view holds bytes.
    TEditorTabSheet hex;
    hex.SetHexMode(true);
    hex.HexEditor()->SetDataSize(1);
    hex.HexEditor()->SetData(0, 0xE4);
    host.saveAs = dir.File("neu.bin");
    ASSERT_TRUE(hex.SaveAs());
    EXPECT_EQ(TempDir::Read(host.saveAs), "\xE4");

    const std::string ansi = dir.Write("ansi.txt", "Gr\xFC\xDF" "e\n");
    ASSERT_TRUE(tab->LoadFromFile(ansi));
    Type(QString::fromUtf8("ä"));
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ(TempDir::Read(ansi), "\xE4Gr\xFC\xDF" "e\n");
}

// A file with a second hard link keeps it through a save, with backups or without, and a
// failing write leaves both names with the old text.
TEST_F(EditorTabTest, SavingAFileWithASecondHardLinkKeepsTheLink)
{
    for (int backups : {0, 2}) {
        SCOPED_TRACE(backups);
        SetBackups(backups);
        const std::string h1 = dir.Write("h1.txt", "one\n");
        const std::string h2 = dir.File("h2.txt");
        ::unlink(h2.c_str());
        ASSERT_EQ(link(h1.c_str(), h2.c_str()), 0);
        ASSERT_TRUE(tab->LoadFromFile(h1));
        Type("x");
        ASSERT_TRUE(tab->Save());
        EXPECT_EQ(TempDir::Read(h2), "xone\n");
        struct stat st;
        ASSERT_EQ(stat(h1.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 2u);
        if (backups == 2) {
            EXPECT_EQ(TempDir::Read(h1 + ".bak"), "one\n");
        }

        TAtomicFile::SetInPlaceHookForTest([] { return EIO; });
        Type("y");
        EXPECT_THROW(tab->Save(), EFileError);
        TAtomicFile::SetInPlaceHookForTest(nullptr);
        EXPECT_TRUE(tab->Modified());
        EXPECT_EQ(TempDir::Read(h2), "xone\n");
    }
}

// A copy of the old text that a killed in-place save left is named when the file opens; "Ja" puts
// it back into the file (the links stay) and removes it, "Nein" opens the file as it is and keeps
// the copy.
TEST_F(EditorTabTest, OpeningAFileWithAKeptCopyOffersToPutTheOldTextBack)
{
    for (int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        const std::string h1 = dir.Write("h1.txt", "old text\n");
        const std::string h2 = dir.File("h2.txt");
        ::unlink(h2.c_str());
        ::unlink(dir.File("h1.txt.tessivo-alt").c_str());
        ASSERT_EQ(link(h1.c_str(), h2.c_str()), 0);
        ASSERT_EQ(LeaveKeptCopy(h1), dir.File("h1.txt.tessivo-alt"));
        dir.Write("h1.txt", "torn te");
        messages.clear();
        modalAnswer = answer;
        ASSERT_TRUE(tab->LoadFromFile(h1));
        EXPECT_TRUE(messages.contains("h1.txt.tessivo-alt") && messages.contains("zurückholen"))
            << messages.toStdString();
        EXPECT_EQ(tab->Editor()->LineText(1), answer == mrYes ? "old text" : "torn te");
        EXPECT_EQ(TempDir::Read(h2), answer == mrYes ? "old text\n" : "torn te");
        EXPECT_EQ(TempDir::Entries(dir.Path()).count("h1.txt.tessivo-alt"), answer == mrYes ? 0u : 1u);
        EXPECT_FALSE(tab->Modified());
    }
    // Without a copy nothing is asked.
    messages.clear();
    ASSERT_TRUE(tab->LoadFromFile(dir.File("h1.txt")));
    EXPECT_TRUE(messages.isEmpty());
}

// After a save in place was killed, the next open offers its copy as an interrupted save, naming
// both dates, and Return puts the old text back. A copy beside the whole new text goes unasked; a
// copy of a file saved whole since is offered with "Nein" the default: the file may be the newest.
// So is one of a file another program wrote in place since (its inode kept), and Return leaves
// that program's bytes as they are.
TEST_F(EditorTabTest, AKeptCopyOfAnInterruptedSaveIsPutBackByReturn)
{
    const std::string oldText = "the old text, whole\n", newText = "new\n";
    const auto torn = [](const std::string&, const char* call) { return std::string(call) == "truncate"; };
    const auto whole = [&](const std::string& file, const char*) { return TempDir::Read(file) == newText; };
    const auto inPlace = [](const char* bytes) {
        return [bytes](const std::string& file) { ASSERT_TRUE(WriteInPlace(file, bytes, 0, true)); };
    };
    const char* const interrupted = "bevor der neue Inhalt vollständig geschrieben war";
    const char* const savedSince = "die Datei wurde seitdem gespeichert";
    const char* const changedSince = "seit dem unterbrochenen Speichern verändert";
    const char* const unverified = "lässt sich nicht feststellen";
    const struct {
        const char* what;
        std::function<bool(const std::string& file, const char* call)> stop;
        std::function<void(const std::string& file)> since; // what the file went through after the kill
        const char* enterPresses;                           // null: nothing is asked
        const char* told;                                   // what the question says of the file
        const char* after;                                  // the file's bytes afterwards
    } cases[] = {
        {"torn", torn, nullptr, "&Ja", interrupted, "the old text, whole\n"},
        {"the new text whole", whole, nullptr, nullptr, nullptr, "new\n"},
        {"replaced since", torn,
         [&](const std::string& file) { ASSERT_EQ(rename(dir.Write("elsewhere", "saved elsewhere\n").c_str(), file.c_str()), 0); },
         "&Nein", savedSince, "saved elsewhere\n"},
        {"saved whole since", torn,
         [](const std::string& file) {
             TAtomicFile again(file);
             again.Write("saved again\n");
             again.Commit();
         },
         "&Nein", savedSince, "saved again\n"},
        {"rewritten in place, the same size", torn, inPlace("written by another.\n"), "&Nein", changedSince,
         "written by another.\n"},
        {"rewritten in place, another size", torn, inPlace("rewritten\n"), "&Nein", changedSince, "rewritten\n"},
        {"rewritten in place, starting like the new text", torn, inPlace("new\nand other text.\n"), "&Nein",
         changedSince, "new\nand other text.\n"},
        // A note without them cannot tell a torn file from one written since.
        {"torn, noted without chunk sums", torn, [](const std::string&) { ForgetChunkSums(); }, "&Nein", unverified,
         "new\nold text, whole\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.Write("k" + std::to_string(++n) + ".txt", oldText);
        ASSERT_EQ(link(file.c_str(), (file + ".2").c_str()), 0);
        ASSERT_TRUE(KillInPlaceSave(
            file,
            [&] {
                TAtomicFile save(file);
                save.Write(newText);
                save.Commit();
            },
            [&](const char* call) { return c.stop(file, call); }));
        const std::vector<std::string> copies = TAtomicFile::KeptCopiesOf(file);
        ASSERT_EQ(copies.size(), 1u);
        if (c.since)
            c.since(file);
        int asked = 0;
        QString text, pressed;
        KvModalHook = [&](QDialog& d) {
            ++asked;
            text = dynamic_cast<TwKvMessage&>(d).txMessage->text();
            pressed = dynamic_cast<TKelvraDialog&>(d).DefaultButton()->text();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&d, &enter);
            return d.result();
        };
        ASSERT_TRUE(tab->LoadFromFile(file));
        EXPECT_EQ(asked, c.enterPresses ? 1 : 0);
        const std::string after = c.after;
        EXPECT_EQ(tab->Editor()->LineText(1), after.substr(0, after.find('\n')));
        EXPECT_EQ(TempDir::Read(file), after);
        EXPECT_EQ(TempDir::Entries(dir.Path()).count(copies[0].substr(copies[0].rfind('/') + 1)),
                  c.enterPresses && std::string(c.enterPresses) == "&Nein" ? 1u : 0u);
        if (!c.enterPresses)
            continue;
        EXPECT_EQ(pressed, c.enterPresses);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("Die Datei wurde zuletzt am "))) << text.toStdString();
        // Which is newer says nothing where the file may be torn.
        EXPECT_EQ(text.contains(QString::fromUtf8("Die Datei ist neuer als die Kopie.")),
                  c.told != interrupted && c.told != unverified)
            << text.toStdString();
    }
}

// A copy the user chose not to put back stays on disk and is not asked about at the next open,
// even when the program is killed right after the answer; a copy made since is.
TEST_F(EditorTabTest, ADeclinedKeptCopyIsNotOfferedAgain)
{
    const std::string file = dir.Write("k2.txt", "old text");
    ASSERT_EQ(link(file.c_str(), dir.File("k2.2").c_str()), 0);
    const std::string copy = LeaveKeptCopy(file);
    dir.Write("k2.txt", "newer save");
    int asked = 0;
    KvModalHook = [&](QDialog&) {
        ++asked;
        return static_cast<int>(mrNo);
    };
    // Declined in a run killed as soon as it was asked and answered.
    ASSERT_TRUE(RunForked([&](std::string&) {
                    tab->LoadFromFile(file);
                    if (asked == 1)
                        raise(SIGKILL);
                    return 0;
                })
                    .Killed(SIGKILL));
    ASSERT_TRUE(tab->LoadFromFile(file));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(TempDir::Read(copy), "old text");
    EXPECT_EQ(TempDir::Read(file), "newer save");

    ASSERT_FALSE(LeaveKeptCopy(file).empty());
    ASSERT_TRUE(tab->LoadFromFile(file));
    EXPECT_EQ(asked, 1);
}

// A copy that others could have written is not offered; the message list names it, once.
TEST_F(EditorTabTest, AKeptCopyOthersMayWriteIsPassedOverAndNamedOnce)
{
    const std::string file = dir.Write("k3.txt", "mine");
    const std::string copy = dir.Write("k3.txt.tessivo-alt", "EVIL");
    ASSERT_EQ(chmod(copy.c_str(), 0666), 0);
    messages.clear();
    for (int open = 0; open < 2; ++open)
        ASSERT_TRUE(tab->LoadFromFile(file));
    EXPECT_TRUE(messages.isEmpty()) << messages.toStdString();
    EXPECT_EQ(tab->Editor()->LineText(1), "mine");
    EXPECT_EQ(TempDir::Read(file), "mine");
    ASSERT_EQ(host.listed.size(), 1) << host.listed.join("\n").toStdString();
    EXPECT_TRUE(host.listed[0].contains(QString::fromStdString(copy)));
    EXPECT_TRUE(host.listed[0].contains(QString::fromUtf8("andere Benutzer dürfen sie ändern")));
}

// A download's bytes go in as a file's would and are written back in the form they came in;
// the message for characters beyond the page names where they came from.
TEST_F(EditorTabTest, TakenTextIsDecodedAndSavedAsItCame)
{
    const struct {
        const char* bytes;
        const char* line;
        TUtf8Form form;
    } cases[] = {
        {"Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln", "Gr\xFC\xDF" "e aus K\xF6ln", u8Decoded},
        {"\xEF\xBB\xBF\xC3\x84rger", "\xC4rger", u8Decoded},
        {"Gr\xFC\xDF" "e", "Gr\xFC\xDF" "e", u8None},
        {"\xC3\xA4 \xE2\x86\x92", "\xC3\xA4 \xE2\x86\x92", u8Outside},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        tab->SetModified(false);
        ASSERT_TRUE(tab->TakeText(c.bytes, "http://host/seite"));
        EXPECT_EQ(tab->Editor()->LineText(1), c.line);
        EXPECT_EQ(tab->FileUtf8Form(), c.form);
        EXPECT_TRUE(tab->Modified());
        host.saveAs = dir.File("taken" + std::to_string(++n) + ".txt");
        ASSERT_TRUE(tab->SaveAs());
        EXPECT_EQ(TempDir::Read(host.saveAs), c.bytes);
    }
    ASSERT_EQ(host.listed.size(), 1);
    EXPECT_TRUE(host.listed[0].contains("http://host/seite"));
    EXPECT_TRUE(host.listed[0].contains(QString::fromUtf8("außerhalb des Zeichensatzes")));
}

TEST_F(EditorTabTest, BreakingAUtf8FileKeptAsBytesAsksFirst)
{
    const std::string bytes = "\xE2\x86\x92 x\n";
    const std::string file = dir.Write("arrow.txt", bytes);
    ASSERT_TRUE(tab->LoadFromFile(file));
    Type("a"); // still UTF-8: no question
    ASSERT_TRUE(tab->Save());
    EXPECT_TRUE(messages.isEmpty());
    Type(QString::fromUtf8("ä")); // a single byte 0xE4 now
    modalAnswer = mrNo;
    EXPECT_FALSE(tab->Save());
    EXPECT_TRUE(messages.contains(QString::fromUtf8("kein gültiges UTF-8")));
    EXPECT_TRUE(tab->Modified());
    EXPECT_EQ(TempDir::Read(file), "a" + bytes);
    modalAnswer = mrYes;
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ(TempDir::Read(file), "a\xE4" + bytes);
}

TEST_F(EditorTabTest, StatusPanelsAndWhichPartsUpdateActions)
{
    tab->Editor()->Lines()->SetText("abc");
    tab->Editor()->SetCaretPosition({3, 1});
    tab->UpdateStatus(uspAll);
    EXPECT_EQ(status.PanelText(0), "1:3");
    EXPECT_EQ(status.PanelText(2), QString::fromUtf8("Einfügen"));
    tab->SetHexMode(true);
    tab->HexEditor()->SetSelStart(1);
    tab->HexEditor()->SetSelEnd(2);
    EXPECT_EQ(status.PanelText(0), "1-2");
    const int before = host.actionUpdates;
    tab->UpdateStatus(uspHexInsertKey);
    EXPECT_EQ(status.PanelText(2), QString::fromUtf8("Einfügen")); // overwrite now, insert next
    tab->UpdateStatus(uspInsertMode);
    EXPECT_EQ(status.PanelText(2), QString::fromUtf8("Überschreiben"));
    EXPECT_EQ(host.actionUpdates, before);
    tab->UpdateStatus(uspActions);
    EXPECT_EQ(host.actionUpdates, before + 1);
}

// A key refreshes the actions once, whatever it changes: a letter changes the text and the caret
// (the first also the modified mark), Delete the text alone, whose refresh follows once the event
// loop runs. The panels still follow each key.
TEST_F(EditorTabTest, AKeyRefreshesTheActionsOnce)
{
    tab->Editor()->Lines()->SetText("abc");
    tab->resize(400, 300);
    tab->show();
    QCoreApplication::processEvents();
    const auto press = [this](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(tab->Editor(), &e);
    };
    const struct {
        const char* name;
        std::function<void()> key;
        const char* caret;
    } keys[] = {
        {"first letter", [&] { Type("x"); }, "1:2"},
        {"letter", [&] { Type("y"); }, "1:3"},
        {"move", [&] { press(Qt::Key_Right); }, "1:4"},
        {"Delete", [&] { press(Qt::Key_Delete); }, "1:4"},
        {"Backspace", [&] { press(Qt::Key_Backspace); }, "1:3"},
    };
    for (const auto& k : keys) {
        const int before = host.actionUpdates;
        k.key();
        QCoreApplication::processEvents();
        EXPECT_EQ(host.actionUpdates, before + 1) << k.name;
        EXPECT_EQ(status.PanelText(0), k.caret) << k.name;
        EXPECT_EQ(status.PanelText(1), QString::fromUtf8("Geändert")) << k.name;
    }
    EXPECT_EQ(tab->Editor()->LineText(1), "xyc");
}

TEST_F(EditorTabTest, BatchFilesTypeAndConvertInOem)
{
    tab->SetFileName(dir.File("x.bat"));
    ASSERT_TRUE(tab->Oem());
    EXPECT_EQ(tab->Editor()->Font().Charset(), OEM_CHARSET);
    EXPECT_EQ(tab->Editor()->Font().Size(), 10);
    EXPECT_EQ(tab->HexEditor()->Font().Charset(), OEM_CHARSET);
    EXPECT_TRUE(tab->Editor()->TextDrawer()->DecodesOem());
    EXPECT_TRUE(host.oemChecked);

    Type(QString::fromUtf8("ä"));
    EXPECT_EQ(tab->Editor()->LineText(1), "\x84");
    tab->ConvertText(ckUpperCase);
    EXPECT_EQ(tab->Editor()->LineText(1), "\x8E");
    tab->Editor()->UndoLastChange();
    EXPECT_EQ(tab->Editor()->LineText(1), "\x84");

    tab->SetFileName(dir.File("x.txt"));
    EXPECT_FALSE(tab->Oem());
    EXPECT_EQ(tab->Editor()->Font().Charset(), ANSI_CHARSET);
    EXPECT_EQ(tab->Editor()->LineText(1), "\x84"); // the text is never converted
}

TEST_F(EditorTabTest, WholeTextConversionUndoesInOneStep)
{
    tab->Editor()->Lines()->SetText("abc\r\ndef\r\nghi");
    tab->ConvertText(ckUpperCase);
    EXPECT_EQ(tab->Editor()->Lines()->Text(), "ABC\r\nDEF\r\nGHI");
    EXPECT_TRUE(tab->Modified());
    tab->Editor()->UndoLastChange();
    EXPECT_EQ(tab->Editor()->Lines()->Text(), "abc\r\ndef\r\nghi");
}

TEST_F(EditorTabTest, ChangesOnDiskByAnyStampDifference)
{
    const std::string file = dir.Write("s.txt", "x");
    ASSERT_TRUE(tab->LoadFromFile(file));
    EXPECT_FALSE(tab->FileChangedOnDisk());
    utimbuf older{1000000, 1000000};
    ASSERT_EQ(utime(file.c_str(), &older), 0);
    EXPECT_TRUE(tab->FileChangedOnDisk());
    ASSERT_EQ(unlink(file.c_str()), 0);
    EXPECT_FALSE(tab->FileChangedOnDisk());
}

TEST_F(EditorTabTest, OpenFileAtCursorLooksBesideTheFile)
{
    tab->Editor()->Lines()->SetText("main");
    tab->OpenFileAtCursor();
    EXPECT_EQ(host.openDialogs, 1); // untitled: no folder to look in
    const std::string lib = dir.Write("lib.pas", "main");
    ASSERT_TRUE(tab->LoadFromFile(lib));
    tab->OpenFileAtCursor();
    EXPECT_EQ(host.openDialogs, 2);
    const std::string target = dir.Write("main.pas", "");
    tab->OpenFileAtCursor();
    EXPECT_EQ(host.opened, target);
}

#ifdef TX_TEST_PLUGIN
TEST_F(EditorTabTest, PlugInsLoadAndSaveAndFail)
{
    host.plugIn = TX_TEST_PLUGIN;
    std::string text;
    // Result 0: plain load.
    const std::string zero = dir.Write("zero.plg", "plain\r\ntext");
    ASSERT_TRUE(tab->LoadFromFile(zero));
    EXPECT_EQ(tab->Editor()->Lines()->Text(), "plain\r\ntext");
    // A whole buffer without a zero byte is taken as it is, never read past.
    ASSERT_TRUE(PlugInLoadFromFile(TX_TEST_PLUGIN, dir.File("full.plg"), text));
    EXPECT_EQ(text.size(), static_cast<std::size_t>(kPlugInBufferSize));
    // A relative name is refused.
    EXPECT_FALSE(PlugInLoadFromFile("libtx_test_plugin.so", zero, text));
    EXPECT_FALSE(PlugInLoadFromFile(dir.File("none.so"), zero, text));

    const std::string ok = dir.Write("ok.plg", "abc");
    ASSERT_TRUE(tab->LoadFromFile(ok));
    EXPECT_EQ(tab->Editor()->Lines()->Text(), "plugin:abc");
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ(TempDir::Read(ok), "saved:plugin:abc");

    // A plug-in that fails leaves the writing to the line list, without a word.
    const std::string fail = dir.Write("fail.plg", "untouched");
    ASSERT_TRUE(tab->LoadFromFile(fail));
    tab->SetModified(true);
    EXPECT_TRUE(tab->Save());
    EXPECT_FALSE(tab->Modified());
    EXPECT_EQ(TempDir::Read(fail), "plugin:untouched");
    EXPECT_TRUE(messages.isEmpty()) << messages.toStdString();
}

// What the plug-in wrote reaches the file as every save does: a second hard link keeps showing
// it, the permission bits stay, and nothing of the plug-in's is left beside it.
TEST_F(EditorTabTest, APlugInSaveKeepsHardLinksAndModeAndLeavesNothing)
{
    host.plugIn = TX_TEST_PLUGIN;
    const std::string a = dir.Write("a.plg", "old");
    ASSERT_EQ(chmod(a.c_str(), 0604), 0);
    ASSERT_EQ(link(a.c_str(), dir.File("b.plg").c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(a.c_str(), &before), 0);
    ASSERT_TRUE(tab->LoadFromFile(a));
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ(TempDir::Read(dir.File("b.plg")), "saved:plugin:old");
    struct stat after;
    ASSERT_EQ(stat(a.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"a.plg", "b.plg"}));
}

// A library runs as the user: one that another user could have put there or changed is not
// loaded, the message list says why, and the file loads as text.
TEST_F(EditorTabTest, APlugInOthersCouldHaveChangedIsNotLoaded)
{
    const std::string folder = dir.File("plugins"), library = folder + "/plugin.so";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(QFile::copy(TX_TEST_PLUGIN, QString::fromStdString(library)));
    host.plugIn = library;
    const std::string file = dir.Write("ok.plg", "abc");
    const bool sharedGroup = GiveSharedGroup(folder);
    struct Case {
        const char* what;
        mode_t parentMode, folderMode, libraryMode;
        bool chownLibrary; // to another user (root only)
        std::string blamed;
        const char* reason;
    };
    const Case cases[] = {
        {"world-writable folder", 0700, 0777, 0755, false, "/plugins\"", "kann auch von anderen Benutzern"},
        {"group-writable folder", 0700, 0775, 0755, false, "/plugins\"", "kann auch von anderen Benutzern"},
        {"world-writable library", 0700, 0755, 0757, false, "/plugin.so\"", "kann auch von anderen Benutzern"},
        {"another user's library", 0700, 0755, 0755, true, "/plugin.so\"", "gehört einem anderen Benutzer"},
        {"folder in a world-writable folder", 0777, 0755, 0755, false, dir.Path() + "\"",
         "kann auch von anderen Benutzern"},
        {"the user's own", 0700, 0755, 0755, false, "", nullptr},
    };
    std::string skipped; // rows this account cannot set up, said once the others ran
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folderMode & S_IWGRP && !sharedGroup) {
            skipped += std::string(" \"") + c.what + "\" (no group here that others are in)";
            continue;
        }
        ASSERT_EQ(::chmod(dir.Path().c_str(), c.parentMode), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        ASSERT_EQ(::chmod(library.c_str(), c.libraryMode), 0);
        if (::chown(library.c_str(), c.chownLibrary ? 65534 : ::geteuid(), ::getegid()) != 0 && c.chownLibrary) {
            skipped += std::string(" \"") + c.what + "\" (giving a file to another user needs root)";
            continue;
        }
        host.listed.clear();
        ASSERT_TRUE(tab->LoadFromFile(file));
        if (!c.reason) {
            EXPECT_EQ(tab->Editor()->Lines()->Text(), "plugin:abc");
            EXPECT_TRUE(host.listed.isEmpty()) << host.listed.join('|').toStdString();
            continue;
        }
        EXPECT_EQ(tab->Editor()->Lines()->Text(), "abc");
        ASSERT_EQ(host.listed.size(), 1);
        EXPECT_TRUE(host.listed[0].startsWith(QString::fromStdString("Das Plug-in \"" + library + "\" wird nicht geladen:")))
            << host.listed[0].toStdString();
        EXPECT_TRUE(host.listed[0].contains(QString::fromStdString(c.blamed))) << host.listed[0].toStdString();
        EXPECT_TRUE(host.listed[0].contains(QString::fromUtf8(c.reason))) << host.listed[0].toStdString();
    }
    ::chmod(dir.Path().c_str(), 0700);
    if (!skipped.empty())
        GTEST_SKIP() << "not run:" << skipped;
}

// What runs is the library that was checked: one swapped in at its name after the check is not
// what is loaded.
TEST_F(EditorTabTest, APlugInSwappedAfterTheCheckIsNotWhatRuns)
{
    const std::string folder = dir.File("plugins"), library = folder + "/plugin.so";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(QFile::copy(TX_TEST_PLUGIN, QString::fromStdString(library)));
    const std::string swapped = dir.Write("plugins/swapped.so", "not a library");
    host.plugIn = library;
    int checked = 0;
    TTrustedLibrary::SetBeforeLoadForTest([&] {
        if (checked++ == 0) {
            ASSERT_EQ(::rename(swapped.c_str(), library.c_str()), 0);
        }
    });
    TScopeGuard resetHook([] { TTrustedLibrary::SetBeforeLoadForTest(nullptr); });
    ASSERT_TRUE(tab->LoadFromFile(dir.Write("ok.plg", "abc")));
    EXPECT_GE(checked, 1);
    EXPECT_EQ(tab->Editor()->Lines()->Text(), "plugin:abc");
    EXPECT_EQ(TempDir::Read(library), "not a library");
}

// A library that stays in memory after its call is not taken for the next plug-in, though the
// next one is loaded by the same descriptor name.
TEST_F(EditorTabTest, APlugInThatStaysLoadedIsNotTakenForTheNext)
{
    const std::string kept = dir.File("kept.so"), plain = dir.File("plain.so");
    ASSERT_TRUE(QFile::copy(TX_TEST_PLUGIN_KEPT, QString::fromStdString(kept)));
    ASSERT_TRUE(QFile::copy(TX_TEST_PLUGIN, QString::fromStdString(plain)));
    const std::string file = dir.Write("ok.plg", "abc");
    std::string text;
    for (const auto& [library, expected] : {std::pair{kept, "kept:abc"}, {plain, "plugin:abc"}, {kept, "kept:abc"}}) {
        ASSERT_TRUE(PlugInLoadFromFile(library, file, text)) << library;
        EXPECT_EQ(text, expected) << library;
    }
}
#endif

} // namespace

namespace {

TEST_F(EditorTabTest, CtrlTabWalksTheTabsInTextViewOnly)
{
    TjxTBXPageControl pages;
    auto* first = tab.release();
    first->SetPageControl(&pages);
    auto* second = new TEditorTabSheet(&pages);
    second->SetPageControl(&pages);
    pages.SetActivePageIndex(0);
    auto press = [](QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &e);
    };
    press(first->Editor(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages.ActivePageIndex(), 1);
    EXPECT_EQ(first->Editor()->LineText(1), ""); // consumed, no tab typed
    press(second->Editor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages.ActivePageIndex(), 0);
    first->SetHexMode(true);
    press(first->HexEditor(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages.ActivePageIndex(), 0);
    press(first->HexEditor(), Qt::Key_Insert, Qt::NoModifier);
    EXPECT_TRUE(first->HexEditor()->InsertMode());
    EXPECT_EQ(status.PanelText(2), QString::fromUtf8("Einfügen"));
    // Leaving the page control unparents a tab: both are ours to delete.
    first->SetPageControl(nullptr);
    second->SetPageControl(nullptr);
    delete first;
    delete second;
}

} // namespace

// Killed at random points of a backup copy or of a settings write: the target is the old file or
// the complete new one, and nothing else is left in the folder.
TEST(KilledWriters, LeaveTheOldOrTheCompleteFileAndNothingElse)
{
    std::string text;
    for (int i = 0; text.size() < (24u << 20); ++i)
        text += "Key" + std::to_string(i) + "=value of line " + std::to_string(i * 7) + "\r\n";
    const struct {
        const char* name;
        const char* target;
        std::function<void(const TempDir& dir)> write;
    } writers[] = {
        {"backup copy", "doc.~txt",
         [&](const TempDir& dir) { _exit(ShellFileOperation(dir.File("doc.txt"), dir.File("doc.~txt"), sfoCopy) ? 0 : 1); }},
        {"settings write", "doc.~txt",
         [&](const TempDir& dir) {
             TIniFile ini(dir.File("doc.~txt"));
             ini.SetText("[S]\r\n" + text);
             ini.UpdateFile();
             _exit(0);
         }},
    };
    for (const auto& w : writers) {
        TempDir dir;
        dir.Write("doc.txt", "[S]\r\n" + text);
        const std::string old = "[S]\r\nold=1\r\n";
        auto run = [&](long killAfterMicros) {
            dir.Write(w.target, old);
            const pid_t pid = fork();
            if (pid == 0)
                w.write(dir);
            if (killAfterMicros >= 0) {
                usleep(static_cast<useconds_t>(killAfterMicros));
                kill(pid, SIGKILL);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            return status;
        };
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(run(-1), 0) << w.name;
        const long span = static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
        const std::string complete = TempDir::Read(dir.File(w.target));
        ASSERT_NE(complete, old) << w.name;
        std::mt19937 random(4711);
        for (int k = 0; k < 10; ++k) {
            run(static_cast<long>(random() % static_cast<unsigned>(span + 1)));
            const std::string now = TempDir::Read(dir.File(w.target));
            EXPECT_TRUE(now == old || now == complete) << w.name << " kill " << k << ": " << now.size() << " bytes";
            EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"doc.txt", w.target})) << w.name << " kill " << k;
        }
    }
}

// Undo back to the loaded or saved text leaves the tab unmodified; redo, or an edit after the
// save, makes it modified again, in the tab and on the status bar.
TEST_F(EditorTabTest, UndoBackToTheSavedTextLeavesTheTabUnmodified)
{
    const std::string file = dir.Write("a.txt", "abc   \nx\ty\t\n");
    ASSERT_TRUE(tab->LoadFromFile(file));
    TCustomTxEdit* edit = tab->Editor();
    auto shown = [&] { return status.PanelText(1) == QString::fromUtf8("Geändert"); };
    Type("Q");
    EXPECT_TRUE(tab->Modified());
    EXPECT_TRUE(shown());
    edit->UndoLastChange();
    EXPECT_FALSE(tab->Modified());
    EXPECT_FALSE(shown());
    edit->RedoLastChange();
    EXPECT_TRUE(tab->Modified());
    EXPECT_TRUE(shown());
    ASSERT_TRUE(tab->Save());
    EXPECT_FALSE(tab->Modified());
    edit->UndoLastChange();
    EXPECT_TRUE(tab->Modified()) << "the text differs from the saved one";
    EXPECT_TRUE(shown());
    edit->RedoLastChange();
    EXPECT_FALSE(tab->Modified());
    EXPECT_EQ(TempDir::Read(file), "Qabc\nx\ty\t\n"); // trimmed where the user typed
}

// A copy from what is no regular file says so: no call failed there, so an errno left by some
// earlier one must not be worded as the reason.
TEST(ShellFileOperations, ACopyFromAPipeSaysItIsNoRegularFile)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    errno = ENOSPC;
    EXPECT_FALSE(ShellFileOperation(fifo, dir.File("copy"), sfoCopy, &error));
    EXPECT_EQ(error, "\"" + fifo + "\" kann nicht gelesen werden: Keine reguläre Datei");
}
