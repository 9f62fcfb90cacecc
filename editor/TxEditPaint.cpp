// Painting of the editor window (gutter, text rows with their tokens, selection and glyphs) and its
// own caret, drawn over the text and blinking on a timer.
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxTextDrawer.h"
#include "editor/TxEditMiscProcs.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The caret inverts what it covers, so it shows on any colour.
void XorCaret(QPainter& painter, const QRect& caret)
{
    // XOR with white flips each colour bit, so 0x123456 becomes 0xEDCBA9. Painting it twice would
    // restore the text, so one paint must do it once.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(caret, Qt::white);
}

// The pixels under the caret as the text paints them, kept with the viewport so that a blink
// paints no text; they hold for one caret spot at one scroll position, until a paint covers them.
class TCaretCell : public QObject {
public:
    // The viewport is the parent and deletes the cell; the object name is what CaretCellOf finds
    // it by.
    explicit TCaretCell(QObject* owner) : QObject(owner) { setObjectName(kName); }
    static constexpr const char* kName = "txCaretCell";
    QPixmap Pixels;
    // The rectangle and the two scroll values say what Pixels shows. paintEvent compares all three
    // with the present state before it reuses the pixels.
    QRect Rect;
    int TopRow = 0;
    int FirstColumn = 0;
};

TCaretCell& CaretCellOf(QWidget* viewport)
{
    // The class declares no Q_OBJECT, so the search asks for a plain QObject by name. The cast
    // relies on no other direct child of the viewport bearing that name.
    if (QObject* kept = viewport->findChild<QObject*>(TCaretCell::kName, Qt::FindDirectChildrenOnly))
        return *static_cast<TCaretCell*>(kept);
    return *new TCaretCell(viewport);
}

} // namespace

int TCustomTxEdit::ClientWidth() const { return viewport()->width(); }

int TCustomTxEdit::ClientHeight() const { return viewport()->height(); }

// The base class goes first, so that the cell counts are worked out from the new layout.
void TCustomTxEdit::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    SizeOrFontChanged(false);
}

