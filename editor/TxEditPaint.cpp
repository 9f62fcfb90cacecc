// Painting of the editor window and its own caret, drawn over the text and blinking on a timer.
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxTextDrawer.h"
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

int TCustomTxEdit::ClientWidth() const { return viewport()->width(); }

int TCustomTxEdit::ClientHeight() const { return viewport()->height(); }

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
    TCanvas canvas(&painter);
    const QRect r = event->rect();
    PaintTo(canvas, TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    if (CaretShown()) {
        const QRect c = CaretRect();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(c, Qt::white);
    }
}

void TCustomTxEdit::PaintTo(TCanvas& canvas, const TRect& clip)
{
    const int cw = std::max(charWidth_, 1);
    const int lh = std::max(lineHeight_, 1);
    int firstColumn = firstColumn_;
    if (clip.Left > gutterWidth_ + 2)
        firstColumn += (clip.Left - gutterWidth_ - 2) / cw;
    const int lastColumn = firstColumn_ + (clip.Right + cw - gutterWidth_ - 3) / cw;
    const int firstRow = topRow_ + clip.Top / lh;
    const int lastRow = std::max(1, std::min(topRow_ + (clip.Bottom + lh - 1) / lh, RowCount()));
    if (clip.Left < gutterWidth_)
        DrawGutter(canvas, TRect{clip.Left, clip.Top, gutterWidth_, clip.Bottom}, firstRow, lastRow);
    if (gutterWidth_ < clip.Right)
        DrawTextLines(canvas, TRect{std::max(clip.Left, gutterWidth_), clip.Top, clip.Right, clip.Bottom}, firstRow,
                      lastRow, firstColumn, lastColumn);
    NotifyPaint(&canvas);
    NotifyPaintTransientEx(&canvas, ttpAfterPaint);
}

void TCustomTxEdit::DrawGutter(TCanvas& canvas, const TRect& rect, int firstRow, int lastRow)
{
    canvas.SetBrushColor(gutter_->Color());
    canvas.FillRect(rect);
    if (!gutter_->ShowLineNumbers())
        return;
    textDrawer_->BeginDrawing(&canvas);
    textDrawer_->SetForeColor(font_->Color());
    textDrawer_->SetBackColor(gutter_->Color());
    for (int row = firstRow; row <= lastRow; ++row) {
        const int line = RowToLine(row);
        if (line > lines_->Count() || LineToRow(line) != row)
            continue;
        std::string text = gutter_->FormatLineNumber(line);
        if (OnGutterGetText)
            OnGutterGetText(this, line, text);
        const int x = gutterWidth_ - gutter_->RightOffset() - static_cast<int>(text.size()) * charWidth_ - 2;
        textDrawer_->ExtTextOut(x, (row - topRow_) * lineHeight_, 0, nullptr, text);
    }
    textDrawer_->EndDrawing();
}

