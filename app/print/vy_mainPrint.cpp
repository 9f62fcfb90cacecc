// The main window's print, preview, page setup, export and mail commands.
#include "app/window/vy_main.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEdit.h"
#include "editor/TxEditPrint.h"
#include "editor/TxEditPrintPreview.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterGeneral.h"
#include "editor/TxExportHTML.h"
#include "editor/TxExportRTF.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/PathNames.h"
#include "platform/Printers.h"
#include "platform/ScopeGuard.h"
#include "shared/kl_ini.h"
#include "shared/kl_msgbx.h"
#include "shared/kl_pgset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>
#include <utility>
#include <vector>

using namespace vy_settings;

namespace {

// A margin in hundredths of a millimetre, cut: the small lift keeps 12.7 from becoming 1269.
int Hundredths(double millimetres)
{
    // Cut, not rounded: 12.709 mm gives 1270. PageSetupCommand divides by 100 on the way back.
    return static_cast<int>(std::trunc(millimetres * 100 + 1e-6));
}

enum TPrintRange { prAll, prSelection, prPages };

// The caller sets lastPage and allowSelection before the dialog; ExecPrintDialog fills in the
// other four. After a cancel they keep these defaults.
struct TPrintChoice {
    int lastPage = 1;
    bool allowSelection = false;
    TPrintRange range = prAll;
    int fromPage = 1;
    int toPage = 1;
    int copies = 1;
};

// The print dialog: pages 1 to lastPage, the selection only when there is one. False on cancel.
bool ExecPrintDialog(QPrinter& device, QWidget* owner, TPrintChoice& choice)
{
    QPrintDialog dialog(&device, owner);
    dialog.setObjectName("dPrint");
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, choice.allowSelection);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // A document that counts 0 pages still offers page 1, so the range never runs backwards.
    dialog.setMinMax(1, std::max(1, choice.lastPage));
    dialog.setFromTo(1, std::max(1, choice.lastPage));
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    // The device outlives the dialog, so a count left on it would be proposed again.
    device.setCopyCount(1);
    if (KvShowModal(dialog) != QDialog::Accepted)
        return false;
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::Selection: choice.range = choice.allowSelection ? prSelection : prAll; break;
    case QAbstractPrintDialog::PageRange: choice.range = prPages; break;
    default: choice.range = prAll; break;
    }
    choice.fromPage = dialog.fromPage();
    choice.toPage = dialog.toPage();
    // A range such as 0 to 0 or 5 to 3 cannot be printed and becomes the whole document. A chosen
    // selection stays, as it does not use the page numbers.
    if (choice.fromPage < 1 || choice.toPage < choice.fromPage)
        choice.range = choice.range == prPages ? prAll : choice.range;
    choice.copies = std::max(1, device.copyCount());
    // The number of copies travels in choice to the print component. Left on the device as well, 3
    // copies could come out as 9.
    device.setCopyCount(1);
    return true;
}

// Mail programs still running when the window stopped waiting: never killed, not even at exit.
std::vector<QProcess*>& LeftRunning()
{
    // The vector is never destroyed, so the finished handler can erase from it as long as the
    // process lives. It holds plain pointers because destroying a QProcess kills a program that is
    // still running.
    static std::vector<QProcess*>* processes = new std::vector<QProcess*>;
    return *processes;
}

constexpr qsizetype kMaxArgumentBytes = 128 * 1024; // the kernel's limit for one argument
constexpr int kFailedToStart = 127;                  // what a shell reports for a missing program

