// The editing primitives: storing lines, replacing the selection in the three selection
// modes, block insertion and pasting, indent and unindent, Tab and Shift+Tab, case changes.
#include "editor/TxEditEditing.h"
#include "editor/TxEdit.h"
#include "editor/TxEditMiscProcs.h"
#include "platform/CodePage.h"
#include "platform/ScopeGuard.h"
#include <algorithm>
#include <cassert>
#include <climits>

// Edits the editor's line list and keeps the undo list in step with it. A replacement runs through
// InsertRecorded and SetSelTextEx: the selection is deleted, the text goes in by normal, line or
// column mode, and the finished range is recorded. The selection must be recorded before that
// call, because the deletion itself stores no undo text. Blanks trimmed while a line is stored
// wait in pendingTrims_ until FlushTrims records them next to the edit that lost them. Indent, Tab
// and case commands build on these steps, and the replay methods write lines back without trimming
// them again.
std::string TrimTrailingBlanks(std::string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && IsBlankChar(text[n - 1]))
        --n;
    return std::string(text.substr(0, n));
}

bool IsBlankText(std::string_view text) { return std::all_of(text.begin(), text.end(), IsBlankChar); }

namespace {
// The length of the break that starts at i (0 for none) and the line end it stands for.
std::size_t BreakAt(std::string_view text, std::size_t i, bool recorded, TTxLineEnd& end)
{
    // Recorded text is text kept for undo, where a break also tells which line end it was. An LF
    // then yields leLf, while in ordinary text it is just a break and yields leFormat.
    if (text[i] == '\n') {
        end = recorded ? leLf : leFormat;
        return 1;
    }
    if (text[i] != '\r')
        return 0;
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    end = recorded && next != '\n' ? leCr : leFormat;
    // In recorded text two CRs in a row are one lone-CR line end, so "a\r\rb" holds one break of
    // length 2 and splits into "a" and "b". As ordinary text the same bytes are two breaks with an
    // empty line between them. This keeps a CR line followed by a line ending in LF from being
    // read as a CRLF.
    return next == '\n' || (recorded && next == '\r') ? 2 : 1;
}
} // namespace

int CountLineBreaks(std::string_view text, bool recorded)
{
    int n = 0;
    TTxLineEnd end = leFormat;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::size_t len = BreakAt(text, i, recorded, end)) {
            ++n;
            // The loop adds one itself, so only the rest of a two-char break is skipped here.
            i += len - 1;
        }
    }
    return n;
}

std::vector<std::string> SplitAtLineBreaks(std::string_view text, bool recorded, std::vector<TTxLineEnd>* ends)
{
    // A text with n breaks gives n + 1 pieces, so the result is never empty: "a\r\n" gives "a" and
    // "", and an empty text gives one empty piece. Callers rely on this when they use pieces[0] or
    // pieces.back(). The list in ends has one entry fewer than the pieces, since the last piece
    // has no break.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    TTxLineEnd end = leFormat;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t len = BreakAt(text, i, recorded, end);
        if (len == 0)
            continue;
        pieces.emplace_back(text.substr(start, i - start));
        if (ends)
            ends->push_back(end);
        i += len - 1;
        start = i + 1;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

namespace {

std::string Spaces(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

// The char (from 1) whose display span holds the column; past the text one column per char.
int ColumnToChar(const std::string& s, int column, int tabWidth)
{
    int width = 0;
    int index = 0;
    // With a tab width of 8 and "a\tb", column 5 lies inside the tab: 'a' brings width to 1, the
    // tab to 8, and the result is char 2. Column 9 needs one char more and gives 3, the 'b'.
    while (width < column) {
        if (index < Len(s) && s[static_cast<std::size_t>(index)] == '\t')
            width += tabWidth - (width % tabWidth);
        else
            ++width;
        ++index;
    }
    return std::max(index, 1);
}

bool EndsWithBreak(const std::string& s) { return !s.empty() && (s.back() == '\n' || s.back() == '\r'); }

} // namespace

// ---- lines ----

void TCustomTxEdit::SetLineText(int index, const std::string& text)
{
    // An index equal to the line count is let through, and InsertColumn uses it to append a line
    // below the text.
    if (index < 0 || index > lines_->Count())
        return;
    // Not one conditional expression: that would copy the text even when it is stored as it is.
    if (options_.Contains(eoTrimTrailingSpaces)) {
        std::string trimmed = TrimTrailingBlanks(text);
        NoteTrimmed(index, trimmed.size(), std::string_view(text).substr(trimmed.size()));
        lines_->Put(index, trimmed);
    } else {
        lines_->Put(index, text);
    }
}

// ---- trimmed blanks in the undo list ----

void TCustomTxEdit::NoteTrimmed(int index, std::size_t kept, std::string_view dropped)
{
    // Edits run inside a paint lock, whose end records what is still noted; replays never trim.
    if (dropped.empty() || replaying_ || paintLock_ == 0)
        return;
    // The index counts from 0 but undo positions count from 1, hence both additions. The blanks
    // are copied because the view points into a string the caller is about to drop or change.
    pendingTrims_.push_back({index + 1, static_cast<int>(kept) + 1, std::string(dropped)});
}

void TCustomTxEdit::FlushTrims()
{
    if (pendingTrims_.empty())
        return;
    std::vector<TTrimmedBlanks> trims;
    // The list is emptied before anything is recorded, so a later flush cannot record the same
    // blanks twice.
    trims.swap(pendingTrims_);
    // Outside a block the trims belong to the change just recorded.
    const uint32_t block = undoList_->BlockChangeNumber();
    // Taking over the change number of the newest item makes the trims part of that change, so one
    // undo brings back both. The guard below puts the old number back when the method ends.
    if (undoList_->BlockCount() == 0 && undoList_->CanUndo())
        undoList_->SetBlockChangeNumber(undoList_->PeekItem()->ChangeNumber);
    TScopeGuard restore([&] { undoList_->SetBlockChangeNumber(block); });
    for (TTrimmedBlanks& t : trims) {
        // The end is worked out first because the call below moves the blanks out of t.
        const int end = t.charPos + Len(t.blanks);
        undoList_->AddChange(urTrimBlanks, BufferCoord(t.charPos, t.line), activeSelectionMode_, std::move(t.blanks),
                             BufferCoord(end, t.line));
    }
}

void TCustomTxEdit::RecordChange(TTxUndoReason reason, const TBufferCoord& start, TTxSelectionMode mode,
                                 std::string text, const TBufferCoord& end)
{
    // Blanks still waiting come from an earlier edit, so they go in ahead of this item. Code that
    // has already changed the text calls AddChange first and FlushTrims after it instead, so that
    // the blanks follow the edit that cut them.
    FlushTrims();
    undoList_->AddChange(reason, start, mode, std::move(text), end);
}

void TCustomTxEdit::ReplayTrimBlanks(const TTxEditUndoItem& item, bool putBack, TTxEditUndoList& target)
{
    const int index = item.StartPos.LineNo - 1;
    if (index < 0 || index >= lines_->Count())
        return;
    const std::size_t len = lines_->LineLength(index);
    // The position is held within the line as it now stands, so a shorter line gets the blanks at
    // its end, and the removal below cannot reach past the text.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(item.StartPos.CharPos - 1, 0)), len);
    // PutPart is called directly with a drop count of 0. Going through SetLineText or SetLinePart
    // would trim the blanks away again as soon as they were put back.
    if (putBack)
        lines_->PutPart(index, at, 0, item.Text, 0);
    else
        lines_->PutPart(index, at, std::min(item.Text.size(), len - at), std::string_view(), 0);
    // The same item goes to the opposite list, as it holds all that is needed to run the step in
    // either direction.
    target.AddChange(urTrimBlanks, item.StartPos, item.SelectionMode, item.Text, item.EndPos);
}

void TCustomTxEdit::SetCaretLineText(const std::string& text) { SetLineText(caretLine_ - 1, text); }

void TCustomTxEdit::PutCaretForced(const TBufferCoord& p)
{
    // Both settings are lifted for this one PutCaret, so the caret may stand past the end of its
    // line. That is needed after trimming, when the blanks just typed are no longer in the stored
    // line but the caret must stay behind them.
    TTxForcedOption<TTxEditorOptions, TTxEditorOption> forced(options_, eoScrollPastEol, true);
    TScopeGuard restore([this, was = caretUnlimited_] { caretUnlimited_ = was; });
    caretUnlimited_ = true;
    PutCaret(p);
}

int TCustomTxEdit::LeadingBlanksEx(std::string_view text, bool expandTabs) const
{
    if (!options_.Contains(eoAutoIndent) || text.empty())
        return 0;
    int n = 0;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 1 || u > 32)
            break;
        // A tab counts as a full tab width wherever it stands: with a width of 8, " \tx" gives 9,
        // although the x is displayed after 8 columns. Without expandTabs the result is a plain
        // count of chars.
        n += c == '\t' && expandTabs ? tabWidth_ : 1;
    }
    return n;
}

