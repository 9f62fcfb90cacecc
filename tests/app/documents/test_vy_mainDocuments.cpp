// Opening, reuse, closing, the save questions, the changed-on-disk question and the action states.
#include "app/diff/vy_diff.h"
#include "app/documents/vy_exit.h"
#include "app/documents/vy_tabs.h"
#include "app/documents/vy_tabsLoad.h"
#include "app/documents/vy_url.h"
#include "platform/Exception.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditKeyConst.h"
#include "app/vy_syn.h"
#include "components/MPHexEditor.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_about.h"
#include "shared/kl_frdlg.h"
#include "shared/kl_msgbx.h"
#include "platform/IniFile.h"
#include "tests/app/OneReplyServer.h"
#include "tests/app/test_vy_mainFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMimeData>
#include <QListWidget>
#include <QStackedWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <sys/time.h>
#include <utime.h>

namespace {

// The captions in tab order; comparing the whole list checks number, order and names of the tabs
// at once.
QStringList Captions(const TwTessivoMain& w)
{
    QStringList c;
    for (int i = 0; i < w.pcEditor->PageCount(); ++i)
        c << w.pcEditor->Pages(i)->Caption();
    return c;
}

// A tab of a given kind, standing in for the frames other units build.
class KindSheet : public TkvTabSheet {
public:
    // Sets nothing but the kind, so checks with such a tab depend on the kind alone and not on any
    // content.
    KindSheet(QWidget* owner, TkvTabKind kind) : TkvTabSheet(owner) { SetKind(kind); }
};

// Sets the flag itself, so the tests do not depend on whether replacing the text already does.
void Modify(TEditorTabSheet* sheet, const std::string& text)
{
    sheet->Editor()->ReplaceBufferText(text);
    sheet->SetModified(true);
}

// Moves access and modification time 10 seconds ahead. A file rewritten right after it was loaded
// could otherwise keep the same time stamp and look unchanged.
void TouchLater(const std::string& fileName)
{
    struct timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec += 10;
    times[1] = times[0];
    ::utimes(fileName.c_str(), times);
}

} // namespace

TEST_F(MainWindowTest, FilesGoIntoTheEmptyUntitledTabThenAfterTheActiveOne)
{
    TwTessivoMain& w = Open();
    EXPECT_EQ(Captions(w), QStringList{"Unbenannt 1"});
    const std::string a = dir.Write("a.txt", "eins\n"), b = dir.Write("b.txt", "zwei\n");
    w.OpenFile(a, false);
    w.OpenFile(b, false);
    // a.txt took the place of the untitled tab, and b.txt came after it.
    EXPECT_EQ(Captions(w), (QStringList{"a.txt", "b.txt"}));
    w.pcEditor->SetActivePageIndex(0);
    w.OpenFile(a, false); // an open file opens again, after the active tab
    EXPECT_EQ(Captions(w), (QStringList{"a.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(w.MRUList().front(), a);
    // Opening a.txt twice moved it to the front of the list without a second entry.
    EXPECT_EQ(w.MRUList().size(), 2u);
}

// An empty tab takes the next file, named or not, unless it is modified (an emptied text
// keeps the user's change).
TEST_F(MainWindowTest, OnlyAnUnmodifiedEmptyTabIsReusedNamedOrNot)
{
    const std::string a = dir.Write("a.txt", "x"), empty = dir.Write("empty.txt", "");
    const struct {
        bool named, modified;
        QStringList after;
    } cases[] = {
        {false, true, {"Unbenannt 1", "a.txt"}},
        {true, false, {"a.txt"}},
        {true, true, {"empty.txt", "a.txt"}},
    };
    // The unmodified untitled tab is left out here, since the test above covers it. Each round
    // opens a new window, so the cases do not affect one another.
    for (const auto& c : cases) {
        TwTessivoMain& w = Open();
        if (c.named)
            w.OpenFile(empty, false);
        ASSERT_EQ(w.pcEditor->PageCount(), 1);
        // The flag is set after loading, so the tab is empty and modified, like one whose text was
        // deleted.
        w.ActiveEditorSheet()->SetModified(c.modified);
        w.OpenFile(a, false);
        EXPECT_EQ(Captions(w), c.after) << c.named << c.modified;
        EXPECT_EQ(w.ActiveEditorSheet()->FileName(), a);
        Close();
    }
}

TEST_F(MainWindowTest, DbaseExtensionInAnyCaseTakesTheDbaseRoad)
{
    TwTessivoMain& w = Open();
    // Only the last extension counts, so this name is opened as text despite the ".dbf" in it.
    w.OpenDocument(dir.Write("data.dbf.txt", "x"), false);
    EXPECT_EQ(Captions(w), QStringList{"data.dbf.txt"});
    // The reply has to be queued first, because the call below does not return until its dialog
    // has been answered.
    ExpectResult(mrOk); // the dBase tab tells that "x" is no table
    w.OpenDocument(dir.Write("DATA.DBF", "x"), false);
    // Reported, and no empty tab is left behind.
    EXPECT_EQ(Captions(w), QStringList{"data.dbf.txt"});
}

TEST_F(MainWindowTest, CloseKeepsOneTabAndUntitledNumbersOnlyGrow)
{
    TwTessivoMain& w = Open();
    w.CloseActive(); // the only, empty, untitled tab stays
    EXPECT_EQ(Captions(w), QStringList{"Unbenannt 1"});
    w.OpenFile(dir.Write("a.txt", "x\n\n\n" + std::string(50, 'y')), false);
    w.ActiveTxEdit()->SetCaretPosition(TBufferCoord{45, 4});
    EXPECT_EQ(w.sbStatus->PanelText(0), "4:45");
    w.CloseActive();
    // The number 1 is not given out again, although no tab carries it any more.
    EXPECT_EQ(Captions(w), QStringList{"Unbenannt 2"});
    EXPECT_TRUE(w.ActiveEditorSheet()->FileName().empty());
    // The status shows the reset tab at once, not the old caret until the next key.
    EXPECT_EQ(w.sbStatus->PanelText(0), "1:1");
    EXPECT_EQ(w.sbStatus->PanelText(3), "");
    w.NewDocument();
    EXPECT_EQ(Captions(w), (QStringList{"Unbenannt 2", "Unbenannt 3"}));
}

// A text of no file is written with LF: the first tab, a new one and the only tab reset by a
// close; the format menu still chooses any of the three.
TEST_F(MainWindowTest, NewDocumentsAreWrittenWithLf)
{
    TwTessivoMain& w = Open();
    // Replaces the text, types a line break at its end and returns the saved file. The typed break
    // shows the style of the document itself. It asks for the active sheet at each call, since the
    // tab changes between the calls.
    auto saveAs = [&](const std::string& text, const char* name) {
        TEditorTabSheet* sheet = w.ActiveEditorSheet();
        sheet->Editor()->ReplaceBufferText(text);
        sheet->Editor()->ProcessCommand(ecEditorBottom);
        sheet->Editor()->ProcessCommand(ecLineBreak);
        ExpectFileChosen(name);
        w.acFileSaveAs->Execute();
        return TempDir::Read(dir.File(name));
    };
    // The CR LF inside the text that was put in is written as LF too, so the style belongs to the
    // document and not to the single line.
    EXPECT_EQ(saveAs("eins\r\nzwei", "first.txt"), "eins\nzwei\n");
    w.NewDocument();
    EXPECT_EQ(saveAs("drei", "new.txt"), "drei\n");
    w.CloseAll();
    // The CR LF of this file must not pass to the new document that takes over the tab when it is
    // closed.
    w.OpenFile(dir.Write("crlf.txt", "a\r\nb\r\n"), false);
    w.CloseActive(); // the only tab becomes a new document again
    EXPECT_EQ(saveAs("vier", "reset.txt"), "vier\n");
    w.NewDocument();
    w.acFormatDos->Execute();
    EXPECT_EQ(saveAs("fuenf", "dos.txt"), "fuenf\r\n");
}

TEST_F(MainWindowTest, CloseAllOverMixedTabsLeavesOneNewUntitledTab)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("a.txt", "x"), false);
    w.OpenFile(dir.Write("b.txt", "y"), false);
    w.NewDocument();
    auto* finder = new KindSheet(&w, tkFileFinder);
    finder->SetPageControl(w.pcEditor);
    auto* browser = new KindSheet(&w, tkFileBrowser);
    browser->SetPageControl(w.pcEditor);
    // An editor tab in the middle is active, so tabs on both sides of it have to be closed.
    w.pcEditor->SetActivePageIndex(2);
    ASSERT_EQ(w.pcEditor->PageCount(), 5);
    EXPECT_TRUE(w.CloseAll());
    // Number 1 was used by the first tab and 2 by NewDocument, so the tab left over gets 3.
    EXPECT_EQ(Captions(w), QStringList{"Unbenannt 3"});
    EXPECT_EQ(w.pcEditor->ActivePageIndex(), 0);
}

TEST_F(MainWindowTest, TabsHaveRoomForImageBoldCaptionAndCloseGlyph)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("a-rather-long-file-name.txt", "x"), false);
    w.NewDocument();
    ASSERT_GE(w.ilDocTypes.size(), 8u);
    QFont bold = w.pcEditor->font();
    bold.setBold(true);
    const int image = w.ilDocTypes[0].width();
    for (int i = 0; i < w.pcEditor->PageCount(); ++i) {
        const QString caption = dynamic_cast<TkvTabSheet*>(w.pcEditor->Pages(i))->Caption();
        // Room for the image and a close glyph of the same width, with four gaps of 2 pixels. With
        // images 16 wide that is 40 pixels besides the caption, which is measured in bold.
        const int needed = QFontMetrics(bold).horizontalAdvance(caption) + 2 * image + 4 * 2;
        EXPECT_GE(w.pcEditor->GetTabRect(i).width(), needed) << caption.toStdString();
    }
}

