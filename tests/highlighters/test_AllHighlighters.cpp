// Every registered highlighter keeps the scanning invariants on random bytes and on real files,
// and answers the common contract the same way.
#include "editor/TxEditHighlighter.h"
#include "highlighters/TxHighlighterFamily.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>
#include <set>

namespace {

class AllHighlighters : public ::testing::TestWithParam<TTxHighlighterClass> {
protected:
    void SetUp() override { h.reset(GetParam().create(nullptr)); }
    std::unique_ptr<TTxCustomHighlighter> h;
};

std::string ParamName(const ::testing::TestParamInfo<TTxHighlighterClass>& info)
{
    return info.param.className;
}

TEST_P(AllHighlighters, CommonContract)
{
    EXPECT_FALSE(h->LanguageTitle().empty());
    if (h->DefaultFilter().empty()) {
        // A configurable language has no filter of its own, so whatever it holds is stored.
        EXPECT_TRUE(h->StoresDefaultFilter());
    } else {
        EXPECT_NE(h->DefaultFilter().find('|'), std::string::npos);
        EXPECT_FALSE(h->StoresDefaultFilter());
        h->SetDefaultFilter(h->DefaultFilter() + ";*.zz");
        EXPECT_TRUE(h->StoresDefaultFilter());
    }

    // Found again through the register by its short name.
    std::string shortName = std::string(GetParam().className).substr(3);
    shortName.resize(shortName.size() - 6);
    const TTxHighlighterClass* found = FindHighlighterClass(shortName);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->className, GetParam().className);

    std::set<std::string> names;
    for (int i = 0; i < h->AttributeCount(); ++i)
        EXPECT_TRUE(names.insert(h->AttributeByIndex(i)->Name()).second);
}

TEST_P(AllHighlighters, EmptyLineEndsAtOnceAndKeepsTheRange)
{
    // Reach every range the sample text opens, then pass each through an empty line.
    std::set<std::uintptr_t> ranges{0};
    h->ClearRange();
    for (const HlScan& s : TokenizeLines(*h, SplitLines(h->SampleSourceText()), h->RangeState()))
        ranges.insert(s.range);
    for (std::uintptr_t r : ranges) {
        h->RestoreRange(r);
        h->BeginLine(std::string(), 0);
        EXPECT_TRUE(h->AtLineEnd());
        EXPECT_EQ(h->RangeState(), r);
    }
}

TEST_P(AllHighlighters, SampleTextKeepsInvariants)
{
    h->ClearRange();
    EXPECT_EQ(CheckLines(*h, SplitLines(h->SampleSourceText()), h->RangeState()), "");
}

TEST_P(AllHighlighters, RandomBytesKeepInvariants)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
        EXPECT_EQ(CheckRandomInput(*h, seed, 150), "");
}

// Lines scanned one after another with the state kept in the instance, as exporters do.
std::vector<HlScan> ScanCarried(TTxCustomHighlighter& x, const std::vector<std::string>& doc)
{
    std::vector<HlScan> out;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        x.BeginLine(doc[i], static_cast<int>(i));
        HlScan s;
        for (int guard = 0; !x.AtLineEnd() && guard < 10000; ++guard) {
            s.tokens.push_back({x.CurrentTokenKind(), x.CurrentTokenText()});
            x.ScanNextToken();
        }
        s.range = x.RangeState();
        out.push_back(s);
    }
    return out;
}

TEST_P(AllHighlighters, ClearRangeLeavesNothingOfTheLastDocument)
{
    // Every line ends inside something a language may carry to the next line.
    const std::vector<std::string> open = {
        "{ { {", "(* (*", "/* /*", "\"open", "'open", "<!-- x", "<a href=", "<?php $a = \"", "\"\"\"doc",
        "'''doc", "print <<EOF", "[[ [", "#if 1", "=pod", "%{", "begin begin", "x = \\", "@\"", "`cmd",
        "{ (* /* \" ' <!-- <?php \"\"\" [[ #if", "S_x = { V_y"};
    const std::vector<std::string> doc = {"begin x = 1; } *) */ end", "\" ' --> ?> ]] \"\"\" ''' #endif", "=cut",
                                          "EOF", "y := 'a' + \"b\"; { c } (* d *) /* e */"};
    std::unique_ptr<TTxCustomHighlighter> fresh(GetParam().create(nullptr));
    fresh->ClearRange();
    const std::uintptr_t cleared = fresh->RangeState();
    const std::vector<HlScan> want = ScanCarried(*fresh, doc);
    h->ClearRange();
    ScanCarried(*h, open);
    h->ClearRange();
    EXPECT_EQ(h->RangeState(), cleared);
    EXPECT_EQ(ScanCarried(*h, doc), want);
}

