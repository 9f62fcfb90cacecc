// The main window's documents: the active tab, opening, reuse and placement, untitled numbers,
// the recent lists, saving, closing, the tab strip, the changed-on-disk check and the action states.
#include "app/diff/vy_diff.h"
#include "app/documents/vy_exit.h"
#include "app/documents/vy_url.h"
#include "app/panels/vy_charmap.h"
#include "app/window/vy_main.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxMacroRecorder.h"
#include "platform/ClipboardFormats.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include "platform/PathNames.h"
#include "platform/RegularFile.h"
#include "platform/ScopeGuard.h"
#include "components/MPHexEditor.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_fodlg.h"
#include "shared/kl_ini.h"
#include "shared/kl_msgbx.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <utility>

using namespace vy_settings;

namespace {

// Runs the main window's document tabs from opening to closing, with the page control pcEditor
// holding what is open. OpenFile, OpenDocument and OpenInEditorTab pass a name down until it fills
// an empty tab or a new one; OpenTogether wraps several opens so that layout, folder tree and
// action states are settled once. Closing asks about unsaved texts first and leaves an untitled
// tab when the last page goes. The active page and its kind are looked up afresh where needed, and
// UpdateActionStates sets the actions to match them.
bool IsEmptyText(const TEditorTabSheet* sheet)
{
    if (sheet->HexMode())
        return sheet->HexEditor()->DataSize() == 0;
    const TTxEditStringList* lines = sheet->Editor()->Lines();
    // One line of length 0 counts as empty, just like no line at all; two empty lines do not,
    // since they hold a line break.
    return lines->Count() == 0 || (lines->Count() == 1 && lines->LineLength(0) == 0);
}

// A tab whose file changed while it loaded: the question comes once the open is through, not
// only at the next activation, and once for all tabs so loaded meanwhile. A hidden window asks
// when it is first activated.
void AskIfChangedWhileLoading(TwTessivoMain& window, const TEditorTabSheet* sheet)
{
    if (!sheet->FileChangedOnDisk() || !window.isVisible())
        return;
    // The timer is a named child of the window, so a second changed tab finds the same one and
    // restarts it instead of adding another question.
    auto* check = window.findChild<QTimer*>("tmChangedWhileLoading", Qt::FindDirectChildrenOnly);
    if (!check) {
        check = new QTimer(&window);
        check->setObjectName("tmChangedWhileLoading");
        check->setSingleShot(true);
        QObject::connect(check, &QTimer::timeout, &window,
                         [&window] { RunReportingFailures([&] { window.CheckActiveFileChanged(); }); });
    }
    // The timeout comes from the event loop, not inside this call, and checks whichever tab is
    // active by then, which need not be this sheet.
    check->start(0);
}

} // namespace

// A file opened next takes the place of such a tab, named or not: nothing of the user's is in it.
bool TwTessivoMain::IsEmptyAndUnmodified(const TEditorTabSheet* sheet)
{
    // A null sheet gives false, so the result of ActiveEditorSheet can be passed in untested.
    return sheet && !sheet->Modified() && IsEmptyText(sheet);
}

// Only such a tab may be dropped after a session restore.
bool TwTessivoMain::IsUntitledPlaceholder(const TEditorTabSheet* sheet)
{
    return IsEmptyAndUnmodified(sheet) && sheet->FileName().empty();
}

// ---- the active document ---------------------------------------------------------------

TkvTabSheet* TwTessivoMain::ActiveSheet() const
{
    // The cast gives null both for no page and for a page of another class, so callers need only
    // one test.
    return dynamic_cast<TkvTabSheet*>(pcEditor->ActivePage());
}

TEditorTabSheet* TwTessivoMain::ActiveEditorSheet() const
{
    return dynamic_cast<TEditorTabSheet*>(pcEditor->ActivePage());
}

TkvTabSheet* TwTessivoMain::ActiveEditorOrDiffSheet() const
{
    TkvTabSheet* sheet = ActiveSheet();
    return sheet && (sheet->Kind() == tkEditor || sheet->Kind() == tkTextDiff) ? sheet : nullptr;
}

TCustomTxEdit* TwTessivoMain::ActiveTxEdit() const
{
    // The text editor is returned even while the tab shows hex; a caller that cares must ask
    // ActiveIsHex as well.
    if (TEditorTabSheet* sheet = ActiveEditorSheet())
        return sheet->Editor();
    if (auto* diff = dynamic_cast<TTextDiffTabSheet*>(pcEditor->ActivePage()))
        return diff->ActiveDiffEditor();
    return nullptr;
}

TMPHexEditor* TwTessivoMain::ActiveHexEditor() const
{
    TEditorTabSheet* sheet = ActiveEditorSheet();
    // The mode is not tested here: an editor tab showing text hands out its hex editor too.
    return sheet ? sheet->HexEditor() : nullptr;
}

bool TwTessivoMain::ActiveIsHex() const
{
    TEditorTabSheet* sheet = ActiveEditorSheet();
    return sheet && sheet->HexMode();
}

