// The editor control's life cycle, properties and option setters, font measuring and the
// highlighter link.
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxTextDrawer.h"
#include <QCursor>
#include <QFontInfo>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

// Builds and tears down the editor control and keeps its derived state in step with its settings.
// Changes to the font, line spacing or highlighter go through FontChanged, which measures the
// character cell, and then SizeOrFontChanged, which turns it into columns and rows per window;
// that order matters because the second uses the results of the first. GutterChanged settles the
// gutter width and with it the text offset. The sub-objects report back through callbacks wired in
// the constructor and cut in the destructor, and undo items added to either list drive the
// modified flag and the change event.
TTxEditorOptions TxDefaultEditorOptions()
{
    return TTxEditorOptions{eoAutoIndent, eoDragDropEditing, eoEnhanceEndKey, eoGroupUndo, eoScrollPastEol,
                            eoShowScrollHint, eoSmartTabDelete, eoSmartTabs, eoTabsToSpaces};
}

TCustomTxEdit::TCustomTxEdit(QWidget* parent) : QAbstractScrollArea(parent)
{
    lines_ = std::make_unique<TTxEditStringList>();
    lines_->OnChanging = [this](TObject* s) { LinesChanging(s); };
    lines_->OnChange = [this](TObject*) { HandleLinesChanged(); };
    lines_->OnCleared = [this](TObject* s) { LinesCleared(s); };
    lines_->OnLinesDeleted = [this](TObject* s, int i, int n) { LinesDeleted(s, i, n); };
    lines_->OnLinesInserted = [this](TObject* s, int i, int n) { LinesInserted(s, i, n); };
    lines_->OnLinesReplaced = [this](TObject* s, int i, int n) { LinesPutted(s, i, n); };
    rangeTimer_ = new QTimer(this);
    // A zero interval fires once the event loop has handled its waiting events, so RangeScanStep
    // runs in between them.
    rangeTimer_->setInterval(0);
    connect(rangeTimer_, &QTimer::timeout, this, [this] { RangeScanStep(); });
    internalFont_ = std::make_unique<TFont>();
    undoList_ = std::make_unique<TTxEditUndoList>();
    redoList_ = std::make_unique<TTxEditUndoList>();
    undoList_->OnAddedUndo = [this](TObject* s) { UndoAdded(s); };
    redoList_->OnAddedUndo = [this](TObject* s) { UndoAdded(s); };
    selectedColor_ = std::make_unique<TTxSelectedColor>();
    selectedColor_->OnChange = [this](TObject*) { InvalidateSelection(); };
    bookMarkOpt_ = std::make_unique<TTxBookMarkOpt>(this);
    bookMarkOpt_->OnChange = [this](TObject*) { InvalidateGutter(); };
    gutter_ = std::make_unique<TTxGutter>();
    gutter_->OnChange = [this](TObject*) { GutterChanged(); };
    gutterWidth_ = gutter_->Width();
    wordWrapGlyph_ = std::make_unique<TTxGlyph>(static_cast<TColor>(0x00FF00), "TxEditWrapped");
    wordWrapGlyph_->OnChange = [this](TObject*) { InvalidateGutter(); };
    textOffset_ = gutterWidth_ + 2;
    // Qt no longer clears the background before a paint, so painting has to cover every pixel of
    // the viewport itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 150);
    viewport()->setCursor(Qt::IBeamCursor);
    font_ = std::make_unique<TFont>();
    font_->SetName("Courier New");
    font_->SetSize(10);
    font_->SetCharset(DEFAULT_CHARSET);
    // Cells as wide as bold text, so bold tokens fit their columns.
    textDrawer_ = std::make_unique<TheTextDrawer>(TFontStyles{fsBold}, font_.get());
    // Hooked up only after the name, size and charset are set and the drawer exists, so those
    // first changes do not start a measuring run.
    font_->OnChange = [this](TObject* s) { FontObjectChanged(s); };
    // Clicks give the focus in the press handling, which leaves it alone for a right click.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    keystrokes_ = std::make_unique<TTxEditKeyStrokes>(this);
    marks_ = std::make_unique<TTxEditMarkList>();
    marks_->OnChange = [this](TObject*) { InvalidateGutter(); };
    LoadDefaultKeystrokes();
    lines_->SetTabWidth(tabWidth_);
    options_ = TxDefaultEditorOptions();
    scrollTimer_ = new QTimer(this);
    scrollTimer_->setInterval(100);
    ConnectMouse();
    ConnectScrollBars();
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setInterval(500);
    connect(blinkTimer_, &QTimer::timeout, this, [this] { BlinkCaret(); });
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    // SizeOrFontChanged returns at once while this flag is clear, so it has to be set before the
    // first measuring below.
    handleAllocated_ = true;
    FontChanged();
    SizeOrFontChanged(true);
}

