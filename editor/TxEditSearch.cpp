// Sunday-style quick search: shift on the byte after the window, last byte compared first;
// where the pattern's first and last byte each stand for at most two raw bytes, a block search
// that finds the same matches sixteen window positions at a time.
#include "editor/TxEditSearch.h"
#include "editor/TxEditStrConst.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

TTxEditSearch::TTxEditSearch(QObject* owner) : TTxEditSearchCustom(owner)
{
    BuildCharTables();
}

void TTxEditSearch::BuildCharTables()
{
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        translate_[b] = matchCase_ ? static_cast<unsigned char>(b)
                                   : static_cast<unsigned char>(oem_ ? OemLowChar(c) : AnsiLowChar(c));
        delimiter_[b] = !((oem_ ? IsOemAlnum(c) : IsAnsiAlnum(c)) || b == '_');
    }
}

void TTxEditSearch::SetOem(bool value)
{
    if (value == oem_)
        return;
    oem_ = value;
    BuildCharTables();
    tablesBuilt_ = false;
}

void TTxEditSearch::ChangePattern(const std::string& value)
{
    if (value != pattern_) {
        pattern_ = value;
        tablesBuilt_ = false;
    }
}

int TTxEditSearch::MatchPosition(int index) const
{
    if (index < 0 || index >= MatchCount())
        return 0;
    return results_[static_cast<std::size_t>(index)];
}

void TTxEditSearch::ApplyOptions(uint32_t optionBits)
{
    bool matchCase = (optionBits & kSearchMatchCase) != 0;
    wholeWord_ = (optionBits & kSearchWholeWord) != 0;
    if (matchCase != matchCase_) {
        matchCase_ = matchCase;
        BuildCharTables();
        tablesBuilt_ = false;
    }
}

void TTxEditSearch::BuildTables()
{
    const std::size_t m = pattern_.size();
    if (m == 0)
        throw Exception(STxPatternIsEmpty);
    foldedPattern_.resize(m);
    for (std::size_t j = 0; j < m; ++j)
        foldedPattern_[j] = static_cast<char>(translate_[static_cast<unsigned char>(pattern_[j])]);
    // Shifts by translated byte; the last occurrence in the pattern wins.
    std::array<int, 256> byFolded;
    byFolded.fill(static_cast<int>(m) + 1);
    for (std::size_t j = 0; j < m; ++j)
        byFolded[static_cast<unsigned char>(foldedPattern_[j])] = static_cast<int>(m - j);
    const unsigned char last = static_cast<unsigned char>(foldedPattern_[m - 1]);
    for (int b = 0; b < 256; ++b) {
        shift_[b] = byFolded[translate_[b]];
        isLast_[b] = translate_[b] == last;
    }
    lookAt_ = static_cast<int>(m);
    for (std::size_t k = 1; k < m; ++k)
        if (foldedPattern_[m - 1 - k] == foldedPattern_[m - 1]) {
            lookAt_ = static_cast<int>(k);
            break;
        }
    // The raw bytes of a translated one: itself, and its other case when folding.
    auto rawBytes = [&](unsigned char folded, std::array<unsigned char, 2>& out) {
        int count = 0;
        for (int b = 0; b < 256; ++b)
            if (translate_[b] == folded && count++ < 2)
                out[static_cast<std::size_t>(count - 1)] = static_cast<unsigned char>(b);
        if (count == 1)
            out[1] = out[0];
        return count <= 2;
    };
    const bool firstFits = rawBytes(static_cast<unsigned char>(foldedPattern_[0]), firstBytes_);
    blockBytes_ = rawBytes(last, lastBytes_) && firstFits;
    tablesBuilt_ = true;
}

bool TTxEditSearch::IsWholeWord(std::string_view text, std::size_t first, std::size_t last) const
{
    if (first > 0 && !delimiter_[static_cast<unsigned char>(text[first - 1])])
        return false;
    if (last + 1 < text.size() && !delimiter_[static_cast<unsigned char>(text[last + 1])])
        return false;
    return true;
}

