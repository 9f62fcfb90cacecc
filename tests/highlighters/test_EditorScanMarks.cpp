// An editor that goes on from states marked inside a long line finds, after each kind of edit,
// the tokens a scan of the changed line from its start finds; and its wrapped rows stay those of a
// wrap of the whole text.
#include "editor/TxEdit.h"
#include "editor/TxEditKeyConst.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxEditWordWrap.h"
#include "highlighters/TxHighlighterCpp.h"
#include "highlighters/TxHighlighterFamily.h"
#include "highlighters/TxHighlighterGalaxy.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/WrapCheck.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace {

struct Found {
    bool found = false;
    std::string token;
    int start = 0;
    int kind = 0;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* os)
{
    *os << (f.found ? "" : "none ") << "kind " << f.kind << " from " << f.start << " (" << f.token.size() << " bytes)";
}

Found InEditor(TCustomTxEdit& edit, int line, int charPos)
{
    Found f;
    TTxHighlighterAttributes* attr = nullptr;
    f.found = edit.TokenInfoAt(BufferCoord(charPos, line), f.token, attr, f.start, f.kind);
    return f;
}

// The token at the char by a walk of the line from its start.
Found FromLineStart(TTxCustomHighlighter& h, std::string_view text, int charPos)
{
    Found f;
    h.ClearRange();
    TTxTokenWalk walk(h);
    walk.BeginLine(text, 0);
    TTxLineToken t;
    while (walk.Next(t) && t.start < charPos) {
        if (charPos - 1 < t.start + static_cast<int>(t.text.size())) {
            f = Found{true, std::string(t.text), t.start + 1, t.kind};
            break;
        }
    }
    return f;
}

struct Edit {
    const char* name;
    std::function<void(TCustomTxEdit&, int len)> apply;
};

void TypeAt(TCustomTxEdit& edit, int charPos, const char* text)
{
    edit.SetCaretPosition(BufferCoord(charPos, 1));
    for (const char* p = text; *p; ++p)
        edit.ProcessCommand(ecChar, *p);
}

void BackspaceAt(TCustomTxEdit& edit, int charPos, int count)
{
    edit.SetCaretPosition(BufferCoord(charPos, 1));
    for (int i = 0; i < count; ++i)
        edit.ProcessCommand(ecDeleteLastChar);
}

const Edit kEdits[] = {
    {"type at the end", [](TCustomTxEdit& e, int len) { TypeAt(e, len + 1, "ab"); }},
    {"type in the middle", [](TCustomTxEdit& e, int len) { TypeAt(e, len / 2, "q1"); }},
    {"open a string in the middle", [](TCustomTxEdit& e, int len) { TypeAt(e, len / 2, "\""); }},
    {"open a comment near the end", [](TCustomTxEdit& e, int len) { TypeAt(e, len - 2000, "/*"); }},
    {"backspace near the end", [](TCustomTxEdit& e, int len) { BackspaceAt(e, len - 100, 3); }},
    {"delete in the middle", [](TCustomTxEdit& e, int len) {
         e.SetCaretPosition(BufferCoord(len / 2 + 7, 1));
         e.ProcessCommand(ecDeleteChar);
     }},
    {"undo", [](TCustomTxEdit& e, int) { e.ProcessCommand(ecUndo); }},
    {"type near the start", [](TCustomTxEdit& e, int) { TypeAt(e, 15, "yz"); }},
    {"a quote near the start", [](TCustomTxEdit& e, int) { TypeAt(e, 14, "\""); }},
    {"the quote taken back", [](TCustomTxEdit& e, int) { BackspaceAt(e, 15, 1); }},
    {"backspace at the start", [](TCustomTxEdit& e, int) { BackspaceAt(e, 3, 1); }},
    {"the rest made a comment", [](TCustomTxEdit& e, int) { TypeAt(e, 1, "//"); }},
    {"the comment taken back", [](TCustomTxEdit& e, int) { BackspaceAt(e, 3, 2); }},
};

void ExpectTokensAsFromTheStart(TCustomTxEdit& edit, TTxCustomHighlighter& fresh)
{
    const std::string text = edit.Lines()->Get(0);
    const int len = static_cast<int>(text.size());
    for (const int at : {1, 5000, len / 2 - 3, len / 2 + 1, len / 2 + 900, len - 2100, len - 1990, len - 101, len}) {
        SCOPED_TRACE(at);
        Found got = InEditor(edit, 1, at);
        const Found want = FromLineStart(fresh, text, at);
        // A token reaching far past the char may come cut, its start and kind the same.
        if (got.token.size() < want.token.size() && want.token.compare(0, got.token.size(), got.token) == 0 &&
            got.start + static_cast<int>(got.token.size()) >= at + TTxFamilyHighlighter::kPartMargin)
            got.token = want.token;
        EXPECT_EQ(got, want);
    }
}

