// The file finder tab of the shown main window against `grep -rli` on the same folder and phrase,
// in one run: a search started with "Suchen" as a user starts it (file name "*", subfolders on,
// case ignored, in the background unless --foreground), until its status says it is done.
// Prints one line per round and one summary line with the medians:
//   case=finder mode= round= grep_s= grep_files= tab_s= tab_cpu_s= tab_files= longest_stall_s=
//   case=finder mode= rounds= grep_median_s= tab_median_s= ratio= tab_cpu_median_s= longest_stall_s=
// longest_stall_s is the longest the window's event loop went without running a 10 ms timer.
//   finder_bench [--dir=/usr/include] [--phrase=pthread_mutex_lock] [--rounds=5] [--foreground] [--open=FILE]
// --open first opens FILE in an editor tab, as a user has other files open while searching.
#include "app/find/FindFile.h"
#include "app/find/vy_ffind.h"
#include "app/vy_syn.h"
#include "app/window/vy_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string Arg(int argc, char** argv, const char* name, const char* fallback)
{
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            return argv[i] + prefix.size();
    return fallback;
}

bool Flag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == std::string("--") + name)
            return true;
    return false;
}

// grep -rli PHRASE DIR: seconds, and the number of files it names.
double Grep(const std::string& dir, const std::string& phrase, int& files)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start("grep", {"-rli", QString::fromStdString(phrase), QString::fromStdString(dir)});
    p.waitForFinished(-1);
    const double seconds = t.elapsed() / 1000.0;
    files = static_cast<int>(p.readAllStandardOutput().count('\n'));
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string dir = Arg(argc, argv, "dir", "/usr/include");
    const std::string phrase = Arg(argc, argv, "phrase", "pthread_mutex_lock");
    const int rounds = std::max(1, std::atoi(Arg(argc, argv, "rounds", "5").c_str()));
    const bool foreground = Flag(argc, argv, "foreground");

    // Settings of its own, so that no user's settings are read or written.
    const std::string scratch = "/tmp/finder-bench-" + std::to_string(getpid());
    QDir().mkpath(QString::fromStdString(scratch));
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    auto module = std::make_unique<TdmEditModule>();
    auto window = std::make_unique<TwTessivoMain>();
    window->resize(1200, 800);
    window->show();
    QApplication::processEvents();

    if (const std::string open = Arg(argc, argv, "open", ""); !open.empty())
        window->OpenFile(open, false);
    window->NewFindFilesTab(dir, 0);
    auto* sheet = dynamic_cast<TFindFileTabSheet*>(window->ActiveSheet());
    if (!sheet) {
        std::fprintf(stderr, "finder_bench: no finder tab\n");
        return 1;
    }
    TfrFileFinder* f = sheet->Frame();
    f->edFilename->setText("*");
    f->edPhrase->setText(QString::fromStdString(phrase));
    f->cbIgnoreCase->setChecked(true);
    f->cbSubfolders->setChecked(true);
    f->cbThreaded->setChecked(!foreground);

    // How long the event loop goes without running a timer.
    QElapsedTimer sinceTick;
    double longestStall = 0;
    bool measuring = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (measuring)
            longestStall = std::max(longestStall, sinceTick.elapsed() / 1000.0);
        sinceTick.restart();
    });
    ticker.start(10);
    sinceTick.start();

    std::vector<double> grepTimes, tabTimes, tabCpu;
    double worstStall = 0;
    const char* mode = foreground ? "foreground" : "background";
    for (int round = 0; round < rounds; ++round) {
        int grepFiles = 0;
        grepTimes.push_back(Grep(dir, phrase, grepFiles));

        QApplication::processEvents();
        longestStall = 0;
        QElapsedTimer t;
        const double cpu = CpuSeconds();
        t.start();
        sinceTick.restart();
        measuring = true;
        f->btFind->click();
        // Done when "Suchen" can be pressed again.
        while (!f->btFind->isEnabled())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds = t.elapsed() / 1000.0;
        measuring = false;
        tabTimes.push_back(seconds);
        tabCpu.push_back(CpuSeconds() - cpu);
        worstStall = std::max(worstStall, longestStall);
        std::printf("case=finder mode=%s round=%d grep_s=%.3f grep_files=%d tab_s=%.3f tab_cpu_s=%.3f tab_files=%d "
                    "longest_stall_s=%.3f\n",
                    mode, round, grepTimes.back(), grepFiles, seconds, tabCpu.back(), f->RowCount(), longestStall);
        std::fflush(stdout);
    }
    const double g = Median(grepTimes), tab = Median(tabTimes);
    std::printf("case=finder mode=%s rounds=%d grep_median_s=%.3f tab_median_s=%.3f ratio=%.2f tab_cpu_median_s=%.3f "
                "longest_stall_s=%.3f\n",
                mode, rounds, g, tab, g > 0 ? tab / g : 0, Median(tabCpu), worstStall);
    window.reset();
    module.reset();
    QDir(QString::fromStdString(scratch)).removeRecursively();
    return 0;
}
