// Word boundaries, word movement, matching brackets (skipping strings and comments of a
// highlighter) and the token at a position.
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Strings in double quotes, comments from # to the line end, every other byte a symbol.
class TQuoteSyntax : public TTxCustomHighlighter {
public:
    TQuoteSyntax()
    {
        for (const char* name : {"Comment", "String", "Symbol"})
            RegisterAttribute(new TTxHighlighterAttributes(name));
    }
    // Looks the name up among the registered attributes, so tests can compare the editor's answer
    // by pointer. An unknown name gives null.
    TTxHighlighterAttributes* Attr(const std::string& name) const
    {
        for (int i = 0; i < AttributeCount(); ++i)
            if (AttributeByIndex(i)->Name() == name)
                return AttributeByIndex(i);
        return nullptr;
    }
    TTxHighlighterAttributes* StandardAttribute(int kind) const override
    {
        return kind == 0 ? Attr("Comment") : kind == 3 ? Attr("String") : kind == 5 ? Attr("Symbol") : nullptr;
    }
    // Holds at once for an empty line, since start_ is then 0 and so is the size.
    bool AtLineEnd() const override { return start_ >= line_.size(); }
    std::string CurrentTokenText() const override { return line_.substr(start_, end_ - start_); }
    TTxHighlighterAttributes* CurrentTokenAttribute() const override
    {
        if (AtLineEnd())
            return nullptr;
        // The first byte decides the attribute, which matches how Measure chose the token's end.
        // Both must be changed together.
        return Attr(line_[start_] == '#' ? "Comment" : line_[start_] == '"' ? "String" : "Symbol");
    }
    int CurrentTokenKind() const override { return AtLineEnd() ? 0 : line_[start_]; }
    int CurrentTokenStart() const override { return static_cast<int>(start_); }
    // The next token starts where the last one ended. At the line's end Measure leaves both
    // offsets equal, so further calls stay there.
    void ScanNextToken() override
    {
        start_ = end_;
        Measure();
    }
    // The line number is ignored and nothing is carried over from the line before, so a string or
    // comment ends with its line at the latest.
    void BeginLine(const std::string& text, int) override
    {
        line_ = text;
        start_ = 0;
        Measure();
    }

private:
    // Sets end_ from start_. Before the line's end a token has at least one byte, so repeated
    // scanning moves on and finishes. A quote without a partner takes the rest of the line.
    void Measure()
    {
        end_ = start_;
        if (start_ >= line_.size())
            return;
        if (line_[start_] == '#') {
            end_ = line_.size();
        } else if (line_[start_] == '"') {
            const std::size_t close = line_.find('"', start_ + 1);
            end_ = close == std::string::npos ? line_.size() : close + 1;
        } else {
            end_ = start_ + 1;
        }
    }
    std::string line_;
    // Offsets from 0 into line_, with end_ one past the token's last byte.
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

struct Words : ::testing::Test {
    TTxEdit edit;
    void SetUp() override { ShowWithTestFont(edit); }
};

TEST_F(Words, WordBoundariesOnTheDefaultSets)
{
    // The literals are split after 0xE4 and 0xD7 because the following b is a hex digit and would
    // become part of the escape.
    edit.Lines()->SetText("foo.bar\r\n  next word\r\na\xE4" "b c\r\na\xD7" "b");
    EXPECT_EQ(edit.WordAtPosition(BufferCoord(2, 1)), "foo");
    struct Case { TBufferCoord from, next, previous; };
    // A line's end is the column after its last char: (8, 1) for the 7 chars of foo.bar, (12, 2)
    // for the 11 of the second line, (6, 3) for the 5 of the third. Moving back from char 1 of the
    // text stays there.
    const Case cases[] = {
        {{1, 1}, {5, 1}, {1, 1}},  // foo.bar: Ctrl+Right lands on bar
        {{8, 1}, {3, 2}, {5, 1}},  // the line end goes to the next line's first word
        {{1, 2}, {3, 2}, {8, 1}},  // char 1 goes back to the previous line's end
        {{1, 3}, {5, 3}, {12, 2}}, // 0xE4 belongs to the word
        {{1, 4}, {3, 4}, {6, 3}},  // 0xD7 does not
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edit.NextWordStartFrom(c.from), c.next) << c.from.CharPos << "," << c.from.LineNo;
        EXPECT_EQ(edit.PreviousWordStartFrom(c.from), c.previous) << c.from.CharPos << "," << c.from.LineNo;
    }
    EXPECT_EQ(edit.PreviousWordStartFrom(BufferCoord(6, 1)), BufferCoord(5, 1));
    // The end of a word is the position after its last char, so bar, chars 5 to 7, ends at 8.
    EXPECT_EQ(edit.CurrentWordEndAt(BufferCoord(5, 1)), BufferCoord(8, 1));
    EXPECT_EQ(edit.NextWordStartFrom(BufferCoord(4, 4)), BufferCoord(4, 4)); // the last line's end stays

