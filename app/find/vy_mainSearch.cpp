// The main window's search front end: find and replace through the dialogs and the find bar,
// repeated and word searches, the extended search's result list, the hex view's byte search,
// and going to a line.
#include "app/window/vy_main.h"
#include "app/find/vy_ffind.h"
#include "app/find/vy_search.h"
#include "app/options/vy_settings.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include "components/MPHexEditor.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_msgbx.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QIntValidator>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

namespace {

// Runs the main window's searches over one shared state: LastSearchText, LastReplaceText and
// SearchOptions. Dialogs and find bar write their options into dFind or dReplace, ExecuteFind or
// EditReplace turns them into SearchOptions, and FindNext repeats the search from that state.
// Texts are kept in ANSI and converted only when handed to an editor or hex view with OEM content.
// In extended mode ExecuteFind also fills the find bar's result list, whose rows ShowSearchResult
// leads back to the sheet they came from. ConnectSearchCommands has to run first, because it
// creates the dialogs and the bar.
struct TOptionPair {
    TKvFindReplaceOption dialog;
    TTxSearchReplaceOption search;
};
// Read in both directions, by ToSearchOptions and ToDialogOptions. An option without a row here is
// dropped on conversion: sroReplace has none, so a set built from dialog options starts without it
// and EditReplace has to add it.
constexpr TOptionPair kOptionMap[] = {
    {froMatchCase, sroMatchCase},       {froWholeWord, sroWholeWord}, {froBackwards, sroBackwards},
    {froEntireScope, sroEntireScope},   {froSelectedOnly, sroSelectedOnly}, {froPrompt, sroPrompt},
    {froReplaceAll, sroReplaceAll},
};

TTxSearchReplaceOptions ToSearchOptions(TKvFindReplaceOptions options)
{
    TTxSearchReplaceOptions result;
    for (const TOptionPair& p : kOptionMap)
        if (options.Contains(p.dialog))
            result.Include(p.search);
    return result;
}

// The dialog options of only those search options that are given.
TKvFindReplaceOptions ToDialogOptions(TTxSearchReplaceOptions options, std::initializer_list<TTxSearchReplaceOption> only)
{
    TKvFindReplaceOptions result;
    // An option passes only if it is both set and listed in only. With match case and backwards
    // set, and match case and entire scope listed, the result is froMatchCase alone.
    for (const TOptionPair& p : kOptionMap)
        if (options.Contains(p.search) && std::find(only.begin(), only.end(), p.search) != only.end())
            result.Include(p.dialog);
    return result;
}

void SetIncluded(TTxSearchReplaceOptions& options, TTxSearchReplaceOption o, bool on)
{
    if (on)
        options.Include(o);
    else
        options.Exclude(o);
}

} // namespace

void TwTessivoMain::ConnectSearchCommands()
{
    // The dialogs come before the callbacks below, which use dFind for options even when the
    // dialog is never opened.
    dFind = new TKvFindDialog(this);
    dReplace = new TKvReplaceDialog(this);
    // The find bar fills the page's toolbar, so that the page has no empty row above it.
    frSearch = new TfrSearch(tsMessagesSearch, tbSearch);
    SetPageContent(tsMessagesSearch, frSearch);
    frSearch->tbFindBar->addActions({acEditFindExtendedDown, acEditFindExtendedUp, acEditFindExtendedClear});
    frSearch->OnFindTextEnter = [this] {
        RunReportingFailures([this] {
            LastSearchText = frSearch->FindText();
            // Starts from the dialog's present options and overwrites just the two the bar has
            // boxes for, so scope and direction stay as the dialog last had them.
            TKvFindReplaceOptions o = dFind->Options();
            for (auto [box, option] : {std::pair{frSearch->cbFindTextMatchCase, froMatchCase},
                                       std::pair{frSearch->cbFindTextWholeWord, froWholeWord}})
                box->isChecked() ? o.Include(option) : o.Exclude(option);
            dFind->SetOptions(o);
            // An empty text still updates LastSearchText and the options, but starts no search.
            if (!LastSearchText.empty() && ActiveEditorOrDiffSheet())
                ExecuteFind();
        });
    };
    // Forgetting the last text makes FindBarSearch see its text as new. It then takes the path
    // that reads the check boxes again, instead of repeating the search with the old options.
    frSearch->OnOptionChange = [this] { LastSearchText.clear(); };
    frSearch->OnResultDblClick = [this](int row) { RunReportingFailures([this, row] { ShowSearchResult(row); }); };

    acEditFind->SetOnExecute([this] { EditFind(); });
    acEditReplace->SetOnExecute([this] { EditReplace(); });
    acEditFindAgain->SetOnExecute([this] {
        // On a finder tab the repeat command searches the preview of the found file; on other tabs
        // it goes through FindNext.
        if (auto* finder = dynamic_cast<TFindFileTabSheet*>(ActiveSheet()))
            finder->Frame()->FindNextInPreview();
        else
            FindNext(false);
    });
    acEditFindBackwards->SetOnExecute([this] { FindNext(true); });
    acEditFindWord->SetOnExecute([this] { FindWord(false); });
    acEditFindWordBackwards->SetOnExecute([this] { FindWord(true); });
    acEditFindExtendedDown->SetOnExecute([this] { FindBarSearch(false); });
    acEditFindExtendedUp->SetOnExecute([this] { FindBarSearch(true); });
    acEditFindExtendedClear->SetOnExecute([this] { FindBarClear(); });
    acEditFindExtendedClear->SetEnabled(true);
    acEditGoto->SetOnExecute([this] { GotoLineCommand(); });
    // With this validator QLineEdit emits returnPressed only for a number from 1 up. GotoButton is
    // not guarded by it and handles an empty field itself.
    eiEditGoto->setValidator(new QIntValidator(1, INT_MAX, eiEditGoto));
    connect(eiEditGoto, &QLineEdit::returnPressed, this, [this] { RunReportingFailures([this] { GotoEditAccepted(); }); });
    connect(tbEditGoto, &QToolButton::clicked, this, [this] { RunReportingFailures([this] { GotoButton(); }); });
}

