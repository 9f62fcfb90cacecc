// The main window's sort, Format menu, GUID, selection-mode, hex and highlighter commands.
#include "app/print/vy_sort.h"
#include "app/vy_syn.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterPas.h"
#include "tests/app/test_vy_mainFixture.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>

// Runs the commands on files from a temporary folder and reads the outcome from the active tab or,
// after saving, from disk. Dialogs are answered in the order in which Expect and ExpectResult were
// called, so the answers must be set up before Execute and match the dialogs the command opens.
// Commands act on the tab in front, so each test opens its file first.
TEST_F(MainWindowTest, SortWithoutSelectionAsksFirstAndUndoesInOneStep)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("s.txt", "a\r\nc\r\nB\r\n"), false);
    TCustomTxEdit* edit = w.ActiveTxEdit();
    edit->PlaceBookmark(2, 1, 3);
    ExpectResult(mrNo); // "Nichts markiert."
    w.acEditSortLines->Execute();
    // Yes to the question leads to the sort dialog, and Cancel there must leave the text and the
    // modified mark untouched.
    ExpectResult(mrYes);
    ExpectResult(mrCancel); // the dialog
    w.acEditSortLines->Execute();
    EXPECT_EQ(edit->BufferText(), "a\r\nc\r\nB\r\n");
    EXPECT_FALSE(w.ActiveEditorSheet()->Modified());
    ExpectResult(mrYes);
    Expect([](QDialog& d) {
        static_cast<TwLineSort&>(d).rbDescending->setChecked(true);
        return 1;
    });
    w.acEditSortLines->Execute();
    // The order ignores case: c, B, a. By byte values "B" would come after "a", since capitals
    // have the lower codes.
    EXPECT_EQ(edit->BufferText(), "c\r\nB\r\na\r\n");
    EXPECT_TRUE(w.ActiveEditorSheet()->Modified());
    w.acEditUndo->Execute();
    EXPECT_EQ(edit->BufferText(), "a\r\nc\r\nB\r\n");
    int charPos = 0, line = 0;
    ASSERT_TRUE(edit->FindBookmark(2, charPos, line));
    EXPECT_EQ(line, 3);
    // One for the No, two for Yes and Cancel, two for Yes and the sort itself.
    EXPECT_EQ(dialogsShown, 5);
}

// A new line-end form is a change of the document: closing asks, undoing a later edit keeps it,
// saving writes it. The form it already has changes nothing.
TEST_F(MainWindowTest, UnixLineEndsMarkTheTabAndAreWrittenByTheNextSave)
{
    TwTessivoMain& w = Open();
    const std::string file = dir.Write("crlf.txt", "eins\r\nzwei\r\n");
    w.OpenFile(file, false);
    // The file already has these line ends, so the tab stays unmodified.
    w.acFormatDos->Execute();
    EXPECT_FALSE(w.ActiveEditorSheet()->Modified());
    w.acFormatUnix->Execute();
    EXPECT_TRUE(w.ActiveEditorSheet()->Modified());
    EXPECT_TRUE(w.ActiveTxEdit()->Modified());
    // Typing and undoing returns to the text as loaded. The tab must still count as modified,
    // because the line ends differ from those on disk.
    w.ActiveTxEdit()->ProcessCommand(ecChar, 'x');
    w.acEditUndo->Execute();
    EXPECT_TRUE(w.ActiveEditorSheet()->Modified());
    QMenu* format = nullptr;
    for (QAction* item : w.mbMain->actions())
        if (item->text() == "&Format")
            format = item->menu();
    ASSERT_NE(format, nullptr);
    // The menu sets its check marks when it is about to show, so the signal is sent before they
    // are read.
    emit format->aboutToShow();
    EXPECT_TRUE(w.acFormatUnix->isChecked());
    EXPECT_FALSE(w.acFormatDos->isChecked());
    w.acFileSave->Execute();
    EXPECT_EQ(TempDir::Read(file), "eins\nzwei\n");
    EXPECT_FALSE(w.ActiveEditorSheet()->Modified());
}

