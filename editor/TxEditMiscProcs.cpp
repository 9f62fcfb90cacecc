// Clamping, position ordering, tab arithmetic and double-byte aware character scans.
#include "editor/TxEditMiscProcs.h"
#include "platform/CodePage.h"
#include <algorithm>
#include <cstring>

namespace {

// Plain char may be signed; the cast keeps bytes from 0x80 up from turning negative.
bool IsLead(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

// Whether the byte at the 0-based index is the second half of a double-byte character;
// only a walk from the start in whole characters can tell.
bool IsTrailByteAt(std::string_view text, std::size_t index)
{
    // Steps over whole characters until the index is reached or passed. With a double-byte
    // character at 0 and 1, index 1 makes j jump to 2, past it, so it is a trail byte; index 2 is
    // hit exactly and is not. The index must not exceed the text's size.
    std::size_t j = 0;
    while (j < index)
        j += IsLead(text[j]) ? 2 : 1;
    return j > index;
}

// The width parameter is unused and exists to fit the TTxTabExpander signature. The length of the
// line does not change.
std::string ExpandSingle(std::string_view line, int, bool& hasTabs)
{
    std::string r(line);
    std::size_t first = r.find('\t');
    hasTabs = first != std::string::npos;
    if (hasTabs)
        std::replace(r.begin() + static_cast<std::ptrdiff_t>(first), r.end(), '\t', ' ');
    return r;
}

// With a power-of-two width the distance to the next stop is a mask away.
template <bool PowerOfTwo>
std::string ExpandTabs(std::string_view line, int tabWidth, bool& hasTabs)
{
    int before;
    hasTabs = FindFirstTab(line, before);
    if (!hasTabs)
        return std::string(line);
    std::string r(line.substr(0, static_cast<std::size_t>(before)));
    r.reserve(line.size() + static_cast<std::size_t>(tabWidth));
    for (std::size_t i = static_cast<std::size_t>(before); i < line.size(); ++i) {
        if (line[i] != '\t') {
            r += line[i];
            continue;
        }
        // Every byte written so far fills one column, so the result's length is the current
        // column.
        const int col = static_cast<int>(r.size());
        // At column 5 with width 8 the remainder is 5, so 3 tab characters are added and the next
        // byte lands at column 8. As the filler is itself tabs, a result must not be expanded a
        // second time.
        const int rest = PowerOfTwo ? (col & (tabWidth - 1)) : col % tabWidth;
        r.append(static_cast<std::size_t>(tabWidth - rest), '\t');
    }
    return r;
}

// Taking the expander as a template argument yields an ordinary function for each one, which fits
// a plain function pointer while dropping the hasTabs report.
template <TTxTabExpander Expander>
std::string Plain(std::string_view line, int tabWidth)
{
    bool hasTabs;
    return Expander(line, tabWidth, hasTabs);
}

} // namespace

// The lower bound is applied last, so it wins when the bounds cross: MinMax(5, 10, 3) gives 10.
int MinMax(int value, int low, int high) { return std::max(std::min(value, high), low); }

void SwapInt(int& a, int& b) { std::swap(a, b); }

TBufferCoord MinBufferCoord(const TBufferCoord& a, const TBufferCoord& b) { return b < a ? b : a; }

bool FindFirstTab(std::string_view text, int& charsBefore)
{
    // An empty view may have a null data pointer, which must not be passed to memchr.
    const void* p = text.empty() ? nullptr : std::memchr(text.data(), '\t', text.size());
    charsBefore = p ? static_cast<int>(static_cast<const char*>(p) - text.data()) : static_cast<int>(text.size());
    return p != nullptr;
}

// A power of two shares no bit with its predecessor: 8 & 7 is 0, while 12 & 11 is 8. The value 1
// is excluded; the selectors below handle that width beforehand.
bool IsPowerOfTwo(int value) { return value >= 2 && value <= 65536 && (value & (value - 1)) == 0; }

// The returned function must be called with the same tab width it was selected for, as the mask
// variant gives wrong stops for a width that is not a power of two.
TTxTabExpander SelectTabExpander(int tabWidth)
{
    if (tabWidth <= 1)
        return ExpandSingle;
    return IsPowerOfTwo(tabWidth) ? ExpandTabs<true> : ExpandTabs<false>;
}

TTxTabExpanderPlain SelectTabExpanderPlain(int tabWidth)
{
    if (tabWidth <= 1)
        return Plain<ExpandSingle>;
    return IsPowerOfTwo(tabWidth) ? Plain<ExpandTabs<true>> : Plain<ExpandTabs<false>>;
}

int ExpandedLength(std::string_view text, int tabWidth) { return static_cast<int>(ColumnAfter(text, 0, tabWidth)); }

long long ColumnAfter(std::string_view text, long long col, int tabWidth)
{
    // Widths below 1 count as 1, so a tab then takes one column, as in ExpandSingle, and the
    // modulo below never divides by zero.
    const int w = std::max(tabWidth, 1);
    // From tab to tab: a long line's runs between them cost a search, not a step per byte.
    std::size_t at = 0;
    for (std::size_t tab; (tab = text.find('\t', at)) != std::string_view::npos; at = tab + 1) {
        col += static_cast<long long>(tab - at);
        // Moves to the next stop, a full width when already on one. For "ab", a tab and "c" with
        // width 4 from column 0, col goes 2, 4 and finally 5.
        col += w - col % w;
    }
    return col + static_cast<long long>(text.size() - at);
}

int CharIndexToColumn(int charIndex, int tabWidth, std::string_view text)
{
    if (charIndex < 2)
        return 1;
    // Only the chars before the index count: a long line is not searched past the caret.
    int before;
    if (tabWidth <= 1 || !FindFirstTab(text.substr(0, std::min(text.size(), static_cast<std::size_t>(charIndex - 1))), before) ||
        charIndex <= before + 1)
        return charIndex;
    // From here col counts from 0, and the bytes before the first tab take one column each. For
    // "a", a tab and "b" with width 4, index 3 starts at col 1, the tab moves it to 4, and the
    // result is 5.
    int col = before;
    std::size_t p = static_cast<std::size_t>(before);
    for (int steps = charIndex - (before + 1); steps > 0; --steps, ++p) {
        // Past the end of the text, the remaining steps are added at once; the extra 1 turns the
        // column back to counting from 1.
        if (p >= text.size())
            return col + steps + 1;
        col = text[p] == '\t' ? (col + tabWidth) - (col + tabWidth) % tabWidth : col + 1;
    }
    return col + 1;
}

int ScanForCharInSet(std::string_view text, int start, const TTxByteSet& set)
{
    if (start < 1 || static_cast<std::size_t>(start) > text.size())
        return 0;
    std::size_t i = static_cast<std::size_t>(start - 1);
    // A start in the middle of a double-byte character moves on to the next one, so its second
    // half is not mistaken for a character of its own.
    if (IsTrailByteAt(text, i) && ++i >= text.size())
        return 0;
    while (i < text.size()) {
        if (IsLead(text[i])) {
            i += 2;
            continue;
        }
        if (set.Contains(static_cast<unsigned char>(text[i])))
            return static_cast<int>(i + 1);
        ++i;
    }
    return 0;
}

int ReverseScanForCharInSet(std::string_view text, int start, const TTxByteSet& set)
{
    if (start < 1 || static_cast<std::size_t>(start) > text.size())
        return 0;
    // Without lead bytes each byte is a character, so walking backwards is enough and can stop at
    // the first match.
    if (!IsFarEastSystem()) {
        for (int i = start; i >= 1; --i)
            if (set.Contains(static_cast<unsigned char>(text[static_cast<std::size_t>(i - 1)])))
                return i;
        return 0;
    }
    // Trail bytes cannot be recognised going backwards, so the text is walked from its beginning
    // and the last match up to start is kept.
    int found = 0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(start);) {
        if (IsLead(text[j])) {
            j += 2;
            continue;
        }
        if (set.Contains(static_cast<unsigned char>(text[j])))
            found = static_cast<int>(j + 1);
        ++j;
    }
    return found;
}

