// Aborting a background content search in the middle of a large file, as the finder's
// "Anhalten" does: how long Abort takes to return and how many ticks of a 10 ms timer the
// event loop ran meanwhile. The file is sparse, so it costs no disk space.
// Prints one line: size= abort_seconds= ticks_during_abort= finished=
//   find_abort [SIZE_GIB] [FOLDER]
#include "app/find/FindFile.h"
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double gib = argc > 1 ? std::atof(argv[1]) : 2.0;
    std::string folder = argc > 2 ? argv[2] : "/tmp";
    folder += "/find_abort_bench/";
    mkdir(folder.c_str(), 0700);
    const std::string file = folder + "sparse.bin";
    const int fd = open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(gib * 1024 * 1024 * 1024)) != 0) {
        std::fprintf(stderr, "find_abort: cannot create %s\n", file.c_str());
        return 1;
    }
    close(fd);

    TFindFile finder;
    finder.Threaded = true;
    finder.Criteria.Files.Location = folder;
    finder.Criteria.Files.FileName = "*.bin";
    finder.Criteria.Content.SetPhrase("not in a file of zeros");
    bool finished = false;
    finder.OnSearchFinish = [&](TFindFile*) { finished = true; };

    long ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    double abortSeconds = 0;
    long ticksDuring = 0;
    // The scan is well under way after half a second.
    QTimer::singleShot(500, [&] {
        const long before = ticks;
        const auto start = std::chrono::steady_clock::now();
        finder.Abort();
        abortSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ticksDuring = ticks - before;
        QTimer::singleShot(50, &app, &QCoreApplication::quit);
    });
    finder.Execute();
    app.exec();
    std::printf("size=%.1fGiB abort_seconds=%.3f ticks_during_abort=%ld finished=%d\n", gib, abortSeconds, ticksDuring,
                finished ? 1 : 0);
    unlink(file.c_str());
    rmdir(folder.c_str());
    return 0;
}
