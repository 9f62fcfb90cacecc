// Ctrl+Shift+B across a whole file: the matching-bracket search from a "{" put before the text
// to a "}" put after it, so with balanced braces the search reads every line. Timed with the
// C/C++ highlighter (braces in strings and comments skipped) from cold ranges and again with
// the ranges known; the peer in the same run is a bare count of the braces in every line, the
// least any search must read.
// Prints one line: bytes= lines= cold_s= warm_s= count_s= found=
//   bracket_match FILE
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCpp.h"
#include <QApplication>
#include <chrono>
#include <cstdio>

namespace {

double Seconds(TCustomTxEdit& edit, TBufferCoord& found)
{
    const auto t0 = std::chrono::steady_clock::now();
    edit.MoveCaretTo(BufferCoord(1, 1));
    edit.ProcessCommand(ecMatchBracket);
    found = edit.CaretPosition();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bracket_match FILE\n");
        return 2;
    }
    TTxEdit edit;
    try {
        edit.Lines()->LoadFromFile(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bracket_match: %s\n", e.what());
        return 1;
    }
    edit.Lines()->Insert(0, "{");
    edit.Lines()->Add("}");
    std::size_t bytes = 0;
    for (int i = 0; i < edit.Lines()->Count(); ++i)
        bytes += edit.Lines()->View(i).size();
    TTxCppSyntax cpp;
    edit.SetHighlighter(&cpp);
    TBufferCoord found;
    const double cold = Seconds(edit, found);
    const double warm = Seconds(edit, found);
    const auto t0 = std::chrono::steady_clock::now();
    long braces = 0;
    for (int i = 0; i < edit.Lines()->Count(); ++i)
        for (char c : edit.Lines()->View(i))
            braces += c == '{' || c == '}';
    const double count = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("bytes=%zu lines=%d cold_s=%.3f warm_s=%.3f count_s=%.3f braces=%ld found=%d,%d\n", bytes,
                edit.Lines()->Count(), cold, warm, count, braces, found.CharPos, found.LineNo);
    return 0;
}
