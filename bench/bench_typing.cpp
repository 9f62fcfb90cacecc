// A typed character and the repaint of the window, in a 100-line and a 1,000,000-line file,
// and on a 100-byte and a 50 MB line: nothing on this path may grow with the file or the line;
// a full repaint in the default theme and in "Dark".
//   bench_typing [benchmark options]
//   bench_typing --window [--rounds=N] [--case=NAME]   keys through the main window (below), one line a case
//   bench_typing --giant[=BYTES]                       keys on a line of 1 GB through the main window
#include "app/documents/vy_tabs.h"
#include "app/vy_class.h"
#include "app/vy_syn.h"
#include "app/window/vy_main.h"
#include "bench/BenchSupport.h"
#include "shared/jxTBXPageControl.h"
#include "editor/TxEdit.h"
#include "editor/TxEditKeyConst.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCpp.h"
#include "highlighters/TxHighlighterPython.h"
#include "highlighters/TxHighlighterURI.h"
#include "platform/Themes.h"
#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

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
        const int len = static_cast<int>(edit.Lines()->LineLength(0));
        typeAt(len + 1);
        typeAt(len / 2);
    }
    state.counters["bytes"] = static_cast<double>(length);
}

void ShortLineKey(benchmark::State& state) { KeyOnOneLine(state, 100); }
void LongLineKey(benchmark::State& state) { KeyOnOneLine(state, 50u << 20); }

BENCHMARK(ShortLineKey)->Unit(benchmark::kMillisecond);
BENCHMARK(LongLineKey)->Unit(benchmark::kMillisecond);

// A full repaint of a window of Python in the default theme and in "Dark", where nearly every
// coloured token has its default colour moved to read on the dark ground.
void RepaintInTheme(benchmark::State& state)
{
    const char* const theme = state.range(0) ? "Dark" : "Default";
    ApplyTheme(theme);
    TTxPythonSyntax highlighter;
    TBenchAppEdit edit;
    edit.resize(900, 640);
    edit.SetHighlighter(&highlighter);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "    if self.value_" + std::to_string(i) + " is not None and x < 0x1F: s = 'Text' + str(" +
                std::to_string(i) + ", 1.5, True)  # comment\n";
    edit.Lines()->SetText(text);
    TImageCanvas canvas(edit.ClientWidth(), edit.ClientHeight());
    const TRect all{0, 0, edit.ClientWidth(), edit.ClientHeight()};
    edit.PaintTo(canvas, all); // the first paint measures the font and scans the ranges
    for (auto _ : state)
        edit.PaintTo(canvas, all);
    state.SetLabel(theme);
    ApplyTheme("Default");
}

BENCHMARK(RepaintInTheme)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- keys through the main window ----------------------------------------------------------
// The program as it runs: a file opened in a tab of the main window (its editor with the status
// bar, the panels and the action states), its load and scan through; each key is sent to the
// tab's editor and the events it posts (the repaint among them) are processed. A key costs the
// process's CPU time from its press until the window is idle again. Seven kinds of 50 MB line
// (short C tokens; a C string; nothing but one string; one run of a letter in a .txt file; C
// headers joined by blanks; the same inside one block comment; the headers with their tabs made
// blanks) each against a 100-byte line of the same kind, with word wrap off and on; the figure
// is the largest ratio.

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct TLineKind {
    const char* name;
    const char* extension;
    std::string (*make)(std::size_t length);
};

std::string StringLine(std::size_t length)
{
    const std::string head = "char* s = \"", tail = "\";";
    const char* const b64 = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0NTY3ODkrLw==";
    std::string text = head;
    text.reserve(length + 64);
    while (text.size() + tail.size() < length)
        text += b64[text.size() % 86];
    return text + tail;
}

std::string LetterRun(std::size_t length) { return std::string(length, 'a'); }

// Nothing but one string: every key near its start is inside it.
std::string OneString(std::size_t length) { return '"' + std::string(length - 2, 'a') + '"'; }

