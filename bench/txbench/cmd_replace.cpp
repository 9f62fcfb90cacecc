// txbench replace PATTERN REPLACEMENT FILE OUT [--case] [--word]: replaces every match in FILE
// through an editor's search and replace (one undoable step) and saves the text to OUT.
#include "bench/txbench/Subcommand.h"
#include "editor/TxEdit.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// Loads FILE into an editor widget that is never shown, runs one replace over the whole text and
// saves the result to OUT. Only the replacing is timed.
int RunReplace(const std::vector<std::string>& args);
const TxbenchCommand kReplace{"replace", "PATTERN REPLACEMENT FILE OUT [--case] [--word]", RunReplace};

int RunReplace(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    TTxSearchReplaceOptions options{sroReplaceAll, sroEntireScope};
    for (const std::string& a : args) {
        if (a == "--case")
            options.Include(sroMatchCase);
        else if (a == "--word")
            options.Include(sroWholeWord);
        else if (a.rfind("--", 0) == 0)
            return UsageError(kReplace);
        else
            positional.push_back(a);
    }
    // An empty pattern is refused, while an empty REPLACEMENT is accepted.
    if (positional.size() != 4 || positional[0].empty())
        return UsageError(kReplace);
    // Has to be set before the QApplication is made; a value already in the environment wins.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "txbench";
    static char* argv[] = {name, nullptr};
    // Qt needs the application object before any widget, so it is declared ahead of the editor and
    // destroyed after it.
    QApplication app(argc, argv);

    TTxEdit edit;
    edit.resize(900, 640);
    TTxEditSearch engine;
    edit.SetSearchEngine(&engine);
    edit.Lines()->LoadFromFile(positional[2]);

    Stopwatch watch;
    const int replaced = edit.SearchAndReplace(positional[0], positional[1], options);
    // Read before saving, so that writing OUT does not count.
    const double seconds = watch.Seconds();
    edit.Lines()->SaveToFile(positional[3]);
    std::printf("replaced=%d seconds=%.6f\n", replaced, seconds);
    return 0;
}

const bool registered = RegisterTxbenchCommand(kReplace);

} // namespace
