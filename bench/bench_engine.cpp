// Editor engine costs that must not grow faster than the work: pasting many lines with word
// wrap on against off (and their redo), one-row scrolls of a full window against full repaints,
// replacing every match of one long line against the same matches over many short lines,
// replacements that insert line breaks against plain ones, and an idle caret on a long line
// against one on a short line. Against a peer, in processor seconds: counting a word's matches in a
// file (BENCH_SEARCH_FILE, BENCH_SEARCH_WORD) against grep -c, and comparing two versions of a
// file (BENCH_DIFF_FILES="OLD NEW") against GNU diff with and without --minimal.
//   QT_QPA_PLATFORM=offscreen bench_engine [benchmark options]
#include "app/diff/DiffUnit.h"
#include "editor/TxEdit.h"
#include "editor/TxEditKeyConst.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCpp.h"
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "pasted line " + std::to_string(i) + " with words enough to wrap in a narrow window\r\n";
    return text;
}

// Arguments: lines pasted, word wrap (0/1). Each pass pastes into an empty editor, undoes and redoes.
void PasteLines(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool wrap = state.range(1) != 0;
    const std::string text = Lines(count);
    TTxEdit edit;
    edit.resize(500, 400);
    edit.show();
    QApplication::processEvents();
    edit.SetWordWrap(wrap);
    for (auto _ : state) {
        edit.SelectAllText();
        edit.ReplaceSelectedText(text);
        edit.ProcessCommand(ecUndo);
        edit.ProcessCommand(ecRedo);
        benchmark::DoNotOptimize(edit.RowCount());
    }
    state.counters["lines"] = count;
}
BENCHMARK(PasteLines)
    ->ArgsProduct({{10000, 20000, 40000, 80000}, {0, 1}})
    ->ArgNames({"lines", "wrap"})
    ->Unit(benchmark::kMillisecond);

// Argument: 1 scrolls by moving pixels (the editor's way), 0 repaints the whole window after
// each scroll (what it did before). 1,000 one-row scrolls of a 1280x800 window per pass.
void ScrollRows(benchmark::State& state)
{
    const bool moved = state.range(0) != 0;
    TTxEdit edit;
    edit.resize(1280, 800);
    edit.Lines()->SetText(Lines(5000));
    edit.show();
    QApplication::processEvents();
    for (auto _ : state) {
        edit.SetTopRow(1);
        QApplication::processEvents();
        for (int i = 0; i < 1000; ++i) {
            edit.SetTopRow(edit.TopRow() + 1);
            if (!moved)
                edit.viewport()->update();
            QApplication::processEvents();
        }
    }
}
BENCHMARK(ScrollRows)->Arg(0)->Arg(1)->ArgNames({"moved"})->Unit(benchmark::kMillisecond);

// One timed replace-all over a fresh copy of text, with an empty undo list and the caret at the
// start; answers the number of replacements.
int ReplaceAllIn(benchmark::State& state, TTxEdit& edit, const std::string& text, const std::string& pattern,
                 const std::string& replacement)
{
    state.PauseTiming();
    edit.Lines()->SetText(text);
    edit.UndoList()->Clear();
    edit.SetCaretPosition(BufferCoord(1, 1));
    QApplication::processEvents();
    state.ResumeTiming();
    const int n = edit.SearchAndReplace(pattern, replacement, TTxSearchReplaceOptions{sroReplaceAll, sroEntireScope});
    QApplication::processEvents();
    return n;
}