// ---- state -------------------------------------------------------------------------------

void TwTessivoMain::SetExtendedSearch(bool value)
{
    fExtendedSearch = value;
    const int index = pcMessages->indexOf(tsMessagesSearch);
    // If the search page is in front, the output page is brought forward before the search page is
    // hidden, so the choice of the next page is not left to the tab widget.
    if (!value && pcMessages->currentIndex() == index)
        pcMessages->setCurrentWidget(tsMessagesOutput);
    pcMessages->setTabVisible(index, value);
}

// False as well when the active sheet is no TkvEditorSheet, so its texts are then used as ANSI.
bool TwTessivoMain::ActiveIsOem() const
{
    auto* sheet = dynamic_cast<TkvEditorSheet*>(ActiveEditorOrDiffSheet());
    return sheet && sheet->Oem();
}

// Every text on its way from LastSearchText or LastReplaceText into a search passes through here.
// The stored text stays ANSI, so the same search can be repeated in a sheet with the other
// character set.
std::string TwTessivoMain::SearchTextFor(const std::string& ansi) const
{
    return ActiveIsOem() ? AnsiToOem(ansi) : ansi;
}

void TwTessivoMain::ShowNotFound(bool replaced)
{
    // Shows the stored ANSI text, not the converted one that was searched for.
    QString text = QStringLiteral("Der Suchbegriff '") + AnsiToQString(LastSearchText) +
                   QStringLiteral("' wurde nicht gefunden.");
    if (replaced)
        text += QStringLiteral(" Es wurde daher kein Text ersetzt.");
    ShowMessageBox(QStringLiteral("Suche erfolglos."), text, mkInformation, {bnOk});
}

void TwTessivoMain::AddToFindHistories()
{
    if (LastSearchText.empty())
        return;
    // The dialog and the bar keep separate histories. Both get the text, wherever the search was
    // started, and the bar's box is then refilled from its own.
    AddToSearchHistory(dFind->FindHistory(), LastSearchText);
    AddToSearchHistory(fFindBarHistory, LastSearchText);
    frSearch->SetHistory(fFindBarHistory);
}

// ---- find --------------------------------------------------------------------------------

void TwTessivoMain::EditFind()
{
    if (!ActiveEditorOrDiffSheet())
        return;
    dFind->SetFindText(LastSearchText);
    if (ActiveIsHex()) {
        // Whole word and backwards are not offered for bytes. The three options passed on in the
        // next line are the same ones ExecuteFind reads back for a hex view.
        dFind->SetDisabledOptions({froWholeWord, froBackwards});
        dFind->SetOptions(ToDialogOptions(SearchOptions, {sroMatchCase, sroSelectedOnly, sroEntireScope}));
    } else {
        TCustomTxEdit* edit = ActiveTxEdit();
        // Search in selection can be chosen only while there is one. It is also left out of the
        // preset options below, so it has to be ticked anew for each search.
        dFind->SetDisabledOptions(edit && edit->HasSelection() ? TKvFindReplaceOptions{}
                                                               : TKvFindReplaceOptions{froSelectedOnly});
        dFind->SetOptions(ToDialogOptions(
            SearchOptions, {sroBackwards, sroMatchCase, sroWholeWord, sroEntireScope, sroPrompt}));
    }
    // In extended mode the find bar takes the dialog's place: the options set above stay in dFind,
    // and the search starts when the bar reports its text.
    if (fExtendedSearch) {
        ShowMultipanelPage(tsMessagesSearch);
        frSearch->cbFindText->setFocus();
        frSearch->cbFindText->lineEdit()->selectAll();
        return;
    }
    if (dFind->Execute() && !dFind->FindText().empty()) {
        LastSearchText = dFind->FindText();
        ExecuteFind();
    }
}