TEST_F(MainWindowTest, OnAComparisonTabTheActiveEditorIsItsFocusedSide)
{
    TwTessivoMain& w = Open();
    w.NewDiffTab(dir.Write("a.txt", "x\r\n"), dir.Write("b.txt", "y\r\n"));
    auto* diff = dynamic_cast<TTextDiffTabSheet*>(w.pcEditor->ActivePage());
    ASSERT_TRUE(diff);
    ASSERT_TRUE(w.ActiveTxEdit());
    EXPECT_EQ(w.ActiveTxEdit(), diff->ActiveDiffEditor());
    EXPECT_TRUE(w.ActiveTxEdit()->ReadOnly());
    // A comparison tab is not an editor sheet. Code that needs one gets null here even though
    // ActiveTxEdit returns a view.
    EXPECT_EQ(w.ActiveEditorSheet(), nullptr);
}

TEST_F(MainWindowTest, FilesDroppedOnTheTabStripOpenOrWithALinkDropTheirNamesAreTyped)
{
    TwTessivoMain& w = Open();
    const std::string a = dir.Write("a.txt", "x"), b = dir.Write("b.txt", "y");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl::fromLocalFile(QString::fromStdString(b))});
    auto dropOnTabs = [&](Qt::DropAction action) {
        // A drop reaches only the widget that took the drag when it entered.
        QDragEnterEvent enter(QPoint(10, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.pcEditor, &enter);
        QDropEvent drop(QPointF(10, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The offered actions are the same in both calls; this choice alone decides whether files
        // open or names are typed.
        drop.setDropAction(action);
        QApplication::sendEvent(w.pcEditor, &drop);
        // The entering drag and the drop have to be accepted both, otherwise nothing was really
        // dropped.
        return enter.isAccepted() && drop.isAccepted();
    };

    EXPECT_TRUE(dropOnTabs(Qt::CopyAction));
    EXPECT_EQ(Captions(w), (QStringList{"a.txt", "b.txt"})); // the empty untitled tab was reused

    w.NewDocument();
    EXPECT_TRUE(dropOnTabs(Qt::LinkAction));
    // The names are joined by CR LF, with none after the last.
    EXPECT_EQ(w.ActiveEditorSheet()->Editor()->Lines()->Text(), a + "\r\n" + b);
    EXPECT_EQ(Captions(w), (QStringList{"a.txt", "b.txt", "Unbenannt 2"}));
}

TEST_F(MainWindowTest, SaveAllSavesEditorTabsOnlyAndACancelledNameStopsNoOther)
{
    TwTessivoMain& w = Open();
    const std::string a = dir.Write("a.txt", "alt"), b = dir.Write("b.txt", "alt");
    w.OpenFile(a, false);
    Modify(w.ActiveEditorSheet(), "neu a");
    w.NewDocument();
    // Modified and not empty, so this tab is not reused when b.txt opens later.
    Modify(w.ActiveEditorSheet(), "ohne Namen");
    (new KindSheet(&w, tkFileFinder))->SetPageControl(w.pcEditor);
    w.OpenFile(b, false);
    Modify(w.ActiveEditorSheet(), "neu b");
    // Only one reply is queued, because the two named files are saved without a dialog.
    ExpectResult(mrCancel); // the untitled tab's name
    w.acFileSaveAll->Execute();
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(TempDir::Read(a), "neu a");
    // b.txt is opened last and was still saved, so the cancelled name of the untitled tab did not
    // end the run.
    EXPECT_EQ(TempDir::Read(b), "neu b");
    EXPECT_FALSE(dynamic_cast<TEditorTabSheet*>(w.pcEditor->Pages(0))->Modified());
    // The tab without a name must keep its flag, or its text could be lost without a question at
    // closing.
    EXPECT_TRUE(dynamic_cast<TEditorTabSheet*>(w.pcEditor->Pages(1))->Modified());
}

TEST_F(MainWindowTest, ClickOnTheGlyphOfAnInactiveTabClosesIt)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("a.txt", "x"), false);
    w.OpenFile(dir.Write("b.txt", "y"), false);
    auto* a = dynamic_cast<TkvTabSheet*>(w.pcEditor->Pages(0));
    // A set rectangle of 100 by 20 makes the positions known: x = 50 lies on the caption and x =
    // 90 on the close glyph.
    a->SetTabRect(QRect(0, 0, 100, 20));
    w.pcEditor->OnMouseDown(w.pcEditor, Qt::LeftButton, TShiftState{}, 50, 10); // the caption
    // Run before the check, so that a close put off to the event loop would show as well.
    QApplication::processEvents();
    EXPECT_EQ(w.pcEditor->PageCount(), 2);
    // The handler is called directly, so the activation a real press brings with it has to be done
    // by hand.
    w.pcEditor->SetActivePageIndex(0); // the press activated it first
    w.pcEditor->OnMouseDown(w.pcEditor, Qt::LeftButton, TShiftState{}, 90, 10);
    QApplication::processEvents();
    EXPECT_EQ(Captions(w), QStringList{"b.txt"});
}