// The C headers under /usr/include, in name order, each with its line breaks made blanks and
// joined by a blank, repeated up to length: real code whose first "//" makes the rest one comment.
std::string JoinedHeaders(std::size_t length)
{
    static std::string joined;
    if (joined.empty()) {
        std::vector<std::string> names;
        if (FILE* p = popen("find /usr/include -name '*.h' -type f | LC_ALL=C sort", "r")) {
            char name[4096];
            while (std::fgets(name, sizeof name, p)) {
                names.emplace_back(name);
                names.back().pop_back();
            }
            pclose(p);
        }
        for (const std::string& name : names) {
            std::ifstream in(name, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (char& c : text)
                if (c == '\r' || c == '\n' || c == 0)
                    c = ' ';
            joined += text;
            joined += ' ';
            if (joined.size() >= (50u << 20))
                break;
        }
        if (joined.empty())
            joined = LongCLine(1 << 20);
    }
    std::string text;
    text.reserve(length);
    while (text.size() < length)
        text.append(joined, 0, std::min(joined.size(), length - text.size()));
    return text;
}

// The same opened by "/*" with no "*/" left: all of it one block comment.
std::string JoinedHeadersInComment(std::size_t length)
{
    std::string text = "/* " + JoinedHeaders(length - 3);
    for (std::size_t at = 0; (at = text.find("*/", at)) != std::string::npos;)
        text[at + 1] = ' ';
    return text;
}

// The joined headers with their tabs made blanks: the highlighter's share without the columns
// of a line of tabs.
std::string JoinedHeadersWithoutTabs(std::size_t length)
{
    std::string text = JoinedHeaders(length);
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

const TLineKind kLineKinds[] = {
    {"c_tokens", ".c", LongCLine},
    {"c_string", ".c", StringLine},
    {"c_one_string", ".c", OneString},
    {"txt_letters", ".txt", LetterRun},
    {"c_headers", ".c", JoinedHeaders},
    {"c_headers_comment", ".c", JoinedHeadersInComment},
    {"c_headers_blanks", ".c", JoinedHeadersWithoutTabs},
};

void Idle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
    }
}

void SendKey(TCustomTxEdit* editor, int key, const QString& text = QString(),
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(editor, &release);
    Idle();
}

