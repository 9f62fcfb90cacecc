// Sunday-style quick search: shift on the byte after the window, last byte compared first.
#include "editor/TxEditSearch.h"
#include "editor/TxEditStrConst.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"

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

int TTxEditSearch::FindAllIn(std::string_view text)
{
    results_.clear();
    if (!tablesBuilt_)
        BuildTables();
    const std::size_t m = pattern_.size();
    const std::size_t n = text.size();
    if (n < m)
        return 0;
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
    return MatchCount();
}

std::string TTxEditSearch::ReplacementFor(const std::string&, const std::string& replacement)
{
    return replacement;
}
