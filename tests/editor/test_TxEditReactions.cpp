// The editor following its line list: the range rescan with a highlighter that counts its scans.
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/EventLoop.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <numeric>
#include <string>
#include <memory>
#include <vector>

namespace {

// Range 1 inside a block comment "/* ... */" that runs across lines; one token per line.
class TCountingSyntax : public TTxCustomHighlighter {
public:
    TCountingSyntax() : attr_("Comment") {}
    std::vector<int> scanned;
    TTxHighlighterAttributes* StandardAttribute(int) const override { return nullptr; }
    bool AtLineEnd() const override { return done_; }
    std::uintptr_t RangeState() const override { return range_; }
    std::string CurrentTokenText() const override { return line_; }
    TTxHighlighterAttributes* CurrentTokenAttribute() const override { return nullptr; }
    int CurrentTokenKind() const override { return 0; }
    int CurrentTokenStart() const override { return 0; }
    void ScanNextToken() override { done_ = true; }
    void RestoreRange(std::uintptr_t r) override { range_ = r; }
    void ClearRange() override { range_ = 0; }
    void BeginLine(const std::string& text, int index) override
    {
        scanned.push_back(index);
        line_ = text;
        done_ = text.empty();
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (range_ == 0 && text.compare(i, 2, "/*") == 0)
                range_ = 1, ++i;
            else if (range_ == 1 && text.compare(i, 2, "*/") == 0)
                range_ = 0, ++i;
        }
    }

private:
    TTxHighlighterAttributes attr_;
    std::string line_;
    std::uintptr_t range_ = 0;
    bool done_ = false;
};

// Counts the closes of line-list updates the control reacts to.
class TCountingEdit : public TTxEdit {
public:
    int linesChanged = 0;

protected:
    void HandleLinesChanged() override
    {
        ++linesChanged;
        TTxEdit::HandleLinesChanged();
    }
};

struct Rescan : ::testing::Test {
    TCountingEdit edit;
    TCountingSyntax syntax;
    void SetUp() override
    {
        edit.resize(300, 200);
        edit.show();
        edit.Lines()->SetText("x\r\n/*\r\ny\r\nz*/\r\nw");
        edit.SetHighlighter(&syntax);
        syntax.scanned.clear();
    }
    void TearDown() override { edit.SetHighlighter(nullptr); }
    std::vector<intptr_t> Ranges() const
    {
        std::vector<intptr_t> r;
        for (int i = 0; i < edit.Lines()->Count(); ++i)
            r.push_back(edit.Lines()->LineRange(i));
        return r;
    }
};

