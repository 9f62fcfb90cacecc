// txbench highlight NAME FILE [--check] [--tokens]: scans every line with one highlighter,
// carrying the range from line to line.
#include "bench/txbench/Subcommand.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCheck.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "platform/CodePage.h"
#include <QString>
#include <cstdio>

namespace {

int RunHighlight(const std::vector<std::string>& args);
const TxbenchCommand kHighlight{"highlight", "NAME FILE [--check] [--tokens]", RunHighlight};

void AppendJsonString(std::string& out, const std::string& bytes)
{
    const QByteArray utf8 = AnsiToQString(bytes).toUtf8();
    out += '"';
    for (char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

int PrintTokens(TTxCustomHighlighter& h, const TTxEditStringList& lines)
{
    h.ClearRange();
    std::string out;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines.Get(i);
        h.BeginLine(line, i);
        out.assign(1, '[');
        bool first = true;
        for (; !h.AtLineEnd(); h.ScanNextToken()) {
            const std::string text = h.CurrentTokenText();
            if (text.empty())
                continue;
            if (!first)
                out += ",";
            first = false;
            out += "[";
            if (const TTxHighlighterAttributes* a = h.CurrentTokenAttribute())
                AppendJsonString(out, a->Name());
            else
                out += "null";
            out += ",";
            AppendJsonString(out, text);
            out += "]";
        }
        out += "]\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}

int RunHighlight(const std::vector<std::string>& args)
{
    std::string name, file;
    bool check = false, tokens = false;
    for (const std::string& a : args) {
        if (a == "--check")
            check = true;
        else if (a == "--tokens")
            tokens = true;
        else if (a.rfind("--", 0) == 0)
            return UsageError(kHighlight);
        else if (name.empty())
            name = a;
        else if (file.empty())
            file = a;
        else
            return UsageError(kHighlight);
    }
    if (file.empty())
        return UsageError(kHighlight);
    std::unique_ptr<TTxCustomHighlighter> h = CreateHighlighter(name);
    if (!h) {
        std::fprintf(stderr, "txbench highlight: no highlighter \"%s\"\n", name.c_str());
        return 2;
    }
    TTxEditStringList lines;
    lines.LoadFromFile(file);
    if (tokens)
        return PrintTokens(*h, lines);

    long long tokenCount = 0, bytes = 0;
    std::uintptr_t range = 0;
    h->ClearRange();
    range = h->RangeState();
    Stopwatch watch;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines.Get(i);
        bytes += static_cast<long long>(line.size());
        if (check) {
            std::uintptr_t next = 0;
            const std::string fault = CheckHighlightedLine(*h, range, line, next);
            if (!fault.empty()) {
                std::fprintf(stderr, "txbench highlight: line %d: %s\n", i + 1, fault.c_str());
                return 1;
            }
        }
        h->RestoreRange(range);
        h->BeginLine(line, i);
        for (; !h->AtLineEnd(); h->ScanNextToken())
            ++tokenCount;
        range = h->RangeState();
    }
    std::printf("tokens=%lld bytes=%lld seconds=%.6f\n", tokenCount, bytes, watch.Seconds());
    return 0;
}

const bool registered = RegisterTxbenchCommand(kHighlight);

}  // namespace