// Runs xdg-email with the arguments; the exit code, or kFailedToStart; -1 while it still runs
// after waitMs (it is then left to run).
int RunMailProgram(const QStringList& arguments, int waitMs)
{
    // It gets no parent, as a parent would delete it, and with it the running program, when the
    // window closes. The three ways out below therefore settle its ownership: two delete it, one
    // hands it to LeftRunning.
    auto* process = new QProcess;
    // With forwarded output there is no pipe that somebody has to empty, and the null device as
    // input gives a program that reads from it an immediate end instead of a wait.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start("xdg-email", arguments);
    if (!process->waitForStarted(5000)) {
        delete process;
        return kFailedToStart;
    }
    QElapsedTimer waited;
    waited.start();
    // Waiting in slices of 50 ms with events in between keeps the window painted. User input stays
    // out, so no command can start from here. The state is asked again on every round because the
    // events may themselves have noticed the end.
    while (process->state() != QProcess::NotRunning && waited.elapsed() < waitMs) {
        if (process->waitForFinished(50))
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (process->state() != QProcess::NotRunning) {
        LeftRunning().push_back(process);
        // No events run between the state check and this connection, so the end cannot slip
        // through unseen. The object is deleted by deleteLater because it is still sending the
        // signal at that moment.
        QObject::connect(process, &QProcess::finished, process, [process] {
            std::erase(LeftRunning(), process);
            process->deleteLater();
        });
        return -1;
    }
    // A crash leaves no meaningful exit code; at least 1 makes the caller treat it as a failure
    // and not as success.
    const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : std::max(1, process->exitCode());
    delete process;
    return code;
}

// The active editor tab's text, font and highlighter in the print component, titled by the
// file's full name or its name alone; nullptr when there is nothing to print.
TCustomTxEdit* TakeActiveForPrint(TwTessivoMain& w, bool fullTitle)
{
    TEditorTabSheet* sheet = w.ActiveEditorSheet();
    TCustomTxEdit* edit = w.ActiveTxEdit();
    if (!sheet || !edit || w.ActiveIsHex())
        return nullptr;
    w.PrintDevice(); // the pages are counted in the orientation read
    // The component takes over the editor's settings here, so counting pages or refreshing a
    // preview has to come after this call.
    w.epTxEditPrint->TakeSettingsFromEditor(*edit);
    // The component is shared by printing and preview, so a selection-only setting from an earlier
    // print is cleared first.
    w.epTxEditPrint->SetSelectedOnly(false);
    w.epTxEditPrint->SetTitle(fullTitle ? sheet->FileName() : BaseNameOf(sheet->FileName()));
    return edit;
}

void ShowSendError(const QString& text)
{
    ShowMessageBox("Fehler beim Senden", text, mkError, {bnOk});
}

} // namespace

void TwTessivoMain::ConnectPrintCommands()
{
    // The component must exist before LoadPrintSettings or SavePrintSettings runs, as both reach
    // for its margins unchecked.
    epTxEditPrint = new TTxEditPrint(this);
    seHTML = new TTxExporterHTML(this);
    seRTF = new TTxExporterRTF(this);

    acFilePrint->SetOnExecute([this] { PrintCommand(); });
    acFilePrintPreview->SetOnExecute([this] { PrintPreviewCommand(); });
    acFilePrintSettings->SetOnExecute([this] { PrinterSetupCommand(); });
    acFilePageSetup->SetOnExecute([this] { PageSetupCommand(); });
    acPreviewFirstPage->SetOnExecute([this] { PreviewPageCommand(0); });
    acPreviewPrevPage->SetOnExecute([this] { PreviewPageCommand(1); });
    acPreviewNextPage->SetOnExecute([this] { PreviewPageCommand(2); });
    acPreviewLastPage->SetOnExecute([this] { PreviewPageCommand(3); });
    for (TAction* a : {acFilePrintSettings, acFilePageSetup})
        a->SetEnabled(true);
    // The position in the array is the menu item and the value is the scale number SetPreviewScale
    // expects, so the first item sends 2.
    const int scales[] = {2, 0, 1}; // the items: actual size, whole page, page width
    for (int i = 0; i < 3; ++i) {
        biPreviewZoom[i]->setCheckable(true);
        biPreviewZoom[i]->setEnabled(true);
        // A click on the item already checked makes Qt uncheck it; SetPreviewScale sets the three
        // marks anew and so puts it back.
        connect(biPreviewZoom[i], &QAction::triggered, this,
                [this, scale = scales[i]] { RunReportingFailures([&] { SetPreviewScale(scale); }); });
    }
    // No preview exists yet, so this sets the marks and fPreviewScale; PrintPreview applies the
    // scale later.
    SetPreviewScale(2);

    // The three flags are HTML or RTF, clipboard or file, and source text or formatted content.
    acEditCopyAsHTML->SetOnExecute([this] { ExportDocument(true, true, false); });
    acEditCopyAsRTF->SetOnExecute([this] { ExportDocument(false, true, false); });
    acEditCopyAsHTMLText->SetOnExecute([this] { ExportDocument(true, true, true); });
    acEditCopyAsRTFText->SetOnExecute([this] { ExportDocument(false, true, true); });
    acFileExportAsHTML->SetOnExecute([this] { ExportDocument(true, false, false); });
    acFileExportAsRTF->SetOnExecute([this] { ExportDocument(false, false, false); });
    acFileSendAsText->SetOnExecute([this] { SendDocument(true); });
    acFileSendAsAttachment->SetOnExecute([this] { SendDocument(false); });
}

