// The hex editor's document operations and its view.
#include "components/MPHexEditor.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <istream>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Once there are more steps than this, Replace drops the oldest one and counts savedDepth_ down
// with it.
constexpr int kMaxUndoSteps = 1000;
constexpr int kGap = 12; // pixels between the panes

// Serves the case-blind search and the hex pane's keys, where it lets 'a' to 'f' count as digits.
char UpperByte(char c)
{
    return AnsiUpChar(c);
}

} // namespace

TMPHexEditor::TMPHexEditor(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    font_.SetName("Courier New");
    font_.SetSize(10);
    // Set after the name and size above, so those two calls do not reach it; hence the one direct
    // UpdateMetrics below.
    font_.OnChange = [this](TObject*) {
        UpdateMetrics();
        viewport()->update();
    };
    UpdateMetrics();
}

TMPHexEditor::~TMPHexEditor() = default;

// The name is set last because LoadFromStream clears it. When opening or reading throws, the old
// data and the old name both stay.
void TMPHexEditor::LoadFromFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw EFileError(Format("Datei \"%s\" kann nicht geöffnet werden", fileName.c_str()));
    LoadFromStream(in);
    fileName_ = fileName;
}

// The stream must be seekable, since its size is found by seeking to the end. The size and read
// checks come before data_ is touched, so a failed load keeps the document. A load cannot be
// undone, and it does not call OnChange.
void TMPHexEditor::LoadFromStream(std::istream& stream)
{
    stream.seekg(0, std::ios::end);
    const long long size = static_cast<long long>(stream.tellg());
    if (size < 0 || !stream.seekg(0, std::ios::beg))
        throw EFileError("Fehler beim Lesen der Daten");
    if (size > kMaxDataSize)
        throw EFileError(Format("Die Daten sind zu groß (%lld Bytes): es können nur Dateien bis 2 GiB geladen werden", size));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(size));
    // A short read sets no bad bit, so the byte count is compared as well. An empty stream passes
    // with 0 equal to 0.
    if (stream.bad() || stream.gcount() != size)
        throw EFileError("Fehler beim Lesen der Daten");
    data_ = std::move(bytes);
    changed_.assign(data_.size(), false);
    undo_.clear();
    redo_.clear();
    // Equal to the depth of the emptied undo list, so the loaded data count as unmodified.
    savedDepth_ = 0;
    pendingNibble_ = false;
    fileName_.clear();
    // Must follow the assignment of data_, because SetSelection clamps against the new size.
    SetSelection(data_.empty() ? -1 : 0, data_.empty() ? -1 : 0);
    UpdateScrollBars();
    viewport()->update();
}

void TMPHexEditor::SaveToFile(const std::string& fileName)
{
    // The writer every save shares: links followed, mode and attributes kept, a file with
    // further hard links written in place, the old file whole until the new one is on disk.
    TAtomicFile file(fileName);
    file.Write(data_);
    file.Commit();
    // Reached only when the commit did not throw. Just the name changes here; the saved point and
    // the change marks are moved by SetModified(false).
    fileName_ = fileName;
}

void TMPHexEditor::SaveToStream(std::ostream& stream) const
{
    stream.write(data_.data(), static_cast<std::streamsize>(data_.size()));
    if (!stream)
        throw EFileError("Fehler beim Schreiben der Daten");
}

// A negative size counts as 0. Growing appends zero bytes and shrinking cuts the tail, each as one
// undo step: from 10 bytes to 4, Replace removes 6 bytes at offset 4.
void TMPHexEditor::SetDataSize(int value)
{
    value = std::max(value, 0);
    if (value == DataSize())
        return;
    if (value > DataSize())
        Replace(DataSize(), 0, std::string(static_cast<std::size_t>(value - DataSize()), '\0'), true);
    else
        Replace(value, DataSize() - value, std::string(), true);
}

// An offset outside the data gives 0, which a caller cannot tell from a real zero byte. Writing
// through SetData throws for the same offset.
uint8_t TMPHexEditor::Data(int offset) const
{
    if (offset < 0 || offset >= DataSize())
        return 0;
    return static_cast<uint8_t>(data_[static_cast<std::size_t>(offset)]);
}

