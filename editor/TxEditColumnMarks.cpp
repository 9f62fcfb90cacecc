// Display columns at marks inside long lines with tabs.
#include "editor/TxEditColumnMarks.h"
#include "editor/TxEditMiscProcs.h"
#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

int ClampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

} // namespace

void TTxColumnMarks::ApplyPending(TLineMarks& l, std::string_view text)
{
    const TPending p = l.pending;
    l.pending = TPending{};
    std::vector<TMark>& m = l.marks;
    // A mark at or before the change holds the width of bytes it left alone.
    const auto kept = std::upper_bound(m.begin(), m.end(), p.from,
                                       [](std::size_t at, const TMark& k) { return at < k.pos; });
    const auto moved = std::lower_bound(kept, m.end(), std::max(p.oldTo, p.from + 1),
                                        [](const TMark& k, std::size_t at) { return k.pos < at; });
    if (moved == m.end()) {
        m.erase(kept, m.end());
        return;
    }
    const TMark anchor = *(kept - 1);
    const long long first = static_cast<long long>(moved->pos) + p.delta;
    if (first < static_cast<long long>(anchor.pos) || first > static_cast<long long>(text.size())) {
        m.erase(kept, m.end());
        return;
    }
    const auto firstPos = static_cast<std::size_t>(first);
    const int tw = std::max(l.tabWidth, 1);
    // The bytes after the change are the same: the first moved mark's width changed by d, and so
    // did every one before the next tab. That tab ends at a stop either way, so from it on the
    // widths differ by a whole number of stops, the same up to the line's end.
    const long long d = ColumnAfter(text.substr(anchor.pos, firstPos - anchor.pos), anchor.column, tw) - moved->column;
    long long pastTab = d;
    std::size_t tab = std::string_view::npos;
    if (d % tw != 0) {
        tab = text.find('\t', firstPos);
        if (tab != std::string_view::npos) {
            const long long before = moved->column + static_cast<long long>(tab - firstPos);
            const long long now = before + d;
            pastTab = (now + tw - now % tw) - (before + tw - before % tw);
        }
    }
    for (auto it = moved; it != m.end(); ++it) {
        it->pos = static_cast<std::size_t>(static_cast<long long>(it->pos) + p.delta);
        it->column += it->pos <= tab ? d : pastTab;
    }
    m.erase(kept, moved);
}

std::size_t TTxColumnMarks::Reach(TLineMarks*& out, int line, std::string_view text, int tabWidth, std::size_t at,
                                  long long column)
{
    auto it = std::find_if(lines_.begin(), lines_.end(), [&](const TLineMarks& l) { return l.line == line; });
    if (it == lines_.end()) {
        if (static_cast<int>(lines_.size()) < kLines) {
            lines_.emplace_back();
            it = lines_.end() - 1;
        } else {
            it = std::min_element(lines_.begin(), lines_.end(),
                                  [](const TLineMarks& a, const TLineMarks& b) { return a.used < b.used; });
        }
        it->line = line;
        it->Reset();
    }
    // Another tab width, or a change that was not reported: no mark is known right.
    if (it->tabWidth != tabWidth || it->length != text.size() || it->marks.empty()) {
        it->tabWidth = tabWidth;
        it->Reset();
    }
    it->length = text.size();
    if (it->pending.any)
        ApplyPending(*it, text);
    it->used = ++clock_;
    std::vector<TMark>& m = it->marks;
    at = std::min(at, text.size());
    // The last mark at or before at and short of the column; the first one is both.
    auto walkFrom = [&] {
        const auto byPos = std::upper_bound(m.begin(), m.end(), at, [](std::size_t a, const TMark& k) { return a < k.pos; });
        const auto byColumn = std::lower_bound(m.begin(), m.end(), column,
                                               [](const TMark& k, long long c) { return k.column < c; });
        return static_cast<std::size_t>(std::min(byPos, byColumn) - m.begin()) - 1;
    };
    std::size_t i = walkFrom();
    // Marks are made a step apart from it up to at, the column or the next mark.
    const std::size_t limit = i + 1 < m.size() ? m[i + 1].pos : SIZE_MAX;
    std::vector<TMark> made;
    TMark last = m[i];
    while (last.pos + kStep <= at && last.pos + kStep < limit && last.column < column) {
        last = TMark{last.pos + kStep, ColumnAfter(text.substr(last.pos, kStep), last.column, tabWidth)};
        made.push_back(last);
    }
    if (!made.empty()) {
        m.insert(m.begin() + static_cast<std::ptrdiff_t>(i) + 1, made.begin(), made.end());
        i = walkFrom();
    }
    out = &*it;
    return i;
}

