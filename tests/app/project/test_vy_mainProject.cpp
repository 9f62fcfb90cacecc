#include "app/vy_class.h"
#include "app/window/vy_main.h"
#include "app/project/vy_proj.h"
#include "app/project/vy_projFiles.h"
#include "app/project/vy_tool.h"
#include "editor/TxEditTextBuffer.h"
#include "app/documents/vy_tabs.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "shared/kl_msgbx.h"
#include "tests/app/test_vy_mainFixture.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <sys/stat.h>

namespace {

class ProjectCommandsTest : public MainWindowTest {
protected:
    // A saved project in the test folder, opened in the window.
    std::string OpenSavedProject(const std::string& title, bool saveDesktop = false)
    {
        TProject p;
        p.SetTitle(title);
        p.SetFolder(dir.Path());
        p.SetSaveDesktop(saveDesktop);
        std::string name = dir.File(title + ".vyj");
        p.SaveToFile(name);
        window->OpenProjectFile(name);
        return name;
    }
    static QString MessageText(QDialog& d) { return dynamic_cast<TwKvMessage&>(d).txMessage->text(); }
    QStringList ListTexts(QAbstractItemView* list) const
    {
        QStringList r;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            r << list->model()->index(i, 0).data().toString();
        return r;
    }
};

} // namespace

TEST_F(ProjectCommandsTest, OpenSetsCaptionListAndActions)
{
    TwTessivoMain& w = Open();
    EXPECT_EQ(w.windowTitle(), "tessivo");
    EXPECT_FALSE(w.acProjectSave->Enabled());
    EXPECT_TRUE(w.acViewSaveSession->Enabled());
    TProject p;
    p.SetTitle("Demo");
    p.SetFolder(dir.Path());
    p.SetFiles(TStringList{dir.File("b.pas"), "/elsewhere/a.pas"});
    p.SaveToFile(dir.File("demo.vyj"));
    w.OpenProjectFile(dir.File("demo.vyj"));
    EXPECT_TRUE(w.ProjectOpen());
    EXPECT_EQ(w.windowTitle(), "tessivo - Demo");
    EXPECT_EQ(ListTexts(w.lbProjectFiles), (QStringList{"b.pas", "/elsewhere/a.pas"}));
    for (TAction* a : {w.acProjectSave, w.acProjectSaveAs, w.acProjectClose, w.acProjectProperties,
                       w.acProjectAddFiles, w.acProjectSyncFilemanager, w.acProjectSyncFileBrowser})
        EXPECT_TRUE(a->Enabled()) << a->Name();
    EXPECT_FALSE(w.acViewSaveSession->Enabled());
    EXPECT_FALSE(w.acViewLoadSession->Enabled());
    EXPECT_EQ(w.ProjectMRUList().front(), dir.File("demo.vyj"));
    w.acProjectClose->Execute();
    EXPECT_FALSE(w.ProjectOpen());
    EXPECT_EQ(w.windowTitle(), "tessivo");
    EXPECT_EQ(w.lbProjectFiles->count(), 0);
    EXPECT_EQ(w.Project().Title(), "neues Projekt");
    EXPECT_TRUE(w.acViewLoadSession->Enabled());
}

TEST_F(ProjectCommandsTest, ClosingAModifiedProjectAsksYesNoCancel)
{
    TwTessivoMain& w = Open();
    std::string name = OpenSavedProject("P");
    struct Case {
        int answer;
        bool closed;
        bool saved;
    } cases[] = {{mrCancel, false, false}, {mrNo, true, false}, {mrYes, true, true}};
    for (const Case& c : cases) {
        if (!w.ProjectOpen())
            w.OpenProjectFile(name);
        w.Project().SetTitle("P2");
        QString text;
        Expect([&](QDialog& d) {
            text = MessageText(d);
            return c.answer;
        });
        w.acProjectClose->Execute();
        EXPECT_TRUE(text.startsWith("P2 wurde verändert. Wollen Sie die Änderungen speichern?\n\nWählen Sie "
                                    "\"Ja\" um die Datei zu speichern, \"Nein\" um die Änderungen zu verwerfen"))
            << text.toStdString();
        EXPECT_EQ(!w.ProjectOpen(), c.closed) << c.answer;
        TProject onDisk;
        onDisk.LoadFromFile(name);
        EXPECT_EQ(onDisk.Title() == "P2", c.saved) << c.answer;
        if (c.saved) {
            onDisk.SetTitle("P");
            onDisk.SaveToFile(name);
        }
    }
    EXPECT_EQ(dialogsShown, 3);
}