void TMPHexEditor::SetData(int offset, uint8_t value)
{
    if (offset < 0 || offset >= DataSize())
        throw EListError(Format("Ungültiger Index %d", offset));
    Replace(offset, 1, std::string(1, static_cast<char>(value)), true);
}

// ---- selection ----

void TMPHexEditor::SetSelection(int anchor, int caret)
{
    const int last = DataSize() - 1;
    // Empty data have no byte to select; -1 at both ends stands for that throughout the class.
    if (last < 0) {
        anchor = caret = -1;
    } else {
        // Both ends land on real bytes, so the append position cannot be set here; that is left to
        // SetAppendPosition.
        anchor = std::clamp(anchor, 0, last);
        caret = std::clamp(caret, 0, std::max(last, 0));
    }
    // An unchanged selection raises no event, so a handler that sets the same selection again does
    // not loop.
    if (anchor == selStart_ && caret == selEnd_)
        return;
    selStart_ = anchor;
    selEnd_ = caret;
    viewport()->update();
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

// The caret on the byte after the last one, where typing appends. Set before the event, so
// that its handlers read the new offsets.
void TMPHexEditor::SetAppendPosition()
{
    // With 5 bytes the append position is offset 5, one past the last; with none it is -1, the
    // same as no selection.
    const int at = data_.empty() ? -1 : DataSize();
    if (selStart_ == at && selEnd_ == at)
        return;
    selStart_ = selEnd_ = at;
    viewport()->update();
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

// After a change of size: empty data select nothing, data grown from empty put the caret on
// the first byte, and a selection past the end comes back inside.
void TMPHexEditor::FitSelection()
{
    // When the data shrink to 5 bytes, a lone caret on 8 goes to the append position 5, while a
    // range from 3 to 8 becomes 3 to 4.
    if (data_.empty() || selStart_ < 0)
        SetSelection(0, 0);
    else if (selStart_ == selEnd_ && selEnd_ >= DataSize())
        SetAppendPosition();
    else if (std::max(selStart_, selEnd_) >= DataSize())
        SetSelection(selStart_, selEnd_);
}

void TMPHexEditor::SetSelStart(int value)
{
    // Without a selection the other end is still -1, so both ends take the value; SetSelEnd does
    // the same from its side.
    SetSelection(value, selEnd_ < 0 ? value : selEnd_);
}

void TMPHexEditor::SetSelEnd(int value)
{
    SetSelection(selStart_ < 0 ? value : selStart_, value);
}

// Both ends are included and may be in either order: 7 and 3 give 5. A lone caret counts as 1,
// even at the append position, which is why callers test for more than 1 to find a range.
int TMPHexEditor::SelCount() const
{
    if (selStart_ < 0)
        return 0;
    return std::abs(selEnd_ - selStart_) + 1;
}

void TMPHexEditor::SelectAll()
{
    SetSelection(0, DataSize() - 1);
}

// ---- state ----

bool TMPHexEditor::AtSavedPoint() const
{
    // The saved state is known only by its undo depth. A savedDepth_ of -1 matches no depth, so
    // the data then stay modified until the next save mark or load.
    return savedDepth_ == static_cast<int>(undo_.size());
}

bool TMPHexEditor::Modified() const
{
    if (AtSavedPoint())
        return false;
    // Empty data away from the saved point count as modified only if the named file exists, since
    // then saving would change that file.
    return !data_.empty() || (!fileName_.empty() && QFileInfo::exists(QFile::decodeName(fileName_.c_str())));
}

void TMPHexEditor::SetModified(bool value)
{
    if (value) {
        // Unlike the saved data from now on, whatever undo and redo reach.
        if (AtSavedPoint())
            savedDepth_ = -1;
        return;
    }
    // The undo steps are kept. With 3 steps the saved depth becomes 3, and one undo makes the data
    // modified again.
    savedDepth_ = static_cast<int>(undo_.size());
    std::fill(changed_.begin(), changed_.end(), false);
    viewport()->update();
}

void TMPHexEditor::SetInsertMode(bool value)
{
    insertMode_ = value;
    // Drops the wait for a low nibble: the byte keeps the high half already typed, and the next
    // digit starts a byte anew.
    pendingNibble_ = false;
    viewport()->update();
}

void TMPHexEditor::SetBytesPerColumn(int value)
{
    // HexColumnX divides by this value, so it must never reach 0.
    value = std::clamp(value, 1, bytesPerRow_);
    if (value == bytesPerColumn_)
        return;
    bytesPerColumn_ = value;
    UpdateMetrics();
    viewport()->update();
}

void TMPHexEditor::SetFont(const TFont& value)
{
    font_.Assign(value);
}

void TMPHexEditor::SetInCharField(bool value)
{
    inCharField_ = value;
    pendingNibble_ = false;
    viewport()->update();
}

bool TMPHexEditor::IsChanged(int offset) const
{
    return offset >= 0 && offset < static_cast<int>(changed_.size()) && changed_[static_cast<std::size_t>(offset)];
}

// ---- editing ----

void TMPHexEditor::Replace(int offset, int count, const std::string& bytes, bool record)
{
    // Offset and count must lie within the data; only the resulting size is checked here. The sum
    // is made in long long so that it cannot overflow, and before anything changes, so a throw
    // leaves data, marks and undo list as they were.
    if (static_cast<long long>(DataSize()) - count + static_cast<long long>(bytes.size()) > kMaxDataSize)
        throw EFileError("Die Daten würden zu groß");
    const auto pos = static_cast<std::size_t>(offset);
    // Undo and Redo pass false: they move the step between the lists themselves, and recording
    // would clear the redo list they work with.
    if (record) {
        // The saved data were among the steps redo would have reached: no longer reachable.
        if (savedDepth_ > static_cast<int>(undo_.size()))
            savedDepth_ = -1;
        // Taken before the data change, because the step needs the bytes about to be removed and
        // the selection as it was before the edit.
        undo_.push_back({offset, data_.substr(pos, static_cast<std::size_t>(count)), bytes, selStart_, selEnd_});
        // Depths count from the oldest step, so dropping it shifts the saved one down too. A saved
        // depth of 0 becomes -1: undo can no longer reach that state.
        if (static_cast<int>(undo_.size()) > kMaxUndoSteps) {
            undo_.erase(undo_.begin());
            if (savedDepth_ >= 0)
                --savedDepth_;
        }
        redo_.clear();
    }
    data_.replace(pos, static_cast<std::size_t>(count), bytes);
    // changed_ must keep one mark per byte. Putting 3 bytes in place of 2 at offset 4 erases marks
    // 4 and 5 and inserts three, so the marks behind move up by one with their bytes.
    if (count == static_cast<int>(bytes.size())) {
        std::fill_n(changed_.begin() + offset, count, true);
    } else {
        changed_.erase(changed_.begin() + offset, changed_.begin() + offset + count);
        changed_.insert(changed_.begin() + offset, bytes.size(), true);
    }
    // The selection is brought inside the new size before OnChange is called, so its handlers do
    // not read an offset past the end.
    FitSelection();
    Changed();
}

// The event comes last, when the scroll ranges already match the new size.
void TMPHexEditor::Changed()
{
    UpdateScrollBars();
    viewport()->update();
    if (OnChange)
        OnChange(this);
}

void TMPHexEditor::Undo()
{
    if (undo_.empty())
        return;
    // Off the list before the change is told, so that Modified already counts without it.
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    // A copy, not a reference: handlers run inside Replace, and one that edits the data would
    // clear redo_ and the step with it.
    const TUndoStep step = redo_.back();
    // A half-typed byte is gone with the step, or no longer the last thing typed.
    pendingNibble_ = false;
    // Swaps the roles of the two texts. If "AB" at offset 3 had been replaced by "X", this takes
    // out 1 byte at 3 and puts "AB" back.
    Replace(step.offset, static_cast<int>(step.inserted.size()), step.removed, false);
    // The caret goes back where it was, the append position included.
    if (step.selStart == step.selEnd && step.selEnd >= DataSize())
        SetAppendPosition();
    else
        SetSelection(step.selStart, step.selEnd);
}

void TMPHexEditor::Redo()
{
    if (redo_.empty())
        return;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    const TUndoStep step = undo_.back();
    Replace(step.offset, static_cast<int>(step.removed.size()), step.inserted, false);
    // The caret goes behind the inserted bytes, but no further than the last byte: 2 bytes ending
    // a 10-byte document leave it on 9, not on 10.
    const int caret = std::min(step.offset + static_cast<int>(step.inserted.size()), DataSize() - 1);
    SetSelection(caret, caret);
}

void TMPHexEditor::TypeBytes(const std::string& bytes)
{
    if (bytes.empty())
        return;
    pendingNibble_ = false;
    int at = selStart_ < 0 ? DataSize() : std::min(selStart_, selEnd_);
    // A range is replaced in either mode. Otherwise the bytes are inserted in insert mode or at
    // the append position, and overwrite what is there in the remaining case.
    if (SelCount() > 1) {
        Replace(at, SelCount(), bytes, true);
    } else if (insertMode_ || at >= DataSize()) {
        Replace(at, 0, bytes, true);
    } else {
        // Overwriting may run past the end: 4 bytes typed at offset 8 of 10 replace the last 2,
        // and the data grow to 12.
        const int over = std::min(static_cast<int>(bytes.size()), DataSize() - at);
        Replace(at, over, bytes, true);
    }
    at += static_cast<int>(bytes.size());
    if (at >= DataSize())
        SetAppendPosition();
    else
        SetSelection(at, at);
    EnsureCaretVisible();
}

// A byte takes two digits. The first is stored at once as the high half with a zero low half, so
// 'A' gives 0xA0; a following '5' makes it 0xA5. pendingNibble_ tells which digit is due.
void TMPHexEditor::TypeNibble(int nibble)
{
    const int at = selEnd_ < 0 ? DataSize() : selEnd_;
    if (!pendingNibble_) {
        TypeBytes(std::string(1, static_cast<char>(nibble << 4)));
        // TypeBytes moved on; stay on the byte for its low nibble.
        selStart_ = selEnd_ = at;
        // Has to come after TypeBytes, which clears the flag.
        pendingNibble_ = true;
        viewport()->update();
        if (OnSelectionChanged)
            OnSelectionChanged(this);
        return;
    }
    pendingNibble_ = false;
    const uint8_t high = Data(at) & 0xF0;
    // The low nibble completes the byte typed before: one undo step for both, unless the data
    // were saved in between.
    if (!undo_.empty() && undo_.back().offset == at && undo_.back().inserted.size() == 1 && !AtSavedPoint()) {
        // Bypasses Replace so that no second step is recorded. The step's inserted byte must be
        // updated too, or a redo would bring back only the high half.
        data_[static_cast<std::size_t>(at)] = static_cast<char>(high | nibble);
        undo_.back().inserted[0] = data_[static_cast<std::size_t>(at)];
        Changed();
    } else {
        // A step of its own leaves the saved depth pointing at the data as they were saved, with
        // the byte half typed.
        Replace(at, 1, std::string(1, static_cast<char>(high | nibble)), true);
    }
    MoveCaret(at + 1, false);
}

void TMPHexEditor::DeleteAt(bool backwards)
{
    if (DataSize() == 0)
        return;
    pendingNibble_ = false;
    int from = std::min(selStart_, selEnd_);
    int count = SelCount();
    // For a lone caret, forward deletion takes the byte under it and backward deletion the one
    // before it. Neither exists at the append position or at offset 0 respectively, and then
    // nothing happens.
    if (count <= 1) {
        from = selEnd_;
        if (backwards)
            --from;
        count = 1;
        if (from < 0 || from >= DataSize())
            return;
    }
    Replace(from, count, std::string(), true);
    // The caret stays at the gap. If the tail was removed, this offset equals the new size and
    // becomes the append position.
    MoveCaret(from, false);
}

// ---- search ----

int TMPHexEditor::Find(const char* bytes, int length, bool ignoreCase, int first, int last) const
{
    // The range is inclusive and is cut to the data. A match must also end within it: for 3 bytes
    // with last at 9, the last start tried is 7. No match, or nothing to look for, gives -1.
    if (!bytes || length <= 0 || data_.empty())
        return -1;
    first = std::max(first, 0);
    last = std::min(last, DataSize() - 1);
    // Case folds in the code page the bytes are shown in.
    const bool oem = font_.Charset() == OEM_CHARSET;
    for (int at = first; at + length - 1 <= last; ++at) {
        int i = 0;
        for (; i < length; ++i) {
            char a = data_[static_cast<std::size_t>(at + i)];
            char b = bytes[i];
            if (ignoreCase) {
                a = oem ? OemUpChar(a) : UpperByte(a);
                b = oem ? OemUpChar(b) : UpperByte(b);
            }
            if (a != b)
                break;
        }
        if (i == length)
            return at;
    }
    return -1;
}

// ---- view ----

void TMPHexEditor::UpdateMetrics()
{
    // Columns are laid out by the width of '0' alone, so they line up only in a fixed-pitch font.
    // Width and height are kept at 1 or more because other methods divide by them.
    const QFontMetrics fm(font_.ToQFont());
    charWidth_ = std::max(fm.horizontalAdvance('0'), 1);
    lineHeight_ = std::max(fm.height(), 1);
    offsetWidth_ = 8 * charWidth_ + kGap;
    UpdateScrollBars();
}

// With 16 bytes per row, 15 bytes take one row, but 16 take two, the second holding only the
// append position.
int TMPHexEditor::RowCount() const
{
    return (DataSize() + bytesPerRow_) / bytesPerRow_; // a row for the append position
}

int TMPHexEditor::TopRow() const
{
    return verticalScrollBar()->value();
}

// Counted from the content's left edge, before horizontal scrolling. Each byte takes two
// characters, and each full group adds one for its gap: with groups of 2, column 5 lies 10 + 2
// characters behind the offset column.
int TMPHexEditor::HexColumnX(int column) const
{
    const int groups = column / bytesPerColumn_;
    return offsetWidth_ + column * 2 * charWidth_ + groups * charWidth_;
}

// The column index bytesPerRow_ is one past the last, so it gives the right end of the hex pane.
// The character pane has no group gaps.
int TMPHexEditor::CharColumnX(int column) const
{
    return HexColumnX(bytesPerRow_) + kGap + column * charWidth_;
}

void TMPHexEditor::UpdateScrollBars()
{
    // At least one row, so that a viewport lower than a line still gives a usable page step.
    const int visible = std::max(viewport()->height() / lineHeight_, 1);
    verticalScrollBar()->setRange(0, std::max(RowCount() - visible, 0));
    verticalScrollBar()->setPageStep(visible);
    const int width = CharColumnX(bytesPerRow_) + charWidth_;
    horizontalScrollBar()->setRange(0, std::max(width - viewport()->width(), 0));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

// Scrolls vertically only, and no further than needed: with 10 visible rows from row 0, a caret in
// row 12 moves the top to row 3.
void TMPHexEditor::EnsureCaretVisible()
{
    if (selEnd_ < 0)
        return;
    const int row = selEnd_ / bytesPerRow_;
    const int visible = std::max(viewport()->height() / lineHeight_, 1);
    if (row < TopRow())
        verticalScrollBar()->setValue(row);
    else if (row >= TopRow() + visible)
        verticalScrollBar()->setValue(row - visible + 1);
}

// Bytes below 32 appear as dots. The others follow the code page of the font's charset, the same
// choice Find makes for folding case.
QString TMPHexEditor::CharShown(uint8_t b) const
{
    if (b < 32)
        return QStringLiteral(".");
    const bool oem = font_.Charset() == OEM_CHARSET;
    return QString(QChar(oem ? OemToUnicode(b) : AnsiToUnicode(b)));
}

void TMPHexEditor::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.setFont(font_.ToQFont());
    const QPalette& pal = palette();
    p.fillRect(event->rect(), pal.base());
    // From here on drawing uses content coordinates. The background is filled before this, because
    // the event's rectangle is in viewport coordinates.
    p.translate(-horizontalScrollBar()->value(), 0);
    const QFontMetrics fm(p.font());
    const int first = TopRow();
    const int rows = event->rect().bottom() / lineHeight_ + 2;
    const int selLow = std::min(selStart_, selEnd_), selHigh = std::max(selStart_, selEnd_);
    static const char digits[] = "0123456789ABCDEF";
    for (int r = 0; r < rows; ++r) {
        // The offset is computed in long long, as rows past the end of very large data could
        // exceed an int. The test below lets a row start exactly at the data size, so the append
        // position has its row and offset label.
        const long long rowOffset = static_cast<long long>(first + r) * bytesPerRow_;
        if (rowOffset > DataSize())
            break;
        const int y = r * lineHeight_;
        const int baseline = y + fm.ascent();
        p.setPen(pal.color(QPalette::Mid));
        p.drawText(0, baseline, QString::asprintf("%08llX", rowOffset));
        for (int c = 0; c < bytesPerRow_; ++c) {
            const long long off = rowOffset + c;
            if (off >= DataSize())
                break;
            const int o = static_cast<int>(off);
            const uint8_t b = Data(o);
            // A lone caret is not highlighted; it gets only the bar or box drawn further down.
            const bool selected = SelCount() > 1 && o >= selLow && o <= selHigh;
            const bool caret = o == selEnd_;
            const int hx = HexColumnX(c), cx = CharColumnX(c);
            if (selected) {
                p.fillRect(hx, y, 2 * charWidth_, lineHeight_, pal.highlight());
                p.fillRect(cx, y, charWidth_, lineHeight_, pal.highlight());
            }
            // The highlight colour wins over the red of a changed byte, so the change mark is
            // hidden while the byte is selected.
            p.setPen(selected ? pal.color(QPalette::HighlightedText) : (IsChanged(o) ? QColor(Qt::red) : pal.color(QPalette::Text)));
            const char hex[3] = {digits[b >> 4], digits[b & 15], 0};
            p.drawText(hx, baseline, QString::fromLatin1(hex));
            p.drawText(cx, baseline, CharShown(b));
            if (caret && hasFocus()) {
                // In the hex pane the caret covers one digit, and moves to the second while a low
                // nibble is awaited. A bar stands for insert mode, a box for overwriting.
                const QRect cell = inCharField_ ? QRect(cx, y, charWidth_, lineHeight_)
                                                : QRect(hx + (pendingNibble_ ? charWidth_ : 0), y, charWidth_, lineHeight_);
                if (insertMode_)
                    p.fillRect(cell.left(), cell.top(), 2, cell.height(), pal.text());
                else
                    p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
        // The append position after the last byte.
        if (selEnd_ == DataSize() && rowOffset <= DataSize() && DataSize() < rowOffset + bytesPerRow_ && hasFocus()) {
            // With 20 bytes in rows of 16, the append position falls in the row at 16, column 4.
            const int c = DataSize() - static_cast<int>(rowOffset);
            const int x = inCharField_ ? CharColumnX(c) : HexColumnX(c);
            p.fillRect(x, y, 2, lineHeight_, pal.text());
        }
    }
}

void TMPHexEditor::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TMPHexEditor::scrollContentsBy(int, int)
{
    // Scroll values are rows vertically but pixels horizontally, so the view is repainted rather
    // than shifted.
    viewport()->update();
}

bool TMPHexEditor::focusNextPrevChild(bool)
{
    // Refusing the focus change also makes Qt pass Tab on to keyPressEvent.
    return false; // Tab switches the pane
}

void TMPHexEditor::MoveCaret(int offset, bool extend)
{
    pendingNibble_ = false;
    // Callers may pass any offset, such as caret - 1 at the start or a page beyond the end.
    offset = std::clamp(offset, 0, std::max(DataSize(), 0));
    // Only a plain move can reach the append position. An extended selection ends on the last
    // byte, since it covers real bytes only.
    if (offset >= DataSize() && !extend) {
        SetAppendPosition();
    } else {
        offset = std::min(offset, DataSize() - 1);
        SetSelection(extend ? selStart_ : offset, offset);
    }
    EnsureCaretVisible();
}

int TMPHexEditor::OffsetAt(const QPoint& pos, bool& inChars) const
{
    const int x = pos.x() + horizontalScrollBar()->value();
    const int row = TopRow() + std::max(pos.y(), 0) / lineHeight_;
    int column = 0;
    // The middle of the gap divides the two panes.
    inChars = x >= CharColumnX(0) - kGap / 2;
    if (inChars) {
        column = (x - CharColumnX(0)) / charWidth_;
    } else {
        // Finds the last column that does not start right of x, so a click in a group gap belongs
        // to the byte on its left, and one in the offset column to column 0.
        for (column = bytesPerRow_ - 1; column > 0 && HexColumnX(column) > x; --column) {
        }
    }
    column = std::clamp(column, 0, bytesPerRow_ - 1);
    // A point behind the last byte gives the data size, which MoveCaret turns into the append
    // position.
    return std::min(row * bytesPerRow_ + column, DataSize());
}

void TMPHexEditor::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    bool inChars = false;
    const int offset = OffsetAt(event->position().toPoint(), inChars);
    inCharField_ = inChars;
    MoveCaret(offset, (event->modifiers() & Qt::ShiftModifier) != 0);
}

void TMPHexEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    bool inChars = false;
    // The pane under the pointer is ignored here, so a drag across the border keeps the pane
    // chosen by the press.
    MoveCaret(OffsetAt(event->position().toPoint(), inChars), true);
}

void TMPHexEditor::keyPressEvent(QKeyEvent* event)
{
    uint16_t key = VirtualKeyOf(*event);
    const TShiftState shift = ShiftStateOf(*event);
    // A handler consumes the key by setting it to 0; another value it leaves there is handled in
    // its place.
    if (OnKeyDown && key != 0) {
        OnKeyDown(this, key, shift);
        if (key == 0)
            return;
    }
    const bool extend = shift.Contains(ssShift);
    const bool ctrl = shift.Contains(ssCtrl);
    const int caret = selEnd_ < 0 ? 0 : selEnd_;
    const int page = std::max(viewport()->height() / lineHeight_, 1) * bytesPerRow_;
    switch (key) {
    case VK_LEFT: MoveCaret(caret - 1, extend); return;
    case VK_RIGHT: MoveCaret(caret + 1, extend); return;
    case VK_UP: MoveCaret(caret - bytesPerRow_, extend); return;
    case VK_DOWN: MoveCaret(caret + bytesPerRow_, extend); return;
    case VK_PRIOR: MoveCaret(caret - page, extend); return;
    case VK_NEXT: MoveCaret(caret + page, extend); return;
    // With 16 bytes per row and the caret on 37, Home goes to 32 and End to 47; with Ctrl they go
    // to the ends of the data.
    case VK_HOME: MoveCaret(ctrl ? 0 : caret - caret % bytesPerRow_, extend); return;
    case VK_END: MoveCaret(ctrl ? DataSize() : caret - caret % bytesPerRow_ + bytesPerRow_ - 1, extend); return;
    case VK_INSERT:
        if (shift.Empty())
            SetInsertMode(!insertMode_);
        return;
    case VK_TAB: SetInCharField(!inCharField_); return;
    case VK_BACK: DeleteAt(true); return;
    case VK_DELETE:
        // In overwrite mode Delete removes only a range, while Backspace above deletes in both
        // modes.
        if (insertMode_ || SelCount() > 1)
            DeleteAt(false);
        return;
    default: break;
    }
    if (ctrl) {
        // Ctrl+Y redoes as Ctrl+Shift+Z does: the hex view has no line to delete.
        if (key == 'Z')
            extend ? Redo() : Undo();
        else if (key == 'Y')
            Redo();
        else if (key == 'A')
            SelectAll();
        // Returns for every Ctrl combination, known or not, so that none of them types a byte.
        return;
    }
    const QString text = event->text();
    if (text.isEmpty() || text[0].unicode() < 32)
        return;
    std::string typed = QStringToAnsi(text.left(1));
    if (typed.empty())
        return;
    char ch = typed[0];
    // As with OnKeyDown, a handler may exchange the character or set it to 0 to suppress it.
    if (OnKeyPress) {
        OnKeyPress(this, ch);
        if (ch == 0)
            return;
    }
    if (inCharField_) {
        TypeBytes(std::string(1, ch));
        return;
    }
    // In the hex pane, characters other than hex digits are ignored.
    const char up = UpperByte(ch);
    if (up >= '0' && up <= '9')
        TypeNibble(up - '0');
    else if (up >= 'A' && up <= 'F')
        TypeNibble(up - 'A' + 10);
}
