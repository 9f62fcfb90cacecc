// txbench print NAME FILE OUT.pdf [--line-numbers] [--wrap]: prints FILE coloured by the
// highlighter NAME to a PDF file on A4 with the default margins of the settings.
#include "bench/txbench/Subcommand.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditPrint.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "platform/Printers.h"
#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// Checks the arguments, starts Qt without a display, then hands the loaded lines, the highlighter
// and the page settings to TTxEditPrint, which prints to a TQtPrinter made for OUT.pdf. An unknown
// highlighter gives exit code 2.
int RunPrint(const std::vector<std::string>& args);
const TxbenchCommand kPrint{"print", "NAME FILE OUT.pdf [--line-numbers] [--wrap]", RunPrint};

int RunPrint(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    bool lineNumbers = false, wrap = false;
    for (const std::string& a : args) {
        if (a == "--line-numbers")
            lineNumbers = true;
        else if (a == "--wrap")
            wrap = true;
        else if (a.rfind("--", 0) == 0)
            return UsageError(kPrint);
        else
            positional.push_back(a);
    }
    if (positional.size() != 3)
        return UsageError(kPrint);
    // Must come before the QApplication, which picks its platform plugin when constructed. The 0
    // keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps a reference to argc and uses argv for as long as it lives, hence the
    // static storage.
    static int argc = 1;
    static char name[] = "txbench";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    std::unique_ptr<TTxCustomHighlighter> h = CreateHighlighter(positional[0]);
    if (!h) {
        std::fprintf(stderr, "txbench print: no highlighter \"%s\"\n", positional[0].c_str());
        return 2;
    }
    TTxEditStringList lines;
    lines.LoadFromFile(positional[1]);

    TQtPrinter printer(positional[2]);
    TTxEditPrint print;
    // print gets plain pointers to printer and highlighter; both are declared before it and so
    // outlive it.
    print.SetPrinter(&printer);
    print.SetHighlighter(h.get());
    print.SetLines(lines);
    print.SetTitle(positional[1]);
    print.SetColors(true);
    print.SetWrap(wrap);
    print.SetLineNumbers(lineNumbers);
    // The settings' margins: 25 mm on every side.
    print.Margins().SetLeft(25);
    print.Margins().SetRight(25);
    print.Margins().SetTop(25);
    print.Margins().SetBottom(25);

    Stopwatch watch;
    // Counting the pages is inside the timed part, so the seconds cover it together with the
    // printing.
    const int pages = print.CountPages();
    print.PrintAllPages();
    std::printf("pages=%d seconds=%.6f\n", pages, watch.Seconds());
    return 0;
}

const bool registered = RegisterTxbenchCommand(kPrint);

} // namespace
