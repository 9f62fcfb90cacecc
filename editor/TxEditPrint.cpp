// Page layout, word wrapping and printing of the print component.
#include "editor/TxEditPrint.h"
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditMiscProcs.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/Canvas.h"
#include "platform/CodePage.h"
#include "platform/Printers.h"
#include "platform/ScopeGuard.h"
#include <QString>
#include <algorithm>

namespace {

// Lays tab-expanded text out into pages and draws those pages on a canvas. PrepareLayout measures
// fonts and margins, then has ComputePages fill breaks_ (wrap offsets per line) and pages_ (first
// line and row per page). PrintPage reads both back and passes its rows through PrintLineRows to
// WritePiece, so layout must come before drawing and canvas_ must point at a live canvas. ranges_
// keeps the highlighter state after each line, so a page can be drawn without scanning from the
// top. PrintPages runs all this as a printer job with copies and abort.
bool IsPrimaryBreak(char c) { return c == '\t' || c == ' ' || c == ',' || c == '-'; }
bool IsSecondaryBreak(char c) { return c == ')' || c == '.' || c == ';'; }

// The last index in [from, to) whose character passes the test; -1 for none.
template <typename Pred>
int LastIndexOf(const std::string& text, int from, int to, Pred pred)
{
    // The upper bound is exclusive, and walking down from it makes the first hit the last match.
    for (int i = to - 1; i >= from; --i)
        if (pred(text[static_cast<size_t>(i)]))
            return i;
    return -1;
}

} // namespace

TTxEditPrint::TTxEditPrint(QObject* owner) : QObject(owner) {}

TTxEditPrint::~TTxEditPrint() = default;

// highlighter_ is a QPointer and turns null when the object is destroyed; it guards the typed raw
// pointer, which would otherwise dangle. Callers must go through here and expect nullptr.
TTxCustomHighlighter* TTxEditPrint::Highlighter() const { return highlighter_ ? highlighterRaw_ : nullptr; }

void TTxEditPrint::SetHighlighter(TTxCustomHighlighter* v)
{
    highlighter_ = v;
    highlighterRaw_ = v;
    InvalidateRanges();
}

void TTxEditPrint::InvalidateRanges()
{
    // Ranges depend on the lines and the highlighter only, so font, printer or selection changes
    // clear just pagesReady_ and spare the rescan.
    rangesReady_ = false;
    pagesReady_ = false;
}

void TTxEditPrint::SetLines(const TStrings& v)
{
    // Uses the tab width set at this moment; a later SetTabWidth does not expand the stored lines
    // again.
    const TTxTabExpanderPlain expand = SelectTabExpanderPlain(tabWidth_);
    lines_.BeginUpdate();
    lines_.Clear();
    for (int i = 0; i < v.Count(); ++i) {
        std::string s = expand(v.Get(i), tabWidth_);
        std::replace(s.begin(), s.end(), '\t', ' ');
        lines_.Add(s);
    }
    lines_.EndUpdate();
    InvalidateRanges();
}

void TTxEditPrint::SetFont(const TFont& v)
{
    font_.Assign(v);
    // The cached fonts derive from font_, so every slot must be rebuilt on its next use.
    styledFontsReady_.fill(false);
    pagesReady_ = false;
}

TPrinter* TTxEditPrint::Printer() const { return printer_ ? printer_ : &::Printer(); }

void TTxEditPrint::SetPrinter(TPrinter* printer)
{
    printer_ = printer;
    printerInfo_.SetPrinter(printer);
    pagesReady_ = false;
}

void TTxEditPrint::TakeSettingsFromEditor(const TCustomTxEdit& editor)
{
    SetHighlighter(editor.Highlighter());
    SetFont(editor.Font());
    // The tab width must be set before SetLines, which expands with it, and before toColumn, which
    // converts the selection with it. Otherwise the columns would not match the stored lines.
    SetTabWidth(editor.TabWidth());
    SetLines(*editor.Lines());
    // The printed lines have their tabs expanded: the selection's ends become columns of them.
    auto toColumn = [&](TBufferCoord p) {
        return TBufferCoord{CharIndexToColumn(p.CharPos, tabWidth_, editor.LineText(p.LineNo)), p.LineNo};
    };
    SetSelection(editor.HasSelection(), toColumn(editor.SelectionStart()), toColumn(editor.SelectionEnd()),
                 editor.SelectionMode());
}