// The range runs from first to last, both inclusive. A miss is reported and leaves the hex
// selection as it was.
void TwTessivoMain::FindInHex(TEditorTabSheet& sheet, int first, int last)
{
    const THexRange found =
        sheet.FindInHex(SearchTextFor(LastSearchText), !SearchOptions.Contains(sroMatchCase), first, last);
    if (found.offset < 0) {
        ShowNotFound(false);
        return;
    }
    sheet.HexEditor()->SetSelStart(found.offset);
    // The selection end is the last selected byte, hence the minus one: a hit at offset 10 with
    // length 4 selects 10 to 13.
    sheet.HexEditor()->SetSelEnd(found.offset + found.length - 1);
}

void TwTessivoMain::ExecuteFind()
{
    const TKvFindReplaceOptions dialog = dFind->Options();
    if (ActiveIsHex()) {
        TEditorTabSheet& sheet = *ActiveEditorSheet();
        TMPHexEditor* hex = sheet.HexEditor();
        // Only these three options are taken over. Whole word, backwards and prompt keep their
        // values for the next text search.
        for (auto o : {sroMatchCase, sroSelectedOnly, sroEntireScope})
            SetIncluded(SearchOptions, o, ToSearchOptions(dialog).Contains(o));
        // The selection may have been made from the end towards the start, so its bounds are
        // sorted: start 40 and end 32 give 32 to 40.
        const int a = std::min(hex->SelStart(), hex->SelEnd()), b = std::max(hex->SelStart(), hex->SelEnd());
        // The selection wins over the entire scope. Without either, the search runs from the lower
        // selection bound to the last byte, with a negative bound raised to 0.
        if (SearchOptions.Contains(sroSelectedOnly))
            FindInHex(sheet, std::max(a, 0), b);
        else
            FindInHex(sheet, SearchOptions.Contains(sroEntireScope) ? 0 : std::max(a, 0), hex->DataSize() - 1);
        AddToFindHistories();
        return;
    }
    TCustomTxEdit* edit = ActiveTxEdit();
    if (!edit)
        return;
    // Replaces the whole set, which also removes an sroReplace left by EditReplace. Replace all
    // has a row in the table and is taken out separately, so that a find can't change text.
    SearchOptions = ToSearchOptions(dialog);
    SearchOptions.Exclude(sroReplaceAll);
    // The engine must know the character set before ListSearchHits and SearchAndReplace run. An
    // engine of another class is left alone.
    if (auto* engine = dynamic_cast<TTxEditSearch*>(edit->SearchEngine()))
        engine->SetOem(ActiveIsOem());
    const std::string text = SearchTextFor(LastSearchText);
    // Listed before the search moves caret and selection: in a selection the list takes its
    // hits, and the search makes the hit it finds the selection.
    TSearchResults rows;
    if (fExtendedSearch)
        rows = ListSearchHits(*edit, text, SearchOptions);
    // The result is a count, and 0 means no hit. The rows are put into the list only after a hit,
    // so a failed search leaves the earlier list standing.
    if (edit->SearchAndReplace(text, std::string(), SearchOptions) == 0) {
        ShowNotFound(false);
    } else if (fExtendedSearch) {
        frSearch->Model()->SetResults(std::move(rows), ActiveIsOem());
        SearchResultSheet = ActiveSheet();
        // Records that the list had a sheet at all. ShowSearchResult needs this to tell a list
        // without a sheet from one whose sheet has gone.
        fResultsHaveSheet = SearchResultSheet != nullptr;
    }
    AddToFindHistories();
}