void RunEdits(const std::string& line, TTxCustomHighlighter& h, TTxCustomHighlighter& fresh)
{
    TTxEdit edit;
    ShowWithTestFont(edit, 600, 300);
    edit.SetHighlighter(&h);
    edit.Lines()->SetText(line + "\r\nint next;");
    ExpectTokensAsFromTheStart(edit, fresh);
    EXPECT_GT(edit.ScanMarks().MarkCount(0), 0);
    for (const Edit& e : kEdits) {
        SCOPED_TRACE(e.name);
        e.apply(edit, static_cast<int>(edit.Lines()->View(0).size()));
        ExpectTokensAsFromTheStart(edit, fresh);
    }
}

std::string LongCLine()
{
    std::string line;
    while (line.size() < 3u << 20)
        line += "x = f(a[i], \"s\") + 0x1F; /* c */ ";
    return line;
}

TEST(EditorScanMarks, TokensOfALongLineAfterEdits)
{
    TTxCppSyntax h, fresh;
    RunEdits(LongCLine(), h, fresh);
}

TEST(EditorScanMarks, TokensOfALongStringAfterEdits)
{
    TTxCppSyntax h, fresh;
    RunEdits("char* s = \"" + std::string(3u << 20, 'Q') + "\";", h, fresh);
}

TEST(EditorScanMarks, TokensOfALongWordAfterEdits)
{
    TTxGalaxySyntax h, fresh;
    RunEdits(std::string(3u << 20, 'a'), h, fresh);
}

TEST(EditorScanMarks, TokensOfALongLineCommentAfterEdits)
{
    TTxCppSyntax h, fresh;
    RunEdits("x = 1; // " + std::string(3u << 20, 'c') + " if (x) return;", h, fresh);
}

// A word of megabytes that ends a little before the line does, read on past the walk's parts: the
// tokens after it are those of a scan from the start.
TEST(EditorScanMarks, TokensAfterALongWordAfterEdits)
{
    TTxGalaxySyntax h, fresh;
    RunEdits(std::string(3u << 20, 'a') + " SEND x ; c " + std::string(5000, 'b') + " y", h, fresh);
}

// Two edits near the start, a read between them that leaves states the first moved still waiting:
// a state the second moved, met in the same state, makes right only those of its own edit. The
// older ones were code before a comment opened, and stay so only where a scan finds it again.
TEST(EditorScanMarks, AStateMetAfterTwoEditsMakesRightOnlyThoseOfItsOwnEdit)
{
    TTxCppSyntax h, fresh;
    TTxEdit edit;
    ShowWithTestFont(edit, 600, 300);
    edit.SetHighlighter(&h);
    edit.Lines()->SetText("/* c */ " + LongCLine());
    const int len = static_cast<int>(edit.Lines()->View(0).size());
    // A token far longer than the walk's part comes cut: its kind and start tell it.
    auto kindAndStart = [](const Found& f) { return std::pair(f.kind, f.start); };
    ASSERT_EQ(kindAndStart(InEditor(edit, 1, len)), kindAndStart(FromLineStart(fresh, edit.Lines()->Get(0), len)));
    TypeAt(edit, 1, "/");  // "//* c */ ...": the rest of the line is one comment
    ASSERT_EQ(kindAndStart(InEditor(edit, 1, 300000)), kindAndStart(FromLineStart(fresh, edit.Lines()->Get(0), 300000)));
    TypeAt(edit, 2, "/");
    const std::string text = edit.Lines()->Get(0);
    for (const int at : {300000, len / 2, len + 2}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(kindAndStart(InEditor(edit, 1, at)), kindAndStart(FromLineStart(fresh, text, at)));
    }
}