void TTxEditPrint::SetSelection(bool present, TBufferCoord begin, TBufferCoord end, TTxSelectionMode mode)
{
    selAvail_ = present;
    // Ordering the ends lets the line tests assume begin is not after end. In column mode the two
    // CharPos values may still run backwards, which LineTextOf evens out.
    blockBegin_ = std::min(begin, end);
    blockEnd_ = std::max(begin, end);
    selMode_ = mode;
    pagesReady_ = false;
}

const QFont& TTxEditPrint::StyledFont(TFontStyles style)
{
    // The low four style bits index the 16 cache slots, one for each combination of styles. A slot
    // is filled on first use from font_ and the current printer resolution, so a change of either
    // must reset the ready flags.
    const size_t i = static_cast<size_t>(style.ToBits() & 15u);
    if (!styledFontsReady_[i]) {
        styledFonts_[i] = FontAtResolution(font_, fontPixelsPerInch_, style);
        styledFontsReady_[i] = true;
    }
    return styledFonts_[i];
}

// Runs the highlighter once over all lines, even when only a selection prints, because a line's
// starting state depends on everything above it. Entry i is the state after line i, so line i + 1
// starts from it. Without a highlighter the entries stay 0.
void TTxEditPrint::ScanRanges()
{
    TTxCustomHighlighter* h = Highlighter();
    ranges_.assign(static_cast<size_t>(lines_.Count()), 0);
    if (h && lines_.Count() > 0) {
        TTxTokenWalk walk(*h);
        h->ClearRange();
        for (int i = 0; i < lines_.Count(); ++i) {
            const std::string line = lines_.Get(i);
            walk.BeginLine(line, i);
            walk.ScanToLineEnd();
            ranges_[static_cast<size_t>(i)] = walk.RangeState();
        }
    }
    rangesReady_ = true;
}

bool TTxEditPrint::Considered(int line) const
{
    // line counts from 0 while the block's lines count from 1, hence the + 1. Both end lines
    // belong to the selection.
    return !selectedOnly_ || (line + 1 >= blockBegin_.LineNo && line + 1 <= blockEnd_.LineNo);
}

std::string TTxEditPrint::LineTextOf(int line) const
{
    std::string text = lines_.Get(line);
    // Whole lines are returned here because Considered already leaves out the lines outside the
    // block.
    if (!selectedOnly_ || selMode_ == smLine)
        return text;
    const int i = line + 1;
    int start = 1;
    int length = static_cast<int>(text.size());
    if (selMode_ == smColumn) {
        // The block's columns, whichever way it was drawn.
        start = std::min(blockBegin_.CharPos, blockEnd_.CharPos);
        length = std::abs(blockEnd_.CharPos - blockBegin_.CharPos);
    } else {
        // The end column is exclusive: a block from column 3 to 7 on one line gives start 3 and
        // length 4, columns 3 to 6. On a first line that is not also the last, length stays the
        // full size and substr cuts it at the end of the text.
        if (i == blockBegin_.LineNo)
            start = blockBegin_.CharPos;
        if (i == blockEnd_.LineNo)
            length = blockEnd_.CharPos - start;
    }
    const size_t from = static_cast<size_t>(std::max(start, 1) - 1);
    // A line shorter than the block's first column gives an empty string; without this test substr
    // would throw for an offset past the end.
    if (from >= text.size() || length <= 0)
        return std::string();
    return text.substr(from, static_cast<size_t>(length));
}

