// txbench diff FILE1 FILE2: compares two files line by line as the comparison tab does.
#include "app/diff/DiffUnit.h"
#include "bench/txbench/Subcommand.h"
#include <cstdio>

namespace {

// Loads both sides through the diff module's own loader, compares the two sequences and sums the
// resulting changes by kind. Wrong arguments give the usage error, a comparison that fails gives
// exit code 1.
int RunDiff(const std::vector<std::string>& args);
const TxbenchCommand kDiff{"diff", "FILE1 FILE2", RunDiff};

int RunDiff(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return UsageError(kDiff);
    // Started before loading, so the printed seconds cover reading both files as well as comparing
    // them.
    Stopwatch watch;
    TDiffText left, right;
    TDiffSequence a, b;
    LoadDiffSides(
        left, right, [&](TDiffText& text) { text.LoadFromFile(args[0]); },
        [&](TDiffText& text) { text.LoadFromFile(args[1]); }, a, b);
    TDiff diff;
    if (!diff.Execute(a, b)) {
        std::fprintf(stderr, "txbench diff: the files could not be compared\n");
        return 1;
    }
    // Kind is the index here; a change with Range 5 adds 5 to its kind, not 1.
    long long counts[3] = {0, 0, 0};
    for (const TChangeRec& r : diff.ChangeList())
        counts[r.Kind] += r.Range;
    std::printf("adds=%lld deletes=%lld modifies=%lld seconds=%.6f\n", counts[ckAdd], counts[ckDelete],
                counts[ckModify], watch.Seconds());
    return 0;
}

const bool registered = RegisterTxbenchCommand(kDiff);

} // namespace