// A C highlighter that notes how far past the state it goes on from a walk of a long line reads.
class TPartsCpp : public TTxCppSyntax {
public:
    std::size_t widest = 0;
    void ResumeLine(std::string_view lineText, int lineIndex, const TTxScanState& state, std::size_t need) override
    {
        Note(lineText.size(), state, need);
        TTxCppSyntax::ResumeLine(lineText, lineIndex, state, need);
    }
    void ResumeLineFrom(const TTxLineSource& source, int lineIndex, const TTxScanState& state,
                        std::size_t need) override
    {
        Note(source.Length(), state, need);
        TTxCppSyntax::ResumeLineFrom(source, lineIndex, state, need);
    }

private:
    void Note(std::size_t length, const TTxScanState& state, std::size_t need)
    {
        widest = std::max(widest, std::min(need, length) - std::min(static_cast<std::size_t>(state.pos), length));
    }
};

// A reader megabytes from every state kept (the first far into the line, the first past an edit)
// gets the tokens of a scan from the line's start, and no walk on the way reads more than a
// bounded part past the state it goes on from: the line is never held whole for the highlighter.
TEST(EditorScanMarks, FarReadersScanALongLineInBoundedParts)
{
    for (const std::string& line : {LongCLine(), "int a; // " + LongCLine()}) {
        SCOPED_TRACE(line.substr(0, 12));
        TPartsCpp h;
        TTxCppSyntax fresh;
        RunEdits(line, h, fresh);
        EXPECT_GT(h.widest, 0u);
        EXPECT_LE(h.widest, TTxScanMarkCache::kScanPart + 64 * 1024);
    }
}

// A shown editor over the noting highlighter, and a highlighter for the scans from a line's start.
struct PartsEditor : ::testing::Test {
    TPartsCpp h;
    TTxCppSyntax fresh;
    TTxEdit edit;
    void SetUp() override
    {
        ShowWithTestFont(edit, 600, 300);
        edit.SetHighlighter(&h);
    }
};

// Left alone, an editor scans the caret's long line on to its end, a part at a time, so that the
// first reader at its end goes on from a state near it.
TEST_F(PartsEditor, TheCaretsLongLineIsScannedToItsEndWhileIdle)
{
    const std::string line = LongCLine();
    edit.Lines()->SetText(line);
    QElapsedTimer clock;
    clock.start();
    for (int count = -1, still = 0; still < 10 && !clock.hasExpired(120000);) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const int now = edit.ScanMarks().MarkCount(0);
        still = now == count ? still + 1 : 0;
        count = now;
    }
    h.widest = 0;
    const int len = static_cast<int>(line.size());
    EXPECT_EQ(InEditor(edit, 1, len), FromLineStart(fresh, line, len));
    EXPECT_LE(h.widest, static_cast<std::size_t>(8 * TTxScanMarkCache::kStep));
}

// A key near the start of a long line of directives with comments in them leaves the states past
// it as they were: a reader at its end goes on from a state near it, not from the key.
TEST_F(PartsEditor, AKeyBeforeCommentsInADirectiveKeepsTheStatesPastThem)
{
    std::string line;
    while (line.size() < (2u << 20))
        line += "#define A /* a comment */ b /* another one */ ";
    edit.Lines()->SetText(line);
    const int len = static_cast<int>(line.size());
    ASSERT_EQ(InEditor(edit, 1, len), FromLineStart(fresh, line, len));
    TypeAt(edit, 3, "x");
    h.widest = 0;
    EXPECT_EQ(InEditor(edit, 1, len + 1), FromLineStart(fresh, edit.Lines()->Get(0), len + 1));
    EXPECT_LE(h.widest, static_cast<std::size_t>(8 * TTxScanMarkCache::kStep));
}

// The rows after edits on a wrapped long line are those of a wrap of the line as it is now.
TEST(EditorScanMarks, WrappedRowsOfALongLineAfterEdits)
{
    TTxCppSyntax h;
    TTxEdit edit;
    ShowWithTestFont(edit, 600, 300);
    edit.SetHighlighter(&h);
    edit.Lines()->SetText("short\r\n" + LongCLine().substr(0, 1u << 20) + "\r\nlast line");
    edit.SetWordWrap(true);
    auto expectRowsOfAFullWrap = [&] { ExpectRowsOfAFreshWrap(edit, 2, {1, 77, 5000, 500000, 1000000}); };
    const int len = static_cast<int>(edit.Lines()->View(1).size());
    TypeAndTakeBack(edit, 2,
                    {{len + 1, "tail"}, {len / 2, "x"}, {len / 2, std::string(500, 'w')}, {3, " "}, {40000, "\t"}},
                    expectRowsOfAFullWrap);
}

} // namespace
