// The script editor: the tag stripper of the host routines.
#include "app/script/vy_scred.h"
#include "tests/support/CaseNames.h"
#include <gtest/gtest.h>

namespace {

struct TagCase {
    const char* name;
    const char* in;
    const char* out;
};
// GoogleTest finds this by argument lookup and prints the case name in failure messages; without
// it the struct would appear as raw bytes.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class DeleteHTMLTagsTable : public ::testing::TestWithParam<TagCase> {};

TEST_P(DeleteHTMLTagsTable, StripsTagsThenDecodesOnce)
{
    // Tags go first and entities are decoded afterwards in a single pass. In the other order an
    // encoded "&lt;" would turn into a tag and be removed.
    EXPECT_EQ(DeleteHTMLTags(GetParam().in), GetParam().out);
}

// "<a<b>>x" gives "x" because openers are counted: the first ">" closes the inner tag, the second
// the outer one. "&amp;lt;" becomes "&lt;" and is not decoded again. "&lt" without its semicolon
// is no entity and stays.
const TagCase kTagCases[] = {
    {"BoldWordAndAmpersand", "<b>Wort</b>&amp;", "Wort&"},
    {"NestedTag", "<a<b>>x", "x"},
    {"LoneCloser", "a>b", "ab"},
    {"DecodedAmpersandStartsNoEntity", "&amp;lt;", "&lt;"},
    {"NonBreakingSpace", "x&nbsp;y", "x y"},
    {"Quotes", "&quot;q&quot;", "\"q\""},
    {"UnclosedTagRunsToTheEnd", "<offen", ""},
    {"UnknownEntityStays", "a &auml; &lt", "a &auml; &lt"},
};

INSTANTIATE_TEST_SUITE_P(Table, DeleteHTMLTagsTable, ::testing::ValuesIn(kTagCases), ByCaseName());

} // namespace

// ---- the frame in the main window ------------------------------------------------------------
#include "app/documents/vy_tabs.h"
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "components/ScriptEngine.h"
#include "app/vy_syn.h"
#include "tests/app/test_vy_mainFixture.h"
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// Frame and Document go through the main window, so each test calls Open first. Document looks up
// the active editor on every call: after a run that opens a tab it means the new tab. It must not
// be used while a page without an editor is in front, because the pointer behind it is null then.
class ScriptEditorTest : public MainWindowTest {
protected:
    TfrScriptEditor& Frame() { return *window->frScriptEditor; }
    TCustomTxEdit& Document() { return *window->ActiveTxEdit(); }
    void SetScript(const std::string& text) { Frame().edScript->Lines()->SetText(text); }
    // Comes back only when the script has ended, so results can be checked right after it.
    void Run() { Frame().acScriptExecute->Execute(); }
    QString LastMessage() const
    {
        // An empty list gives an empty text; item(-1) would return null and crash the call to
        // text().
        return window->lbMessages->count() ? window->lbMessages->item(window->lbMessages->count() - 1)->text()
                                           : QString();
    }
};

TEST_F(ScriptEditorTest, TemplateIsExactAndCopiesTheSelectionIntoANewModifiedTab)
{
    TwTessivoMain& w = Open();
    const std::string text = EditorLines(Frame().edScript);
    EXPECT_EQ(text, kScriptTemplate);
    EXPECT_EQ(Frame().edScript->Lines()->Count(), 24);
    // Finds two line ends in a row, which fails as soon as the empty line above the comment holds
    // indentation.
    EXPECT_NE(text.find("\r\n\r\n  { Hier kann"), std::string::npos); // empty lines hold no blanks
    EXPECT_NE(text.substr(text.size() - 4), "\r\n");

    Document().Lines()->SetText("xabcy");
    // Columns count from 1 and the end is exclusive: 2 to 5 in "xabcy" covers "abc".
    Document().SetCaretAndSelection({5, 1}, {2, 1}, {5, 1});
    const int pages = w.pcEditor->PageCount();
    Run();
    ASSERT_EQ(w.pcEditor->PageCount(), pages + 1);
    // Document() now means the tab the script opened, not the one the selection was made in.
    EXPECT_EQ(EditorLines(&Document()), "abc\r\n");
    EXPECT_TRUE(w.ActiveEditorSheet()->Modified());
    EXPECT_EQ(w.lbMessages->count(), 0);
}

