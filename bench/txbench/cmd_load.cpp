// txbench load FILE [--save OUT]: loads a file into the line list and optionally saves it.
#include "bench/txbench/Subcommand.h"
#include "editor/TxEditTextBuffer.h"
#include <cstdio>
#include <sys/stat.h>

namespace {

// Loads the file into a TTxEditStringList, saves it again if asked to, and times the two steps
// apart; save_s stays 0 without --save. The line-ending format is printed as a word, with crlf for
// everything that is neither lf nor cr.
const char* FormatName(TLineEndingFormat f) { return f == lefLf ? "lf" : (f == lefCr ? "cr" : "crlf"); }

int RunLoad(const std::vector<std::string>& args);
const TxbenchCommand kLoad{"load", "FILE [--save OUT]", RunLoad};

int RunLoad(const std::vector<std::string>& args)
{
    std::string file, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A --save without a value ends in the usage error, because the next branch takes no
        // argument with leading dashes as FILE.
        if (args[i] == "--save" && i + 1 < args.size())
            out = args[++i];
        else if (file.empty() && args[i].rfind("--", 0) != 0)
            file = args[i];
        else
            return UsageError(kLoad);
    }
    if (file.empty())
        return UsageError(kLoad);

    TTxEditStringList lines;
    Stopwatch load;
    lines.LoadFromFile(file);
    const double loadSeconds = load.Seconds();
    double saveSeconds = 0;
    if (!out.empty()) {
        Stopwatch save;
        lines.SaveToFile(out);
        saveSeconds = save.Seconds();
    }
    struct stat st;
    // Asked after saving, so with OUT equal to FILE this is the new size; a failing stat prints 0.
    const long long bytes = stat(file.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    std::printf("lines=%d bytes=%lld format=%s load_s=%.6f save_s=%.6f\n", lines.Count(), bytes,
                FormatName(lines.LineEndingFormat()), loadSeconds, saveSeconds);
    return 0;
}

const bool registered = RegisterTxbenchCommand(kLoad);

} // namespace