TEST_F(MainWindowTest, OneModifiedTabAsksYesNoCancel)
{
    TwTessivoMain& w = Open();
    const std::string a = dir.Write("a.txt", "alt");
    w.OpenFile(a, false);
    Modify(w.ActiveEditorSheet(), "neu");
    ExpectResult(mrCancel);
    // False tells the caller to stop what it was about to do.
    EXPECT_FALSE(w.QuerySaveModified("Programmende"));
    ExpectResult(mrNo);
    // No lets the caller go on, but writes nothing and leaves the tab modified, which is why the
    // next call asks again.
    EXPECT_TRUE(w.QuerySaveModified("Programmende"));
    EXPECT_EQ(TempDir::Read(a), "alt");
    ExpectResult(mrYes);
    EXPECT_TRUE(w.QuerySaveModified("Programmende"));
    // Only the start is compared, so a line break at the end of the file does not matter.
    EXPECT_EQ(TempDir::Read(a).substr(0, 3), "neu");
    EXPECT_FALSE(w.ActiveEditorSheet()->Modified());
}

TEST_F(MainWindowTest, SeveralModifiedTabsGoThroughTheCheckList)
{
    // The answer given to the list, whether only the second entry stays ticked, and what must
    // follow: the return value and which of the three files were written.
    struct Case {
        int result;
        bool tickSecondOnly;
        bool canClose;
        std::array<bool, 3> saved;
    } cases[] = {
        {mrOk, true, true, {false, true, false}},
        {mrYesToAll, false, true, {true, true, true}},
        {mrNoToAll, false, true, {false, false, false}},
        {mrCancel, false, false, {false, false, false}},
    };
    for (const Case& c : cases) {
        TwTessivoMain& w = Open();
        std::array<std::string, 3> files;
        for (int i = 0; i < 3; ++i) {
            files[i] = dir.Write("f" + std::to_string(i) + ".txt", "alt");
            w.OpenFile(files[i], false);
            Modify(w.ActiveEditorSheet(), "neu");
        }
        QStringList listed;
        // Runs while the list is open, so it can read the entries and change the ticks before it
        // returns the answer.
        Expect([&](QDialog& d) {
            auto& list = dynamic_cast<TwSaveOpenBuffers&>(d);
            for (int i = 0; i < list.Count(); ++i)
                listed << list.lbBuffers->item(i)->text();
            if (c.tickSecondOnly) {
                // Taking the first and third tick away leaves only the second, so the entries come
                // ticked.
                list.SetChecked(0, false);
                list.SetChecked(2, false);
            }
            return c.result;
        });
        EXPECT_EQ(w.QuerySaveModified("Programmende"), c.canClose) << c.result;
        EXPECT_EQ(listed.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(TempDir::Read(files[i]).substr(0, 3) == "neu", c.saved[i]) << c.result << " " << i;
        // Texts not saved are still modified here; clearing the flag keeps Close from asking about
        // them.
        for (int i = 0; i < w.pcEditor->PageCount(); ++i)
            w.EditorSheet(i)->SetModified(false);
        Close();
    }
}

TEST_F(MainWindowTest, FileChangedOnDiskAsksOncePerActivationAndAgainAfterATabChange)
{
    TwTessivoMain& w = Open();
    const std::string a = dir.Write("a.txt", "alt\n");
    w.OpenFile(a, false);
    w.OpenFile(dir.Write("b.txt", "b\n"), false);
    w.pcEditor->SetActivePageIndex(0);
    dir.Write("a.txt", "neu\n");
    // Needed after the rewrite, because writing sets the time to now.
    TouchLater(a);
    ExpectResult(mrNo);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    EXPECT_EQ(dialogsShown, 1);
    // Sent again with the file still different from the loaded text. Without a memory of the
    // question, No would bring it back with each activation.
    QApplication::sendEvent(&w, &activate); // the one the question's closing caused
    EXPECT_EQ(dialogsShown, 1);
    QApplication::processEvents();
    // Leaving the tab ends that memory, so coming back asks a second time.
    w.pcEditor->SetActivePageIndex(1);
    ExpectResult(mrYes);
    w.pcEditor->SetActivePageIndex(0);
    // The change handler is called once more by hand, and the count of 2 covers both: the question
    // comes once for this change of tabs.
    w.pcEditor->OnChange(w.pcEditor);
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_EQ(w.ActiveEditorSheet()->Editor()->Lines()->Get(0), "neu");
    EXPECT_FALSE(w.ActiveEditorSheet()->Modified());
}

// A file replaced while it opens: the question comes once the open is through, without
// waiting for an activation, and Yes reads the new file.
TEST_F(MainWindowTest, AFileReplacedWhileItOpensIsAskedAboutAtOnce)
{
    TwTessivoMain& w = Open();
    w.show();
    const std::string a = dir.Write("a.txt", "alt\n");
    bool replaced = false;
    SetLoadPieceHookForTest([&] {
        // exchange returns the old value and sets the flag, so the file is replaced only at the
        // first call of the hook, even when it runs for further pieces.
        if (!std::exchange(replaced, true)) {
            ASSERT_EQ(std::rename(dir.Write("b.txt", "neu\n").c_str(), a.c_str()), 0);
        }
    });
    QString asked;
    // Collects the texts of all labels, so the check does not depend on which label holds the
    // question.
    Expect([&](QDialog& dialog) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            asked += label->text();
        return mrYes;
    });
    w.OpenFile(a, false);
    // Taken out right after the open, since the hook refers to local variables of this test.
    SetLoadPieceHookForTest(nullptr);
    // The open finishes with the text it had started to read. The question waits for the event
    // loop, which runs only in the next line.
    EXPECT_EQ(w.ActiveEditorSheet()->Editor()->Lines()->Get(0), "alt");
    QApplication::processEvents();
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_TRUE(asked.contains(QString::fromUtf8("Die Datei wurde verändert. Wollen Sie die Datei aktualisieren?")))
        << asked.toStdString();
    EXPECT_EQ(w.ActiveEditorSheet()->Editor()->Lines()->Get(0), "neu");
    EXPECT_FALSE(w.ActiveEditorSheet()->FileChangedOnDisk());
}