// Traced for "alpha beta gamma" with maxChars 8: the first window is 0 to 7 and its last blank is
// at 5, so row 1 starts at 6; the next window is 6 to 13 with a blank at 10, so row 2 starts at
// 11; the 5 characters left fit, giving {6, 11}. Each start lies beyond the one before, so the
// loop ends.
std::vector<int> TTxEditPrint::WrapBreaks(const std::string& text, int maxChars)
{
    std::vector<int> breaks;
    const int length = static_cast<int>(text.size());
    // A width below 1 could never move start forward, so it gives no breaks at all.
    if (maxChars < 1)
        return breaks;
    int start = 0;
    while (length - start > maxChars) {
        const int end = start + maxChars;
        int at = LastIndexOf(text, start, end, IsPrimaryBreak);
        if (at < 0)
            at = LastIndexOf(text, start, end, IsSecondaryBreak);
        // The break character stays at the end of its row; without one the row is cut hard.
        start = at >= 0 ? at + 1 : end;
        breaks.push_back(start);
    }
    return breaks;
}

void TTxEditPrint::PrepareLayout(TCanvas& canvas)
{
    // PrintPage draws on this canvas later, so it must stay alive until canvas_ is replaced or
    // cleared.
    canvas_ = &canvas;
    printerInfo_.ReadPrinterMetrics();
    // Paper is white whatever the screen's theme: system colours print as on a light desktop.
    fontColor_ = OnLightDesktop(font_.Color());
    // Fonts are sized for the printer whatever canvas measures them, so that a screen canvas
    // gives printer pixels.
    fontPixelsPerInch_ = printerInfo_.YPixPrInch();
    // The resolution may have changed with the printer, so fonts cached for the old one are
    // dropped before anything is measured.
    styledFontsReady_.fill(false);
    header_.SetPixelsPerInch(fontPixelsPerInch_);
    footer_.SetPixelsPerInch(fontPixelsPerInch_);

    const int saved = canvas.SaveState();
    // The cell size is measured with all four styles on, so that the grid is laid out for the
    // styled font and not just the plain one.
    canvas.SetFont(StyledFont({fsBold, fsItalic, fsUnderline, fsStrikeOut}));
    const TTextMetric tm = canvas.TextMetrics();
    charWidth_ = tm.AveCharWidth;
    lineHeight_ = tm.Height + tm.ExternalLeading;
    canvas.RestoreState(saved);
    canvas.SetFont(StyledFont(font_.Style()));

    // The text edges used below come from this call, so it has to precede the width calculation.
    // The last argument carries the line count and offset for the line numbers.
    margins_.ComputePage(canvas, 1, printerInfo_, lineNumbers_, lineNumbersInMargin_,
                         lines_.Count() + lineOffset_ - 1);
    const int width = margins_.TextRight() - margins_.TextLeft();
    const int widthOfW = canvas.TextWidth(QStringLiteral("W"));
    // With a width of 4801 and a W of 60 this gives 4800 / 60 = 80 characters and a textWidth_ of
    // 4800. If charWidth_ is 64, the correction below lowers the row to 4800 / 64 = 75 characters.
    // A zero W width gives 0 and ends in the exception.
    maxChars_ = widthOfW > 0 && width > 0 ? (width - 1) / widthOfW : 0;
    textWidth_ = maxChars_ * widthOfW;
    // Every character advances by the character width: rows must fit in those cells too.
    if (charWidth_ > widthOfW && charWidth_ > 0)
        maxChars_ = textWidth_ / charWidth_;
    // Later code relies on this check: WritePiece divides by charWidth_, and ComputePages needs at
    // least one row to fit on a page.
    if (maxChars_ < 1 || charWidth_ < 1 || lineHeight_ > margins_.TextBottom() - margins_.TextTop())
        throw ETxEditPrintError("Die Seitenränder lassen keinen Platz für den Text: "
                                "bitte kleinere Ränder einstellen.");

    ComputePages();
    // Header and footer take the page count as a macro value, so they can be prepared only after
    // the pages are computed.
    header_.Prepare(canvas, PageCount(), &margins_, title_);
    footer_.Prepare(canvas, PageCount(), &margins_, title_);
    canHighlight_ = highlight_ && Highlighter() && lines_.Count() > 0;
    pagesReady_ = true;
}

