// The main window's frame: the action list, the key dispatch, start-up defaults and what exit writes.
#include "app/vy_class.h"
#include "app/options/vy_settings.h"
#include "shared/kl_abou3.h"
#include "shared/kl_about.h"
#include "tests/app/test_vy_mainFixture.h"

#include "app/documents/vy_tabs.h"
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <set>

using namespace vy_settings;

TEST_F(MainWindowTest, ActionListHoldsEveryCommandOnceInItsOrder)
{
    TwTessivoMain& w = Open();
    const auto& actions = w.Actions();
    // A fixed count, so adding or removing an action has to be matched here. The order counts as
    // well: of actions that share a key, the earlier one in this list wins.
    ASSERT_EQ(actions.size(), 148u);
    EXPECT_EQ(actions[0]->Name(), "acMacroRecord");
    EXPECT_EQ(actions[1]->Name(), "acMacroStop");
    std::set<std::string> names;
    const std::set<std::string> categories = {"Datei", "Bearbeiten", "Lesezeichen", "Ansicht", "Format",
                                              "Projekt", "Tools", "Makro", "Extras", "Hilfe", "Vorschau",
                                              "Verzeichnisse", "Dateien", "Mitteilungen", "Zwischenablage", "Tabs"};
    for (TAction* a : actions) {
        // insert reports false in second for a name already in the set, which is how a duplicate
        // shows.
        EXPECT_TRUE(names.insert(a->Name()).second) << a->Name();
        EXPECT_TRUE(categories.count(a->Category())) << a->Name() << " " << a->Category();
        EXPECT_EQ(w.ActionByName(a->Name()), a);
    }
    EXPECT_EQ(w.acSetBookmark7->Tag(), 7);
    EXPECT_EQ(w.acSetBookmark7->ShortCut(), scCtrl | scShift | '7');
    // The key is shown after a tab in menus, never handed to Qt.
    EXPECT_EQ(w.acFileNew->text().toStdString(), "&Neu\tStrg+N");
    // An empty Qt shortcut leaves the key to DispatchShortCut. If Qt knew it too, there would be a
    // second way to the action, past the rules for shared and disabled ones.
    EXPECT_TRUE(w.acFileNew->shortcut().isEmpty());
}

TEST_F(MainWindowTest, SharedKeyRunsOnlyTheFirstActionAndStopsThereWhenItIsDisabled)
{
    TwTessivoMain& w = Open();
    std::vector<std::string> ran;
    // The handlers are replaced by ones that note the action's name, and the three actions are
    // enabled below, so that a second action run by the same key would show up in the list.
    for (TAction* a : {w.acMacroRecord, w.acMacroStop, w.acFormatUppercase})
        a->SetOnExecute([&ran, a] { ran.push_back(a->Name()); });
    w.acMacroRecord->SetEnabled(true);
    w.acMacroStop->SetEnabled(true);
    w.acFormatUppercase->SetEnabled(true);
    const TShortCut key = scCtrl | scShift | 'R';
    EXPECT_TRUE(w.DispatchShortCut(key));
    w.acMacroRecord->SetEnabled(false);
    // Disabling the first action does not pass the key on to acMacroStop: the search ends at the
    // first match and reports the key as unhandled. The list therefore still holds the single
    // entry from the first dispatch.
    EXPECT_FALSE(w.DispatchShortCut(key)); // goes on to the focused control
    EXPECT_EQ(ran, std::vector<std::string>{"acMacroRecord"});
    EXPECT_FALSE(w.DispatchShortCut(scCtrl | scShift | 'Q'));
}

TEST_F(MainWindowTest, ActionWithoutHandlerStaysDisabled)
{
    TwTessivoMain& w = Open();
    w.acExtrasOptions->SetOnExecute(nullptr);
    // The wish to be enabled is kept although Enabled() stays false without a handler. Setting a
    // handler later is enough to bring it into force, with no second SetEnabled call.
    w.acExtrasOptions->SetEnabled(true);
    EXPECT_FALSE(w.acExtrasOptions->Enabled());
    bool ran = false;
    w.acExtrasOptions->SetOnExecute([&] { ran = true; });
    EXPECT_TRUE(w.acExtrasOptions->Enabled()); // the wanted state comes back with the handler
    // Zero stands for no key; it must not match actions that have no shortcut.
    EXPECT_TRUE(w.DispatchShortCut(0) == false);
    w.acExtrasOptions->trigger();
    EXPECT_TRUE(ran);
}