void TwTessivoMain::FindNext(bool backwards)
{
    if (!ActiveEditorOrDiffSheet())
        return;
    // With nothing to repeat, the command becomes an ordinary find. FindWord ends up here too when
    // there is no word at the caret.
    if (LastSearchText.empty()) {
        EditFind();
        return;
    }
    if (ActiveIsHex()) {
        TEditorTabSheet& sheet = *ActiveEditorSheet();
        const TMPHexEditor* hex = sheet.HexEditor();
        // Starts one byte behind the selection, which is the previous hit: after a hit at 10 to 13
        // the search goes on at 14.
        FindInHex(sheet, std::max(hex->SelStart(), hex->SelEnd()) + 1, hex->DataSize() - 1);
        return;
    }
    TCustomTxEdit* edit = ActiveTxEdit();
    if (!edit)
        return;
    // Selection and entire scope are dropped for good, not just for this call. The previous hit is
    // now the selection, so the first would confine the search to it, and the second would not
    // continue from the caret.
    SearchOptions.Exclude(sroSelectedOnly);
    SearchOptions.Exclude(sroEntireScope);
    SetIncluded(SearchOptions, sroBackwards, backwards);
    // The replace flags are removed from a copy, so SearchOptions still holds what the replace
    // dialog set.
    TTxSearchReplaceOptions options = SearchOptions;
    // A repeated search only finds, also after a replace.
    options.Exclude(sroReplace);
    options.Exclude(sroReplaceAll);
    if (auto* engine = dynamic_cast<TTxEditSearch*>(edit->SearchEngine()))
        engine->SetOem(ActiveIsOem());
    if (edit->SearchAndReplace(SearchTextFor(LastSearchText), std::string(), options) == 0)
        ShowNotFound(false);
}

void TwTessivoMain::FindTextWithOptions(const std::string& text, int options)
{
    LastSearchText = text;
    LastReplaceText.clear();
    // The bits are those of the search options, not the dialog's. FindNext then clears selection
    // and entire scope and sets the direction to forwards, so these bits have no effect here.
    SearchOptions = TTxSearchReplaceOptions::FromBits(static_cast<uint64_t>(options));
    FindNext(false);
}

void TwTessivoMain::FindWord(bool backwards)
{
    TCustomTxEdit* edit = ActiveTxEdit();
    if (!edit)
        return;
    const std::string word = edit->WordAtCaret();
    // The word comes from the buffer in the sheet's character set. It is stored as ANSI, because
    // SearchTextFor would otherwise convert OEM text a second time.
    LastSearchText = ActiveIsOem() ? OemToAnsi(word) : word;
    FindNext(backwards);
}

// ---- replace -----------------------------------------------------------------------------

void TwTessivoMain::EditReplace()
{
    TCustomTxEdit* edit = ActiveTxEdit();
    // The hex view has no text replace: the hidden text must not change under it.
    if (!edit || ActiveIsHex() || !ActiveEditorSheet())
        return;
    dReplace->SetFindText(LastSearchText);
    dReplace->SetReplaceText(LastReplaceText);
    TKvFindReplaceOptions options = ToDialogOptions(
        SearchOptions, {sroBackwards, sroMatchCase, sroWholeWord, sroEntireScope, sroSelectedOnly, sroPrompt});
    // This option has no row in kOptionMap, so it reaches the dialog but is gone from the search
    // options made afterwards.
    options.Include(froMacros);
    if (edit->HasSelection()) {
        dReplace->SetDisabledOptions({});
        // An existing selection presets the replace to it, whatever the last search used. Without
        // one the option is both disabled and cleared, so an old setting can't slip through.
        options.Include(froSelectedOnly);
    } else {
        dReplace->SetDisabledOptions({froSelectedOnly});
        options.Exclude(froSelectedOnly);
    }
    dReplace->SetOptions(options);
    if (!dReplace->Execute() || dReplace->FindText().empty())
        return;
    LastSearchText = dReplace->FindText();
    LastReplaceText = dReplace->ReplaceText();
    SearchOptions = ToSearchOptions(dReplace->Options());
    SearchOptions.Include(sroReplace);
    if (auto* engine = dynamic_cast<TTxEditSearch*>(edit->SearchEngine()))
        engine->SetOem(ActiveIsOem());
    // Both texts are converted, or an OEM document would receive ANSI bytes as its replacement.
    if (edit->SearchAndReplace(SearchTextFor(LastSearchText), SearchTextFor(LastReplaceText), SearchOptions) == 0)
        ShowNotFound(true);
}

// ---- the find bar and the result list ----------------------------------------------------

