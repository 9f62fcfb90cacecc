// Replace all in the main window as it runs: a C header file of 20 MB and one of 200 MB (the
// headers under /usr/include again and again) opened in a tab, Ctrl+End and ten Page Down, then
// "const" replaced by "CONST" ignoring case, the replace-all undone, word wrap turned on and the
// replace-all redone and undone again under it; last, under word wrap, "const" replaced by a longer
// text, and undone. Each step costs the process's CPU time from its
// start until the window is idle again; "longest_ms" is the longest the event loop waited for a
// turn during the step (how long the window stood frozen), "call_cpu_ms" the CPU time of the step
// before the event loop runs again, "rss_mb" the resident memory after it.
// Then a minified file opened up: one line of JSON, every "," replaced by ",\r\n", undone and redone;
// "us_per_replacement" is the replace-all's own wall time over the number of breaks it put in.
//   bench_replace [--files=A,B] [--split=KB,KB] [--quick]   the files default to
//   /tmp/bench-replace-{20,200}.h and the split lines to 30, 300 and 3000 KB, made on first use; with
//   only one of the two options only its case runs; --quick goes on to the next step as soon as a
//   step returns, as a user who does not wait for the idle scans (then cpu_ms is the step's own and
//   what the loop did at once).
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

// One line of minified JSON of about size bytes: records with a comma inside and one after each.
std::string WriteJsonLine(std::size_t kb)
{
    const std::string name = "/tmp/bench-replace-split-" + std::to_string(kb) + "k.json";
    if (std::ifstream(name).good())
        return name;
    std::string bytes = "[";
    for (int i = 0; bytes.size() < kb * 1024; ++i)
        bytes += "{\"id\":" + std::to_string(i) + ",\"name\":\"item " + std::to_string(i * 7919 % 100000) + "\"},";
    bytes.back() = ']';
    std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return name;
}

// The "open" step: the file in a tab of its own, loaded.
TEditorTabSheet* OpenStep(TwTessivoMain* window, TStallWatch& watch, const std::string& name)
{
    TEditorTabSheet* sheet = nullptr;
    Step(watch, name.c_str(), "open", [&] {
        window->OpenFile(name);
        sheet = window->ActiveEditorSheet();
        while (sheet && sheet->Loading())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return std::string();
    });
    if (!sheet)
        std::fprintf(stderr, "%s: no editor tab\n", name.c_str());
    return sheet;
}

void CloseUnchanged(TwTessivoMain* window, TEditorTabSheet* sheet)
{
    sheet->Editor()->SetModified(false);
    sheet->SetModified(false);
    window->CloseActive();
    Settle();
}

// "," by ",\r\n" on one long line, its undo back to the loaded bytes and its redo.
int RunSplit(TwTessivoMain* window, TStallWatch& watch, const std::string& name)
{
    const char* file = name.c_str();
    TEditorTabSheet* sheet = OpenStep(window, watch, name);
    if (!sheet)
        return 1;
    TCustomTxEdit* edit = sheet->Editor();
    const std::string original = edit->Lines()->Text();
    const std::size_t commas = static_cast<std::size_t>(std::count(original.begin(), original.end(), ','));
    std::string split;
    split.reserve(original.size() + 2 * commas);
    for (char c : original) {
        split += c;
        if (c == ',')
            split += "\r\n";
    }
    bool ok = true;
    Step(watch, file, "split_replace_all", [&] {
        QElapsedTimer wall;
        wall.start();
        const int n = edit->SearchAndReplace(",", ",\r\n", {sroReplace, sroReplaceAll, sroEntireScope});
        const double us = static_cast<double>(wall.nsecsElapsed()) / 1e3;
        ok = ok && n == static_cast<int>(commas) && edit->Lines()->Text() == split;
        char extra[128];
        std::snprintf(extra, sizeof extra, " replaced=%d lines=%d us_per_replacement=%.2f", n, edit->Lines()->Count(),
                      n > 0 ? us / n : 0.0);
        return std::string(extra);
    });
    Step(watch, file, "split_undo", [&] {
        Key(edit, Qt::Key_Z, Qt::ControlModifier);
        const bool back = edit->Lines()->Text() == original;
        ok = ok && back;
        return std::string(" original=") + (back ? "1" : "0") + " modified=" + (edit->Modified() ? "1" : "0");
    });
    Step(watch, file, "split_redo", [&] {
        edit->RedoLastChange();
        const bool again = edit->Lines()->Text() == split;
        ok = ok && again;
        return std::string(" split=") + (again ? "1" : "0") + " lines=" + std::to_string(edit->Lines()->Count());
    });
    CloseUnchanged(window, sheet);
    if (!ok)
        std::fprintf(stderr, "%s: the replace-all, its undo or its redo gave other bytes\n", file);
    return ok ? 0 : 1;
}

int Run(const std::vector<std::string>& files, const std::vector<std::size_t>& splitKb)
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
        TEditorTabSheet* sheet = OpenStep(window, watch, name);
        if (!sheet)
            return 1;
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
        CloseUnchanged(window, sheet);
    }
    int failed = 0;
    for (std::size_t kb : splitKb)
        failed |= RunSplit(window, watch, WriteJsonLine(kb));
    return failed;
}

// The numbers of a comma-separated list.
template <typename T, typename F>
std::vector<T> SplitList(const std::string& list, F&& convert)
{
    std::vector<T> out;
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        if (comma > at)
            out.push_back(convert(list.substr(at, comma - at)));
        at = comma + 1;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::string> files;
    std::vector<std::size_t> splitKb;
    bool chosen = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            gQuick = true;
        } else if (std::strncmp(argv[i], "--files=", 8) == 0) {
            files = SplitList<std::string>(argv[i] + 8, [](const std::string& s) { return s; });
            chosen = true;
        } else if (std::strncmp(argv[i], "--split=", 8) == 0) {
            splitKb = SplitList<std::size_t>(argv[i] + 8, [](const std::string& s) { return std::stoul(s); });
            chosen = true;
        } else {
            std::fprintf(stderr, "usage: bench_replace [--files=A,B] [--split=KB,KB] [--quick]\n");
            return 2;
        }
    }
    if (!chosen) {
        files = {"/tmp/bench-replace-20.h", "/tmp/bench-replace-200.h"};
        WriteHeaderFile(files[0], 20u << 20);
        WriteHeaderFile(files[1], 200u << 20);
        splitKb = {30, 300, 3000};
    }
    return Run(files, splitKb);
}