void TTxEditPrint::ComputePages()
{
    // The size test catches ranges that no longer match the number of lines; PrintLineRows indexes
    // ranges_ by line.
    if (!rangesReady_ || ranges_.size() != static_cast<size_t>(lines_.Count()))
        ScanRanges();
    pages_.clear();
    pages_.push_back(TPageStart{0, 0});
    // Every line gets an entry, empty when it is not wrapped, because RowCount reads breaks_ for
    // each line and adds one for the first row.
    breaks_.assign(static_cast<size_t>(lines_.Count()), {});
    int first = 0;
    int last = lines_.Count() - 1;
    if (selectedOnly_) {
        first = std::max(0, blockBegin_.LineNo - 1);
        last = std::min(last, blockEnd_.LineNo - 1);
    }
    const int top = margins_.TextTop();
    const int bottom = margins_.TextBottom();
    int y = top;
    for (int line = first; line <= last; ++line) {
        if (wrap_) {
            const std::string text = LineTextOf(line);
            if (static_cast<int>(text.size()) > maxChars_)
                breaks_[static_cast<size_t>(line)] = WrapBreaks(text, maxChars_);
        }
        // Every row is checked against the page bottom, so a long line continues on the next page.
        for (int row = 0, rows = RowCount(line); row < rows; ++row) {
            // With top 100, bottom 350 and a line height of 100, rows go at 100 and 200; the third
            // would end at 400 and opens a new page. The second condition keeps a page from being
            // started twice at the same row.
            if (y + lineHeight_ > bottom && !(pages_.back() == TPageStart{line, row})) {
                pages_.push_back(TPageStart{line, row});
                y = top;
            }
            y += lineHeight_;
        }
    }
}

int TTxEditPrint::CountPages()
{
    if (!pagesReady_) {
        TCanvas screen(nullptr);
        const int saved = screen.SaveState();
        PrepareLayout(screen);
        screen.RestoreState(saved);
        // The screen canvas is local to this block, so the pointer to it must not outlive it.
        canvas_ = nullptr;
    }
    return PageCount();
}

void TTxEditPrint::DoPrintStatus(TTxPrintStatus status, int pageNumber, bool& abort)
{
    // Clearing the flag first means that no handler, or one that leaves it alone, lets printing go
    // on.
    abort = false;
    if (OnPrintStatus)
        OnPrintStatus(this, status, pageNumber, abort);
    // Only a real job is aborted on the printer; when drawing to another canvas the flag alone
    // stops the page.
    if (abort && printing_)
        Printer()->Abort();
}

void TTxEditPrint::DoPrintLine(int lineNumber, int pageNumber)
{
    if (OnPrintLine)
        OnPrintLine(this, lineNumber, pageNumber);
}

void TTxEditPrint::PrintPages(int firstPage, int lastPage)
{
    if (selectedOnly_ && !selAvail_)
        return;
    // Laid out afresh before the job starts (margins and options may have changed since), so
    // that margins without room stop it before a page is out.
    pagesReady_ = false;
    const int count = CountPages();
    const int first = std::max(firstPage, 1);
    // For 5 pages, a request of 4 to 9 becomes 4 to 5, 2 to -1 becomes 2 to 5, and 6 to 9 is left
    // empty and prints nothing.
    const int last = lastPage < 0 || lastPage > count ? count : lastPage;
    if (first > last)
        return;

    TPrinter& printer = *Printer();
    printer.SetTitle(docTitle_.empty() ? title_ : docTitle_);
    printer.BeginDoc();
    printing_ = true;
    abort_ = false;
    TScopeGuard done([this] {
        printing_ = false;
        canvas_ = nullptr;
    });
    // Cancels the job when an exception leaves this method. It is declared after the other guard,
    // so it runs first, and it is dismissed once the job has ended normally or by abort.
    TScopeGuard abortJob([&printer] {
        if (printer.Printing())
            printer.Abort();
    });
    DoPrintStatus(prsBegin, first, abort_);
    // The earlier layout ran on a screen canvas that is gone; this one measures on the printer's
    // canvas and makes it the target of PrintPage.
    if (!abort_)
        PrepareLayout(*printer.Canvas());
    for (int copy = 1; copy <= copies_ && !abort_; ++copy)
        for (int page = first; page <= last && !abort_; ++page) {
            PrintPage(page);
            // No page is started after the last page of the last copy, or the job would end with
            // an empty sheet: 2 copies of 3 pages make 6 pages with 5 NewPage calls.
            if (!abort_ && !(copy == copies_ && page == last))
                printer.NewPage();
        }
    if (!abort_) {
        DoPrintStatus(prsEnd, last, abort_);
        // The prsEnd handler may have aborted the job just now, so the printer is asked again
        // before the document is closed.
        if (printer.Printing())
            printer.EndDoc();
    }
    abortJob.Dismiss();
}

