// Highlighter test helpers: a line as a list of (kind, text) with its end range, so scanner tests
// are tables, and the invariant sweeps over random bytes and over files found on the machine.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class TTxCustomHighlighter;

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