    edit.MoveCaretTo(BufferCoord(8, 1));
    edit.ProcessCommand(ecWordRight);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(3, 2));
    edit.ProcessCommand(ecSelWordLeft);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(8, 1));
    EXPECT_EQ(edit.SelectedText(), "\r\n  ");
}

TEST_F(Words, MatchingBracketsAcrossLines)
{
    edit.Lines()->SetText("f(a, [b]\r\n  (c)) x\r\n< {");
    struct Case { TBufferCoord at, match; };
    // (0, 0) stands for no match. It is expected for a letter, for <, which isn't treated as a
    // bracket, for the { that is never closed, and for a position past the text. The first pair
    // encloses both [b] and (c), so nested pairs must be stepped over.
    const Case cases[] = {
        {{2, 1}, {6, 2}}, {{6, 2}, {2, 1}}, {{6, 1}, {8, 1}}, {{8, 1}, {6, 1}}, {{3, 2}, {5, 2}},
        {{1, 1}, {0, 0}}, {{1, 3}, {0, 0}}, {{3, 3}, {0, 0}}, {{9, 9}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edit.MatchingBracketAt(c.at), c.match) << c.at.CharPos << "," << c.at.LineNo;

    // Jumping from an unmatched bracket or a non-bracket leaves the caret in place.
    edit.MoveCaretTo(BufferCoord(3, 3));
    edit.ProcessCommand(ecMatchBracket);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(3, 3));
    edit.MoveCaretTo(BufferCoord(2, 1));
    edit.ProcessCommand(ecMatchBracket);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(6, 2));
}

TEST_F(Words, BracketsInStringsAndCommentsDoNotCount)
{
    TQuoteSyntax syntax;
    edit.SetHighlighter(&syntax);
    edit.Lines()->SetText("(a \")\" # )\r\n  b)");
    EXPECT_EQ(edit.MatchingBracketAt(BufferCoord(1, 1)), BufferCoord(4, 2));
    EXPECT_EQ(edit.MatchingBracketAt(BufferCoord(4, 2)), BufferCoord(1, 1));

    std::string token;
    TTxHighlighterAttributes* attri = nullptr;
    int start = 0;
    int kind = 0;
    ASSERT_TRUE(edit.TokenInfoAt(BufferCoord(5, 1), token, attri, start, kind));
    EXPECT_EQ(token, "\")\"");
    // The editor counts columns from 1, while the highlighter reports this token's start as offset
    // 3.
    EXPECT_EQ(start, 4);
    EXPECT_EQ(attri, syntax.Attr("String"));
    int length = 0;
    // Reset so that the next check proves the call set it. Char 6 is the closing quote, and the
    // span still starts at the opening one.
    attri = nullptr;
    ASSERT_TRUE(edit.TokenSpanAt(BufferCoord(6, 1), attri, start, length, kind));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(attri, syntax.Attr("String"));
    // The line has 10 chars, so column 20 holds no token. The failing TokenAt must also empty
    // token, which still holds the string found above.
    EXPECT_FALSE(edit.TokenSpanAt(BufferCoord(20, 1), attri, start, length, kind));
    EXPECT_FALSE(edit.TokenAt(BufferCoord(20, 1), token, attri));
    EXPECT_EQ(attri, nullptr);
    EXPECT_TRUE(token.empty());
    // The editor belongs to the fixture and outlives the local highlighter, so it has to let go of
    // it first.
    edit.SetHighlighter(nullptr);
}

