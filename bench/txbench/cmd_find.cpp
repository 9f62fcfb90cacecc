// txbench find DIR MASKS [--phrase P] [--case] [--word]: runs the file search engine on the
// caller's thread and counts the folders walked and the files found.
#include "app/find/FindFile.h"
#include "bench/txbench/Subcommand.h"
#include <cstdio>
#include <sys/stat.h>

namespace {

// Turns the arguments into the criteria of a TFindFile, checks that the folder exists and runs the
// search with two callbacks that only count. A missing folder ends with a message and exit code 1
// before any search starts.
int RunFind(const std::vector<std::string>& args);
const TxbenchCommand kFind{"find", "DIR MASKS [--phrase P] [--case] [--word]", RunFind};

int RunFind(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    TFindFile finder;
    // The loop needs the index because --phrase takes the next argument whatever it looks like:
    // "--phrase --case" searches for the text "--case". As the last argument, --phrase has no
    // value and ends in the usage error.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--case")
            finder.Criteria.Content.SetIgnoreCase(false);
        else if (a == "--word")
            finder.Criteria.Content.WholeWord = true;
        else if (a == "--phrase" && i + 1 < args.size())
            finder.Criteria.Content.SetPhrase(args[++i]);
        else if (a.rfind("--", 0) == 0)
            return UsageError(kFind);
        else
            positional.push_back(a);
    }
    if (positional.size() != 2)
        return UsageError(kFind);
    struct stat st {};
    if (stat(positional[0].c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "txbench find: Das Verzeichnis \"%s\" existiert nicht.\n", positional[0].c_str());
        return 1;
    }
    finder.Criteria.Files.Location = positional[0];
    finder.Criteria.Files.FileName = positional[1];
    long long folders = 0, files = 0;
    // The callbacks write to the local counters by reference, so both have to stay in scope while
    // Execute runs.
    finder.OnFolderChange = [&](TFindFile*, const std::string&, TFolderIgnore&) { ++folders; };
    finder.OnFileMatch = [&](TFindFile*, const std::string&, const TSearchRec&) { ++files; };
    Stopwatch watch;
    finder.Execute();
    std::printf("folders=%lld files=%lld seconds=%.6f\n", folders, files, watch.Seconds());
    return 0;
}

const bool registered = RegisterTxbenchCommand(kFind);

} // namespace