int TTxColumnMarks::CharToColumn(int line, std::string_view text, int tabWidth, int charIndex)
{
    if (charIndex < 2 || tabWidth <= 1)
        return std::max(charIndex, 1);
    const std::size_t chars = static_cast<std::size_t>(charIndex - 1);
    const std::size_t to = std::min(chars, text.size());
    TLineMarks* l = nullptr;
    const std::size_t i = Reach(l, line, text, tabWidth, to, LLONG_MAX);
    const TMark& from = l->marks[i];
    const long long col = ColumnAfter(text.substr(from.pos, to - from.pos), from.column, tabWidth);
    return ClampInt(col + static_cast<long long>(chars - to) + 1);
}

int TTxColumnMarks::ColumnToChars(int line, std::string_view text, int tabWidth, int column)
{
    if (column <= 0)
        return 0;
    // Marks are made only up to the column: an edit far before the end costs no walk to it.
    TLineMarks* l = nullptr;
    const std::size_t i = Reach(l, line, text, tabWidth, text.size(), column);
    const TMark from = l->marks[i];
    std::size_t index = from.pos;
    long long width = from.column;
    while (width < column && index < text.size()) {
        width = text[index] == '\t' ? width + tabWidth - width % tabWidth : width + 1;
        ++index;
    }
    return ClampInt(static_cast<long long>(index) + (column - std::min<long long>(width, column)));
}

void TTxColumnMarks::Changed(int line, std::size_t from, std::size_t to, std::size_t length)
{
    for (TLineMarks& l : lines_) {
        if (l.line != line)
            continue;
        const long long delta = static_cast<long long>(length) - static_cast<long long>(l.length);
        l.length = length;
        if ((from == 0 && to >= length) || l.marks.size() <= 1) {
            l.Reset();  // the whole line is new
            continue;
        }
        const auto oldTo = static_cast<std::size_t>(std::max<long long>(static_cast<long long>(to) - delta,
                                                                        static_cast<long long>(from)));
        TPending& p = l.pending;
        if (!p.any) {
            p = TPending{true, from, oldTo, delta};
            continue;
        }
        // Two changes before a read are taken as one from the first byte either touched to the
        // last, in the text before both.
        const long long firstEnd = static_cast<long long>(p.oldTo) + p.delta;
        if (static_cast<long long>(oldTo) > firstEnd)
            p.oldTo = std::max<std::size_t>(p.oldTo, static_cast<std::size_t>(static_cast<long long>(oldTo) - p.delta));
        p.from = std::min(p.from, from);
        p.delta += delta;
    }
}

void TTxColumnMarks::Inserted(int index, int count)
{
    for (TLineMarks& l : lines_) {
        if (l.line == index)
            l.Reset();  // the line pushed down may be a new one's remainder
        if (l.line >= index)
            l.line += count;
    }
}

void TTxColumnMarks::Deleted(int index, int count)
{
    for (TLineMarks& l : lines_) {
        if (l.line >= index && l.line < index + count) {
            l.line = -1;
            l.Reset();
        } else if (l.line >= index + count) {
            l.line -= count;
        }
    }
    // The line that moved up to index may have been joined with another.
    for (TLineMarks& l : lines_)
        if (l.line == index)
            l.Reset();
}

int TTxColumnMarks::MarkCount(int line) const
{
    for (const TLineMarks& l : lines_)
        if (l.line == line)
            return static_cast<int>(l.marks.size());
    return 0;
}
