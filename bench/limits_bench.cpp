// Figures for the program's limits, one case per run so that the peak memory is the case's own:
//   limits_bench project N      a project of N files: load seconds, peak memory
//   limits_bench tool S         "yes" captured as a tool's output, Escape after S seconds:
//                               captured bytes, seconds from Escape to return, peak memory
//   limits_bench download PORT [PATH]
//                               GET http://127.0.0.1:PORT/endless (or PATH) with the default limits:
//                               seconds, outcome, peak memory (serve it with bench/scripts/endless_http.py)
//   limits_bench open N         N small files handed to the window as a later start hands them,
//                               then all closed, then opened again and the program ended:
//                               seconds for each, and the longest wait of the event loop
//   limits_bench settings MIB   a settings file of MIB megabytes, read as the start reads it:
//                               seconds, outcome, peak memory
//   limits_bench projectopen N  a project of N files opened in the shown window as a user opens
//                               it (list page shown): seconds until the event loop is idle, the
//                               longest wait of the event loop, peak memory
//   limits_bench tabs N [N...]  for each N, N small files opened in one request and then all
//                               closed with the mouse resting on the tab strip: wall and processor
//                               seconds of each, per file, and the strip's layouts
// Each prints one line of key=value pairs.
#include "app/documents/vy_url.h"
#include "app/vy_class.h"
#include "app/vy_syn.h"
#include "app/window/vy_main.h"
#include "platform/Exception.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_ini.h"
#include "shared/kl_procs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long PeakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// The process's processor time so far: on a busy machine the wall clock measures the others too.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string Scratch()
{
    std::string dir = "/tmp/limits-bench-" + std::to_string(getpid());
    QDir().mkpath(QString::fromStdString(dir));
    return dir;
}

