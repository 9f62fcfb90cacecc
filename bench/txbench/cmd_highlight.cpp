// txbench highlight NAME FILE [--check] [--tokens] [--ranges]: scans every line with one
// highlighter, carrying the range from line to line; --ranges finds only each line's end range,
// as the editor's scan of the ranges does.
#include "bench/txbench/Subcommand.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCheck.h"
#include "highlighters/TxHighlighterRegistry.h"
#include <cstdio>

namespace {

// Creates the highlighter by name, loads the file and then either prints the tokens or scans the
// lines against the clock. Both ways begin with a cleared range and must take the lines in order,
// because the range at the end of one line is the start of the next. With --tokens the other two
// switches have no effect.
int RunHighlight(const std::vector<std::string>& args);
const TxbenchCommand kHighlight{"highlight", "NAME FILE [--check] [--tokens] [--ranges]", RunHighlight};

// Uses one walk for the whole file, started from a cleared range, and writes what TokenLineAsJson
// makes of each line.
int PrintTokens(TTxCustomHighlighter& h, const TTxEditStringList& lines)
{
    h.ClearRange();
    TTxTokenWalk walk(h);
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string out = TokenLineAsJson(walk, lines.View(i), i);
        // Written by length, so a zero byte in the text would not cut the output short.
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}

int RunHighlight(const std::vector<std::string>& args)
{
    std::string name, file;
    bool check = false, tokens = false, ranges = false;
    for (const std::string& a : args) {
        if (a == "--check")
            check = true;
        else if (a == "--ranges")
            ranges = true;
        else if (a == "--tokens")
            tokens = true;
        else if (a.rfind("--", 0) == 0)
            return UsageError(kHighlight);
        else if (name.empty())
            name = a;
        else if (file.empty())
            file = a;
        else
            return UsageError(kHighlight);
    }
    if (file.empty())
        return UsageError(kHighlight);
    std::unique_ptr<TTxCustomHighlighter> h = CreateHighlighter(name);
    if (!h) {
        std::fprintf(stderr, "txbench highlight: no highlighter \"%s\"\n", name.c_str());
        return 2;
    }
    TTxEditStringList lines;
    lines.LoadFromFile(file);
    if (tokens)
        return PrintTokens(*h, lines);

    long long tokenCount = 0, bytes = 0;
    h->ClearRange();
    std::uintptr_t range = h->RangeState();
    TTxTokenWalk walk(*h);
    Stopwatch watch;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines.View(i);
        bytes += static_cast<long long>(line.size());
        // The check starts from the same range as the scan below, and its time is part of the
        // printed seconds. Its own end range is not used further; the first fault ends the run
        // with exit code 1.
        if (check) {
            std::uintptr_t next = 0;
            const std::string fault = CheckHighlightedLine(*h, range, std::string(line), next);
            if (!fault.empty()) {
                std::fprintf(stderr, "txbench highlight: line %d: %s\n", i + 1, fault.c_str());
                return 1;
            }
        }
        // This path never touches tokenCount, so --ranges prints tokens=0.
        if (ranges) {
            range = walk.EndRange(line, i, range);
            continue;
        }
        walk.BeginLine(line, i, range);
        tokenCount += walk.ScanToLineEnd();
        // Read only after the scan has reached the line's end, since this is the range the next
        // line starts from.
        range = walk.RangeState();
    }
    std::printf("tokens=%lld bytes=%lld seconds=%.6f\n", tokenCount, bytes, watch.Seconds());
    return 0;
}

const bool registered = RegisterTxbenchCommand(kHighlight);

}  // namespace
