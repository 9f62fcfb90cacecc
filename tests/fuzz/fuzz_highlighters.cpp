// libFuzzer target: every highlighter on arbitrary lines must keep the scanning invariants; the
// sanitizers catch reads outside a line.
#include "editor/TxEditHighlighter.h"
#include "highlighters/TxHighlighterCheck.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "platform/CodePage.h"
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<std::unique_ptr<TTxCustomHighlighter>> all = [] {
        std::vector<std::unique_ptr<TTxCustomHighlighter>> v;
        for (const TTxHighlighterClass& c : AllHighlighterClasses())
            v.emplace_back(c.create(nullptr));
        return v;
    }();
    if (size < 1 || all.empty())
        return 0;
    // First byte: which highlighter, and whether a double-byte lead set is active.
    TTxCustomHighlighter& h = *all[data[0] % all.size()];
    if (data[0] & 0x80) {
        std::bitset<256> lead;
        for (int b = 0x81; b <= 0x9F; ++b)
            lead.set(static_cast<std::size_t>(b));
        SetFakeLeadBytesForTest(lead);
    } else {
        ClearFakeLeadBytesForTest();
    }
    // Lines split at LF only, so CR stays inside lines as the scanners must expect too.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    h.ClearRange();
    std::uintptr_t range = h.RangeState();
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::uintptr_t next = 0;
        std::string fault = CheckHighlightedLine(h, range, line, next);
        if (!fault.empty()) {
            std::fprintf(stderr, "%s: %s\n", h.LanguageTitle().c_str(), fault.c_str());
            std::abort();
        }
        range = next;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return 0;
}