std::string TCustomTxEdit::IndentString(int width, bool allowTabs) const
{
    // With a tab width of 4 and tabs allowed, a width of 10 becomes two tabs and two spaces. A
    // width below one tab is made of spaces only, and a negative one gives an empty string.
    if (!allowTabs || options_.Contains(eoTabsToSpaces) || width < tabWidth_)
        return Spaces(width);
    return std::string(static_cast<std::size_t>(width / tabWidth_), '\t') + Spaces(width % tabWidth_);
}

TBufferCoord TCustomTxEdit::CharIndexToPosition(int index) const
{
    for (int i = 0; i < lines_->Count(); ++i) {
        const int len = Len(lines_->View(i));
        if (index < len + 2)
            return BufferCoord(std::min(std::max(index, 0), len) + 1, i + 1);
        index -= len + 2;
    }
    return BufferCoord(1, lines_->Count() + 1);
}

int TCustomTxEdit::PositionToCharIndex(const TBufferCoord& p) const
{
    int index = 0;
    for (int i = 0; i < std::min(p.LineNo - 1, lines_->Count()); ++i)
        index += Len(lines_->View(i)) + 2;
    return index + std::clamp(p.CharPos - 1, 0, Len(lines_->View(p.LineNo - 1)));
}

void TCustomTxEdit::SelectCharsForward(int n)
{
    const TBufferCoord start = SelectionStart();
    // Going by way of a char index lets the selection run over line ends, each of which uses up
    // two of the n chars. A count of zero or less selects nothing.
    const TBufferCoord end = CharIndexToPosition(PositionToCharIndex(start) + n);
    if (end <= start)
        return;
    SetCaretAndSelection(end, start, end);
}

// ---- column geometry ----

void TCustomTxEdit::ColumnRange(int line, int leftColumn, int rightColumn, int& first, int& last) const
{
    const std::string s = LineText(line);
    // Both results are found per line because a tab makes the same display column fall on
    // different chars. The last char is exclusive, and both may lie past the line's text, so
    // callers cut them to its length.
    first = ColumnToChar(s, leftColumn, tabWidth_);
    last = ColumnToChar(s, rightColumn, tabWidth_);
}

std::string TCustomTxEdit::ColumnSelectionText(bool pad) const
{
    const TBufferCoord s = SelectionStart();
    const TBufferCoord e = SelectionEnd();
    const int a = CharIndexToColumn(s.CharPos, tabWidth_, LineText(s.LineNo));
    const int b = CharIndexToColumn(e.CharPos, tabWidth_, LineText(e.LineNo));
    // The block may have been drawn from its upper right to its lower left corner, so the start
    // position can hold the larger column.
    const int left = std::min(a, b);
    const int right = std::max(a, b);
    std::string out;
    for (int l = s.LineNo; l <= e.LineNo; ++l) {
        int first = 0;
        int last = 0;
        ColumnRange(l, left, right, first, last);
        const std::string t = LineText(l);
        if (first <= Len(t))
            out += t.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(std::min(last, Len(t) + 1) - first));
        // The padding brings a row to last - first chars. For "abc" with first 3 and last 7 the
        // text gives "c" and three spaces follow; a row that ends before the block gets all four.
        if (pad && Len(t) < last - 1)
            out += Spaces(last - 1 - std::max(Len(t), first - 1));
        if (l != e.LineNo)
            out += "\r\n";
    }
    return out;
}

// A column selection is recorded without the padding a copy adds, so undo puts back only
// what was there; the other modes with each line's own break, so undo gives it back.
std::string TCustomTxEdit::SelectedTextForUndo() const
{
    if (activeSelectionMode_ == smColumn)
        return ColumnSelectionText(false);
    if (!lines_->HasLineEnds() || !HasSelection())
        return SelectedText();
    const TBufferCoord s = SelectionStart();
    const TBufferCoord e = SelectionEnd();
    auto piece = [](std::string_view line, int from, int to) { // 1-based, to exclusive
        from = std::max(from, 1);
        to = std::min(to, Len(line) + 1);
        return from < to ? line.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from))
                         : std::string_view();
    };
    const bool lineMode = activeSelectionMode_ == smLine;
    const int last = std::min(e.LineNo, lines_->Count());
    std::string out;
    for (int l = s.LineNo; l <= last; ++l) {
        const std::string_view text = lines_->View(l - 1);
        out += lineMode ? text : piece(text, l == s.LineNo ? s.CharPos : 1, l == e.LineNo ? e.CharPos : INT_MAX);
        // In line mode a break follows every line but the last of the text; in the other modes it
        // stands only between selected lines. InsertLines reads the missing final break in a
        // replay as a sign that the deletion had emptied the last line rather than removed it.
        if (l < (lineMode ? lines_->Count() : e.LineNo))
            out += lines_->RecordedBreak(l - 1);
    }
    return out;
}

// ---- replacing the selection ----

void TCustomTxEdit::RecordSelectionDeletion(TTxUndoReason reason)
{
    // A text without lines has nothing to delete: a step recorded for it would change no byte
    // yet move the saved point, and no whole load into an empty list clears it.
    if (lines_->Count() == 0)
        return;
    if (activeSelectionMode_ != smColumn) {
        // The anchor and focus are stored as they stand, not sorted, so the item also keeps the
        // direction in which the selection was made. The text is read here, which is why this
        // method has to run before the deletion.
        RecordChange(reason, selectionAnchor_, activeSelectionMode_, SelectedTextForUndo(), selectionFocus_);
        return;
    }
    const TBufferCoord s = SelectionStart();
    const TBufferCoord e = SelectionEnd();
    bool tabs = false;
    for (int l = s.LineNo; l <= e.LineNo && !tabs; ++l)
        tabs = LineText(l).find('\t') != std::string::npos;
    if (!tabs) {
        RecordChange(reason, selectionAnchor_, smColumn, ColumnSelectionText(false), selectionFocus_);
        return;
    }
    // Tabs make the block's chars differ from line to line, which one column item cannot
    // express: each line's bytes are recorded where they stand.
    const int a = CharIndexToColumn(s.CharPos, tabWidth_, LineText(s.LineNo));
    const int b = CharIndexToColumn(e.CharPos, tabWidth_, LineText(e.LineNo));
    // Undo takes the newest item first, so recording from the bottom up brings the lines back from
    // the top down. The rows are separate items, and the caller has to hold an undo block open to
    // make them one step.
    for (int l = e.LineNo; l >= s.LineNo; --l) {
        int first = 0;
        int last = 0;
        ColumnRange(l, std::min(a, b), std::max(a, b), first, last);
        const std::string t = LineText(l);
        last = std::min(last, Len(t) + 1);
        // A line too short to reach the block has nothing to delete and gets no item.
        if (first < last)
            RecordChange(reason, BufferCoord(first, l), smNormal,
                         t.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first)),
                         BufferCoord(last, l));
    }
}