void TwTessivoMain::FindBarSearch(bool backwards)
{
    if (!ActiveEditorSheet())
        return;
    const std::string text = frSearch->FindText();
    if (text.empty())
        return;
    // The same text continues from the last hit with the options in force. A new text, or a
    // changed check box, which empties LastSearchText, goes through ExecuteFind and builds a new
    // result list in extended mode.
    if (text == LastSearchText) {
        FindNext(backwards);
        return;
    }
    TKvFindReplaceOptions o = dFind->Options();
    backwards ? o.Include(froBackwards) : o.Exclude(froBackwards);
    frSearch->cbFindTextMatchCase->isChecked() ? o.Include(froMatchCase) : o.Exclude(froMatchCase);
    frSearch->cbFindTextWholeWord->isChecked() ? o.Include(froWholeWord) : o.Exclude(froWholeWord);
    // ExecuteFind reads its options from dFind, so the bar's state has to be stored there first.
    dFind->SetOptions(o);
    LastSearchText = text;
    ExecuteFind();
}

void TwTessivoMain::FindBarClear()
{
    frSearch->Model()->Clear();
    frSearch->SetFindText(std::string());
}

void TwTessivoMain::ForgetSearchResults()
{
    SearchResultSheet = nullptr;
    // The find bar may not exist yet, as ConnectSearchCommands creates it.
    if (frSearch)
        frSearch->Model()->Clear();
}

void TwTessivoMain::ShowSearchResult(int row)
{
    const TSearchResults& results = frSearch->Model()->Results();
    if (row < 0 || row >= static_cast<int>(results.Size()))
        return;
    const TTxSearchMatch r = results.Hit(static_cast<std::size_t>(row));
    if (fResultsHaveSheet) {
        // The tab the hits belong to is gone: they say nothing about any other.
        if (!SearchResultSheet)
            return;
        pcEditor->SetActivePage(SearchResultSheet);
    }
    // A list made without a sheet falls through to the active editor. Caret and selection are set
    // together, from the positions stored at search time.
    if (TCustomTxEdit* edit = ActiveTxEdit()) {
        edit->SetCaretAndSelection(r.Caret, r.Start, r.End);
        edit->setFocus();
    }
}

// ---- go to line --------------------------------------------------------------------------

void TwTessivoMain::GotoLine(int line)
{
    TCustomTxEdit* edit = ActiveTxEdit();
    if (!edit || ActiveIsHex())
        return;
    // The inner max keeps the upper bound at 1 for a buffer without lines, since std::clamp needs
    // a range that isn't reversed. In a document of 120 lines, 500 becomes 120 and 0 becomes 1.
    line = std::clamp(line, 1, std::max(edit->Lines()->Count(), 1));
    edit->SetCaretAndSelection(BufferCoord(1, line), BufferCoord(1, line), BufferCoord(1, line));
    edit->EnsureCaretVisibleEx(true);
}

void TwTessivoMain::GotoLineCommand()
{
    TCustomTxEdit* edit = ActiveTxEdit();
    if (!edit || ActiveIsHex())
        return;
    int line = edit->CaretLine();
    // The box starts with the caret's line and writes the answer back into line. GotoLine limits
    // it, so no range check is needed here.
    if (AskIntegerBox(QStringLiteral("Gehe zu..."), QStringLiteral("Geben Sie die gewünschte Zeilennummer ein."),
                      QStringLiteral("Zeile"), line))
        GotoLine(line);
}

void TwTessivoMain::GotoEditAccepted()
{
    TCustomTxEdit* edit = ActiveTxEdit();
    bool ok = false;
    int line = eiEditGoto->text().toInt(&ok);
    if (!edit || !ok || line < 1)
        return;
    const int count = std::max(edit->Lines()->Count(), 1);
    if (line > count) {
        // Limited here as well as in GotoLine so that the field shows the line really reached: 500
        // typed in a document of 120 lines turns into 120.
        line = count;
        eiEditGoto->setText(QString::number(count));
    }
    GotoLine(line);
}

void TwTessivoMain::GotoButton()
{
    bool ok = false;
    const int line = eiEditGoto->text().toInt(&ok);
    GotoLine(ok && line > 0 ? line : 1);
}

// ---- keys of a focused text input --------------------------------------------------------

bool TwTessivoMain::KeyBelongsToTextInput(TShortCut key) const
{
    // Only these editing keys are ever left to the focused input; for any other key the answer is
    // false, whatever has the focus.
    static const TShortCut editKeys[] = {scCtrl | 'C', scCtrl | 'X', scCtrl | 'V', scCtrl | 'A', scAlt | VK_BACK};
    if (std::find(std::begin(editKeys), std::end(editKeys), key) == std::end(editKeys))
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // The active document's editor takes the commands; any other editor (a script, a preview)
    // keeps its keys.
    if (auto* edit = dynamic_cast<TCustomTxEdit*>(focus))
        return edit != ActiveTxEdit();
    // A combo box that can't be edited has no text for these keys to work on, so they stay with
    // the document's commands.
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->isEditable();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
           qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
}
