// A typed character and the repaint of the window, in a 100-line and a 1,000,000-line file:
// nothing on this path may grow with the file.
//   bench_typing [benchmark options]
#include "editor/TxEdit.h"
#include "editor/TxEditKeyConst.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterURI.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

class TBenchEdit : public TTxEdit {
public:
    using TCustomTxEdit::PaintTo;
};

std::string MakeText(int lines)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 60);
    for (int i = 0; i < lines; ++i)
        text += "line " + std::to_string(i) + " of some text, see http://example.org/page" + std::to_string(i % 97) +
                "\r\n";
    return text;
}

void TypeAndRepaint(benchmark::State& state)
{
    const int lineCount = static_cast<int>(state.range(0));
    TTxURISyntax highlighter;
    TBenchEdit edit;
    edit.resize(900, 640);
    edit.Gutter()->SetShowLineNumbers(true);
    edit.SetHighlighter(&highlighter);
    edit.Lines()->SetText(MakeText(lineCount));
    const int line = lineCount / 2;
    edit.SetCaretPosition(BufferCoord(6, line));
    edit.EnsureCaretVisible();
    TImageCanvas canvas(edit.ClientWidth(), edit.ClientHeight());
    const TRect all{0, 0, edit.ClientWidth(), edit.ClientHeight()};
    edit.PaintTo(canvas, all); // the first paint measures the font
    for (auto _ : state) {
        edit.ProcessCommand(ecChar, 'x');
        edit.PaintTo(canvas, all);
        if (edit.LineText(line).size() > 400) { // keep the line short, outside the timing
            state.PauseTiming();
            edit.Lines()->Put(line - 1, "line " + std::to_string(line));
            edit.SetCaretPosition(BufferCoord(6, line));
            edit.UndoList()->Clear();
            state.ResumeTiming();
        }
    }
    state.counters["lines"] = lineCount;
}

BENCHMARK(TypeAndRepaint)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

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