struct TKeyTimes {
    std::vector<double> end, letter, backspace, right;
    // Home, Right, Right, a letter, Backspace and End together: an edit near the start, then the end.
    std::vector<double> startEditEnd;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Rounds of Right (from ten characters before the line's end), End, a letter and Backspace, then
// the keys of an edit near the line's start and the way back to its end.
TKeyTimes TimeKeys(TCustomTxEdit* editor, int rounds)
{
    TKeyTimes times;
    auto timed = [&](std::vector<double>& into, int key, const QString& text = QString()) {
        const double t = CpuMs();
        SendKey(editor, key, text);
        into.push_back(CpuMs() - t);
    };
    for (int r = 0; r < rounds; ++r) {
        const int len = static_cast<int>(editor->Lines()->View(0).size());
        editor->SetCaretPosition(BufferCoord(std::max(1, len - 10), 1));
        editor->EnsureCaretVisible();
        Idle();
        timed(times.right, Qt::Key_Right);
        timed(times.end, Qt::Key_End);
        timed(times.letter, Qt::Key_X, QStringLiteral("x"));
        timed(times.backspace, Qt::Key_Backspace);
        const double t = CpuMs();
        for (const int key : {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right})
            SendKey(editor, key);
        SendKey(editor, Qt::Key_Y, QStringLiteral("y"));
        SendKey(editor, Qt::Key_Backspace);
        SendKey(editor, Qt::Key_End);
        times.startEditEnd.push_back(CpuMs() - t);
    }
    return times;
}

TEditorTabSheet* OpenAndSettle(TwTessivoMain& window, const std::string& name)
{
    window.OpenFile(name);
    TEditorTabSheet* sheet = window.ActiveEditorSheet();
    while (sheet && sheet->Loading())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    Idle();
    // The idle scan runs on a zero timer; a single-line file needs none, but wait for it anyway.
    for (int i = 0; i < 2000 && sheet && sheet->Editor()->RangesKnownTo() < sheet->Editor()->LineCount() - 1; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    Idle();
    return sheet;
}

int RunWindowCases(int rounds, const std::string& only)
{
    TBenchMainWindow bench("bench_typing");
    TwTessivoMain* window = bench.Window();
    if (!window)
        return 1;
    Idle();
    const std::string& dir = bench.Dir();
    auto* wrapAction = window->findChild<QAction*>("acViewWordwrap");
    double worst = 0;
    std::string worstCase;
    for (const TLineKind& kind : kLineKinds) {
        if (!only.empty() && only != kind.name)
            continue;
        TEditorTabSheet* sheets[2] = {};
        const std::size_t lengths[2] = {100, 50u << 20};
        for (int i = 0; i < 2; ++i) {
            const std::string name = std::string(dir) + "/" + kind.name + (i ? "_long" : "_short") + kind.extension;
            std::ofstream(name, std::ios::binary) << kind.make(lengths[i]);
            QElapsedTimer open;
            open.start();
            sheets[i] = OpenAndSettle(*window, name);
            if (!sheets[i]) {
                std::fprintf(stderr, "%s: no editor tab\n", name.c_str());
                return 1;
            }
            std::printf("open=%s bytes=%zu seconds=%.3f highlighter=%s\n", kind.name, lengths[i], open.elapsed() / 1000.0,
                        sheets[i]->Editor()->Highlighter() ? sheets[i]->Editor()->Highlighter()->LanguageTitle().c_str()
                                                           : "-");
            std::fflush(stdout);
        }
        for (bool wrap : {false, true}) {
            TKeyTimes times[2];
            double wrapOn[2] = {};
            for (int i = 0; i < 2; ++i) {
                window->pcEditor->SetActivePage(sheets[i]);
                Idle();
                TCustomTxEdit* editor = sheets[i]->Editor();
                if (editor->WordWrap() != wrap) {
                    const double t = CpuMs();
                    if (wrapAction)
                        wrapAction->trigger();
                    else
                        editor->SetWordWrap(wrap);
                    Idle();
                    wrapOn[i] = CpuMs() - t;
                }
                times[i] = TimeKeys(editor, rounds);
            }
            struct {
                const char* key;
                std::vector<double> TKeyTimes::*field;
            } const keys[] = {{"end", &TKeyTimes::end},
                              {"letter", &TKeyTimes::letter},
                              {"backspace", &TKeyTimes::backspace},
                              {"right", &TKeyTimes::right},
                              {"start_edit_end", &TKeyTimes::startEditEnd}};
            for (const auto& k : keys) {
                const double s = Median(times[0].*k.field), l = Median(times[1].*k.field);
                const double ratio = l / std::max(s, 0.05);
                std::printf("case=%s wrap=%d key=%s short_ms=%.2f long_ms=%.2f ratio=%.2f\n", kind.name, wrap ? 1 : 0,
                            k.key, s, l, ratio);
                if (ratio > worst) {
                    worst = ratio;
                    worstCase = std::string(kind.name) + (wrap ? "/wrap/" : "/") + k.key;
                }
            }
            if (wrap)
                std::printf("case=%s wrap_on_short_ms=%.1f wrap_on_long_ms=%.1f\n", kind.name, wrapOn[0], wrapOn[1]);
            std::fflush(stdout);
        }
        for (TEditorTabSheet* sheet : sheets) {
            sheet->Editor()->SetModified(false);
            sheet->SetModified(false);
            window->pcEditor->SetActivePage(sheet);
            window->CloseActive();
            Idle();
        }
    }
    std::printf("max_ratio=%.2f worst=%s\n", worst, worstCase.c_str());
    return 0;
}

// A line of 2^30 bytes (or --giant=BYTES) of one letter against a 100-byte one: the moves to the
// text's end and start, a click, End, a letter and Backspace, each from its press until the window
// is idle, as CPU and wall time, from the second round on (first_long_cpu_ms: the first round's,
// in which each key meets the line's states for the first time). A key there should cost what it
// costs on the short line.
int RunGiantLine(std::size_t length)
{
    TBenchMainWindow bench("bench_typing");
    TwTessivoMain* window = bench.Window();
    if (!window)
        return 1;
    Idle();
    const std::string& dir = bench.Dir();
    struct TStep {
        const char* name;
        std::function<void(TCustomTxEdit*)> run;
    };
    auto click = [](TCustomTxEdit* e) {
        const QPointF at(e->viewport()->width() / 2, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, e->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, e->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(e->viewport(), &release);
        Idle();
    };
    const TStep steps[] = {
        {"ctrl_end", [](TCustomTxEdit* e) { SendKey(e, Qt::Key_End, QString(), Qt::ControlModifier); }},
        {"click", click},
        {"letter", [](TCustomTxEdit* e) { SendKey(e, Qt::Key_X, QStringLiteral("x")); }},
        {"backspace", [](TCustomTxEdit* e) { SendKey(e, Qt::Key_Backspace); }},
        {"ctrl_home", [](TCustomTxEdit* e) { SendKey(e, Qt::Key_Home, QString(), Qt::ControlModifier); }},
        {"end", [](TCustomTxEdit* e) { SendKey(e, Qt::Key_End); }},
        {"home", [](TCustomTxEdit* e) { SendKey(e, Qt::Key_Home); }},
    };
    const std::size_t lengths[2] = {100, length};
    double cpu[2][std::size(steps)] = {}, wall[2][std::size(steps)] = {}, firstCpu[2][std::size(steps)] = {};
    for (int i = 0; i < 2; ++i) {
        const std::string name = std::string(dir) + (i ? "/giant.txt" : "/short.txt");
        {
            std::ofstream out(name, std::ios::binary);
            const std::string chunk(1 << 20, 'a');
            for (std::size_t left = lengths[i]; left > 0;) {
                const std::size_t n = std::min(left, chunk.size());
                out.write(chunk.data(), static_cast<std::streamsize>(n));
                left -= n;
            }
        }
        QElapsedTimer open;
        open.start();
        TEditorTabSheet* sheet = OpenAndSettle(*window, name);
        if (!sheet) {
            std::fprintf(stderr, "%s: no editor tab\n", name.c_str());
            return 1;
        }
        std::printf("open bytes=%zu seconds=%.3f\n", lengths[i], open.elapsed() / 1000.0);
        std::fflush(stdout);
        TCustomTxEdit* editor = sheet->Editor();
        for (int round = 0; round < 2; ++round) // the first round reaches the far end once
            for (std::size_t s = 0; s < std::size(steps); ++s) {
                QElapsedTimer t;
                t.start();
                const double c = CpuMs();
                steps[s].run(editor);
                cpu[i][s] = CpuMs() - c;
                wall[i][s] = static_cast<double>(t.nsecsElapsed()) / 1e6;
                if (round == 0)
                    firstCpu[i][s] = cpu[i][s];
            }
        editor->SetModified(false);
        sheet->SetModified(false);
        window->CloseActive();
        Idle();
        std::remove(name.c_str());
    }
    double worst = 0;
    for (std::size_t s = 0; s < std::size(steps); ++s) {
        const double ratio = cpu[1][s] / std::max(cpu[0][s], 0.05);
        worst = std::max(worst, ratio);
        std::printf("key=%s short_cpu_ms=%.2f long_cpu_ms=%.2f long_wall_ms=%.2f ratio=%.2f first_long_cpu_ms=%.2f\n",
                    steps[s].name, cpu[0][s], cpu[1][s], wall[1][s], ratio, firstCpu[1][s]);
    }
    std::printf("bytes=%zu max_ratio=%.2f\n", length, worst);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0) {
        int rounds = 7;
        std::string only;
        for (int i = 2; i < argc; ++i) {
            if (std::strncmp(argv[i], "--rounds=", 9) == 0)
                rounds = std::max(1, std::atoi(argv[i] + 9));
            else if (std::strncmp(argv[i], "--case=", 7) == 0)
                only = argv[i] + 7;
        }
        return RunWindowCases(rounds, only);
    }
    if (argc > 1 && std::strncmp(argv[1], "--giant", 7) == 0)
        return RunGiantLine(argv[1][7] == '=' ? std::strtoull(argv[1] + 8, nullptr, 10) : std::size_t{1} << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
