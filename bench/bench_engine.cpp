// Editor engine costs that must not grow faster than the work: pasting many lines with word
// wrap on against off (and their redo), one-row scrolls of a full window against full repaints,
// and replacing every match of one long line against the same matches over many short lines.
//   QT_QPA_PLATFORM=offscreen bench_engine [benchmark options]
#include "editor/TxEdit.h"
#include "editor/TxEditKeyConst.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <string>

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
    for (auto _ : state) {
        state.PauseTiming();
        edit.Lines()->SetText(text);
        edit.UndoList()->Clear();
        state.ResumeTiming();
        const int n = edit.SearchAndReplace("def", "ghi", TTxSearchReplaceOptions{sroReplaceAll, sroEntireScope});
        benchmark::DoNotOptimize(n);
    }
    state.counters["MB"] = static_cast<double>(state.range(0));
}
BENCHMARK(ReplaceAllMatches)
    ->ArgsProduct({{10, 50}, {0, 1}})
    ->ArgNames({"MB", "oneLine"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
