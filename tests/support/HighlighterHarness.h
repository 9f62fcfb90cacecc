// Highlighter test helpers: a line as a list of (kind, text) with its end range, so scanner tests
// are tables, and the invariant sweeps over random bytes and over files found on the machine.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class TTxCustomHighlighter;
struct TTxHighlighterClass;

struct HlToken {
    int kind;
    std::string text;
    bool operator==(const HlToken&) const = default;
};
using HlTokens = std::vector<HlToken>;

struct HlScan {
    HlTokens tokens;  // without the line-end token
    std::uintptr_t range = 0;
    bool operator==(const HlScan&) const = default;
};

// One row of a scanner table: a line scanned from range gives tokens and ends in endRange.
struct HlCase {
    std::uintptr_t range;
    std::string line;
    HlTokens tokens;
    std::uintptr_t endRange;
    HlScan Expected() const { return HlScan{tokens, endRange}; }
};

void PrintTo(const HlToken& t, std::ostream* os);
void PrintTo(const HlScan& s, std::ostream* os);
void PrintTo(const HlCase& c, std::ostream* os);
void PrintTo(const TTxHighlighterClass& c, std::ostream* os);

// Test names of table cases that read and stay the same in every build: the case's index, then
// the letters and digits of its text ("3_a_b_c").
std::string CaseLabel(std::string_view text);
template <class T>
std::string_view CaseText(const T& c)
{
    if constexpr (requires { c.line; })
        return c.line;
    else if constexpr (requires { c.text; })
        return c.text;
    else
        return c.scan.line;
}
struct CaseName {
    template <class T>
    std::string operator()(const T& info) const
    {
        const std::string label = CaseLabel(CaseText(info.param));
        return std::to_string(info.index) + (label.empty() ? "" : "_" + label);
    }
};
// A case as a failing test prints it: its text, with bytes outside printable ASCII escaped.
void PrintCaseText(std::string_view text, std::ostream* os);

// Scans one line starting from range.
HlScan Tokenize(TTxCustomHighlighter& h, const std::string& line, std::uintptr_t range = 0);
// Scans lines in order, each from the range the one before ended in; answers every line's scan.
std::vector<HlScan> TokenizeLines(TTxCustomHighlighter& h, const std::vector<std::string>& lines,
                                  std::uintptr_t range = 0);

// Each answers "" when every line keeps the invariants, else the first fault with its line.
std::string CheckLines(TTxCustomHighlighter& h, const std::vector<std::string>& lines, std::uintptr_t range = 0);
// Scans the lines in order, then scans them again in a shuffled order on the same instance, each
// from its stored start range alone, as an editor repaints; "" when every line gives its in-order
// tokens and end range. This catches state kept outside the stored range.
std::string CheckRandomOrder(TTxCustomHighlighter& h, const std::vector<std::string>& lines, unsigned seed,
                             std::uintptr_t range = 0);
// Random lines (NUL, CR, LF, high bytes, pieces of the sample text), half of them with a fake
// double-byte lead-byte set active.
std::string CheckRandomInput(TTxCustomHighlighter& h, unsigned seed, int lineCount);

// Lines as the line list splits them: at CR LF, LF or CR.
std::vector<std::string> SplitLines(const std::string& text);
std::string ReadFileBytes(const std::string& path);
// Up to maxFiles files of at most maxBytes under a few system folders that match the masks of a
// filter ("Pascal (*.pas)|*.pas;*.dpr"), spread over all matches; empty where none exist.
std::vector<std::string> FindFilesForFilter(const std::string& filter, int maxFiles, std::uintmax_t maxBytes);
