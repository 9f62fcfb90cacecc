// txbench export html|rtf NAME FILE OUT: writes FILE coloured by a highlighter as an XHTML page or
// an RTF document.
#include "bench/txbench/Subcommand.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxExportHTML.h"
#include "editor/TxExportRTF.h"
#include "highlighters/TxHighlighterRegistry.h"
#include <cstdio>
#include <memory>

namespace {

int RunExport(const std::vector<std::string>& args);
const TxbenchCommand kExport{"export", "html|rtf NAME FILE OUT", RunExport};

int RunExport(const std::vector<std::string>& args)
{
    if (args.size() != 4 || (args[0] != "html" && args[0] != "rtf"))
        return UsageError(kExport);
    std::unique_ptr<TTxCustomHighlighter> h = CreateHighlighter(args[1]);
    if (!h) {
        std::fprintf(stderr, "txbench export: no highlighter \"%s\"\n", args[1].c_str());
        return 2;
    }
    std::unique_ptr<TTxCustomExporter> exporter;
    if (args[0] == "html")
        exporter = std::make_unique<TTxExporterHTML>();
    else
        exporter = std::make_unique<TTxExporterRTF>();

    Stopwatch total;
    TTxEditStringList lines;
    lines.LoadFromFile(args[2]);
    const double loadSeconds = total.Seconds();
    // A file is a plain document, as the program's export to a file writes it.
    exporter->SetUseTextOutput(true);
    exporter->SetHighlighter(h.get());
    exporter->SetTitle(args[2]);
    // Export and writing of the file in one, as the program does it: export_s includes the write.
    Stopwatch exportWatch;
    const long long outBytes = exporter->ExportAllLinesToFile(&lines, args[3]);
    const double exportSeconds = exportWatch.Seconds();
    std::printf("lines=%d out_bytes=%lld load_s=%.6f export_s=%.6f seconds=%.6f\n", lines.Count(), outBytes, loadSeconds,
                exportSeconds, total.Seconds());
    return 0;
}

const bool registered = RegisterTxbenchCommand(kExport);

}  // namespace