TEST_F(MainWindowTest, RealKeyEventReachesTheActionBeforeTheFocusedWidget)
{
    TwTessivoMain& w = Open();
    int runs = 0;
    w.acEditGoto->SetOnExecute([&] { ++runs; });
    w.acEditGoto->SetEnabled(true);
    w.show();
    // "\x07" is the control character that Ctrl+G yields as text. The event is sent straight to
    // the message list, so a run of the action proves that the key is caught before the widget
    // gets it. sendEvent returns after delivery, so the counter can be read at once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_G, Qt::ControlModifier, "\x07");
    QApplication::sendEvent(w.lbMessages, &press);
    EXPECT_EQ(runs, 1);
    w.acEditGoto->SetEnabled(false);
    QApplication::sendEvent(w.lbMessages, &press);
    EXPECT_EQ(runs, 1);
}

TEST_F(MainWindowTest, FrameHasItsNamedPartsAndMenus)
{
    TwTessivoMain& w = Open();
    EXPECT_EQ(w.objectName(), "TwTessivoMain");
    EXPECT_EQ(w.windowTitle(), "tessivo");
    EXPECT_EQ(w.dpFileManager->windowTitle(), "Datei-Manager");
    EXPECT_EQ(w.dpMessages->windowTitle(), "Multipanel");
    ASSERT_EQ(w.pcMessages->count(), 6);
    EXPECT_EQ(w.pcMessages->tabText(0), "Mitteilungen");
    EXPECT_EQ(w.pcMessages->tabText(5), "Skript-Editor");
    EXPECT_EQ(w.pcFileManager->count(), 6);
    QStringList menus;
    for (QAction* m : w.mbMain->actions())
        menus << m->text();
    EXPECT_EQ(menus.join(","), "&Datei,&Bearbeiten,&Suchen,&Ansicht,&Format,&Projekt,&Tools,E&xtras,&Hilfe");
    // isHidden() asks for the bar's own state, which does not depend on the window being on
    // screen.
    EXPECT_TRUE(w.tbPreviewBar->isHidden());
}

TEST_F(MainWindowTest, MessageLineIsSelectedAndItsPageShown)
{
    TwTessivoMain& w = Open();
    // Starts on another page, so that the change to the messages page can come only from
    // AddMessage.
    w.pcMessages->setCurrentWidget(w.tsCalendar);
    w.AddMessage("eins");
    w.AddMessage("zwei");
    EXPECT_EQ(w.lbMessages->count(), 2);
    EXPECT_EQ(w.lbMessages->currentRow(), 1);
    EXPECT_EQ(w.pcMessages->currentWidget(), w.tsMessagesOutput);
}

TEST_F(MainWindowTest, PreviewPageHidesTheBarsAndGivesThemBackAsTheyWere)
{
    TwTessivoMain& w = Open();
    w.show();
    // One bar is hidden beforehand. On the way back it must stay hidden while the file toolbar
    // returns, which tells restoring the former state from simply showing everything.
    w.tbFindToolbar->hide();
    w.nbMain->setCurrentIndex(1);
    w.ApplyMainPageLayout();
    EXPECT_TRUE(w.tbMenuBar->isHidden());
    EXPECT_FALSE(w.tbPreviewBar->isHidden());
    EXPECT_TRUE(w.tbFileToolbar->isHidden());
    EXPECT_TRUE(w.dpFileManager->isHidden());
    w.nbMain->setCurrentIndex(0);
    w.ApplyMainPageLayout();
    EXPECT_FALSE(w.tbMenuBar->isHidden());
    EXPECT_TRUE(w.tbPreviewBar->isHidden());
    EXPECT_FALSE(w.tbFileToolbar->isHidden());
    EXPECT_TRUE(w.tbFindToolbar->isHidden());
    EXPECT_FALSE(w.dpFileManager->isHidden());
}