bool TCustomTxEdit::viewportEvent(QEvent* event)
{
    // The viewport's own resize comes after the bars were laid out; the cell counts follow it.
    if (event->type() == QEvent::Resize) {
        const bool r = QAbstractScrollArea::viewportEvent(event);
        SizeOrFontChanged(false);
        return r;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TCustomTxEdit::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    TCaretCell& cell = CaretCellOf(viewport());
    const QRect caret = CaretRect();
    // A blink asks for the caret's cell alone, and nothing under it changed since every change
    // paints more than the cell: on a long line a blink thus neither scans nor lays out the line.
    if (!caret.isEmpty() && PreeditText().isEmpty() && event->region() == QRegion(caret)) {
        // A null pixmap means that nothing is kept or that a larger paint has dropped it. A moved
        // or reshaped caret or a scroll makes the kept pixels stale as well.
        if (cell.Pixels.isNull() || cell.Rect != caret || cell.TopRow != topRow_ || cell.FirstColumn != firstColumn_) {
            const qreal dpr = viewport()->devicePixelRatioF();
            // The pixmap is sized in device pixels and then told its ratio, so painting stays in
            // logical units: a 2 by 16 caret at ratio 2 gets 4 by 32 pixels.
            QPixmap pixels(caret.size() * dpr);
            pixels.setDevicePixelRatio(dpr);
            // A new pixmap has undefined contents, so it gets the background in case the painting
            // leaves some pixels untouched.
            pixels.fill(viewport()->palette().color(viewport()->backgroundRole()));
            QPainter cellPainter(&pixels);
            // PaintTo works in viewport coordinates; the shift brings the caret's corner to the
            // pixmap's origin.
            cellPainter.translate(-caret.topLeft());
            cellPainter.setClipRect(caret);
            TCanvas cellCanvas(&cellPainter);
            try {
                // QRect::right is the last pixel inside, while TRect ends one past it: a caret at
                // x 10 and 2 wide has right 11 and becomes 10 to 12.
                PaintTo(cellCanvas, TRect{caret.left(), caret.top(), caret.right() + 1, caret.bottom() + 1});
            } catch (const std::exception& e) {
                // An exception must not leave a Qt event handler, so it is reported here. The cell
                // is then kept with what was painted up to that point.
                HandleApplicationException(e);
            }
            // The cell painter is ended before the pixmap is copied into the cell, as a pixmap
            // should not be copied while a painter is active on it.
            cellPainter.end();
            cell.Pixels = pixels;
            cell.Rect = caret;
            cell.TopRow = topRow_;
            cell.FirstColumn = firstColumn_;
        }
        painter.drawPixmap(caret.topLeft(), cell.Pixels);
        // The inversion goes onto the window and not into the kept pixels, so the cell can serve
        // both the on and the off phase of the blink.
        if (CaretShown())
            XorCaret(painter, caret);
        return;
    }
    // The text under the caret may have changed with this paint, so the next blink has to render
    // the cell anew.
    if (event->rect().intersects(cell.Rect))
        cell.Pixels = QPixmap();
    TCanvas canvas(&painter);
    const QRect r = event->rect();
    try {
        PaintTo(canvas, TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    } catch (const std::exception& e) {
        HandleApplicationException(e);
    }
    // Scrolling moves the text under the caret: it follows its character to the new spot.
    PlaceCaret(true);
    // The caret comes last because it inverts what is already there; composed text drawn after it
    // would cover it. CaretRect is asked again since PlaceCaret may have moved it.
    PaintPreedit(painter);
    if (CaretShown())
        XorCaret(painter, CaretRect());
}

// Turns the clip's pixels into a range of rows and columns and paints the gutter and the text
// apart, each only if the clip reaches it. The handlers are told last, so what they draw lies over
// the text.
void TCustomTxEdit::PaintTo(TCanvas& canvas, const TRect& clip)
{
    // The caret is drawn by the paint event over what this paints, so it needs no hiding here.
    const int cw = std::max(charWidth_, 1);
    const int lh = std::max(lineHeight_, 1);
    int firstColumn = firstColumn_;
    // The text begins 2 pixels right of the gutter. With a gutter of 40, cells of 8 and
    // firstColumn_ 1, a clip from 66 to 82 gives the first column 1 + 24 / 8 = 4, and below the
    // last 1 + 47 / 8 = 6, which is exclusive.
    if (clip.Left > gutterWidth_ + 2)
        firstColumn += (clip.Left - gutterWidth_ - 2) / cw;
    const int lastColumn = firstColumn_ + (clip.Right + cw - gutterWidth_ - 3) / cw;
    const int firstRow = topRow_ + std::max(0, clip.Top) / lh;
    // The range is limited to the rows there are, but never falls below 1, so an empty text is
    // still painted as one row.
    const int lastRow = std::max(1, std::min(topRow_ + (clip.Bottom + lh - 1) / lh, RowCount()));
    if (clip.Left < gutterWidth_)
        DrawGutter(canvas, TRect{clip.Left, clip.Top, gutterWidth_, clip.Bottom}, firstRow, lastRow);
    if (gutterWidth_ < clip.Right)
        DrawTextLines(canvas, TRect{std::max(clip.Left, gutterWidth_), clip.Top, clip.Right, clip.Bottom}, firstRow,
                      lastRow, firstColumn, lastColumn);
    NotifyPaint(&canvas);
    NotifyPaintTransientEx(&canvas, ttpAfterPaint);
}

// The first colour that is set wins: the active line's for the caret line, then the highlighter's
// ground for whitespace, then the control's own. clNone stands for not set.
TColor TCustomTxEdit::LineBackground(bool currentLine) const
{
    if (currentLine && activeLineColor_ != clNone)
        return activeLineColor_;
    if (highlighter_)
        if (const TTxHighlighterAttributes* ws = highlighter_->StandardAttribute(siWhitespace);
            ws && ws->Background() != clNone)
            return ws->Background();
    return color_;
}

// The control as its painters see it during one paint: values taken when the paint starts, the
// option objects read-only, and the few calls back into it (line colours, gutter texts and events).
class TCustomTxEdit::TPaintView {
public:
    // The view holds references into the editor and must not outlive the draw call that made it.
    // The plain values are copies, so they stay the same for the whole paint even if a handler
    // called from it changes the editor.
    explicit TPaintView(TCustomTxEdit& ed)
        : Drawer(*ed.textDrawer_), Lines(*ed.lines_), Highlighter(ed.highlighter_), WordWrapper(ed.wordWrapper_.get()),
          Font(*ed.font_), SelectedColor(*ed.selectedColor_), Gutter(*ed.gutter_), WordWrapGlyph(*ed.wordWrapGlyph_),
          BookMarkOptions(*ed.bookMarkOpt_), Marks(*ed.marks_), Options(ed.options_), CharWidth(ed.charWidth_),
          LineHeight(ed.lineHeight_), TopRow(ed.topRow_), TextOffset(ed.textOffset_), GutterWidth(ed.gutterWidth_),
          CharsInWindow(ed.charsInWindow_), ClientHeight(ed.ClientHeight()), TabWidth(ed.tabWidth_),
          CaretLine(ed.caretLine_), ActiveLineColor(ed.activeLineColor_), RightEdge(ed.rightEdge_),
          RightEdgeColor(ed.rightEdgeColor_),
          SelectionVisible(ed.HasSelection() && !(ed.hideSelection_ && !ed.hasFocus())),
          SelectionMode(ed.activeSelectionMode_), SelectionStart(ed.SelectionStart()), SelectionEnd(ed.SelectionEnd()),
          ed_(ed)
    {
    }

    // The painters draw through the drawer and scan with the highlighter; nothing else changes.
    TheTextDrawer& Drawer;
    const TTxEditStringList& Lines;
    TTxCustomHighlighter* const Highlighter;
    TTxWordWrapIntf* const WordWrapper;  // nil without word wrap
    const TFont& Font;
    const TTxSelectedColor& SelectedColor;
    const TTxGutter& Gutter;
    const TTxGlyph& WordWrapGlyph;
    const TTxBookMarkOpt& BookMarkOptions;
    const TTxEditMarkList& Marks;
    const TTxEditorOptions Options;
    const int CharWidth;
    const int LineHeight;
    const int TopRow;
    // The x of column 1, from which TTxRowPainter::X counts; it lies left of the text area when
    // the window is scrolled sideways.
    const int TextOffset;
    const int GutterWidth;
    const int CharsInWindow;
    const int ClientHeight;
    const int TabWidth;
    const int CaretLine;
    const TColor ActiveLineColor;
    const int RightEdge;
    const TColor RightEdgeColor;
    // Shown: there is one, and it is not hidden by HideSelection.
    const bool SelectionVisible;
    const TTxSelectionMode SelectionMode;
    const TBufferCoord SelectionStart;
    const TBufferCoord SelectionEnd;

    // Rows count from the top row: with TopRow 3 and lines of 16, row 5 is at 32 and row 2, which
    // is scrolled out, at -16.
    int RowY(int row) const { return (row - TopRow) * LineHeight; }
    int LineToRow(int line) const { return ed_.LineToRow(line); }
    int RowToLine(int row) const { return ed_.RowToLine(row); }
    TViewCoord BufferToView(const TBufferCoord& p) const { return ed_.BufferToView(p); }
    TColor LineBackground(bool currentLine) const { return ed_.LineBackground(currentLine); }
    void BeginHighlightedLine(TTxTokenWalk& walk, int line, std::string_view text, std::size_t need,
                              std::size_t from) const
    {
        ed_.BeginHighlightedLine(walk, line, text, need, from);
    }
    // For a long line: the expansion of only the chars that show columns first..last and a few
    // after, and with highlighted the tokens there read from the highlighter's nearest state mark,
    // so that a paint neither expands nor scans the line from its start, nor needs its bytes in
    // one place. base: the display column (from 0) the window starts at. False: the whole line
    // is painted.
    bool ExpandedWindow(int line, int first, int last, bool highlighted, std::string& window,
                        std::vector<TTxLineToken>& tokens, int& base) const
    {
        // Lines count from 1 and the list's indices from 0.
        const int index = line - 1;
        const std::size_t size = ed_.lines_->LineLength(index);
        const int tw = TabWidth;
        // Short lines are cheap to paint whole. With highlighting, the scanner must also be able
        // to start in the middle of the line, or the tokens of the window could not be had without
        // all those before it.
        if (size < TTxScanMarkCache::kLongLine ||
            (highlighted && (Highlighter != ed_.highlighter_ || !Highlighter->CanResumeScan())))
            return false;
        const bool tabs = ed_.lines_->LineHasTabs(index);
        // The tab arithmetic below divides by the tab width, so a width of zero must not get
        // there.
        if (tabs && tw <= 1)
            return false;
        const int len = static_cast<int>(size);
        const int rs = ed_.CharShowingColumn(line, first - 1, base);
        // The window runs 64 columns past the last one, within the line: last 200 in a line of
        // 5000 chars without tabs gives 264. Without tabs a column is a char; with them the column
        // marks do the conversion.
        const int re = tabs ? std::min(ed_.columnMarks_.ColumnToChars(index, ed_.lines_->View(index), tw, last + 64), len)
                            : std::clamp(last + 64, rs, len);
        // The scratch buffer stands outside the call because raw may be a view into it and is read
        // until the loop ends.
        std::string scratch;
        const std::string_view raw = ed_.lines_->LinePart(index, static_cast<std::size_t>(rs),
                                                          static_cast<std::size_t>(re - rs), scratch);
        window.clear();
        long long col = base;
        std::vector<long long> colAt;  // column of each char of the window, and of its end
        colAt.reserve(static_cast<std::size_t>(re - rs + 1));
        for (int i = rs; i < re; ++i) {
            colAt.push_back(col);
            if (raw[static_cast<std::size_t>(i - rs)] == '\t') {
                // A tab reaches to the next multiple of the width: at column 10 with width 8 it
                // takes 8 - 2 = 6 columns, up to 16. It is written as tab characters rather than
                // blanks, so that PaintChars can still tell it from spaces.
                const long long n = tw - col % tw;
                window.append(static_cast<std::size_t>(n), '\t');
                col += n;
            } else {
                window += raw[static_cast<std::size_t>(i - rs)];
                ++col;
            }
        }
        // One entry more than there are chars, so that a token ending exactly at the window's end
        // finds its end column too.
        colAt.push_back(col);
        tokens.clear();
        if (!highlighted)
            return true;
        TTxTokenWalk walk(*Highlighter);
        // A long line under this editor's resumable highlighter, as checked above.
        ed_.BeginHighlightedPart(walk, line, static_cast<std::size_t>(re), static_cast<std::size_t>(rs));
        TTxLineToken t;
        while (walk.Next(t) && !t.rest) {
            // A token is cut to the window: with rs 100 and re 364, one from 90 to 110 keeps 100
            // to 110. Tokens wholly before the window are passed over, and the first one at or
            // after its end stops the walk.
            const int s = std::max(t.start, rs);
            const int e = std::min(t.start + t.length, re);
            if (t.start >= re)
                break;
            if (e <= s)
                continue;
            const long long cs = colAt[static_cast<std::size_t>(s - rs)] - base;
            const long long ce = colAt[static_cast<std::size_t>(e - rs)] - base;
            TTxLineToken w = t;
            // From here the token's start is a column in the window and its text a view into
            // window, so that string must stay unchanged while the tokens are in use. The length
            // field still counts the line's chars; the row painter goes by the text's size.
            w.start = static_cast<int>(cs);
            w.text = std::string_view(window).substr(static_cast<std::size_t>(cs), static_cast<std::size_t>(ce - cs));
            tokens.push_back(w);
        }
        if (walk.Stuck())
            ReportHighlighterLoop();
        return true;
    }
    bool SpecialLineColors(int line, TColor& foreground, TColor& background) const
    {
        return ed_.NotifySpecialLineColors(line, foreground, background);
    }
    // The line's number as the gutter formats it, or what OnGutterGetText makes of it.
    std::string GutterText(int line) const
    {
        std::string text = Gutter.FormatLineNumber(line);
        if (ed_.OnGutterGetText)
            ed_.OnGutterGetText(&ed_, line, text);
        return text;
    }
    bool GutterPaintHooked() const { return static_cast<bool>(ed_.OnGutterPaint); }
    // The handler is called without a test, so the caller has to ask GutterPaintHooked first.
    void GutterPainted(int line, int x, int y) const { ed_.OnGutterPaint(&ed_, line, x, y); }
    void ReportHighlighterLoop() const { ed_.ReportHighlighterLoop("The highlighter seems to be in an infinite loop"); }

private:
    TCustomTxEdit& ed_;
};

namespace {

// The byte that shows a glyph through the drawer's code page, so that an OEM tab shows the same
// middle dot, guillemet and pilcrow as an ANSI one.
char GlyphByte(char16_t glyph, bool oem)
{
    if (!oem)
        return static_cast<char>(glyph); // Windows-1252 has them at their Latin-1 codes
    // The search covers the upper half of the code page. If the page lacks the glyph, the Latin-1
    // code is returned after all.
    for (int b = 128; b < 256; ++b)
        if (OemToUnicode(static_cast<unsigned char>(b)) == glyph)
            return static_cast<char>(b);
    return static_cast<char>(glyph);
}

constexpr char16_t kMiddleDot = 0x00B7;
constexpr char16_t kGuillemet = 0x00BB;
constexpr char16_t kPilcrow = 0x00B6;

// Whether byte i (0-based) is the second byte of a double-byte character.
bool IsTrailByte(std::string_view t, int i)
{
    // Lead and trail bytes can share values, so the walk starts at the beginning and steps over
    // whole characters. For a lead, a trail and an 'a', i 1 is jumped over (k goes from 0 to 2)
    // and i 2 is met exactly. A lead byte at the very end counts as one.
    int k = 0;
    while (k < i)
        k += IsLeadByte(static_cast<unsigned char>(t[static_cast<std::size_t>(k)])) &&
                     k + 1 < static_cast<int>(t.size())
                 ? 2
                 : 1;
    return k > i;
}

// Tabs are not blank here, and an empty text is.
bool IsBlank(std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; }); }

} // namespace