// A file of mixed ends shows the form of its first line; choosing any form, that one included,
// gives every line that end.
TEST_F(MainWindowTest, ChosenLineEndsGoOnEveryLineOfAMixedFile)
{
    TwTessivoMain& w = Open();
    const struct {
        // A pointer to a member lets each row name its action without needing a window.
        TAction* TwTessivoMain::*action;
        const char* saved;
    } cases[] = {
        {&TwTessivoMain::acFormatDos, "a\r\nb\r\nc\r\n"},
        {&TwTessivoMain::acFormatUnix, "a\nb\nc\n"},
        {&TwTessivoMain::acFormatMac, "a\rb\rc\r"},
    };
    for (const auto& c : cases) {
        // Written anew in each round, because the save of the round before has made its line ends
        // uniform.
        const std::string file = dir.Write("mixed.txt", "a\r\nb\nc\r\n");
        w.OpenFile(file, false);
        (w.*c.action)->Execute();
        // Holds for the first row too: the first line already ends in CR LF, but the second
        // doesn't, so the command still changes the file.
        EXPECT_TRUE(w.ActiveEditorSheet()->Modified()) << c.saved;
        w.acFileSave->Execute();
        EXPECT_EQ(TempDir::Read(file), c.saved);
        w.CloseActive();
    }
}

TEST_F(MainWindowTest, GuidIsInsertedPlainOrInPascalBrackets)
{
    TwTessivoMain& w = Open();
    // Matches 38 characters: 32 hex digits, 4 hyphens and 2 braces.
    const QRegularExpression plain("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    w.OpenFile(dir.Write("a.c", ""), false);
    w.acEditInsertGUID->Execute();
    EXPECT_TRUE(plain.match(QString::fromStdString(w.ActiveTxEdit()->BufferText())).hasMatch())
        << w.ActiveTxEdit()->BufferText();
    w.OpenFile(dir.Write("a.pas", ""), false);
    ASSERT_TRUE(dynamic_cast<TTxPasSyntax*>(w.ActiveTxEdit()->Highlighter()));
    w.acEditInsertGUID->Execute();
    const std::string pascal = w.ActiveTxEdit()->BufferText();
    // 38 characters for the GUID plus two on each side, so the closing pair starts at 40.
    ASSERT_EQ(pascal.size(), 42u);
    EXPECT_EQ(pascal.substr(0, 2), "['");
    EXPECT_EQ(pascal.substr(40), "']");
    EXPECT_TRUE(plain.match(QString::fromStdString(pascal.substr(2, 38))).hasMatch());
    w.acEditUndo->Execute();
    EXPECT_EQ(w.ActiveTxEdit()->BufferText(), "");
}

TEST_F(MainWindowTest, UpperCaseRunsFromTheMenuButNeverFromItsKey)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("u.txt", "abc"), false);
    TCustomTxEdit* edit = w.ActiveTxEdit();
    EXPECT_TRUE(w.DispatchShortCut(scCtrl | scShift | 'R')); // starts the recorder
    EXPECT_EQ(edit->BufferText(), "abc");
    // False means that the window did not use the key. The text stays as it was, although the menu
    // command below does change it.
    EXPECT_FALSE(w.DispatchShortCut(scCtrl | scShift | 'R')); // left to the recorder
    EXPECT_EQ(edit->BufferText(), "abc");
    w.acFormatUppercase->Execute();
    EXPECT_EQ(edit->BufferText(), "ABC");
    w.acFormatLowercase->Execute();
    EXPECT_EQ(edit->BufferText(), "abc");
}

TEST_F(MainWindowTest, ViewAndHighlighterCommandsActOnTheActiveTab)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("v.txt", "x"), false);
    TEditorTabSheet* sheet = w.ActiveEditorSheet();
    w.acViewHex->Execute();
    EXPECT_TRUE(sheet->HexMode());
    EXPECT_TRUE(w.acViewHex->isChecked());
    // Sorting works on lines of text, so it is disabled while the tab shows hex.
    EXPECT_FALSE(w.acEditSortLines->isEnabled());
    w.acViewHex->Execute();
    EXPECT_FALSE(sheet->HexMode());

    w.acViewWordwrap->Execute();
    EXPECT_TRUE(sheet->Editor()->WordWrap());
    EXPECT_TRUE(w.acViewWordwrap->isChecked());

    w.acEditSelectionColumn->Execute();
    EXPECT_EQ(sheet->Editor()->SelectionMode(), smColumn);
    EXPECT_TRUE(w.acEditSelectionColumn->isChecked());
    EXPECT_FALSE(w.acEditSelectionNormal->isChecked());

    // Qt sends activated only when the user picks an entry, not when the index is set by code, so
    // the test emits it itself.
    emit w.cbHighlighters->activated(1);
    // The entry's data holds the highlighter's index in the module, which need not equal its row
    // in the list.
    EXPECT_EQ(sheet->Editor()->Highlighter(), dmEditModule->Highlighters(w.cbHighlighters->itemData(1).toInt()));

    w.acFormatOem->Execute();
    EXPECT_TRUE(sheet->Oem());
    EXPECT_TRUE(w.acFormatOem->isChecked());
}