// Both reload questions name the file, and Return answers each the way that keeps what the
// user has: Yes reloads an unmodified text, No keeps the edits of a modified one.
TEST_F(MainWindowTest, ReloadQuestionsNameTheFileAndReturnKeepsTheEdits)
{
    TwTessivoMain& w = Open();
    const std::string a = dir.Write("a.txt", "alt\n");
    w.OpenFile(a, false);
    // The second round goes on with the same tab, which by then holds "neu" from the reload of the
    // first.
    for (bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "modified" : "unmodified");
        if (modified)
            Modify(w.ActiveEditorSheet(), "eigene\n");
        dir.Write("a.txt", modified ? "zweite\n" : "neu\n");
        TouchLater(a);
        QStringList asked;
        // A modified text brings two questions in a row, an unmodified one only one, and each
        // needs a queued reply.
        for (int i = 0; i < (modified ? 2 : 1); ++i)
            Expect([&](QDialog& d) {
                asked << dynamic_cast<TwKvMessage&>(d).txMessage->text();
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                // The key goes to the dialog itself and the answer is read back from it, so what
                // counts is its own default button and not a value chosen by the test.
                QApplication::sendEvent(&d, &enter);
                return d.result();
            });
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activate);
        QApplication::processEvents();
        ASSERT_EQ(asked.size(), modified ? 2 : 1);
        for (const QString& text : asked)
            EXPECT_TRUE(text.startsWith("\"" + QString::fromStdString(a) + "\"\n\n")) << text.toStdString();
        EXPECT_EQ(w.ActiveEditorSheet()->Editor()->Lines()->Get(0), modified ? "eigene" : "neu");
        EXPECT_EQ(w.ActiveEditorSheet()->Modified(), modified);
    }
}

TEST_F(MainWindowTest, ReloadOfAFileThatIsGoneKeepsTheTextModified)
{
    TwTessivoMain& w = Open();
    const std::string a = dir.Write("a.txt", "alt\n");
    w.OpenFile(a, false);
    Modify(w.ActiveEditorSheet(), "neu\n");
    // The file disappears while the editor holds the only copy of the text.
    QFile::remove(QString::fromStdString(a));
    ExpectResult(mrYes);
    w.ReloadActiveFile();
    // Yes was answered, yet nothing could be read. If the flag were cleared, the tab could be
    // closed without a question.
    EXPECT_TRUE(w.ActiveEditorSheet()->Modified());
}

TEST_F(MainWindowTest, ActionStatesFollowTheTabKindAndView)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("a.txt", "x\n"), false);
    // A view with the states its actions must have. The rows run in order in one window, so each
    // also checks the change from the row before.
    struct Row {
        const char* view;
        bool save, copyAsHtml, find, findAgain, findWord, sync, oem, print;
    } rows[] = {
        {"text", true, true, true, true, true, true, true, true},
        {"hex", true, false, true, true, false, true, true, false},
        {"finder", false, false, false, true, false, false, false, false},
        {"dbase", false, false, false, false, false, false, true, false},
        {"diff", false, false, true, true, true, false, true, false}, // OEM reaches both views
        {"browser", false, false, false, false, false, true, false, false},
    };
    for (const Row& r : rows) {
        const std::string view = r.view;
        if (view == "text" || view == "hex") {
            // Text and hex are two views of the same editor tab; the other rows each add a tab of
            // their kind.
            w.pcEditor->SetActivePageIndex(0);
            w.ActiveEditorSheet()->SetHexMode(view == "hex");
        } else {
            const TkvTabKind kind = view == "finder" ? tkFileFinder : view == "dbase" ? tkDBase
                                    : view == "diff" ? tkTextDiff : tkFileBrowser;
            auto* sheet = new KindSheet(&w, kind);
            sheet->SetPageControl(w.pcEditor);
            w.pcEditor->SetActivePage(sheet);
            if (view == "diff") {
                // Both are set to the opposite of what the row expects, so the check passes only
                // if the update really writes them.
                w.acFilePrint->SetEnabled(true);
                w.acFormatOem->SetEnabled(false);
            }
        }
        w.UpdateActionStates();
        // Checked after the first update, before the handlers are connected: saving does not
        // depend on one connected by the test.
        EXPECT_EQ(w.acFileSave->Enabled(), r.save) << r.view;
        // Actions whose handlers other units connect report the wanted state through a handler.
        for (TAction* a : {w.acEditCopyAsHTML, w.acEditFind, w.acEditFindAgain, w.acEditFindWord,
                           w.acViewSyncManager, w.acFormatOem, w.acFilePrint})
            a->SetOnExecute([] {});
        // Repeated because the states just computed did not know about the handlers.
        w.UpdateActionStates();
        EXPECT_EQ(w.acEditCopyAsHTML->Enabled(), r.copyAsHtml) << r.view;
        EXPECT_EQ(w.acEditFind->Enabled(), r.find) << r.view;
        EXPECT_EQ(w.acEditFindAgain->Enabled(), r.findAgain) << r.view;
        EXPECT_EQ(w.acEditFindWord->Enabled(), r.findWord) << r.view;
        EXPECT_EQ(w.acViewSyncManager->Enabled(), r.sync) << r.view;
        EXPECT_EQ(w.acFormatOem->Enabled(), r.oem) << r.view;
        EXPECT_EQ(w.acFilePrint->Enabled(), r.print) << r.view;
        EXPECT_EQ(w.acMacroRecord->Enabled(), view == "text") << r.view;
    }
}