// The window at first, whose first and last byte match already.
bool TTxEditSearch::Accept(std::string_view text, std::size_t first) const
{
    const std::size_t m = foldedPattern_.size();
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text.data()) + first;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(foldedPattern_.data());
    for (std::size_t j = 1; j + 1 < m; ++j)
        if (translate_[t[j]] != p[j])
            return false;
    return !wholeWord_ || IsWholeWord(text, first, first + m - 1);
}

int TTxEditSearch::FindAllIn(std::string_view text)
{
    results_.clear();
    if (!tablesBuilt_)
        BuildTables();
    if (text.size() < pattern_.size())
        return 0;
    if (blockBytes_)
        BlockSearch(text);
    else
        QuickSearch(text);
    return MatchCount();
}

void TTxEditSearch::QuickSearch(std::string_view text)
{
    const std::size_t m = pattern_.size();
    const std::size_t n = text.size();
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(foldedPattern_.data());
    // run: 0-based index of the text byte under the pattern's last byte.
    std::size_t run = m - 1;
    while (run < n) {
        if (!isLast_[t[run]]) {
            // The byte after the window; past the text's end it counts as 0.
            run += static_cast<std::size_t>(shift_[run + 1 < n ? t[run + 1] : 0]);
            continue;
        }
        const std::size_t first = run + 1 - m;
        std::size_t j = 0;
        while (j < m - 1 && translate_[t[first + j]] == p[j])
            ++j;
        if (j == m - 1 && (!wholeWord_ || IsWholeWord(text, first, run))) {
            results_.push_back(static_cast<int>(first) + 1);
            run += m;
            continue;
        }
        run += static_cast<std::size_t>(lookAt_);
        if (run >= n)
            break;
        run += static_cast<std::size_t>(shift_[t[run]] - 1);
    }
}

// Leftmost matches first, each next one after the end of the last, as the quick search finds them.
void TTxEditSearch::BlockSearch(std::string_view text)
{
    const std::size_t m = pattern_.size();
    const std::size_t starts = text.size() - m + 1; // window positions
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(foldedPattern_.data());
    // The last few positions are tested in a copy with room behind, so nothing past the text is read.
    alignas(16) unsigned char tail[80];
#if defined(__SSE2__)
    const __m128i f0 = _mm_set1_epi8(static_cast<char>(firstBytes_[0]));
    const __m128i f1 = _mm_set1_epi8(static_cast<char>(firstBytes_[1]));
    const __m128i l0 = _mm_set1_epi8(static_cast<char>(lastBytes_[0]));
    const __m128i l1 = _mm_set1_epi8(static_cast<char>(lastBytes_[1]));
#endif
    // Bit k: the window at at + k has the first and the last byte; at[0 .. m + 14] are read.
    auto candidates = [&](const unsigned char* at) -> unsigned {
#if defined(__SSE2__)
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + m - 1));
        const __m128i hit = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1)),
                                          _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1)));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
#else
        unsigned mask = 0;
        for (unsigned k = 0; k < 16; ++k)
            if (translate_[at[k]] == p[0] && translate_[at[k + m - 1]] == p[m - 1])
                mask |= 1u << k;
        return mask;
#endif
    };
    for (std::size_t i = 0; i < starts;) {
        unsigned mask;
        if (starts - i >= 16) {
            mask = candidates(t + i);
        } else if (m + 15 <= sizeof tail) {
            std::memcpy(tail, t + i, text.size() - i);
            std::memset(tail + (text.size() - i), 0, sizeof tail - (text.size() - i));
            mask = candidates(tail) & ((1u << (starts - i)) - 1);
        } else {
            // A long pattern: byte by byte.
            mask = 0;
            for (std::size_t k = 0; i + k < starts; ++k)
                if (translate_[t[i + k]] == p[0] && translate_[t[i + k + m - 1]] == p[m - 1])
                    mask |= 1u << k;
        }
        std::size_t next = i + 16;
        while (mask != 0) {
            const std::size_t first = i + static_cast<std::size_t>(std::countr_zero(mask));
            if (!Accept(text, first)) {
                mask &= mask - 1;
                continue;
            }
            results_.push_back(static_cast<int>(first) + 1);
            if (first + m >= next) {
                next = first + m;
                break;
            }
            mask &= ~0u << (first + m - i);
        }
        i = next;
    }
}

std::string TTxEditSearch::ReplacementFor(const std::string&, const std::string& replacement)
{
    return replacement;
}