TEST_F(ProjectCommandsTest, OpeningAnotherProjectAsksFirstAndAMissingFileIsReported)
{
    TwTessivoMain& w = Open();
    OpenSavedProject("Alt");
    w.Project().SetTitle("Alt geändert");
    TProject other;
    other.SetTitle("Neu");
    other.SaveToFile(dir.File("neu.vyj"));

    ExpectResult(mrCancel);
    w.OpenProjectFile(dir.File("neu.vyj"));
    EXPECT_EQ(w.Project().Title(), "Alt geändert") << "Cancel keeps the open project";
    EXPECT_TRUE(w.Project().Modified());

    int messages = w.lbMessages->count();
    w.OpenProjectFile(dir.File("fehlt.vyj"));
    EXPECT_EQ(w.Project().Title(), "Alt geändert");
    ASSERT_EQ(w.lbMessages->count(), messages + 1);
    EXPECT_EQ(w.lbMessages->item(messages)->text().toStdString(),
              "Datei \"" + dir.File("fehlt.vyj") + "\" existiert nicht.");

    dir.Write("kaputt.vyj", "<data><TProject><FilterIndex>x</FilterIndex></TProject></data>");
    EXPECT_THROW(w.OpenProjectFile(dir.File("kaputt.vyj")), Exception);
    EXPECT_EQ(w.Project().Title(), "Alt geändert") << "a bad file is read before anything is asked";

    ExpectResult(mrNo);
    w.OpenProjectFile(dir.File("neu.vyj"));
    EXPECT_EQ(w.Project().Title(), "Neu");
    EXPECT_EQ(w.Project().FileName(), dir.File("neu.vyj"));
    EXPECT_FALSE(w.Project().Modified());
}

TEST_F(ProjectCommandsTest, NewProjectStartsClearedAndCancelKeepsTheOldOne)
{
    TwTessivoMain& w = Open();
    std::string old = OpenSavedProject("Alt");
    w.AddProjectFiles(TStringList{dir.File("x.pas")});
    w.Project().Tools().Add()->CommandLines().Add("make");
    ExpectResult(mrNo); // the close question for the modified project
    Expect([](QDialog& d) {
        auto& p = dynamic_cast<TwProjectProperties&>(d);
        EXPECT_EQ(p.edTitle->text(), "neues Projekt");
        return mrCancel;
    });
    w.acProjectNew->Execute();
    EXPECT_EQ(w.Project().FileName(), old);
    EXPECT_EQ(w.Project().Files().Count(), 1);

    ExpectResult(mrNo);
    Expect([](QDialog& d) {
        dynamic_cast<TwProjectProperties&>(d).edTitle->setText("Frisch");
        return mrOk;
    });
    w.acProjectNew->Execute();
    EXPECT_TRUE(w.ProjectOpen());
    EXPECT_EQ(w.windowTitle(), "tessivo - Frisch");
    EXPECT_EQ(w.Project().FileName(), "") << "saving must not overwrite the old project's file";
    EXPECT_EQ(w.Project().Files().Count(), 0);
    EXPECT_EQ(w.Project().Tools().Count(), 0);
    EXPECT_TRUE(w.Project().Modified());

    // The first save proposes "Projekt1.vyj" in the folder tree's folder.
    QString proposed, folder;
    Expect([&](QDialog& d) {
        auto& f = dynamic_cast<QFileDialog&>(d);
        folder = f.directory().absolutePath();
        proposed = f.selectedFiles().value(0);
        f.selectFile(QString::fromStdString(dir.File("frisch.vyj")));
        return int(QDialog::Accepted);
    });
    w.acProjectSave->Execute();
    EXPECT_EQ(QFileInfo(proposed).fileName(), "Projekt1.vyj");
    EXPECT_EQ(folder.toStdString(), QDir(QString::fromStdString(w.FolderTreePath())).absolutePath().toStdString());
    EXPECT_EQ(w.Project().FileName(), dir.File("frisch.vyj"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.File("frisch.vyj"))));
    EXPECT_FALSE(w.Project().Modified());
    EXPECT_EQ(w.ProjectMRUList().front(), dir.File("frisch.vyj"));
}

