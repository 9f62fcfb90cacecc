// The extended search's listing on a file, timed as the main window runs it: every hit walked
// into result rows, the first hit found and selected, the rows given to the result tree of the
// page "Suche" and painted once. Prints one line: hits= seconds=.
//   search_list PATTERN FILE [--case] [--word]
#include "app/vy_search.h"
#include "editor/TxEdit.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::string> positional;
    TTxSearchReplaceOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--case") == 0)
            options.Include(sroMatchCase);
        else if (std::strcmp(argv[i], "--word") == 0)
            options.Include(sroWholeWord);
        else
            positional.push_back(argv[i]);
    }
    if (positional.size() != 2 || positional[0].empty()) {
        std::fprintf(stderr, "usage: search_list PATTERN FILE [--case] [--word]\n");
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

    const auto start = std::chrono::steady_clock::now();
    std::vector<TSearchResult> rows = ListSearchHits(edit, positional[0], options);
    const std::size_t hits = rows.size();
    if (edit.SearchAndReplace(positional[0], std::string(), options) > 0)
        page.Model()->SetResults(std::move(rows), false);
    QApplication::processEvents();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("hits=%zu seconds=%.6f\n", hits, seconds);
    return 0;
}