TEST_F(ScriptEditorTest, SetBufferWithoutAWritableEditorChangesNothing)
{
    TwTessivoMain& w = Open();
    Document().Lines()->SetText("alt");
    // With the editor read-only SetBuffer must leave the text alone, while the copy action below
    // switches to a new tab.
    Document().SetReadOnly(true); // as a side of a comparison
    SetScript("begin SetBuffer('neu'); end.");
    Run();
    EXPECT_EQ(EditorLines(&Document()), "alt");
    // Copying into a read-only editor goes into a new tab instead.
    const int pages = w.pcEditor->PageCount();
    Frame().acScriptCopyToTab->Execute();
    EXPECT_EQ(w.pcEditor->PageCount(), pages + 1);
    EXPECT_EQ(EditorLines(&Document()), "begin SetBuffer('neu'); end.");

    // A file finder tab in front: there is no active editor at all.
    w.NewFindFilesTab(dir.File(""), 0);
    // From here on Document() must not be called. The run still has to finish without a message
    // and without opening a tab.
    ASSERT_EQ(w.ActiveTxEdit(), nullptr);
    const int before = w.pcEditor->PageCount();
    Run();
    EXPECT_EQ(w.lbMessages->count(), 0);
    EXPECT_EQ(w.pcEditor->PageCount(), before);
}

TEST_F(ScriptEditorTest, CompileErrorShowsItsLineAndKeepsScriptAndDocument)
{
    TwTessivoMain& w = Open();
    Document().Lines()->SetText("Text");
    const std::string script = "begin\r\n  SetBuffer('x');\r\n  Foo := 1;\r\nend.";
    SetScript(script);
    // A leftover row: the count of 1 after the run shows that the list was cleared before the
    // error was added.
    w.lbMessages->addItem("alt");
    Run();
    ASSERT_EQ(w.lbMessages->count(), 1);
    EXPECT_EQ(LastMessage(), "[Fehler] (3:3): Unbekannter Bezeichner 'Foo'");
    EXPECT_EQ(w.pcMessages->currentWidget(), w.tsMessagesOutput);
    EXPECT_EQ(EditorLines(Frame().edScript), script);
    // SetBuffer stands before the faulty line, yet the text is unchanged: nothing runs until the
    // whole script compiles.
    EXPECT_EQ(EditorLines(&Document()), "Text");
}

TEST_F(ScriptEditorTest, ChangeBeforeARunTimeErrorStaysAndIsOneUndoStep)
{
    TwTessivoMain& w = Open();
    Document().Lines()->SetText("eins\r\nzwei");
    SetScript("begin\r\n  SetBuffer('neu');\r\n  StrToInt('x');\r\nend.");
    Run();
    EXPECT_EQ(EditorLines(&Document()), "neu");
    EXPECT_TRUE(w.ActiveEditorSheet()->Modified());
    EXPECT_TRUE(LastMessage().startsWith(QString::fromUtf8("Fehler bei der Skriptausführung: ")));
    EXPECT_TRUE(LastMessage().endsWith("(Zeile 3)"));
    // A single undo brings back both old lines, so the replacement was not recorded line by line.
    Document().UndoLastChange();
    EXPECT_EQ(EditorLines(&Document()), "eins\r\nzwei");
}

