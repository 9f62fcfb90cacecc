// Print settings, printing into a PDF file, the preview, export and mail through a recording
// mail program.
#include "app/documents/vy_tabs.h"
#include "editor/TxEdit.h"
#include "editor/TxEditPrint.h"
#include "editor/TxEditPrintPreview.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/ClipboardFormats.h"
#include "platform/Printers.h"
#include "platform/ScopeGuard.h"
#include "shared/kl_forms.h"
#include "shared/kl_msgbx.h"
#include "shared/kl_pgset.h"
#include "tests/app/test_vy_mainFixture.h"
#include "tests/editor/PrintFixture.h"
#include "tests/support/OtherUser.h"

#include <pwd.h>
#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QMimeData>
#include <QPrintDialog>
#include <QPushButton>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>

namespace {

// Output of a poppler tool on a file; empty when the tool is missing.
std::string Poppler(const char* tool, const QStringList& arguments)
{
    QProcess p;
    p.start(tool, arguments);
    // A program that cannot be started makes waitForFinished return false, so a missing tool, one
    // that runs past 20 seconds and one that exits with an error all give the same empty string.
    // The first check of a test on this output has to allow for that.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return std::string();
    return p.readAllStandardOutput().toStdString();
}

// Takes the number behind the "Pages:" label, whose six characters are skipped; stoi passes over
// the blanks that follow and stops at the line end, so "Pages:   3" gives 3. The result is -1 when
// there is no such label, which includes the empty output of a tool that did not run.
int PdfPages(const std::string& file)
{
    const std::string info = Poppler("pdfinfo", {QString::fromStdString(file)});
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The last argument "-" sends the text to standard output, where Poppler collects it. UTF-8 is
// asked for so that a test can compare umlauts byte by byte.
std::string PdfText(const std::string& file)
{
    return Poppler("pdftotext", {"-enc", "UTF-8", QString::fromStdString(file), "-"});
}

// Counting starts at 1, so line n of the editor holds "Zeile n" and a selection by line number can
// be checked by its text. The last line ends with a break too.
std::string NumberedLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "Zeile " + std::to_string(i) + "\r\n";
    return text;
}

class PrintTest : public MainWindowTest {
protected:
    // The base class comes first because the PDF path is built from its temporary directory. The
    // test's printer is then current before a test body opens the main window.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        pdf = dir.File("out.pdf");
        printer = std::make_unique<TQtPrinter>(pdf);
        old = SetPrinter(printer.get());
    }
    // The reverse order of SetUp: the base class is torn down while the test's printer is still
    // current, and the previous one is put back after that. The printer object lives until the
    // fixture itself is destroyed.
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SetPrinter(old);
    }
    // The print dialog is accepted with the range; what it offered is kept.
    void AcceptPrint(QAbstractPrintDialog::PrintRange range, int from = 0, int to = 0)
    {
        // The handler runs only when the dialog comes up, after AcceptPrint has returned, so
        // range, from and to are captured by value. The two offered values go into the fixture,
        // where they stay until the next print dialog overwrites them. They are read before the
        // range is set, so they show what the program offered and not what the test chose.
        Expect([=, this](QDialog& d) {
            auto& dialog = dynamic_cast<QPrintDialog&>(d);
            offeredSelection = dialog.testOption(QAbstractPrintDialog::PrintSelection);
            offeredLastPage = dialog.maxPage();
            dialog.setPrintRange(range);
            if (range == QAbstractPrintDialog::PageRange)
                dialog.setFromTo(from, to);
            return int(QDialog::Accepted);
        });
    }

    std::string pdf;
    std::unique_ptr<TQtPrinter> printer;
    // What SetPrinter returned for the printer it replaced, kept only to be put back.
    TPrinter* old = nullptr;
    bool offeredSelection = false;
    int offeredLastPage = 0;
};

} // namespace