// Paints the text rows of one paint: tokens merged into runs of equal look, the selection, glyphs.
class TTxRowPainter {
public:
    // clip: the rectangle asked for, which decides whether the right edge shows.
    TTxRowPainter(const TCustomTxEdit::TPaintView& view, TCanvas& canvas, const TRect& clip, const TRect& area,
                  int firstColumn, int lastColumn)
        : view_(view), canvas_(canvas), drawer_(view.Drawer), area_(area), firstCol_(firstColumn), lastCol_(lastColumn),
          cw_(std::max(view.CharWidth, 1)), lh_(view.LineHeight), special_(view.Options.Contains(eoShowSpecialChars)),
          specialDefaultFg_(view.Options.Contains(eoSpecialLineDefaultFg)), dbcs_(IsFarEastSystem())
    {
        runText_.reserve(static_cast<std::size_t>(std::max(128, view.CharsInWindow)));
        // The right edge is tested against the clip, both ends included, and not against the
        // narrower text area. A RightEdge of 0 or less turns it off.
        if (view.RightEdge > 0) {
            rightEdgeX_ = view.RightEdge * view.CharWidth + view.TextOffset;
            rightEdge_ = clip.Left <= rightEdgeX_ && rightEdgeX_ <= clip.Right;
        }
        // The glyphs are translated once for the paint, since the OEM search would be too slow for
        // each character.
        dot_ = GlyphByte(kMiddleDot, drawer_.DecodesOem());
        guillemet_ = GlyphByte(kGuillemet, drawer_.DecodesOem());
        pilcrow_ = GlyphByte(kPilcrow, drawer_.DecodesOem());
    }

    bool RightEdgeShown() const { return rightEdge_; }
    int RightEdgeX() const { return rightEdgeX_; }

    void PrepareSelection(int firstLine, int lastLine)
    {
        if (!view_.SelectionVisible)
            return;
        const TBufferCoord s = view_.SelectionStart;
        const TBufferCoord e = view_.SelectionEnd;
        // An empty selection or one outside the painted lines leaves selShown_ false, and
        // PrepareRow then marks nothing.
        if (s == e || e.LineNo < firstLine || s.LineNo > lastLine)
            return;
        mode_ = view_.SelectionMode;
        // Line mode compares buffer lines and the other modes compare display rows, so both forms
        // are kept.
        selLines_ = {s.LineNo, e.LineNo};
        selStart_ = view_.BufferToView(s);
        selEnd_ = view_.BufferToView(e);
        // In column mode the later end may lie further left. Ends at column 20 on row 3 and column
        // 5 on row 8 become columns 5 to 20; the rows keep their order.
        if (mode_ == smColumn && selEnd_.ViewColumn < selStart_.ViewColumn)
            std::swap(selStart_.ViewColumn, selEnd_.ViewColumn);
        selShown_ = true;
    }

    void PaintLines(int firstLine, int lastLine, int firstRow, int lastRow)
    {
        TTxCustomHighlighter* h = view_.Highlighter;
        const bool highlighted = h && h->Enabled();
        for (int line = firstLine; line <= lastLine; ++line) {
            const int lineFirstRow = view_.LineToRow(line);
            const int lineLastRow = view_.WordWrapper ? view_.LineToRow(line + 1) - 1 : lineFirstRow;
            const int paintedFirst = std::max(lineFirstRow, firstRow);
            const int paintedLast = std::min(lineLastRow, lastRow);
            // The 1-based position in the line at which a display row starts. Without word wrap
            // each line is one row, starting at 1.
            auto rowStartOf = [&](int row) {
                return view_.WordWrapper && row <= view_.WordWrapper->RowCount()
                    ? view_.WordWrapper->DisplayToBufferPos(ViewCoord(1, row)).CharPos
                    : 1;
            };
            // A long line with tabs is expanded only over the columns its painted rows show; the
            // window's columns count from base, so each row starts that far before it.
            int base = 0;
            // The window reaches from the first painted row's first column to the last one's last
            // column, so one window serves all rows of the line. Double-byte text is left out
            // because its character halves can be told apart only from the start.
            const bool windowed = !dbcs_ && paintedFirst <= paintedLast &&
                                  view_.ExpandedWindow(line, rowStartOf(paintedFirst) - 1 + firstCol_,
                                                       rowStartOf(paintedLast) - 1 + lastCol_, highlighted, expanded_,
                                                       windowTokens_, base);
            // The text may be a view into expanded_, which the next line overwrites, so no view
            // into it may be kept from one line to the next.
            const std::string_view text = windowed ? std::string_view(expanded_)
                                                   : view_.Lines.TabExpandedView(line - 1, expanded_);
            BeginLine(line);
            // One walk serves every painted row of the line, read up to the last one's columns:
            // a wrapped long line is scanned once per paint, not once per row.
            std::optional<TTxTokenWalk> walk;
            if (highlighted && !windowed && paintedFirst <= paintedLast) {
                walk.emplace(*h);
                // The two bounds are chars of the line counted from 0: a last painted row starting
                // at 81 with lastCol_ 90 needs the line up to 170.
                view_.BeginHighlightedLine(*walk, line, text,
                                           static_cast<std::size_t>(std::max(rowStartOf(paintedLast) - 1 + lastCol_, 0)),
                                           static_cast<std::size_t>(std::max(rowStartOf(paintedFirst) - 2 + firstCol_, 0)));
            }
            // Tokens carried over point into the previous line's text and have to go before the
            // first row is painted.
            carried_.clear();
            walkEnd_ = 0;
            TTokenList list{&windowTokens_};
            for (int row = paintedFirst; row <= paintedLast; ++row) {
                // For a window starting at column 1990, a wrapped row at 2001 starts at 11, while
                // an unwrapped line starts at 1 - 1990 = -1989.
                const int rowStart = rowStartOf(row) - base;
                // A window holds only part of the line, so its size would say nothing about where
                // the row ends.
                int rowLen = windowed ? view_.Lines.TabExpandedLength(line - 1) : static_cast<int>(text.size());
                if (view_.WordWrapper && row <= view_.WordWrapper->RowCount())
                    rowLen = view_.WordWrapper->GetRowLength(row);
                const bool lastRowOfLine = row == lineLastRow;
                PrepareRow(row, line, text, rowStart);
                // Both calls run the same template. The list has been cut to the window already,
                // and the walk exists here because it is made whenever the line has a painted row
                // and no window.
                if (highlighted && windowed)
                    PaintHighlightedRow(list, text, rowStart, rowLen, lastRowOfLine);
                else if (highlighted)
                    PaintHighlightedRow(*walk, text, rowStart, rowLen, lastRowOfLine);
                else
                    PaintPlainRow(text, rowStart, rowLen, lastRowOfLine);
                // The edge line comes after the row's text, which is painted opaque and would
                // cover it.
                PaintRightEdge(row);
            }
        }
    }

private:
    // Tokens read ahead, handed out as a walk hands them.
    struct TTokenList {
        const std::vector<TTxLineToken>* tokens;
        std::size_t next = 0;
        bool Next(TTxLineToken& t)
        {
            if (next >= tokens->size())
                return false;
            t = (*tokens)[next++];
            return true;
        }
        // ExpandedWindow has already reported a stuck walk while it filled the list.
        bool Stuck() const { return false; }
    };

    void PaintRightEdge(int row)
    {
        if (!rightEdge_)
            return;
        const int y = RowY(row);
        canvas_.SetPenColor(view_.RightEdgeColor);
        canvas_.MoveTo(rightEdgeX_, y);
        canvas_.LineTo(rightEdgeX_, y + lh_ + 1);
    }

    // With TextOffset 42 and cells 8 wide, column 5 starts at 74.
    int X(int column) const { return view_.TextOffset + (column - 1) * cw_; }
    int RowY(int row) const { return view_.RowY(row); }