TTxEditPrintPreview& TwTessivoMain::PrintPreview()
{
    // Made on first use and kept. The order matters: the device gets its stored orientation before
    // the preview is connected to the print component, and the scale chosen so far is applied
    // last, once there is something to scale.
    if (!ppTxEditPreview) {
        PrintDevice(); // with the orientation read
        ppTxEditPreview = new TTxEditPrintPreview(tsPreviewPage);
        ppTxEditPreview->setObjectName("ppTxEditPreview");
        ppTxEditPreview->SetTxEditPrint(epTxEditPrint);
        tsPreviewPage->layout()->addWidget(ppTxEditPreview);
        ppTxEditPreview->OnPreviewPage = [this](TObject*, int) { UpdateActionStates(); };
        SetPreviewScale(fPreviewScale);
    }
    return *ppTxEditPreview;
}

int TwTessivoMain::PreviewPage() const
{
    return ppTxEditPreview ? ppTxEditPreview->PageNumber() : 1;
}

int TwTessivoMain::PreviewPageCount() const
{
    return epTxEditPrint ? std::max(1, epTxEditPrint->PageCount()) : 1;
}

QPrinter& TwTessivoMain::PrintDevice()
{
    QPrinter* device = nullptr;
    // When the current printer is a Qt one, its own device is used, so the dialogs change the
    // printer that prints. Otherwise the window makes one QPrinter and keeps it, so the settings
    // made in the dialogs last.
    if (auto* qt = dynamic_cast<TQtPrinter*>(&Printer())) {
        device = &qt->Device();
    } else {
        if (!fPrintDevice)
            fPrintDevice = std::make_shared<QPrinter>();
        device = fPrintDevice.get();
    }
    // fPendingLandscape is 1 for landscape, 0 for portrait and -1 for nothing pending. The
    // exchange uses the stored value up, so the orientation read from the settings is applied once
    // and does not overwrite what the user picks later.
    if (fPendingLandscape >= 0)
        device->setPageOrientation(std::exchange(fPendingLandscape, -1) ? QPageLayout::Landscape : QPageLayout::Portrait);
    return *device;
}

// ---- settings --------------------------------------------------------------------------

void TwTessivoMain::LoadPrintSettings()
{
    const TkvIniFile& ini = *fSettings;
    TTxEditPrintMargins& m = epTxEditPrint->Margins();
    m.SetTop(ReadSetting(ini, print::MarginTop));
    m.SetLeft(ReadSetting(ini, print::MarginLeft));
    m.SetBottom(ReadSetting(ini, print::MarginBottom));
    m.SetRight(ReadSetting(ini, print::MarginRight));
    // The orientation is just noted here. PrintDevice applies it on its next call, so reading the
    // settings makes no printer.
    fPendingLandscape = ReadPrintOrientation(ini) == poLandscape ? 1 : 0;
}

void TwTessivoMain::SavePrintSettings()
{
    TkvIniFile& ini = *fSettings;
    const TTxEditPrintMargins& m = epTxEditPrint->Margins();
    ini.BeginUpdate();
    WritePrintMargin(ini, print::MarginTop, m.Top());
    WritePrintMargin(ini, print::MarginLeft, m.Left());
    WritePrintMargin(ini, print::MarginBottom, m.Bottom());
    WritePrintMargin(ini, print::MarginRight, m.Right());
    // A printer never made keeps the orientation read.
    const bool landscape = fPendingLandscape >= 0 ? fPendingLandscape == 1
                                                  : PrintDevice().pageLayout().orientation() == QPageLayout::Landscape;
    WritePrintOrientation(ini, landscape ? poLandscape : poPortrait);
    ini.EndUpdate();
}