// Two windows are opened one after the other, so the values go from the dialog to the live
// margins, at closing to the settings file, and from there into the second window.
TEST_F(PrintTest, PageSetupStoresWholeMillimetresAndTheOrientation)
{
    // Written before the window opens, as the settings are read then. Only the right margin is
    // given, so the left one shows the default of 25 in the dialog.
    WriteSettings("[Print]\nMarginRight=30\n");
    TwTessivoMain& w = Open();
    EXPECT_DOUBLE_EQ(w.epTxEditPrint->Margins().Right(), 30.0);
    Expect([](QDialog& d) {
        auto& form = dynamic_cast<TwKvPageSetup&>(d);
        EXPECT_DOUBLE_EQ(form.edMargin[0]->value(), 25.0);
        form.edMargin[0]->setValue(12.7); // left
        form.edMargin[1]->setValue(20.0); // top
        form.rbLandscape->setChecked(true);
        return int(mrOk);
    });
    w.acFilePageSetup->Execute();
    // The live margin keeps its fraction as long as the window is open. The settings file gets a
    // whole number that is cut and not rounded: 12.7 is stored as 12, where rounding would give
    // 13, and the second window starts from 12.0.
    EXPECT_DOUBLE_EQ(w.epTxEditPrint->Margins().Left(), 12.7);
    // The file is read only after the window is closed.
    Close();
    TIniFile ini(SettingsFile());
    EXPECT_EQ(ini.ReadInteger("Print", "MarginLeft", 0), 12);
    EXPECT_EQ(ini.ReadInteger("Print", "MarginTop", 0), 20);
    EXPECT_EQ(ini.ReadInteger("Print", "Orientation", 0), 1);

    // The printer object outlives the first window and may still be in landscape from it. Put back
    // to portrait, it can only become landscape again through the stored setting.
    printer->Device().setPageOrientation(QPageLayout::Portrait);
    TwTessivoMain& again = Open();
    EXPECT_DOUBLE_EQ(again.epTxEditPrint->Margins().Left(), 12.0);
    EXPECT_DOUBLE_EQ(again.epTxEditPrint->Margins().Top(), 20.0);
    // The printer takes the orientation read when it is first asked for.
    EXPECT_EQ(&again.PrintDevice(), &printer->Device());
    EXPECT_EQ(printer->Device().pageLayout().orientation(), QPageLayout::Landscape);
    // A margin of the dialog comes back as it went in.
    Expect([](QDialog& d) {
        EXPECT_DOUBLE_EQ(dynamic_cast<TwKvPageSetup&>(d).edMargin[1]->value(), 20.0);
        return int(mrOk);
    });
    again.acFilePageSetup->Execute();
    EXPECT_DOUBLE_EQ(again.epTxEditPrint->Margins().Top(), 20.0);
}