TEditorTabSheet* TwTessivoMain::EditorSheet(int pageIndex) const
{
    // Null for a page that is not an editor tab, so a loop over the pages has to test each result.
    return dynamic_cast<TEditorTabSheet*>(pcEditor->Pages(pageIndex));
}

// ---- opening ---------------------------------------------------------------------------

void TwTessivoMain::ShowOpenDialog(bool hex)
{
    // This dialog borrows the settings of dOpen and adds the dBase filter. Only the chosen filter
    // and the folder of the first file go back, and only after a confirmation, so cancelling
    // leaves dOpen as it was.
    TTsvoOpenDialog dialog(this);
    dialog.Filter = dOpen->Filter + "|dBase-Dateien (*.dbf)|*.dbf";
    dialog.FilterIndex = dOpen->FilterIndex;
    dialog.Options = dOpen->Options;
    dialog.InitialDir = dOpen->InitialDir;
    dialog.HexEdit = hex;
    if (!dialog.Execute())
        return;
    dOpen->FilterIndex = dialog.FilterIndex;
    if (dialog.Files().Count() > 0)
        dOpen->InitialDir = QStringToFileName(QFileInfo(FileNameToQString(dialog.Files()[0])).absolutePath());
    OpenTogether([&] {
        for (int i = 0; i < dialog.Files().Count(); ++i)
            OpenFile(dialog.Files()[i], dialog.HexEdit);
    });
}

void TwTessivoMain::OpenFile(const std::string& fileName, bool hex)
{
    // The document opens first: if loading throws, the name reaches neither the recent list nor
    // the folder tree.
    OpenDocument(fileName, hex);
    AddToFileMRU(fileName);
    std::string folder = QStringToFileName(QFileInfo(FileNameToQString(fileName)).absolutePath());
    // In a batch each file overwrites the folder of the one before, and OpenTogether shows the
    // last one at its end.
    if (fBatchOpen)
        fBatchFolder = std::move(folder);
    else
        BrowseFolderTree(folder);
}

// Each tab would lay out the tab strip and switch the shown page, both costing as much as there
// are tabs: here once, the last opened tab showing, as it would anyway.
void TwTessivoMain::OpenTogether(const std::function<void()>& open)
{
    {
        // Both guards end with this block, even when open throws, endBatch before update. The
        // steps below depend on that: UpdateActionStates returns at once while fBatchOpen is set.
        TjxTBXPageUpdate update(pcEditor);
        fBatchOpen = true;
        TScopeGuard endBatch([this] { fBatchOpen = false; });
        open();
    }
    // The folder is taken out as it is passed on, so a later batch that opens no file finds it
    // empty and leaves the tree alone.
    if (!fBatchFolder.empty())
        BrowseFolderTree(std::exchange(fBatchFolder, {}));
    UpdateActionStates();
    if (isVisible())
        FocusEditor();
}

void TwTessivoMain::OpenDocument(const std::string& fileName, bool hex)
{
    // The suffix is compared in capitals, so data.dbf and DATA.DBF both get a dBase tab, and hex
    // plays no part for them.
    if (QFileInfo(FileNameToQString(fileName)).suffix().toUpper() == "DBF")
        OpenDBaseTab(fileName);
    else
        OpenInEditorTab(fileName, hex);
    UpdateActionStates();
}

void TwTessivoMain::InsertAfterActive(TjxTBXTabSheet* page)
{
    const int active = pcEditor->ActivePageIndex();
    page->SetPageControl(pcEditor);
    // The new page is taken to be at the end, so it moves only if the active one was not last.
    // With 4 pages and active 1 the count is now 5, and 2 < 4 moves it to index 2; with active 3,
    // 4 < 4 fails and it stays.
    if (active >= 0 && active + 1 < pcEditor->PageCount() - 1)
        page->SetPageIndex(active + 1);
}

