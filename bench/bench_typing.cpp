// A typed character and the repaint of the window, in a 100-line and a 1,000,000-line file,
// and on a 100-byte and a 50 MB line: nothing on this path may grow with the file or the line.
//   bench_typing [benchmark options]
#include "app/vy_class.h"
#include "editor/TxEdit.h"
#include "editor/TxEditKeyConst.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCpp.h"
#include "highlighters/TxHighlighterURI.h"
#include <QKeyEvent>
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

// The application's editor control, with its bracket marks, under the C++ highlighter.
class TBenchAppEdit : public TKelvraTxEdit {
public:
    using TCustomTxEdit::PaintTo;
};

// A line of C of about the given length, brackets included.
std::string LongCLine(std::size_t length)
{
    const std::string piece = "x = f(a[i], \"s\") + 0x1F; /* c */ ";
    std::string text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    return text;
}

// One character typed at the end and one in the middle of a single line, each until the window
// is repainted. The caret moves between them outside the timing. Both lengths run as many keys
// as the timer needs; the first key on the long line (its pages leave the loaded block) is one
// of them.
void KeyOnOneLine(benchmark::State& state, std::size_t length)
{
    TTxCppSyntax highlighter;
    TBenchAppEdit edit;
    edit.resize(900, 640);
    edit.SetHighlighter(&highlighter);
    edit.Lines()->SetText(LongCLine(length));
    TImageCanvas canvas(edit.ClientWidth(), edit.ClientHeight());
    const TRect all{0, 0, edit.ClientWidth(), edit.ClientHeight()};
    edit.PaintTo(canvas, all); // the first paint measures the font
    auto typeAt = [&](int charPos) {
        state.PauseTiming();
        edit.SetCaretPosition(BufferCoord(charPos, 1));
        edit.EnsureCaretVisible();
        edit.PaintTo(canvas, all);
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
        QApplication::sendEvent(&edit, &press);
        edit.PaintTo(canvas, all);
    };
    for (auto _ : state) {
        const int len = static_cast<int>(edit.Lines()->View(0).size());
        typeAt(len + 1);
        typeAt(len / 2);
    }
    state.counters["bytes"] = static_cast<double>(length);
}

void ShortLineKey(benchmark::State& state) { KeyOnOneLine(state, 100); }
void LongLineKey(benchmark::State& state) { KeyOnOneLine(state, 50u << 20); }

BENCHMARK(ShortLineKey)->Unit(benchmark::kMillisecond);
BENCHMARK(LongLineKey)->Unit(benchmark::kMillisecond);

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