// The three jobs write to the same PDF path, so a count or text read from it belongs to the job
// just before it. The first job also yields the page count that the dialog and the file are
// measured against.
TEST_F(PrintTest, PrintsAllPagesAPageRangeOrOnlyTheSelection)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("lang.txt", NumberedLines(150)), false);
    AcceptPrint(QAbstractPrintDialog::AllPages);
    w.acFilePrint->Execute();
    const int count = w.epTxEditPrint->CountPages();
    // With a single page, the job for page 2 below would prove nothing.
    ASSERT_GT(count, 1);
    EXPECT_FALSE(offeredSelection);
    EXPECT_EQ(offeredLastPage, count);
    const int pages = PdfPages(pdf);
    // From here on the checks need the poppler tools, so without them the rest of the test is
    // skipped.
    if (pages < 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(pages, count);

    AcceptPrint(QAbstractPrintDialog::PageRange, 2, 2);
    w.acFilePrint->Execute();
    EXPECT_EQ(PdfPages(pdf), 1);

    TCustomTxEdit* edit = w.ActiveTxEdit();
    edit->SetCaretAndSelection(BufferCoord(1, 3), BufferCoord(1, 3), BufferCoord(1, 5));
    AcceptPrint(QAbstractPrintDialog::Selection);
    w.acFilePrint->Execute();
    EXPECT_TRUE(offeredSelection);
    EXPECT_EQ(PdfPages(pdf), 1);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Zeile 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Zeile 4"), std::string::npos) << text;
    // The search also matches "Zeile 20" to "Zeile 29", so finding nothing rules those lines out
    // as well; the same holds for 6 and 60 to 69.
    EXPECT_EQ(text.find("Zeile 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("Zeile 6"), std::string::npos) << text;
}

// Follows one byte through the job: 0x84 in the file is "ä" in CP850 and has to come out of the
// PDF as the UTF-8 pair C3 A4. Taken as Windows-1252 it would print as a quotation mark.
TEST_F(PrintTest, OemTabPrintsItsUmlautsAsCp850)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("dos.bat", "echo B\x84r\r\n"), false); // batch files open in OEM mode
    // Without the OEM mode the print check below would fail for a reason that has nothing to do
    // with printing.
    ASSERT_TRUE(w.ActiveEditorSheet()->Oem());
    AcceptPrint(QAbstractPrintDialog::AllPages);
    w.acFilePrint->Execute();
    const std::string text = PdfText(pdf);
    if (text.empty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_NE(text.find("echo B\xC3\xA4r"), std::string::npos) << text;
}

TEST_F(PrintTest, PreviewTurnsPagesZoomsAndPrintsFromItsPage)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("lang.txt", NumberedLines(150)), false);
    // The zoom buttons have their state before a preview exists, so the preview has to take its
    // scale from them when it is made.
    EXPECT_TRUE(w.biPreviewZoom[0]->isChecked()); // actual size at start
    EXPECT_EQ(w.ppTxEditPreview, nullptr) << "made when first shown";
    w.acFilePrintPreview->Execute();
    ASSERT_EQ(w.nbMain->currentIndex(), 1);
    ASSERT_NE(w.ppTxEditPreview, nullptr);
    EXPECT_EQ(w.ppTxEditPreview->ScaleMode(), pscUserScaled);
    EXPECT_TRUE(w.tbPreviewBar->isVisibleTo(&w));
    const int count = w.PreviewPageCount();
    // The steps below need a second page: with only one, the command for the next page would be
    // off from the start.
    ASSERT_GT(count, 1);
    EXPECT_EQ(w.PreviewPage(), 1);
    EXPECT_FALSE(w.acPreviewPrevPage->isEnabled());
    EXPECT_TRUE(w.acPreviewNextPage->isEnabled());
    w.acPreviewNextPage->Execute();
    EXPECT_EQ(w.PreviewPage(), 2);
    EXPECT_TRUE(w.acPreviewFirstPage->isEnabled());
    // Goes straight to the end, where the command for the next page must be off, just as the one
    // for the previous page is off on page 1.
    w.acPreviewLastPage->Execute();
    EXPECT_EQ(w.PreviewPage(), count);
    EXPECT_FALSE(w.acPreviewNextPage->isEnabled());

    w.biPreviewZoom[1]->trigger(); // whole page
    EXPECT_EQ(w.ppTxEditPreview->ScaleMode(), pscWholePage);
    EXPECT_TRUE(w.biPreviewZoom[1]->isChecked());
    EXPECT_FALSE(w.biPreviewZoom[0]->isChecked());

    // The preview stands on its last page at this moment, yet a job for all pages must still print
    // the whole document and not only the page in view.
    AcceptPrint(QAbstractPrintDialog::AllPages);
    w.acFilePrint->Execute();
    EXPECT_FALSE(offeredSelection);
    // A plain condition instead of a skip, so that the closing of the preview below is tested
    // without poppler too.
    if (const int pages = PdfPages(pdf); pages >= 0) {
        EXPECT_EQ(pages, count);
    }

    // While the preview is in front, the close command ends only the preview: the main pages go
    // back to index 0 and the document's tab is still there.
    w.acFileClose->Execute(); // leaves the preview
    EXPECT_EQ(w.nbMain->currentIndex(), 0);
    EXPECT_EQ(w.pcEditor->PageCount(), 1);
}