TEditorTabSheet* TwTessivoMain::OpenInEditorTab(const std::string& fileName, bool hex)
{
    TEditorTabSheet* sheet = ActiveEditorSheet();
    // An empty, unmodified tab in front is filled instead of adding one, unless it is
    // fKeptFromReuse. Without a file name a new tab is made in every case, which NewDocument and
    // CloseAll rely on.
    if (!fileName.empty() && IsEmptyAndUnmodified(sheet) && sheet != fKeptFromReuse) {
        // Loading comes before the caption, so a load that throws leaves the old caption standing.
        sheet->LoadFromFile(fileName);
        AskIfChangedWhileLoading(*this, sheet);
        sheet->SetCaption(FileNameToDisplay(BaseNameOf(fileName)));
        sheet->SetHexMode(hex);
    } else {
        sheet = new TEditorTabSheet(this);
        // The count goes up before it is used, and closing a tab does not give its number back.
        if (fileName.empty())
            sheet->SetCaption(QString("Unbenannt %1").arg(++fUntitledCount));
        else
            sheet->SetCaption(FileNameToDisplay(BaseNameOf(fileName)));
        sheet->SetStatusBar(sbStatus);
        InsertAfterActive(sheet);
        sheet->SetHighlighterCombo(cbHighlighters);
        if (!fileName.empty()) {
            // A file that cannot be read leaves no empty tab behind.
            try {
                sheet->LoadFromFile(fileName);
            } catch (...) {
                // The sheet leaves the page control before it is deleted. The exception then goes
                // on to the caller, so none of the steps after the load run for this file.
                sheet->SetPageControl(nullptr);
                delete sheet;
                throw;
            }
            AskIfChangedWhileLoading(*this, sheet);
        }
        sheet->SetHexMode(hex);
        sheet->UpdateStatus(0);
        sheet->Editor()->SetPopupMenu(pmEditor);
        // The tab is made active only once the load has gone through.
        pcEditor->SetActivePage(sheet);
    }
    // The combo entry carries the index of a highlighter. If it holds no number, or one outside 0
    // to kDisplayCount - 1, the editor keeps the highlighter it has.
    if (!hex && cbHighlighters->currentIndex() >= 0) {
        bool ok = false;
        const int display = cbHighlighters->currentData().toInt(&ok);
        if (ok && display >= 0 && display < TdmEditModule::kDisplayCount)
            sheet->Editor()->SetHighlighter(dmEditModule->Highlighters(display));
    }
    // A window not yet shown is left alone here; showEvent sets the focus later.
    if (isVisible()) {
        QWidget* view = sheet->HexMode() ? static_cast<QWidget*>(sheet->HexEditor()) : sheet->Editor();
        if (view->isVisible() && view->isEnabled())
            view->setFocus();
    }
    return sheet;
}

void TwTessivoMain::NewDocument()
{
    // The empty name forces a new untitled tab, even if the active one is empty too.
    OpenDocument("", false);
}

// The hex editor's byte count of a new hex text; refused beyond what the line list can hold.
void TwTessivoMain::NewHexDocument(int size)
{
    // Both limits themselves are allowed. The test comes before NewDocument, so a refused size
    // leaves no extra tab behind.
    if (size < 0 || size > kMaxNewHexSize) {
        ShowMessageBox("Ungültige Größe.",
                       QString("Die Größe muss zwischen 0 und %1 Bytes liegen.").arg(kMaxNewHexSize), mkError,
                       TMessageBoxButtons{bnOk});
        return;
    }
    NewDocument();
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet)
        return;
    sheet->SetHexMode(true);
    acViewHex->setChecked(true);
    UpdateActionStates();
    sheet->HexEditor()->SetDataSize(size);
}

void TwTessivoMain::NewHexDocumentCommand()
{
    int size = 1024;
    // The 1024 bytes set above are the proposal; after a confirmation size holds the user's
    // answer.
    if (AskIntegerBox("Neuer Text im Hex-Format", "Geben Sie die gewünschte Größe der Datei an.", "&Bytes:", size))
        NewHexDocument(size);
}

void TwTessivoMain::OpenFromUrlCommand()
{
    TwHttpDownload dialog(this);
    std::string text;
    if (!dialog.Execute(text))
        return;
    // An empty body: nothing to open, and the user is told why (a garbled or cut answer fails
    // in the download itself).
    if (text.empty()) {
        ShowMessageBox("Es wurde kein Dokument geöffnet.",
                       QString::fromUtf8("Von \"%1\" kam kein Inhalt: Die Antwort des Servers war leer.")
                           .arg(dialog.edUrl->text().trimmed()),
                       mkInformation, TMessageBoxButtons{bnOk});
        return;
    }
    // The tab is made only when there is content for it. NewDocument leaves it active, which is
    // how the next line finds it.
    NewDocument();
    if (TEditorTabSheet* sheet = ActiveEditorSheet())
        sheet->TakeText(std::move(text), dialog.edUrl->text().trimmed());
}

// ---- recent lists ----------------------------------------------------------------------