int ScanForLeadByte(std::string_view text, int start)
{
    if (!IsFarEastSystem() || start < 1 || static_cast<std::size_t>(start) > text.size())
        return 0;
    std::size_t i = static_cast<std::size_t>(start - 1);
    if (IsTrailByteAt(text, i))
        ++i;
    // Single steps suffice: until the first lead byte turns up, every byte passed is a whole
    // character.
    for (; i < text.size(); ++i)
        if (IsLead(text[i]))
            return static_cast<int>(i + 1);
    return 0;
}

int ReverseScanForLeadByte(std::string_view text, int start)
{
    if (!IsFarEastSystem() || start < 1 || static_cast<std::size_t>(start) > text.size())
        return 0;
    int found = 0;
    // A start on a trail byte yields its own lead byte: with double-byte characters at 1-2 and
    // 3-4, start 4 gives 3.
    for (std::size_t j = 0; j < static_cast<std::size_t>(start);) {
        if (IsLead(text[j])) {
            found = static_cast<int>(j + 1);
            j += 2;
        } else {
            ++j;
        }
    }
    return found;
}

// The text must be NUL-terminated, as no length limits the search. For a CR LF pair the result
// points at the CR.
const char* FindLineEnd(const char* p)
{
    if (!p)
        return nullptr;
    while (*p != '\0' && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

bool IsFarEastSystem()
{
    // Tests byte values anew on each call and keeps no result, so call it once ahead of a loop
    // rather than inside it.
    for (int b = 0; b < 256; ++b)
        if (IsLeadByte(static_cast<unsigned char>(b)))
            return true;
    return false;
}