// Printed from the preview into a file, the pages are laid out for the file's printer for the
// job; afterwards the preview draws just as before, at actual size and as a whole page.
TEST_F(MainWindowTest, PreviewDrawsAsBeforeAfterPrintingFromItIntoAFile)
{
    TFakePrinter none; // no printer installed: the pages are laid out for A4 at 300 dpi
    none.Installed = 0;
    TPrinter* old = SetPrinter(&none);
    // Declared after the printer object, the guard runs before that object is destroyed, so the
    // program is not left with a pointer to a dead local.
    TScopeGuard restore([old] { SetPrinter(old); });
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("lang.txt", NumberedLines(80)), false);
    w.acFilePrintPreview->Execute();
    ASSERT_EQ(w.nbMain->currentIndex(), 1);
    // Paints the preview into an image of fixed size, so two shots can be compared pixel by pixel
    // and the size of the window plays no part.
    auto shot = [&w] {
        QImage image(500, 700, QImage::Format_RGB32);
        QPainter painter(&image);
        w.ppTxEditPreview->PaintTo(painter, image.rect());
        return image;
    };
    // Both pictures are taken before the job. The preview is left in whole-page mode, so that is
    // the state the job starts from.
    const QImage actualSize = shot();
    w.biPreviewZoom[1]->trigger(); // whole page
    const QImage wholePage = shot();

    const std::string pdf = dir.File("job.pdf");
    // Acts as a user who picks printing into a file: the output is changed on the dialog's own
    // printer object, and the program has to go on with that one.
    Expect([&pdf](QDialog& d) {
        QPrinter* device = dynamic_cast<QPrintDialog&>(d).printer();
        device->setOutputFormat(QPrinter::PdfFormat);
        device->setOutputFileName(QString::fromStdString(pdf));
        return int(QDialog::Accepted);
    });
    w.acFilePrint->Execute();
    // The print dialog is the only one to come up, as the target file does not exist yet.
    ASSERT_EQ(dialogsShown, 1);
    if (const int pages = PdfPages(pdf); pages >= 0) {
        EXPECT_GT(pages, 1);
    }
    // Compared without touching the zoom first, as setting it again could lay the page out anew
    // and hide a layout left over from the job. Only then does the preview go back to actual size
    // for the second comparison.
    EXPECT_TRUE(shot() == wholePage);
    w.biPreviewZoom[0]->trigger(); // actual size
    EXPECT_TRUE(shot() == actualSize);
}

TEST_F(MainWindowTest, PreviewTakesTheOrientationOfThePageSetup)
{
    // The system's printer, with or without a printer installed.
    TQtPrinter system;
    TPrinter* old = SetPrinter(&system);
    TScopeGuard restore([old] { SetPrinter(old); });
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("lang.txt", NumberedLines(150)), false);
    // Only queues the answer for the next page setup dialog, so it has to be called before each
    // Execute of that command. The flag is captured by value because the handler runs after this
    // function has returned.
    auto choose = [this](bool landscape) {
        Expect([landscape](QDialog& d) {
            (landscape ? dynamic_cast<TwKvPageSetup&>(d).rbLandscape : dynamic_cast<TwKvPageSetup&>(d).rbPortrait)
                ->setChecked(true);
            return int(mrOk);
        });
    };
    choose(true);
    w.acFilePageSetup->Execute();
    w.acFilePrintPreview->Execute();
    w.biPreviewZoom[1]->trigger(); // whole page
    EXPECT_GT(w.ppTxEditPreview->PageWidth(), w.ppTxEditPreview->PageHeight());
    // A landscape page is lower and holds fewer lines, so the same 150 lines need more pages than
    // in portrait. The count is kept for comparison after the change.
    const int landscapePages = w.PreviewPageCount();
    // Changed on the preview page, the preview follows.
    choose(false);
    w.acFilePageSetup->Execute();
    EXPECT_LT(w.ppTxEditPreview->PageWidth(), w.ppTxEditPreview->PageHeight());
    EXPECT_LT(w.PreviewPageCount(), landscapePages);
}