namespace {

// Here a name differing only in case is another file; symbolic links and ".." do not make two.
std::string CanonicalName(const std::string& fileName)
{
    const QFileInfo info(FileNameToQString(fileName));
    // Qt gives an empty canonical path for a file that does not exist. The absolute path then
    // stands in, so entries whose files are gone can still be told apart.
    const QString canonical = info.canonicalFilePath();
    return QStringToFileName(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

void AddToRecent(std::vector<std::string>& list, const std::string& fileName)
{
    // Old entries for the same file go before the name enters at the front: with A, B, C in the
    // list, adding C gives C, A, B. Paths are resolved only for the comparison; the list keeps the
    // name as it was given.
    const std::string key = CanonicalName(fileName);
    std::erase_if(list, [&](const std::string& entry) { return CanonicalName(entry) == key; });
    list.insert(list.begin(), fileName);
    // The newest name is in front, so the cut drops the oldest.
    if (list.size() > static_cast<size_t>(kMaxRecentFiles))
        list.resize(kMaxRecentFiles);
}

} // namespace

void TwTessivoMain::AddToFileMRU(const std::string& fileName)
{
    AddToRecent(fMRUList, fileName);
}

void TwTessivoMain::AddToProjectMRU(const std::string& fileName)
{
    AddToRecent(fProjectMRUList, fileName);
}

void TwTessivoMain::OpenMRUEntry(int index)
{
    if (index < 0 || index >= static_cast<int>(fMRUList.size()))
        return;
    // This must be a copy: AddToFileMRU erases and inserts in this very vector, and a reference
    // into it would no longer hold the name when OpenDocument runs.
    const std::string fileName = fMRUList[index];
    // A missing file only gives a message; its entry stays in the list.
    if (!IsRegularFile(fileName)) {
        AddMessage(QString::fromUtf8("Datei \"%1\" existiert nicht.").arg(FileNameToQString(fileName)));
        return;
    }
    // The entry moves to the front before the load, so it does so even if opening throws.
    AddToFileMRU(fileName);
    OpenDocument(fileName, false);
}

// ---- saving ----------------------------------------------------------------------------

void TwTessivoMain::SaveActive()
{
    if (TEditorTabSheet* sheet = ActiveEditorSheet())
        sheet->Save();
}

void TwTessivoMain::SaveActiveAs()
{
    if (TEditorTabSheet* sheet = ActiveEditorSheet())
        sheet->SaveAs();
}

void TwTessivoMain::SaveAll()
{
    // Each save has its own RunReportingFailures, so a failure in one tab does not keep the later
    // ones from being saved. Whether a text is modified is not asked here.
    for (int i = 0; i < pcEditor->PageCount(); ++i)
        if (TEditorTabSheet* sheet = EditorSheet(i))
            RunReportingFailures([&] { sheet->Save(); });
}

// ---- closing ---------------------------------------------------------------------------

void TwTessivoMain::ClosePage(TjxTBXTabSheet* page)
{
    // This has to come before FreePage, while the page still exists and can be compared with the
    // search tab.
    if (page == static_cast<QWidget*>(SearchResultSheet))
        ForgetSearchResults();
    pcEditor->FreePage(page);
}

void TwTessivoMain::ResetToUntitled(TEditorTabSheet* sheet)
{
    sheet->SetCaption(QString("Unbenannt %1").arg(++fUntitledCount));
    sheet->Editor()->Lines()->Clear();
    sheet->SetFileName("");
    sheet->HexEditor()->SetDataSize(0);
    // The mark is cleared after both editors are emptied, so a change reported by the clearing
    // does not leave the tab modified.
    sheet->SetModified(false);
    // The cleared text put the caret at 1:1, which the editor reports as a change of everything,
    // not of the caret: the status bar would keep the old position until the next key.
    sheet->UpdateStatus(uspAll);
    ForgetSearchResults();
}

void TwTessivoMain::CloseActive()
{
    // Page 1 of nbMain is the print preview. Closing there only goes back to the documents and
    // touches no tab.
    if (nbMain->currentIndex() == 1) {
        nbMain->setCurrentIndex(0);
        ApplyMainPageLayout();
        return;
    }
    TjxTBXTabSheet* page = pcEditor->ActivePage();
    if (!page)
        return;
    const bool only = pcEditor->PageCount() == 1;
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (sheet) {
        // The last tab, untitled and without text, is already what closing would leave behind.
        if (only && sheet->FileName().empty() && IsEmptyText(sheet))
            return;
        if (sheet->Modified()) {
            const int answer = ShowMessageBox(
                "Der zu schließende Text wurde verändert.",
                "Die Datei wurde verändert. Wollen Sie die Änderungen speichern?\n\nWählen Sie \"Ja\" um die Datei "
                "zu speichern, \"Nein\" um die Änderungen zu verwerfen oder brechen Sie die Aktion ab.",
                mkConfirmation, TMessageBoxButtons{bnYes, bnNo, bnCancel});
            if (answer == mrCancel)
                return;
            // Yes with a Save that returns false keeps the tab open; No falls through, and the
            // edits are dropped.
            if (answer == mrYes && !sheet->Save())
                return;
        }
    }
    // A last editor tab is emptied in place. A last page of another kind is freed, but only after
    // a new untitled tab has been added, so the page control is not left without a page.
    if (only && sheet) {
        ResetToUntitled(sheet);
    } else {
        const int index = pcEditor->ActivePageIndex();
        if (only)
            OpenInEditorTab("", false);
        ClosePage(page);
        // The page that moved into the gap becomes active. After closing index 3 of 4 pages,
        // min(3, 2) picks the new last one.
        pcEditor->SetActivePageIndex(std::min(index, pcEditor->PageCount() - 1));
    }
    UpdateActionStates();
    pcEditor->update();
}

bool TwTessivoMain::CloseAll()
{
    // Unsaved texts are settled before the first tab goes, so a cancel or a failed save closes
    // nothing.
    if (!QuerySaveModified("Alle schließen"))
        return false;
    // The old pages are gathered before the new tab exists, so the loop below cannot close that
    // one. Pointers are kept because indexes shift as pages are added and freed.
    std::vector<TjxTBXTabSheet*> pages;
    for (int i = 0; i < pcEditor->PageCount(); ++i)
        pages.push_back(pcEditor->Pages(i));
    TEditorTabSheet* fresh = OpenInEditorTab("", false);
    // In front, so that no tab before the active one goes: each such removal would move the
    // strip's current tab and lay the strip out. Removed from the back, each goes at its cost.
    fresh->SetPageIndex(0);
    {
        TjxTBXPageUpdate update(pcEditor);
        for (auto page = pages.rbegin(); page != pages.rend(); ++page)
            ClosePage(*page);
    }
    pcEditor->SetActivePage(fresh);
    UpdateActionStates();
    pcEditor->update();
    return true;
}

void TwTessivoMain::PostCloseTab()
{
    // Several requests before the timer fires still close only one tab.
    if (fCloseTabPosted)
        return;
    fCloseTabPosted = true;
    // The close waits for the event loop because the request can come from a mouse press on the
    // strip, whose handler should not have its page deleted under it.
    QTimer::singleShot(0, this, [this] { WMCloseTab(); });
}

void TwTessivoMain::WMCloseTab()
{
    // The flag is cleared first; otherwise PostCloseTab below would return at once and the
    // postponed close would be lost.
    fCloseTabPosted = false;
    // A tab loading in steps has the load on the stack: it stops first, the close comes again.
    if (TEditorTabSheet::CancelSteppedLoad()) {
        PostCloseTab();
        return;
    }
    RunReportingFailures([this] { CloseActive(); });
    pcEditor->update();
}

bool TwTessivoMain::QuerySaveModified(const std::string& caption)
{
    // The project is asked about first; if that is refused, the texts are not looked at.
    if (!QueryCloseProject())
        return false;
    std::vector<TEditorTabSheet*> modified;
    std::vector<QString> names;
    for (int i = 0; i < pcEditor->PageCount(); ++i) {
        TEditorTabSheet* sheet = EditorSheet(i);
        if (sheet && sheet->Modified()) {
            // Both vectors grow in step, so row i of the dialog belongs to modified[i]. Untitled
            // texts are listed by caption, the others by their full file name.
            modified.push_back(sheet);
            names.push_back(sheet->FileName().empty() ? sheet->Caption()
                                                      : FileNameToQString(sheet->FileName()));
        }
    }
    if (modified.empty())
        return true;
    // A single text gets a plain question instead of the list. Yes passes on the result of Save,
    // so a save that did not happen also stops the closing.
    if (modified.size() == 1) {
        const int answer = ShowMessageBox(
            "Datei wurde verändert.",
            modified[0]->Caption() +
                " wurde verändert. Wollen Sie die Änderungen speichern?\n\nWählen Sie \"Ja\" um die Datei zu "
                "speichern, \"Nein\" um die Änderungen zu verwerfen oder brechen Sie die Aktion ab.",
            mkConfirmation, TMessageBoxButtons{bnYes, bnNo, bnCancel});
        if (answer == mrCancel)
            return false;
        if (answer == mrYes)
            return modified[0]->Save();
        return true;
    }
    TwSaveOpenBuffers dialog(this);
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.SetBuffers(names);
    const int result = dialog.Execute();
    if (result == mrNoToAll)
        return true;
    // Any result other than OK, all or none counts as a cancel.
    if (result != mrOk && result != mrYesToAll)
        return false;
    // The first Save that returns false stops the loop and the closing; texts saved before it stay
    // saved. After OK, rows without a tick are skipped, and the true below lets their edits go.
    for (int i = 0; i < static_cast<int>(modified.size()); ++i)
        if ((result == mrYesToAll || dialog.Checked(i)) && !modified[i]->Save())
            return false;
    return true;
}

// ---- tab strip -------------------------------------------------------------------------

void TwTessivoMain::PcEditorChange()
{
    // The check may reload the text, so the status bar is filled after it.
    CheckActiveFileChanged();
    if (TkvTabSheet* sheet = ActiveSheet())
        sheet->UpdateStatus(0);
}

void TwTessivoMain::PcEditorDrawTab(TjxTBXPageControl* control, int tabIndex, const QRect& rect, bool active)
{
    QPainter* canvas = control->Canvas();
    const int pageIndex = control->TabToPageIndex(tabIndex);
    auto* sheet = dynamic_cast<TkvTabSheet*>(control->Pages(pageIndex));
    if (!canvas || !sheet)
        return;
    QRect r = rect;
    if (active)
        r.translate(0, 2);
    const int m = 2;
    // PcEditorMouseDown tests clicks against this stored rectangle, so it includes the 2 pixels by
    // which the active tab is drawn lower.
    sheet->SetTabRect(r);
    const std::vector<QPixmap>* images = control->Images();
    int imageWidth = 16;
    if (images && !images->empty()) {
        imageWidth = (*images)[0].width();
        const int image = sheet->ImageIndex();
        if (image >= 0 && image < static_cast<int>(images->size()) && images == &ilDocTypes)
            TabImage(image);
        if (image >= 0 && image < static_cast<int>(images->size()))
            canvas->drawPixmap(r.left() + m, r.top() + (r.height() - (*images)[image].height()) / 2, (*images)[image]);
        // The third picture goes at the right end, the area where a click closes the tab.
        if (images->size() > 2)
            canvas->drawPixmap(r.right() - imageWidth - m, r.top() + (r.height() - (*images)[2].height()) / 2,
                               (*images)[2]);
    }
    // Room for a picture and its margins is kept on both sides. With 16 pixel pictures and a tab
    // 120 wide, the text starts 20 from the left and gets 120 - 32 - 8 = 80.
    const QRect text(r.left() + imageWidth + 2 * m, r.top(), r.width() - 2 * imageWidth - 4 * m, r.height());
    auto* editor = dynamic_cast<TEditorTabSheet*>(sheet);
    QFont font = canvas->font();
    font.setBold(editor && editor->Modified());
    // Saving and restoring the painter keeps the bold font and the pen from reaching the next tab
    // drawn.
    canvas->save();
    canvas->setFont(font);
    canvas->setPen(control->palette().color(QPalette::ButtonText));
    canvas->drawText(text, Qt::AlignCenter | Qt::TextSingleLine, sheet->ShownCaption());
    canvas->restore();
}

void TwTessivoMain::PcEditorMouseDown(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    if (button != Qt::LeftButton || shift.Contains(ssShift) || shift.Contains(ssCtrl) || shift.Contains(ssAlt) ||
        shift.Contains(ssRight) || shift.Contains(ssMiddle))
        return;
    const std::vector<QPixmap>* images = pcEditor->Images();
    const int imageWidth = images && !images->empty() ? (*images)[0].width() : 16;
    for (int i = 0; i < pcEditor->PageCount(); ++i) {
        auto* sheet = dynamic_cast<TkvTabSheet*>(pcEditor->Pages(i));
        // A tab scrolled out of the strip is not drawn, so its rectangle is where it was last.
        if (!sheet || !pcEditor->TabInView(i))
            continue;
        const QRect r = sheet->TabRect();
        if (x < r.left() || x > r.right() || y < r.top() || y > r.bottom())
            continue;
        // With 16 pixel pictures and a right edge at 200, x from 176 to 196 closes. The request
        // names no tab: the one active when the posted close runs is the one that goes, so the
        // clicked tab must be active by then.
        if (x >= r.right() - imageWidth - 8 && x <= r.right() - 4)
            PostCloseTab();
    }
}

// A copy drop opens the files; a link drop types their names at the caret of an editor tab.
bool TwTessivoMain::PcEditorDragEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // One cast serves all three types, since Qt derives its drag enter and drag move events from
    // QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    bool cut = false;
    const std::vector<std::string> files = FileListOf(drop->mimeData(), cut);
    if (files.empty())
        return false;
    TEditorTabSheet* sheet = ActiveEditorSheet();
    // While dragging, the proposed action counts; at the drop, the one finally set. In hex mode or
    // without an editor tab a link is handled as a copy and opens the files.
    const bool link = sheet && !sheet->HexMode() &&
                      (type == QEvent::Drop ? drop->dropAction() : drop->proposedAction()) == Qt::LinkAction;
    drop->setDropAction(link ? Qt::LinkAction : Qt::CopyAction);
    drop->accept();
    // Enter and move only accept the drag; nothing is opened or typed before the drop.
    if (type != QEvent::Drop)
        return true;
    if (link) {
        std::string names;
        // The line break goes in front of each name except the first, so two files give one break
        // between them and none at the end.
        for (const std::string& f : files)
            names += (names.empty() ? "" : "\r\n") + QStringToAnsi(QFile::decodeName(f.c_str()));
        sheet->Editor()->ReplaceSelectedText(names);
    } else {
        OpenTogether([&] {
            for (const std::string& f : files)
                OpenFile(f, false);
        });
    }
    return true;
}

// ---- changed on disk -------------------------------------------------------------------

namespace {

// The file goes first, as its own paragraph: the same file may be open in two tabs, and the
// question may come up while the user is typing and not looking.
QString AboutFile(const TEditorTabSheet& sheet, const char* text)
{
    return QString::fromUtf8("\"%1\"\n\n%2").arg(FileNameToQString(sheet.FileName()), QString::fromUtf8(text));
}

} // namespace

// The question's own closing activates the window again; that activation must not ask at once,
// or No could never be answered.
void TwTessivoMain::CheckActiveFileChanged()
{
    if (fAskingFileChanged)
        return;
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet || !sheet->FileChangedOnDisk())
        return;
    // The message box runs its own event loop, which can deliver an activation that leads back
    // here while it is still open.
    fAskingFileChanged = true;
    const int answer = ShowMessageBox("Der Text wurde verändert.",
                                      AboutFile(*sheet, "Die Datei wurde verändert. Wollen Sie die Datei aktualisieren?"),
                                      mkConfirmation, TMessageBoxButtons{bnYes, bnNo});
    fAskingFileChanged = false;
    // This covers the activation caused by the box closing. The zero timer then lifts it from the
    // event loop, so a later return to the window checks again.
    fSkipNextActivation = true;
    QTimer::singleShot(0, this, [this] { fSkipNextActivation = false; });
    if (answer == mrYes)
        ReloadActiveFile();
}

