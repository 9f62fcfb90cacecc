// Opening a big C header in the application's editor control with the C++ highlighter, until its
// first window is painted, against loading the same file into a bare line list (what txbench
// load does) in the same run: the highlighter's share of an open.
//   bench_open [--file=PATH] [benchmark options]   PATH defaults to /tmp/bench-open.h, made on
//                                                  first use from the headers under /usr/include
#include "app/vy_class.h"
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCpp.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string gFile = "/tmp/bench-open.h";

// The headers under /usr/include, concatenated again and again up to 200 MB.
void MakeFileOnce()
{
    if (std::ifstream(gFile).good())
        return;
    std::fprintf(stderr, "writing %s ...\n", gFile.c_str());
    std::ofstream out(gFile, std::ios::binary);
    const std::uintmax_t want = 200u << 20;
    std::uintmax_t written = 0;
    std::string bytes;
    while (written < want) {
        const std::uintmax_t before = written;
        for (const auto& e : std::filesystem::recursive_directory_iterator(
                 "/usr/include", std::filesystem::directory_options::skip_permission_denied)) {
            if (!e.is_regular_file() || e.path().extension() != ".h")
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
            const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(bytes.size(), want - written));
            out.write(bytes.data(), static_cast<std::streamsize>(n));
            written += n;
            if (written >= want)
                break;
        }
        if (written == before)
            break;  // no headers at all
    }
}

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