TEST_F(MainWindowTest, ExitWritesItsKeysAndAFilterBeyondTheListIsClamped)
{
    // 99 lies beyond the filter list, and MRU2 is left out on purpose. Reading closes the gap,
    // giving two entries, and writing numbers them anew.
    WriteSettings("[Editor]\nLastFilter=99\nFileManagerMin=200\n[History]\nMRU1=/a.txt\nMRU3=/c.txt\n");
    TwTessivoMain& w = Open();
    EXPECT_EQ(w.FileManagerMinWidth, 200);
    EXPECT_EQ(w.MRUList(), (std::vector<std::string>{"/a.txt", "/c.txt"}));
    // The filter number counts from 1, so the last filter has the number equal to the size of the
    // list, and 99 is brought down to that.
    EXPECT_EQ(w.dOpen->FilterIndex, static_cast<int>(KvQtNameFilters(w.dOpen->Filter).size()));
    Close();
    TIniFile ini(SettingsFile());
    EXPECT_EQ(ini.ReadInteger("Editor", "FileManagerMin", 0), 200);
    // The settings above do not name this key or the two for the multipanel, so the values here
    // are the defaults, which exit writes out too.
    EXPECT_EQ(ini.ReadInteger("Editor", "FileManagerMax", 0), 444);
    EXPECT_EQ(ini.ReadInteger("Editor", "MultiPanelMin", 0), 100);
    EXPECT_EQ(ini.ReadInteger("Editor", "MultiPanelMax", 0), 250);
    EXPECT_GE(ini.ReadInteger("Editor", "LastFilter", -1), 0);
    EXPECT_EQ(ini.ReadString("History", "MRU2", ""), "/c.txt");
    // "/c.txt" moved from MRU3 to MRU2, so the old key has to go; left in place, it would bring
    // the same file back twice at the next start.
    EXPECT_FALSE(ini.ValueExists("History", "MRU3"));
    EXPECT_TRUE(ini.ValueExists("Editor", "Width"));
    EXPECT_EQ(ini.ReadInteger("Toolbar_tbFileToolbar", "Rev", 0), 2000);
}

TEST_F(MainWindowTest, FavouritesFileThatFailedToParseIsNotWrittenBackEmpty)
{
    const std::string broken = "<?xml version=\"1.0\"?><favourites><tools><tool";
    // The second settings text holds an old tools section. Importing it is a reason to write the
    // favourites even when the user changes nothing, so both ways to an overwrite are tried.
    for (const char* settings : {"[Options]\n", "[Tools]\n.pas=dcc32 %s\n"}) {
        SCOPED_TRACE(settings);
        WriteSettings(settings);
        const std::string xml = dir.Write("config/kelvra/tessivo.xml", broken);
        Open();
        Close();
        EXPECT_EQ(TempDir::Read(xml), broken); // not even to import the old tools
    }
}

// Favourites name the plug-ins whose code runs on opening a file: a favourites file that others
// may write is not read, the message list says so, and it is not written over either.
TEST_F(MainWindowTest, FavouritesOthersCouldHaveChangedAreNeitherReadNorWritten)
{
    const std::string planted = "<data PropFormat=\"node\"><TFavFiles><LoadSavePlugIns><o>"
                                "<Filename>/planted.so</Filename><Extensions>plg</Extensions></o>"
                                "</LoadSavePlugIns></TFavFiles></data>";
    WriteSettings("[Options]\n");
    const std::string xml = dir.Write("config/kelvra/tessivo.xml", planted);
    ASSERT_EQ(::chmod(xml.c_str(), 0666), 0);
    TwTessivoMain& w = Open();
    // Had the file been read, the extension "plg" would give "/planted.so"; the empty answer shows
    // that it was not.
    EXPECT_EQ(w.PlugInForFile("/a.plg"), "");
    ASSERT_GE(w.lbMessages->count(), 1);
    const QString line = w.lbMessages->item(w.lbMessages->count() - 1)->text();
    EXPECT_TRUE(line.contains(QString::fromStdString("Die Favoriten in \"" + xml + "\" werden nicht gelesen")))
        << line.toStdString();
    // Changes the favourites in memory, so that closing has something to save. Without it an
    // untouched file could merely mean that there was nothing to write.
    w.Favourites()->Files().Add("/changed.txt");
    Close();
    EXPECT_EQ(TempDir::Read(xml), planted);
}

// The whole way to the favourites counts: the user's own link to a file in a folder that lies in
// a world-writable folder is not followed.
TEST_F(MainWindowTest, FavouritesReachedThroughAWorldWritableFolderAreNeitherReadNorWritten)
{
    const std::string planted = "<data PropFormat=\"node\"><TFavFiles><LoadSavePlugIns><o>"
                                "<Filename>/planted.so</Filename><Extensions>plg</Extensions></o>"
                                "</LoadSavePlugIns></TFavFiles></data>";
    WriteSettings("[Options]\n");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.File("open/sub"))));
    const std::string target = dir.Write("open/sub/tessivo.xml", planted);
    ASSERT_EQ(::symlink(target.c_str(), dir.File("config/kelvra/tessivo.xml").c_str()), 0);
    // Opened up just now and two levels above the file; the file and "sub" keep their modes. The
    // message must therefore name "open", which can be found only by checking the folders along
    // the link's real path.
    ASSERT_EQ(::chmod(dir.File("open").c_str(), 0777), 0);
    TwTessivoMain& w = Open();
    EXPECT_EQ(w.PlugInForFile("/a.plg"), "");
    ASSERT_GE(w.lbMessages->count(), 1);
    const QString line = w.lbMessages->item(w.lbMessages->count() - 1)->text();
    EXPECT_TRUE(line.contains(QString::fromStdString("\"" + dir.File("open") + "\" kann auch von anderen")))
        << line.toStdString();
    w.Favourites()->Files().Add("/changed.txt");
    Close();
    EXPECT_EQ(TempDir::Read(target), planted);
}

