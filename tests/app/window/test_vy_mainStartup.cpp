// Names from the command line and from a second start.
#include "app/documents/vy_tabs.h"
#include "shared/jxTBXPageControl.h"
#include "tests/app/test_vy_mainFixture.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Messages(const TwTessivoMain& w)
{
    QStringList lines;
    for (int i = 0; i < w.lbMessages->count(); ++i)
        lines << w.lbMessages->item(i)->text();
    return lines;
}

std::vector<std::string> TabFiles(const TwTessivoMain& w)
{
    std::vector<std::string> names;
    for (int i = 0; i < w.pcEditor->PageCount(); ++i)
        if (auto* sheet = dynamic_cast<TEditorTabSheet*>(w.pcEditor->Pages(i)))
            names.push_back(sheet->FileName());
    return names;
}

// Runs f as a user for whom a file of mode 0 cannot be read (root reads everything).
template <typename F>
void AsOtherUser(F f)
{
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    f();
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
    }
}

} // namespace

TEST_F(MainWindowTest, NamesThatCannotOpenAreReportedInTheMessageList)
{
    TwTessivoMain& w = Open();
    const std::string folder = dir.File("folder");
    QDir().mkpath(QString::fromStdString(folder));
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    QDir::setCurrent(QString::fromStdString(dir.Path()));
    // A folder first sets the start folder; the same folder later is not a file; a pipe would
    // block the read; "-x" is a switch; after "--" every argument is a name.
    w.OpenStartupFiles({folder, "missing.txt", folder, pipe, "-x", "--", "-y"});
    const QString base = QString::fromStdString(dir.Path());
    EXPECT_EQ(Messages(w), (QStringList{"Datei \"" + base + "/missing.txt\" existiert nicht.",
                                        "Datei \"" + base + "/folder\" existiert nicht.",
                                        QString::fromUtf8("Datei \"") + base + QString::fromUtf8("/pipe\" ist keine reguläre Datei."),
                                        "Datei \"" + base + "/-y\" existiert nicht."}));
    EXPECT_EQ(w.dOpen->InitialDir, folder);
    EXPECT_EQ(w.FolderTreePath(), folder);
    EXPECT_EQ(w.pcMessages->currentWidget(), w.tsMessagesOutput);
}

TEST_F(MainWindowTest, WithoutAFolderTheStartFolderIsTheWorkingFolderAtStartOnly)
{
    TwTessivoMain& w = Open();
    QDir::setCurrent(QString::fromStdString(dir.Path()));
    w.OpenFileList({}, false);
    EXPECT_NE(w.dOpen->InitialDir, dir.Path());
    w.OpenFileList({}, true);
    EXPECT_EQ(w.dOpen->InitialDir, QDir::currentPath().toStdString());
}

TEST_F(MainWindowTest, NamesOfASecondStartWaitUntilTheModalDialogCloses)
{
    TwTessivoMain& w = Open();
    w.show();
    QDialog modal(&w);
    modal.setModal(true);
    modal.show();
    ASSERT_TRUE(QApplication::activeModalWidget());
    w.OpenParams({dir.File("a b.txt"), dir.File("c\"d.txt")});
    QApplication::processEvents();
    EXPECT_EQ(w.lbMessages->count(), 0);
    // The dialog comes to the front with the window: behind it, the window looks frozen.
    EXPECT_EQ(QApplication::activeWindow(), &modal);
    modal.hide();
    QElapsedTimer t;
    t.start();
    while (w.lbMessages->count() < 2 && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(w.lbMessages->count(), 2);
    EXPECT_TRUE(w.lbMessages->item(0)->text().contains("a b.txt"));
    EXPECT_TRUE(w.lbMessages->item(1)->text().contains("c\"d.txt"));
}

namespace {

std::vector<std::string> WriteFiles(TempDir& dir, const std::string& prefix, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(dir.Write(prefix + std::to_string(i) + ".txt", prefix + std::to_string(i) + "\n"));
    return names;
}

bool WaitUntilOpened(const TwTessivoMain& w)
{
    QElapsedTimer t;
    t.start();
    while (w.PendingOpenNames() > 0 && t.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.PendingOpenNames() == 0;
}

} // namespace

TEST_F(MainWindowTest, NamesHandedOverOpenInStepsAndEndAsIfOpenedOneByOne)
{
    TwTessivoMain& w = Open();
    w.show();
    const std::vector<std::string> before = WriteFiles(dir, "a", 3), first = WriteFiles(dir, "f", 30),
                                   second = WriteFiles(dir, "g", 5);
    w.OpenFileList(before, false);
    w.pcEditor->SetActivePageIndex(1);
    w.OpenStepFiles = 4;
    w.OpenStepMs = 60000;
    // What the event loop sees between the steps; a second hand-over arrives meanwhile.
    std::vector<int> seen;
    bool midUpdate = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        seen.push_back(w.pcEditor->PageCount());
        midUpdate = midUpdate || w.pcEditor->Updating();
        if (seen.size() == 2)
            w.OpenParams(second);
    });
    probe.start(0);
    w.OpenParams(first);
    EXPECT_EQ(w.pcEditor->PageCount(), 3 + 4) << "the first step at once";
    ASSERT_TRUE(WaitUntilOpened(w));
    probe.stop();
    // Each name right after the one before, the last active: as if opened one by one after a1.
    std::vector<std::string> expected{before[0], before[1]};
    expected.insert(expected.end(), first.begin(), first.end());
    expected.insert(expected.end(), second.begin(), second.end());
    expected.push_back(before[2]);
    EXPECT_EQ(TabFiles(w), expected);
    ASSERT_TRUE(w.ActiveEditorSheet());
    EXPECT_EQ(w.ActiveEditorSheet()->FileName(), second.back());
    EXPECT_TRUE(w.ActiveEditorSheet()->isVisible());
    EXPECT_EQ(w.MRUList().front(), second.back());
    EXPECT_EQ(w.MRUList().back(), first[25]);
    EXPECT_EQ(w.FolderTreePath(), dir.Path());
    // The loop had control between steps of at most four files (eight where the second
    // hand-over ran a step of its own), and never saw the strip mid-update.
    EXPECT_FALSE(midUpdate);
    std::vector<int> between;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(seen[i] - seen[i - 1], 8) << i;
        }
        if (seen[i] > 7 && seen[i] < 38 && (between.empty() || between.back() != seen[i]))
            between.push_back(seen[i]);
    }
    EXPECT_GE(between.size(), 4u);
}