TEST_F(ScriptEditorTest, EscapeEndsAnEndlessScriptWhileTheWindowRepaints)
{
    TwTessivoMain& w = Open();
    // A hidden window gets no paint events, so it has to be shown for the counter to see any.
    w.show();
    int paints = 0;
    struct PaintCounter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            // False lets each event go on to its receiver; the filter only counts.
            return false;
        }
    } counter;
    counter.count = &paints;
    // Installed on the application object, the filter sees the paint events of every widget, not
    // just those of one window.
    qApp->installEventFilter(&counter);
    SetScript("begin\r\n  while True do ;\r\nend.");
    // Both timers fire only if the running script lets events through, as Run does not return
    // before. The counter is reset here so that painting from before the script does not count.
    QTimer::singleShot(100, &w, [&] {
        paints = 0;
        w.lbMessages->addItem("neu gezeichnet");
        w.lbMessages->viewport()->repaint();
        w.update();
    });
    // Nothing else ends the "while True" loop: if Escape were not handled, Run would never return.
    QTimer::singleShot(400, &w, [&] {
        QCoreApplication::postEvent(Frame().edScript, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    Run();
    qApp->removeEventFilter(&counter);
    EXPECT_GT(paints, 0);
    EXPECT_EQ(LastMessage(), QString::fromUtf8("Fehler bei der Skriptausführung: Das Skript wurde abgebrochen."));
}

TEST_F(ScriptEditorTest, ReplacingTheScriptIsOneUndoStep)
{
    Open();
    Document().Lines()->SetText("aus dem Dokument");
    SetScript("mein Skript");
    // Two replacements follow each other, the document's text and then the template. Each undo
    // below takes back exactly one of them, in reverse order.
    Frame().acScriptCopyFromTab->Execute();
    EXPECT_EQ(EditorLines(Frame().edScript), "aus dem Dokument");
    Frame().acScriptNew->Execute();
    EXPECT_EQ(EditorLines(Frame().edScript), kScriptTemplate);
    Frame().edScript->UndoLastChange();
    EXPECT_EQ(EditorLines(Frame().edScript), "aus dem Dokument");
    Frame().edScript->UndoLastChange();
    EXPECT_EQ(EditorLines(Frame().edScript), "mein Skript");
}

// The run key goes through the main window: it works while another page is in front, so a
// compile error (which shows "Mitteilungen") does not take it away, and in a floating multipanel.
TEST_F(ScriptEditorTest, RunKeyWorksWhateverPageTheMultipanelShows)
{
    TwTessivoMain& w = Open();
    w.show();
    auto press = [](QWidget* target) { QTest::keyClick(target, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier); };
    Document().Lines()->SetText("x");
    // Puts the search page in front, so the key has to work without the script page being visible.
    w.ShowMultipanelPage(w.tsMessagesSearch);
    SetScript("begin SetBuffer('A'); end.");
    press(&Document());
    EXPECT_EQ(EditorLines(&Document()), "A");

    SetScript("begin Foo := 1; end.");
    // The error brings the output page to the front; the next press must still run the script from
    // there.
    press(&Document());
    ASSERT_EQ(w.pcMessages->currentWidget(), w.tsMessagesOutput);
    EXPECT_EQ(w.lbMessages->count(), 1);
    SetScript("begin SetBuffer('B'); end.");
    press(&Document());
    EXPECT_EQ(EditorLines(&Document()), "B");

    // Floating turns the panel into a window of its own, and the key is pressed inside it, on the
    // message list, rather than in the main window.
    w.dpMessages->setFloating(true);
    SetScript("begin SetBuffer('C'); end.");
    press(w.lbMessages);
    EXPECT_EQ(EditorLines(&Document()), "C");
}

// Open and save go through the dialogs (answered here), and both dialogs start next time in the
// folder of the file last opened or saved.
TEST_F(ScriptEditorTest, OpenAndSaveMoveBothDialogsToTheFilesFolder)
{
    Open();
    QDir().mkpath(QString::fromStdString(dir.File("ein")));
    QDir().mkpath(QString::fromStdString(dir.File("aus")));
    const std::string source = dir.Write("ein/s.pas", "begin\r\n  NewTab;\r\nend.\r\n");
    // Has to be called before the action, because the dialog is modal and is answered while
    // Execute runs. The file name and the pointer are captured by value, since the handler runs
    // after this lambda has returned; the QString behind the pointer must live until then.
    auto answer = [this](const std::string& file, QString* startedIn) {
        Expect([file, startedIn](QDialog& d) {
            auto& f = dynamic_cast<QFileDialog&>(d);
            if (startedIn)
                *startedIn = f.directory().absolutePath();
            f.selectFile(QString::fromStdString(file));
            return int(QDialog::Accepted);
        });
    };
    answer(source, nullptr);
    Frame().acScriptOpen->Execute();
    // The file ends in CRLF but the editor's text does not, so the saved copy further down lacks
    // it too.
    EXPECT_EQ(EditorLines(Frame().edScript), "begin\r\n  NewTab;\r\nend.");
    QString startedIn;
    const std::string target = dir.File("aus/t.pas");
    answer(target, &startedIn);
    Frame().acScriptSave->Execute();
    // Only the open dialog had been used so far, yet the save dialog starts in its folder. The
    // last step checks the opposite direction.
    EXPECT_EQ(startedIn.toStdString(), dir.File("ein"));
    EXPECT_EQ(TempDir::Read(target), "begin\r\n  NewTab;\r\nend.");
    answer(source, &startedIn);
    Frame().acScriptOpen->Execute();
    EXPECT_EQ(startedIn.toStdString(), dir.File("aus"));
    EXPECT_EQ(dialogsShown, 3);
}

// A UTF-8 script is edited as the tabs hold their files, so its literals match the documents'
// bytes, and is saved as UTF-8 again; a Windows-1252 one stays as it is.
TEST_F(ScriptEditorTest, AUtf8ScriptIsEditedDecodedAndSavedAsUtf8)
{
    Open();
    // The first case starts with a UTF-8 byte order mark and holds ü and ß as C3 BC C3 9F; the
    // editor shows them as FC and DF without the mark. In the second the same single bytes are not
    // valid UTF-8 and are taken as they are. The literals are split before "e" because a hex
    // escape would swallow it as another digit.
    const struct {
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"\xEF\xBB\xBF" "begin\r\n  s := 'Gr\xC3\xBC\xC3\x9F" "e';\r\nend.", "begin\r\n  s := 'Gr\xFC\xDF" "e';\r\nend."},
        {"begin\r\n  s := 'Gr\xFC\xDF" "e';\r\nend.", "begin\r\n  s := 'Gr\xFC\xDF" "e';\r\nend."},
    };
    for (const auto& c : cases) {
        const std::string source = dir.Write("s.pas", c.bytes);
        const std::string target = dir.File("t.pas");
        // Registers two answers in the order the dialogs appear: source for opening, target for
        // saving.
        for (const std::string& file : {source, target})
            Expect([file](QDialog& d) {
                dynamic_cast<QFileDialog&>(d).selectFile(QString::fromStdString(file));
                return int(QDialog::Accepted);
            });
        Frame().acScriptOpen->Execute();
        EXPECT_EQ(EditorLines(Frame().edScript), c.shown);
        Frame().acScriptSave->Execute();
        // Compares bytes, so the first case also needs its byte order mark back.
        EXPECT_EQ(TempDir::Read(target), c.bytes);
    }
}

TEST_F(ScriptEditorTest, LastDirAndToolbarAreReadAndWritten)
{
    Open();
    TfrScriptEditor& f = Frame();
    const std::string home = QDir::homePath().toStdString();
    const std::string folder = dir.File("skripte");
    QDir().mkpath(QString::fromStdString(folder));
    // A missing folder and an empty entry both fall back to the home folder.
    const struct {
        std::string lastDir;
        bool toolbar;
        std::string expected;
    } cases[] = {{folder, false, folder}, {dir.File("gibt-es-nicht"), true, home}, {"", false, home}};
    for (const auto& c : cases) {
        TIniFile ini(dir.File("s.ini"));
        ini.SetText("[Scripts]\nLastDir=" + c.lastDir + "\nToolbar=" + (c.toolbar ? "1" : "0") + "\n");
        f.LoadSettings(ini);
        EXPECT_EQ(f.dScriptOpen->InitialDir, c.expected) << c.lastDir;
        EXPECT_EQ(f.dScriptSave->InitialDir, c.expected) << c.lastDir;
        // isHidden asks about the toolbar's own state, so the check does not depend on the window
        // being on screen.
        EXPECT_EQ(!f.tbScriptEditor->isHidden(), c.toolbar);
        EXPECT_EQ(f.acToggleToolbar->Checked(), c.toolbar);
    }
    // The last case left the toolbar off, so this switches it on and the next toggle switches it
    // off again.
    f.acToggleToolbar->Execute();
    EXPECT_FALSE(f.tbScriptEditor->isHidden());
    EXPECT_TRUE(f.acToggleToolbar->Checked());
    // Only the save dialog's folder is changed, so the LastDir found below must come from that
    // dialog.
    f.dScriptSave->InitialDir = folder;
    TIniFile out(dir.File("out.ini"));
    f.SaveSettings(out);
    EXPECT_EQ(out.ReadString("Scripts", "LastDir", "?"), folder);
    // The default is the opposite of the expected value, here and in the last check, so an entry
    // that was never written fails the test.
    EXPECT_TRUE(out.ReadBool("Scripts", "Toolbar", false));
    f.acToggleToolbar->Execute();
    f.SaveSettings(out);
    EXPECT_FALSE(out.ReadBool("Scripts", "Toolbar", true));
}

TEST_F(ScriptEditorTest, CopyingIntoAWritableEditorMarksItAndGivesItPascal)
{
    TwTessivoMain& w = Open();
    Document().Lines()->SetText("alt");
    // Clears the flag after SetText, so the later check can be met only by the copy action.
    w.ActiveEditorSheet()->SetModified(false);
    SetScript("begin\r\nend.");
    const int pages = w.pcEditor->PageCount();
    Frame().acScriptCopyToTab->Execute();
    // A writable editor is overwritten in place, unlike the read-only one, which leads to a new
    // tab.
    EXPECT_EQ(w.pcEditor->PageCount(), pages);
    EXPECT_EQ(EditorLines(&Document()), "begin\r\nend.");
    EXPECT_TRUE(w.ActiveEditorSheet()->Modified());
    ASSERT_NE(Document().Highlighter(), nullptr);
    // Compares pointers: the tab uses the module's own Pascal highlighter and not a separate copy.
    EXPECT_EQ(Document().Highlighter(), dmEditModule->Highlighter("syPascal"));
}

} // namespace