    // The canvas brush gets the ground colour too, so that an area filled by FillRect matches the
    // one behind the text.
    void SetColors(TColor fg, TColor bg)
    {
        drawer_.SetForeColor(fg);
        drawer_.SetBackColor(bg);
        canvas_.SetBrushColor(bg);
    }
    void SetNormal() { SetColors(curFg_, curBg_); }
    void SetSelected() { SetColors(selFg_, selBg_); }

    void BeginLine(int line)
    {
        currentLine_ = line == view_.CaretLine;
        // These are the defaults. The call below may replace both colours, so they have to be set
        // before it.
        lineFg_ = view_.Font.Color();
        lineBg_ = view_.LineBackground(currentLine_);
        specialLine_ = view_.SpecialLineColors(line, lineFg_, lineBg_);
        if (specialLine_) {
            // On a special line the selection swaps the line's own colours instead of using the
            // selection colours, so it stands out on whatever ground the handler chose.
            selFg_ = lineBg_;
            selBg_ = lineFg_;
        } else {
            selFg_ = view_.SelectedColor.Foreground();
            selBg_ = view_.SelectedColor.Background();
        }
        curFg_ = lineFg_;
        curBg_ = lineBg_;
    }

    void PrepareRow(int row, int line, std::string_view text, int rowStart)
    {
        // Columns count from 1, so 0 means that no part of this row is selected.
        selStartCol_ = selEndCol_ = 0;
        complex_ = false;
        const bool inRows = mode_ == smLine ? line >= selLines_.first && line <= selLines_.second
                                            : row >= selStart_.ViewRow && row <= selEnd_.ViewRow;
        if (selShown_ && inRows) {
            // The selection is first taken to cover all painted columns, with the end exclusive;
            // the two tests below cut it where an edge falls among them. Painting columns 1 to 80
            // with a selection of 10 to 20 gives a complex row; a row in the middle of a selection
            // stays uncut.
            int start = firstCol_;
            int end = lastCol_ + 1;
            bool none = false;
            // In column mode the left edge holds for each row, in normal mode just for the first.
            // The right edge below works the same way with the last row.
            if (mode_ == smColumn || (mode_ == smNormal && row == selStart_.ViewRow)) {
                if (lastCol_ < selStart_.ViewColumn)
                    none = true;
                else if (firstCol_ < selStart_.ViewColumn) {
                    start = selStart_.ViewColumn;
                    complex_ = true;
                }
            }
            if (!none && (mode_ == smColumn || (mode_ == smNormal && row == selEnd_.ViewRow))) {
                if (selEnd_.ViewColumn < firstCol_)
                    none = true;
                else if (selEnd_.ViewColumn < lastCol_) {
                    end = selEnd_.ViewColumn;
                    complex_ = true;
                }
            }
            if (none) {
                start = end = 0;
                complex_ = false;
            } else if (mode_ == smColumn && dbcs_) {
                // An edge in the middle of a double-byte character moves one column on, so that
                // the character is not split between two colours.
                const std::string_view rowText = std::string_view(text).substr(
                    std::min(text.size(), static_cast<std::size_t>(rowStart - 1)));
                auto onTrail = [&](int col) { return col >= 1 && col <= static_cast<int>(rowText.size()) && IsTrailByte(rowText, col - 1); };
                if (onTrail(start))
                    ++start;
                if (onTrail(end))
                    ++end;
            }
            selStartCol_ = start;
            selEndCol_ = end;
        }
        // No edge cuts the row and something is selected, so all that is painted of it is.
        // AddToken uses this to merge tokens whatever their colours.
        rowSelected_ = !complex_ && selStartCol_ > 0;
        rowRect_ = TRect{area_.Left, RowY(row), area_.Right, RowY(row) + lh_};
        // The left side of tokenRect_ moves right as pieces are painted; what lies left of it in
        // this row is done.
        tokenRect_ = rowRect_;
        runText_.clear();
        runBefore_ = 0;
    }

