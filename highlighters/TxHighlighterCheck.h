// Scanning a line into a token list, and the invariants every highlighter keeps on any input:
// bounded steps, contiguous tokens that cover the line, the same tokens from the stored range.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TTxCustomHighlighter;
class TTxHighlighterAttributes;
class TTxTokenWalk;

struct TTxScannedToken {
    int kind;
    int start;
    std::string text;
    TTxHighlighterAttributes* attr;
};

struct TTxScannedLine {
    std::vector<TTxScannedToken> tokens;  // without the final line-end token
    std::uintptr_t range = 0;             // RangeState at the line's end
    bool bounded = true;                  // false when the scanner stood still before the line's end
};

// Scans line from startRange as the editor does; the tokens are the scanner's own, without the
// bytes it left after a NUL.
TTxScannedLine ScanHighlightedLine(TTxCustomHighlighter& h, std::uintptr_t startRange, std::string_view line);

// Checks one line; answers "" when it holds, else what broke. endRange gets the line's end range.
std::string CheckHighlightedLine(TTxCustomHighlighter& h, std::uintptr_t startRange, const std::string& line,
                                 std::uintptr_t& endRange);

// One line's tokens as txbench highlight --tokens prints them and the golden files hold them: a
// JSON array of [attribute name or null, token text] pairs (the text decoded through the ANSI
// code page) and a line break. The walk starts the line from the range the highlighter holds.
std::string TokenLineAsJson(TTxTokenWalk& walk, std::string_view line, int lineIndex);