void TCustomTxEdit::DeleteSelectionPrimitive()
{
    const TBufferCoord s = SelectionStart();
    const TBufferCoord e = SelectionEnd();
    const int count = lines_->Count();
    if (count == 0)
        return;
    switch (activeSelectionMode_) {
    case smNormal: {
        const std::string_view first = lines_->View(s.LineNo - 1);
        const std::string_view last = lines_->View(std::min(e.LineNo, count) - 1);
        // What is left of the first line is joined to what is left of the last. Deleting from char
        // 3 of "hello" to char 4 of the next line "world" leaves "he" + "ld" = "held". The length
        // checks allow for positions past the end of either line.
        std::string joined(first.substr(0, static_cast<std::size_t>(std::min(s.CharPos - 1, Len(first)))));
        if (e.CharPos - 1 < Len(last))
            joined += last.substr(static_cast<std::size_t>(e.CharPos - 1));
        // The joined line is trimmed only if the caret may stand past a line's end, because
        // PutCaret(s) below can then still reach a position whose blanks were just cut off.
        if (options_.Contains(eoScrollPastEol) && options_.Contains(eoTrimTrailingSpaces)) {
            std::string trimmed = TrimTrailingBlanks(joined);
            NoteTrimmed(s.LineNo - 1, trimmed.size(), std::string_view(joined).substr(trimmed.size()));
            joined = std::move(trimmed);
        }
        lines_->Put(s.LineNo - 1, joined);
        const int removed = std::min(e.LineNo, count) - s.LineNo;
        // This comes before RemoveLines because the second index names the selection's last line,
        // which must still be there.
        lines_->JoinLineEnd(s.LineNo - 1, s.LineNo - 1 + removed);
        if (removed > 0) {
            lines_->RemoveLines(s.LineNo, removed);
            MarksLinesDeleted(s.LineNo, removed);
        }
        PutCaret(s);
        break;
    }
    case smLine: {
        const int first = s.LineNo;
        const int last = std::min(e.LineNo, count);
        int removed = last - first + 1;
        if (last == count) {
            // The text never loses its last line this way.
            --removed;
            lines_->Put(last - 1, std::string());
        }
        if (removed > 0) {
            lines_->RemoveLines(first - 1, removed);
            MarksLinesDeleted(first, removed);
        }
        PutCaret(BufferCoord(1, first));
        break;
    }
    case smColumn: {
        // By display columns, as a copy of the block takes it.
        const int a = CharIndexToColumn(s.CharPos, tabWidth_, LineText(s.LineNo));
        const int b = CharIndexToColumn(e.CharPos, tabWidth_, LineText(e.LineNo));
        const int left = std::min(a, b);
        const int right = std::max(a, b);
        for (int l = s.LineNo; l <= std::min(e.LineNo, count); ++l) {
            int first = 0;
            int last = 0;
            ColumnRange(l, left, right, first, last);
            std::string t = lines_->Get(l - 1);
            // A line that ends before the block is skipped and not stored again, so its trailing
            // blanks are not trimmed either.
            if (first > Len(t))
                continue;
            t.erase(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(std::min(last, Len(t) + 1) - first));
            SetLineText(l - 1, t);
        }
        // On the block's first line, so that a block put in its place lands where it was.
        PutCaret(BufferCoord(ColumnToChar(LineText(s.LineNo), left, tabWidth_), s.LineNo));
        break;
    }
    }
}

namespace {

// How many blanks trimming takes from the end of the line a + b.
std::size_t TrailingBlanks(std::string_view a, std::string_view b)
{
    auto count = [](std::string_view v) {
        std::size_t n = 0;
        while (n < v.size() && IsBlankChar(v[v.size() - 1 - n]))
            ++n;
        return n;
    };
    const std::size_t inB = count(b);
    // The first part counts only if the second is blank throughout: "ab  " with "  " gives 4, but
    // "ab  " with "c " gives 1.
    return inB < b.size() ? inB : inB + count(a);
}

} // namespace

void TCustomTxEdit::SetLinePart(int index, int pos, int count, std::string_view text)
{
    // Unlike SetLineText this takes only an existing line and never appends one. The position and
    // count below are then cut to the line, so a caller may pass values that reach past its end.
    if (index < 0 || index >= lines_->Count())
        return;
    const std::size_t size = lines_->LineLength(index);
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(pos, 0)), size);
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), size - at);
    std::size_t drop = 0;
    // A line that ends in a char that is not blank after the edit loses nothing.
    std::string scratch;
    // The line's last char after the edit comes from the tail if one is left, else from the new
    // text, else from the part before it. Fetching this one char avoids viewing the whole line in
    // the usual case where nothing has to be trimmed.
    const std::string_view last = at + n < size ? lines_->LinePart(index, size - 1, 1, scratch)
                                  : !text.empty() ? text.substr(text.size() - 1)
                                  : at > 0       ? lines_->LinePart(index, at - 1, 1, scratch)
                                                 : std::string_view();
    const bool endsInText = !last.empty() && !IsBlankChar(last[0]);
    if (options_.Contains(eoTrimTrailingSpaces) && !endsInText) {
        const std::string_view s = lines_->View(index);
        const std::string_view tail = s.substr(at + n);
        drop = TrailingBlanks(text, tail);
        // Only when both the tail and the new text are blank can the trimming reach into the part
        // before them.
        if (drop == tail.size() + text.size())
            drop += TrailingBlanks(std::string_view(), s.substr(0, at));
        if (drop > 0) {
            // The dropped end of head + text + tail, copied before the line changes.
            std::string dropped;
            std::size_t rest = drop;
            // The parts are visited from the end of the line backwards and each goes in at the
            // front, so the dropped blanks keep their order. For "ab " with " " added at its end,
            // drop is 2, both blanks are collected and 3 + 1 - 2 = 2 chars are kept.
            auto takeEnd = [&](std::string_view part) {
                const std::size_t k = std::min(rest, part.size());
                dropped.insert(0, part.substr(part.size() - k));
                rest -= k;
            };
            takeEnd(tail);
            takeEnd(text);
            takeEnd(s.substr(0, at));
            NoteTrimmed(index, at + text.size() + tail.size() - drop, dropped);
        }
    }
    lines_->PutPart(index, at, n, text, drop);
}

void TCustomTxEdit::InsertInLine(int line, const std::string& text)
{
    // The line is edited where it lies: a key on a long line moves its tail and copies nothing else.
    const int len = static_cast<int>(lines_->LineLength(line - 1));
    const int pos = std::min(caretChar_ - 1, len);
    // A caret past the end of the line first gets the gap filled with spaces, which count as part
    // of the insertion. This also brings back blanks that were typed and trimmed before, as soon
    // as a visible char follows them.
    const std::string inserted = caretChar_ - 1 > len ? Spaces(caretChar_ - 1 - len) + text : text;
    const bool trimmedAtEnd = options_.Contains(eoTrimTrailingSpaces) && pos == len;
    // What trimming takes from the end of a key at the line's end; the caret stays past it.
    std::string dropped;
    if (trimmedAtEnd) {
        const std::size_t inText = TrailingBlanks(std::string_view(), inserted);
        // If the inserted text is blank throughout, blanks already at the end of the line go with
        // it and have to be counted too. They are copied here because SetLinePart below removes
        // them.
        if (inText == inserted.size()) {
            const std::string_view s = lines_->View(line - 1);
            dropped.assign(s.substr(s.size() - TrailingBlanks(std::string_view(), s)));
        }
        dropped.append(std::string_view(inserted).substr(inserted.size() - inText));
    }
    SetLinePart(line - 1, pos, 0, inserted);
    int charPos = pos + Len(inserted) + 1;
    if (trimmedAtEnd) {
        if (dropped.find('\t') == std::string::npos) {
            // Typing a space after "ab" stores "ab" again and drops one blank, so the caret goes
            // to 2 + 1 + 1 = 4, where the space would have put it.
            charPos = static_cast<int>(lines_->LineLength(line - 1)) + 1 + Len(dropped);
        } else {
            const std::string_view stored = lines_->View(line - 1);
            // Past the text a char is one column wide, so a dropped tab is counted by the columns
            // it would fill. With a tab width of 4, a tab after "ab" takes the width from 2 to 4
            // and the caret goes to 3 + 2 = 5.
            charPos = Len(stored) + 1 +
                      (ExpandedLength(std::string(stored) + dropped, tabWidth_) - ExpandedLength(stored, tabWidth_));
        }
    }
    // InsertRecorded reads this as the end of the undo range. The caret position is not used for
    // that, since later steps may move it.
    insertEnd_ = BufferCoord(charPos, line);
    PutCaretForced(insertEnd_);
}