// Arguments: megabytes, 1 for one line holding everything, 0 for lines of 100 bytes.
void ReplaceAllMatches(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    const bool oneLine = state.range(1) != 0;
    std::string text;
    text.reserve(bytes + bytes / 50);
    while (text.size() < bytes) {
        for (int i = 0; i < 24; ++i)
            text += "abc ";
        text += oneLine ? "def " : "def\r\n";
    }
    TTxEdit edit;
    TTxEditSearch search;
    edit.SetSearchEngine(&search);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceAllIn(state, edit, text, "def", "ghi"));
    state.counters["MB"] = static_cast<double>(state.range(0));
}
BENCHMARK(ReplaceAllMatches)
    ->ArgsProduct({{10, 50}, {0, 1}})
    ->ArgNames({"MB", "oneLine"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Argument: 1 when the replacement holds a line break. 1,000 matches spread over 200 MB of
// 80-byte lines; each pass replaces them all in a fresh copy of the text.
void ReplaceWithBreaks(benchmark::State& state)
{
    const bool breaks = state.range(0) != 0;
    const std::string line(78, 'x');
    const int lines = (200 << 20) / 80;
    const int every = lines / 1000;
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 80);
    for (int i = 0; i < lines; ++i) {
        text += i % every == every / 2 ? "xxxxneedlexxxx" + line.substr(14) : line;
        text += "\r\n";
    }
    TTxEdit edit;
    edit.resize(900, 640);
    edit.show();
    QApplication::processEvents();
    TTxEditSearch search;
    edit.SetSearchEngine(&search);
    for (auto _ : state)
        if (ReplaceAllIn(state, edit, text, "needle", breaks ? "pin\r\nthread" : "pinthread") != 1000)
            state.SkipWithError("expected 1,000 matches");
}
BENCHMARK(ReplaceWithBreaks)->Arg(0)->Arg(1)->ArgNames({"breaks"})->Unit(benchmark::kMillisecond)->Iterations(2);

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Arguments: the caret line's length in KB (the caret at its end), 1 for the C++ highlighter.
// Each pass lets the focused editor idle through 20 caret blinks; the time is the CPU time the
// process used, so an idle editor on a long line must cost what it costs on a short one.
void IdleCaret(benchmark::State& state)
{
    const std::size_t length = static_cast<std::size_t>(state.range(0)) << 10;
    const bool highlight = state.range(1) != 0;
    std::string line;
    line.reserve(length);
    while (line.size() < length)
        line += "int value = call(argument, 42); // words ";
    line.resize(length);
    TTxCppSyntax cpp;
    TTxEdit edit;
    edit.resize(900, 640);
    if (highlight)
        edit.SetHighlighter(&cpp);
    edit.Lines()->SetText(line + "\r\nsecond line\r\n");
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    QApplication::setCursorFlashTime(40); // a blink every 20 ms
    edit.SetCaretPosition(BufferCoord(static_cast<int>(length) + 1, 1));
    edit.EnsureCaretVisible();
    QApplication::processEvents();
    if (!edit.hasFocus())
        state.SkipWithError("the editor has no focus");
    auto idle = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    idle(200); // the first blinks paint the caret's cell once
    for (auto _ : state) {
        const double cpu = ProcessCpuSeconds();
        idle(400);
        state.SetIterationTime(ProcessCpuSeconds() - cpu);
    }
    state.counters["KB"] = static_cast<double>(state.range(0));
}
BENCHMARK(IdleCaret)
    ->ArgsProduct({{1, 5120}, {0, 1}})
    ->ArgNames({"KB", "cpp"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The processor seconds of a program run to its end. Its output goes to a scratch file: grep
// stops at the first match when it writes to /dev/null.
double ChildCpuSeconds(const std::vector<std::string>& argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        FILE* out = std::tmpfile();
        if (out == nullptr || dup2(fileno(out), STDOUT_FILENO) < 0)
            _exit(127);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

std::string Env(const char* name, const char* fallback = "")
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// Arguments: 0 the search engine over the loaded lines (as the editor hands them over), 1 grep -c
// (reading the file included); match case (0/1).
void SearchFile(benchmark::State& state)
{
    const std::string file = Env("BENCH_SEARCH_FILE");
    const std::string word = Env("BENCH_SEARCH_WORD", "uint32_t");
    if (file.empty()) {
        state.SkipWithError("BENCH_SEARCH_FILE names no file");
        return;
    }
    const bool grep = state.range(0) != 0;
    const bool matchCase = state.range(1) != 0;
    TTxEditStringList lines;
    if (!grep)
        lines.LoadFromFile(file);
    TTxEditSearch engine;
    engine.ApplyOptions(matchCase ? kSearchMatchCase : 0);
    engine.ChangePattern(word);
    long long matches = 0;
    for (auto _ : state) {
        if (grep) {
            state.SetIterationTime(ChildCpuSeconds(matchCase ? std::vector<std::string>{"grep", "-c", "--", word, file}
                                                             : std::vector<std::string>{"grep", "-ci", "--", word, file}));
            continue;
        }
        const double cpu = ProcessCpuSeconds();
        matches = 0;
        for (int i = 0, n = lines.Count(); i < n; ++i)
            matches += engine.FindAllIn(lines.View(i));
        state.SetIterationTime(ProcessCpuSeconds() - cpu);
    }
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(SearchFile)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"grep", "case"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Argument: 0 the comparison tab's work (both files read, split, numbered, compared), 1 diff -i -w,
// 2 diff -i -w --minimal (the same shortest script).
void DiffFiles(benchmark::State& state)
{
    std::istringstream names(Env("BENCH_DIFF_FILES"));
    std::string first, second;
    if (!(names >> first >> second)) {
        state.SkipWithError("BENCH_DIFF_FILES names no two files");
        return;
    }
    long long changed = 0;
    for (auto _ : state) {
        if (state.range(0) != 0) {
            std::vector<std::string> argv{"diff", "-i", "-w", first, second};
            if (state.range(0) == 2)
                argv.insert(argv.begin() + 3, "--minimal");
            state.SetIterationTime(ChildCpuSeconds(argv));
            continue;
        }
        const double cpu = ProcessCpuSeconds();
        TDiffText left, right;
        TDiffSequence a, b;
        LoadDiffSides(
            left, right, [&](TDiffText& t) { t.LoadFromFile(first); }, [&](TDiffText& t) { t.LoadFromFile(second); },
            a, b);
        TDiff diff;
        diff.Execute(a, b);
        state.SetIterationTime(ProcessCpuSeconds() - cpu);
        changed = 0;
        for (const TChangeRec& r : diff.ChangeList())
            changed += r.Kind == ckModify ? 2 * r.Range : r.Range;
    }
    state.counters["changed_lines"] = static_cast<double>(changed);
}
BENCHMARK(DiffFiles)->DenseRange(0, 2)->ArgName("peer")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