void TwTessivoMain::PageSetupCommand()
{
    TkvPageSetupDialog dialog(this);
    dialog.SetPrinter(&PrintDevice());
    TTxEditPrintMargins& m = epTxEditPrint->Margins();
    // The dialog numbers its margins left 0, top 1, right 2, bottom 3. Reading back below must use
    // the same numbers, or sides would change places.
    dialog.Margin().SetValue(0, Hundredths(m.Left()));
    dialog.Margin().SetValue(1, Hundredths(m.Top()));
    dialog.Margin().SetValue(2, Hundredths(m.Right()));
    dialog.Margin().SetValue(3, Hundredths(m.Bottom()));
    if (!dialog.Execute())
        return;
    // Dividing by 100.0 keeps the fraction: 1270 gives 12.7, where a whole-number division would
    // cut it to 12.
    m.SetLeft(dialog.Margin().Value(0) / 100.0);
    m.SetTop(dialog.Margin().Value(1) / 100.0);
    m.SetRight(dialog.Margin().Value(2) / 100.0);
    m.SetBottom(dialog.Margin().Value(3) / 100.0);
    // The dialog worked on the device itself, and PrintDevice has used up the pending orientation,
    // so saving reads the new one from the device.
    SavePrintSettings();
    RefreshShownPreview();
}

// A preview on show follows a new page setup or printer at once.
void TwTessivoMain::RefreshShownPreview()
{
    if (nbMain->currentIndex() != 1)
        return;
    // The pointer is used unchecked, so a preview has to exist before page 1 of nbMain is shown.
    // PrintPreviewCommand keeps that order.
    ppTxEditPreview->RefreshPreview();
    UpdateActionStates();
}

void TwTessivoMain::PrinterSetupCommand()
{
    QPrinter& device = PrintDevice();
    QPrintDialog dialog(&device, this);
    dialog.setObjectName("dPrinterSetup");
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    KvShowModal(dialog);
    RefreshShownPreview();
}

// ---- printing and the preview ----------------------------------------------------------

void TwTessivoMain::PrintThroughDevice(const std::function<void()>& print)
{
    QPrinter& device = PrintDevice();
    // Both conditions are needed: PDF output without a file name is no file the user chose, and it
    // goes the direct way.
    const bool toFile = device.outputFormat() == QPrinter::PdfFormat && !device.outputFileName().isEmpty();
    if (!toFile) {
        print();
        return;
    }
    // A PDF file chosen in the dialog is written as every file is: complete, or not at all; into
    // another user's file only when the user says so, and into nothing put there afterwards.
    const std::string fileName = QFile::encodeName(device.outputFileName()).toStdString();
    TFileIdentity identity;
    if (!ConfirmWriteOverOthersFile(fileName, identity))
        return;
    // expected stays in scope until the function ends, so what was confirmed about the file holds
    // while print writes it. A refusal above returns before anything is printed.
    const TExpectedFile expected(fileName, identity);
    // pdf is declared before the guard, so the old printer is back in place before this one is
    // destroyed.
    TQtPrinter pdf(fileName);
    // The new device knows nothing of the dialog's choices. Without the size and orientation
    // copied over, the pages could break differently from those counted for the page range.
    pdf.Device().setPageSize(device.pageLayout().pageSize());
    pdf.Device().setPageOrientation(device.pageLayout().orientation());
    TPrinter* old = SetPrinter(&pdf);
    // The component's own printer is reset after each swap, so it does not go on using the one
    // before. In the guard this also keeps it from holding a pointer to pdf, and the guard runs
    // when print throws as well.
    epTxEditPrint->SetPrinter(nullptr);
    {
        TScopeGuard restorePrinter([&] {
            SetPrinter(old);
            epTxEditPrint->SetPrinter(nullptr);
        });
        print();
    }
    // The preview printed from was laid out for the file's printer meanwhile.
    RefreshShownPreview();
}

