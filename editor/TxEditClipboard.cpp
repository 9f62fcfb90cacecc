// The editor and the clipboard: copy, cut and paste in both formats, dragging text between
// editors, dropped files.
#include "editor/TxEditClipboard.h"
#include "editor/TxEdit.h"
#include "editor/TxEditEditing.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/ClipboardFormats.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <optional>

// ---- the private block and the drag data ----

std::string MakeClipboardBlock(TTxSelectionMode mode, std::string_view text)
{
    std::string block;
    block.reserve(text.size() + 2);
    block += static_cast<char>(mode);
    block += text;
    block += '\0';
    return block;
}

std::optional<TTxClipboardBlock> ParseClipboardBlock(std::string_view block)
{
    if (block.empty())
        return std::nullopt;
    TTxClipboardBlock b;
    b.Mode = static_cast<unsigned char>(block[0]);
    std::string_view text = block.substr(1);
    if (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    b.Text = std::string(text);
    return b;
}

const char* TTxEditDragData::MimeType() { return "application/x-tessivo-txedit-drag"; }

TTxEditDragData::TTxEditDragData(TCustomTxEdit* source) : source_(source) { setData(MimeType(), QByteArray()); }

TCustomTxEdit* TTxEditDragData::Source() const { return static_cast<TCustomTxEdit*>(source_.data()); }

namespace {

QClipboard* Clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

QString BlockMime() { return NamedClipboardFormatMime(ClipboardBlockFormat); }

// What a paste takes from the clipboard, read before anything changes.
struct TPasteData {
    bool block = false; // the private block, with its mode byte
    int mode = 0;
    std::string text;
};

TPasteData ReadClipboard()
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* md = clipboard ? clipboard->mimeData() : nullptr;
    if (!md)
        throw ETxEditError("Clipboard paste operation failed.");
    TPasteData d;
    if (md->hasFormat(BlockMime())) {
        const QByteArray bytes = md->data(BlockMime());
        // A block too short for its mode byte is ignored: the plain text beside it is pasted.
        if (std::optional<TTxClipboardBlock> b = ParseClipboardBlock(std::string_view(bytes.constData(), bytes.size()))) {
            d.block = true;
            d.mode = b->Mode;
            d.text = std::move(b->Text);
            return d;
        }
    }
    d.text = QStringToAnsi(md->text());
    return d;
}

// The editor a drag came from, when the drag carries text of an editor.
TCustomTxEdit* DragSource(const QMimeData* md)
{
    const auto* data = dynamic_cast<const TTxEditDragData*>(md);
    return data ? data->Source() : nullptr;
}

// The local file names of a drop; other URLs are no files of this machine.
std::vector<std::string> DroppedFiles(const QMimeData* md)
{
    std::vector<std::string> files;
    if (!md || !md->hasUrls())
        return files;
    for (const QUrl& url : md->urls())
        if (url.isLocalFile())
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return files;
}

// The cursor shows a copy with Ctrl held, else a move.
Qt::DropAction DropActionFor(Qt::KeyboardModifiers keys)
{
    return keys.testFlag(Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

} // namespace

// ---- copy, cut, paste ----

void TCustomTxEdit::SetClipboardText(const std::string& text)
{
    if (text.empty())
        return;
    TClipboardData data;
    data.SetLinesText(text);
    data.SetFormat(ClipboardBlockFormat, MakeClipboardBlock(activeSelectionMode_, text));
    if (!data.PutOnClipboard())
        throw ETxEditError("Clipboard copy operation failed");
}

std::string TCustomTxEdit::SelectedTextForClipboard()
{
    if (activeSelectionMode_ != smColumn)
        return SelectedText();
    // Trimming is switched off on the member, not through SetOptions, so that caret, goal
    // column and scroll bars are not clamped again in the middle of a copy.
    TTxForcedOption<TTxEditorOptions, TTxEditorOption> noTrim(options_, eoTrimTrailingSpaces, false);
    return SelectedText();
}

void TCustomTxEdit::CopySelectionToClipboard()
{
    if (HasSelection())
        SetClipboardText(SelectedTextForClipboard());
}

void TCustomTxEdit::CutSelectionToClipboard()
{
    if (readOnly_ || !HasSelection())
        return;
    Locked([&] {
        TTxUndoBlock block(*undoList_);
        CopySelectionToClipboard();
        ReplaceSelectedText(std::string());
    });
}

namespace {

// Under X11 each question to a clipboard another program owns is a round trip to it, and the
// window asks after every change of every editor: the answer is kept until the clipboard changes.
bool ClipboardHoldsPasteable()
{
    static QPointer<QClipboard> watched;
    static bool known = false;
    static bool holds = false;
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    if (watched != clipboard) {
        watched = clipboard;
        known = false;
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { known = false; });
    }
    if (!known) {
        const QMimeData* md = clipboard->mimeData();
        holds = md && (md->hasText() || md->hasFormat(BlockMime()));
        known = true;
    }
    return holds;
}

} // namespace

bool TCustomTxEdit::PasteAvailable() const { return !readOnly_ && ClipboardHoldsPasteable(); }

void TCustomTxEdit::PasteClipboardText()
{
    if (!PasteAvailable())
        return;
    // Read first: a failure then leaves neither text nor undo markers behind (an end marker
    // without its begin would make undo run on into older changes).
    const TPasteData data = ReadClipboard();
    // A block of an unknown mode inserts nothing.
    if (data.block && (data.mode < smNormal || data.mode > smColumn))
        return;
    NotifyPaintTransient(ttpBeforePaint);
    TScopeGuard afterPaint([this] { NotifyPaintTransient(ttpAfterPaint); });
    Locked([&] {
        if (data.block)
            InsertTextAsBlock(data.text, static_cast<TTxSelectionMode>(data.mode));
        else
            InsertPlainText(data.text);
        if (options_.Contains(eoHideShowScrollbars))
            UpdateScrollBars();
        EnsureCaretVisible();
        StatusChanged({stcSelection});
    });
}

void TCustomTxEdit::RunClipboardCommand(TTxEditorCommand command)
{
    switch (command) {
    case ecCopy: CopySelectionToClipboard(); break;
    case ecCut: CutSelectionToClipboard(); break;
    case ecPaste: PasteClipboardText(); break;
    default: break;
    }
}

bool TCustomTxEdit::PasteAvailableForAction() const { return PasteAvailable(); }

// ---- dragging text ----

bool TCustomTxEdit::InitDropTarget()
{
    viewport()->setAcceptDrops(true);
    return true;
}

void TCustomTxEdit::SetDragState(bool fromHere, bool overHere)
{
    dragFromHere_ = fromHere;
    dragOverHere_ = overHere;
    selectionDragRunning_ = fromHere || overHere;
}

void TCustomTxEdit::StartSelectionDrag()
{
    if (!HasSelection())
        return;
    const QPointer<TCustomTxEdit> self(this);
    dragStartPoint_ = ViewToBuffer(PixelsToNearestViewCoord(mouseDownPoint_.x(), mouseDownPoint_.y()));
    auto* drag = new QDrag(this);
    drag->setMimeData(new TTxEditDragData(this));
    SetDragState(true, dragOverHere_);
    // The target carries out the drop, the removal from here included.
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (!self)
        return;
    SetDragState(false, false);
    if (result == Qt::IgnoreAction)
        StopScrollTimer();
}

void TCustomTxEdit::DragSelectionOver(TCustomTxEdit* source, const QPoint& pos)
{
    SetDragState(dragFromHere_, true);
    if (source != this) {
        PlaceCaretAtPixel(pos.x(), pos.y());
        return;
    }
    // Over its own text the caret stays inside the window; the scroll timer moves the text.
    TViewCoord v = PixelsToNearestViewCoord(pos.x(), pos.y());
    v.ViewColumn = std::clamp(v.ViewColumn, firstColumn_, firstColumn_ + std::max(charsInWindow_, 1) - 1);
    const int lastRow = std::max(1, std::min(topRow_ + std::max(linesInWindow_, 1) - 1, RowCount()));
    v.ViewRow = std::clamp(v.ViewRow, std::min(topRow_, lastRow), lastRow);
    SetCaretViewPosition(v);
    UpdateScrollDelta(pos.x(), pos.y());
}

void TCustomTxEdit::DragSelectionLeft()
{
    if (dragFromHere_) {
        StopScrollTimer();
        PutCaret(dragStartPoint_);
    }
    SetDragState(dragFromHere_, false);
}

void TCustomTxEdit::DropSelection(TCustomTxEdit* source, const QPoint& pos, Qt::KeyboardModifiers keys)
{
    Locked([&] {
        PlaceCaretAtPixel(pos.x(), pos.y());
        TBufferCoord d = CaretPosition();
        const bool same = source == this;
        const TBufferCoord s = source->SelectionStart();
        const TBufferCoord e = source->SelectionEnd();
        bool move = same ? !keys.testFlag(Qt::ControlModifier) : keys.testFlag(Qt::ShiftModifier);
        if (same) {
            const bool outside = move ? (d > e || d < s) : (d >= e || d <= s);
            if (!outside)
                return;
        }
        // A read-only document gives its text away only as a copy.
        if (source->ReadOnly())
            move = false;
        const TTxSelectionMode sourceMode = source->ActiveSelectionMode();
        std::optional<TTxUndoBlock> block(std::in_place, *undoList_);
        const std::string text = source->SelectedText();
        // Overwriting, a line block replaces the lines under it as the text stood at the drop;
        // a move's own lines there are no others', so no line its removal pulls up is lost.
        int overwriteAtMost = INT_MAX;
        if (move && same && sourceMode == smLine) {
            if (d < s)
                overwriteAtMost = s.LineNo - d.LineNo;
            else if (d.LineNo == e.LineNo)
                overwriteAtMost = 0;
        }
        if (move) {
            // A normal move onto its own last line lands behind the blanks there; trimmed as
            // the line's end, they would be filled again with other blanks, the tabs gone.
            const bool ontoOwnLastLine = same && sourceMode == smNormal && d > e && d.LineNo == e.LineNo;
            TTxForcedOption<TTxEditorOptions, TTxEditorOption> keepBlanks(
                options_, eoTrimTrailingSpaces, options_.Contains(eoTrimTrailingSpaces) && !ontoOwnLastLine);
            source->ReplaceSelectedText(std::string());
            if (same && d > e) {
                if (sourceMode == smLine) {
                    d = d.LineNo > e.LineNo ? BufferCoord(d.CharPos, d.LineNo - (e.LineNo - s.LineNo + 1))
                                            : BufferCoord(1, s.LineNo);
                } else {
                    // A normal selection ending on D's line leaves D's line starting with the
                    // first line's head: the shift is signed. A column block loses its width.
                    if (d.LineNo == e.LineNo)
                        d.CharPos -= sourceMode == smNormal ? e.CharPos - s.CharPos : std::abs(e.CharPos - s.CharPos);
                    if (sourceMode == smNormal)
                        d.LineNo -= e.LineNo - s.LineNo;
                }
            }
        }
        {
            TTxForcedOption<TTxEditorOptions, TTxEditorOption> pastEol(options_, eoScrollPastEol, true);
            PutCaret(d);
            CollapseSelectionOnCaret();
            // Recorded as typing and pasting record: one item from D to the caret would not
            // take back the fill before a D past the line end, lines a column block appended or
            // lines overwritten.
            InsertRecorded(activeSelectionMode_, text, same ? urDragDropInsert : urInsert, overwriteAtMost);
        }
        // The dropped text becomes the selection; the command lets hooks and recorders see it.
        // Its caret move follows the drop's change as any caret move follows a change.
        block.reset();
        CollapseSelectionOnCaret();
        ProcessCommand(ecSelGotoXY, 0, d);
    });
}

// An enter is the first move: the same answer, and the caret follows.
void TCustomTxEdit::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TCustomTxEdit::dragMoveEvent(QDragMoveEvent* event)
{
    RunReportingFailures([&] {
        const QMimeData* md = event->mimeData();
        if (TCustomTxEdit* source = DragSource(md)) {
            if (readOnly_) {
                event->ignore();
                return;
            }
            event->setDropAction(DropActionFor(event->modifiers()));
            event->accept();
            DragSelectionOver(source, event->position().toPoint());
            return;
        }
        if (options_.Contains(eoDropFiles) && !DroppedFiles(md).empty())
            event->acceptProposedAction();
        else
            event->ignore();
    });
}

void TCustomTxEdit::dragLeaveEvent(QDragLeaveEvent* event)
{
    RunReportingFailures([&] { DragSelectionLeft(); });
    event->accept();
}

void TCustomTxEdit::dropEvent(QDropEvent* event)
{
    RunReportingFailures([&] {
        const QMimeData* md = event->mimeData();
        const QPoint pos = event->position().toPoint();
        if (TCustomTxEdit* source = DragSource(md)) {
            if (dragFromHere_)
                StopScrollTimer();
            SetDragState(dragFromHere_, false);
            if (readOnly_) {
                event->ignore();
                return;
            }
            event->setDropAction(DropActionFor(event->modifiers()));
            event->accept();
            if (source->HasSelection())
                DropSelection(source, pos, event->modifiers());
            return;
        }
        if (!options_.Contains(eoDropFiles)) {
            event->ignore();
            return;
        }
        const std::vector<std::string> files = DroppedFiles(md);
        if (files.empty()) {
            event->ignore();
            return;
        }
        // The drop is finished also without a handler.
        event->acceptProposedAction();
        if (OnDropFiles)
            OnDropFiles(this, pos.x(), pos.y(), files);
    });
}