// Another user's settings folder with favourites naming a plug-in of theirs: nothing of it is
// read, the user is told once that the settings last this run only, and nothing is written there.
TEST_F(MainWindowTest, ASettingsFolderPlantedByAnotherUserIsNotUsed)
{
    const std::string folder = dir.File("config/kelvra");
    WriteSettings("[Options]\nSaveDesktop=1\n");
    const std::string xml = dir.Write("config/kelvra/tessivo.xml",
                                      "<data PropFormat=\"node\"><TFavFiles><LoadSavePlugIns><o><Filename>" +
                                          dir.File("config/kelvra/evil.so") +
                                          "</Filename><Extensions>plg</Extensions></o></LoadSavePlugIns>"
                                          "</TFavFiles></data>");
    // The files are written first and given away afterwards. From here on the test runs as root,
    // whom file modes do not stop from writing, so unchanged files show that the program itself
    // holds back.
    for (const std::string& f : {folder, xml, SettingsFile()})
        if (::chown(f.c_str(), 65534, 65534) != 0)
            GTEST_SKIP() << "giving a file to another user needs root";
    TkvIniFile::SetProgramPathForTest(dir.File("no/bin/tessivo")); // nowhere else to keep them
    const std::string before = TempDir::Read(SettingsFile()) + TempDir::Read(xml);
    QString shown;
    // Has to be in place before Open, because the box about the settings belongs to the start. The
    // events handled after Open give a box that was put off the chance to appear.
    Expect([&](QDialog& d) {
        for (QLabel* label : d.findChildren<QLabel*>())
            shown += label->text();
        return 1;
    });
    TwTessivoMain& w = Open();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.contains(QString::fromStdString("\"" + folder + "\" gehört einem anderen Benutzer")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("nur für diesen Programmlauf"))) << shown.toStdString();
    // An empty file name means that the settings live in memory and have no place to be written
    // to.
    EXPECT_EQ(w.Settings()->FileName(), "");
    EXPECT_EQ(w.PlugInForFile("/a.plg"), "");
    w.Favourites()->Files().Add("/changed.txt");
    Close();
    EXPECT_EQ(TempDir::Read(SettingsFile()) + TempDir::Read(xml), before);
    // Comparing the names in the folder also catches a new file beside the two old ones, which the
    // comparison of contents would miss.
    EXPECT_EQ(TempDir::Entries(folder), (std::set<std::string>{"tessivo.ini", "tessivo.xml"}));
}

TEST_F(MainWindowTest, OldToolsSectionIsImportedIntoTheFavouritesFileOnce)
{
    WriteSettings("[Tools]\n.pas=dcc32 %s\n");
    TwTessivoMain& w = Open();
    EXPECT_EQ(w.Favourites()->Tools().Count(), 1);
    EXPECT_FALSE(w.Settings()->SectionExists("Tools"));
    // Read while the window is still open: the import writes the favourites at once and does not
    // wait for exit. With the section gone from the settings, the next start finds nothing to
    // import again.
    EXPECT_NE(TempDir::Read(dir.File("config/kelvra/tessivo.xml")).find("dcc32"), std::string::npos);
}

// "&Info...": the application's box with its name and the build's version, 50 px right of and
// below the window's top-left corner.
TEST_F(MainWindowTest, AboutBoxNamesTheProgramAndItsVersionBesideTheWindow)
{
    TwTessivoMain& w = Open();
    w.move(120, 90);
    QString caption, name, version;
    QPoint at;
    Expect([&](QDialog& d) {
        // The cast to a reference throws if another dialog comes up, so a wrong box cannot pass as
        // the about box. Texts and position are copied here, while the box still exists.
        auto& box = dynamic_cast<TwKelvraAboutV3&>(d);
        caption = box.windowTitle();
        name = box.txName1->text() + box.txName2->text();
        version = box.txVersion->text();
        at = box.pos();
        return 1;
    });
    w.acHelpAbout->Execute();
    EXPECT_EQ(caption, "Info über tessivo");
    EXPECT_EQ(name, "kelvratessivo");
    TkvVersionInfo info;
    // The minor number is padded to two digits, so 1 and 5 give "Version 1.05". A version that
    // cannot be read turns into zeros on both sides and would match, which is why "Version 0.00"
    // is ruled out separately.
    const QString expected = QString("Version %1.%2").arg(info.MajorVersion.toInt()).arg(info.MinorVersion.toInt(), 2, 10, QChar('0'));
    EXPECT_TRUE(version.startsWith(expected)) << version.toStdString();
    EXPECT_NE(version, "Version 0.00");
    // move() places the window with its frame, so with the frame at (120, 90) the box belongs at
    // (170, 140).
    EXPECT_EQ(at, w.frameGeometry().topLeft() + QPoint(50, 50));
    EXPECT_TRUE(w.piTessivo->UpdateCheckUrl().contains("product=tsvo")) << w.piTessivo->UpdateCheckUrl().toStdString();
}