TCustomTxEdit::~TCustomTxEdit()
{
    // Set first, so that SetHighlighter(nullptr) only unhooks and skips measuring and rescanning
    // for a control that is going away.
    destroying_ = true;
    SetHighlighter(nullptr);
    SetSearchEngine(nullptr);
    handleAllocated_ = false;
    // The line list outlives the handlers that would reach into the half-destroyed control.
    lines_->OnChanging = nullptr;
    lines_->OnChange = nullptr;
    lines_->OnCleared = nullptr;
    lines_->OnLinesDeleted = nullptr;
    lines_->OnLinesInserted = nullptr;
    lines_->OnLinesReplaced = nullptr;
    undoList_->OnAddedUndo = nullptr;
    redoList_->OnAddedUndo = nullptr;
    font_->OnChange = nullptr;
    gutter_->OnChange = nullptr;
    marks_->OnChange = nullptr;
    selectedColor_->OnChange = nullptr;
    bookMarkOpt_->OnChange = nullptr;
    wordWrapGlyph_->OnChange = nullptr;
}

// ---- data ----

int TCustomTxEdit::LineCount() const { return lines_->Count(); }

// Line numbers count from 1 here and in caretLine_, while the list counts from 0.
std::string TCustomTxEdit::LineText(int line) const { return lines_->Get(line - 1); }

void TCustomTxEdit::SetLines(const TStrings& value) { lines_->Assign(value); }

std::string TCustomTxEdit::BufferText() const { return lines_->Text(); }

void TCustomTxEdit::ReplaceBufferText(const std::string& value) { lines_->SetText(value); }

std::string TCustomTxEdit::CaretLineText() const { return std::string(CaretLineView()); }

// The view owns no text, so it must not be kept across a change of the lines; CaretLineText gives
// a copy for that.
std::string_view TCustomTxEdit::CaretLineView() const { return lines_->View(caretLine_ - 1); }

void TCustomTxEdit::SetKeystrokes(const TTxEditKeyStrokes* value)
{
    // A null map is allowed and leaves the editor with no keystrokes.
    if (value)
        keystrokes_->Assign(*value);
    else
        keystrokes_->Clear();
}

void TCustomTxEdit::LoadDefaultKeystrokes() { keystrokes_->LoadDefaultMap(); }

void TCustomTxEdit::SetState(TTxEditorState state, bool on)
{
    if (on)
        stateFlags_.Include(state);
    else
        stateFlags_.Exclude(state);
}

// ---- properties ----

void TCustomTxEdit::SetOptions(TTxEditorOptions value)
{
    if (value == options_)
        return;
    // The options that differ in either direction: going from {eoSmartTabs, eoTabsToSpaces} to
    // {eoSmartTabs, eoDropFiles} gives {eoDropFiles, eoTabsToSpaces}. It has to be taken before
    // options_ is overwritten.
    const TTxEditorOptions changed = (value - options_) + (options_ - value);
    options_ = value;
    showSpecialChars_ = options_.Contains(eoShowSpecialChars);
    Locked([&] {
        // Puts the caret where it already is, now that options_ holds the new set, so that a
        // position which depends on the options is judged by them.
        PutCaret(CaretPosition());
        if (options_.Contains(eoScrollPastEol)) {
            selectionAnchor_ = ClampSelectionEnd(selectionAnchor_);
            selectionFocus_ = ClampSelectionEnd(selectionFocus_);
        }
    });
    if (changed.Contains(eoDropFiles))
        setAcceptDrops(options_.Contains(eoDropFiles));
    if (changed.Contains(eoShowSpecialChars))
        Invalidate();
    if (changed.Contains(eoDisableScrollArrows) || changed.Contains(eoHideShowScrollbars) ||
        changed.Contains(eoScrollPastEof) || changed.Contains(eoScrollPastEol))
        UpdateScrollBars();
}