// Needs a finished layout from CountPages or PrepareLayout; with no pages computed, PrintPage
// returns without drawing. printing_ is false here, so an abort from the status handler does not
// reach the printer.
void TTxEditPrint::PrintPageToCanvas(TCanvas& canvas, int pageNumber)
{
    abort_ = false;
    printing_ = false;
    canvas_ = &canvas;
    PrintPage(pageNumber);
}

void TTxEditPrint::PrintPage(int pageNumber)
{
    if (pageNumber < 1 || pageNumber > PageCount())
        return;
    DoPrintStatus(prsNewPage, pageNumber, abort_);
    if (abort_)
        return;
    TCanvas& c = Target();
    const int saved = c.SaveState();
    c.SetFont(StyledFont(font_.Style()));
    // The margins are computed again for this page number; header_ and footer_ hold a pointer to
    // the same object and so draw at this page's edges.
    margins_.ComputePage(c, pageNumber, printerInfo_, lineNumbers_, lineNumbersInMargin_,
                         lines_.Count() + lineOffset_ - 1);
    c.SetBrushColor(OnLightDesktop(color_));
    c.FillRect(TRect{margins_.TextLeft(), margins_.TextTop(), margins_.TextRight(), margins_.TextBottom()});
    header_.Print(c, pageNumber + pageOffset_);

    const TPageStart from = pages_[static_cast<size_t>(pageNumber - 1)];
    const TPageStart to = pageNumber < PageCount() ? pages_[static_cast<size_t>(pageNumber)]
                                                   : TPageStart{lines_.Count(), 0};
    int y = margins_.TextTop();
    for (int line = from.Line; line < lines_.Count() && (line < to.Line || (line == to.Line && to.Row > 0)); ++line) {
        if (!Considered(line))
            continue;
        const int fromRow = line == from.Line ? from.Row : 0;
        const int toRow = line == to.Line ? to.Row : RowCount(line);
        if (fromRow >= toRow)
            continue;
        PrintLineRows(line, fromRow, toRow, y);
        // Runs once per page the line appears on, so a line split over two pages is reported
        // twice.
        DoPrintLine(line + 1, pageNumber);
    }
    footer_.Print(c, pageNumber + pageOffset_);
    c.RestoreState(saved);
}

void TTxEditPrint::WritePiece(int x, int y, std::string_view piece)
{
    // What lies beyond the text's right edge is not printed (only unwrapped lines reach it).
    const int room = std::max(0, (margins_.TextLeft() + textWidth_ - x) / charWidth_);
    // Cutting the bytes before the conversion keeps the text within the cells left in the row.
    if (static_cast<int>(piece.size()) > room)
        piece = piece.substr(0, static_cast<size_t>(room));
    if (piece.empty())
        return;
    if (advances_.size() < piece.size())
        advances_.resize(std::max<size_t>(piece.size(), 1024));
    // One fixed advance per character keeps every style on the same grid, so the x positions
    // computed from character offsets in PrintLineRows stay right. The buffer only grows and is
    // reused between pieces.
    std::fill(advances_.begin(), advances_.begin() + static_cast<std::ptrdiff_t>(piece.size()), charWidth_);
    // A font of the OEM set shows the bytes as CP850, as the editor draws them. Control characters
    // have no glyph: a PDF drops them and the gap splits the line for text readers, so they print
    // as their pictures, as the HTML export shows them.
    QString text = BytesToQString(piece, font_.Charset() == OEM_CHARSET);
    for (QChar& ch : text)
        if (HasControlPicture(ch.unicode()))
            ch = QChar(ControlPicture(ch.unicode()));
    Target().ExtTextOut(x, y, 0, nullptr, text, advances_.data());
}