void TwTessivoMain::ReloadActiveFile()
{
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet || sheet->FileName().empty())
        return;
    if (sheet->Modified()) {
        // Yes throws the edits away, so Return (or a blank typed on) keeps them.
        auto box = CreateMessageBox("Der zu aktualisierende Text wurde verändert.",
                                    AboutFile(*sheet, "Die Datei wurde verändert. Wenn Sie sie jetzt aktualisieren dann "
                                                      "gehen alle Änderungen verloren.\n\nWollen Sie die Datei jetzt "
                                                      "aktualisieren?"),
                                    mmMessage, mkConfirmation, {bnYes, bnNo}, 0);
        box->SetDefaultButton(bnNo);
        if (KvShowModal(*box) != mrYes)
            return;
    }
    // Loading replaces the text, so the caret is noted before and put back after it.
    const TBufferCoord caret = sheet->Editor()->CaretPosition();
    // A file that is gone loads nothing: the text stays modified so a close still asks.
    if (!sheet->LoadFromFile(sheet->FileName()))
        return;
    AskIfChangedWhileLoading(*this, sheet);
    sheet->SetModified(false);
    sheet->Editor()->SetCaretPosition(caret);
}

bool TwTessivoMain::event(QEvent* event)
{
    // An activation can still arrive while the window is being torn down; fDestroyed keeps the
    // check away from the tabs then.
    if (event->type() == QEvent::WindowActivate && !fSkipNextActivation && !fDestroyed)
        RunReportingFailures([this] { CheckActiveFileChanged(); });
    return QMainWindow::event(event);
}

void TwTessivoMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // OpenInEditorTab sets no focus while the window is hidden, so it is made up for here.
    if (TEditorTabSheet* sheet = ActiveEditorSheet()) {
        QWidget* view = sheet->HexMode() ? static_cast<QWidget*>(sheet->HexEditor()) : sheet->Editor();
        view->setFocus();
    }
}

// ---- action states ---------------------------------------------------------------------

void TwTessivoMain::UpdateActionStates()
{
    // A step of opening names updates them once at its end.
    if (fDestroyed || fBatchOpen)
        return;
    // In the preview only its page actions are set; the document actions keep their state until a
    // call after leaving it. On page 1 of 3, first and previous are off, next and last on.
    if (nbMain->currentIndex() == 1) {
        const int page = PreviewPage(), count = PreviewPageCount();
        acPreviewFirstPage->SetEnabled(page > 1);
        acPreviewPrevPage->SetEnabled(page > 1);
        acPreviewNextPage->SetEnabled(page < count);
        acPreviewLastPage->SetEnabled(page < count);
        return;
    }
    UpdateFileManagerMenu();
    UpdateMultipanelMenu();
    TkvTabSheet* sheet = ActiveSheet();
    const int kind = sheet ? sheet->Kind() : -1;
    const bool hex = ActiveIsHex();
    TEditorTabSheet* editorSheet = ActiveEditorSheet();
    if (kind == tkEditor && editorSheet) {
        TCustomTxEdit* editor = editorSheet->Editor();
        if (hex) {
            // Undo and redo follow the editor that is showing, since the hex editor answers for
            // its own steps.
            acEditUndo->SetEnabled(editorSheet->HexEditor()->CanUndo());
            acEditRedo->SetEnabled(editorSheet->HexEditor()->CanRedo());
            for (TAction* a : {acEditPaste, acEditCut, acEditCopy, acViewWordwrap})
                a->SetEnabled(false);
        } else {
            acEditUndo->SetEnabled(editor->UndoAvailable());
            acEditRedo->SetEnabled(editor->RedoAvailable());
            acEditPaste->SetEnabled(editor->PasteAvailable());
            acViewWordwrap->SetEnabled(true);
            acViewWordwrap->setChecked(editor->WordWrap());
            // What the platform's edit-action update would do: follow the selection.
            acEditCopy->SetEnabled(editor->HasSelection());
            acEditCut->SetEnabled(editor->HasSelection() && !editor->ReadOnly());
        }
        if (frCharmap) {
            const TFont& font = hex ? editorSheet->HexEditor()->Font() : editor->Font();
            // The font comes from the visible editor, but the OEM flag is read from the text
            // editor's font in both modes.
            frCharmap->FollowEditorFont(font.ToQFont(), editor->Font().Charset() == OEM_CHARSET);
        }
        acViewHex->setChecked(hex);
        for (TAction* a : {acFilePrint, acFilePrintPreview})
            a->SetEnabled(!hex);
        cbHighlighters->setEnabled(!hex);
        eiEditGoto->setEnabled(!hex);
        tbEditGoto->setEnabled(!hex);
        acFormatOem->SetEnabled(true);
    } else if (kind == tkFileFinder || kind == tkDBase || kind == tkFileBrowser) {
        // Of these three kinds only the dBase tab can switch to the OEM font.
        acFormatOem->SetEnabled(kind == tkDBase);
        for (TAction* a : {acEditUndo, acEditRedo, acEditPaste, acEditCut, acEditCopy, acFilePrint,
                           acFilePrintPreview, acViewWordwrap})
            a->SetEnabled(false);
        cbHighlighters->setEnabled(false);
        eiEditGoto->setEnabled(false);
        tbEditGoto->setEnabled(false);
    } else if (kind == tkTextDiff) {
        acFilePrint->SetEnabled(false);
        acFilePrintPreview->SetEnabled(false);
        // The focused side's text can be copied; both sides are read-only, so nothing is undone,
        // and wrapping one side would break the rows the two views align. The OEM font and the
        // highlighter apply to both views.
        TCustomTxEdit* side = ActiveTxEdit();
        acEditCopy->SetEnabled(side && side->HasSelection());
        for (TAction* a : {acEditCut, acEditPaste, acEditUndo, acEditRedo, acViewWordwrap})
            a->SetEnabled(false);
        // The tick may remain from an editor tab that wraps its lines, so it is taken off here.
        acViewWordwrap->setChecked(false);
        acFormatOem->SetEnabled(true);
        cbHighlighters->setEnabled(true);
        eiEditGoto->setEnabled(true);
        tbEditGoto->setEnabled(true);
    } else {
        acFormatOem->SetEnabled(false);
    }
    // An editor tab in hex mode has e true and t false: saving stays enabled, while changing case
    // or sorting lines does not.
    const bool e = kind == tkEditor, t = e && !hex;
    for (TAction* a : {acEditSelectAll, acEditReplace, acFileSave, acFileSaveAs, acFileReload, acViewHex,
                       acToolsCompile, acFormatDos, acFormatUnix, acFormatMac, acEditFindExtendedDown,
                       acEditFindExtendedUp})
        a->SetEnabled(e);
    for (TAction* a : {acEditCopyAsHTML, acEditCopyAsRTF, acEditCopyAsHTMLText, acEditCopyAsRTFText,
                       acEditSortLines, acEditInsertGUID, acFormatUppercase, acFormatLowercase,
                       acFormatConvertToAnsi, acFormatConvertToOem, acFormatConvertToHTML,
                       acFormatConvertHTMLToAnsi, acFormatIndent, acFormatUndent, acFileSendAsText,
                       acFileSendAsAttachment, acEditSelectionNormal, acEditSelectionColumn})
        a->SetEnabled(t);
    // An untitled tab has no file to attach.
    acFileSendAsAttachment->SetEnabled(t && editorSheet && !editorSheet->FileName().empty());
    // The bookmark actions are found by name; rfind with position 0 tests only the start, so any
    // suffix after the prefix matches.
    for (TAction* a : fActions)
        if (a->Name().rfind("acGotoBookmark", 0) == 0 || a->Name().rfind("acSetBookmark", 0) == 0)
            a->SetEnabled(t);
    for (TAction* a : {acEditFind, acEditFindBackwards, acEditGoto})
        a->SetEnabled(e || kind == tkTextDiff);
    acEditFindAgain->SetEnabled(e || kind == tkFileFinder || kind == tkTextDiff);
    acEditFindWord->SetEnabled(t || kind == tkTextDiff);
    acEditFindWordBackwards->SetEnabled(t || kind == tkTextDiff);
    acViewSyncManager->SetEnabled(e || kind == tkFileBrowser);
    UpdateMacroActions();
}