TEST_F(MainWindowTest, CopyAsHtmlTakesTheSelectionAsAFragmentElseTheWholeText)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("a.txt", "erste Zeile\r\nzweite Zeile\r\n"), false);
    TCustomTxEdit* edit = w.ActiveTxEdit();
    // Reads the clipboard's HTML entry and not its plain text, which the command for the page
    // source fills.
    auto html = [] {
        return QApplication::clipboard()->mimeData()->data(NamedClipboardFormatMime("HTML Format")).toStdString();
    };
    edit->SetCaretAndSelection(BufferCoord(1, 2), BufferCoord(1, 2), BufferCoord(7, 2));
    w.acEditCopyAsHTML->Execute();
    std::string copied = html();
    EXPECT_NE(copied.find("zweite"), std::string::npos) << copied;
    EXPECT_EQ(copied.find("erste"), std::string::npos) << copied;
    w.acEditCopyAsHTMLText->Execute(); // the page source as text, only a fragment of it
    const std::string text = QApplication::clipboard()->text().toStdString();
    // A search backwards from position 0 can only match at the very start, so this asks that the
    // text begins with "<pre>" and has no page head before it.
    EXPECT_EQ(text.rfind("<pre>", 0), 0u) << text;
    EXPECT_NE(text.find("zweite"), std::string::npos) << text;
    edit->SetCaretAndSelection(BufferCoord(1, 1), BufferCoord(1, 1), BufferCoord(1, 1));
    w.acEditCopyAsHTML->Execute();
    copied = html();
    EXPECT_NE(copied.find("erste"), std::string::npos) << copied;
    EXPECT_NE(copied.find("zweite"), std::string::npos) << copied;
}

TEST_F(MainWindowTest, ExportProposesTheNameOnlyForATitledDocument)
{
    TwTessivoMain& w = Open();
    w.ActiveTxEdit()->ReplaceBufferText("unbenannt");
    w.dExportFile->FileName.clear();
    // A starting value that the program would not propose: if no dialog came up, it would still be
    // "x" and the check for an empty name would fail.
    std::string proposed = "x";
    Expect([&](QDialog&) {
        proposed = w.dExportFile->FileName;
        return int(QDialog::Rejected);
    });
    w.acFileExportAsHTML->Execute();
    EXPECT_EQ(proposed, "");

    const std::string file = dir.Write("quelle.cpp", "int main() { return 0; }\n");
    w.OpenFile(file, false);
    Expect([&](QDialog& d) {
        // Read before the handler selects a file, so it is the program's own proposal: the name of
        // the open document with its extension changed from cpp to rtf.
        proposed = w.dExportFile->FileName;
        dynamic_cast<QFileDialog&>(d).selectFile(QString::fromStdString(dir.File("quelle.rtf")));
        return int(QDialog::Accepted);
    });
    w.acFileExportAsRTF->Execute();
    EXPECT_EQ(proposed, dir.File("quelle.rtf"));
    // Five characters, the opening brace and the "\rtf" after it, show that RTF was written and
    // not the plain source.
    EXPECT_EQ(TempDir::Read(dir.File("quelle.rtf")).substr(0, 5), "{\\rtf");
}

