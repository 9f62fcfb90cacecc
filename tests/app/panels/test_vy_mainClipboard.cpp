// The clipboard history through the real clipboard, and the message list's commands.
#include "app/panels/vy_clipHistory.h"
#include "app/options/vy_settings.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEdit.h"
#include "shared/kl_msgbx.h"
#include "tests/app/test_vy_mainFixture.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

namespace {

// Drives the clipboard history and the message list of a main window and checks the lists, the
// editor text and the bytes of saved files. Copy goes the whole way through the system clipboard,
// while tests that need only the list call Record directly. SaveAs prepares the answer to a file
// dialog, so it must be called before the action that opens the dialog. ReadBytes then reads the
// result and gives "<missing>" for a file that can't be opened, which keeps it apart from an empty
// one.
std::string ReadBytes(const std::string& fileName)
{
    QFile f(QString::fromStdString(fileName));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

class ClipboardTest : public MainWindowTest {
protected:
    // Puts a text on the system clipboard and lets its change notification arrive.
    static void Copy(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
        QApplication::processEvents();
    }
    void SaveAs(const std::string& fileName, QString* title = nullptr, QString* proposed = nullptr)
    {
        // The capture is by value because the handler runs only when the dialog opens, after
        // SaveAs has returned. What title and proposed point to must live until then.
        Expect([=](QDialog& d) {
            // A cast to a reference throws when another kind of dialog appears, so the wrong
            // dialog can't be answered unnoticed.
            auto& f = dynamic_cast<QFileDialog&>(d);
            if (title)
                *title = f.windowTitle();
            // The proposal has to be read before selectFile below replaces it; value(0) gives an
            // empty string if nothing is selected.
            if (proposed)
                *proposed = f.selectedFiles().value(0);
            f.selectFile(QString::fromStdString(fileName));
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(ClipboardTest, MonitoringRecordsOnlyWhileOnAndJoinsOnce)
{
    TwTessivoMain& w = Open();
    TClipboardHistory& h = w.ClipboardEntries();
    ASSERT_FALSE(w.cbMonitorClipboard->isChecked());
    Copy("nicht aufgezeichnet");
    EXPECT_EQ(h.Count(), 0);

    w.cbMonitorClipboard->setChecked(true);
    h.SetMonitoring(true); // a second join must not record twice
    Copy("eins");
    w.cbMonitorClipboard->setChecked(false);
    Copy("aus");
    w.cbMonitorClipboard->setChecked(true);
    Copy("zwei\r\nZeilen");
    // Four texts were copied so far, two of them while the switch was off. A double join would
    // have recorded "eins" twice and given at least three.
    ASSERT_EQ(h.Count(), 2);
    EXPECT_EQ(w.lbClipboard->count(), 2);
    EXPECT_EQ(w.lbClipboard->currentRow(), 0);
    // The line break splits the text into two lines of one entry, and the newest entry has index
    // 0.
    EXPECT_EQ(h.Entry(0).ToVector(), (std::vector<std::string>{"zwei", "Zeilen"}));
    EXPECT_EQ(h.Entry(1).ToVector(), (std::vector<std::string>{"eins"}));
    // Texts become ANSI bytes.
    Copy(QString::fromUtf8("Grüße"));
    // The literal is split because a hex escape takes every hex digit that follows, and "e" is
    // one.
    EXPECT_EQ(h.Entry(0)[0], "Gr\xFC\xDF" "e");

    // The switch is kept over a restart and joins at start-up.
    Close();
    TwTessivoMain& again = Open();
    EXPECT_TRUE(again.cbMonitorClipboard->isChecked());
    Copy("nach dem Neustart");
    // One and not four: the three entries from before the restart don't come back, only the switch
    // does.
    EXPECT_EQ(again.ClipboardEntries().Count(), 1);
}

TEST_F(ClipboardTest, TheOldestGoesBeyondTwoThousandAndTheListKeepsItsLength)
{
    TwTessivoMain& w = Open();
    TClipboardHistory& h = w.ClipboardEntries();
    // Records 2001 texts, one more than the limit, so that exactly "1" drops out and "2" becomes
    // the last entry at index 1999.
    for (int i = 1; i <= TClipboardHistory::kMaxEntries + 1; ++i)
        h.Record(std::to_string(i));
    EXPECT_EQ(h.Count(), 2000);
    EXPECT_EQ(w.lbClipboard->count(), 2000);
    EXPECT_EQ(h.Entry(0)[0], "2001");
    EXPECT_EQ(h.Entry(1999)[0], "2");
}

TEST_F(ClipboardTest, AnEntryShowsAtMostFiveRows)
{
    TwTessivoMain& w = Open();
    TClipboardHistory& h = w.ClipboardEntries();
    h.Record("eine Zeile");
    h.Record("1\n2\n3\n4\n5\n6\n7\n8");
    // A row is one font height and each item adds 3 pixels. The entry of eight lines is therefore
    // 5 * H + 3 high and not 8 * H + 3.
    const int H = w.lbClipboard->fontMetrics().height();
    EXPECT_EQ(w.lbClipboard->visualItemRect(w.lbClipboard->item(1)).height(), H + 3);
    EXPECT_EQ(w.lbClipboard->visualItemRect(w.lbClipboard->item(0)).height(), 5 * H + 3);
}

TEST_F(ClipboardTest, PasteEndsEveryLineWithABreakAsOneUndoableChange)
{
    TwTessivoMain& w = Open();
    TCustomTxEdit* editor = w.ActiveTxEdit();
    ASSERT_TRUE(editor);
    editor->ReplaceBufferText("vorher");
    // With everything selected the paste both removes and inserts text; the single undo below must
    // take back both.
    editor->SelectAllText();
    w.ClipboardEntries().Record("kurz");
    w.acClipboardPaste->Execute();
    EXPECT_EQ(editor->BufferText(), "kurz\r\n");
    editor->UndoLastChange();
    EXPECT_EQ(editor->BufferText(), "vorher");
}

TEST_F(ClipboardTest, SavingWritesTheLinesOfEveryEntryNewestFirstOrRefusesWhenEmpty)
{
    TwTessivoMain& w = Open();
    QString headline, text;
    // The locals may be captured by reference here, since the dialog opens and closes inside the
    // Execute below, while they still exist.
    Expect([&](QDialog& d) {
        auto& box = dynamic_cast<TwKvMessage&>(d);
        headline = box.Headline();
        text = box.txMessage->text();
        return 1;
    });
    w.acClipboardSave->Execute();
    EXPECT_EQ(headline.toStdString(), "Speichern nicht möglich");
    EXPECT_EQ(text.toStdString(),
              "Die Aufzeichnungsliste enthält keine Daten, daher kann auch nichts gespeichert werden.");

    TClipboardHistory& h = w.ClipboardEntries();
    h.Record("alt");
    // Clears "alt" from the history, so its absence from the saved file also shows that clearing
    // empties the entries and not just the visible list.
    w.acClipboardClear->Execute();
    EXPECT_EQ(w.lbClipboard->count(), 0);
    h.Record("a\nb");
    h.Record("neu\xE4");
    QString title, proposed;
    SaveAs(dir.File("out.txt"), &title, &proposed);
    w.acClipboardSave->Execute();
    EXPECT_EQ(title.toStdString(), "Aufzeichnungsliste der Zwischenablage speichern");
    EXPECT_TRUE(proposed.endsWith("Clipboard.txt")) << proposed.toStdString();
    // Entries go newest first, but the lines within an entry keep their order: "neu" comes before
    // "a", and "a" before "b". The byte E4 is written unchanged.
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), "neu\xE4\r\na\r\nb\r\n");
}

TEST_F(ClipboardTest, MessagesGoToAFileOrAnUnmodifiedNewTabAndThePopupNeedsALine)
{
    TwTessivoMain& w = Open();
    EXPECT_FALSE(w.acMessagesSaveToFile->Enabled());
    w.AddMessage(QString::fromUtf8("erste Zeile"));
    w.AddMessage(QString::fromUtf8("zweite Zeile ä"));
    // Emitting the signal by hand brings the actions' enabled state up to date without opening the
    // popup, which would wait for the user.
    emit w.pmMessages->aboutToShow();
    EXPECT_TRUE(w.acMessagesSaveToFile->Enabled());
    EXPECT_TRUE(w.acMessagesCopyInNewTab->Enabled());

    SaveAs(dir.File("messages.log"));
    w.acMessagesSaveToFile->Execute();
    // The saved file ends with a line break, whereas the text of the new tab below has none after
    // its last line. In both, the umlaut is the single byte E4.
    EXPECT_EQ(ReadBytes(dir.File("messages.log")), "erste Zeile\r\nzweite Zeile \xE4\r\n");

    const int tabs = w.pcEditor->PageCount();
    w.acMessagesCopyInNewTab->Execute();
    EXPECT_EQ(w.pcEditor->PageCount(), tabs + 1);
    ASSERT_TRUE(w.ActiveTxEdit());
    EXPECT_EQ(w.ActiveTxEdit()->BufferText(), "erste Zeile\r\nzweite Zeile \xE4");
    EXPECT_FALSE(w.ActiveTxEdit()->Modified());

    w.acMessagesClear->Execute();
    EXPECT_EQ(w.lbMessages->count(), 0);
    emit w.pmMessages->aboutToShow();
    EXPECT_FALSE(w.acMessagesClear->Enabled());
}

} // namespace
