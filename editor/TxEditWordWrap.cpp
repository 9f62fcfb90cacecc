// Word wrap: row lengths per line and running row totals, updated incrementally.
#include "editor/TxEditWordWrap.h"
#include "editor/TxEditColumnMarks.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include <algorithm>
#include <cassert>

namespace {

// Whether byte q (0-based) is the second byte of a double-byte character; s is a character start.
bool IsTrailFrom(std::string_view t, int s, int q)
{
    const int len = static_cast<int>(t.size());
    int i = s;
    while (i < q)
        i += IsLeadByte(static_cast<unsigned char>(t[static_cast<std::size_t>(i)])) && i + 1 < len ? 2 : 1;
    return i > q;
}

// Appends the expansion of raw's chars from at on, the first of which stands at display column
// col, until col reaches until or the text ends; at and col follow.
void ExpandStretch(std::string_view raw, int tabWidth, std::size_t& at, long long& col, long long until,
                   std::string& out)
{
    for (; at < raw.size() && col < until; ++at) {
        if (raw[at] == '\t') {
            const int n = tabWidth - static_cast<int>(col % tabWidth);
            out.append(static_cast<std::size_t>(n), '\t');
            col += n;
        } else {
            out += raw[at];
            ++col;
        }
    }
}

} // namespace

std::unique_ptr<TTxWordWrapIntf> TCustomTxEdit::MakeWordWrapper() { return std::make_unique<TTxWordWrapPlugin>(this); }

TTxWordWrapPlugin::TTxWordWrapPlugin(TCustomTxEdit* editor) : editor_(editor)
{
    if (!editor)
        throw Exception("Owner of TTxWordWrapPlugin must be a TCustomTxEdit");
    Reset();
}

template <class Stop>
int TTxWordWrapPlugin::WrapFrom(std::string_view t, int s, int minLen, int maxLen, const std::bitset<256>& breakChars,
                                std::vector<int>& rows, Stop stop, bool whole)
{
    const int len = static_cast<int>(t.size());
    while (s + maxLen < len) {
        int q = s + maxLen;
        while (q > s + minLen && !breakChars.test(static_cast<unsigned char>(t[static_cast<std::size_t>(q)])))
            --q;
        if (q <= s + minLen)
            q = s + maxLen;
        if (IsTrailFrom(t, s, q)) {
            --q;
            // One column cannot hold the character: the row keeps it whole rather than stay empty.
            if (q == s)
                q = s + 2;
        }
        rows.push_back(q - s);
        s = q;
        if (stop(s))
            return s;
    }
    if (!whole)
        return s;
    rows.push_back(len - s);
    return len;
}

void TTxWordWrapPlugin::WrapText(std::string_view t, int minLen, int maxLen, const std::bitset<256>& breakChars,
                                 std::vector<int>& rows)
{
    rows.clear();
    WrapFrom(t, 0, minLen, maxLen, breakChars, rows, [](int) { return false; });
}

void TTxWordWrapPlugin::WrapLine(int index, std::vector<int>& rows)
{
    const TTxEditStringList* lines = editor_->Lines();
    const std::string_view raw = lines->View(index);
    const int tabWidth = editor_->TabWidth();
    expanded_.clear();
    if (raw.size() < TTxColumnMarks::kLongLine || tabWidth <= 1 || !lines->LineHasTabs(index)) {
        WrapText(lines->TabExpandedView(index, expanded_), minRowLength_, maxRowLength_, breakChars_, rows);
        return;
    }
    // A long line with tabs is expanded a piece at a time, not copied whole to be cut.
    rows.clear();
    std::size_t at = 0;
    long long col = 0;
    int s = 0;
    while (true) {
        ExpandStretch(raw, tabWidth, at, col, col + 64 * 1024, expanded_);
        const bool whole = at >= raw.size();
        s = WrapFrom(expanded_, s, minRowLength_, maxRowLength_, breakChars_, rows, [](int) { return false; }, whole);
        if (whole)
            break;
        expanded_.erase(0, static_cast<std::size_t>(s));
        s = 0;
    }
}