    // Cuts the tokens to the painted columns and hands them to AddToken, which merges them; the
    // last run is painted at the end. Rows of one line must come in order from the top, because
    // the walk goes forward only and carried_ takes over what one row leaves for the next.
    template <typename Walk>
    void PaintHighlightedRow(Walk& walk, std::string_view text, int rowStart, int rowLen, bool lastRowOfLine)
    {
        // F and L (exclusive) are the chars of the line that the painted columns show.
        const int shift = rowStart - 1;
        // A row starting at 81 with columns 1 to 81 (exclusive) has shift 80, F 81 and L 161.
        // Token starts count from 0, so a token from 70 to 80 ends before F and is skipped.
        const int F = shift + firstCol_;
        const int L = lastRowOfLine ? shift + lastCol_ : std::min(shift + lastCol_, rowStart + rowLen);
        bool lineEnd = true;
        // The tokens read for rows above that reach into this one come first, then the walk goes on;
        // what reaches past this row is kept for the next.
        std::vector<TTxLineToken> next;
        auto use = [&](const TTxLineToken& t) {
            const int p = t.start;
            int n = static_cast<int>(t.text.size());
            if (p + n < F)
                return true;
            // A token that reaches L is kept whole for the next row and cut for this one: with L
            // 161, start 150 and length 20 it shows 161 - 150 - 1 = 10 chars here, and the next
            // row skips those.
            if (p + n >= L) {
                next.push_back(t);
                if (p >= L)
                    return false;
                n = L - p - 1;
            }
            // Only the shown part: a token of megabytes is neither copied nor looked through. With
            // double-byte characters the drawer finds their halves from the token's start.
            const int skip = dbcs_ ? 0 : std::clamp(F - 1 - p, 0, std::max(n, 0));
            AddToken(t.text.substr(static_cast<std::size_t>(skip), static_cast<std::size_t>(std::max(n - skip, 0))),
                     p + skip - shift, t.attr);
            return true;
        };
        // Once a token lies wholly past the row, the ones after it do too and are passed on in
        // their order without a look.
        for (const TTxLineToken& t : carried_) {
            if (!lineEnd)
                next.push_back(t);
            else if (!use(t))
                lineEnd = false;
        }
        TTxLineToken t;
        // The bytes the scanner left after its line end are painted below, clipped like the rest.
        while (lineEnd && walk.Next(t) && !t.rest) {
            // This is noted for a token past the row as well, so that the tail below is painted
            // only when the tokens really ended before it.
            walkEnd_ = t.start + static_cast<int>(t.text.size());
            if (!use(t))
                lineEnd = false;
        }
        carried_.swap(next);
        // The rest of the row goes out plain; the fault is told once, after the paint.
        if (walk.Stuck())
            view_.ReportHighlighterLoop();
        const int e = walkEnd_;
        const int len = static_cast<int>(text.size());
        // What follows the last token has no attribute and goes out in the line's colours. The end
        // mark is added only if the line's end lies before L, so a wrapped line shows it once.
        if (lineEnd && e < L) {
            if (e < len) {
                const int from = std::max(e, F - 1);
                const int to = std::min(len, L - 1);
                if (to > from)
                    AddToken(std::string_view(text).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)),
                             from - shift, nullptr);
            }
            if (special_ && len < L)
                AddToken(std::string_view(&pilcrow_, 1), len - shift, nullptr);
        }
        // This call is made even if the row gave no token, because it also fills the row up to the
        // right side.
        PaintRun(true);
    }

    // rowStart: where the row's first column lies in text, from 1; at or below 0 when text is a
    // window that begins inside the row.
    void PaintPlainRow(std::string_view text, int rowStart, int rowLen, bool lastRowOfLine)
    {
        const int from = firstCol_ - 1;
        std::string token;
        if (from < rowLen) {
            const long long size = static_cast<long long>(text.size());
            // The clamps keep both ends inside text, also for a window: with rowStart -1989 and
            // firstCol_ 2001 the start is -1990 + 2000 = 10.
            const long long s = std::clamp<long long>(rowStart - 1LL + from, 0, size);
            const long long e = std::clamp<long long>(rowStart - 1LL + std::min(rowLen, lastCol_ - 1), s, size);
            token = text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
        }
        // The end mark is added only where its column is among those painted.
        if (special_ && lastRowOfLine && from <= rowLen && rowLen + 1 < lastCol_)
            token += pilcrow_;
        const int b = firstCol_ - 1;
        if (complex_) {
            // A cut row is painted in three parts. Each gets its own rectangle, because PaintChars
            // closes the one it has used by moving its left side to the right side.
            SetNormal();
            tokenRect_ = TRect{std::max(area_.Left, X(firstCol_)), rowRect_.Top, std::min(area_.Right, X(selStartCol_)), rowRect_.Bottom};
            PaintChars(token, b, firstCol_, selStartCol_);
            tokenRect_ = TRect{std::max(area_.Left, X(selEndCol_)), rowRect_.Top, std::min(area_.Right, X(lastCol_)), rowRect_.Bottom};
            PaintChars(token, b, selEndCol_, lastCol_);
            SetSelected();
            tokenRect_ = TRect{std::max(area_.Left, X(selStartCol_)), rowRect_.Top, std::min(area_.Right, X(selEndCol_)), rowRect_.Bottom};
            PaintChars(token, b, selStartCol_, selEndCol_);
        } else {
            if (rowSelected_)
                SetSelected();
            else
                SetNormal();
            // The rectangle covers the whole row and the text is drawn opaque into it, so the
            // space after the text needs no separate fill.
            tokenRect_ = rowRect_;
            PaintChars(token, b, firstCol_, lastCol_);
        }
    }

    void AddToken(std::string_view chars, int before, const TTxHighlighterAttributes* attr)
    {
        if (chars.empty())
            return;
        TColor bg = attr ? attr->Background() : lineBg_;
        const TFontStyles style = attr ? attr->Style() : view_.Font.Style();
        // On the caret line an active line colour wins over the tokens' own grounds; otherwise
        // they would break up the band.
        if (bg == clNone || (view_.ActiveLineColor != clNone && currentLine_))
            bg = lineBg_;
        // A special line keeps its own ground under every token.
        TColor fg = attr ? Ink(*attr, specialLine_ ? lineBg_ : bg) : lineFg_;
        if (fg == clNone)
            fg = view_.Font.Color();
        if (!runText_.empty()) {
            const bool blank = IsBlank(chars);
            // Blanks look alike in any style unless one of the two is underlined, so they can join
            // a run of another style.
            const bool styleJoins =
                style == runStyle_ || (!style.Contains(fsUnderline) && !runStyle_.Contains(fsUnderline) && blank);
            // Colours may differ when they will not be seen: on a special line that sets its own
            // ink, or in a row selected throughout. Otherwise the grounds must match, and the inks
            // too unless the token is blank and no dots are drawn for spaces.
            const bool colorJoins = (specialLine_ && !specialDefaultFg_) || rowSelected_ ||
                                    (bg == runBg_ && (fg == runFg_ || (blank && !special_)));
            if (styleJoins && colorJoins) {
                if (runText_.size() + chars.size() > runText_.capacity())
                    runText_.reserve(runText_.size() + chars.size() + 32);
                runText_.append(chars);
                return;
            }
            // The waiting run is painted before its fields are overwritten with the new token's.
            PaintRun(false);
        }
        runText_.assign(chars);
        runBefore_ = before;
        runFg_ = fg;
        runBg_ = bg;
        runStyle_ = style;
    }

    // The inks of this paint's tokens: a few attributes on a few grounds.
    TColor Ink(const TTxHighlighterAttributes& attr, TColor ground)
    {
        // The cache lasts for one paint and is searched from the front. It stops growing at 32
        // entries; further pairs are worked out each time.
        for (const TInk& i : inks_)
            if (i.attr == &attr && i.ground == ground)
                return i.ink;
        const TColor ink = AttributeInk(attr, view_.Font.Color(), ground);
        if (inks_.size() < 32)
            inks_.push_back({&attr, ground, ink});
        return ink;
    }

    void PaintRun(bool fill)
    {
        const int b = runBefore_;
        const int n = static_cast<int>(runText_.size());
        // The run's columns within the painted range, c2 exclusive: with 10 columns before it and
        // 5 chars it covers 11 to 15, so c2 is 16. If firstCol_ is 13, c1 becomes 13.
        const int c1 = std::max(firstCol_, b + 1);
        const int c2 = std::min(lastCol_, b + n + 1);
        bool before = false;
        bool inside = rowSelected_;
        bool after = false;
        bool split = false;
        // For a run from 11 to 16 and a selection from 12 to 14 all three flags are set, and the
        // run is painted as 11 to 12, 12 to 14 and 14 to 16. If no edge falls in the run, it goes
        // out in one piece.
        if (complex_) {
            before = c1 < selStartCol_;
            inside = c1 < selEndCol_ && c2 >= selStartCol_;
            after = c2 >= selEndCol_;
            split = inside && (before || after);
        }
        if (n > 0) {
            // An ordinary line takes the token's colours. A special line keeps its ground, and its
            // ink too unless eoSpecialLineDefaultFg gives the ink back to the tokens.
            if (!specialLine_) {
                curFg_ = runFg_;
                curBg_ = runBg_;
            } else if (specialDefaultFg_) {
                curFg_ = runFg_;
            }
            drawer_.SetStyle(runStyle_);
            if (split) {
                if (before) {
                    SetNormal();
                    // The right side is set before each piece and PaintChars then moves the left
                    // side up to it, so the pieces have to be painted from left to right.
                    SetTokenRight(X(selStartCol_));
                    PaintChars(runText_, b, c1, selStartCol_);
                }
                SetSelected();
                SetTokenRight(X(std::min(selEndCol_, c2)));
                PaintChars(runText_, b, std::max(selStartCol_, c1), std::min(selEndCol_, c2));
                if (after) {
                    SetNormal();
                    SetTokenRight(X(c2));
                    PaintChars(runText_, b, selEndCol_, c2);
                }
            } else {
                if (inside)
                    SetSelected();
                else
                    SetNormal();
                SetTokenRight(X(c2));
                PaintChars(runText_, b, c1, c2);
            }
        }
        // Only the last run of a row fills the rest; an earlier one would cover the space of those
        // still to come.
        if (fill)
            FillRowEnd(n);
    }

    // The clamp keeps the rectangle from turning inside out and from leaving the text area.
    void SetTokenRight(int x) { tokenRect_.Right = std::clamp(x, tokenRect_.Left, area_.Right); }

    void FillRowEnd(int n)
    {
        if (tokenRect_.Left >= area_.Right)
            return;
        // The space after the text takes the line's ground, not that of the last token.
        if (!specialLine_)
            curBg_ = lineBg_;
        int left = tokenRect_.Left;
        // A slanted or bold last character reaches into the next cell. The cells it reaches are
        // filled like the rest and its ink drawn again over them: a strip left out would show
        // whatever the window held there before (fonts without the face reach far).
        int overhang = 0;
        const int inkX = X(runBefore_ + n); // the last character's cell
        // The ink is read before SetNormal or SetSelected replaces it, so that the last character
        // is redrawn in the colour it had.
        const TColor ink = drawer_.ForeColor();
        if (n > 0 && !runStyle_.Empty()) {
            const char16_t last = BytesToQString(std::string_view(runText_).substr(runText_.size() - 1), drawer_.DecodesOem()).at(0).unicode();
            TABC abc;
            // A and B together reach to the end of the ink. In cells of 8, A 0, B 10 and C -2 give
            // a width of 10 and an overhang of 2; a positive C is only space after the ink.
            // Without these widths the text width has to do.
            const int width = canvas_.CharABCWidths(last, abc) ? abc.A + abc.B + (abc.C >= 0 ? abc.C : 0)
                                                                : canvas_.TextWidth(QString(QChar(last)));
            overhang = std::max(0, width - cw_);
        }
        const int fillLeft = left;
        // Each call fills from where the last one stopped. A limit that has already been passed
        // fills nothing, so the three calls for a cut row also work when the text ended inside or
        // after the selection.
        auto fill = [&](int right) {
            right = std::min(right, area_.Right);
            if (left < right) {
                canvas_.FillRect(TRect{left, rowRect_.Top, right, rowRect_.Bottom});
                left = right;
            }
        };
        if (!complex_) {
            if (rowSelected_)
                SetSelected();
            else
                SetNormal();
            fill(area_.Right);
        } else {
            SetNormal();
            fill(X(selStartCol_));
            SetSelected();
            fill(X(selEndCol_));
            SetNormal();
            fill(area_.Right);
        }
        // Spaces and tabs leave no ink to redraw. The strip limits the drawing to the cells just
        // filled, so the part in the character's own cell is not drawn twice.
        if (overhang > 0 && fillLeft < area_.Right && runText_.back() != ' ' && runText_.back() != '\t') {
            const TRect strip{fillLeft, rowRect_.Top, std::min(area_.Right, fillLeft + overhang), rowRect_.Bottom};
            const TColor fg = drawer_.ForeColor();
            const TBkMode mode = canvas_.BkMode();
            drawer_.SetForeColor(ink);
            // The background has just been filled, possibly in two colours, so the character goes
            // over it without a ground of its own.
            canvas_.SetBkMode(bkTransparent);
            drawer_.ExtTextOut(inkX, rowRect_.Top, ETO_CLIPPED, &strip, std::string_view(runText_).substr(runText_.size() - 1));
            canvas_.SetBkMode(mode);
            drawer_.SetForeColor(fg);
        }
        tokenRect_.Left = area_.Right;
    }

    // Columns f to l (exclusive) of a token whose first character is at column before + 1.
    void PaintChars(std::string_view token, int before, int f, int l)
    {
        const int len = static_cast<int>(token.size());
        if (l > f && !tokenRect_.IsEmpty()) {
            int x = X(f);
            // With 10 columns before the token, f 13 starts at its third character and l 16 ends
            // after the fifth.
            int e = std::max(f - before, 1); // 1-based in the token
            if (e <= len) {
                // A piece that starts on the second half of a character begins one byte and one
                // cell earlier, so that the whole character is drawn; tokenRect_ limits the opaque
                // area.
                if (e > 1 && dbcs_ && IsTrailByte(token, e - 1)) {
                    x -= cw_;
                    --e;
                }
                const int last = std::min(l - before - 1, len);
                std::string shown(token.substr(static_cast<std::size_t>(e - 1), static_cast<std::size_t>(std::max(0, last - e + 1))));
                bool tabs = false;
                // Tabs are drawn as spaces, without the dot. Their glyphs follow in
                // PaintTabGlyphs, which looks at the token itself because shown no longer has the
                // tabs.
                for (char& c : shown) {
                    if (c == ' ' && special_) {
                        c = dot_;
                    } else if (c == '\t') {
                        c = ' ';
                        tabs = special_;
                    }
                }
                drawer_.ExtTextOut(x, tokenRect_.Top, ETO_OPAQUE, &tokenRect_, shown);
                if (tabs)
                    PaintTabGlyphs(token, before, e, l);
            } else {
                // The token ends before this piece, so there is only ground to paint.
                canvas_.FillRect(tokenRect_);
            }
        }
        // The next piece starts where this one ended, even if nothing was drawn.
        tokenRect_.Left = tokenRect_.Right;
    }

    // A guillemet centred on every tab's span; a tab is a run of tab characters as wide as it reaches.
    void PaintTabGlyphs(std::string_view token, int before, int e, int l)
    {
        const int tabWidth = std::max(view_.TabWidth, 1);
        const int lastPos = l - before - 1;
        int pos = e;
        const TBkMode mode = canvas_.BkMode();
        canvas_.SetBkMode(bkTransparent);
        while (pos <= lastPos && pos <= static_cast<int>(token.size())) {
            if (token[static_cast<std::size_t>(pos - 1)] != '\t') {
                ++pos;
                continue;
            }
            const int column = before + pos;
            // The span reaches to the next tab stop: column 11 with width 8 gives 8 - 2 = 6, so
            // the tab fills 11 to 16. The glyph then starts half a cell into column 13 and is
            // centred where 13 and 14 meet. An odd span of 5 from column 4 puts it in column 6.
            const int span = tabWidth - (column - 1) % tabWidth;
            const int x = X(before + pos + span / 2 - 1) + (span % 2 ? cw_ : cw_ / 2);
            const TRect cell{x, tokenRect_.Top, x + cw_, tokenRect_.Bottom};
            drawer_.ExtTextOut(x, tokenRect_.Top, ETO_CLIPPED, &cell, std::string_view(&guillemet_, 1));
            pos += span;
        }
        canvas_.SetBkMode(mode);
    }

    const TCustomTxEdit::TPaintView& view_;
    TCanvas& canvas_;
    TheTextDrawer& drawer_;
    TRect area_;
    // The painted columns count from 1 within a row, and lastCol_ is exclusive.
    int firstCol_;
    int lastCol_;
    int cw_;
    int lh_;
    bool special_;
    bool specialDefaultFg_;
    bool dbcs_;
    char dot_ = ' ';
    char guillemet_ = ' ';
    char pilcrow_ = ' ';
    bool rightEdge_ = false;
    int rightEdgeX_ = 0;

    bool selShown_ = false;
    TTxSelectionMode mode_ = smNormal;
    std::pair<int, int> selLines_{0, 0};
    TViewCoord selStart_{};
    TViewCoord selEnd_{};

    bool currentLine_ = false;
    bool specialLine_ = false;
    struct TInk {
        const TTxHighlighterAttributes* attr;
        TColor ground, ink;
    };
    // The entries hold attribute addresses, so they are valid only while the highlighter's
    // attributes stay where they are, as they do for one paint.
    std::vector<TInk> inks_;
    TColor lineFg_ = clWindowText;
    TColor lineBg_ = clWindow;
    TColor selFg_ = clHighlightText;
    TColor selBg_ = clHighlight;
    TColor curFg_ = clWindowText;
    TColor curBg_ = clWindow;

    // The selected columns of the present row, the end exclusive; both are 0 if it has none.
    int selStartCol_ = 0;
    int selEndCol_ = 0;
    // A selection edge falls inside the painted columns, so the row needs both colour pairs. It is
    // never set together with rowSelected_.
    bool complex_ = false;
    bool rowSelected_ = false;
    TRect rowRect_;
    TRect tokenRect_;

    // A painted line's tab expansion; lines without tabs are painted from the list itself.
    std::string expanded_;
    // The line's walk across its rows: tokens that reach past the row painted last, and where
    // the last token the walk handed out ended.
    std::vector<TTxLineToken> carried_;
    // The texts of these tokens are views into expanded_, and ExpandedWindow renews both together.
    std::vector<TTxLineToken> windowTokens_;
    int walkEnd_ = 0;
    // The run waiting to be painted. runBefore_ is the number of columns of the row before its
    // first character, so that character is at runBefore_ + 1.
    std::string runText_;
    int runBefore_ = 0;
    TColor runFg_ = clWindowText;
    TColor runBg_ = clWindow;
    TFontStyles runStyle_;
};