int TCustomTxEdit::InsertNormal(const std::string& text)
{
    // An empty list gets one empty line first, as the code below needs a line to work on.
    if (lines_->Count() == 0)
        lines_->Add(std::string());
    const int line = std::clamp(caretLine_, 1, lines_->Count());
    // Read in place and copied once into the new line: a long line costs its length, not a
    // multiple of it.
    const int caret = caretChar_;
    const int added = CountLineBreaks(text, recordedText_);
    if (added == 0 && caret - 1 <= static_cast<int>(lines_->LineLength(line - 1)))
        return InsertInLine(line, text), 0;
    const std::string_view s = lines_->View(line - 1);
    // Here the caret stands past the line's end. InsertInLine fills the gap with spaces, which is
    // right unless the line is blank and tabs are allowed; that case goes on below and builds its
    // fill with IndentString.
    if (added == 0 && (options_.Contains(eoTabsToSpaces) || !IsBlankText(s)))
        return InsertInLine(line, text), 0;
    std::string left;
    std::string right;
    if (caret - 1 <= Len(s)) {
        // Both halves are copies, because storing the line below replaces the text that s looks
        // at.
        left = s.substr(0, static_cast<std::size_t>(caret - 1));
        right = s.substr(static_cast<std::size_t>(caret - 1));
    } else if (options_.Contains(eoTabsToSpaces) || !IsBlankText(s)) {
        left = std::string(s) + Spaces(caret - 1 - Len(s));
    } else {
        // The new fill stands in for the blanks already on the line, not after them.
        // RecordFillBeforeInsert tests for the same case to record the old blanks, so the two
        // conditions must be changed together.
        left = IndentString(CaretViewColumn() - 1, true);
    }
    std::string lastRaw;
    if (added == 0) {
        lastRaw = std::move(left);
        lastRaw.reserve(lastRaw.size() + text.size() + right.size());
        lastRaw += text;
        lastRaw += right;
        SetLineText(line - 1, lastRaw);
    } else {
        std::vector<TTxLineEnd> ends;
        std::vector<std::string> pieces = SplitAtLineBreaks(text, recordedText_, &ends);
        left += pieces[0];
        SetLineText(line - 1, left);
        // The new lines go in with their texts in one step, so that the wrap map, the range
        // scan and the line array each take the block once.
        std::vector<std::string> block(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
        block.back() += right;
        // The untrimmed last line is kept, as the caret position below is worked out from what was
        // inserted and not from what was stored.
        lastRaw = block.back();
        if (options_.Contains(eoTrimTrailingSpaces))
            for (std::size_t i = 0; i < block.size(); ++i) {
                std::string trimmed = TrimTrailingBlanks(block[i]);
                NoteTrimmed(line + static_cast<int>(i), trimmed.size(), std::string_view(block[i]).substr(trimmed.size()));
                block[i] = std::move(trimmed);
            }
        // The line's own break ends the last new line; the breaks put in are new ones, unless
        // the text gives recorded ones back.
        const TTxLineEnd own = lines_->LineEnd(line - 1);
        lines_->InsertTexts(line, block);
        lines_->SetLineEnd(line - 1 + added, own);
        for (int i = 0; i < added; ++i)
            lines_->SetLineEnd(line - 1 + i, ends[static_cast<std::size_t>(i)]);
        // A break put in at char 1 pushes the whole old line down, so the insertion counts from
        // that line itself; anywhere else the line stays and the new ones begin below it.
        MarksLinesInserted(caret > 1 ? line + 1 : line, added);
    }
    const int lastLine = line + added;
    // Inserting "x\r\nyz" between "ab" and "cd" makes the last line "yzcd", and 4 - 2 + 1 puts the
    // caret at char 3, right after the inserted text.
    int charPos = Len(lastRaw) - Len(right) + 1;
    if (options_.Contains(eoTrimTrailingSpaces) && right.empty()) {
        // The caret stays where the inserted blanks ended, past the trimmed line's end.
        const std::string stored = lines_->Get(lastLine - 1);
        charPos = Len(stored) + 1 + (ExpandedLength(lastRaw, tabWidth_) - ExpandedLength(stored, tabWidth_));
    }
    insertEnd_ = BufferCoord(charPos, lastLine);
    PutCaretForced(insertEnd_);
    return added;
}

int TCustomTxEdit::InsertColumn(const std::string& text, bool record)
{
    // A pasted or typed block keeps the caret's display column on every line, as a column
    // delete and copy take it; indent blocks go in at the same char on every line.
    const int column = CharIndexToColumn(caretChar_, tabWidth_, LineText(caretLine_));
    // The column is turned into a char for each line anew, since tabs may put it at a different
    // char there. With columnByChars_ set the caret's char is used as it is.
    auto charAt = [&](const std::string& s) { return columnByChars_ ? caretChar_ : ColumnToChar(s, column, tabWidth_); };
    int line = caretLine_;
    const std::vector<std::string> pieces = SplitAtLineBreaks(text);
    int appended = 0;
    int at = caretChar_;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        if (i > 0)
            ++line;
        const int width = Len(piece);
        if (line > lines_->Count()) {
            // A row below the last line first needs a new line. The break is recorded as its own
            // item ahead of the row's text, so undo takes out the text first and then the line.
            if (record && line > 1) {
                const int prevLen = Len(lines_->Get(line - 2));
                RecordChange(urLineBreak, BufferCoord(prevLen + 1, line - 1), smColumn, std::string(),
                             BufferCoord(prevLen + 1, line - 1));
            }
            at = charAt(std::string());
            SetLineText(lines_->Count(), Spaces(at - 1) + piece);
            ++appended;
            // The padding belongs to the insertion, so undo takes the new line's every byte.
            if (record && at - 1 + width > 0) {
                // AddChange comes before FlushTrims here, where RecordChange would flush first.
                // The blanks SetLineText has just noted were cut from this row, so they must
                // follow its item.
                undoList_->AddChange(urPaste, BufferCoord(1, line), smColumn, std::string(),
                                     BufferCoord(at + width, line));
                FlushTrims();
            }
            continue;
        }
        std::string s = lines_->Get(line - 1);
        at = charAt(s);
        // An empty row leaves its line alone, but its char has already been worked out, since the
        // caret goes there if this is the last row.
        if (piece.empty())
            continue;
        // The padding of a short line belongs to the insertion, so undo removes it as well.
        const int start = std::min(at, Len(s) + 1);
        // For "ab" with "X" going in at char 5, the line becomes "ab  X" and the item runs from
        // char 3 to char 6, so undo removes the two spaces with the X.
        if (Len(s) < at - 1)
            s += Spaces(at - 1 - Len(s));
        s.insert(static_cast<std::size_t>(at - 1), piece);
        SetLineText(line - 1, s);
        if (record) {
            undoList_->AddChange(urPaste, BufferCoord(start, line), smColumn, std::string(),
                                 BufferCoord(at + width, line));
            FlushTrims();
        }
    }
    PutCaretForced(BufferCoord(at + Len(pieces.back()), line));
    return appended;
}