void TTxWordWrapPlugin::Reset()
{
    maxRowLength_ = std::max(0, editor_->CharsInWindow());
    minRowLength_ = std::max(1, maxRowLength_ - maxRowLength_ / 3);
    if (TTxCustomHighlighter* h = editor_->Highlighter())
        breakChars_ = ~h->IdentifierCharSet();
    else
        breakChars_ = ~CharRange(33, 255);
    RowsChanged();
    lineOffsets_.clear();
    rowLengths_.clear();
    lineCount_ = 0;
    const TTxEditStringList* lines = editor_->Lines();
    const int n = lines->Count();
    if (n == 0 || maxRowLength_ == 0) {
        lineOffsets_.shrink_to_fit();
        rowLengths_.shrink_to_fit();
        return;
    }
    lineOffsets_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        WrapLine(i, scratch_);
        rowLengths_.insert(rowLengths_.end(), scratch_.begin(), scratch_.end());
        lineOffsets_.push_back(static_cast<int>(rowLengths_.size()));
    }
    lineCount_ = n;
}

void TTxWordWrapPlugin::DisplayChanged()
{
    if (editor_->CharsInWindow() != maxRowLength_)
        Reset();
}

int TTxWordWrapPlugin::RowCount() { return lineCount_ > 0 ? lineOffsets_.back() : 0; }

int TTxWordWrapPlugin::GetRowLength(int row)
{
    if (row < 1 || row > RowCount())
        throw EListError(Format("Der Index der Liste überschreitet das Maximum (%d)", row));
    return rowLengths_[static_cast<std::size_t>(row - 1)];
}

int TTxWordWrapPlugin::RewrapLine(int index)
{
    const TTxEditStringList* lines = editor_->Lines();
    const std::string_view raw = lines->View(index);
    const int tabWidth = editor_->TabWidth();
    // A part put on a long line with tabs is cut again from an expansion of only the stretch from
    // the row before the change to where the rows meet the old ones again, as a line without tabs
    // is cut from its own bytes: a key on such a line costs a few rows, not an expansion of it all.
    const bool stretch = raw.size() >= TTxColumnMarks::kLongLine && tabWidth > 1 && lines->LineHasTabs(index);
    expanded_.clear();
    std::string_view t;
    int from = 0, to = 0, length = 0;
    if (stretch) {
        const int line = index + 1;
        const std::size_t changedTo = lines->ChangedTo(index);
        from = editor_->CharToLineColumn(BufferCoord(static_cast<int>(lines->ChangedFrom(index)) + 1, line)) - 1;
        // Up to the first tab after the change its columns move by another amount than the rest.
        const std::size_t tab = raw.find('\t', changedTo);
        const std::size_t end = tab == std::string_view::npos ? changedTo : tab + 1;
        to = editor_->CharToLineColumn(BufferCoord(static_cast<int>(end) + 1, line)) - 1;
        length = lines->TabExpandedLength(index);
    } else {
        t = lines->TabExpandedView(index, expanded_);
        // Columns are bytes only without tabs; with them the line is cut again whole.
        const bool plain = expanded_.empty();
        from = plain ? static_cast<int>(lines->ChangedFrom(index)) : 0;
        to = plain ? static_cast<int>(lines->ChangedTo(index)) : static_cast<int>(t.size());
        length = static_cast<int>(t.size());
    }
    const int first = FirstRowIndex(index);
    const int oldRows = lineOffsets_[static_cast<std::size_t>(index)] - first;
    // A line of many rows is measured and entered through its block sums: a key on it costs
    // what the rows around the change cost, not a pass over all of them.
    const bool blocked = oldRows > kBlock;
    if (blocked)
        BlockSums(index);
    // A row's cut looks at most maxLen bytes past its start: the rows before that reach the change stay.
    int kept = 0, start = 0, oldLen = 0;
    int r0 = first;
    if (blocked) {
        r0 = first + (static_cast<int>(sums_.size()) - 1) * kBlock;
        oldLen = sums_.back();
        const auto k = std::lower_bound(sums_.begin(), sums_.end(), from - maxRowLength_) - sums_.begin() - 1;
        if (k > 0) {
            kept = static_cast<int>(k) * kBlock;
            start = sums_[static_cast<std::size_t>(k)];
        }
    }
    for (int r = r0; r < first + oldRows; ++r)
        oldLen += rowLengths_[static_cast<std::size_t>(r)];
    while (kept < oldRows - 1 && start + maxRowLength_ < from) {
        start += rowLengths_[static_cast<std::size_t>(first + kept)];
        ++kept;
    }
    // Past the change, a row that starts where an old one started (moved by the change's size)
    // is followed by the old rows again.
    const int delta = length - oldLen;
    int resync = oldRows;
    int oldStart = start;
    int oldRow = kept;
    scratch_.clear();
    // base: the column the text t starts at (a stretch begins at the char that shows column start).
    int base = 0;
    auto stop = [&](int s) {
        s += base;
        if (s < to)
            return false;
        while (oldRow < oldRows && oldStart < s - delta)
            oldStart += rowLengths_[static_cast<std::size_t>(first + oldRow++)];
        if (oldRow < oldRows && oldStart == s - delta && oldRow > kept) {
            resync = oldRow;
            return true;
        }
        return false;
    };
    if (!stretch) {
        WrapFrom(t, start, minRowLength_, maxRowLength_, breakChars_, scratch_, stop);
    } else {
        const int line = index + 1;
        std::size_t at = static_cast<std::size_t>(editor_->CharShowingColumn(line, start, base));
        long long col = base;
        long long until = std::max(to, from) + 4LL * maxRowLength_ + 256;
        int s = start - base;
        while (true) {
            ExpandStretch(raw, tabWidth, at, col, until, expanded_);
            const bool whole = at >= raw.size();
            s = WrapFrom(expanded_, s, minRowLength_, maxRowLength_, breakChars_, scratch_, stop, whole);
            if (whole || resync != oldRows)
                break;
            until = col + std::max<long long>(col - base, 64 * 1024);
        }
    }
    const int replaced = resync - kept;
    const int d = static_cast<int>(scratch_.size()) - replaced;
    const auto at = rowLengths_.begin() + first + kept;
    if (d < 0)
        rowLengths_.erase(at, at + (-d));
    else if (d > 0)
        rowLengths_.insert(at, static_cast<std::size_t>(d), 0);
    std::copy(scratch_.begin(), scratch_.end(), rowLengths_.begin() + first + kept);
    if (blocked && d == 0) {
        // The same rows: the blocks behind the change move by its size, those it covers are summed again.
        for (std::size_t k = 1; k < sums_.size(); ++k) {
            const int row = static_cast<int>(k) * kBlock;
            if (row >= resync) {
                sums_[k] += delta;
            } else if (row > kept) {
                int sum = sums_[k - 1];
                for (int r = first + row - kBlock; r < first + row; ++r)
                    sum += rowLengths_[static_cast<std::size_t>(r)];
                sums_[k] = sum;
            }
        }
    } else {
        RowsChanged();
    }
    if (d != 0)
        for (std::size_t i = static_cast<std::size_t>(index); i < lineOffsets_.size(); ++i)
            lineOffsets_[i] += d;
    return d;
}