void TCustomTxEdit::SetActiveLineColor(TColor value)
{
    if (value == activeLineColor_)
        return;
    activeLineColor_ = value;
    // Only the caret's line is painted in this colour, so the rest of the window needs no repaint.
    InvalidateBufferLine(caretLine_);
}

void TCustomTxEdit::SetBorderStyle(TBorderStyle value)
{
    if (value == borderStyle_)
        return;
    borderStyle_ = value;
    setFrameStyle(value == bsSingle ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
}

void TCustomTxEdit::SetExtraLineSpacing(int value)
{
    extraLineSpacing_ = value;
    // The spacing is added to the line height in FontChanged, so that has to run before the rows
    // in the window are counted again.
    FontChanged();
    SizeOrFontChanged(true);
}

void TCustomTxEdit::SetColor(TColor value)
{
    if (value == color_)
        return;
    color_ = value;
    Invalidate();
}

void TCustomTxEdit::SetHideSelection(bool value)
{
    if (value == hideSelection_)
        return;
    hideSelection_ = value;
    InvalidateSelection();
}

void TCustomTxEdit::SetInsertCaret(TTxEditCaretType value)
{
    if (value == insertCaret_)
        return;
    insertCaret_ = value;
    InitializeCaret();
}

void TCustomTxEdit::SetOverwriteCaret(TTxEditCaretType value)
{
    if (value == overwriteCaret_)
        return;
    overwriteCaret_ = value;
    InitializeCaret();
}

void TCustomTxEdit::SetInsertMode(bool value)
{
    if (value == insertMode_)
        return;
    insertMode_ = value;
    InitializeCaret();
    StatusChanged({stcInsertMode});
}

void TCustomTxEdit::SetMaxScrollWidth(int value)
{
    // The upper limit is one below the largest int, so adding 1 to the width cannot overflow.
    value = std::clamp(value, 1, 2147483646);
    if (value == maxScrollWidth_)
        return;
    maxScrollWidth_ = value;
    if (options_.Contains(eoScrollPastEol))
        UpdateScrollBars();
}

int TCustomTxEdit::MaxUndo() const { return undoList_->MaxUndoActions(); }

void TCustomTxEdit::SetMaxUndo(int value)
{
    // A negative limit is ignored; otherwise both lists get the same one, so redo can hold as much
    // as undo.
    if (value < 0)
        return;
    undoList_->SetMaxUndoActions(value);
    redoList_->SetMaxUndoActions(value);
}

void TCustomTxEdit::MarkModified(bool value)
{
    if (value == modified_)
        return;
    modified_ = value;
    // Closes the current undo group at the moment of saving. Without the break, typing after the
    // save could join the group from before it, and one undo would jump past the saved state.
    if (!value && options_.Contains(eoGroupUndo) && undoList_->CanUndo())
        undoList_->AddGroupBreak();
    // Keeps the list in agreement with the flag, because MarkModifiedFromUndo later derives the
    // flag from this saved point.
    undoList_->SetSavedPoint(!value);
    StatusChanged({stcModified});
}

void TCustomTxEdit::SetReadOnly(bool value)
{
    if (value == readOnly_)
        return;
    readOnly_ = value;
    StatusChanged({stcReadOnly});
}

void TCustomTxEdit::SetRightEdge(int value)
{
    if (value == rightEdge_)
        return;
    rightEdge_ = value;
    Invalidate();
}

void TCustomTxEdit::SetRightEdgeColor(TColor value)
{
    if (value == rightEdgeColor_)
        return;
    rightEdgeColor_ = value;
    if (handleAllocated_ && charWidth_ > 0) {
        // Only a three pixel strip around the line is repainted. With a text offset of 32, an edge
        // at 80 and 8 pixel cells, x is 32 + 640 = 672 and the strip covers 671 to 673. The offset
        // already includes horizontal scrolling.
        const int x = textOffset_ + rightEdge_ * charWidth_;
        RepaintRect(QRect(x - 1, 0, 3, ClientHeight()));
    }
}

void TCustomTxEdit::SetScrollBars(TScrollStyle value)
{
    if (value == scrollBars_)
        return;
    scrollBars_ = value;
    UpdateScrollBars();
    Invalidate();
}

void TCustomTxEdit::SetSearchEngine(TTxEditSearchCustom* value)
{
    if (value == searchEngine_)
        return;
    // The old link is cut first; otherwise the destruction of a former engine would clear the
    // pointer to the new one.
    QObject::disconnect(searchEngineDestroyed_);
    searchEngine_ = value;
    if (value)
        searchEngineDestroyed_ = connect(value, &QObject::destroyed, this, [this] { searchEngine_ = nullptr; });
}

void TCustomTxEdit::SetSelectionMode(TTxSelectionMode value)
{
    selectionMode_ = value;
    // There is no early return for an equal value, because the active mode may differ from the
    // lasting one and is brought back to it here.
    SetActiveSelectionMode(value);
}

void TCustomTxEdit::SetTabWidth(int value)
{
    value = std::clamp(value, 1, 256);
    if (value == tabWidth_)
        return;
    tabWidth_ = value;
    lines_->SetTabWidth(value);
    // Tabs of another width move the places where lines wrap, so the stored breaks have to be
    // worked out again.
    if (wordWrapper_) {
        wordWrapper_->Reset();
        InvalidateGutter();
    }
    Invalidate();
}

void TCustomTxEdit::SetWordWrap(bool value)
{
    if (value == WordWrap())
        return;
    Invalidate();
    // Both values are read before the wrapper is swapped, since the same row number can mean
    // another line afterwards.
    const bool caretWasInView = CaretInView();
    const int oldTopLine = TopLine();
    if (value) {
        wordWrapper_ = MakeWordWrapper();
        // Wrapped text is shown from its first column, so any horizontal scrolling is undone.
        ScrollToColumn(1);
    } else {
        wordWrapper_.reset();
    }
    ScrollToRow(LineToRow(oldTopLine));
    UpdateScrollBars();
    if (options_.Contains(eoScrollPastEol)) {
        IncPaintLock();
        PutCaretEx(false, CaretPosition());
        selectionAnchor_ = ClampSelectionEnd(selectionAnchor_);
        selectionFocus_ = ClampSelectionEnd(selectionFocus_);
        DecPaintLock();
    }
    // A caret the user had scrolled away from stays out of view; only one that was visible is
    // brought back.
    if (caretWasInView)
        EnsureCaretVisible();
}

// ---- font ----

void TCustomTxEdit::SetFont(const TFont& value) { ApplyFont(value); }

void TCustomTxEdit::ApplyFont(const TFont& value)
{
    // Cells are as wide as the widest character of the style mix, so a proportional face would
    // space its letters apart; ask for fixed pitch instead. Monospaced faces often report a
    // larger maximum than average width, so the face's own pitch decides, not the two widths.
    applyingFont_ = true;
    // The requested pitch is not enough, as a font may leave it open; QFontInfo tells the pitch of
    // the face that is really used.
    const bool fixed = value.Pitch() == fpFixed || QFontInfo(value.ToQFont()).fixedPitch();
    if (fixed) {
        font_->Assign(value);
    } else {
        // The caller's font is const, so the pitch is changed on a copy of it.
        internalFont_->Assign(value);
        internalFont_->SetPitch(fpFixed);
        font_->Assign(*internalFont_);
    }
    // Until here the flag makes FontObjectChanged ignore the change reports of the assignments
    // above, so the font is measured once, below, and ApplyFont does not call itself.
    applyingFont_ = false;
    FontChanged();
    SizeOrFontChanged(true);
    if (gutter_->ShowLineNumbers())
        GutterChanged();
}

void TCustomTxEdit::FontObjectChanged(TObject*)
{
    if (applyingFont_)
        return;
    // Changed through the reference: the new state is judged like an assigned font.
    TFont copy;
    // ApplyFont assigns its argument to font_, so it is handed a separate copy and not font_
    // itself.
    copy.Assign(*font_);
    ApplyFont(copy);
}

void TCustomTxEdit::FontChanged()
{
    bool used[4] = {false, false, false, false}; // none, italic, bold, bold+italic
    auto note = [&used](TFontStyles s) {
        // Bold counts 2 and italic 1, so bold italic is index 3, the same order as in kCombos
        // below.
        used[(s.Contains(fsBold) ? 2 : 0) + (s.Contains(fsItalic) ? 1 : 0)] = true;
    };
    // With a highlighter, the styles of its attributes are the ones measured; without one, or with
    // one that has no attributes, the font's own style stands in, so at least one entry is set and
    // the cell size does not stay 0.
    if (highlighter_ && highlighter_->AttributeCount() > 0) {
        for (int i = 0; i < highlighter_->AttributeCount(); ++i)
            note(highlighter_->AttributeByIndex(i)->Style());
    } else {
        note(font_->Style());
    }
    textDrawer_->SetBaseFont(font_.get());
    int height = 0;
    int width = 0;
    static const TFontStyles kCombos[4] = {TFontStyles{}, TFontStyles{fsItalic}, TFontStyles{fsBold},
                                           TFontStyles{fsBold, fsItalic}};
    for (int i = 0; i < 4; ++i) {
        if (!used[i])
            continue;
        textDrawer_->SetStyle(kCombos[i]);
        // The tallest style in use sets the height, so a line with mixed styles still fits its
        // row.
        height = std::max(height, textDrawer_->FontStock().CharHeight());
        // The drawer's cells, sized by its bold metric style, whatever the style drawn.
        width = std::max(width, textDrawer_->CharWidth());
    }
    // The loop leaves the drawer in the last style measured, so the font's own style is put back.
    textDrawer_->SetStyle(font_->Style());
    lineHeight_ = height + extraLineSpacing_;
    charWidth_ = width;
}

void TCustomTxEdit::SizeOrFontChanged(bool fontChanged)
{
    // A character width of 0 means nothing has been measured yet, and it is the divisor below.
    if (!handleAllocated_ || charWidth_ == 0)
        return;
    // The 2 is the gap between gutter and text, as in textOffset_. A client width of 640 with a
    // gutter of 30 and 8 pixel cells gives 608 / 8 = 76 columns; a window narrower than its gutter
    // gives 0, not a negative count.
    charsInWindow_ = std::max(0, (ClientWidth() - gutterWidth_ - 2) / charWidth_);
    linesInWindow_ = lineHeight_ > 0 ? ClientHeight() / lineHeight_ : 0;
    if (wordWrapper_) {
        // Told only after the new column count is in place.
        wordWrapper_->DisplayChanged();
        Invalidate();
    }
    if (fontChanged) {
        if (gutter_->ShowLineNumbers())
            GutterChanged();
        else
            UpdateScrollBars();
        InitializeCaret();
        SetState(esCaretChanged, false);
        Invalidate();
    } else {
        UpdateScrollBars();
    }
    SetState(esScrollBarsChanged, false);
    // Scrolls to the column it already has, so that the position is judged again against the new
    // window size; the row below is treated the same way.
    if (!options_.Contains(eoScrollPastEol))
        ScrollToColumn(firstColumn_);
    if (!options_.Contains(eoScrollPastEof))
        ScrollToRow(topRow_);
}

void TCustomTxEdit::GutterChanged()
{
    // Switching AutoSize or the numbers on takes the digits of the lines already there; a change
    // of the digits comes back here once and is then settled.
    gutter_->UpdateAutoSizeDigits(lines_->Count());
    int cw = charWidth_;
    // Line numbers drawn in the gutter's own font need that font's digit width, which a temporary
    // drawer measures; otherwise the text's cell width serves.
    if (gutter_->ShowLineNumbers() && gutter_->UseFontStyle()) {
        TheTextDrawer measure(TFontStyles{}, &gutter_->Font());
        cw = measure.CharWidth();
    }
    const int w = gutter_->RealGutterWidth(cw);
    // Columns, wrapping and scroll bars depend on the width only, so a change that leaves it alone
    // ends in a plain repaint.
    if (w != gutterWidth_) {
        gutterWidth_ = w;
        // The offset is where column 1 would start, which may lie left of the window. With a
        // gutter of 30, first column 5 and 8 pixel cells it is 32 - 32 = 0, and column 5 lands at
        // 32, just right of the gutter.
        textOffset_ = gutterWidth_ + 2 - (firstColumn_ - 1) * charWidth_;
        if (handleAllocated_ && charWidth_ > 0) {
            charsInWindow_ = std::max(0, (ClientWidth() - gutterWidth_ - 2) / charWidth_);
            if (wordWrapper_)
                wordWrapper_->DisplayChanged();
            UpdateScrollBars();
        }
    }
    Invalidate();
}

// ---- highlighter ----

void TCustomTxEdit::SetHighlighter(TTxCustomHighlighter* value)
{
    if (value == highlighter_)
        return;
    const TTxNotifyMethod handler = TTxNotifyMethod::Of<&TCustomTxEdit::HighlighterChanged>(this);
    if (highlighter_) {
        // The former highlighter may live on, so both its attribute reports and its destroyed
        // signal are cut before the pointer changes.
        highlighter_->UnhookAttributeChange(handler);
        QObject::disconnect(highlighterDestroyed_);
    }
    highlighter_ = value;
    highlighterLoopReported_ = false;
    if (value) {
        value->HookAttributeChange(handler);
        highlighterDestroyed_ = connect(value, &QObject::destroyed, this, [this] { HighlighterDestroyed(); });
    }
    if (!destroying_) {
        if (wordWrapper_)
            wordWrapper_->Reset(); // the break characters come from the highlighter
        // The new attributes may use other styles and so need another cell size, which
        // SizeOrFontChanged picks up at the end.
        FontChanged();
        rangeMarks_.Reset();
        scanMarks_.Clear();
        RescanRanges();
        SizeOrFontChanged(true);
    }
}

void TCustomTxEdit::HighlighterDestroyed()
{
    // The attribute chain went with the highlighter; only forget it.
    highlighter_ = nullptr;
    scanMarks_.Clear();
    if (!destroying_) {
        // highlighter_ is already null, so this measures the font's own style and does not reach
        // for the lost attributes.
        FontChanged();
        SizeOrFontChanged(true);
    }
}

void TCustomTxEdit::HighlighterChanged(TObject*)
{
    // A changed setting (a keyword list) may scan the same text otherwise.
    scanMarks_.Clear();
    // An attribute that turned bold or italic can change the cell size, so the font is measured
    // again before the window is laid out.
    FontChanged();
    Invalidate();
    SizeOrFontChanged(true);
}

// ---- undo lists and change notification ----

void TCustomTxEdit::UndoAdded(TObject* sender)
{
    MarkModifiedFromUndo();
    TTxEditUndoList* list = static_cast<TTxEditUndoList*>(sender);
    // A fresh edit makes the undone steps meaningless, so they are dropped. Items that a redo puts
    // back must not do that, or the remaining redo steps would be lost, and neither may a group
    // break, which changes no text.
    if (list == undoList_.get() && !undoList_->InsideRedo() && undoList_->CanUndo() &&
        undoList_->PeekItem()->Reason != urGroupBreak)
        redoList_->Clear();
    // While an undo block is open the event is held back, so the items inside it do not each raise
    // OnChange.
    if (list->BlockCount() == 0)
        NotifyChange();
}

void TCustomTxEdit::MarkModifiedFromUndo()
{
    // Here the flag follows the list, and unlike in MarkModified the saved point is left where it
    // is, so getting back to it makes the text count as unmodified again.
    const bool value = !undoList_->IsAtSavedPoint();
    if (value == modified_)
        return;
    modified_ = value;
    StatusChanged({stcModified});
}

void TCustomTxEdit::NotifyChange()
{
    if (OnChange)
        OnChange(this);
}

// ---- clearing ----

void TCustomTxEdit::ClearBufferAndHistory()
{
    Locked([&] {
        lines_->Clear();
        marks_->ClearAll();
        // The slots are emptied together with the mark list, so that none goes on pointing at a
        // cleared mark.
        bookmarks_.fill(nullptr);
        // Emptied after the text, so that anything recorded while clearing the lines goes too.
        // With nothing left to undo, MarkModified below adds no group break.
        undoList_->Clear();
        redoList_->Clear();
        MarkModified(false);
        undoList_->SetSavedPoint(true); // also where the flag was clear already
    });
}

// ---- events of other units ----

TTxReplaceAction TCustomTxEdit::NotifyReplaceText(const std::string& search, const std::string& replace, int line,
                                                  int column)
{
    // With no handler to ask, the answer is to cancel.
    TTxReplaceAction action = rpaCancel;
    if (OnReplaceText)
        OnReplaceText(this, search, replace, line, column, action);
    return action;
}

bool TCustomTxEdit::NotifySpecialLineColors(int line, TColor& foreground, TColor& background)
{
    bool special = false;
    if (OnSpecialLineColors)
        OnSpecialLineColors(this, line, special, foreground, background);
    return special;
}

void TCustomTxEdit::NotifyGutterClick(TMouseButton button, int x, int y)
{
    if (!OnGutterClick)
        return;
    const int line = RowToLine(PixelsToViewCoord(x, y).ViewRow);
    // A click below the last line belongs to no line and is not reported.
    if (line > lines_->Count())
        return;
    TTxEditMarks marks{};
    marks_->MarksForLine(line, marks);
    TTxEditMark* clicked = nullptr;
    int width = 0;
    // Marks fill the array from the front, so the first null ends them. They stand side by side,
    // each Xoffset wide: with 12 pixels, a click at x = 15 passes the first (12) and hits the
    // second (24). A click right of them all still raises the event, with a null mark.
    for (TTxEditMark* m : marks) {
        if (!m)
            break;
        width += bookMarkOpt_->Xoffset();
        if (x < width) {
            clicked = m;
            break;
        }
    }
    OnGutterClick(this, button, x, y, line, clicked);
}

void TCustomTxEdit::RefreshMouseCursor() { ShowMouseCursorAt(viewport()->mapFromGlobal(QCursor::pos())); }

TCursor TCustomTxEdit::MouseCursorAt(QPoint p)
{
    // The gutter's cursor is final; the handlers below are asked only over the text.
    if (p.x() < gutterWidth_)
        return gutter_->Cursor();
    const TBufferCoord b = ViewToBuffer(PixelsToViewCoord(p.x(), p.y()));
    // Over a selection that can be dragged the arrow says so.
    TCursor cursor = cursor_;
    if (options_.Contains(eoDragDropEditing) && !mouseCaptured_ && IsInSelection(b))
        cursor = crArrow;
    // The handlers run after the built-in choice and can replace it, the keyboard handler chain
    // last, so its choice wins.
    if (OnMouseCursor)
        OnMouseCursor(this, b, cursor);
    kbdHandler_.ExecuteMouseCursor(this, b, cursor);
    return cursor;
}

void TCustomTxEdit::ShowMouseCursorAt(QPoint p) { viewport()->setCursor(CursorShapeOf(MouseCursorAt(p))); }

void TCustomTxEdit::SetCursor(TCursor value)
{
    if (cursor_ == value)
        return;
    cursor_ = value;
    // Applied at the pointer's present position, so the new cursor shows without waiting for a
    // mouse move.
    RefreshMouseCursor();
}