int TCustomTxEdit::InsertLines(const std::string& text, int overwrite, std::string* overwritten)
{
    std::vector<TTxLineEnd> ends;
    std::vector<std::string> pieces = SplitAtLineBreaks(text, recordedText_, &ends);
    if (pieces.size() > 1 && pieces.back().empty())
        pieces.pop_back(); // a final break ends the last line, it does not start another
    if (lines_->Count() == 0)
        lines_->Add(std::string());
    int line = std::clamp(caretLine_, 1, lines_->Count());
    if (overwrite > 0 && !replaying_) {
        // Overwriting lines is deleting them and inserting the new ones in their place; the
        // last line is never overwritten.
        const int k = std::min({static_cast<int>(pieces.size()), lines_->Count() - line, overwrite});
        if (k > 0) {
            std::string old;
            for (int i = 0; i < k; ++i) {
                old += lines_->View(line - 1 + i);
                // Each line is kept with its own break, also the last one, so that
                // RecordOverwrittenLines can tell the number of lines from the number of breaks.
                old += lines_->RecordedBreak(line - 1 + i);
            }
            lines_->RemoveLines(line - 1, k);
            MarksLinesDeleted(line, k);
            if (overwritten)
                *overwritten = old;
        }
    }
    int inserted = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        // Undo of a deletion that emptied the last line fills that line again.
        if (replaying_ && last && !EndsWithBreak(text) && line == lines_->Count() && lines_->Get(line - 1).empty()) {
            // This is the counterpart of a line deletion that reached the end of the text and left
            // an empty line there. Inserting a line here would leave that empty line behind as an
            // extra one.
            SetLineText(line - 1, pieces[i]);
            break;
        }
        if (options_.Contains(eoTrimTrailingSpaces)) {
            std::string trimmed = TrimTrailingBlanks(pieces[i]);
            NoteTrimmed(line - 1, trimmed.size(), std::string_view(pieces[i]).substr(trimmed.size()));
            lines_->Insert(line - 1, trimmed);
        } else {
            lines_->Insert(line - 1, pieces[i]);
        }
        if (recordedText_ && i < ends.size())
            lines_->SetLineEnd(line - 1, ends[i]);
        MarksLinesInserted(line, 1);
        ++inserted;
        ++line;
    }
    // The caret ends at char 1 of the line after the inserted ones. RecordLineInsertion depends on
    // this, as it takes the line above the caret for the last one inserted.
    PutCaret(BufferCoord(1, line));
    return inserted;
}

int TCustomTxEdit::InsertTextPrimitive(TTxSelectionMode mode, const std::string& text, bool recordColumnUndo,
                                       int overwriteLines, std::string* overwritten)
{
    switch (mode) {
    case smColumn: return InsertColumn(text, recordColumnUndo);
    case smLine: return InsertLines(text, overwriteLines, overwritten);
    case smNormal:
    default: return InsertNormal(text);
    }
}

void TCustomTxEdit::SetSelTextEx(TTxSelectionMode mode, const std::string& text, bool recordColumnUndo,
                                 int overwriteLines, std::string* overwritten, TBufferCoord* insertStart)
{
    Locked([&] {
        TTxLinesUpdate update(*lines_);
        // Read before the deletion, as it also decides further down that a replaced selection
        // never overwrites lines as well. The deletion stores no undo text, so the caller has to
        // record the selection before calling.
        const bool hadSelection = HasSelection();
        if (hadSelection) {
            DeleteSelectionPrimitive();
            // The deletion was recorded before it; what it trimmed follows it.
            FlushTrims();
        }
        // The start can only be taken between the two steps: the deletion moves the caret to where
        // the text goes in, and the insertion moves it on.
        if (insertStart) {
            if (mode == smNormal)
                *insertStart = RecordFillBeforeInsert();
            else
                *insertStart = mode == smLine ? BufferCoord(1, caretLine_) : CaretPosition();
        }
        if (!text.empty()) {
            InsertTextPrimitive(mode, text, recordColumnUndo, hadSelection ? 0 : overwriteLines, overwritten);
            EnsureCaretVisible();
        }
        if (caretLine_ < 1)
            caretLine_ = 1;
    });
}

void TCustomTxEdit::SetSelTextPrimitive(TTxSelectionMode mode, const std::string& text, bool recordColumnUndo)
{
    // INT_MAX lets overwrite mode replace as many lines as the text brings. The start and the
    // overwritten lines are not asked for, so only a column insertion records undo items on this
    // path.
    SetSelTextEx(mode, text, recordColumnUndo, insertMode_ ? 0 : INT_MAX, nullptr, nullptr);
}

void TCustomTxEdit::SetSelectedText(const std::string& text) { SetSelTextPrimitive(activeSelectionMode_, text, true); }

TBufferCoord TCustomTxEdit::RecordFillBeforeInsert()
{
    const int line = caretLine_;
    // With the caret within the text or right after it there is no gap to fill, and the insertion
    // starts at the caret.
    if (caretChar_ <= static_cast<int>(lines_->LineLength(line - 1)) + 1)
        return CaretPosition();
    const std::string_view s = CaretLineView();
    if (!options_.Contains(eoTabsToSpaces) && IsBlankText(s)) {
        // The fill replaces the blanks of a blank line by tabs and spaces.
        if (!s.empty())
            RecordChange(urSilentDelete, BufferCoord(1, line), smNormal, std::string(s), BufferCoord(Len(s) + 1, line));
        return BufferCoord(1, line);
    }
    // The range starts at the end of the text and takes in the spaces that will fill the gap. With
    // "ab", the caret at char 5 and "X" typed, undo removes chars 3 to 5 and leaves "ab".
    return BufferCoord(Len(s) + 1, line);
}

void TCustomTxEdit::RecordLineInsertion(TTxUndoReason reason, int firstLine)
{
    if (caretChar_ == 1 && caretLine_ > firstLine) {
        const int last = caretLine_ - 1;
        // A line selection needs its ends apart to count as one, also on an empty line.
        undoList_->AddChange(reason, BufferCoord(1, firstLine), smLine, std::string(),
                             BufferCoord(std::max(2, Len(LineText(last)) + 1), last));
    } else {
        undoList_->AddChange(reason, BufferCoord(1, firstLine), smNormal, std::string(), CaretPosition());
    }
    FlushTrims();
}

void TCustomTxEdit::RecordOverwrittenLines(int firstLine, const std::string& text)
{
    if (text.empty())
        return;
    undoList_->AddChange(urDelete, BufferCoord(1, firstLine), smLine, text,
                         BufferCoord(2, firstLine + CountLineBreaks(text, true) - 1));
}

void TCustomTxEdit::ReplaceSelectedText(const std::string& text) { ReplaceSelectionOrInsert(text, selectionMode_); }

void TCustomTxEdit::ReplaceSelectionOrInsert(const std::string& text, TTxSelectionMode modeWithoutSelection)
{
    Locked([&] {
        // The block joins the deletion and the insertion, so that one undo reverts the whole
        // replacement.
        TTxUndoBlock block(*undoList_);
        // Recording has to come before InsertRecorded, which deletes the selection and with it the
        // text to be saved.
        if (HasSelection())
            RecordSelectionDeletion(urDelete);
        else
            SetActiveSelectionMode(modeWithoutSelection);
        const TBufferCoord s = SelectionStart();
        const TBufferCoord e = SelectionEnd();
        selectionAnchor_ = s;
        selectionFocus_ = e;
        InsertRecorded(activeSelectionMode_, text, urInsert);
    });
}