int TTxWordWrapPlugin::LinesInserted(int index, int count)
{
    if (maxRowLength_ == 0)
        return 0;
    assert(index >= 0 && index <= lineCount_ && count > 0);
    if (index < 0 || index > lineCount_ || count <= 0)
        return 0;
    RowsChanged();
    // The block's rows are wrapped apart and go in with one move of the arrays behind them.
    const int before = FirstRowIndex(index);
    std::vector<int> rows;
    std::vector<int> offsets(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        WrapLine(index + i, scratch_);
        rows.insert(rows.end(), scratch_.begin(), scratch_.end());
        offsets[static_cast<std::size_t>(i)] = before + static_cast<int>(rows.size());
    }
    rowLengths_.insert(rowLengths_.begin() + before, rows.begin(), rows.end());
    lineOffsets_.insert(lineOffsets_.begin() + index, offsets.begin(), offsets.end());
    const int added = static_cast<int>(rows.size());
    for (std::size_t i = static_cast<std::size_t>(index + count); i < lineOffsets_.size(); ++i)
        lineOffsets_[i] += added;
    lineCount_ += count;
    return added;
}

int TTxWordWrapPlugin::LinesDeleted(int index, int count)
{
    if (maxRowLength_ == 0)
        return 0;
    assert(index >= 0 && count > 0 && index + count <= lineCount_);
    if (index < 0 || count <= 0 || index + count > lineCount_)
        return 0;
    RowsChanged();
    const int first = FirstRowIndex(index);
    const int last = lineOffsets_[static_cast<std::size_t>(index + count - 1)];
    const int removed = last - first;
    rowLengths_.erase(rowLengths_.begin() + first, rowLengths_.begin() + last);
    lineOffsets_.erase(lineOffsets_.begin() + index, lineOffsets_.begin() + index + count);
    for (std::size_t i = static_cast<std::size_t>(index); i < lineOffsets_.size(); ++i)
        lineOffsets_[i] -= removed;
    lineCount_ -= count;
    return removed;
}