void TwTessivoMain::UpdateMacroActions()
{
    if (!ActiveEditorSheet()) {
        for (TAction* a : {acMacroRecord, acMacroPlay, acMacroStop})
            a->SetEnabled(false);
        return;
    }
    const bool hex = ActiveIsHex();
    switch (smRecorder->State()) {
    case mrsStopped:
        acMacroRecord->SetEnabled(!hex);
        // Play needs both a text view and a recording seen earlier.
        acMacroPlay->SetEnabled(!hex && MacroRecorded);
        acMacroStop->SetEnabled(false);
        break;
    case mrsRecording:
        acMacroRecord->SetEnabled(false);
        acMacroPlay->SetEnabled(false);
        acMacroStop->SetEnabled(!hex);
        // Noted while the recorder is running, so that the stopped case can offer Play afterwards.
        // That takes at least one call of this method during the recording.
        MacroRecorded = true;
        break;
    // Any other recorder state leaves the three actions as they were.
    default:
        break;
    }
}

void TwTessivoMain::HexEditCommand(int which)
{
    TMPHexEditor* hex = ActiveHexEditor();
    if (!hex)
        return;
    if (which == ecmSelectAll)
        hex->SelectAll();
    else if (which == ecmUndo)
        hex->Undo();
    else if (which == ecmRedo)
        hex->Redo();
    // Undo and redo change what CanUndo and CanRedo answer, so the actions are set again. An
    // unlisted command number changes nothing in the editor but still gets here.
    UpdateActionStates();
}