void TCustomTxEdit::DrawTextLines(TCanvas& canvas, const TRect& rect, int firstRow, int lastRow, int firstColumn,
                                  int lastColumn)
{
    canvas.SetBrushColor(color_);
    canvas.FillRect(rect);
    textDrawer_->BeginDrawing(&canvas);
    textDrawer_->SetForeColor(font_->Color());
    textDrawer_->SetBackColor(color_);
    const TBufferCoord s = SelectionStart();
    const TBufferCoord e = SelectionEnd();
    const bool showSel = HasSelection() && !(hideSelection_ && !hasFocus());
    for (int row = firstRow; row <= lastRow && row <= RowCount(); ++row) {
        const int line = RowToLine(row);
        const std::string text = lines_->TabExpandedText(line - 1);
        const int y = (row - topRow_) * lineHeight_;
        const int x = textOffset_ + (firstColumn - 1) * charWidth_;
        if (firstColumn <= static_cast<int>(text.size())) {
            std::string part = text.substr(static_cast<std::size_t>(firstColumn - 1),
                                           static_cast<std::size_t>(std::max(0, lastColumn - firstColumn + 1)));
            std::replace(part.begin(), part.end(), '\t', ' ');
            textDrawer_->ExtTextOut(x, y, 0, nullptr, part);
        }
        if (showSel && line >= s.LineNo && line <= e.LineNo) {
            // A plain mark of the selected rows until the full painter draws it in colours.
            int c1 = 1;
            int c2 = static_cast<int>(text.size()) + 2;
            if (activeSelectionMode_ == smColumn) {
                c1 = std::min(BufferToView(s).ViewColumn, BufferToView(e).ViewColumn);
                c2 = std::max(BufferToView(s).ViewColumn, BufferToView(e).ViewColumn);
            } else if (activeSelectionMode_ == smNormal) {
                if (line == s.LineNo)
                    c1 = BufferToView(s).ViewColumn;
                if (line == e.LineNo)
                    c2 = BufferToView(e).ViewColumn;
            }
            canvas.SetPenColor(selectedColor_->Background());
            const int x1 = textOffset_ + (c1 - 1) * charWidth_;
            const int x2 = textOffset_ + (c2 - 1) * charWidth_;
            canvas.MoveTo(x1, y + lineHeight_ - 1);
            canvas.LineTo(x2, y + lineHeight_ - 1);
        }
    }
    textDrawer_->EndDrawing();
    if (rightEdge_ > 0) {
        const int x = rightEdge_ * charWidth_ + textOffset_;
        if (x >= rect.Left && x <= rect.Right) {
            canvas.SetPenColor(rightEdgeColor_);
            canvas.MoveTo(x, rect.Top);
            canvas.LineTo(x, rect.Bottom);
        }
    }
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
        caretOffset_ = QPoint(-1, 0);
        break;
    }
    if (hasFocus()) {
        HideSystemCaret();
        UpdateCaret();
    }
}

void TCustomTxEdit::UpdateCaret()
{
    if (paintLock_ > 0 || !hasFocus()) {
        SetState(esCaretChanged, true);
        return;
    }
    SetState(esCaretChanged, false);
    TViewCoord v = CaretViewPosition();
    if (wordWrapper_ && v.ViewColumn > charsInWindow_ + 1)
        v.ViewColumn = charsInWindow_ + 1;
    const QPoint p = ViewCoordToPixels(v) + caretOffset_ + QPoint(0, 1);
    const QRect old = CaretRect();
    caretPixel_ = p;
    const bool inside = p.x() >= gutterWidth_ && p.x() < ClientWidth() && p.y() >= 0 && p.y() < ClientHeight();
    if (stateFlags_.Contains(esCaretVisible))
        viewport()->update(old);
    if (inside)
        ShowSystemCaret();
    else
        HideSystemCaret();
    caretBlinkOn_ = true;
    viewport()->update(CaretRect());
    if (inside)
        updateMicroFocus();
}

void TCustomTxEdit::ShowSystemCaret()
{
    if (options_.Contains(eoNoCaret) || stateFlags_.Contains(esCaretVisible))
        return;
    SetState(esCaretVisible, true);
    caretBlinkOn_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0) {
        blinkTimer_->start(flash / 2);
    }
    viewport()->update(CaretRect());
}

void TCustomTxEdit::HideSystemCaret()
{
    if (!stateFlags_.Contains(esCaretVisible))
        return;
    SetState(esCaretVisible, false);
    blinkTimer_->stop();
    viewport()->update(CaretRect());
}

void TCustomTxEdit::BlinkCaret()
{
    caretBlinkOn_ = !caretBlinkOn_;
    viewport()->update(CaretRect());
}

void TCustomTxEdit::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    ProcessCommand(ecFocusGained);
    InitializeCaret();
    UpdateCaret();
    if (hideSelection_ && HasSelection())
        InvalidateSelection();
}

void TCustomTxEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    ProcessCommand(ecFocusLost);
    if (!hasFocus()) {
        HideSystemCaret();
        if (hideSelection_ && HasSelection())
            InvalidateSelection();
    }
}