TEST_F(MainWindowTest, ClosingTabsOrTheWindowWhileNamesStillOpenIsSafe)
{
    const std::vector<std::string> names = WriteFiles(dir, "f", 24);
    {
        TwTessivoMain& w = Open();
        w.show();
        w.OpenStepFiles = 3;
        w.OpenStepMs = 60000;
        w.OpenParams(names);
        ASSERT_EQ(w.pcEditor->PageCount(), 3);
        // Close All leaves its untitled tab, which the next name takes; the rest follow.
        EXPECT_TRUE(w.CloseAll());
        ASSERT_TRUE(WaitUntilOpened(w));
        EXPECT_EQ(TabFiles(w), std::vector<std::string>(names.begin() + 3, names.end()));
        // Closing the window drops what was still to come.
        w.OpenParams(names);
        ASSERT_GT(w.PendingOpenNames(), 0u);
        const int count = w.pcEditor->PageCount();
        w.close();
        EXPECT_EQ(w.PendingOpenNames(), 0u);
        QApplication::processEvents();
        EXPECT_EQ(w.pcEditor->PageCount(), count);
        Close();
    }
    // A window destroyed with steps still due: nothing reaches it afterwards.
    TwTessivoMain& w = Open();
    w.OpenStepFiles = 2;
    w.OpenParams(names);
    ASSERT_GT(w.PendingOpenNames(), 0u);
    Close();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST_F(MainWindowTest, StartupFilesThatFailAreReportedAndTheSavedSessionSurvives)
{
    ::chmod(dir.Path().c_str(), 0755);
    const std::string a = dir.Write("a.txt", "1\n"), b = dir.Write("b.txt", "2\n"),
                      locked = dir.Write("locked.txt", "3\n"),
                      bad = dir.Write("bad.vyj", "<?xml version=\"1.0\"?><data>&#1;</data>");
    ::chmod(locked.c_str(), 0);
    WriteSettings("[Tabs]\nCount=3\n0_Filename=" + a + "\n1_Filename=" + locked + "\n2_Filename=" + b + "\n");
    TwTessivoMain& w = Open();
    AsOtherUser([&] { EXPECT_NO_THROW(w.OpenStartupFiles({bad, locked})); });
    EXPECT_EQ(TabFiles(w), (std::vector<std::string>{a, b}));
    const QStringList messages = Messages(w);
    ASSERT_EQ(messages.size(), 3) << messages.join("\n").toStdString();
    EXPECT_TRUE(messages[0].contains("bad.vyj"));
    EXPECT_TRUE(messages[1].contains("locked.txt"));
    EXPECT_TRUE(messages[2].contains("locked.txt"));
    Close();
    TIniFile ini(SettingsFile());
    EXPECT_EQ(ini.ReadInteger("Tabs", "Count", -1), 2);
    EXPECT_EQ(ini.ReadString("Tabs", "1_Filename", ""), b);
}

TEST_F(MainWindowTest, NamesStayBytesFromTheStartThroughTheSession)
{
    // A line feed, bytes that are no UTF-8, and a name that only a lossy decoding would reach.
    const std::string feed = dir.Write("line\nfeed.txt", "1\n"), latin = dir.Write("\xe4\xfc.txt", "2\n");
    dir.Write("line feed.txt", "decoy\n");
    WriteSettings("");
    QDir::setCurrent(QString::fromStdString(dir.Path()));
    {
        TwTessivoMain& w = Open();
        w.OpenStartupFiles({feed, "\xe4\xfc.txt"});
        EXPECT_EQ(w.lbMessages->count(), 0) << Messages(w).join("\n").toStdString();
        EXPECT_EQ(TabFiles(w), (std::vector<std::string>{feed, latin}));
        Close();
    }
    {
        TIniFile ini(SettingsFile());
        EXPECT_EQ(ini.ReadString("Tabs", "1_Filename", ""), latin) << "a name without control bytes as before";
        EXPECT_EQ(ini.ReadString("Tabs", "0_Filename", "").find('\n'), std::string::npos);
    }
    TwTessivoMain& w = Open();
    w.OpenStartupFiles({});
    EXPECT_EQ(TabFiles(w), (std::vector<std::string>{feed, latin}));
    ::unlink(latin.c_str()); // the folder's clean-up goes through QString names
}
