// Names from the command line and from a second start.
#include "tests/app/test_vy_mainFixture.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <sys/stat.h>

namespace {

QStringList Messages(const TwTessivoMain& w)
{
    QStringList lines;
    for (int i = 0; i < w.lbMessages->count(); ++i)
        lines << w.lbMessages->item(i)->text();
    return lines;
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
