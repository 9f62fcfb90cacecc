// An editor's lazily scanned ranges against a fresh scan of every line, with real highlighters
// and texts far larger than what the editor scans at once.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCpp.h"
#include "highlighters/TxHighlighterPas.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TLanguage {
    const char* name;
    std::function<std::unique_ptr<TTxCustomHighlighter>()> make;
    // Lines with constructs that run over lines; repeated to make the text.
    std::vector<std::string> block;
    // An opener whose construct runs on until the block's next closer, and that closer.
    std::string opener;
    std::string closer;
};

const TLanguage& Cpp()
{
    static const TLanguage l{"C++",
                             [] { return std::make_unique<TTxCppSyntax>(); },
                             {"int a = 1; /* a comment", "   that goes on \"not a string\"",
                              "*/ const char* s = \"text\";", "#define X \\", "  continued", "// a line",
                              "x = '\\''; /* short */ y = 2;"},
                             "/* opened here",
                             "closed */"};
    return l;
}

const TLanguage& Pascal()
{
    static const TLanguage l{"Pascal",
                             [] { return std::make_unique<TTxPasSyntax>(); },
                             {"begin { a comment", "  that goes on 'not a string' }", "  (* another",
                              "  kind *) x := 'it''s';", "  y := 2; // a line", "end;"},
                             "{ opened here",
                             "closed }"};
    return l;
}

std::vector<std::string> EditorLines(TCustomTxEdit& edit)
{
    std::vector<std::string> lines;
    for (int i = 0; i < edit.LineCount(); ++i)
        lines.push_back(edit.Lines()->Get(i));
    return lines;
}

// Every line's end range as a scan of the whole text from its first line gives it.
std::vector<std::uintptr_t> FullScan(const TLanguage& language, const std::vector<std::string>& lines)
{
    std::unique_ptr<TTxCustomHighlighter> h = language.make();
    h->ClearRange();
    std::vector<std::uintptr_t> ranges;
    for (const HlScan& s : TokenizeLines(*h, lines, h->RangeState()))
        ranges.push_back(s.range);
    return ranges;
}

class EditorRanges : public ::testing::TestWithParam<const TLanguage*> {};

// Edits at the start, in the middle and at the end, each checked three ways: the lines the
// editor says it knows right after the edit, a token looked up far down before anything else
// scans, and every line once the idle steps or one reader of the last line have scanned the rest.
TEST_P(EditorRanges, LazyScansGiveWhatAFullScanGives)
{
    const TLanguage& language = *GetParam();
    std::string text;
    while (text.size() < 4 * static_cast<std::size_t>(TCustomTxEdit::kRangeScanNowBytes))
        for (const std::string& line : language.block)
            text += line + "\r\n";
    text += "end";
    // With word wrap a shown row is a piece of a line, and the lines shown are fewer than the rows.
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "word wrap" : "no word wrap");
        TTxEdit edit;
        ShowWithTestFont(edit, wrap ? 200 : 400);  // narrow: most lines take two rows or more
        edit.SetWordWrap(wrap);
        std::unique_ptr<TTxCustomHighlighter> h = language.make();
        edit.SetHighlighter(h.get());
        edit.Lines()->SetText(text);
        if (wrap) {
            ASSERT_GT(edit.RowCount(), edit.LineCount());
        }

        struct Edit {
            const char* name;
            std::function<void(TTxEditStringList&)> apply;
        };
        const int count = edit.LineCount();
        const int middle = count / 2;
        const std::vector<Edit> edits = {
            {"nothing", [](TTxEditStringList&) {}},
            {"opener on the first line", [&](TTxEditStringList& l) { l.Put(0, language.opener); }},
            {"opener in the middle", [&](TTxEditStringList& l) { l.Put(middle, language.opener); }},
            {"lines with an opener inserted at the start",
             [&](TTxEditStringList& l) { l.InsertTexts(1, {"a", language.opener, "b"}); }},
            {"closer put back at the start", [&](TTxEditStringList& l) { l.Put(2, language.closer); }},
            {"first lines removed", [](TTxEditStringList& l) { l.RemoveLines(0, 3); }},
            {"opener on the last line but one", [&](TTxEditStringList& l) { l.Put(l.Count() - 2, language.opener); }},
            {"lines inserted at the end",
             [&](TTxEditStringList& l) { l.InsertTexts(l.Count(), {language.closer, "z"}); }},
            {"middle lines removed", [&](TTxEditStringList& l) { l.RemoveLines(middle - 5, 10); }},
            {"far-apart edits", [&](TTxEditStringList& l) {
                 l.BeginUpdate();
                 for (int i = 0; i < l.Count(); i += 97)
                     l.Put(i, i % 2 ? language.opener : language.closer);
                 l.EndUpdate();
             }},
        };
        for (std::size_t k = 0; k < edits.size(); ++k) {
            const Edit& e = edits[k];
            e.apply(*edit.Lines());
            const std::vector<std::string> lines = EditorLines(edit);
            const std::vector<std::uintptr_t> full = FullScan(language, lines);
            const int n = static_cast<int>(lines.size());

            const int known = edit.RangesKnownTo();
            for (int i = 0; i < known; ++i)
                ASSERT_EQ(static_cast<std::uintptr_t>(edit.Lines()->LineRange(i)), full[i]) << e.name << ", line " << i;

            const int far = n - 3;  // 1-based, past what is known
            std::string token;
            TTxHighlighterAttributes* attri = nullptr;
            int start = 0, kind = 0;
            ASSERT_TRUE(edit.TokenInfoAt(BufferCoord(1, far), token, attri, start, kind)) << e.name;
            std::unique_ptr<TTxCustomHighlighter> ref = language.make();
            const HlScan farScan = Tokenize(*ref, lines[far - 1], full[far - 2]);
            ASSERT_FALSE(farScan.tokens.empty());
            EXPECT_EQ(kind, farScan.tokens.front().kind) << e.name;
            EXPECT_EQ(token, farScan.tokens.front().text) << e.name;

            if (k % 2 == 0) {
                ASSERT_TRUE(SpinUntil([&] { return edit.RangesKnownTo() >= n - 1; })) << e.name;
            }
            edit.EnsureRangeScanned(n - 1);
            ASSERT_EQ(edit.RangesKnownTo(), n) << e.name;
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(static_cast<std::uintptr_t>(edit.Lines()->LineRange(i)), full[i]) << e.name << ", line " << i;
        }
        edit.SetHighlighter(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, EditorRanges, ::testing::Values(&Cpp(), &Pascal()),
                         [](const ::testing::TestParamInfo<const TLanguage*>& info) {
                             return std::string(info.param->name) == "C++" ? std::string("Cpp")
                                                                            : std::string(info.param->name);
                         });

} // namespace
