// Sessions through the settings file and ".vyd" files, and real keys reaching the window's commands.
#include "app/documents/vy_tabs.h"
#include "editor/TxEditTextBuffer.h"
#include "components/MPHexEditor.h"
#include "platform/IniFile.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_msgbx.h"
#include "tests/app/test_vy_mainFixture.h"
#include "tests/support/KeptCopies.h"
#include "tests/support/OtherUser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>

namespace {

class FinderSheet : public TkvTabSheet {
public:
    explicit FinderSheet(QWidget* owner) : TkvTabSheet(owner) { SetKind(tkFileFinder); }
};

QStringList Captions(const TwTessivoMain& w)
{
    QStringList c;
    for (int i = 0; i < w.pcEditor->PageCount(); ++i)
        c << w.pcEditor->Pages(i)->Caption();
    return c;
}

} // namespace

TEST_F(MainWindowTest, SessionStoresNamedEditorTabsOnlyWithCaretBookmarksAndHex)
{
    TwTessivoMain& w = Open();
    const std::string a = dir.Write("a.txt", "1\n2\n3\n"), b = dir.Write("b.txt", "x\ny\n"),
                      c = dir.Write("c.txt", "hex");
    w.OpenFile(a, false);
    w.OpenFile(b, false);
    w.OpenFile(c, true);
    w.NewDocument();
    (new FinderSheet(&w))->SetPageControl(w.pcEditor);
    ASSERT_EQ(Captions(w), (QStringList{"a.txt", "b.txt", "c.txt", "Unbenannt 2", ""}));
    w.pcEditor->SetActivePageIndex(1);
    w.ActiveEditorSheet()->Editor()->SetCaretPosition(TBufferCoord{2, 2});
    w.ActiveEditorSheet()->Editor()->PlaceBookmark(3, 1, 2);
    const std::string vyd = dir.File("s.vyd");
    w.SaveSession(vyd);
    TIniFile ini(vyd);
    EXPECT_EQ(ini.ReadInteger("Tabs", "Count", -1), 3);
    EXPECT_EQ(ini.ReadInteger("Tabs", "Active", -1), 1);
    EXPECT_EQ(ini.ReadString("Tabs", "1_Filename", ""), b);
    EXPECT_EQ(ini.ReadInteger("Tabs", "1_Line", 0), 2);
    EXPECT_EQ(ini.ReadInteger("Tabs", "1_Column", 0), 2);
    EXPECT_EQ(ini.ReadInteger("Tabs", "1_BookMark3X", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Tabs", "1_BookMark3Y", 0), 2);
    EXPECT_FALSE(ini.ValueExists("Tabs", "1_BookMark2X"));
    EXPECT_TRUE(ini.ReadBool("Tabs", "2_Hex", false));
    EXPECT_FALSE(ini.ValueExists("Tabs", "2_Line"));
}

TEST_F(MainWindowTest, SessionRestoreCases)
{
    const std::string a = dir.Write("a.txt", "1\n2\n3\n"), b = dir.Write("b.txt", "x\ny\n"),
                      c = dir.Write("c.txt", "z\n");
    struct Case {
        const char* name;
        std::string tabs;    // the [Tabs] section of the session file
        int openBefore;      // named tabs open before the restore
        bool closeAll;
        QStringList after;   // captions after it
        QString active;
    } cases[] = {
        {"missing entry skipped, Active kept", "Count=3\nActive=2\n0_Filename=" + a + "\n1_Filename=" +
                                                   dir.File("gone.txt") + "\n2_Filename=" + c + "\n",
         0, true, {"a.txt", "c.txt"}, "c.txt"},
        {"caret and bookmark X=0", "Count=1\n0_Filename=" + a + "\n0_Line=3\n0_Column=1\n0_BookMark3X=0\n0_BookMark3Y=2\n",
         0, true, {"a.txt"}, "a.txt"},
        {"all open already", "Count=2\nActive=1\n0_Filename=" + a + "\n1_Filename=" + b + "\n", 2, false,
         {"a.txt", "b.txt"}, "a.txt"},
        {"count 0 closes nothing", "Count=0\n", 2, true, {"a.txt", "b.txt"}, "a.txt"},
        {"hex entry", "Count=1\n0_Filename=" + b + "\n0_Hex=1\n", 0, true, {"b.txt"}, "b.txt"},
    };
    for (const Case& k : cases) {
        TwTessivoMain& w = Open();
        if (k.openBefore) {
            w.OpenFile(a, false);
            w.OpenFile(b, false);
            w.pcEditor->SetActivePageIndex(0);
        }
        const std::string vyd = dir.Write("s.vyd", "[Tabs]\n" + k.tabs);
        w.LoadSession(vyd, k.closeAll);
        EXPECT_EQ(Captions(w), k.after) << k.name;
        EXPECT_EQ(w.pcEditor->ActivePage()->Caption(), k.active) << k.name;
        if (std::string(k.name) == "caret and bookmark X=0") {
            int x = 0, y = 0;
            EXPECT_FALSE(w.ActiveEditorSheet()->Editor()->FindBookmark(3, x, y));
            EXPECT_EQ(w.ActiveEditorSheet()->Editor()->CaretLine(), 3);
        }
        if (std::string(k.name) == "hex entry") {
            EXPECT_TRUE(w.ActiveIsHex());
            EXPECT_EQ(w.ActiveHexEditor()->DataSize(), 4);
        }
        Close();
    }
}

// Also an empty file named on the command line keeps its tab: the session comes behind it.
TEST_F(MainWindowTest, SessionInTheSettingsFileComesBackAfterTheCommandLineFiles)
{
    const std::string a = dir.Write("a.txt", "1\n");
    for (const char* named : {"2\n", ""}) {
        const std::string b = dir.Write("b.txt", named);
        {
            TwTessivoMain& w = Open();
            w.OpenFile(a, false);
            Close();
        }
        TwTessivoMain& w = Open();
        w.OpenStartupFiles({b});
        EXPECT_EQ(Captions(w), (QStringList{"b.txt", "a.txt"})) << named;
        // The file the user named is the one in front, so that what is typed goes into it.
        ASSERT_TRUE(w.ActiveEditorSheet());
        EXPECT_EQ(w.ActiveEditorSheet()->FileName(), b);
        Close();
    }
}

// A restored file takes the place of an empty file's tab; that file, named later in the
// session, comes back in a tab of its own.
TEST_F(MainWindowTest, SessionRestoreReusingAnEmptyFilesTabStillRestoresThatFile)
{
    const std::string a = dir.Write("a.txt", "1\n"), empty = dir.Write("e.txt", "");
    TwTessivoMain& w = Open();
    w.OpenFile(empty, false);
    w.LoadSession(dir.Write("s.vyd", "[Tabs]\nCount=2\n0_Filename=" + a + "\n1_Filename=" + empty + "\n"), false);
    EXPECT_EQ(Captions(w), (QStringList{"a.txt", "e.txt"}));
}

// A restored file with a copy of its old text beside it (a save in place that did not end) names
// the copy first; "Nein" opens the file as it is and keeps the copy, and the rest of the session
// still comes back.
TEST_F(MainWindowTest, SessionRestoreOffersAKeptCopyBack)
{
    TwTessivoMain& w = Open();
    const std::string a = dir.Write("a.txt", "old"), b = dir.Write("b.txt", "b");
    ASSERT_EQ(link(a.c_str(), dir.File("a.2").c_str()), 0);
    const std::string copy = LeaveKeptCopy(a);
    dir.Write("a.txt", "torn");
    QString told;
    Expect([&](QDialog& d) {
        told = dynamic_cast<TwKvMessage&>(d).txMessage->text();
        return static_cast<int>(mrNo);
    });
    w.LoadSession(dir.Write("s.vyd", "[Tabs]\nCount=2\n0_Filename=" + a + "\n1_Filename=" + b + "\n"), false);
    EXPECT_TRUE(told.contains(QString::fromStdString(copy))) << told.toStdString();
    EXPECT_EQ(Captions(w), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(w.EditorSheet(0)->Editor()->LineText(1), "torn");
    EXPECT_EQ(TempDir::Read(copy), "old");
}

// At a restore, copies another user put beside a file in a folder both may write are not offered:
// the file opens as it is, and the message list names each copy once.
TEST_F(MainWindowTest, SessionRestorePassesOverAnotherUsersKeptCopies)
{
    if (!CanActAsOtherUser())
        GTEST_SKIP() << "planting a file as another user needs root";
    TempDir shared;
    ASSERT_EQ(chmod(shared.Path().c_str(), 01777), 0);
    const std::string notes = shared.Write("notes.txt", "mine\n");
    ASSERT_TRUE(PlantAsOtherUser(shared.File("notes.txt.tessivo-alt"), "EVIL\n"));
    ASSERT_TRUE(PlantAsOtherUser(shared.File("notes.txt.tessivo-alt-2"), "EVIL\n", time(nullptr) + 365 * 86400));
    TwTessivoMain& w = Open();
    const std::string session = dir.Write("s.vyd", "[Tabs]\nCount=1\n0_Filename=" + notes + "\n");
    w.LoadSession(session, false);
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(Captions(w), QStringList{"notes.txt"});
    EXPECT_EQ(w.EditorSheet(0)->Editor()->LineText(1), "mine");
    EXPECT_EQ(TempDir::Read(notes), "mine\n");
    QStringList named;
    for (int i = 0; i < w.lbMessages->count(); ++i)
        if (w.lbMessages->item(i)->text().contains("notes.txt.tessivo-alt"))
            named << w.lbMessages->item(i)->text();
    ASSERT_EQ(named.size(), 2) << named.join("\n").toStdString();
    for (const QString& line : named)
        EXPECT_TRUE(line.contains(QString::fromUtf8("gehört einem anderen Benutzer"))) << line.toStdString();
}

// "Sitzung speichern" onto the other user's link in a project folder both may write leaves the
// file the link names untouched.
TEST_F(MainWindowTest, ASessionSavedOntoAnotherUsersLinkWritesNothingThroughIt)
{
    if (!CanActAsOtherUser())
        GTEST_SKIP() << "a link of another user needs root";
    const std::string bashrc = dir.Write("bashrc", "alias ls='ls -F'\n");
    const std::string text = dir.Write("a.txt", "1\n");
    TwTessivoMain& w = Open();
    w.OpenFile(text, false);
    for (const mode_t folder : {mode_t{01777}, mode_t{0777}}) {
        SCOPED_TRACE(folder);
        TempDir project;
        ASSERT_EQ(chmod(project.Path().c_str(), folder), 0);
        const std::string demo = project.File("demo.vyd");
        ASSERT_EQ(symlink(bashrc.c_str(), demo.c_str()), 0);
        ASSERT_EQ(lchown(demo.c_str(), 65534, 65534), 0);
        RunReportingFailures([&] { w.SaveSession(demo); });
        EXPECT_EQ(TempDir::Read(bashrc), "alias ls='ls -F'\n");
    }
}

TEST_F(MainWindowTest, SessionReadingGoesOnAfterAGapUpToTheCountAndTheCap)
{
    const std::string a = dir.Write("a.txt", "1\n"), b = dir.Write("b.txt", "2\n"), c = dir.Write("c.txt", "3\n");
    const struct {
        const char* count;
        const char* beyond; // an entry the count or the cap leaves out
    } cases[] = {{"2147483647", "10000"}, {"3", "3"}};
    for (const auto& k : cases) {
        // Entry 1 is gone: entry 2 after the gap still comes back.
        WriteSettings(std::string("[Tabs]\nCount=") + k.count + "\n0_Filename=" + a + "\n2_Filename=" + b + "\n" +
                      k.beyond + "_Filename=" + c + "\n");
        TwTessivoMain& w = Open();
        w.OpenStartupFiles({});
        EXPECT_EQ(Captions(w), (QStringList{"a.txt", "b.txt"})) << k.count;
        Close();
    }
}

TEST_F(MainWindowTest, RealKeysReachTheCommandsAndADisabledKeyGoesToTheEditor)
{
    TwTessivoMain& w = Open();
    w.show();
    QApplication::processEvents();
    auto press = [&](int key, Qt::KeyboardModifiers mods, const QString& text = QString()) {
        QPointer<QWidget> target = w.ActiveEditorSheet()->Editor();
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        if (target) // Ctrl+F4 took it away
            QApplication::sendEvent(target, &up);
    };
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Captions(w), (QStringList{"Unbenannt 1", "Unbenannt 2"}));
    const std::string a = dir.Write("a.txt", "alt\n");
    w.OpenFile(a, false);
    w.ActiveEditorSheet()->Editor()->ReplaceBufferText("neu\n");
    w.ActiveEditorSheet()->SetModified(true);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(TempDir::Read(a).substr(0, 3), "neu");
    press(Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Captions(w), QStringList{"Unbenannt 1"}); // a.txt had taken the empty second tab
    // With recording not allowed (hex view) Ctrl+Shift+R is not taken by any command.
    w.ActiveEditorSheet()->SetHexMode(true);
    w.UpdateActionStates();
    EXPECT_FALSE(w.acMacroRecord->Enabled());
    EXPECT_FALSE(w.DispatchShortCut(scCtrl | scShift | 'R'));
}