TEST_F(Rescan, ChangingTheHighlighterScansEveryLineOnce)
{
    TCountingSyntax other;
    edit.SetHighlighter(&other);
    EXPECT_EQ(other.scanned, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Ranges(), (std::vector<intptr_t>{0, 1, 1, 0, 0}));
    edit.SetHighlighter(&syntax);
    EXPECT_EQ(syntax.scanned, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(Rescan, AnEditStopsAtTheFirstLineWhoseEndRangeIsUnchanged)
{
    struct Case { int line; const char* text; std::vector<int> scans; std::vector<intptr_t> ranges; };
    const Case cases[] = {
        {0, "q", {0}, {0, 1, 1, 0, 0}},             // same end range: the changed line alone
        {1, "//", {1, 2, 3}, {0, 0, 0, 0, 0}},      // the comment is gone: on until "z*/" ends as before
        {1, "/*", {1, 2, 3}, {0, 1, 1, 0, 0}},      // and back
    };
    for (const Case& c : cases) {
        syntax.scanned.clear();
        edit.Lines()->Put(c.line, c.text);
        EXPECT_EQ(syntax.scanned, c.scans) << c.text;
        EXPECT_EQ(Ranges(), c.ranges) << c.text;
    }
}

TEST_F(Rescan, InsertedLinesAreAllScanned)
{
    edit.Lines()->InsertEmptyLines(5, 3); // at the end: just the three
    EXPECT_EQ(syntax.scanned, (std::vector<int>{5, 6, 7}));
    syntax.scanned.clear();
    edit.Lines()->InsertEmptyLines(1, 2); // in the middle: the two, then the line after them compares
    EXPECT_EQ(syntax.scanned, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Ranges(), (std::vector<intptr_t>{0, 0, 0, 1, 1, 0, 0, 0, 0, 0}));
}

TEST_F(Rescan, DeletingRescansInsideOneUpdate)
{
    edit.Lines()->SetText("a\r\n/*\r\nb\r\nc\r\nd\r\ne");
    edit.SetCaretAndSelection(BufferCoord(1, 6), BufferCoord(1, 6), BufferCoord(2, 6));
    edit.linesChanged = 0;
    syntax.scanned.clear();
    edit.Lines()->RemoveLines(1, 1); // the comment goes: every later range changes
    EXPECT_EQ(syntax.scanned, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Ranges(), (std::vector<intptr_t>{0, 0, 0, 0, 0}));
    // One close for the removal and one for the whole rescan, not one per stored range.
    EXPECT_EQ(edit.linesChanged, 2);
}

TEST_F(Rescan, FontAndAttributeChangesRemeasureTheCell)
{
    TTxEdit plain;
    TFont f = TestFont(10);
    plain.SetFont(f);
    EXPECT_EQ(QSize(plain.CharWidth(), plain.LineHeight()), ExpectedTestFontCell(10));
    f.SetSize(20);
    plain.SetFont(f);
    EXPECT_EQ(QSize(plain.CharWidth(), plain.LineHeight()), ExpectedTestFontCell(20));

    // A highlighter's styles count instead of the font's: italic text gets its height.
    TCountingSyntax styled;
    auto* attr = new TTxHighlighterAttributes("Keyword");
    struct Expose : TCountingSyntax {
        using TTxCustomHighlighter::RegisterAttribute;
    };
    static_cast<Expose&>(styled).RegisterAttribute(attr);
    plain.SetHighlighter(&styled);
    attr->SetStyle(TFontStyles{fsItalic});
    EXPECT_EQ(QSize(plain.CharWidth(), plain.LineHeight()), ExpectedTestFontCell(20, true));
    plain.SetExtraLineSpacing(3);
    EXPECT_EQ(plain.LineHeight(), ExpectedTestFontCell(20, true).height() + 3);
    plain.SetHighlighter(nullptr);
}

TEST(EditHighlighterLink, ADestroyedHighlighterIsForgotten)
{
    TTxEdit edit;
    auto syntax = std::make_unique<TCountingSyntax>();
    edit.SetHighlighter(syntax.get());
    syntax.reset();
    EXPECT_EQ(edit.Highlighter(), nullptr);
    edit.Lines()->SetText("still\r\nworks"); // no scan through a dangling pointer
    EXPECT_EQ(edit.LineCount(), 2);
}


// Lines of about 30 bytes, a comment opened on the first and closed on the last, so every range
// inside changes with the first line.
std::string CommentedLines(int count)
{
    std::string text = "/* opened";
    for (int i = 1; i < count; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "\r\nline %06d of the test text%s", i, i + 1 == count ? " */" : "");
        text += line;
    }
    return text;
}

// Hidden, so nothing is shown and painting scans nothing: what is scanned is the share of
// text scanned at once, then the idle steps.
TEST(LazyRanges, NewTextIsScannedInIdleStepsOnceAndKeepsTheSelection)
{
    TTxEdit edit;
    TCountingSyntax syntax;
    edit.SetHighlighter(&syntax);
    const int count = 20000;  // about ten times the share scanned at once
    edit.Lines()->SetText(CommentedLines(count));
    const int now = static_cast<int>(syntax.scanned.size());
    long bytes = 0;
    for (int i = 0; i < now; ++i)
        bytes += static_cast<long>(edit.Lines()->View(i).size()) + 1;
    EXPECT_GT(now, 0);
    EXPECT_LE(bytes, TCustomTxEdit::kRangeScanNowBytes);
    EXPECT_EQ(edit.RangesKnownTo(), now);
    edit.SetCaretAndSelection(BufferCoord(3, 5), BufferCoord(1, 2), BufferCoord(3, 5));

    ASSERT_TRUE(SpinUntil([&] { return edit.RangesKnownTo() >= count - 1; }));
    std::vector<int> each(static_cast<std::size_t>(count - 1));
    std::iota(each.begin(), each.end(), 0);
    EXPECT_EQ(syntax.scanned, each) << "every line but the last once, in order";
    EXPECT_EQ(edit.SelectionStart(), BufferCoord(1, 2));
    EXPECT_EQ(edit.SelectionEnd(), BufferCoord(3, 5));

    // A reader of the last line's end range scans it.
    edit.EnsureRangeScanned(count - 1);
    EXPECT_EQ(syntax.scanned.back(), count - 1);
    EXPECT_EQ(edit.Lines()->LineRange(count - 2), 1);
    EXPECT_EQ(edit.Lines()->LineRange(count - 1), 0);
    edit.SetHighlighter(nullptr);
}

// A token looked up far down scans the lines above it, no further.
TEST(LazyRanges, ALookupScansUpToItsLine)
{
    TTxEdit edit;
    TCountingSyntax syntax;
    edit.SetHighlighter(&syntax);
    edit.Lines()->SetText(CommentedLines(20000));
    const int known = edit.RangesKnownTo();
    std::string token;
    TTxHighlighterAttributes* attri = nullptr;
    syntax.scanned.clear();
    EXPECT_TRUE(edit.TokenAt(BufferCoord(1, 15000), token, attri));
    ASSERT_EQ(syntax.scanned.size(), std::size_t(15000 - known));
    EXPECT_EQ(syntax.scanned.front(), known);
    EXPECT_EQ(syntax.scanned[syntax.scanned.size() - 2], 15000 - 2);
    EXPECT_EQ(syntax.scanned.back(), 15000 - 1) << "and the looked-up line itself";
    EXPECT_EQ(edit.RangesKnownTo(), 15000 - 1);
    edit.SetHighlighter(nullptr);
}

// The end range of a long line is scanned for a line with text that starts from it, not for an
// empty line after it (a file that ends with a break), nor in idle steps.
TEST(LazyRanges, ALongLinesEndRangeWaitsForALineWithTextAfterIt)
{
    TTxEdit edit;
    edit.resize(300, 200);
    edit.show();
    TCountingSyntax syntax;
    edit.SetHighlighter(&syntax);
    const std::string longLine = "/*" + std::string(4 * TCustomTxEdit::kRangeScanNowBytes, 'x');
    for (const char* end : {"", "\r\n", "\r\n\r\n"}) {
        edit.Lines()->SetText(longLine + end);
        edit.Lines()->Put(0, longLine + "y");
        edit.repaint();
        SpinUntil([] { return false; }, 50);
        EXPECT_EQ(edit.RangesKnownTo(), 0) << edit.LineCount() << " lines";
    }
    edit.Lines()->Put(1, "z");  // shown, so its colours need the range the long line ends in
    EXPECT_EQ(edit.RangesKnownTo(), edit.LineCount());
    EXPECT_EQ(edit.Lines()->LineRange(0), 1);
    edit.SetHighlighter(nullptr);
}

} // namespace