TEST_F(MainWindowTest, NewHexDocumentRefusesANegativeSize)
{
    TwTessivoMain& w = Open();
    w.NewHexDocument(16);
    ASSERT_TRUE(w.ActiveIsHex());
    EXPECT_EQ(w.ActiveHexEditor()->DataSize(), 16);
    EXPECT_TRUE(w.acViewHex->Checked());
    const int pages = w.pcEditor->PageCount();
    // The negative size is refused with a message, which needs an answer.
    ExpectResult(mrOk);
    w.NewHexDocument(-1);
    // The refusal comes before a tab is made, so none has to be removed.
    EXPECT_EQ(w.pcEditor->PageCount(), pages);
}

// The hex view of a UTF-8 file holds its text as UTF-8: a search finds the encoded bytes, case
// matched character by character, never by a byte inside a character.
TEST_F(MainWindowTest, FindInTheHexViewSearchesTheFileBytes)
{
    TwTessivoMain& w = Open();
    // "Über, grün Ê": C3 9C at 0, C3 BC at 9, C3 8A at 13.
    w.OpenFile(dir.Write("u.txt", "\xC3\x9C" "ber, gr\xC3\xBC" "n \xC3\x8A\n"), false);
    w.ActiveEditorSheet()->SetHexMode(true);
    TMPHexEditor& hex = *w.ActiveHexEditor();
    const struct {
        const char* text; // as typed, Windows-1252
        bool matchCase;
        // Byte offsets with the end included: ü takes bytes 9 and 10, so it is expected as 9, 10.
        int start, end; // -1: not found
    } cases[] = {
        {"\xFC", true, 9, 10},   {"\xFC", false, 0, 1}, {"GR\xDCN", false, 7, 11},
        {"\xCA\n", true, 13, 15}, {"\xDA", false, -1, -1}, // Ú is C3 9A, Ê's 8A folds to 9A as a byte
    };
    // The typed text is turned into UTF-8 first: FC becomes C3 BC. With case matched it is found
    // at 9; without, the Ü at 0 comes first. "GRÜN" covers five bytes, 7 to 11. Ú must not be
    // found in Ê, although folding the single byte 8A would give its second byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Back to the start, or the search would depend on where the one before ended.
        hex.SetSelStart(0);
        hex.SetSelEnd(0);
        w.dFind->SetOptions(c.matchCase ? TKvFindReplaceOptions{froMatchCase} : TKvFindReplaceOptions{});
        w.LastSearchText = c.text;
        if (c.start < 0)
            ExpectResult(mrOk);
        w.ExecuteFind();
        if (c.start >= 0) {
            EXPECT_EQ(std::pair(hex.SelStart(), hex.SelEnd()), std::pair(c.start, c.end));
        }
    }
    // The one message belongs to the search without a hit.
    EXPECT_EQ(dialogsShown, 1);
    // A repeat goes on after the selection.
    hex.SetSelStart(4);
    hex.SetSelEnd(4);
    w.LastSearchText = "r";
    w.FindNext(false);
    // Offset 4 is the r of "Über", and the next one is in "grün" at 8. A search that started on
    // the selection itself would stay at 4.
    EXPECT_EQ(std::pair(hex.SelStart(), hex.SelEnd()), std::pair(8, 8));
}

TEST_F(MainWindowTest, RecentEntryThatIsGoneIsReportedNotOpened)
{
    // Written before the window opens, since it takes the recent files from the settings.
    WriteSettings("[History]\nMRU1=" + dir.File("gone.txt") + "\n");
    TwTessivoMain& w = Open();
    w.OpenMRUEntry(0);
    EXPECT_EQ(w.pcEditor->PageCount(), 1);
    // The report goes to the message list, so no reply is queued for a dialog.
    ASSERT_EQ(w.lbMessages->count(), 1);
    EXPECT_EQ(w.lbMessages->item(0)->text().toStdString(), "Datei \"" + dir.File("gone.txt") + "\" existiert nicht.");
}

// Comparison, finder and browser tabs stand right after the active tab, as editor tabs do.
TEST_F(MainWindowTest, OtherTabKindsOpenRightAfterTheActiveTab)
{
    TwTessivoMain& w = Open();
    const std::string a = dir.Write("a.txt", "x\n");
    w.OpenFile(a, false);
    w.OpenFile(dir.Write("b.txt", "y\n"), false);
    w.OpenFile(dir.Write("c.txt", "z\n"), false);
    // Each entry opens one kind of tab, so the same checks run for all three.
    const std::pair<const char*, std::function<void()>> kinds[] = {
        {"diff", [&] { w.NewDiffTab(a, a); }},
        {"finder", [&] { w.NewFindFilesTab(dir.Path(), 0); }},
        {"browser", [&] { w.OpenFileBrowserTab(dir.Path(), 0); }},
    };
    for (const auto& [name, open] : kinds) {
        SCOPED_TRACE(name);
        w.pcEditor->SetActivePageIndex(0);
        const int pages = w.pcEditor->PageCount();
        open();
        ASSERT_EQ(w.pcEditor->PageCount(), pages + 1);
        // The new tab is active and stands at index 1, between a.txt and the tabs that followed
        // it.
        EXPECT_EQ(w.pcEditor->ActivePageIndex(), 1);
        EXPECT_EQ(Captions(w)[0], "a.txt");
        EXPECT_EQ(Captions(w).last(), "c.txt");
    }
    // After the last tab a new one stays last.
    w.pcEditor->SetActivePageIndex(w.pcEditor->PageCount() - 1);
    // With the last tab active the new one belongs at the end. An index computed wrongly would
    // show here, as no tab follows.
    w.NewDiffTab(a, a);
    EXPECT_EQ(w.pcEditor->ActivePageIndex(), w.pcEditor->PageCount() - 1);
}

