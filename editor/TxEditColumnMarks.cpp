// Display columns at marks inside long lines with tabs.
#include "editor/TxEditColumnMarks.h"
#include "editor/TxEditMiscProcs.h"
#include <algorithm>
#include <climits>

namespace {

int ClampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

} // namespace

TTxColumnMarks::TLineMarks& TTxColumnMarks::Reach(int line, std::string_view text, int tabWidth, std::size_t at,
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
        it->columns.clear();
    }
    if (it->tabWidth != tabWidth) {
        it->tabWidth = tabWidth;
        it->columns.clear();
    }
    it->used = ++clock_;
    std::vector<long long>& c = it->columns;
    if (c.empty())
        c.push_back(0);
    const std::size_t want = std::min(at, text.size()) / kStep;
    while (c.size() <= want && c.back() < column) {
        const std::size_t from = (c.size() - 1) * kStep;
        c.push_back(ColumnAfter(text.substr(from, kStep), c.back(), tabWidth));
    }
    return *it;
}

int TTxColumnMarks::CharToColumn(int line, std::string_view text, int tabWidth, int charIndex)
{
    if (charIndex < 2 || tabWidth <= 1)
        return std::max(charIndex, 1);
    const std::size_t chars = static_cast<std::size_t>(charIndex - 1);
    const TLineMarks& l = Reach(line, text, tabWidth, chars, LLONG_MAX);
    const std::size_t k = std::min(chars, text.size()) / kStep;
    const std::size_t from = k * kStep;
    const std::size_t to = std::min(chars, text.size());
    const long long col = ColumnAfter(text.substr(from, to - from), l.columns[k], tabWidth);
    return ClampInt(col + static_cast<long long>(chars - to) + 1);
}

int TTxColumnMarks::ColumnToChars(int line, std::string_view text, int tabWidth, int column)
{
    if (column <= 0)
        return 0;
    // Marks are made only up to the column: an edit far before the end costs no walk to it.
    const TLineMarks& l = Reach(line, text, tabWidth, text.size(), column);
    const std::vector<long long>& c = l.columns;
    // The last mark still short of the column; every char widens the line by at least one.
    const std::size_t k = static_cast<std::size_t>(std::lower_bound(c.begin(), c.end(), column) - c.begin()) - 1;
    std::size_t index = k * kStep;
    long long width = c[k];
    while (width < column && index < text.size()) {
        width = text[index] == '\t' ? width + tabWidth - width % tabWidth : width + 1;
        ++index;
    }
    return ClampInt(static_cast<long long>(index) + (column - std::min<long long>(width, column)));
}

void TTxColumnMarks::Changed(int line, std::size_t from)
{
    for (TLineMarks& l : lines_) {
        if (l.line != line)
            continue;
        // A mark holds the width of the bytes before it: those at or before the change stay right.
        const std::size_t keep = from == 0 ? 0 : from / kStep + 1;
        if (l.columns.size() > keep)
            l.columns.resize(keep);
    }
}

void TTxColumnMarks::Inserted(int index, int count)
{
    for (TLineMarks& l : lines_) {
        if (l.line == index)
            l.columns.clear();  // the line pushed down may be a new one's remainder
        if (l.line >= index)
            l.line += count;
    }
}

void TTxColumnMarks::Deleted(int index, int count)
{
    for (TLineMarks& l : lines_) {
        if (l.line >= index && l.line < index + count) {
            l.line = -1;
            l.columns.clear();
        } else if (l.line >= index + count) {
            l.line -= count;
        }
    }
    // The line that moved up to index may have been joined with another.
    for (TLineMarks& l : lines_)
        if (l.line == index)
            l.columns.clear();
}

int TTxColumnMarks::MarkCount(int line) const
{
    for (const TLineMarks& l : lines_)
        if (l.line == line)
            return static_cast<int>(l.columns.size());
    return 0;
}