void TTxEditPrint::PrintLineRows(int line, int fromRow, int toRow, int& y)
{
    TCanvas& c = Target();
    const int left = margins_.TextLeft();
    // Only the row that begins a line gets its number; wrapped rows, also those at the top of the
    // next page, get none. The text ends at the left edge and so grows leftwards.
    if (lineNumbers_ && fromRow == 0) {
        const int saved = c.SaveState();
        c.SetFont(StyledFont({}));
        c.SetTextColor(clBlack);
        c.SetBkColor(OnLightDesktop(color_));
        c.SetBkMode(bkOpaque);
        const QString number = QString::number(line + 1 + lineOffset_) + QStringLiteral(": ");
        c.TextOut(left - c.TextWidth(number), y, number);
        c.RestoreState(saved);
    }
    const std::string text = LineTextOf(line);
    const std::vector<int>& breaks = breaks_[static_cast<size_t>(line)];
    auto rowStart = [&](int row) { return row == 0 ? 0 : breaks[static_cast<size_t>(row - 1)]; };
    auto rowOf = [&](int pos) {
        // upper_bound counts the breaks at or before pos: with breaks {6, 11}, position 5 is in
        // row 0, 6 in row 1 and 11 in row 2.
        return static_cast<int>(std::upper_bound(breaks.begin(), breaks.end(), pos) - breaks.begin());
    };
    // Writes text[from, from + n) split at the row breaks, only the rows this page holds.
    auto write = [&](int from, int n) {
        // A token may cross several rows: with breaks {6, 11}, 9 characters from 4 are split into
        // 2, 5 and 2. Parts on rows of other pages are stepped over without drawing, so the
        // offsets stay in step.
        while (n > 0) {
            const int row = rowOf(from);
            const int rowEnd = row < static_cast<int>(breaks.size()) ? breaks[static_cast<size_t>(row)]
                                                                     : static_cast<int>(text.size());
            const int take = std::min(n, rowEnd - from);
            if (row >= fromRow && row < toRow)
                WritePiece(left + (from - rowStart(row)) * charWidth_, y + (row - fromRow) * lineHeight_,
                           std::string_view(text).substr(static_cast<size_t>(from), static_cast<size_t>(take)));
            from += take;
            n -= take;
        }
    };

    const int saved = c.SaveState();
    c.SetBkMode(bkOpaque);
    c.SetTextColor(fontColor_);
    c.SetBkColor(OnLightDesktop(color_));
    c.SetFont(StyledFont(font_.Style()));
    // Highlighter() is asked again because the object may have been destroyed since the layout set
    // canHighlight_.
    TTxCustomHighlighter* h = canHighlight_ ? Highlighter() : nullptr;
    if (!h) {
        write(0, static_cast<int>(text.size()));
    } else {
        TTxTokenWalk walk(*h);
        if (line == 0) {
            h->ClearRange();
            walk.BeginLine(text, line);
        } else {
            // Starts from the state stored after the previous line, which lets a page begin in the
            // middle of a construct that spans lines.
            walk.BeginLine(text, line, ranges_[static_cast<size_t>(line - 1)]);
        }
        // The bytes after a NUL inside the line come last, without an attribute, so none is lost.
        for (TTxLineToken t; walk.Next(t);) {
            if (const TTxHighlighterAttributes* a = t.attr) {
                c.SetFont(StyledFont(a->Style()));
                if (colors_) {
                    c.SetTextColor(a->Foreground() != clNone ? OnLightDesktop(a->Foreground()) : fontColor_);
                    c.SetBkColor(OnLightDesktop(a->Background() != clNone ? a->Background() : color_));
                } else {
                    c.SetTextColor(fontColor_);
                    c.SetBkColor(OnLightDesktop(color_));
                }
            } else {
                c.SetTextColor(fontColor_);
                c.SetBkColor(OnLightDesktop(color_));
            }
            write(t.start, static_cast<int>(t.text.size()));
        }
    }
    c.RestoreState(saved);
    // Only the rows drawn here count, so the caller's next line follows directly below them.
    y += (toRow - fromRow) * lineHeight_;
}