// "Öffnen von UR&L...": the fetched text in a new tab, marked modified; a failed request is told
// and opens nothing, nor does Cancel.
TEST_F(MainWindowTest, OpenFromUrlPutsTheFetchedTextIntoANewModifiedTab)
{
    OneReplyServer ok(HttpReply("200 OK", "eins\r\nzwei \xE4\r\n"));
    ASSERT_TRUE(ok.isListening());
    TwTessivoMain& w = Open();
    ASSERT_TRUE(w.acFileOpenFromUrl->Enabled());
    auto typeUrl = [&](const QString& url, int result) {
        // Takes both values by copy, because it runs only when the dialog opens, after typeUrl has
        // returned and its parameters are gone.
        Expect([url, result](QDialog& d) {
            dynamic_cast<TwHttpDownload&>(d).edUrl->setText(url);
            return result;
        });
    };
    typeUrl(ok.Address("/text.txt"), mrOk); // without "http://"
    w.acFileOpenFromUrl->Execute();
    EXPECT_TRUE(ok.Request().startsWith("GET /text.txt HTTP/1.1\r\n")) << ok.Request().toStdString();
    ASSERT_EQ(w.pcEditor->PageCount(), 2);
    TEditorTabSheet* sheet = w.ActiveEditorSheet();
    ASSERT_NE(sheet, nullptr);
    // Unlike a file, the fetched text does not go into the empty tab "Unbenannt 1"; it gets a new
    // one.
    EXPECT_EQ(sheet->Caption(), "Unbenannt 2");
    EXPECT_TRUE(sheet->FileName().empty());
    EXPECT_TRUE(sheet->Modified());
    ASSERT_GE(sheet->Editor()->Lines()->Count(), 2);
    EXPECT_EQ(sheet->Editor()->Lines()->Get(0), "eins");
    // The byte E4 arrives unchanged as the ä of Windows-1252.
    EXPECT_EQ(sheet->Editor()->Lines()->Get(1), "zwei \xE4");

    OneReplyServer missing(HttpReply("404 Not Found", "weg"));
    typeUrl("http://" + missing.Address("/weg"), mrOk);
    // Static, so that the handler can write to it without a capture.
    static std::string told;
    SetApplicationExceptionHandler([](const std::string& message) { told = message; });
    w.acFileOpenFromUrl->Execute();
    SetApplicationExceptionHandler(nullptr);
    // The failure begins with the status line of the server, and the body "weg" does not become a
    // tab.
    EXPECT_EQ(told.rfind("HTTP/1.1 404", 0), 0u) << told;
    typeUrl(ok.Address("/text.txt"), mrCancel);
    w.acFileOpenFromUrl->Execute();
    EXPECT_EQ(w.pcEditor->PageCount(), 2);
    // One address dialog for each of the three calls. The failed request went to the exception
    // handler and opened no message box.
    EXPECT_EQ(dialogsShown, 3);

    // An empty body opens nothing and says so; a chunked answer that is garbled or cut off after
    // some content opens nothing either, and the failure names the address and what went wrong.
    const struct {
        QByteArray reply;
        const char* told; // in the message box, or else in the failure
        bool failure;
    } answers[] = {
        {HttpReply("200 OK", ""), "kam kein Inhalt", false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\nzz\r\nhello\r\n0\r\n\r\n",
         "ist unvollständig: ihr Aufbau ist fehlerhaft", true},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhello\r\nzz\r\nworld\r\n0\r\n\r\n",
         "ist unvollständig: ihr Aufbau ist fehlerhaft", true},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhello\r\n9\r\nwor",
         "Verbindung beendet: Die Antwort von \"http://", true},
    };
    // "zz" is no hexadecimal chunk size; it comes once as the first size and once after a good
    // chunk of 5 bytes. In the last answer 9 bytes are announced, but only "wor" follows before
    // the connection ends. What had arrived by then must not be opened as if it were the whole
    // page.
    for (const auto& a : answers) {
        OneReplyServer server(a.reply);
        typeUrl(server.Address("/seite"), mrOk);
        QString shown;
        // Queued after the reply for the address, in the order in which the two dialogs appear.
        if (!a.failure)
            Expect([&](QDialog& d) {
                shown = dynamic_cast<TwKvMessage&>(d).txMessage->text();
                return mrOk;
            });
        // Cleared so that the text of the round before cannot satisfy the check.
        told.clear();
        SetApplicationExceptionHandler([](const std::string& message) { told = message; });
        w.acFileOpenFromUrl->Execute();
        SetApplicationExceptionHandler(nullptr);
        const QString message = a.failure ? QString::fromStdString(told) : shown;
        EXPECT_TRUE(message.contains(server.Address("/seite")) && message.contains(QString::fromUtf8(a.told)))
            << message.toStdString();
        EXPECT_EQ(w.pcEditor->PageCount(), 2);
    }
    // Holds the failure of the last answer, the one that was cut off.
    EXPECT_TRUE(QString::fromStdString(told).contains("wurde abgeschnitten")) << told;
}

// A fetched page keeps its breaks as a file does; one without any takes a new document's LF.
TEST_F(MainWindowTest, AFetchedPageIsSavedWithTheBreaksItCameWith)
{
    const struct {
        const char* name;
        QByteArray body;
        const char* saved; // after a line break typed at the end
    } cases[] = {
        {"LF", "<p>eins</p>\n<p>zwei</p>\n", "<p>eins</p>\n<p>zwei</p>\n\n"},
        {"CR LF", "eins\r\nzwei\r\n", "eins\r\nzwei\r\n\r\n"},
        {"mixed", "eins\r\nzwei\ndrei", "eins\r\nzwei\ndrei\r\n"},
        {"no break", "eins", "eins\n"},
    };
    // One window serves all cases, and each fetched page becomes a further tab.
    TwTessivoMain& w = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneReplyServer server(HttpReply("200 OK", c.body));
        Expect([&](QDialog& d) {
            dynamic_cast<TwHttpDownload&>(d).edUrl->setText(server.Address("/seite"));
            return int(mrOk);
        });
        w.acFileOpenFromUrl->Execute();
        TCustomTxEdit* edit = w.ActiveTxEdit();
        // A break typed at the end shows which style the document uses for new lines, besides the
        // ones it came with.
        edit->ProcessCommand(ecEditorBottom);
        edit->ProcessCommand(ecLineBreak);
        const std::string name = std::string(c.name) + ".html";
        ExpectFileChosen(name);
        w.acFileSaveAs->Execute();
        // The mixed page keeps its CR LF and its LF as they were and gets CR LF for the typed
        // break. The page without a break gets LF.
        EXPECT_EQ(TempDir::Read(dir.File(name)), c.saved);
    }
}

