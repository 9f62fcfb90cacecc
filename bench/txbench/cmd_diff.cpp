// txbench diff FILE1 FILE2: compares two files line by line as the comparison tab does.
#include "app/DiffUnit.h"
#include "bench/txbench/Subcommand.h"
#include "editor/TxEditTextBuffer.h"
#include <cstdio>

namespace {

int RunDiff(const std::vector<std::string>& args);
const TxbenchCommand kDiff{"diff", "FILE1 FILE2", RunDiff};

int RunDiff(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return UsageError(kDiff);
    Stopwatch watch;
    TTxEditStringList left, right;
    left.LoadFromFile(args[0]);
    right.LoadFromFile(args[1]);
    TDiffLineKeys keys;
    keys.Reserve(static_cast<std::size_t>(left.Count()) + static_cast<std::size_t>(right.Count()));
    const std::vector<int32_t> a = DiffKeysOf(keys, left);
    const std::vector<int32_t> b = DiffKeysOf(keys, right);
    TDiff diff;
    if (!diff.Execute(a, b)) {
        std::fprintf(stderr, "txbench diff: the files could not be compared\n");
        return 1;
    }
    long long counts[3] = {0, 0, 0};
    for (const TChangeRec& r : diff.ChangeList())
        counts[r.Kind] += r.Range;
    std::printf("adds=%lld deletes=%lld modifies=%lld seconds=%.6f\n", counts[ckAdd], counts[ckDelete],
                counts[ckModify], watch.Seconds());
    return 0;
}

const bool registered = RegisterTxbenchCommand(kDiff);

} // namespace
