// Locale-aware comparison of Windows-1252 text, the order users expect of sorted lists.
#pragma once
#include <string_view>

// Both compare letters first by their base letter (accented letters sort next to it, ligatures
// as their letter pairs), then by accents; hyphens and apostrophes weigh only when all else is
// equal. Results are <0, 0 or >0.
// AnsiCompareText ignores case entirely; AnsiCompareStr breaks the last tie by case (lower first).
int AnsiCompareText(std::string_view a, std::string_view b);
int AnsiCompareStr(std::string_view a, std::string_view b);
inline bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

// Strict weak order for std::sort, std::lower_bound and friends.
struct TAnsiTextLess {
    bool operator()(std::string_view a, std::string_view b) const { return AnsiCompareText(a, b) < 0; }
};