namespace {

// Sends a reply without a length, 11 bytes every 0.2 s, and ends it after at most 20 s.
class TrickleServer : public QTcpServer {
public:
    TrickleServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                auto* tick = new QTimer(s);
                // Not a QObject, so it has no parent to delete it; the disconnected handler does
                // that. The timer is a child of the socket and goes with it.
                auto* age = new QElapsedTimer;
                age->start();
                connect(s, &QTcpSocket::readyRead, s, [s, tick] {
                    // Waits for the empty line that ends the request header. The second condition
                    // keeps the reply header from being sent twice.
                    if (s->readAll().contains("\r\n\r\n") && !tick->isActive()) {
                        s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                        tick->start(200);
                    }
                });
                connect(tick, &QTimer::timeout, s, [s, age] {
                    // Closing is the regular end of a reply without a length, so a client that
                    // ignores its cancel button gets a complete page after 20 seconds.
                    if (age->elapsed() > 20000)
                        s->disconnectFromHost();
                    else
                        s->write("0123456789\n");
                });
                connect(s, &QTcpSocket::disconnected, s, [s, age] {
                    delete age;
                    s->deleteLater();
                });
            }
        });
        // Without a port number Qt picks a free one, which Address then reads back.
        listen(QHostAddress::LocalHost);
    }
    QString Address() const { return QString("127.0.0.1:%1/trickle").arg(serverPort()); }
};

// The download keeps the test inside one call, so the window has to be searched for among the
// top-level ones. Null means that it is not there or not visible.
TwHttpProgress* ShownProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TwHttpProgress*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

// A download that trickles shows what came so far; "Abbrechen" or Escape ends it at once and
// nothing is opened.
TEST_F(MainWindowTest, OpenFromUrlShowsTheProgressAndItsButtonOrEscapeCancels)
{
    TrickleServer server;
    ASSERT_TRUE(server.isListening());
    TwTessivoMain& w = Open();
    for (const bool byEscape : {false, true}) {
        Expect([&](QDialog& d) {
            dynamic_cast<TwHttpDownload&>(d).edUrl->setText(server.Address());
            return int(mrOk);
        });
        QString seen;
        QElapsedTimer clock;
        clock.start();
        QTimer watch;
        // Runs while Execute below is still busy, because waiting for the download processes
        // events. It is the only way for the test to act during that call.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            TwHttpProgress* p = ShownProgress();
            if (clock.elapsed() > 15000 && p) {
                p->CancelButton()->click(); // the test must end: the progress failed to do its part
                return;
            }
            // Waits until some bytes are shown. Once seen is filled, later ticks do nothing, so
            // cancelling is tried only once.
            if (!p || !seen.isEmpty() || p->txProgress->text().startsWith("0 "))
                return;
            seen = p->txProgress->text();
            if (byEscape)
                QTest::keyClick(p, Qt::Key_Escape);
            else
                QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
        });
        watch.start(50);
        w.acFileOpenFromUrl->Execute();
        watch.stop();
        // A number that does not start with 0, with dots allowed in it as separators.
        EXPECT_TRUE(QRegularExpression("^[1-9][0-9.]* Bytes empfangen$").match(seen).hasMatch())
            << seen.toStdString();
        // Below the 15 seconds after which the watch steps in and the 20 after which the server
        // closes. A shorter time can therefore only come from the button or the key.
        EXPECT_LT(clock.elapsed(), 10000) << byEscape;
        EXPECT_EQ(w.pcEditor->PageCount(), 1) << byEscape;
        // The window must be gone after each round, or the next one would find the old one.
        EXPECT_EQ(ShownProgress(), nullptr);
    }
}

// Coming from an editor tab, a comparison tab offers what works on its two read-only views:
// no undo, no word wrap (it would break the aligned rows); OEM and the highlighter reach both
// views. The status bar numbers the caret's line as the gutter does, in the side's own file.
TEST_F(MainWindowTest, ComparisonTabActionStatesAndTheLineItsStatusShows)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("e.txt", "x\n"), false);
    // Typing through the command gives the editor something to undo. The assertions below make
    // sure that undo and word wrap were on before, so that finding them off later means something.
    w.ActiveEditorSheet()->Editor()->ProcessCommand(ecChar, 'y');
    w.UpdateActionStates();
    ASSERT_TRUE(w.acEditUndo->Enabled());
    ASSERT_TRUE(w.acViewWordwrap->Enabled());
    // The two extra lines on the left give five rows: a, neu1, neu2, b, c. The right side has
    // fillers in rows 2 and 3.
    const std::string left = dir.Write("l.txt", "a\nneu1\nneu2\nb\nc"), right = dir.Write("r.txt", "a\nb\nc");
    w.NewDiffTab(left, right);
    auto* tab = dynamic_cast<TTextDiffTabSheet*>(w.ActiveSheet());
    ASSERT_NE(tab, nullptr);
    TfrTextDiff* frame = tab->Frame();
    frame->Compare();
    QElapsedTimer t;
    t.start();
    while (frame->Comparing() && t.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(frame->Comparing());
    w.UpdateActionStates();
    for (TAction* a : {w.acEditUndo, w.acEditRedo, w.acEditPaste, w.acEditCut, w.acViewWordwrap})
        EXPECT_FALSE(a->Enabled()) << a->Name();
    EXPECT_TRUE(w.acFormatOem->Enabled());
    EXPECT_TRUE(w.cbHighlighters->isEnabled());

    w.acFormatOem->Execute();
    EXPECT_EQ(frame->LeftEdit()->Font().Charset(), OEM_CHARSET);
    EXPECT_EQ(frame->RightEdit()->Font().Charset(), OEM_CHARSET);
    EXPECT_TRUE(w.acFormatOem->isChecked());
    const int entry = w.cbHighlighters->count() - 1;
    // Emitted by hand, because setting the index in code does not send activated, which Qt
    // reserves for a choice by the user.
    emit w.cbHighlighters->activated(entry);
    // The entry carries the index of its highlighter as item data; its place in the list need not
    // be the same.
    TTxCustomHighlighter* chosen = dmEditModule->Highlighters(w.cbHighlighters->itemData(entry).toInt());
    EXPECT_EQ(frame->LeftEdit()->Highlighter(), chosen);
    EXPECT_EQ(frame->RightEdit()->Highlighter(), chosen);

    // Row 4 of the right view faces "b", line 2 of its file; rows 2 and 3 are filler there.
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    frame->RightEdit()->setFocus();
    frame->RightEdit()->SetCaretPosition(TBufferCoord{1, 4});
    tab->UpdateStatus(uspCaret);
    EXPECT_EQ(w.sbStatus->PanelText(0), "2:1");
    frame->RightEdit()->SetCaretPosition(TBufferCoord{1, 2});
    tab->UpdateStatus(uspCaret);
    // A filler belongs to no line of the file, so the panel stays empty instead of showing a row
    // number.
    EXPECT_EQ(w.sbStatus->PanelText(0), "");
    frame->LeftEdit()->setFocus();
    frame->LeftEdit()->SetCaretPosition(TBufferCoord{1, 4});
    tab->UpdateStatus(uspCaret);
    // The left side has no fillers, so here row and line agree.
    EXPECT_EQ(w.sbStatus->PanelText(0), "4:1");
}

