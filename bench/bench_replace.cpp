// Replace all in the main window as it runs: a C header file of 20 MB and one of 200 MB (the
// headers under /usr/include again and again) opened in a tab, Ctrl+End and ten Page Down, then
// "const" replaced by "CONST" ignoring case, the replace-all undone, word wrap turned on and the
// replace-all redone and undone again under it; last, under word wrap, "const" replaced by a longer
// text, and undone. Each step costs the process's CPU time from its
// start until the window is idle again; "longest_ms" is the longest the event loop waited for a
// turn during the step (how long the window stood frozen), "call_cpu_ms" the CPU time of the step
// before the event loop runs again, "rss_mb" the resident memory after it.
//   bench_replace [--files=A,B] [--quick]   the files default to /tmp/bench-replace-{20,200}.h, made
//   on first use; --quick goes on to the next step as soon as a step returns, as a user who does
//   not wait for the idle scans (then cpu_ms is the step's own and what the loop did at once).
#include "app/documents/vy_tabs.h"
#include "app/vy_class.h"
#include "app/vy_syn.h"
#include "app/window/vy_main.h"
#include "bench/BenchSupport.h"
#include "editor/TxEdit.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "shared/jxTBXPageControl.h"
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

bool gQuick = false;

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ResidentMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Watches the gaps between turns of the event loop: the longest is how long the window stood still.
class TStallWatch {
public:
    TStallWatch()
    {
        clock_.start();
        auto* dispatcher = QAbstractEventDispatcher::instance();
        awake_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { Turn(); });
        sleep_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { Turn(); });
    }
    ~TStallWatch()
    {
        QObject::disconnect(awake_);
        QObject::disconnect(sleep_);
    }
    void Start()
    {
        longest_ = 0;
        last_ = clock_.nsecsElapsed();
    }
    double LongestMs()
    {
        Turn();
        return static_cast<double>(longest_) / 1e6;
    }

private:
    void Turn()
    {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    QMetaObject::Connection awake_;
    QMetaObject::Connection sleep_;
};

// Runs the event loop until the process has used no CPU for a while (repaints, idle scans).
void Settle()
{
    double cpu = ProcessCpuMs();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 300) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const double now = ProcessCpuMs();
        if (now - cpu > 2.0)
            quiet.restart();
        cpu = now;
    }
}

void Key(TCustomTxEdit* editor, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(editor, &release);
    QApplication::processEvents();
}

// One step: its CPU time until the window is idle again (the idle time itself is taken off).
void Step(TStallWatch& watch, const char* file, const char* step, const std::function<std::string()>& run)
{
    watch.Start();
    const double cpu = ProcessCpuMs();
    QElapsedTimer wall;
    wall.start();
    const std::string extra = run();
    const double callMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    const double callCpu = ProcessCpuMs() - cpu;
    if (gQuick)
        QApplication::processEvents();
    else
        Settle();
    std::printf("file=%s step=%s call_cpu_ms=%.0f cpu_ms=%.0f call_ms=%.0f longest_ms=%.0f rss_mb=%.0f%s\n", file,
                step, callCpu, ProcessCpuMs() - cpu, callMs, watch.LongestMs(), ResidentMb(), extra.c_str());
    std::fflush(stdout);
}

int Run(const std::vector<std::string>& files)
{
    TBenchMainWindow bench("bench_replace");
    TwTessivoMain* window = bench.Window();
    if (!window)
        return 1;
    Settle();
    QAction* wrap = window->findChild<QAction*>("acViewWordwrap");
    TStallWatch watch;
    for (const std::string& name : files) {
        const char* file = name.c_str();
        TEditorTabSheet* sheet = nullptr;
        Step(watch, file, "open", [&] {
            window->OpenFile(name);
            sheet = window->ActiveEditorSheet();
            while (sheet && sheet->Loading())
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            return std::string();
        });
        if (!sheet) {
            std::fprintf(stderr, "%s: no editor tab\n", file);
            return 1;
        }
        TCustomTxEdit* edit = sheet->Editor();
        if (!edit->SearchEngine()) {
            std::fprintf(stderr, "%s: the editor has no search engine\n", file);
            return 1;
        }
        Step(watch, file, "end_and_page_down", [&] {
            Key(edit, Qt::Key_End, Qt::ControlModifier);
            for (int i = 0; i < 10; ++i)
                Key(edit, Qt::Key_PageDown);
            return std::string();
        });
        int replaced = 0;
        Step(watch, file, "replace_all", [&] {
            replaced = edit->SearchAndReplace("const", "CONST", {sroReplace, sroReplaceAll, sroEntireScope});
            // What undo keeps of the step: the texts of its items.
            std::size_t undoBytes = 0;
            std::vector<std::unique_ptr<TTxEditUndoItem>> items;
            const TTxEditUndoItem* top = edit->UndoList()->PeekItem();
            const uint32_t step = top ? top->ChangeNumber : 0;
            while (edit->UndoList()->PeekItem() && edit->UndoList()->PeekItem()->ChangeNumber == step) {
                items.push_back(edit->UndoList()->PopItem());
                undoBytes += items.back()->Text.size();
            }
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                edit->UndoList()->PushItem(std::move(*it));
            return " replaced=" + std::to_string(replaced) + " undo_items=" + std::to_string(items.size()) +
                   " undo_text_mb=" + std::to_string(undoBytes >> 20);
        });
        Step(watch, file, "undo", [&] {
            Key(edit, Qt::Key_Z, Qt::ControlModifier);
            return std::string(" modified=") + (edit->Modified() ? "1" : "0");
        });
        Step(watch, file, "wrap_on", [&] {
            if (wrap)
                wrap->trigger();
            else
                edit->SetWordWrap(true);
            return std::string();
        });
        Step(watch, file, "redo_wrapped", [&] {
            edit->RedoLastChange();
            return std::string();
        });
        Step(watch, file, "undo_wrapped", [&] {
            Key(edit, Qt::Key_Z, Qt::ControlModifier);
            return std::string(" modified=") + (edit->Modified() ? "1" : "0");
        });
        // Under word wrap a longer text makes lines take more rows.
        Step(watch, file, "replace_longer_wrapped", [&] {
            const int n = edit->SearchAndReplace("const", "constant_expression", {sroReplace, sroReplaceAll, sroEntireScope});
            return " replaced=" + std::to_string(n) + " rows=" + std::to_string(edit->RowCount());
        });
        Step(watch, file, "undo_longer_wrapped", [&] {
            Key(edit, Qt::Key_Z, Qt::ControlModifier);
            return " rows=" + std::to_string(edit->RowCount());
        });
        if (wrap && edit->WordWrap())
            wrap->trigger();
        edit->SetModified(false);
        sheet->SetModified(false);
        window->CloseActive();
        Settle();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            gQuick = true;
            continue;
        }
        if (std::strncmp(argv[i], "--files=", 8) != 0) {
            std::fprintf(stderr, "usage: bench_replace [--files=A,B] [--quick]\n");
            return 2;
        }
        std::string list = argv[i] + 8;
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t comma = std::min(list.find(',', at), list.size());
            if (comma > at)
                files.push_back(list.substr(at, comma - at));
            at = comma + 1;
        }
    }
    if (files.empty()) {
        files = {"/tmp/bench-replace-20.h", "/tmp/bench-replace-200.h"};
        WriteHeaderFile(files[0], 20u << 20);
        WriteHeaderFile(files[1], 200u << 20);
    }
    return Run(files);
}