namespace {

// The built-in mark images, made when a mark first needs one.
const TTxInternalImage& InternalMarkImages()
{
    // The images are made by the first call and live until the program ends. PaintMark turns away
    // indices above 9 before it asks for them.
    static const TTxInternalImage images(10, "TxEditInternalImages");
    return images;
}

} // namespace

// Paints the gutter of one paint: background and line numbers, word-wrap glyphs, the border and
// the marks, then tells OnGutterPaint where the marks of each line end.
class TTxGutterPainter {
public:
    // Members are set in the order of their declaration, so gutter_ has to stay ahead of gradient_
    // and color_, which read it, and view_ ahead of gutter_.
    TTxGutterPainter(const TCustomTxEdit::TPaintView& view, TCanvas& canvas, const TRect& rect, int firstRow,
                     int lastRow)
        : view_(view), gutter_(view.Gutter), canvas_(canvas), rect_(rect), firstRow_(firstRow), lastRow_(lastRow),
          firstLine_(view.RowToLine(firstRow)), lastLine_(view.RowToLine(lastRow)), gradient_(gutter_.Gradient()),
          color_(gutter_.Color())
    {
    }

    void Paint()
    {
        // The gradient is laid over the whole gutter and not over the part asked for, so that a
        // partial repaint gives each spot the same shade.
        if (gradient_)
            GradientFill(canvas_, gutter_.GradientStartColor(), gutter_.GradientEndColor(), true,
                         TRect{0, 0, view_.GutterWidth, view_.ClientHeight}, gutter_.GradientSteps());
        canvas_.SetBrushColor(color_);
        // PaintNumbers fills the ground around its numbers itself; the plain fill is needed only
        // when there are no numbers and no gradient.
        if (gutter_.ShowLineNumbers())
            PaintNumbers();
        else if (!gradient_)
            Fill(rect_.Top, rect_.Bottom);
        if (view_.WordWrapper && view_.WordWrapGlyph.Visible())
            PaintWrapGlyphs();
        // The border lies in the gutter's last two pixels, so a rectangle that ends before them
        // does not touch it.
        if (gutter_.BorderStyle() != gbsNone && rect_.Right >= view_.GutterWidth - 2)
            PaintBorder();
        const bool marksDrawn =
            view_.BookMarkOptions.GlyphsVisible() && view_.Marks.Count() > 0 && lastLine_ >= firstLine_;
        if (marksDrawn)
            PaintMarks();
        if (view_.GutterPaintHooked())
            for (int line = firstLine_; line <= lastLine_; ++line) {
                const int row = view_.LineToRow(line);
                // The offsets exist only if PaintMarks ran, and only for painted rows. In other
                // cases the handler is told 0, as for a line without marks.
                const int x = marksDrawn && row >= firstRow_ && row <= lastRow_
                    ? offsets_[static_cast<std::size_t>(row - firstRow_)]
                    : 0;
                view_.GutterPainted(line, x, view_.RowY(row));
            }
    }

private:
    void Fill(int top, int bottom)
    {
        // An empty or reversed span is ignored, so callers may pass a gap without checking it. The
        // brush is set each time as the steps in between may have changed it.
        if (top < bottom) {
            canvas_.SetBrushColor(color_);
            canvas_.FillRect(TRect{rect_.Left, top, rect_.Right, bottom});
        }
    }