TEST_F(Words, ThePaintedPairIsSearchedInBoundedTime)
{
    std::string text = "(";
    for (int i = 0; i < 200000; ++i)
        text += "\r\nx";
    edit.Lines()->SetText(text);
    EXPECT_EQ(edit.MatchingBracketNear(BufferCoord(1, 1)), BufferCoord(0, 0));
    // A partner within reach is still found.
    edit.Lines()->Put(1000, ")");
    EXPECT_EQ(edit.MatchingBracketNear(BufferCoord(1, 1)), BufferCoord(1, 1001));
}

TEST_F(Words, ThePaintedPairIsSearchedOnlyAMegabyteFarOnAVeryLongLine)
{
    // "((" x100 ")" then 2 MB and the outer partner: the inner pair is found both ways, the outer
    // one lies beyond what a search reads, with and without a highlighter.
    const std::string text = "((" + std::string(100, 'x') + ")" + std::string(std::size_t{2} << 20, 'y') + ")";
    // The inner partner is at 2 + 100 + 1 = 103 and the outer one at 103 + 2,097,152 + 1 =
    // 2,097,256.
    const int last = static_cast<int>(text.size());
    TQuoteSyntax syntax;
    // The casts give both list elements one type, without which the loop's list couldn't be
    // deduced.
    for (TTxCustomHighlighter* highlighter : {static_cast<TTxCustomHighlighter*>(nullptr),
                                             static_cast<TTxCustomHighlighter*>(&syntax)}) {
        edit.SetHighlighter(highlighter);
        edit.Lines()->SetText(text);
        EXPECT_EQ(edit.MatchingBracketNear(BufferCoord(2, 1)), BufferCoord(103, 1));
        EXPECT_EQ(edit.MatchingBracketNear(BufferCoord(103, 1)), BufferCoord(2, 1));
        EXPECT_EQ(edit.MatchingBracketNear(BufferCoord(1, 1)), BufferCoord(0, 0));
        EXPECT_EQ(edit.MatchingBracketNear(BufferCoord(last, 1)), BufferCoord(0, 0));
    }
    edit.SetHighlighter(nullptr);
}

TEST_F(Words, MatchBracketFindsThePartnerHoweverFar)
{
    // 5,001 lines apart, and 2 MB apart on one line, with and without a highlighter that skips
    // brackets in strings on the way.
    std::string lines = "{";
    for (int i = 0; i < 5000; ++i)
        lines += "\r\nx \"}\"";
    lines += "\r\n}";
    const std::string wide = "(" + std::string(std::size_t{2} << 20, 'y') + "\")\")";
    TQuoteSyntax syntax;
    for (TTxCustomHighlighter* highlighter : {static_cast<TTxCustomHighlighter*>(nullptr),
                                             static_cast<TTxCustomHighlighter*>(&syntax)}) {
        SCOPED_TRACE(highlighter ? "highlighter" : "none");
        edit.SetHighlighter(highlighter);
        edit.Lines()->SetText(lines);
        const TBufferCoord close = highlighter ? BufferCoord(1, 5002) : BufferCoord(4, 2);
        EXPECT_EQ(edit.MatchingBracketAt(BufferCoord(1, 1)), close);
        // Searching back without a highlighter, each quoted } opens another level that the single
        // { can't close, so there is no match.
        EXPECT_EQ(edit.MatchingBracketAt(BufferCoord(1, 5002)), highlighter ? BufferCoord(1, 1) : BufferCoord(0, 0));
        edit.MoveCaretTo(BufferCoord(1, 1));
        edit.ProcessCommand(ecMatchBracket);
        EXPECT_EQ(edit.CaretPosition(), close);

        edit.Lines()->SetText(wide);
        const int last = static_cast<int>(wide.size());
        // The text ends in quote, bracket, quote, bracket. The quoted bracket is at last - 2 and
        // counts only without a highlighter.
        EXPECT_EQ(edit.MatchingBracketAt(BufferCoord(1, 1)), BufferCoord(highlighter ? last : last - 2, 1));
        EXPECT_EQ(edit.MatchingBracketAt(BufferCoord(last, 1)), highlighter ? BufferCoord(1, 1) : BufferCoord(0, 0));
    }
    edit.SetHighlighter(nullptr);
}

} // namespace