INSTANTIATE_TEST_SUITE_P(Registered, AllHighlighters, ::testing::ValuesIn(AllHighlighterClasses()), ParamName);

// The filter without the masks that name other kinds of file on this machine: "*.mo" are message
// catalogs, "*.inc" here are Pascal include files, and "*.txt" is any text.
std::string SweepFilter(const std::string& className, std::string filter)
{
    static const struct {
        const char* className;
        const char* mask;
    } kForeign[] = {{"TTxModelicaSyntax", "*.mo"}, {"TTxPHPSyntax", "*.inc"}, {"TTxGalaxySyntax", "*.txt"}};
    for (const auto& f : kForeign) {
        if (className != f.className)
            continue;
        const std::size_t bar = filter.find('|');
        if (bar == std::string::npos)
            continue;
        std::string masks = ";" + filter.substr(bar + 1) + ";";
        const std::string cut = std::string(";") + f.mask + ";";
        for (std::size_t at; (at = masks.find(cut)) != std::string::npos;)
            masks.erase(at, cut.size() - 1);
        filter = filter.substr(0, bar + 1) + masks.substr(1, masks.size() - 2);
    }
    return filter;
}

TEST(AllHighlighterFiles, SweepLeavesOutForeignMasks)
{
    EXPECT_EQ(SweepFilter("TTxPHPSyntax", "PHP (*.php;*.inc)|*.php;*.inc;*.phtml"), "PHP (*.php;*.inc)|*.php;*.phtml");
    EXPECT_EQ(SweepFilter("TTxModelicaSyntax", "M (*.mo)|*.mo"), "M (*.mo)|");
    EXPECT_EQ(SweepFilter("TTxPasSyntax", "P (*.inc)|*.pas;*.inc"), "P (*.inc)|*.pas;*.inc");
}

// One test for all languages, so the folders are walked once per run rather than once per language.
TEST(AllHighlighterFiles, RealFilesKeepInvariants)
{
    int checked = 0;
    for (const TTxHighlighterClass& c : AllHighlighterClasses()) {
        std::unique_ptr<TTxCustomHighlighter> h(c.create(nullptr));
        for (const std::string& f : FindFilesForFilter(SweepFilter(c.className, h->DefaultFilter()), 4, 200 * 1024)) {
            h->ClearRange();
            const std::vector<std::string> lines = SplitLines(ReadFileBytes(f));
            EXPECT_EQ(CheckLines(*h, lines, h->RangeState()), "") << c.className << " " << f;
            h->ClearRange();
            EXPECT_EQ(CheckRandomOrder(*h, lines, 7, h->RangeState()), "") << c.className << " " << f;
            ++checked;
        }
    }
    if (checked == 0)
        GTEST_SKIP() << "no matching files on this machine";
}

TEST(HighlighterRegistry, NamesAreUniqueAndRegistered)
{
    RegisterAllHighlighters();
    std::set<std::string> names;
    for (const TTxHighlighterClass& c : AllHighlighterClasses())
        EXPECT_TRUE(names.insert(c.className).second) << c.className;
    std::set<std::string> listed;
    for (int i = 0; i < TTxHighlighterList::Instance().Count(); ++i)
        listed.insert(TTxHighlighterList::Instance().Items(i));
    for (const std::string& n : names)
        EXPECT_TRUE(listed.count(n)) << n;
    EXPECT_EQ(FindHighlighterClass("no such language"), nullptr);
    EXPECT_NE(FindHighlighterClass("uri"), nullptr);
}

}  // namespace