TEST_F(ProjectCommandsTest, AddingFilesExpandsPatternsAndKeepsNamesThatDifferInCase)
{
    TwTessivoMain& w = Open();
    OpenSavedProject("P");
    for (const char* f : {"a.pas", "b.pas", ".c.pas", "A.PAS", "d.txt"})
        dir.Write(f, "x");
    QDir().mkpath(QString::fromStdString(dir.File("ordner.pas")));
    std::string literal = dir.Write("*.dpr", "a file with a star in its name");
    w.AddProjectFiles(TStringList{dir.File("*.pas")});
    EXPECT_EQ(w.Project().Files().ToVector(),
              (std::vector<std::string>{dir.File(".c.pas"), dir.File("a.pas"), dir.File("b.pas")}));
    w.AddProjectFiles(TStringList{dir.File("A.PAS"), dir.File("a.pas"), literal});
    EXPECT_EQ(w.Project().Files().ToVector(), (std::vector<std::string>{dir.File("*.dpr"), dir.File(".c.pas"),
                                                                        dir.File("A.PAS"), dir.File("a.pas"),
                                                                        dir.File("b.pas")}));
    EXPECT_TRUE(w.Project().Modified());
    EXPECT_EQ(ListTexts(w.lbProjectFiles), (QStringList{"*.dpr", ".c.pas", "A.PAS", "a.pas", "b.pas"}));
}

TEST_F(ProjectCommandsTest, RemovingTheLastAndTheOnlyLine)
{
    TwTessivoMain& w = Open();
    OpenSavedProject("P");
    w.ShowSidePanelPage(w.tsProject);
    w.AddProjectFiles(TStringList{dir.File("a.pas"), dir.File("b.pas")});
    w.lbProjectFiles->setCurrentRow(1);
    EXPECT_TRUE(w.acProjectRemoveFiles->Enabled());
    w.acProjectRemoveFiles->Execute();
    EXPECT_EQ(w.Project().Files().ToVector(), (std::vector<std::string>{dir.File("a.pas")}));
    EXPECT_EQ(w.lbProjectFiles->currentRow(), 0) << "the new last line is selected";
    w.acProjectRemoveFiles->Execute();
    EXPECT_EQ(w.Project().Files().Count(), 0);
    EXPECT_EQ(w.lbProjectFiles->currentRow(), -1);
    EXPECT_FALSE(w.acProjectRemoveFiles->Enabled());
    EXPECT_FALSE(w.acProjectOpenFile->Enabled());
}

TEST_F(ProjectCommandsTest, PropertiesRefreshOnlyAndTheProjectToolAsksBeforeItRuns)
{
    TwTessivoMain& w = Open();
    std::string marker = dir.File("ran");
    TProject p;
    p.SetTitle("P");
    p.SetMainFile(dir.File("main.pas"));
    p.SetSpecialTool(true);
    TEditorTool* t = p.ProjectTool();
    t->SetConsole(true);
    t->CommandLines().Add("touch " + marker);
    p.SaveToFile(dir.File("p.vyj"));
    w.OpenProjectFile(dir.File("p.vyj"));

    QString question;
    Expect([&](QDialog& d) {
        question = dynamic_cast<TwKvMessage&>(d).meDetails->toPlainText();
        return mrNo;
    });
    w.acToolsCompile->Execute();
    EXPECT_TRUE(question.contains("touch " + QString::fromStdString(marker)));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marker)));
    ExpectResult(mrYes);
    w.acToolsCompile->Execute();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(marker)));
    w.acToolsCompile->Execute(); // asked once per run of the program
    EXPECT_EQ(dialogsShown, 2);

    Expect([](QDialog& d) {
        dynamic_cast<TwProjectProperties&>(d).edTitle->setText("Umbenannt");
        return mrOk;
    });
    w.acProjectProperties->Execute();
    EXPECT_EQ(w.windowTitle(), "tessivo - Umbenannt");
    EXPECT_TRUE(w.Project().Modified());

    w.Project().SetSpecialTool(false);
    QString error;
    Expect([&](QDialog& d) {
        error = MessageText(d);
        return mrOk;
    });
    w.acToolsCompile->Execute();
    EXPECT_EQ(error, "Für diese Dateierweiterung ist kein Compiler definiert.");
}