void TwTessivoMain::PrintCommand()
{
    TPrintChoice choice;
    if (nbMain->currentIndex() == 1) {
        // With the preview on show, its text is printed and not the active editor's.
        // allowSelection stays false, so the dialog offers no selection here.
        choice.lastPage = epTxEditPrint->CountPages();
        if (!ExecPrintDialog(PrintDevice(), this, choice))
            return;
        epTxEditPrint->SetCopies(choice.copies);
        PrintThroughDevice([&] {
            if (choice.range == prPages)
                epTxEditPrint->PrintPages(choice.fromPage, choice.toPage);
            else
                ppTxEditPreview->PrintDocument();
        });
        return;
    }
    TEditorTabSheet* sheet = ActiveEditorSheet();
    TCustomTxEdit* edit = TakeActiveForPrint(*this, false);
    if (!edit)
        return;
    // Counted after the text was taken over and before the selection is set, so the dialog's page
    // limits are those of the whole text.
    choice.lastPage = epTxEditPrint->CountPages();
    choice.allowSelection = edit->HasSelection();
    if (!ExecPrintDialog(PrintDevice(), this, choice))
        return;
    epTxEditPrint->SetCopies(choice.copies);
    // The title given by TakeActiveForPrint is the name alone; the document title carries the full
    // one.
    epTxEditPrint->SetDocTitle(sheet->FileName());
    // Set after the dialog, as the answer decides it, and taken back after printing so that later
    // page counts cover the whole text again.
    epTxEditPrint->SetSelectedOnly(choice.range == prSelection);
    PrintThroughDevice([&] {
        if (choice.range == prPages)
            epTxEditPrint->PrintPages(choice.fromPage, choice.toPage);
        else
            epTxEditPrint->PrintAllPages();
    });
    epTxEditPrint->SetSelectedOnly(false);
}

void TwTessivoMain::PrintPreviewCommand()
{
    if (!TakeActiveForPrint(*this, true))
        return;
    // The text is already in the component at this point. PrintPreview makes the preview if
    // needed, and the refresh lays the pages out before the window switches to them.
    PrintPreview().RefreshPreview();
    ppTxEditPreview->ShowFirstPage();
    nbMain->setCurrentIndex(1);
    ApplyMainPageLayout();
    ppTxEditPreview->setFocus();
}

void TwTessivoMain::PreviewPageCommand(int which)
{
    TTxEditPrintPreview& preview = PrintPreview();
    // The numbers are those given in ConnectPrintCommands: 0 first, 1 previous, 2 next, and 3
    // falls to the default, the last page.
    switch (which) {
    case 0: preview.ShowFirstPage(); break;
    case 1: preview.ShowPreviousPage(); break;
    case 2: preview.ShowNextPage(); break;
    default: preview.ShowLastPage(); break;
    }
    UpdateActionStates();
}

void TwTessivoMain::SetPreviewScale(int value)
{
    // Any value other than 0 or 1 becomes 2, actual size, so fPreviewScale stays within 0 to 2.
    if (value != 0 && value != 1)
        value = 2;
    fPreviewScale = value;
    // A preview not made yet takes the scale when it is.
    if (ppTxEditPreview) {
        switch (value) {
        case 0: ppTxEditPreview->SetScaleMode(pscWholePage); break;
        case 1: ppTxEditPreview->SetScaleMode(pscPageWidth); break;
        default:
            ppTxEditPreview->SetScalePercent(100);
            ppTxEditPreview->SetScaleMode(pscUserScaled);
            break;
        }
    }
    // The items stand in another order than the scale numbers: value 0, the whole page, checks the
    // middle item.
    biPreviewZoom[0]->setChecked(value == 2);
    biPreviewZoom[1]->setChecked(value == 0);
    biPreviewZoom[2]->setChecked(value == 1);
}

// ---- export ----------------------------------------------------------------------------