void TCustomTxEdit::InsertRecorded(TTxSelectionMode mode, const std::string& text, TTxUndoReason reason,
                                   int overwriteAtMost)
{
    std::string overwritten;
    TBufferCoord start;
    SetSelTextEx(mode, text, true, insertMode_ ? 0 : overwriteAtMost, &overwritten, &start);
    if (text.empty() || mode == smColumn)
        return; // a column block records its rows as they go in
    if (mode == smLine) {
        // The overwritten lines are recorded before the new ones, so undo first takes the new
        // lines out and then puts the old ones back in their place.
        RecordOverwrittenLines(start.LineNo, overwritten);
        RecordLineInsertion(reason, start.LineNo);
    } else {
        // The insertion needs no text, only its range, which is known once the text is in. Blanks
        // trimmed on the way are flushed after it and so are put back before undo removes the
        // range.
        undoList_->AddChange(reason, start, mode, std::string(), insertEnd_);
        FlushTrims();
    }
}

namespace {

// Line texts of an urLineTexts item: each text after its length and a colon, so that any byte,
// line breaks included, comes back as it was.
std::string EncodeLineTexts(const std::vector<std::string>& texts)
{
    // The texts "ab" and "" become "2:ab0:". An empty text still leaves an entry, so the number of
    // lines survives as well.
    std::string out;
    for (const std::string& t : texts) {
        out += std::to_string(t.size());
        out += ':';
        out += t;
    }
    return out;
}

std::vector<std::string> DecodeLineTexts(const std::string& data)
{
    std::vector<std::string> texts;
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t colon = data.find(':', at);
        if (colon == std::string::npos)
            break;
        // The length before the colon decides where the text ends, so colons or digits inside a
        // text do no harm. The data has to come from EncodeLineTexts, as stoul throws if no number
        // stands here.
        const std::size_t length = std::stoul(data.substr(at, colon - at));
        texts.push_back(data.substr(colon + 1, length));
        at = colon + 1 + length;
    }
    return texts;
}

} // namespace

void TCustomTxEdit::ReplaceLineTexts(int firstLine, const std::vector<std::string>& texts)
{
    if (texts.empty())
        return;
    // One line past the end is allowed, and then no line is replaced and the texts are appended.
    firstLine = std::clamp(firstLine, 1, lines_->Count() + 1);
    Locked([&] {
        const int count = static_cast<int>(texts.size());
        const int existing = std::min(count, lines_->Count() - firstLine + 1);
        std::vector<std::string> old;
        old.reserve(static_cast<std::size_t>(existing));
        for (int i = 0; i < existing; ++i)
            old.push_back(lines_->Get(firstLine - 1 + i));
        {
            TTxLinesUpdate update(*lines_);
            // Put is used and not SetLineText, so the texts are stored byte for byte, trailing
            // blanks included, whatever the trimming option says.
            for (int i = 0; i < existing; ++i)
                lines_->Put(firstLine - 1 + i, texts[static_cast<std::size_t>(i)]);
            if (existing < count)
                lines_->InsertTexts(firstLine - 1 + existing,
                                    std::vector<std::string>(texts.begin() + existing, texts.end()));
        }
        const int lastLine = firstLine + count - 1;
        // The item holds the old texts, while its end line covers the new ones. When fewer texts
        // than lines are stored, ReplayLineTexts knows that the rest were added and removes them.
        undoList_->AddChange(urLineTexts, BufferCoord(1, firstLine), smNormal, EncodeLineTexts(old),
                             BufferCoord(1, lastLine));
        PutCaretForced(BufferCoord(Len(texts.back()) + 1, lastLine));
        EnsureCaretVisible();
    });
}

void TCustomTxEdit::ReplayLineTexts(const TTxEditUndoItem& item, TTxEditUndoList& target)
{
    const int first = item.StartPos.LineNo;
    const int last = std::min(item.EndPos.LineNo, lines_->Count());
    std::vector<std::string> now;
    // The present lines are saved before they are replaced, since they become the text of the
    // opposite item.
    for (int line = first; line <= last; ++line)
        now.push_back(lines_->Get(line - 1));
    const std::vector<std::string> back = DecodeLineTexts(item.Text);
    const int had = static_cast<int>(now.size());
    const int wants = static_cast<int>(back.size());
    {
        TTxLinesUpdate update(*lines_);
        for (int i = 0; i < std::min(had, wants); ++i)
            lines_->Put(first - 1 + i, back[static_cast<std::size_t>(i)]);
        if (wants > had)
            lines_->InsertTexts(first - 1 + had, std::vector<std::string>(back.begin() + had, back.end()));
        else if (had > wants) {
            lines_->RemoveLines(first - 1 + wants, had - wants);
            MarksLinesDeleted(first + wants - 1, had - wants);
        }
    }
    // The end line is that of the lines just put back. If none were, it lies before the first
    // line, and the next replay finds no lines to replace and inserts them.
    target.AddChange(urLineTexts, BufferCoord(1, first), smNormal, EncodeLineTexts(now),
                     BufferCoord(1, first + wants - 1));
    PutCaretForced(BufferCoord(1, std::clamp(first, 1, std::max(1, lines_->Count()))));
    EnsureCaretVisible();
}

void TCustomTxEdit::InsertBlock(const TBufferCoord& start, const TBufferCoord& end, bool recordUndo,
                                const std::string& text)
{
    Locked([&] {
        SetCaretAndSelection(start, start, end);
        activeSelectionMode_ = smColumn;
        columnByChars_ = true;
        {
            // The guard clears the flag also if the insertion throws; left set, it would make
            // later column pastes ignore the display column.
            TScopeGuard byColumns([this] { columnByChars_ = false; });
            SetSelTextPrimitive(smColumn, text, recordUndo);
        }
        StatusChanged({stcSelection});
    });
}

void TCustomTxEdit::DeleteSelectionRecorded(bool byDirection)
{
    if (!HasSelection())
        return;
    // One change, also where a column block with tabs records each line's bytes.
    TTxUndoBlock block(*undoList_);
    // When direction counts, a selection whose anchor lies after its focus gets the other reason.
    // Without byDirection it is a plain urDelete.
    RecordSelectionDeletion(!byDirection || selectionAnchor_ < selectionFocus_ ? urDelete : urDeleteAfterCaret);
    // An empty text makes this a pure deletion, of the selection recorded just above.
    SetSelTextPrimitive(activeSelectionMode_, std::string(), true);
}

// ---- pasting ----

void TCustomTxEdit::InsertTextAsBlock(const std::string& text, TTxSelectionMode mode)
{
    Locked([&] {
        TTxUndoBlock block(*undoList_);
        RecordChange(urPasteBegin, SelectionStart(), activeSelectionMode_, std::string(), SelectionEnd());
        // The guard is declared after the undo block and so runs before the block closes, which
        // puts the end marker inside the same change.
        TScopeGuard pasteEnd([this] {
            // Flushing first matters for the test below: blanks still waiting would otherwise be
            // missed, and a paste that had trimmed something would look like one that changed
            // nothing.
            FlushTrims();
            // A paste that changed nothing (blank rows of a column block) is no undo step.
            if (undoList_->PeekItem() && undoList_->PeekItem()->Reason == urPasteBegin) {
                undoList_->PopItem();
                MarkModifiedFromUndo();
                return;
            }
            RecordChange(urPasteEnd, SelectionStart(), activeSelectionMode_, std::string(), SelectionEnd());
        });
        if (HasSelection()) {
            RecordSelectionDeletion(urDelete);
            TBufferCoord s = SelectionStart();
            const TBufferCoord e = SelectionEnd();
            if (activeSelectionMode_ == smLine)
                s.CharPos = 1;
            selectionAnchor_ = s;
            selectionFocus_ = e;
        }
        InsertRecorded(mode, text, urPaste);
    });
}

void TCustomTxEdit::InsertPlainText(const std::string& text)
{
    // An existing selection keeps the mode it was made in; without one the text goes in by the
    // mode set for new selections.
    if (!HasSelection())
        SetActiveSelectionMode(selectionMode_);
    InsertTextAsBlock(text, activeSelectionMode_);
}