// A received project without a tool of its own names build.sh, and the user's own tool for ".sh"
// is "sh %f": F9 asks first, showing the command as it will run; a project the user makes and
// whose main file the user names runs that tool unasked.
TEST_F(ProjectCommandsTest, TheUsersOwnToolOnAReceivedProjectsMainFileAsksFirst)
{
    TwTessivoMain& w = Open();
    TEditorTool* sh = w.Favourites()->Tools().Add();
    sh->SetTitle("Shell");
    sh->SetExtensions(".sh");
    sh->SetConsole(true);
    sh->CommandLines().Add("sh %f");
    const std::string marker = dir.File("ran");
    const std::string script = dir.Write("build.sh", "touch " + marker + "\n");
    TProject p;
    p.SetTitle("Empfangen");
    p.SetMainFile(script);
    p.SaveToFile(dir.File("p.vyj"));
    w.OpenProjectFile(dir.File("p.vyj"));

    QString details;
    Expect([&](QDialog& d) {
        details = dynamic_cast<TwKvMessage&>(d).meDetails->toPlainText();
        return mrNo;
    });
    w.acToolsCompile->Execute();
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_TRUE(details.contains("1: sh " + QString::fromStdString(script))) << details.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marker)));
    ExpectResult(mrYes);
    w.acToolsCompile->Execute();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(marker)));

    const std::string own = dir.Write("own.sh", "touch " + marker + ".own\n");
    Expect([&](QDialog& d) {
        dynamic_cast<TwProjectProperties&>(d).edMainFile->setText(QString::fromStdString(own));
        return mrOk;
    });
    w.acProjectNew->Execute();
    const int before = dialogsShown;
    w.acToolsCompile->Execute();
    EXPECT_EQ(dialogsShown, before) << "the user's own project asks nothing";
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(marker + ".own")));
}

TEST_F(ProjectCommandsTest, WithoutAProjectToolsRunOnTheActiveTabSavedOrAsLastSaved)
{
    TwTessivoMain& w = Open();
    TEditorTool* tool = w.Favourites()->Tools().Add();
    tool->SetTitle("Kopie");
    tool->SetExtensions(".txt");
    tool->SetConsole(true);
    tool->CommandLines().Add("cp %f %b.copy");
    w.lbTools->addItem("Kopie");
    std::string file = dir.Write("a.txt", "old");
    std::string copy = dir.File("a.copy");
    w.OpenFile(file, false);
    TEditorTabSheet* sheet = w.ActiveEditorSheet();
    auto edit = [&](const std::string& text) {
        sheet->Editor()->ReplaceBufferText(text);
        sheet->SetModified(true);
    };

    edit("new");
    w.acToolsCompile->Execute(); // saves without asking
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_FALSE(sheet->Modified());
    EXPECT_EQ(TempDir::Read(copy), "new");

    w.lbTools->setCurrentRow(0);
    edit("newer");
    QString question;
    Expect([&](QDialog& d) {
        question = MessageText(d);
        return mrNo;
    });
    w.acToolsRun->Execute(); // "No" runs on what was saved last
    EXPECT_TRUE(question.startsWith("Die Datei wurde noch nicht gespeichert."));
    EXPECT_EQ(TempDir::Read(copy), "new");
    EXPECT_TRUE(sheet->Modified());
    ExpectResult(mrYes);
    w.acToolsRun->Execute();
    EXPECT_EQ(TempDir::Read(copy), "newer");
    EXPECT_EQ(TempDir::Read(file), "newer");
}