int Project(int n)
{
    const std::string dir = Scratch();
    const std::string file = dir + "/big.vyj";
    {
        TProject p;
        p.SetFolder(dir);
        TStringList files;
        for (int i = 0; i < n; ++i)
            files.Add(dir + "/sub/folder/name_of_a_source_file_" + std::to_string(i) + ".pas");
        p.SetFiles(files);
        p.SaveToFile(file);
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const long long bytes = in.tellg();
    const long before = PeakMiB();
    QElapsedTimer t;
    t.start();
    std::string outcome = "read";
    try {
        TProject p;
        p.LoadFromFile(file);
        outcome = "read files=" + std::to_string(p.Files().Count());
    } catch (const std::exception& e) {
        outcome = "refused";
    }
    std::printf("case=project bytes=%lld seconds=%.3f peak_mib=%ld before_mib=%ld outcome=%s\n", bytes,
                t.elapsed() / 1000.0, PeakMiB(), before, outcome.c_str());
    std::remove(file.c_str());
    return 0;
}

int Tool(double seconds)
{
    QWidget target;
    std::string out;
    QElapsedTimer t, after;
    t.start();
    bool sent = false;
    RunCaptureOutput({"yes", "%f"}, out, [&] {
        if (!sent && t.elapsed() > seconds * 1000) {
            sent = true;
            after.start();
            QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
        return false;
    });
    std::printf("case=tool run_s=%.1f captured_bytes=%zu escape_to_return_s=%.3f peak_mib=%ld\n", seconds, out.size(),
                after.isValid() ? after.elapsed() / 1000.0 : -1.0, PeakMiB());
    return 0;
}

int Download(int port, const char* path)
{
    std::string body;
    QElapsedTimer t;
    t.start();
    std::string outcome = "ok";
    try {
        HttpGet(QString("http://127.0.0.1:%1%2").arg(port).arg(path), body);
    } catch (const std::exception& e) {
        outcome = "failed";
    }
    std::printf("case=download seconds=%.3f outcome=%s peak_mib=%ld\n", t.elapsed() / 1000.0, outcome.c_str(),
                PeakMiB());
    return 0;
}

// Opens the names as a later start hands them over and waits until the last step ran;
// seconds and the longest time the event loop waited for a step.
double OpenAll(TwTessivoMain& window, const std::vector<std::string>& names, double& longestStep)
{
    QElapsedTimer t, step;
    t.start();
    longestStep = 0;
    window.OpenParams(names);
    while (window.PendingOpenNames() > 0) {
        step.start();
        QApplication::processEvents();
        longestStep = std::max(longestStep, step.elapsed() / 1000.0);
    }
    QApplication::processEvents();
    return t.elapsed() / 1000.0;
}

int Open(int n)
{
    const std::string dir = Scratch();
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        names.push_back(dir + "/f" + std::to_string(i) + ".txt");
        std::ofstream(names.back()) << "line " << i << "\n";
    }
    auto module = std::make_unique<TdmEditModule>();
    auto window = std::make_unique<TwTessivoMain>();
    window->show();
    QApplication::processEvents();
    double step = 0;
    const double open = OpenAll(*window, names, step);
    QElapsedTimer t;
    t.start();
    window->CloseAll();
    QApplication::processEvents();
    const double close = t.elapsed() / 1000.0;
    // Program exit with the tabs open: the close query, then the window goes (the session is
    // written on the way).
    double step2 = 0;
    const double reopen = OpenAll(*window, names, step2);
    t.restart();
    window->close();
    window.reset();
    const double exit = t.elapsed() / 1000.0;
    std::printf("case=open files=%d open_s=%.3f longest_step_s=%.3f close_s=%.3f reopen_s=%.3f exit_s=%.3f "
                "peak_mib=%ld\n",
                n, open, std::max(step, step2), close, reopen, exit, PeakMiB());
    module.reset();
    for (const auto& name : names)
        std::remove(name.c_str());
    return 0;
}

int Settings(int mib)
{
    const std::string dir = Scratch();
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    const std::string folder = dir + "/config/kelvra";
    QDir().mkpath(QString::fromStdString(folder));
    const std::string file = folder + "/" +
                             QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString() + ".ini";
    {
        // A session section of many tabs, the kind of content that grows a settings file.
        std::ofstream out(file, std::ios::binary);
        out << "[Options]\r\nTheme=Default\r\n[Tabs]\r\n";
        const std::string pad(40, 'x');
        const long long want = static_cast<long long>(mib) << 20;
        for (long long i = 0; out.tellp() < want; ++i)
            out << i << "_Filename=/home/user/" << pad << i << ".txt\r\n";
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const long long bytes = in.tellg();
    QElapsedTimer t;
    t.start();
    const double cpu = CpuSeconds();
    auto ini = TkvIniFile::CreateBySetting("Settings", "Userspecific", true);
    const std::string theme = ini->ReadString("Options", "Theme", "none");
    const double seconds = t.elapsed() / 1000.0;
    std::printf("case=settings bytes=%lld seconds=%.3f cpu_s=%.3f outcome=%s peak_mib=%ld\n", bytes, seconds,
                CpuSeconds() - cpu, ini->ReadError().empty() ? "read" : "refused", PeakMiB());
    ini.reset();
    std::remove(file.c_str());
    return 0;
}

int ProjectOpen(int n)
{
    const std::string dir = Scratch();
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    const std::string file = dir + "/big.vyj";
    {
        TProject p;
        p.SetTitle("big");
        p.SetFolder(dir);
        TStringList files;
        // Half in the project folder, half elsewhere, as a real project holds them.
        for (int i = 0; i < n; ++i)
            files.Add((i % 2 ? dir + "/src" : dir) + "/unit_" + std::to_string(i) + ".pas");
        p.SetFiles(files);
        p.SaveToFile(file);
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const long long bytes = in.tellg();
    auto module = std::make_unique<TdmEditModule>();
    auto window = std::make_unique<TwTessivoMain>();
    window->resize(1200, 800);
    window->show();
    QApplication::processEvents();
    QElapsedTimer t, step;
    t.start();
    const double cpu = CpuSeconds();
    try {
        window->OpenProjectFile(file);
    } catch (const std::exception& e) {
        std::printf("case=projectopen files=%d bytes=%lld outcome=refused\n", n, bytes);
        return 1;
    }
    const double call = t.elapsed() / 1000.0;
    double longest = call;
    // Until the list is laid out and painted.
    for (int idle = 0; idle < 3; ++idle) {
        step.start();
        QApplication::processEvents();
        longest = std::max(longest, step.elapsed() / 1000.0);
    }
    const double seconds = t.elapsed() / 1000.0;
    std::printf("case=projectopen files=%d bytes=%lld seconds=%.3f cpu_s=%.3f call_s=%.3f longest_step_s=%.3f "
                "listed=%d peak_mib=%ld\n",
                n, bytes, seconds, CpuSeconds() - cpu, call, longest, window->Project().Files().Count(), PeakMiB());
    window->SetProjectOpen(false);
    window.reset();
    module.reset();
    std::remove(file.c_str());
    return 0;
}

int Tabs(const std::vector<int>& counts)
{
    const std::string dir = Scratch();
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    auto module = std::make_unique<TdmEditModule>();
    for (int n : counts) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            names.push_back(dir + "/t" + std::to_string(i) + ".txt");
            std::ofstream(names.back()) << "line " << i << "\n";
        }
        auto window = std::make_unique<TwTessivoMain>();
        window->show();
        QApplication::processEvents();
        // The page control's strip; a build over Qt's tab bar counts no layouts (-1).
        QWidget* strip = window->pcEditor->findChild<QWidget*>("tabStrip");
        if (!strip)
            strip = window->pcEditor->findChild<QTabBar*>();
        const auto layoutCount = [strip] {
            const QVariant v = strip->property("layoutCount");
            return v.isValid() ? v.toInt() : -1;
        };
        double step = 0;
        double cpu = CpuSeconds();
        const double open = OpenAll(*window, names, step);
        const double openCpu = CpuSeconds() - cpu;
        // The mouse rests on the first tab while they close.
        const QPoint at = window->pcEditor->GetTabRect(0).center() - strip->pos();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), strip->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
        const int layouts = layoutCount();
        QElapsedTimer t;
        t.start();
        cpu = CpuSeconds();
        window->CloseAll();
        QApplication::processEvents();
        const double close = t.elapsed() / 1000.0;
        const double closeCpu = CpuSeconds() - cpu;
        std::printf("case=tabs files=%d open_s=%.3f open_cpu_s=%.3f open_cpu_us_per_file=%.0f close_s=%.3f "
                    "close_cpu_s=%.3f close_cpu_us_per_file=%.0f longest_step_s=%.3f strip_layouts_open=%d "
                    "strip_layouts_close=%d\n",
                    n, open, openCpu, openCpu * 1e6 / n, close, closeCpu, closeCpu * 1e6 / n, step, layouts,
                    layouts < 0 ? -1 : layoutCount() - layouts);
        std::fflush(stdout);
        window.reset();
        for (const auto& name : names)
            std::remove(name.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: limits_bench project N | tool S | download PORT | open N | settings MIB | "
                             "projectopen N | tabs N [N...]\n");
        return 2;
    }
    const std::string what = argv[1];
    if (what == "project")
        return Project(std::atoi(argv[2]));
    if (what == "tool")
        return Tool(std::atof(argv[2]));
    if (what == "download")
        return Download(std::atoi(argv[2]), argc > 3 ? argv[3] : "/endless");
    if (what == "open")
        return Open(std::atoi(argv[2]));
    if (what == "settings")
        return Settings(std::atoi(argv[2]));
    if (what == "projectopen")
        return ProjectOpen(std::atoi(argv[2]));
    if (what == "tabs") {
        std::vector<int> counts;
        for (int i = 2; i < argc; ++i)
            counts.push_back(std::atoi(argv[i]));
        return Tabs(counts);
    }
    return 2;
}