// An export or a print into a file that belongs to another user asks first, naming the owner;
// "Nein", the default, leaves the file as it was, "Ja" writes it.
TEST_F(MainWindowTest, ExportOrPrintOntoAnotherUsersFileAsksFirst)
{
    if (!CanActAsOtherUser())
        GTEST_SKIP() << "another user's file needs root";
    TFakePrinter none; // a PDF file, as without a printer
    none.Installed = 0;
    TPrinter* old = SetPrinter(&none);
    TScopeGuard restore([old] { SetPrinter(old); });
    // The other user has to be able to pass through the temporary directory to reach the shared
    // one below it.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("share").c_str(), 0700), 0);
    // Writable for everyone with the sticky bit, as /tmp is. The mode is set with chmod because
    // the umask would take bits away from the one given to mkdir.
    ASSERT_EQ(chmod(dir.File("share").c_str(), 01777), 0);
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("quelle.txt", "my text\n"), false);
    const std::string theirs = dir.File("share/theirs.out");
    // The message names the owner, so the expected login name is looked up on the machine running
    // the test.
    const std::string owner = getpwuid(65534)->pw_name;
    // Four rounds: export and print, each with "Nein" and "Ja". Each round plants the file anew,
    // since a round with "Ja" leaves the program's own output there.
    for (const bool print : {false, true})
        for (const int answer : {int(mrNo), int(mrYes)}) {
            SCOPED_TRACE(std::string(print ? "print" : "export") + (answer == mrYes ? ", Ja" : ", Nein"));
            unlink(theirs.c_str());
            ASSERT_TRUE(PlantAsOtherUser(theirs, "their text"));
            if (print) {
                // Two answers are queued in the order in which the dialogs appear: first the one
                // that picks the target file, then the question about its owner.
                Expect([&](QDialog& d) {
                    QPrinter* device = dynamic_cast<QPrintDialog&>(d).printer();
                    device->setOutputFormat(QPrinter::PdfFormat);
                    device->setOutputFileName(QString::fromStdString(theirs));
                    return int(QDialog::Accepted);
                });
            } else {
                ExpectFileChosen("share/theirs.out");
            }
            QString text, pressed;
            Expect([&](QDialog& d) {
                text = dynamic_cast<TwKvMessage&>(d).txMessage->text();
                // The default button is read while the dialog is still open, since it is gone once
                // the command returns.
                pressed = dynamic_cast<TKelvraDialog&>(d).DefaultButton()->text();
                return answer;
            });
            (print ? w.acFilePrint : w.acFileExportAsRTF)->Execute();
            // An answer left over would mean that the question never came up.
            EXPECT_TRUE(answers.empty());
            EXPECT_TRUE(text.contains(QString::fromStdString("gehört dem Benutzer \"" + owner + "\"")))
                << text.toStdString();
            EXPECT_EQ(pressed, QString("&Nein"));
            const std::string now = TempDir::Read(theirs);
            if (answer == mrNo) {
                EXPECT_EQ(now, "their text");
            } else {
                // The first bytes tell the kind of file: "%PDF" is four characters and "{\rtf" is
                // five, hence the two lengths.
                EXPECT_EQ(now.substr(0, print ? 4 : 5), print ? "%PDF" : "{\\rtf");
            }
        }
}

namespace {

// A recording xdg-email first on PATH: its arguments, one per line, and a chosen exit code.
class MailTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The environment belongs to the whole test process, so the old search path is kept and
        // put back in TearDown.
        oldPath = qgetenv("PATH");
        const std::string bin = dir.File("mailbin");
        QDir().mkpath(QString::fromStdString(bin));
        // The redirection empties the log on each call, so the log shows the latest call alone.
        // Without MAIL_EXIT the script ends with 0, which counts as success.
        const std::string script = dir.Write("mailbin/xdg-email",
                                             "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$MAIL_LOG\"\n"
                                             "exit ${MAIL_EXIT:-0}\n");
        // Without the execute permission the search along PATH would pass over the script and
        // could find a real mail program.
        QFile::setPermissions(QString::fromStdString(script), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old path stays behind the new directory, so everything but xdg-email is found as
        // before.
        qputenv("PATH", QByteArray::fromStdString(bin) + ":" + oldPath);
        log = dir.File("mail.log");
        qputenv("MAIL_LOG", QByteArray::fromStdString(log));
        qunsetenv("MAIL_EXIT");
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        qputenv("PATH", oldPath);
        qunsetenv("MAIL_LOG");
        qunsetenv("MAIL_EXIT");
    }
    QByteArray oldPath;
    // The path of the log and not its content. The script creates the file when it runs, so as
    // long as it does not exist, no mail program was started.
    std::string log;
};

} // namespace