// ---- Tab and Shift+Tab ----

void TCustomTxEdit::InsertTab()
{
    const TBufferCoord s = SelectionStart();
    const TBufferCoord e = SelectionEnd();
    const std::string caretLine = CaretLineText();
    // Tab indents the lines if the selection spans several, unless it is a column block, or if it
    // covers one line from char 1 to its end. Otherwise the tab replaces the selection.
    if (options_.Contains(eoTabIndent) && HasSelection() &&
        ((s.LineNo != e.LineNo && activeSelectionMode_ != smColumn) ||
         (s.CharPos == 1 && e.CharPos > Len(caretLine)))) {
        BlockIndent();
        return;
    }
    const int column = CaretViewColumn();
    int width = 0;
    if (options_.Contains(eoSmartTabs)) {
        // The nearest line above that reaches the caret's column sets the width. From there the
        // rest of a word and the blanks after it are skipped: under "int  value" at column 1 the
        // scan stops at column 6, which gives a width of 5. The text is tab-expanded, so its
        // indexes are display columns.
        for (int l = caretLine_ - 1; l >= 1; --l) {
            const std::string t = lines_->TabExpandedText(l - 1);
            if (Len(t) < column)
                continue;
            int i = column;
            while (i <= Len(t) && !IsBlankChar(t[static_cast<std::size_t>(i - 1)]))
                ++i;
            while (i <= Len(t) && IsBlankChar(t[static_cast<std::size_t>(i - 1)]))
                ++i;
            width = i - column;
            break;
        }
    }
    Locked([&] {
        TTxUndoBlock block(*undoList_);
        DeleteSelectionRecorded(false);
        const bool smart = width > 0;
        if (!smart) {
            width = tabWidth_;
            // The spaces reach to the next tab stop: with a tab width of 8 and the caret at char
            // 11 that is 8 - 10 % 8 = 6.
            if (options_.Contains(eoTabsToSpaces))
                width = tabWidth_ - ((caretChar_ - 1) % tabWidth_);
        }
        // The line and column are read again because the deletion above may have changed both.
        const std::string line = CaretLineText();
        const int col = CaretViewColumn();
        std::string text;
        if (options_.Contains(eoTabsToSpaces)) {
            text = Spaces(width);
        } else {
            const int target = smart ? col + width : (col - 1) / tabWidth_ * tabWidth_ + tabWidth_ + 1;
            // Blanks put in past the end of the line would be trimmed at once, so only the caret
            // moves, and no insertion is recorded.
            if (options_.Contains(eoTrimTrailingSpaces) && caretChar_ > Len(line) + 1) {
                PutCaretForced(BufferCoord(ColumnToChar(line, target, tabWidth_), caretLine_));
                return;
            }
            const bool textBefore = !IsBlankText(line.substr(0, static_cast<std::size_t>(std::min(caretChar_ - 1, Len(line)))));
            // With only blanks before the caret, the way to the target is filled with tabs and
            // then spaces. For a tab width of 4, column 3 and target 11, tabs lead to widths 4 and
            // 8, and two spaces reach 10. After other text a single tab goes in, also with smart
            // tabs.
            if (smart && !textBefore) {
                int c = col - 1; // display width before the caret
                const int nextStop = (c / tabWidth_ + 1) * tabWidth_;
                if (target - 1 >= nextStop) {
                    text += '\t';
                    c = nextStop;
                    while (c + tabWidth_ <= target - 1) {
                        text += '\t';
                        c += tabWidth_;
                    }
                }
                text += Spaces(target - 1 - c);
            } else {
                text = "\t";
            }
        }
        // At the caret in every mode, as a typed character: in line mode the text would stand
        // for the caret line, and replace it or go in above it.
        CollapseSelectionOnCaret();
        ReplaceSelectionOrInsert(text, smNormal);
        // The insertion above has set the active mode to normal, so the mode set for new
        // selections is put back.
        SetActiveSelectionMode(selectionMode_);
        EnsureCaretVisible();
    });
}

void TCustomTxEdit::RemoveTabBackwards()
{
    const TBufferCoord s = SelectionStart();
    const TBufferCoord e = SelectionEnd();
    const std::string line = CaretLineText();
    const int len = Len(line);
    if (options_.Contains(eoTabIndent) && HasSelection() &&
        (s.LineNo != e.LineNo || (s.CharPos == 1 && e.CharPos > len))) {
        BlockUnindent();
        return;
    }
    const int caret = caretChar_;
    int i = caret;
    if (options_.Contains(eoSmartTabs) && caret > 1) {
        for (int l = caretLine_ - 1; l >= 1; --l) {
            const std::string t = LineText(l);
            if (Len(t) < caret - 1)
                continue;
            int j = caret - 1;
            while (j >= 1 && t[static_cast<std::size_t>(j - 1)] == ' ')
                --j;
            while (j >= 1 && t[static_cast<std::size_t>(j - 1)] != ' ')
                --j;
            i = j + 1;
            break;
        }
    }
    if (i == caret) {
        // The stop is the nearest tab stop strictly left of the caret: with a tab width of 8, char
        // 11 gives 9, and char 9 itself gives 1.
        const int stop = caret >= 2 ? tabWidth_ * ((caret - 2) / tabWidth_) + 1 : 1;
        if (caret > len + 1) {
            i = stop;
        } else if (caret > 1 && line[static_cast<std::size_t>(caret - 2)] == '\t' && stop < caret) {
            i = caret - 1;
        } else {
            // Only spaces are taken, back to the stop at most. If another char stands right before
            // the caret, i stays where it is and nothing happens.
            while (i > stop && line[static_cast<std::size_t>(i - 2)] == ' ')
                --i;
        }
    }
    if (i >= caret)
        return;
    Locked([&] {
        const TBufferCoord old = CaretPosition();
        const int to = std::min(caret, len + 1);
        if (i < to) {
            const std::string removed = line.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(to - i));
            std::string t = line;
            t.erase(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(to - i));
            SetCaretLineText(t);
            // The item ends at the old caret, which may lie past the end of the line, while its
            // text holds only the chars that were really there.
            undoList_->AddChange(urSilentDelete, BufferCoord(i, caretLine_), smNormal, removed, old);
            FlushTrims();
        }
        MoveCaretTo(BufferCoord(i, old.LineNo));
    });
}

// ---- block indent and unindent ----

void TCustomTxEdit::BlockIndent()
{
    if (!HasSelection())
        return;
    const TBufferCoord s = SelectionStart();
    const TBufferCoord e = SelectionEnd();
    // Kept so that the shifted selection can be set again with its anchor at the same end.
    const bool anchorFirst = selectionAnchor_ == s;
    const TTxSelectionMode mode = activeSelectionMode_;
    const int last = e.CharPos == 1 ? std::max(e.LineNo - 1, s.LineNo) : e.LineNo;
    const std::string step = options_.Contains(eoTabsToSpaces) ? Spaces(tabWidth_) : std::string("\t");
    const int stepLen = Len(step);
    std::string block;
    for (int l = s.LineNo; l <= last; ++l) {
        block += step;
        if (l != last)
            block += "\r\n";
    }
    const int column = mode == smColumn ? std::min(s.CharPos, e.CharPos) : 1;
    const TBufferCoord oldCaret = CaretPosition();
    // A start at char 1 stays there, so that the selection takes in the new indent; any other
    // start moves along with its text.
    const TBufferCoord newS = BufferCoord(s.CharPos > 1 ? s.CharPos + stepLen : s.CharPos, s.LineNo);
    const TBufferCoord newE = BufferCoord(e.CharPos == 1 ? 1 : e.CharPos + stepLen, e.LineNo);
    Locked([&] {
        {
            TTxUndoBlock undo(*undoList_);
            // The selection before goes first, so that undo ends by restoring it.
            RecordChange(urIndent, s, mode, std::string(), e);
            // The start and end are the same, so nothing is deleted and the steps go in as a
            // column block, one row for each line.
            InsertBlock(BufferCoord(column, s.LineNo), BufferCoord(column, s.LineNo), true, block);
            // The shifted selection is recorded last, so that redo ends with it, just as undo ends
            // with the one recorded first.
            RecordChange(urIndent, newS, mode, std::string(), newE);
        }
        const TBufferCoord caret = BufferCoord(e.CharPos == 1 ? 1 : oldCaret.CharPos + stepLen, oldCaret.LineNo);
        // InsertBlock has left the column mode active, so the mode of the selection is put back
        // before it is set again.
        activeSelectionMode_ = mode;
        SetCaretAndSelection(caret, anchorFirst ? newS : newE, anchorFirst ? newE : newS);
    });
}