// File > Open: the registry's filters plus dBase, the hex check box, and the chosen folder and
// filter taken back into the main open dialog; the files open in the hex view when ticked.
TEST_F(MainWindowTest, OpenDialogOffersDbaseAndTheHexBoxAndKeepsTheChoice)
{
    TwTessivoMain& w = Open();
    QDir().mkpath(QString::fromStdString(dir.File("sub")));
    const std::string a = dir.Write("sub/a.txt", "x\n"), b = dir.Write("sub/b.txt", "y\n");
    w.dOpen->InitialDir = dir.Path();
    QString lastFilter;
    bool hexShown = true;
    // Plays the user: reads how the dialog was set up, then ticks the box, picks a filter and a
    // folder, and types two names.
    Expect([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        lastFilter = fd.nameFilters().last();
        auto* hex = d.findChild<QCheckBox*>("HexEdit");
        // Checked with EXPECT and a condition, because a function that returns a value cannot use
        // ASSERT and a missing box would otherwise be dereferenced.
        EXPECT_NE(hex, nullptr);
        if (hex) {
            hexShown = hex->isChecked();
            hex->setChecked(true);
        }
        EXPECT_EQ(fd.directory().absolutePath().toStdString(), dir.Path());
        fd.selectNameFilter(fd.nameFilters()[1]);
        fd.setDirectory(QString::fromStdString(dir.File("sub")));
        auto* name = d.findChild<QLineEdit*>("fileNameEdit");
        // Several files are given as quoted names separated by a blank, relative to the folder set
        // just before.
        name->setText("\"a.txt\" \"b.txt\"");
        d.accept();
        return d.result();
    });
    w.acFileOpen->Execute();
    EXPECT_TRUE(lastFilter.startsWith("dBase-Dateien")) << lastFilter.toStdString();
    EXPECT_FALSE(hexShown); // File > Open starts without it
    // FilterIndex counts from 1, so the filter at list index 1 comes back as 2.
    EXPECT_EQ(w.dOpen->FilterIndex, 2);
    EXPECT_EQ(w.dOpen->InitialDir, dir.File("sub"));
    ASSERT_EQ(Captions(w), (QStringList{"a.txt", "b.txt"}));
    EXPECT_TRUE(w.ActiveEditorSheet()->HexMode());
    Expect([&](QDialog& d) {
        hexShown = d.findChild<QCheckBox*>("HexEdit")->isChecked();
        // Any result other than acceptance will do, since only the state of the box is of
        // interest.
        return 0;
    });
    w.acFileHexOpen->Execute();
    // The hex variant opens the same dialog with the box already ticked.
    EXPECT_TRUE(hexShown);
}

// The open dialog and Save As of a new document start in [Editor] LastDir, or in the home
// folder when it is not set or gone.
TEST_F(MainWindowTest, TheDialogsStartInLastDirOrElseInTheHomeFolder)
{
    // This folder is created, while "gone" in the last case is only named, so that the setting
    // points to nothing.
    const std::string kept = dir.File("kept");
    QDir().mkpath(QString::fromStdString(kept));
    const std::string home = QDir::homePath().toStdString();
    const struct {
        std::string settings;
        std::string start;
    } cases[] = {
        {"", home},
        {"[Editor]\nLastDir=" + kept + "\n", kept},
        {"[Editor]\nLastDir=" + dir.File("gone") + "\n", home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        TwTessivoMain& w = Open();
        std::string shown;
        // Notes the folder and leaves the dialog without a choice, so no file is opened or
        // written. It serves both dialogs.
        auto look = [&](QDialog& d) {
            shown = dynamic_cast<QFileDialog&>(d).directory().absolutePath().toStdString();
            return 0;
        };
        Expect(look);
        w.acFileOpen->Execute();
        EXPECT_EQ(shown, c.start);
        // Emptied in between, so that the second check cannot pass on the folder of the first
        // dialog.
        shown.clear();
        Expect(look);
        w.acFileSaveAs->Execute();
        EXPECT_EQ(shown, c.start);
        Close();
    }
}

// With SaveDesktop off the end erases the [Tabs] section; saved window bounds come back at the
// next start.
TEST_F(MainWindowTest, ExitErasesTheSessionWithoutSaveDesktopAndBoundsComeBack)
{
    // The session section is written beforehand, so its absence later shows that it was erased and
    // not merely left unwritten.
    WriteSettings("[Options]\nSaveDesktop=0\nSaveWindowPos=1\n[Tabs]\nCount=1\nFile0=/x.txt\n");
    TwTessivoMain& w = Open();
    w.move(40, 30);
    w.resize(700, 500);
    Close();
    // Read only after Close, which is what writes the settings.
    TIniFile ini(SettingsFile());
    EXPECT_FALSE(ini.SectionExists("Tabs"));
    EXPECT_EQ(ini.ReadInteger("Editor", "Width", 0), 700);
    TwTessivoMain& again = Open();
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_EQ(again.pos(), QPoint(40, 30));
}

// Help opens the maker's pages; "&Beenden" closes the window after the save question.
TEST_F(MainWindowTest, HelpItemsOpenTheirPagesAndExitClosesAfterAsking)
{
    TwTessivoMain& w = Open();
    std::vector<QString> opened;
    // Collects the addresses, so the test starts no browser.
    KvOpenUrlHook = [&](const QUrl& u) { opened.push_back(u.toString()); };
    w.acHelpHomepage->Execute();
    w.acHelpUpdateCheck->Execute();
    // Reset at once, because the hook refers to the local list.
    KvOpenUrlHook = nullptr;
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://" + QString(KelvraWebHost));
    EXPECT_TRUE(opened[1].contains("vercheck.php?product=tsvo")) << opened[1].toStdString();

    w.show();
    w.ActiveEditorSheet()->Editor()->ReplaceBufferText("neu");
    w.ActiveEditorSheet()->SetModified(true);
    // Cancel has to keep the window open. The text stays modified, so the second try asks again,
    // and No lets it close.
    ExpectResult(mrCancel);
    w.acTerminate->Execute();
    EXPECT_TRUE(w.isVisible());
    ExpectResult(mrNo);
    w.acTerminate->Execute();
    EXPECT_FALSE(w.isVisible());
}
