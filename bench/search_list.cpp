// The extended search's listing on a file, timed as the main window runs it: every hit walked
// into result rows, the first hit found and selected, the rows given to the result tree of the
// page "Suche" and painted once. The first listing of the process is timed apart from the
// median of five more from the text's start, as a user repeating the search gets them: the
// first one pays for fresh memory, the later ones run in what the earlier ones gave back.
// Prints one line: hits= seconds= (the first) repeated= (the median of the others); with
// --repaints N also the processor seconds of N repaints of the tree, as moving the mouse over
// its rows causes (repaint_cpu_s=).
//   search_list PATTERN FILE [--case] [--word] [--repaints N]
#include "app/find/vy_search.h"
#include "editor/TxEdit.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include <QApplication>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::string> positional;
    TTxSearchReplaceOptions options;
    int repaints = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repaints") == 0 && i + 1 < argc)
            repaints = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--case") == 0)
            options.Include(sroMatchCase);
        else if (std::strcmp(argv[i], "--word") == 0)
            options.Include(sroWholeWord);
        else
            positional.push_back(argv[i]);
    }
    if (positional.size() != 2 || positional[0].empty()) {
        std::fprintf(stderr, "usage: search_list PATTERN FILE [--case] [--word] [--repaints N]\n");
        return 2;
    }
    TTxEdit edit;
    TTxEditSearch engine;
    edit.SetSearchEngine(&engine);
    edit.resize(900, 500);
    edit.Lines()->LoadFromFile(positional[1]);
    TfrSearch page;
    page.resize(900, 250);
    page.show();
    QApplication::processEvents();

    std::size_t hits = 0;
    const auto listing = [&] {
        const TBufferCoord origin = BufferCoord(1, 1);
        edit.SetCaretAndSelection(origin, origin, origin);
        const auto start = std::chrono::steady_clock::now();
        TSearchResults rows = ListSearchHits(edit, positional[0], options);
        hits = rows.Size();
        if (edit.SearchAndReplace(positional[0], std::string(), options) > 0)
            page.Model()->SetResults(std::move(rows), false);
        QApplication::processEvents();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const double first = listing();
    std::vector<double> repeated;
    for (int i = 0; i < 5; ++i)
        repeated.push_back(listing());
    std::sort(repeated.begin(), repeated.end());
    if (static_cast<std::size_t>(page.Model()->rowCount()) != hits) {
        std::fprintf(stderr, "search_list: the tree holds %d rows of %zu hits\n", page.Model()->rowCount(), hits);
        return 1;
    }
    std::printf("hits=%zu seconds=%.6f repeated=%.6f", hits, first, repeated[2]);
    if (repaints > 0) {
        // This thread's processor time: on a shared machine the wall clock says more about the
        // neighbours.
        const auto cpu = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
        };
        QWidget* rows = page.stSearchResult->viewport();
        const double start = cpu();
        for (int i = 0; i < repaints; ++i)
            rows->repaint();
        std::printf(" repaints=%d repaint_cpu_s=%.6f", repaints, cpu() - start);
    }
    std::printf("\n");
    return 0;
}
