// Every highlighter against its golden token files: each file in tests/data/highlighters/<Name>/
// beside a ".tokens" twin that txbench highlight NAME FILE --tokens wrote
// (scripts/highlighter-tokens writes them all again). The files are also scanned with either
// line ending and line by line from their stored ranges, in shuffled order.
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCheck.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string NameOf(const TTxHighlighterClass& c)
{
    const std::string n = c.className;  // "TTxPasSyntax" -> "Pas"
    return n.substr(3, n.size() - 3 - 6);
}

std::string TokensOf(TTxCustomHighlighter& h, const TTxEditStringList& lines)
{
    std::string out;
    h.ClearRange();
    TTxTokenWalk walk(h);
    for (int i = 0; i < lines.Count(); ++i)
        out += TokenLineAsJson(walk, lines.View(i), i);
    return out;
}

// The lines joined by brk; a break at the file's end is already an empty last line.
std::string WithBreaks(const std::vector<std::string>& lines, const char* brk)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += brk;
        text += lines[i];
    }
    return text;
}

std::vector<fs::path> SourcesIn(const fs::path& dir)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() != ".tokens")
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(GoldenTokens, EveryHighlighterMatchesItsFiles)
{
    const fs::path root = fs::path(TX_TEST_DATA) / "highlighters";
    for (const TTxHighlighterClass& c : AllHighlighterClasses()) {
        const std::string name = NameOf(c);
        SCOPED_TRACE(name);
        const fs::path dir = root / name;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        const std::vector<fs::path> sources = SourcesIn(dir);
        std::unique_ptr<TTxCustomHighlighter> h(c.create(nullptr));
        bool sampleSeen = h->SampleSourceText().empty();
        EXPECT_FALSE(sources.empty()) << "no file of the language in " << dir;
        for (const fs::path& src : sources) {
            SCOPED_TRACE(src.filename().string());
            const std::string bytes = ReadFileBytes(src.string());
            if (src.stem() == "sample") {
                EXPECT_EQ(bytes, h->SampleSourceText()) << "the sample text changed: write " << src << " anew";
                sampleSeen = true;
            }
            TTxEditStringList lines;
            lines.LoadFromFile(src.string());
            const std::string tokens = TokensOf(*h, lines);
            EXPECT_EQ(tokens, ReadFileBytes(src.string() + ".tokens"))
                << "run scripts/highlighter-tokens and look at the diff";

            std::vector<std::string> texts;
            for (int i = 0; i < lines.Count(); ++i)
                texts.push_back(lines.Get(i));
            for (const char* brk : {"\r\n", "\n"}) {
                TTxEditStringList again;
                std::istringstream in(WithBreaks(texts, brk));
                again.LoadFromStream(in);
                EXPECT_EQ(TokensOf(*h, again), tokens) << "with line breaks " << (brk[0] == '\r' ? "CR LF" : "LF");
            }
            EXPECT_EQ(CheckRandomOrder(*h, texts, 7, [&] { h->ClearRange(); return h->RangeState(); }()), "");
        }
        EXPECT_TRUE(sampleSeen) << "no sample file in " << dir;
    }
}

}  // namespace