void TCustomTxEdit::BlockUnindent()
{
    if (!HasSelection())
        return;
    const TBufferCoord s = SelectionStart();
    const TBufferCoord e = SelectionEnd();
    const bool anchorFirst = selectionAnchor_ == s;
    const TTxSelectionMode mode = activeSelectionMode_;
    const int last = e.CharPos == 1 ? std::max(e.LineNo - 1, s.LineNo) : e.LineNo;
    const int column = mode == smColumn ? std::min(s.CharPos, e.CharPos) : 1;
    std::vector<std::string> removed;
    bool any = false;
    for (int l = s.LineNo; l <= last; ++l) {
        const std::string t = LineText(l);
        std::string r;
        int i = column - 1;
        if (i < Len(t) && t[static_cast<std::size_t>(i)] == '\t') {
            r = "\t";
        } else {
            // At most one tab width of spaces is taken. With a tab width of 4, a line starting
            // with six spaces loses four, and one starting with two spaces and a tab loses all
            // three chars, since that tab ends at the same stop.
            while (i < Len(t) && t[static_cast<std::size_t>(i)] == ' ' && Len(r) < tabWidth_) {
                r += ' ';
                ++i;
            }
            if (Len(r) < tabWidth_ && i < Len(t) && t[static_cast<std::size_t>(i)] == '\t')
                r += '\t';
        }
        any = any || !r.empty();
        removed.push_back(r);
    }
    // If no line has anything to remove, the method leaves before it touches the text or records
    // an undo step.
    if (!any)
        return;
    // Lines that lose nothing still give an empty row, so that the rows match the selected lines
    // one to one.
    std::string block;
    for (std::size_t i = 0; i < removed.size(); ++i) {
        block += removed[i];
        if (i + 1 < removed.size())
            block += "\r\n";
    }
    Locked([&] {
        {
            TTxLinesUpdate update(*lines_);
            for (int l = s.LineNo; l <= last; ++l) {
                const std::string& r = removed[static_cast<std::size_t>(l - s.LineNo)];
                if (r.empty())
                    continue;
                std::string t = LineText(l);
                t.erase(static_cast<std::size_t>(column - 1), r.size());
                SetLineText(l - 1, t);
            }
        }
        undoList_->AddChange(urUnindent, s, mode, block, e);
        FlushTrims();
        TBufferCoord caret = CaretPosition();
        TBufferCoord ns = s;
        TBufferCoord ne = e;
        if (mode != smColumn) {
            // Positions move left by what their own line lost. A line left out of the loop, such
            // as one the selection only touches at char 1, has lost nothing. The limit of 1 serves
            // a position inside the removed blanks: char 3 on a line that lost 4 goes to 1.
            auto lost = [&](int line) {
                return line >= s.LineNo && line <= last ? Len(removed[static_cast<std::size_t>(line - s.LineNo)]) : 0;
            };
            if (caret.CharPos > 1)
                caret.CharPos = std::max(1, caret.CharPos - lost(caret.LineNo));
            ns.CharPos = std::max(1, ns.CharPos - lost(ns.LineNo));
            ne.CharPos = std::max(1, ne.CharPos - lost(ne.LineNo));
        }
        activeSelectionMode_ = mode;
        SetCaretAndSelection(caret, anchorFirst ? ns : ne, anchorFirst ? ne : ns);
    });
}

// ---- case ----

void TCustomTxEdit::ChangeCase(TTxEditorCommand command)
{
    assert(command >= ecUpperCase && command <= ecToggleCaseBlock);
    if (command < ecUpperCase || command > ecToggleCaseBlock || command == 624)
        return; // 624 lies in the range but names no conversion
    // This depends on the order of the command values: those up to ecTitleCase work on the word,
    // the later ones on the selection.
    const bool wordForm = command <= ecTitleCase;
    const bool hadSelection = HasSelection();
    const TBufferCoord oldStart = SelectionStart();
    const TBufferCoord oldEnd = SelectionEnd();
    const TBufferCoord oldCaret = CaretPosition();
    Locked([&] {
        if (wordForm) {
            // The word at the caret, also when a selection exists; failing that the word before.
            SelectWordAtCaret();
            // If there is no word at the caret, up to two steps back are tried before giving up.
            for (int attempt = 1; attempt < 3 && !HasSelection(); ++attempt) {
                MoveCaretTo(PreviousWordStart());
                SelectWordAtCaret();
            }
        } else if (!hadSelection) {
            // Without a selection the block form takes the single char at the caret, and from the
            // end of a line it goes on to the first char of the next.
            if (caretChar_ > Len(CaretLineText()) && caretLine_ < lines_->Count())
                MoveCaretTo(BufferCoord(1, caretLine_ + 1));
            const TBufferCoord c = CaretPosition();
            if (c.CharPos <= Len(CaretLineText()))
                SetCaretAndSelection(BufferCoord(c.CharPos + 1, c.LineNo), c, BufferCoord(c.CharPos + 1, c.LineNo));
        }
        if (!HasSelection())
            return;
        // This form of the text carries each line's own break, which the insertion below needs to
        // give the lines back the ends they had.
        std::string text = SelectedTextForUndo();
        switch (command) {
        case ecUpperCase:
        case ecUpperCaseBlock: text = AnsiUpperCase(text); break;
        case ecLowerCase:
        case ecLowerCaseBlock: text = AnsiLowerCase(text); break;
        case ecToggleCase:
        case ecToggleCaseBlock:
            for (char& ch : text)
                ch = ch == AnsiUpChar(ch) ? AnsiLowChar(ch) : AnsiUpChar(ch);
            break;
        case ecTitleCase:
            text = AnsiLowerCase(text);
            // SelectWordAtCaret has chosen the text, so raising its first char is enough once the
            // rest is lower case.
            if (!text.empty())
                text[0] = AnsiUpChar(text[0]);
            break;
        default: break;
        }
        // A step of its own: its items end in an insertion, which typing next to it must not join.
        BreakUndoGroup();
        {
            TTxUndoBlock block(*undoList_);
            // The selection and the caret are recorded ahead of the change, so that undo reaches
            // them last and ends with both as they were before the command.
            RecordChange(urSelection, hadSelection ? oldStart : oldCaret, activeSelectionMode_, std::string(),
                         hadSelection ? oldEnd : oldCaret);
            RecordChange(urCaret, oldCaret, activeSelectionMode_, std::string(), oldCaret);
            // The text holds each line's own break, which the lines keep.
            TScopeGuard natural([this] { recordedText_ = false; });
            // While this is set, the insertion reads breaks in their recorded form. An LF line
            // then stays an LF line; without the flag its break would come back as leFormat.
            recordedText_ = true;
            ReplaceSelectedText(text);
        }
        BreakUndoGroup();
        // A single char changed without a selection leaves the caret behind it, so repeating the
        // command moves on through the text.
        if (wordForm || hadSelection)
            MoveCaretTo(oldCaret);
    });
}