int TTxWordWrapPlugin::LinesPutted(int index, int count)
{
    assert(index >= 0 && count > 0);
    int d = 0;
    for (int i = std::max(index, 0); i < index + count && i < lineCount_; ++i)
        d += RewrapLine(i);
    return d;
}

const std::vector<int>& TTxWordWrapPlugin::BlockSums(int line) const
{
    if (sumsLine_ != line) {
        const int first = FirstRowIndex(line);
        const int last = lineOffsets_[static_cast<std::size_t>(line)];
        sums_.assign(1, 0);
        int sum = 0;
        for (int r = first; r < last; ++r) {
            if (r > first && (r - first) % kBlock == 0)
                sums_.push_back(sum);
            sum += rowLengths_[static_cast<std::size_t>(r)];
        }
        sumsLine_ = line;
    }
    return sums_;
}

int TTxWordWrapPlugin::CharsBefore(int line, int r) const
{
    const int first = FirstRowIndex(line);
    int from = first;
    int before = 0;
    if (r - first >= kBlock) {
        const std::vector<int>& sums = BlockSums(line);
        const int k = std::min((r - first) / kBlock, static_cast<int>(sums.size()) - 1);
        from = first + k * kBlock;
        before = sums[static_cast<std::size_t>(k)];
    }
    for (int i = from; i < r; ++i)
        before += rowLengths_[static_cast<std::size_t>(i)];
    return before;
}

bool TTxWordWrapPlugin::RowOfChar(int line, int c, int& row, int& before) const
{
    const int first = FirstRowIndex(line);
    const int last = lineOffsets_[static_cast<std::size_t>(line)];
    int r = first;
    int sum = 0;
    if (last - first > kBlock) {
        // The last block whose rows start before c.
        const std::vector<int>& sums = BlockSums(line);
        const auto k = std::lower_bound(sums.begin(), sums.end(), c) - sums.begin() - 1;
        if (k > 0) {
            r = first + static_cast<int>(k) * kBlock;
            sum = sums[static_cast<std::size_t>(k)];
        }
    }
    for (; r < last; ++r) {
        const int len = rowLengths_[static_cast<std::size_t>(r)];
        if (sum + len >= c) {
            row = r;
            before = sum;
            return true;
        }
        sum += len;
    }
    row = last - 1;
    before = sum - rowLengths_[static_cast<std::size_t>(last - 1)];
    return false;
}

TViewCoord TTxWordWrapPlugin::BufferToDisplayPos(const TBufferCoord& p)
{
    assert(p.CharPos >= 1 && p.LineNo >= 1);
    if (p.LineNo > lineCount_ || p.LineNo < 1)
        return ViewCoord(p.CharPos, RowCount() + p.LineNo - lineCount_);
    int row = 0, before = 0;
    RowOfChar(p.LineNo - 1, p.CharPos, row, before);
    return ViewCoord(p.CharPos - before, row + 1);
}

TBufferCoord TTxWordWrapPlugin::DisplayToBufferPos(const TViewCoord& v)
{
    assert(v.ViewColumn >= 1 && v.ViewRow >= 1);
    const int rows = RowCount();
    if (v.ViewRow > rows || v.ViewRow < 1)
        return BufferCoord(v.ViewColumn, v.ViewRow - rows + lineCount_);
    const int line = static_cast<int>(std::lower_bound(lineOffsets_.begin(), lineOffsets_.end(), v.ViewRow) -
                                      lineOffsets_.begin());
    const int r = v.ViewRow - 1;
    const int rowLen = rowLengths_[static_cast<std::size_t>(r)];
    const bool lastRow = r == lineOffsets_[static_cast<std::size_t>(line)] - 1;
    const int column = std::min(v.ViewColumn, (lastRow ? maxRowLength_ : rowLen) + 1);
    return BufferCoord(column + CharsBefore(line, r), line + 1);
}
