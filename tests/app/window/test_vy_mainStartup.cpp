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
    modal.hide();
    QElapsedTimer t;
    t.start();
    while (w.lbMessages->count() < 2 && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(w.lbMessages->count(), 2);
    EXPECT_TRUE(w.lbMessages->item(0)->text().contains("a b.txt"));
    EXPECT_TRUE(w.lbMessages->item(1)->text().contains("c\"d.txt"));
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