// The tools page's own commands keep the list and the favourites' tools in step.
TEST_F(ProjectCommandsTest, ToolsPageAddsEditsDeletesAndMovesTools)
{
    TwTessivoMain& w = Open();
    w.pcFileManager->setCurrentWidget(w.tsFavTools);
    auto titles = [&] {
        QStringList t;
        for (int i = 0; i < w.Favourites()->Tools().Count(); ++i)
            t << QString::fromStdString(w.Favourites()->Tools().Items(i)->Title());
        EXPECT_EQ(t, ListTexts(w.lbTools));
        return t;
    };
    auto answerTitle = [&](const char* title, int result) {
        Expect([title, result](QDialog& d) {
            dynamic_cast<TwEditTool&>(d).edTitle->setText(title);
            return result;
        });
    };
    for (const char* title : {"eins", "zwei", "drei"}) {
        answerTitle(title, mrOk);
        w.acToolsAdd->Execute();
    }
    answerTitle("abgebrochen", mrCancel);
    w.acToolsAdd->Execute(); // the new tool goes again
    EXPECT_EQ(titles(), (QStringList{"eins", "zwei", "drei"}));
    EXPECT_EQ(w.lbTools->currentRow(), 2);
    EXPECT_FALSE(w.acToolsDown->Enabled());

    w.acToolsUp->Execute();
    EXPECT_EQ(titles(), (QStringList{"eins", "drei", "zwei"}));
    EXPECT_EQ(w.lbTools->currentRow(), 1);
    answerTitle("DREI", mrOk);
    w.acToolsEdit->Execute();
    EXPECT_EQ(titles(), (QStringList{"eins", "DREI", "zwei"}));
    w.acToolsDown->Execute();
    EXPECT_EQ(titles(), (QStringList{"eins", "zwei", "DREI"}));
    w.acToolsDelete->Execute(); // the last: the selection moves up
    EXPECT_EQ(titles(), (QStringList{"eins", "zwei"}));
    EXPECT_EQ(w.lbTools->currentRow(), 1);
    w.lbTools->setCurrentRow(0);
    w.acToolsUp->Execute(); // nothing at the top
    EXPECT_EQ(titles(), (QStringList{"eins", "zwei"}));
}

// Output in a new tab: the tab is marked modified, so closing it asks before the output is lost.
TEST_F(ProjectCommandsTest, ToolOutputInANewTabIsModifiedAndClosingItAsks)
{
    TwTessivoMain& w = Open();
    TEditorTool tool;
    tool.SetTitle("Echo");
    tool.SetConsole(true);
    tool.SetCaptureOutput(true);
    tool.SetOutputInNewTab(true);
    tool.CommandLines().Add("echo hallo");
    const std::string file = dir.Write("a.txt", "x");
    w.OpenFile(file, false);
    w.RunTool(tool, file);
    TEditorTabSheet* out = w.ActiveEditorSheet();
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->FileName().empty());
    EXPECT_NE(out->Editor()->Lines()->Text().find("hallo"), std::string::npos);
    EXPECT_TRUE(out->Modified());
    QString asked;
    Expect([&](QDialog& d) {
        asked = MessageText(d);
        return mrCancel;
    });
    w.acFileClose->Execute();
    EXPECT_TRUE(asked.startsWith("Die Datei wurde verändert."));
    EXPECT_EQ(w.ActiveEditorSheet(), out);
}

// "Dateien hinzufügen" through the real dialog: a typed pattern is taken and expanded, and
// File > Open still asks for existing files afterwards.
TEST_F(ProjectCommandsTest, AddFilesDialogTakesATypedPattern)
{
    TwTessivoMain& w = Open();
    OpenSavedProject("P");
    for (const char* f : {"a.pas", "b.pas"})
        dir.Write(f, "x");
    Expect([](QDialog& d) {
        auto* name = d.findChild<QLineEdit*>("fileNameEdit");
        name->setFocus();
        name->setText("*.pas");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(name, &enter);
        return d.result();
    });
    w.pcFileManager->setCurrentWidget(w.tsProject);
    w.acProjectAddFiles->Execute();
    EXPECT_EQ(w.Project().Files().ToVector(), (std::vector<std::string>{dir.File("a.pas"), dir.File("b.pas")}));
    EXPECT_TRUE(w.dOpen->Options.Contains(ofFileMustExist));
    Expect([](QDialog& d) {
        EXPECT_EQ(dynamic_cast<QFileDialog&>(d).fileMode(), QFileDialog::ExistingFiles);
        return 0;
    });
    w.acFileOpen->Execute();
}