    void PaintNumbers()
    {
        TheTextDrawer& drawer = view_.Drawer;
        const bool ownFont = gutter_.UseFontStyle();
        if (ownFont)
            drawer.SetBaseFont(&gutter_.Font());
        else
            drawer.SetStyle(TFontStyles{});
        // Guards run in reverse order: drawing ends first, and then the text font is put back.
        // Both happen even if a gutter handler throws.
        TScopeGuard restoreFont([&] {
            if (ownFont)
                drawer.SetBaseFont(&view_.Font);
        });
        drawer.BeginDrawing(&canvas_);
        TScopeGuard endDrawing([&drawer] { drawer.EndDrawing(); });
        const TColor textColor = ownFont ? gutter_.Font().Color() : view_.Font.Color();
        drawer.SetForeColor(textColor);
        drawer.SetBackColor(color_);
        // The numbers are drawn by the canvas and not by the drawer, so the canvas needs the
        // colours as well.
        canvas_.SetTextColor(static_cast<TColor>(ColorToRGB(textColor)));
        canvas_.SetBkColor(static_cast<TColor>(ColorToRGB(color_)));
        const int gutterWidth = view_.GutterWidth;
        // The bottom starts at the top of the rectangle, so the first gap is measured from there.
        TRect lineRect{rect_.Left, rect_.Top, std::max(rect_.Right, gutterWidth - 2), rect_.Top};
        for (int line = firstLine_; line <= lastLine_; ++line) {
            const int y = view_.RowY(view_.LineToRow(line));
            // The continuation rows of a wrapped line have no number: if lines start at rows 3 and
            // 6, this fills rows 4 and 5 before the next number is painted.
            if (view_.WordWrapper && !gradient_)
                Fill(lineRect.Bottom, y);
            lineRect.Top = y;
            lineRect.Bottom = y + view_.LineHeight;
            const QString shown = BytesToQString(view_.GutterText(line), drawer.Oem());
            const TSize extent = canvas_.TextExtent(shown);
            // The number is set against the right side: a gutter of 40, a right offset of 4 and a
            // text 16 wide give 40 - 4 - 16 - 2 = 18.
            const int x = gutterWidth - gutter_.RightOffset() - extent.cx - 2;
            const int ty = y + (view_.LineHeight - extent.cy) / 2;
            // An opaque background would punch a plain box into the gradient.
            if (gradient_) {
                canvas_.SetBkMode(bkTransparent);
                canvas_.TextOut(x, ty, shown);
                canvas_.SetBkMode(bkOpaque);
            } else {
                canvas_.ExtTextOut(x, ty, ETO_OPAQUE, &lineRect, shown, nullptr);
            }
        }
        if (!gradient_)
            Fill(std::max(lineRect.Bottom, rect_.Top), rect_.Bottom);
    }

    void PaintWrapGlyphs()
    {
        const TTxGlyph& glyph = view_.WordWrapGlyph;
        const int x = view_.GutterWidth - gutter_.RightOffset() - glyph.GlyphWidth() - 2;
        const bool clear = canvas_.BrushClear();
        if (gradient_)
            canvas_.SetBrushClear(true);
        for (int row = firstRow_; row <= lastRow_; ++row)
            if (view_.LineToRow(view_.RowToLine(row)) != row)
                glyph.Draw(canvas_, x, view_.RowY(row), view_.LineHeight);
        canvas_.SetBrushClear(clear);
    }

    void PaintBorder()
    {
        const int gutterWidth = view_.GutterWidth;
        canvas_.SetPenWidth(1);
        canvas_.SetPenColor(gutter_.BorderColor());
        // The middle style puts its line in the last pixel but one and paints the last in the
        // gutter's colour; the other style has the line in the last pixel.
        if (gutter_.BorderStyle() == gbsMiddle) {
            canvas_.MoveTo(gutterWidth - 2, rect_.Top);
            canvas_.LineTo(gutterWidth - 2, rect_.Bottom);
            canvas_.SetPenColor(color_);
        }
        canvas_.MoveTo(gutterWidth - 1, rect_.Top);
        canvas_.LineTo(gutterWidth - 1, rect_.Bottom);
    }

    // Bookmarks and plain marks in two passes, the kind DrawBookmarksFirst names first.
    void PaintMarks()
    {
        offsets_.assign(static_cast<std::size_t>(std::max(0, lastRow_ - firstRow_ + 1)), 0);
        const TTxEditMarkList& marks = view_.Marks;
        const bool bookmarksFirst = view_.BookMarkOptions.DrawBookmarksFirst();
        bool skipped = false;
        // The first pass paints one kind and notes whether it met the other; if it did not, the
        // second pass is left out.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < marks.Count(); ++i) {
                TTxEditMark* m = marks.Items(i);
                if (!m || !m->Visible() || m->Line() < firstLine_ || m->Line() > lastLine_)
                    continue;
                const int row = view_.LineToRow(m->Line());
                // The line may be among the painted ones while its first row is scrolled out. The
                // test also keeps PaintMark's index inside offsets_.
                if (row < firstRow_ || row > lastRow_)
                    continue;
                if (m->IsBookmark() != (pass == 0 ? bookmarksFirst : !bookmarksFirst)) {
                    skipped = true;
                    continue;
                }
                PaintMark(*m, row);
            }
            if (!skipped)
                break;
        }
    }

    void PaintMark(const TTxEditMark& mark, int row)
    {
        const TTxBookMarkOpt& options = view_.BookMarkOptions;
        TCustomImageList* images = options.BookmarkImages();
        // A reference, so that each mark moves the place for the next one on its row.
        int& offset = offsets_[static_cast<std::size_t>(row - firstRow_)];
        const int y = view_.RowY(row);
        if (mark.InternalImage() || !images) {
            if (mark.ImageIndex() > 9)
                return;
            // Only the first built-in image of a row is drawn, but later ones still move the
            // offset that OnGutterPaint is told.
            if (offset == 0)
                InternalMarkImages().Draw(canvas_, mark.ImageIndex(), options.LeftMargin() + offset, y,
                                          view_.LineHeight);
        } else {
            if (mark.ImageIndex() < 0 || mark.ImageIndex() >= images->Count())
                return;
            // Marks of the kind painted first all go to the margin, one over the other, and those
            // of the second kind line up beside them. With an Xoffset of 12 the first kind is at 0
            // and the others at 12, 24 and so on, even if the row has none of the first kind.
            if (mark.IsBookmark() == options.DrawBookmarksFirst())
                offset = 0;
            else if (offset == 0)
                offset = options.Xoffset();
            images->Draw(canvas_, options.LeftMargin() + offset, y, mark.ImageIndex());
        }
        offset += options.Xoffset();
    }

    const TCustomTxEdit::TPaintView& view_;
    const TTxGutter& gutter_;
    TCanvas& canvas_;
    TRect rect_;
    int firstRow_;
    int lastRow_;
    int firstLine_;
    int lastLine_;
    bool gradient_;
    TColor color_;
    // One x offset per painted row, indexed only inside firstRow..lastRow.
    std::vector<int> offsets_;
};

void TCustomTxEdit::ReportHighlighterLoop(const std::string& message)
{
    if (highlighterLoopReported_)
        return;
    // The flag is set before the message is queued, so further stuck rows of the same paint do not
    // queue more. The message is copied into the timer's callback, which is dropped if the editor
    // is destroyed first.
    highlighterLoopReported_ = true;
    // After the paint: a message box opened inside it would paint into a half-drawn window.
    QTimer::singleShot(0, this, [message] { HandleApplicationException(Exception(message)); });
}

