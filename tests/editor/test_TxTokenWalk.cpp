// Every driver of a highlighter walks a line's tokens the same way: awkward lines reach each of
// them byte for byte, and a scanner that stands still stops none of them.
#include "editor/TxEdit.h"
#include "editor/TxEditExport.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditPrint.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCheck.h"
#include "highlighters/TxHighlighterCpp.h"
#include "highlighters/TxHighlighterFamily.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"
#include "tests/editor/PrintFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EditorFixture.h"
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace {

// One byte a token, except that at an 'S' it stands still and never reaches the line's end.
class TStandStill : public TTxFamilyHighlighter {
public:
    TStandStill() : TTxFamilyHighlighter(nullptr, TTxLanguageInfo{"Still", "Still (*.st)|*.st", 0, 0, 1})
    {
        // Kind 0 marks the line's end and carries no attribute. Both kinds are mapped before
        // FinishConstruction is called.
        MapKind(0, nullptr);
        MapKind(1, AddAttribute("Text"));
        FinishConstruction();
    }

protected:
    void Scan() override
    {
        if (Cur() == 0) {
            tokenKind_ = 0;
            return;
        }
        // The kind is set even where the position stays, so at an "S" the scanner keeps reporting
        // an ordinary token of no length. A loop that waits for kind 0 alone would never finish.
        tokenKind_ = 1;
        if (Cur() != 'S')
            ++pos_;
    }
};

// Collects the token texts an export writes; no markup, no escapes.
class TRecordingExporter : public TTxCustomExporter {
public:
    std::string Written;

protected:
    void CloseAttribute(bool, bool, TFontStyles) override {}
    void OpenAttribute(bool, bool, TFontStyles) override {}
    void CloseLastAttribute() override {}
    void OpenFirstAttribute(bool, bool, TFontStyles) override {}
    void WriteTokenText(const std::string& text) override { Written += text; }
    void WriteLineBreak() override {}
    std::string FooterText() override { return std::string(); }
    std::string HeaderText() override { return std::string(); }
};

// Makes the inherited PaintTo public so that the test can paint onto a recording canvas.
class TWalkEdit : public TTxEdit {
public:
    using TCustomTxEdit::PaintTo;
};

struct WalkCase {
    const char* name;
    std::string line;
    bool standStill;  // scanned by TStandStill instead of C/C++
    bool doubleBytes; // 0x81 is a lead byte
};
// Lets the test framework print a case by its name instead of dumping its bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// Lines with a zero byte need an explicit length, since a string built from a plain literal would
// end there. The double-byte case holds a full pair, 0x81 0x40, and also a lone lead byte at the
// very end with nothing to follow it.
const WalkCase kCases[] = {
    {"NulInside", std::string("int a\0(b) c;", 12), false, false},
    {"NulFirst", std::string("\0x = 1;", 7), false, false},
    {"Empty", "", false, false},
    {"DoubleBytePair", "s = \x81\x40 + 1; \x81", false, true},
    {"StandsStill", "abSde(f)", true, false},
};

class TokenWalkDrivers : public testing::TestWithParam<WalkCase> {
protected:
    void SetUp() override
    {
        if (GetParam().doubleBytes) {
            // The lead-byte setting lies outside the fixture, so TearDown clears it after every
            // case, including those that never set it or failed early.
            std::bitset<256> lead;
            lead.set(0x81);
            SetFakeLeadBytesForTest(lead);
        }
        h = GetParam().standStill ? std::unique_ptr<TTxCustomHighlighter>(new TStandStill)
                                  : std::unique_ptr<TTxCustomHighlighter>(new TTxCppSyntax(nullptr));
    }
    void TearDown() override { ClearFakeLeadBytesForTest(); }
    const std::string& Line() const { return GetParam().line; }
    // Drawn text is recorded as Unicode, so the line goes through the same code page conversion
    // before the two are compared.
    std::string Shown() const { return AnsiToQString(Line()).toStdString(); }
    // On paper the control characters of the cases stand as their pictures.
    std::string Printed() const
    {
        QString s = AnsiToQString(Line());
        for (QChar& c : s)
            if (c.unicode() < 0x20)
                c = QChar(0x2400 + c.unicode());
        return s.toStdString();
    }

    std::unique_ptr<TTxCustomHighlighter> h;
};

TEST_P(TokenWalkDrivers, EveryDriverGetsTheWholeLine)
{
    const std::string& line = Line();

    // The walk itself: contiguous views that add up to the line.
    TTxTokenWalk walk(*h);
    // The highlighter is shared by all the drivers in this test, so the range is reset to make the
    // line start from the default state.
    h->ClearRange();
    walk.BeginLine(line, 0);
    std::string walked;
    for (TTxLineToken t; walk.Next(t);) {
        // Each token must begin where the previous one ended, which rules out gaps and overlaps
        // that the joined text alone might hide.
        EXPECT_EQ(t.start, static_cast<int>(walked.size()));
        walked += t.text;
    }
    EXPECT_EQ(walked, line);
    // At "abSde(f)" the walk yields "a" and "b", notices that the scanner stands still and hands
    // out the remainder, so the text is still complete.
    EXPECT_EQ(walk.Stuck(), GetParam().standStill);

    // Export.
    TTxEditStringList lines;
    lines.Add(line);
    TRecordingExporter exporter;
    exporter.SetHighlighter(h.get());
    exporter.ExportAllLines(&lines);
    EXPECT_EQ(exporter.Written, line);

    // Printing, with and without the highlighter's colours.
    for (bool colors : {false, true}) {
        TFakePrinter printer;
        TTxEditPrint print;
        print.SetPrinter(&printer);
        print.SetFont(PrintTestFont());
        print.SetLines(lines);
        print.SetHighlighter(h.get());
        print.SetColors(colors);
        print.PrintAllPages();
        ASSERT_EQ(printer.Pages.size(), 1u);
        const std::vector<std::string> rows = TextRows(printer.Pages[0]);
        std::string printed;
        for (const std::string& r : rows)
            printed += r;
        EXPECT_EQ(printed, Printed()) << "colors " << colors;
    }

    // The editor: range rescan, painting, tokens and brackets at every position.
    TWalkEdit edit;
    ShowWithTestFont(edit, 600, 100);
    edit.SetHighlighter(h.get());
    edit.Lines()->SetText(line);
    TRecordingCanvas canvas(edit.ClientWidth(), edit.ClientHeight());
    edit.PaintTo(canvas, TRect{0, 0, edit.ClientWidth(), edit.ClientHeight()});
    // Pieces are keyed by their left edge, so joining them gives the text from left to right
    // whatever order the editor painted in. The filter keeps the first row and leaves out the
    // gutter.
    std::map<int, std::string> pieces;
    for (const TDrawOp& op : canvas.OpsOf(TDrawOp::ExtText))
        if (op.Y == 0 && op.X >= edit.GutterWidth())
            pieces[op.X] += op.String.toStdString();
    std::string painted;
    for (const auto& [x, s] : pieces)
        painted += s;
    // Only the beginning is compared, so anything painted behind the line's text does not matter.
    EXPECT_EQ(painted.substr(0, Shown().size()), Shown());

    std::string tokens;
    for (int c = 1; c <= static_cast<int>(line.size()); ++c) {
        std::string token;
        TTxHighlighterAttributes* attr = nullptr;
        int start = 0, kind = 0;
        ASSERT_TRUE(edit.TokenInfoAt(BufferCoord(c, 1), token, attr, start, kind)) << "char " << c;
        ASSERT_LE(start, c);
        // Every column inside a token reports the same token, so it is added just once, at its
        // first column: "int" is found at columns 1, 2 and 3 but counted at 1.
        if (start == c)
            tokens += token;
    }
    EXPECT_EQ(tokens, line);
}

// ScanToLineEnd takes the language's own path; it must count, stop and leave the range as the
// scanning calls and Next do.
TEST_P(TokenWalkDrivers, ScanToLineEndAgreesWithTheScanningCallsAndNext)
{
    // Runs the same line from a cleared range in three ways: 0 uses the highlighter's own path, 1
    // the generic scanning calls, 2 a loop over Next. In that loop the piece marked rest is not
    // counted, since it is the unscanned remainder and not a token.
    auto scan = [&](int how) {
        TTxTokenWalk walk(*h);
        h->ClearRange();
        walk.BeginLine(Line(), 0);
        int count = 0;
        if (how == 0)
            count = walk.ScanToLineEnd();
        else if (how == 1)
            count = walk.ScanToLineEndWith(TTxScanningCalls{*h});
        else
            for (TTxLineToken t; walk.Next(t);)
                count += t.rest ? 0 : 1;
        return std::make_tuple(count, walk.Stuck(), walk.EmptyTokens(), walk.RangeState());
    };
    const auto own = scan(0);
    EXPECT_EQ(own, scan(1));
    EXPECT_EQ(own, scan(2));
}

TEST_P(TokenWalkDrivers, TheInvariantCheckTellsAStandingScanner)
{
    std::uintptr_t end = 0;
    h->ClearRange();
    const std::string fault = CheckHighlightedLine(*h, h->RangeState(), Line(), end);
    // The two tokens are the "a" and "b" in front of the "S".
    if (GetParam().standStill)
        EXPECT_EQ(fault, "the scanner stands still after 2 tokens");
    else
        EXPECT_EQ(fault, "");
}

INSTANTIATE_TEST_SUITE_P(AwkwardLines, TokenWalkDrivers, testing::ValuesIn(kCases), ByCaseName());

TEST(TokenWalk, BracketsAfterANulAreMatched)
{
    // Declared before the editor so that it is destroyed after it; the editor keeps using the
    // highlighter as long as it lives.
    TTxCppSyntax cpp(nullptr);
    TWalkEdit edit;
    edit.SetHighlighter(&cpp);
    edit.Lines()->SetText(std::string("f(\"(\")\0(x)", 10));
    // The bracket at column 4 stands inside a string literal and is skipped, so column 2 pairs
    // with column 6. The zero byte is column 7, and the pair behind it, 8 and 10, must be found
    // from either end.
    EXPECT_EQ(edit.MatchingBracketAt(BufferCoord(2, 1)), BufferCoord(6, 1));
    EXPECT_EQ(edit.MatchingBracketAt(BufferCoord(8, 1)), BufferCoord(10, 1));
    EXPECT_EQ(edit.MatchingBracketAt(BufferCoord(10, 1)), BufferCoord(8, 1));
}

}  // namespace