// "Projekt speichern unter...": the dialog proposes the current file; the project is written to
// the chosen one, which becomes its name; Cancel writes nothing.
TEST_F(ProjectCommandsTest, SaveAsProposesTheCurrentFileAndWritesTheChosenOne)
{
    TwTessivoMain& w = Open();
    const std::string first = OpenSavedProject("P");
    const std::string second = dir.File("Q.vyj");
    QString proposed;
    Expect([&](QDialog& d) {
        proposed = dynamic_cast<QFileDialog&>(d).selectedFiles().value(0);
        return 0;
    });
    w.acProjectSaveAs->Execute();
    EXPECT_EQ(proposed.toStdString(), first);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(second)));
    Expect([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        fd.selectFile(QString::fromStdString(second));
        d.accept();
        return d.result();
    });
    w.acProjectSaveAs->Execute();
    EXPECT_EQ(w.Project().FileName(), second);
    TProject reread;
    reread.LoadFromFile(second);
    EXPECT_EQ(reread.Title(), "P");
}

// Pipes under the names of a project's desktop, a project, favourites or settings file would
// block their reader; each is refused at once with a message, and never written over.
TEST_F(ProjectCommandsTest, PipesInsteadOfSettingsProjectOrDesktopFilesAreRefusedWithoutBlocking)
{
    TwTessivoMain& w = Open();
    TProject p;
    p.SetTitle("Mit Rohr");
    p.SetFolder(dir.Path());
    const std::string project = dir.File("p.vyj");
    p.SaveToFile(project);
    ASSERT_EQ(::mkfifo(dir.File("p.vyd").c_str(), 0600), 0);
    w.OpenProjectFile(project);
    EXPECT_EQ(w.Project().Title(), "Mit Rohr");
    ASSERT_GT(w.lbMessages->count(), 0);
    EXPECT_TRUE(w.lbMessages->item(w.lbMessages->count() - 1)->text().contains(QString::fromUtf8("keine reguläre Datei")));

    const std::string pipe = dir.File("pipe.vyj");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    TProject q;
    TFavFiles favourites;
    for (const auto& read : std::vector<std::function<void()>>{[&] { q.LoadFromFile(pipe); },
                                                                [&] { favourites.LoadFromFile(pipe); }}) {
        try {
            read();
            ADD_FAILURE() << "a pipe was read";
        } catch (const EFileError& e) {
            EXPECT_NE(std::string(e.what()).find("keine reguläre Datei"), std::string::npos) << e.what();
        }
    }
    TIniFile settings(pipe);
    EXPECT_NE(settings.ReadError().find("keine reguläre Datei"), std::string::npos);
    settings.WriteString("Options", "x", "1");
    EXPECT_THROW(settings.UpdateFile(), EFileError);
}

// A received project names /dev/zero, a pipe and a folder among its files, and a file by a
// name relative to its own folder: each that is no regular file is refused with the message the
// other readers give, and opens no tab; the relative one opens from the project's folder.
TEST_F(ProjectCommandsTest, DevicesAndPipesAmongTheFilesAreRefusedAndRelativeNamesMeanTheProjectsFolder)
{
    TwTessivoMain& w = Open();
    const std::string fifo = dir.File("rohr");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string real = dir.Write("echt.txt", "echt\n");
    const std::string project = dir.Write("p.vyj", "<data><TProject><Title>E</Title><Files Count=\"4\"><l0>/dev/zero</l0><l1>" +
                                                      fifo + "</l1><l2>/tmp</l2><l3>echt.txt</l3></Files></TProject></data>");
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent("/"));
    w.OpenProjectFile(project);
    QDir::setCurrent(old);
    w.ShowSidePanelPage(w.tsProject);
    const int tabs = w.pcEditor->PageCount();
    const std::vector<std::string> files = w.Project().Files().ToVector();
    auto select = [&](const std::string& file) {
        const auto at = std::find(files.begin(), files.end(), file);
        if (at == files.end())
            return false;
        w.lbProjectFiles->setCurrentRow(static_cast<int>(at - files.begin()));
        return true;
    };
    for (const std::string& refused : {std::string("/dev/zero"), fifo, std::string("/tmp")}) {
        ASSERT_TRUE(select(refused)) << refused;
        w.acProjectOpenFile->Execute();
        EXPECT_EQ(w.pcEditor->PageCount(), tabs) << refused;
        ASSERT_GT(w.lbMessages->count(), 0) << refused;
        EXPECT_EQ(w.lbMessages->item(w.lbMessages->count() - 1)->text().toStdString(),
                  "Datei \"" + refused + "\" ist keine reguläre Datei.");
    }
    ASSERT_TRUE(select(real)) << "taken from the project's folder";
    w.acProjectOpenFile->Execute();
    ASSERT_NE(w.ActiveEditorSheet(), nullptr);
    EXPECT_EQ(w.ActiveEditorSheet()->FileName(), real);
}