void TCustomTxEdit::DrawTextLines(TCanvas& canvas, const TRect& rect, int firstRow, int lastRow, int firstColumn,
                                  int lastColumn)
{
    const int firstLine = RowToLine(firstRow);
    const int lastLine = RowToLine(lastRow);
    TRect area = rect;
    // The 2 pixels between the gutter and the text hold no characters and are filled here. The
    // text area then starts after them, while rect keeps the full clip for the test of the right
    // edge.
    if (rect.Left < gutterWidth_ + 2) {
        if (highlighter_)
            highlighter_->ClearRange();
        canvas.SetBrushColor(LineBackground(false));
        canvas.FillRect(TRect{std::max(rect.Left, gutterWidth_), rect.Top, gutterWidth_ + 2, rect.Bottom});
        area.Left = gutterWidth_ + 2;
    }
    // The row painter keeps a reference to the view, so the view has to be declared first.
    const TPaintView view(*this);
    TTxRowPainter rows(view, canvas, rect, area, firstColumn, lastColumn);
    canvas.SetPenWidth(1);
    if (lastLine >= firstLine) {
        rows.PrepareSelection(firstLine, lastLine);
        textDrawer_->SetStyle(font_->Style());
        textDrawer_->BeginDrawing(&canvas);
        // The guard ends with this block, so the drawer has let go of the canvas before the space
        // below the text is filled, also when painting throws.
        TScopeGuard endDrawing([this] { textDrawer_->EndDrawing(); });
        rows.PaintLines(firstLine, lastLine, firstRow, lastRow);
    }
    // The space below the last row: with top row 1, last row 10 and lines of 16 it starts at 160.
    // The right edge is drawn on through it.
    const int bandTop = (lastRow - topRow_ + 1) * lineHeight_;
    if (bandTop < rect.Bottom) {
        if (highlighter_)
            highlighter_->ClearRange();
        canvas.SetBrushColor(LineBackground(false));
        canvas.FillRect(TRect{area.Left, std::max(bandTop, rect.Top), area.Right, rect.Bottom});
        if (rows.RightEdgeShown()) {
            canvas.SetPenColor(rightEdgeColor_);
            canvas.MoveTo(rows.RightEdgeX(), std::max(bandTop, rect.Top));
            canvas.LineTo(rows.RightEdgeX(), rect.Bottom + 1);
        }
    }
}

void TCustomTxEdit::DrawGutter(TCanvas& canvas, const TRect& rect, int firstRow, int lastRow)
{
    const TPaintView view(*this);
    TTxGutterPainter(view, canvas, rect, firstRow, lastRow).Paint();
}

void TCustomTxEdit::NotifyPaint(TCanvas* canvas)
{
    if (OnPaint)
        OnPaint(this, canvas);
}

void TCustomTxEdit::NotifyPaintTransientEx(TCanvas* canvas, TTransientType type)
{
    if (OnPaintTransient)
        OnPaintTransient(this, canvas, type);
}

void TCustomTxEdit::NotifyPaintTransient(TTransientType type)
{
    // Transient drawings go straight onto the window outside a paint; without a handler
    // nothing needs a painter.
    if (!OnPaintTransient || !isVisible())
        return;
    // The counter is above zero while the handler runs. Outside a paint there is no canvas to
    // offer, so the handler gets a null one.
    ++transientPaintCount_;
    NotifyPaintTransientEx(nullptr, type);
    --transientPaintCount_;
}

// ---- caret ----

bool TCustomTxEdit::CaretShown() const { return stateFlags_.Contains(esCaretVisible) && caretBlinkOn_; }

QRect TCustomTxEdit::CaretRect() const { return QRect(caretPixel_, caretSize_); }

void TCustomTxEdit::InitializeCaret()
{
    const TTxEditCaretType shape = insertMode_ ? insertCaret_ : overwriteCaret_;
    // The sizes below subtract 2 from this, so the minimum keeps them from going negative. With
    // lines of 16 the horizontal bar is 2 high at 14, the half block 7 high at 7, and the block 14
    // high at 0.
    const int lh = std::max(lineHeight_, 2);
    switch (shape) {
    case ctHorizontalLine:
        caretSize_ = QSize(charWidth_, 2);
        caretOffset_ = QPoint(0, lh - 2);
        break;
    case ctHalfBlock:
        caretSize_ = QSize(charWidth_, (lh - 2) / 2);
        caretOffset_ = QPoint(0, (lh - 2) / 2);
        break;
    case ctBlock:
        caretSize_ = QSize(charWidth_, lh - 2);
        caretOffset_ = QPoint(0, 0);
        break;
    case ctVerticalLine:
    default:
        caretSize_ = QSize(2, lh - 2);
        // One pixel to the left, so that the bar stands across the border between two cells.
        caretOffset_ = QPoint(-1, 0);
        break;
    }
    if (hasFocus()) {
        // ShowSystemCaret does nothing for a caret that is already visible; hiding it first makes
        // the blink start anew with the new shape.
        HideSystemCaret();
        UpdateCaret();
    }
}

void TCustomTxEdit::UpdateCaret() { PlaceCaret(false); }

void TCustomTxEdit::PlaceCaret(bool afterPaint)
{
    // The caret cannot be placed now, so the flag notes that it is due. A paint brings no new
    // caret position and leaves the flag alone.
    if (paintLock_ > 0 || !hasFocus()) {
        if (!afterPaint)
            SetState(esCaretChanged, true);
        return;
    }
    TViewCoord v = CaretViewPosition();
    // Under word wrap the row does not scroll sideways, so a caret further right is shown just
    // after the last column.
    if (wordWrapper_ && v.ViewColumn > charsInWindow_ + 1)
        v.ViewColumn = charsInWindow_ + 1;
    const QPoint p = ViewCoordToPixels(v) + caretOffset_ + QPoint(0, 1);
    // After a paint only a view that moved under the caret moves it; anything else would
    // repaint the caret for ever.
    if (afterPaint && p == caretPixel_)
        return;
    SetState(esCaretChanged, false);
    // CaretRect is worked out from caretPixel_, so the old place has to be taken before that
    // changes, or it would not be repainted.
    const QRect old = CaretRect();
    caretPixel_ = p;
    const bool inside = p.x() >= gutterWidth_ && p.x() < ClientWidth() && p.y() >= 0 && p.y() < ClientHeight();
    if (stateFlags_.Contains(esCaretVisible))
        viewport()->update(old);
    if (inside)
        ShowSystemCaret();
    else
        HideSystemCaret();
    // A caret that has just moved is shown at once, even if the blink was in its off phase.
    caretBlinkOn_ = true;
    viewport()->update(CaretRect());
    // Input methods place their windows by the caret, so they are told when it moves to a visible
    // spot.
    if (inside)
        updateMicroFocus();
}

void TCustomTxEdit::ShowSystemCaret()
{
    if (options_.Contains(eoNoCaret) || stateFlags_.Contains(esCaretVisible))
        return;
    SetState(esCaretVisible, true);
    caretBlinkOn_ = true;
    caretBlinks_ = 0;
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers one on and one off phase, so the timer runs at half of it: 1000 ms
    // gives a change each 500. A time of zero or less starts no timer and the caret stays on.
    if (flash > 0) {
        blinkTimer_->start(flash / 2);
    }
    viewport()->update(CaretRect());
}

void TCustomTxEdit::HideSystemCaret()
{
    if (!stateFlags_.Contains(esCaretVisible))
        return;
    // The flag goes first, so that the repaint asked for below leaves the caret out.
    SetState(esCaretVisible, false);
    blinkTimer_->stop();
    viewport()->update(CaretRect());
}

void TCustomTxEdit::BlinkCaret()
{
    caretBlinkOn_ = !caretBlinkOn_;
    ++caretBlinks_;
    // Blinking stops only in an on phase, so that the caret stays visible afterwards. With an
    // interval of 500 ms, 20 changes reach a timeout of 10000; a timeout of 0 means no limit. The
    // product is taken in 64 bits so that it cannot overflow.
    if (caretBlinkOn_ && caretBlinkTimeout_ > 0 &&
        std::int64_t(caretBlinks_) * blinkTimer_->interval() >= caretBlinkTimeout_)
        blinkTimer_->stop();
    viewport()->update(CaretRect());
}

bool TCustomTxEdit::CaretBlinking() const { return blinkTimer_->isActive(); }

void TCustomTxEdit::WakeCaret()
{
    // The count starts again even if the timer is still running, which puts the timeout off. A
    // running timer is not restarted, so the rhythm of the blink stays even.
    caretBlinks_ = 0;
    const int flash = QApplication::cursorFlashTime();
    if (stateFlags_.Contains(esCaretVisible) && !blinkTimer_->isActive() && flash > 0)
        blinkTimer_->start(flash / 2);
}

namespace {

// Switching to another window or opening a menu keeps the focus where it is inside the window.
bool FocusMovedInsideWindow(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

void TCustomTxEdit::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (OnEnter && FocusMovedInsideWindow(event->reason()))
        RunReportingFailures([&] { OnEnter(this); });
    // The handler comes before the command, and the caret is set up after both, so it appears as
    // they leave the editor.
    ProcessCommand(ecFocusGained);
    InitializeCaret();
    UpdateCaret();
    // A selection hidden without the focus becomes visible again, so its rows have to be
    // repainted.
    if (hideSelection_ && HasSelection())
        InvalidateSelection();
}

void TCustomTxEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (OnExit && FocusMovedInsideWindow(event->reason()))
        RunReportingFailures([&] { OnExit(this); });
    ProcessCommand(ecFocusLost);
    // The handler or the command may have brought the focus back; then the caret and the selection
    // stay as they are.
    if (!hasFocus()) {
        HideSystemCaret();
        if (hideSelection_ && HasSelection())
            InvalidateSelection();
    }
}
