// txbench search PATTERN FILE [--case] [--word]: counts the search engine's matches over all lines.
#include "bench/txbench/Subcommand.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include <cstdio>

namespace {

// Loads the file, sets up a TTxEditSearch with the options and the pattern, and adds up what it
// finds line by line. Loading and setting up the pattern are not in the printed time.
int RunSearch(const std::vector<std::string>& args);
const TxbenchCommand kSearch{"search", "PATTERN FILE [--case] [--word]", RunSearch};

int RunSearch(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    uint32_t options = 0;
    for (const std::string& a : args) {
        if (a == "--case")
            options |= kSearchMatchCase;
        else if (a == "--word")
            options |= kSearchWholeWord;
        else if (a.rfind("--", 0) == 0)
            return UsageError(kSearch);
        else
            positional.push_back(a);
    }
    // An empty pattern is refused here, before the engine sees it.
    if (positional.size() != 2 || positional[0].empty())
        return UsageError(kSearch);

    TTxEditStringList lines;
    lines.LoadFromFile(positional[1]);

    TTxEditSearch engine;
    engine.ApplyOptions(options);
    engine.ChangePattern(positional[0]);
    long long matches = 0;
    Stopwatch watch;
    // The engine gets one line at a time, so no match can reach across a line end.
    for (int i = 0, n = lines.Count(); i < n; ++i)
        matches += engine.FindAllIn(lines.View(i));
    std::printf("matches=%lld seconds=%.6f\n", matches, watch.Seconds());
    return 0;
}

const bool registered = RegisterTxbenchCommand(kSearch);

} // namespace