TEST_F(MailTest, SendsTheTextOrAttachesTheFileAndReportsTheExitCode)
{
    TwTessivoMain& w = Open();
    EXPECT_FALSE(w.acFileSendAsAttachment->isEnabled()); // untitled
    EXPECT_TRUE(w.acFileSendAsText->isEnabled());
    // The literal is split before the "e" because that letter is a hex digit and would be read as
    // part of the escape. In CP850 0x81 is "ü" and 0xE1 is "ß", which reach the mail program as C3
    // BC and C3 9F. The lone CR counts as a line end as well.
    const std::string file = dir.Write("brief.bat", "Gr\x81\xE1" "e\r\nzwei\rdrei");
    w.OpenFile(file, false); // OEM: the bytes are CP850
    EXPECT_TRUE(w.acFileSendAsAttachment->isEnabled());
    w.acFileSendAsText->Execute();
    // Lines end with LF whatever the file's own ends: the mail program makes them CR LF.
    EXPECT_EQ(TempDir::Read(log), "--utf8\n--body\nGr\xC3\xBC\xC3\x9F" "e\nzwei\ndrei\n");
    // An attachment is passed by its path, so the text is neither converted nor given other line
    // ends.
    w.acFileSendAsAttachment->Execute();
    EXPECT_EQ(TempDir::Read(log), "--attach\n" + file + "\n");
    EXPECT_EQ(dialogsShown, 0);

    // The script inherits the variable and ends with 3, and that number has to appear in the
    // message.
    qputenv("MAIL_EXIT", "3");
    QString shown;
    Expect([&](QDialog& d) {
        shown = dynamic_cast<TwKvMessage&>(d).txMessage->text();
        return int(mrOk);
    });
    w.acFileSendAsText->Execute();
    EXPECT_EQ(shown, "Beim Senden über das E-Mail-Programm ist der Fehler 3 aufgetreten.");
}

TEST_F(MailTest, ModifiedTabAsksToSaveBeforeAttaching)
{
    TwTessivoMain& w = Open();
    const std::string file = dir.Write("notiz.txt", "alt");
    w.OpenFile(file, false);
    TEditorTabSheet* sheet = w.ActiveEditorSheet();
    sheet->Editor()->ReplaceBufferText("neu");
    // Set by hand, so the test does not depend on whether replacing the text marks the tab.
    sheet->SetModified(true);
    // The order of the three answers matters: a missing log proves something only before the first
    // mail is sent, and "Yes" comes last because saving ends the modified state.
    ExpectResult(mrCancel);
    w.acFileSendAsAttachment->Execute();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(log)));
    ExpectResult(mrNo); // sends the file as it is on disk
    w.acFileSendAsAttachment->Execute();
    EXPECT_EQ(TempDir::Read(file), "alt");
    EXPECT_EQ(TempDir::Read(log), "--attach\n" + file + "\n");
    ExpectResult(mrYes);
    w.acFileSendAsAttachment->Execute();
    // Only the first three characters are compared, so a line break written at the end of the file
    // would not matter.
    EXPECT_EQ(TempDir::Read(file).substr(0, 3), "neu");
    EXPECT_FALSE(sheet->Modified());
}

TEST_F(MailTest, ATooLongBodyOrAMissingProgramIsReported)
{
    TwTessivoMain& w = Open();
    // The body travels as a single command-line argument, and Linux allows 131,072 bytes for one.
    // 200 * 1024 is 204,800, so the mail program could not be started with it.
    w.ActiveTxEdit()->ReplaceBufferText(std::string(200 * 1024, 'x'));
    QString shown;
    Expect([&](QDialog& d) {
        shown = dynamic_cast<TwKvMessage&>(d).txMessage->text();
        return int(mrOk);
    });
    w.acFileSendAsText->Execute();
    EXPECT_EQ(shown, "Der Text ist zu lang, um als Nachricht versendet zu werden.");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(log)));

    w.ActiveTxEdit()->ReplaceBufferText("kurz");
    // The path is replaced and not extended, so neither the recording script nor an installed
    // xdg-email can be found. 127 is the code a shell gives for an unknown command.
    qputenv("PATH", QByteArray::fromStdString(dir.File("nowhere")));
    Expect([&](QDialog& d) {
        shown = dynamic_cast<TwKvMessage&>(d).txMessage->text();
        return int(mrOk);
    });
    w.acFileSendAsText->Execute();
    EXPECT_EQ(shown, "Beim Senden über das E-Mail-Programm ist der Fehler 127 aufgetreten.");
}