// F10 opens the first menu of the menu bar, as the desktops do, wherever the focus is.
TEST_F(MainWindowTest, F10OpensTheMenuBar)
{
    TwTessivoMain& w = Open();
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    // The key goes to the editor, the place where it could be swallowed as input; the menu must
    // open all the same and the text stay empty.
    QTest::keyClick(w.ActiveEditorSheet()->Editor(), Qt::Key_F10);
    ASSERT_FALSE(w.mbMain->actions().isEmpty());
    QAction* first = w.mbMain->actions().first();
    EXPECT_EQ(w.mbMain->activeAction(), first);
    ASSERT_TRUE(first->menu());
    EXPECT_TRUE(first->menu()->isVisible());
    // An open popup menu grabs keyboard and mouse, so it is closed before the test goes on.
    first->menu()->close();
    EXPECT_EQ(w.ActiveEditorSheet()->Editor()->Lines()->Text(), "") << "the key reached the editor";
}

// The edit keys in a text field of the window act on the field, not on the active document.
TEST_F(MainWindowTest, EditKeysInATextFieldActOnTheField)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("a.txt", "abc\n"), false);
    w.resize(1400, 800); // the toolbar's field in the bar, not in its overflow
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    QLineEdit* field = w.eiEditGoto;
    field->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, "12");
    // From here each step builds on the last: select "12", copy it, cut it so that the field is
    // empty, paste twice for "1212", and undo once, which takes back just the second paste.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), "12");
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "12");
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "1212");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "12");
    TCustomTxEdit* editor = w.ActiveEditorSheet()->Editor();
    // The open document is the witness: a Ctrl+A, Ctrl+X or Ctrl+V that went to it would have left
    // a selection or changed "abc".
    EXPECT_EQ(editor->Lines()->Get(0), "abc");
    EXPECT_FALSE(editor->HasSelection());
}

// "Ausschneiden" and "Kopieren" follow the selection, also when a click at the caret removes
// it and the caret stays where it was; on a comparison tab "Kopieren" follows the side's.
TEST_F(MainWindowTest, CutAndCopyFollowTheSelection)
{
    TwTessivoMain& w = Open();
    const std::string a = dir.Write("a.txt", "abc def\n"), b = dir.Write("b.txt", "abc xyz\n");
    w.show();
    QApplication::setActiveWindow(&w);
    // The first round uses a plain document, the second a comparison of two files, whose text can
    // be copied but not cut.
    for (const bool comparison : {false, true}) {
        if (comparison)
            w.NewDiffTab(a, b);
        else
            w.OpenFile(a, false);
        QApplication::processEvents();
        TCustomTxEdit* edit = w.ActiveTxEdit();
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->SetCaretAndSelection(TBufferCoord{4, 1}, TBufferCoord{1, 1}, TBufferCoord{4, 1});
        EXPECT_TRUE(w.acEditCopy->Enabled()) << comparison;
        EXPECT_EQ(w.acEditCut->Enabled(), !comparison);
        const QPoint caret = edit->ViewCoordToPixels(edit->BufferToView(TBufferCoord{4, 1}));
        // One pixel right of and two below the caret's corner still lies in the same character
        // cell. The click goes to the viewport, the part of a scroll area that receives the mouse.
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, caret + QPoint(1, 2));
        ASSERT_FALSE(edit->HasSelection()) << comparison;
        // Guards the point of the test: if the caret had moved, its movement could have refreshed
        // the actions, and the loss of the selection alone would not have been tried.
        ASSERT_EQ(edit->CaretChar(), 4) << "the click left the caret where it was";
        EXPECT_FALSE(w.acEditCopy->Enabled()) << comparison;
        EXPECT_FALSE(w.acEditCut->Enabled()) << comparison;
    }
}
