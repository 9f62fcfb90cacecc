// Opening a big C header in the application's editor control with the C++ highlighter, until its
// first window is painted, against loading the same file into a bare line list (what txbench
// load does) in the same run: the highlighter's share of an open.
//   bench_open [--file=PATH] [benchmark options]   PATH defaults to /tmp/bench-open.h, made on
//                                                  first use from the headers under /usr/include
#include "app/vy_class.h"
#include "bench/BenchSupport.h"
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCpp.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string gFile = "/tmp/bench-open.h";

void MakeFileOnce() { WriteHeaderFile(gFile, 200u << 20); }

class TBenchAppEdit : public TKelvraTxEdit {
public:
    using TCustomTxEdit::PaintTo;
};

void LineList(benchmark::State& state)
{
    for (auto _ : state) {
        TTxEditStringList lines;
        lines.LoadFromFile(gFile);
        benchmark::DoNotOptimize(lines.Count());
    }
}

void EditorOpen(benchmark::State& state)
{
    TTxCppSyntax highlighter;
    for (auto _ : state) {
        TBenchAppEdit edit;
        edit.resize(900, 640);
        edit.Gutter()->SetShowLineNumbers(true);
        edit.show();
        edit.SetHighlighter(&highlighter);
        edit.Lines()->LoadFromFile(gFile);
        TImageCanvas canvas(edit.ClientWidth(), edit.ClientHeight());
        edit.PaintTo(canvas, TRect{0, 0, edit.ClientWidth(), edit.ClientHeight()});
        state.PauseTiming();
        state.counters["known_lines"] = edit.RangesKnownTo();
        state.counters["lines"] = edit.LineCount();
        edit.SetHighlighter(nullptr);
        state.ResumeTiming();
    }
}

BENCHMARK(LineList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EditorOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--file=", 7) == 0)
            gFile = argv[i] + 7;
        else
            rest.push_back(argv[i]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int n = static_cast<int>(rest.size());
    QApplication app(n, rest.data());
    MakeFileOnce();
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
