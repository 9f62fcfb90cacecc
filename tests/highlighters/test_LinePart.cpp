// A reader that needs the tokens of a long line only up to a byte (painting, lookups) gets from
// a part of the line exactly the tokens that the whole line gives, whatever runs across the part.
#include "editor/TxEditHighlighter.h"
#include "highlighters/TxHighlighterCpp.h"
#include "highlighters/TxHighlighterFamily.h"
#include "highlighters/TxHighlighterHtml.h"
#include "highlighters/TxHighlighterPas.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

struct PartToken {
    int start;
    int length;
    int kind;
    const TTxHighlighterAttributes* attr;
    bool operator==(const PartToken&) const = default;
};

void PrintTo(const PartToken& t, std::ostream* os) { *os << "{" << t.start << "+" << t.length << " kind " << t.kind << "}"; }

// The tokens that start before need; need = kWholeLine walks the whole line. Also the range at
// the line's end after the walk scanned on to it.
std::vector<PartToken> TokensBefore(TTxCustomHighlighter& h, std::string_view line, std::uintptr_t range,
                                    std::size_t need, std::uintptr_t* endRange = nullptr)
{
    const std::size_t upTo = std::min(need, line.size());
    TTxTokenWalk walk(h);
    walk.BeginLine(line, 4, range, need);
    std::vector<PartToken> out;
    TTxLineToken t;
    while (walk.Next(t) && static_cast<std::size_t>(t.start) < upTo)
        out.push_back({t.start, static_cast<int>(t.text.size()), t.kind, t.attr});
    if (endRange) {
        walk.ScanToLineEnd();
        *endRange = walk.RangeState();
    }
    return out;
}

// The walk that needs the tokens before need gives those of the walk over the whole line, and
// scanned on to the line's end the same range.
void ExpectTheWholeLinesTokens(TTxCustomHighlighter& h, std::string_view line, std::uintptr_t range, std::size_t need)
{
    SCOPED_TRACE(need);
    std::uintptr_t wholeEnd = 0;
    std::vector<PartToken> want = TokensBefore(h, line, range, TTxTokenWalk::kWholeLine, &wholeEnd);
    std::erase_if(want, [need](const PartToken& t) { return static_cast<std::size_t>(t.start) >= need; });
    std::uintptr_t partEnd = 0;
    EXPECT_EQ(TokensBefore(h, line, range, need, &partEnd), want);
    EXPECT_EQ(partEnd, wholeEnd);
}

// piece repeated to a line longer than a part, with what the middle holds between the halves.
std::string LongLine(const std::string& piece, const std::string& middle)
{
    const std::size_t half = 3 * TTxFamilyHighlighter::kPartMargin;
    std::string line;
    while (line.size() < half)
        line += piece;
    line += middle;
    while (line.size() < 2 * half + middle.size())
        line += piece;
    return line;
}

struct PartCase {
    const char* name;
    std::function<TTxCustomHighlighter*()> make;
    std::string piece;
    std::string middle;   // put at the line's middle, where one of the needs falls
    bool fromOpenRange;   // the line starts inside what the opener leaves open
    const char* opener;
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class LinePart : public ::testing::TestWithParam<PartCase> {};

TEST_P(LinePart, GivesTheTokensOfTheWholeLine)
{
    const PartCase& c = GetParam();
    std::unique_ptr<TTxCustomHighlighter> h(c.make());
    std::uintptr_t range = 0;
    h->ClearRange();
    if (c.fromOpenRange) {
        TTxTokenWalk open(*h);
        open.BeginLine(c.opener, 0);
        open.ScanToLineEnd();
        range = open.RangeState();
    } else {
        range = h->RangeState();
    }
    const std::string line = LongLine(c.piece, c.middle);
    const std::size_t middle = 3 * TTxFamilyHighlighter::kPartMargin;
    for (const std::size_t need : {std::size_t{1}, std::size_t{1000}, middle - 5, middle + 3, middle + c.middle.size() / 2,
                                   line.size() - 10})
        ExpectTheWholeLinesTokens(*h, line, range, need);
}

// A comment or string opened in the middle and running far beyond what a part holds.
std::string Spanning(const char* open, const char* close)
{
    return std::string(open) + std::string(3 * TTxFamilyHighlighter::kPartMargin, 'c') + close;
}

const PartCase kPartCases[] = {
    {"CppCode", [] { return new TTxCppSyntax(nullptr); }, "x = f(a[i], \"s\") + 0x1F; /* c */ while ", "", false, ""},
    {"CppCommentAcross", [] { return new TTxCppSyntax(nullptr); }, "int a = 1; ", Spanning("/*", "*/"), false, ""},
    {"CppStringAcross", [] { return new TTxCppSyntax(nullptr); }, "s = \"t\"; ", Spanning("\"", "\""), false, ""},
    {"CppInsideComment", [] { return new TTxCppSyntax(nullptr); }, "a * b / c ", Spanning("*/ x /*", "*/"), true, "/* open"},
    {"PasCode", [] { return new TTxPasSyntax(nullptr); }, "begin x := 'a'; { c } (* d *) end; ", "", false, ""},
    {"PasCommentAcross", [] { return new TTxPasSyntax(nullptr); }, "y := 2; ", Spanning("{", "}"), false, ""},
    {"PasInsideComment", [] { return new TTxPasSyntax(nullptr); }, "x y z ", Spanning("*) a (*", "*)"), true, "(* open"},
    {"HtmlCode", [] { return new TTxHTMLSyntax(nullptr); }, "<a href=\"x\">t&amp;</a> ", "", false, ""},
    {"HtmlCommentAcross", [] { return new TTxHTMLSyntax(nullptr); }, "<b>t</b> ", Spanning("<!--", "-->"), false, ""},
    {"HtmlInsideTag", [] { return new TTxHTMLSyntax(nullptr); }, "t x=\"1\" ", Spanning("<i", ">"), true, "<p class=1"},
};

INSTANTIATE_TEST_SUITE_P(Languages, LinePart, ::testing::ValuesIn(kPartCases),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

// Every language on its own sample text made one long line, from the range its sample ends in.
class LinePartAll : public ::testing::TestWithParam<TTxHighlighterClass> {};

TEST_P(LinePartAll, SampleAsOneLineGivesTheTokensOfTheWholeLine)
{
    std::unique_ptr<TTxCustomHighlighter> h(GetParam().create(nullptr));
    std::string piece;
    for (const std::string& l : SplitLines(h->SampleSourceText()))
        piece += l + ' ';
    if (piece.size() < 2)
        piece = "x = 'y' // z ";
    h->ClearRange();
    const std::uintptr_t cleared = h->RangeState();
    const std::string line = LongLine(piece, "");
    for (const std::size_t need : {std::size_t{700}, line.size() / 2})
        ExpectTheWholeLinesTokens(*h, line, cleared, need);
}

INSTANTIATE_TEST_SUITE_P(Registered, LinePartAll, ::testing::ValuesIn(AllHighlighterClasses()),
                         [](const ::testing::TestParamInfo<TTxHighlighterClass>& info) {
                             return std::string(info.param.className);
                         });

} // namespace