namespace {
std::vector<std::string> gReported;
void RecordReport(const std::string& message) { gReported.push_back(message); }

// The file names a desktop file holds, in order.
std::vector<std::string> DesktopFiles(const std::string& desktop)
{
    TIniFile ini(desktop);
    std::vector<std::string> files;
    for (int i = 0; i < ini.ReadInteger("Tabs", "Count", 0); ++i)
        files.push_back(ini.ReadString("Tabs", std::to_string(i) + "_Filename", ""));
    return files;
}
} // namespace

// Opening B while A is open: A's tabs go into A's desktop, and B's desktop file keeps its own.
TEST_F(ProjectCommandsTest, OpeningAnotherProjectWritesTheOpenOnesDesktopIntoItsOwnFile)
{
    TwTessivoMain& w = Open();
    const std::string a = dir.Write("a.txt", "a\n"), b = dir.Write("b.txt", "b\n");
    TProject second;
    second.SetTitle("B");
    second.SetFolder(dir.Path());
    second.SetSaveDesktop(true);
    second.SaveToFile(dir.File("B.vyj"));
    {
        TIniFile desktop(dir.File("B.vyd"));
        desktop.WriteInteger("Tabs", "Count", 1);
        desktop.WriteString("Tabs", "0_Filename", b);
        desktop.UpdateFile();
    }
    OpenSavedProject("A", true);
    w.OpenFile(a, false);
    w.OpenProjectFile(dir.File("B.vyj"));
    EXPECT_EQ(w.Project().Title(), "B");
    EXPECT_EQ(DesktopFiles(dir.File("A.vyd")), std::vector<std::string>{a});
    EXPECT_EQ(DesktopFiles(dir.File("B.vyd")), std::vector<std::string>{b}) << "A's tabs written into B's desktop";
    ASSERT_NE(w.ActiveEditorSheet(), nullptr);
    EXPECT_EQ(w.ActiveEditorSheet()->FileName(), b);
    EXPECT_EQ(dialogsShown, 0);
}

// A desktop that cannot be read is never written over; the window still closes, saying so once.
TEST_F(ProjectCommandsTest, AProjectWhoseDesktopCannotBeReadCanBeQuit)
{
    TwTessivoMain& w = Open();
    ASSERT_EQ(::mkfifo(dir.File("P.vyd").c_str(), 0600), 0);
    OpenSavedProject("P", true);
    w.show();
    gReported.clear();
    SetApplicationExceptionHandler(RecordReport);
    const bool closed = w.close();
    SetApplicationExceptionHandler(nullptr);
    EXPECT_TRUE(closed);
    ASSERT_EQ(gReported.size(), 1u);
    EXPECT_NE(gReported[0].find("konnte nicht gelesen werden und wird deshalb nicht überschrieben"), std::string::npos)
        << gReported[0];
    struct stat st {};
    ASSERT_EQ(::lstat(dir.File("P.vyd").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ProjectCommandsTest, AnOversizedProjectIsRefusedAndALargeOneReadsWhole)
{
    // Just over the limit, in a form that would parse: refused before it is parsed.
    const std::string header = "<?xml version=\"1.0\"?><data PropFormat=\"node\"><TProject><Title>x</Title><Files Count=\"1\"><l0>";
    const std::string tail = "</l0></Files></TProject></data>";
    const std::string huge =
        dir.Write("huge.vyj", header + std::string((16 << 20) + 1 - header.size() - tail.size(), 'a') + tail);
    TProject p;
    try {
        p.LoadFromFile(huge);
        ADD_FAILURE() << "read";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("größer als 16 MB"), std::string::npos) << e.what();
    }
    // Many files below the limit come back in order.
    TProject many;
    many.SetFolder(dir.Path());
    TStringList files;
    for (int i = 0; i < 50000; ++i)
        files.Add(dir.File("f" + std::to_string(100000 + i) + ".txt"));
    many.SetFiles(files);
    many.SaveToFile(dir.File("many.vyj"));
    TProject back;
    back.LoadFromFile(dir.File("many.vyj"));
    ASSERT_EQ(back.Files().Count(), 50000);
    EXPECT_EQ(back.Files()[49999], files[49999]);
}