void TwTessivoMain::ExportDocument(bool asHtml, bool toClipboard, bool asText)
{
    TCustomTxEdit* edit = ActiveTxEdit();
    if (!edit || ActiveIsHex())
        return;
    // The cast gives both branches a common type; two different exporter pointers could not stand
    // in one conditional expression.
    TTxCustomExporter* exporter = asHtml ? static_cast<TTxCustomExporter*>(seHTML) : seRTF;
    // The exporters are reused by every export, so what the last one produced has to go first.
    exporter->ClearOutput();
    TTxCustomHighlighter* highlighter = edit->Highlighter();
    exporter->SetHighlighter(highlighter ? highlighter : dmEditModule->GeneralSyntax());
    // A selection counts for the clipboard alone; a file receives the whole text even when
    // something is selected.
    const bool selection = toClipboard && edit->HasSelection();
    // A selection is a piece of a page and is exported as an HTML fragment. The flag is set on
    // each HTML export, as the exporter would otherwise keep the last value.
    if (asHtml)
        seHTML->SetCreateHTMLFragment(selection);
    // A file is written as text in either format. For the clipboard, the two commands that copy
    // the source ask for it.
    exporter->SetUseTextOutput(asText || !toClipboard);
    if (toClipboard) {
        if (selection)
            exporter->ExportLineRange(edit->Lines(), edit->SelectionStart(), edit->SelectionEnd());
        else
            exporter->ExportAllLines(edit->Lines());
        exporter->PutOnClipboard();
        return;
    }
    TEditorTabSheet* sheet = ActiveEditorSheet();
    const std::string fileName = sheet ? sheet->FileName() : std::string();
    if (asHtml) {
        dExportFile->DefaultExt = "htm";
        dExportFile->Filter = "HTML-Dateien (*.htm;*.html;*.xhtml)|*.htm;*.html;*.xhtml";
        dExportFile->Title = "Im HTML-Format exportieren";
    } else {
        dExportFile->DefaultExt = "rtf";
        dExportFile->Filter = "RTF-Dateien (*.rtf)|*.rtf";
        dExportFile->Title = "Im Rich Text Format exportieren";
    }
    dExportFile->FilterIndex = 1;
    // The proposal stands beside the document: "/tmp/a.pas" gives "/tmp/a.htm" or "/tmp/a.rtf".
    if (!fileName.empty())
        dExportFile->FileName = WithoutExtension(fileName) + (asHtml ? ".htm" : ".rtf");
    if (!dExportFile->Execute())
        return;
    const std::string chosen = dExportFile->FileName;
    TFileIdentity identity;
    if (!ConfirmWriteOverOthersFile(chosen, identity))
        return;
    // As in PrintThroughDevice, this object has to live until the file is written.
    const TExpectedFile expected(chosen, identity);
    // Written as it is produced, so a large text is never held whole.
    exporter->ExportAllLinesToFile(edit->Lines(), chosen);
}

// ---- mail ------------------------------------------------------------------------------

void TwTessivoMain::SendDocument(bool asText)
{
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet || ActiveIsHex())
        return;
    QStringList arguments;
    if (asText) {
        // Mail programs add the CR of a mail's line ends themselves: a CR LF here ends every
        // line of the message with CR CR LF.
        const TTxEditStringList& lines = *sheet->Editor()->Lines();
        std::string text;
        for (int i = 0; i < lines.Count(); ++i)
            text.append(i > 0 ? "\n" : "").append(lines[i]);
        const QString body = BytesToQString(text, sheet->Oem());
        // The limit counts UTF-8 bytes, not characters, so an umlaut weighs two. At exactly 131072
        // bytes the closing zero byte no longer fits, hence >= and not >.
        if (body.toUtf8().size() >= kMaxArgumentBytes) {
            ShowSendError("Der Text ist zu lang, um als Nachricht versendet zu werden.");
            return;
        }
        // QProcess passes the list on without a shell, so quotes and line breaks in the body need
        // no escaping.
        arguments << "--utf8" << "--body" << body;
    } else {
        // An untitled tab has nothing to attach; a modified one would send the old file.
        if (sheet->FileName().empty())
            return;
        if (sheet->Modified()) {
            const int answer = ShowMessageBox(
                "Der Text wurde verändert.",
                "Die Datei wurde verändert. Wollen Sie die Änderungen vor dem Versenden speichern?",
                mkConfirmation, {bnYes, bnNo, bnCancel});
            // Yes goes on when the save succeeded, and No goes on with the file as it is on disk.
            // Cancel, a closed box or a failed save ends the command.
            if ((answer != mrYes && answer != mrNo) || (answer == mrYes && !sheet->Save()))
                return;
        }
        // The full path does not depend on the directory the mail program works in.
        arguments << "--attach"
                  << QFileInfo(QFile::decodeName(sheet->FileName().c_str())).absoluteFilePath();
    }
    int code;
    // RunMailProgram handles events while it waits. The disabled window keeps a second command
    // from starting meanwhile, and the guard enables it again even after an exception.
    setEnabled(false);
    {
        TScopeGuard enable([this] { setEnabled(true); });
        code = RunMailProgram(arguments, MailWaitMs);
    }
    // 0 is success and -1 means the program is still running, so neither shows an error. A missing
    // xdg-email is reported as 127. The window is enabled again before the box appears.
    if (code > 0)
        ShowSendError(QString("Beim Senden über das E-Mail-Programm ist der Fehler %1 aufgetreten.").arg(code));
}
