// A scan resumed from a state a highlighter marked inside a line gives, from the token in progress
// there on, exactly the tokens and the end range of the scan from the line's start: on every line
// of every resumable language's files, and on long lines across whose runs marks fall.
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterCpp.h"
#include "highlighters/TxHighlighterFamily.h"
#include "highlighters/TxHighlighterADSP21xx.h"
#include "highlighters/TxHighlighterAWK.h"
#include "highlighters/TxHighlighterAsm.h"
#include "highlighters/TxHighlighterBaan.h"
#include "highlighters/TxHighlighterBat.h"
#include "highlighters/TxHighlighterCAC.h"
#include "highlighters/TxHighlighterCPM.h"
#include "highlighters/TxHighlighterCSS.h"
#include "highlighters/TxHighlighterCache.h"
#include "highlighters/TxHighlighterDfm.h"
#include "highlighters/TxHighlighterDml.h"
#include "highlighters/TxHighlighterFortran.h"
#include "highlighters/TxHighlighterFoxpro.h"
#include "highlighters/TxHighlighterGWS.h"
#include "highlighters/TxHighlighterGalaxy.h"
#include "highlighters/TxHighlighterGeneral.h"
#include "highlighters/TxHighlighterHC11.h"
#include "highlighters/TxHighlighterHP48.h"
#include "highlighters/TxHighlighterHtml.h"
#include "highlighters/TxHighlighterIDL.h"
#include "highlighters/TxHighlighterIni.h"
#include "highlighters/TxHighlighterJScript.h"
#include "highlighters/TxHighlighterJava.h"
#include "highlighters/TxHighlighterKix.h"
#include "highlighters/TxHighlighterM3.h"
#include "highlighters/TxHighlighterModelica.h"
#include "highlighters/TxHighlighterMsg.h"
#include "highlighters/TxHighlighterPHP.h"
#include "highlighters/TxHighlighterPas.h"
#include "highlighters/TxHighlighterPerl.h"
#include "highlighters/TxHighlighterProgress.h"
#include "highlighters/TxHighlighterPython.h"
#include "highlighters/TxHighlighterSDD.h"
#include "highlighters/TxHighlighterSQL.h"
#include "highlighters/TxHighlighterSml.h"
#include "highlighters/TxHighlighterTclTk.h"
#include "highlighters/TxHighlighterVB.h"
#include "highlighters/TxHighlighterXML.h"
#include "highlighters/TxHighlighterRegistry.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// One token as the tests compare it: place, length, kind and attribute. The attribute is compared
// by pointer, which works because all walks over a line use the same highlighter object; tokens
// taken from two highlighter objects could differ here though they look alike.
struct Tok {
    int start;
    int length;
    int kind;
    const TTxHighlighterAttributes* attr;
    bool operator==(const Tok&) const = default;
};

// GoogleTest calls this to show a token in a failed comparison. The attribute is not printed, so
// two lists that look the same in a failure message differ in attr.
void PrintTo(const Tok& t, std::ostream* os) { *os << "{" << t.start << "+" << t.length << " kind " << t.kind << "}"; }

// Takes a state every step bytes.
class EveryStep : public TTxScanMarks {
public:
    // Next belongs to the base class, so it is set in the body and not in the initializer list.
    // Zero asks for the first state from the line's very start.
    explicit EveryStep(int step) : step_(step) { Next = 0; }
    void Mark(const TTxScanState& s) override
    {
        // The state is copied, since the resumed walks use it long after the marking walk has
        // moved on.
        states.push_back(s);
        // The next state is wanted step_ bytes after where this one was really taken, not at a
        // multiple of step_. With a step of 40960 and a state at 41000, the next is due from 81960
        // on.
        Next = s.pos + step_;
    }
    std::vector<TTxScanState> states;

private:
    // The least distance in bytes from one state to the next; 1 asks for a state at each further
    // position where the scan can give one.
    int step_;
};

// What one walk gave. The range has a meaning only if the walk was told to go to the line's end;
// otherwise it stays 0 and must not be compared.
struct Walked {
    std::vector<Tok> tokens;  // the tokens that start before need
    std::uintptr_t endRange = 0;
};

// Drains a walk that BeginLine or ResumeLine has already set up, so the same code collects the
// tokens of whole, resumed and partial scans.
Walked Walk(TTxTokenWalk& walk, std::size_t need, bool toEnd)
{
    Walked w;
    TTxLineToken t;
    // The first token that starts at or after need ends the loop and is dropped, though the walk
    // has already gone past it. Tokens flagged rest are skipped without ending the loop, so they
    // never take part in a comparison.
    while (walk.Next(t) && static_cast<std::size_t>(t.start) < need)
        if (!t.rest)
            w.tokens.push_back({t.start, static_cast<int>(t.text.size()), t.kind, t.attr});
    if (toEnd) {
        // The range is read only after the scan has reached the line's end, because the loop above
        // may have stopped before it.
        walk.ScanToLineEnd();
        w.endRange = walk.RangeState();
    }
    // Tokens are in line order, which the callers rely on when they look at the first and the last
    // one.
    return w;
}

// For each state marked on the line: the resumed walk, whole and up to a byte after the state,
// gives what the walk from the start gives from the token in progress there on. Answers how many
// of the states lay inside a token.
int ExpectResumesMatch(TTxCustomHighlighter& h, std::string_view line, std::uintptr_t range, int step,
                        std::size_t needAfter)
{
    // Declared before the walk that gets its address, so it outlives that walk.
    EveryStep marks(step);
    TTxTokenWalk walk(h);
    // The marks are set before the line begins, so that a state at byte 0 can be taken too.
    walk.SetScanMarks(&marks);
    walk.BeginLine(line, 3, range);
    // This one walk yields both the reference tokens and the end range, and fills marks.states on
    // the way. The states are therefore complete before the first of them is resumed.
    const Walked whole = Walk(walk, TTxTokenWalk::kWholeLine, true);
    int inside = 0;
    for (const TTxScanState& s : marks.states) {
        // A nonzero resume means that the state was taken in the middle of a token. It is counted
        // before the checks, so the answer tells how many such states were tried, not how many
        // passed.
        inside += s.resume != 0;
        SCOPED_TRACE(testing::Message() << "state at " << s.pos << " in token from " << s.tokenStart);
        std::vector<Tok> want;
        // Keeps the token in progress whole, from its own start, and all that follow. For a state
        // at 15, a token covering 10 to 30 stays since 30 > 15, while one that ends exactly at 15
        // is left out.
        for (const Tok& t : whole.tokens)
            if (t.start + t.length > s.pos)
                want.push_back(t);
        // Checks the state itself before resuming from it. Inside a token that began at 10, a
        // state at 15 gives min(10, 15) = 10, which must be where the first wanted token starts;
        // the minimum also keeps a tokenStart beyond the state from counting. At the line's end
        // want can be empty, and then there is no token to check against.
        if (!want.empty() && want.front().start != std::min(s.tokenStart, s.pos)) {
            ADD_FAILURE() << "the state is not where a token of the scan from the start is";
            // Only this state is given up; the later ones are still tried.
            continue;
        }
        TTxTokenWalk resumed(h);
        // No range is passed: the state alone has to carry whatever the scan needs to know of the
        // line before it and of the lines above.
        resumed.ResumeLine(line, 3, s);
        const Walked got = Walk(resumed, TTxTokenWalk::kWholeLine, true);
        EXPECT_EQ(got.tokens, want);
        // Equal tokens are not enough. A wrong range at the line's end would color the following
        // lines wrongly even if this line came out right.
        EXPECT_EQ(got.endRange, whole.endRange);
        // With needAfter 0 the partial walk is left out, which suits the run over the files, where
        // a state is asked for at each byte.
        if (needAfter > 0) {
            const std::size_t need = static_cast<std::size_t>(s.pos) + needAfter;
            // A token that starts before need stays even if it runs past it. For a state at 40960
            // and needAfter 1000, need is 41960: a token from 41950 is kept whole, one from 41960
            // is erased.
            std::erase_if(want, [need](const Tok& t) { return static_cast<std::size_t>(t.start) >= need; });
            TTxTokenWalk part(h);
            part.ResumeLine(line, 3, s, need);
            // Not scanned to the line's end, so only the tokens are taken and the range is not
            // compared. This list hides the outer one of the same name.
            std::vector<Tok> got = Walk(part, need, false).tokens;
            // A run that reaches well past what the part holds may be handed out cut there.
            if (!got.empty() && got.size() == want.size() && got.back().length < want.back().length &&
                static_cast<std::size_t>(got.back().start + got.back().length) >=
                    need + TTxFamilyHighlighter::kPartMargin)
                got.back().length = want.back().length;
            // A last token cut far enough out has had its length evened out above, but its start,
            // kind and attribute are still compared here. One cut closer to need than kPartMargin
            // keeps its short length and fails.
            EXPECT_EQ(got, want) << "need " << need;
        }
    }
    // Callers that must be sure a long token was really entered check this number; the others
    // ignore it.
    return inside;
}

// Turns a class name into the name of its data folder by cutting three characters in front and six
// at the end: TTxCppSyntax has 12 characters, so 12 - 3 - 6 = 3 are taken from index 3, giving
// Cpp. The name has to be at least nine characters long for the count to hold.
std::string NameOf(const TTxHighlighterClass& c)
{
    const std::string n = c.className;
    return n.substr(3, n.size() - 3 - 6);
}

// Walks each file the way an editor would, line after line with the range carried over, and
// resumes from every state the scan offers. Languages that cannot resume are passed over, and a
// resumable one without a data folder ends the test at once.
TEST(ResumedScan, EveryResumableLanguageGoesOnFromEachTokenOfItsFiles)
{
    const fs::path root = fs::path(TX_TEST_DATA) / "highlighters";
    int resumable = 0;
    for (const TTxHighlighterClass& c : AllHighlighterClasses()) {
        std::unique_ptr<TTxCustomHighlighter> h(c.create(nullptr));
        if (!h->CanResumeScan())
            continue;
        ++resumable;
        SCOPED_TRACE(c.className);
        const fs::path dir = root / NameOf(c);
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& e : fs::directory_iterator(dir)) {
            // The .tokens files lie beside the sources in the same folder but are not source text
            // of the language.
            if (!e.is_regular_file() || e.path().extension() == ".tokens")
                continue;
            SCOPED_TRACE(e.path().filename().string());
            TTxEditStringList lines;
            lines.LoadFromFile(e.path().string());
            // Each file starts from the cleared range, so a comment left open at the end of one
            // file cannot run into the next.
            h->ClearRange();
            std::uintptr_t range = h->RangeState();
            for (int i = 0; i < lines.Count(); ++i) {
                SCOPED_TRACE(i + 1);
                // Step 1 asks for a state as often as possible. Each state rescans the rest of its
                // line, so the cost grows with the square of the line length.
                ExpectResumesMatch(*h, lines.View(i), range, 1, 0);
                // The check above does not hand back the line's end range and leaves the
                // highlighter wherever its last walk stopped. A plain walk without marks therefore
                // scans the line again to get the range for the next one.
                TTxTokenWalk walk(*h);
                walk.BeginLine(lines.View(i), i, range);
                walk.ScanToLineEnd();
                range = walk.RangeState();
            }
        }
    }
    // Guards against an empty pass: if CanResumeScan answered false everywhere, the loop would
    // check nothing and still succeed.
    EXPECT_GE(resumable, 2);
}

// piece repeated to about length bytes, with middle at the line's middle.
std::string Repeated(const std::string& piece, const std::string& middle, std::size_t length)
{
    // Pieces are added whole, so the result can run over: "ab" with no middle and length 5 stops
    // the first loop at 2 bytes and the second at 6. The middle counts toward the length, and
    // piece must not be empty or the loops would not end.
    std::string line;
    while (line.size() < length / 2)
        line += piece;
    line += middle;
    while (line.size() < length)
        line += piece;
    return line;
}

// One generated line and how to get the highlighter for it. make gives a new object that the
// caller owns, so no state is carried from one case to another.
struct LongCase {
    const char* name;
    std::function<TTxCustomHighlighter*()> make;
    std::string line;
    const char* opener;  // scanned before, so the line starts in what it leaves open
};

// Prints only the name, since the line itself is far too long for a failure message.
void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

class ResumedLongLine : public ::testing::TestWithParam<LongCase> {};

// The opener is scanned first and its end range becomes the start range of the long line. States
// come about every 40 KB, and each is resumed both for the whole line and for the next 1000 bytes.
// The number of states inside tokens is not checked, because some of these lines consist of short
// tokens.
TEST_P(ResumedLongLine, GoesOnFromStatesBetweenAndInsideTokens)
{
    const LongCase& c = GetParam();
    std::unique_ptr<TTxCustomHighlighter> h(c.make());
    h->ClearRange();
    TTxTokenWalk open(*h);
    open.BeginLine(c.opener, 0);
    open.ScanToLineEnd();
    ExpectResumesMatch(*h, c.line, open.RangeState(), 40 * 1024, 1000);
}

// Both lengths are multiples of the highlighter's own kLongRun, so the lines stay long against it
// if that constant changes. They stand before the case tables, which are built from them in order
// of definition.
const std::size_t kLong = 5 * TTxFamilyHighlighter::kLongRun;
const std::string kRun(3 * TTxFamilyHighlighter::kLongRun, 'Q');

// In CppString the repeated piece holds an escaped quote and an escaped backslash, so a scan
// resumed inside the string must not take either for its end. CppStringGoingOn starts in a string
// that the opener's final backslash carries over, and the quote at the line's middle closes it.
const LongCase kLongCases[] = {
    {"CppTokens", [] { return new TTxCppSyntax(nullptr); },
     Repeated("x = f(a[i], \"s\") + 0x1F; /* c */ ", "#define y /* d */", kLong), ""},
    {"CppString", [] { return new TTxCppSyntax(nullptr); }, "s = \"" + Repeated("ab\\\"\\\\c", "", kLong) + "\"; t", ""},
    {"CppUnclosedString", [] { return new TTxCppSyntax(nullptr); }, "s = \"" + Repeated("QUJD", "", kLong) + "\\", ""},
    {"CppStringGoingOn", [] { return new TTxCppSyntax(nullptr); }, Repeated("ab", "\" x = 1;", kLong), "s = \"a\\"},
    {"CppStringsAcross", [] { return new TTxCppSyntax(nullptr); }, "a \"" + kRun + "\" + \"" + kRun + "\" b", ""},
    {"GalaxyWord", [] { return new TTxGalaxySyntax(nullptr); }, std::string(kLong, 'a'), ""},
    {"GalaxyWords", [] { return new TTxGalaxySyntax(nullptr); }, "SEND " + kRun + " ; " + kRun, ""},
    {"GalaxyMessage", [] { return new TTxGalaxySyntax(nullptr); }, "x " + kRun + " y", "@"},
    // Far into the line, what stands before a token from the line's start on still decides it.
    {"DmlLeadingComment", [] { return new TTxDmlSyntax(nullptr); }, std::string(kLong, ' ') + "! c", ""},
    {"CacheLeadingDirective", [] { return new TTxCacheSyntax(nullptr); }, std::string(kLong, ' ') + "#define x", ""},
};

// The case name becomes part of the test name, so it has to be unique in its table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ResumedLongLine, ::testing::ValuesIn(kLongCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The long tokens of every kind that carries text far: comments, directives, strings, quoted
// names, CDATA and the like, opened on the line or by the line before, closed or left open. The
// body holds blanks, stars and slashes but none of the closers.
const std::string kBody = Repeated("ab * c / d ", "", 3 * TTxFamilyHighlighter::kLongRun);

// Spares the table below a lambda for each row. The object is made only when the test calls the
// function, and the test's unique_ptr takes it over.
template <class H>
std::function<TTxCustomHighlighter*()> Make()
{
    return [] { return new H(nullptr); };
}

TTxCustomHighlighter* GeneralWithComments()
{
    // The general highlighter has its comment styles set from outside, so Make alone would not do
    // for the rows with (* and //. They are set before any scan begins.
    auto* h = new TTxGeneralSyntax(nullptr);
    h->SetComments({csAnsiStyle, csCPPStyle});
    return h;
}

// Rows with two bodies put a doubled or escaped quote between them, so states fall on both sides
// of a quote that must not close the string. Nested comments need their depth kept: after the
// opener "(* a (* b" two levels are open, the first "*)" leaves one, and only the second puts y
// outside. The CSS selector and property use kRun, as the blanks and signs in kBody would break up
// a name. Where an opener such as <?php or CODEM is given, the line is scanned from the range it
// leaves.
const LongCase kLongTokenCases[] = {
    {"CppLineComment", Make<TTxCppSyntax>(), "x = 1; //" + kBody, ""},
    {"CppBlockComment", Make<TTxCppSyntax>(), "x /*" + kBody + "*/ y = 2;", ""},
    {"CppBlockCommentOpen", Make<TTxCppSyntax>(), "x /*" + kBody, ""},
    {"CppBlockCommentGoingOn", Make<TTxCppSyntax>(), kBody + "*/ y", "/* a"},
    {"CppDirective", Make<TTxCppSyntax>(), "#define X " + kBody + " /* c */ y", ""},
    {"CppDirectiveComment", Make<TTxCppSyntax>(), "#define X /*" + kBody + "*/ y", ""},
    {"CppDirectiveGoingOn", Make<TTxCppSyntax>(), kBody + "\\", "#define X \\"},
    {"CppChar", Make<TTxCppSyntax>(), "c = '" + kBody + "' + 1", ""},
    {"PasBraceComment", Make<TTxPasSyntax>(), "x := {" + kBody + "} y", ""},
    {"PasAnsiComment", Make<TTxPasSyntax>(), "x := (*" + kBody + "*) y", ""},
    {"PasAnsiCommentGoingOn", Make<TTxPasSyntax>(), kBody + "*) y", "(* a"},
    {"PasLineComment", Make<TTxPasSyntax>(), "x := 1; //" + kBody, ""},
    {"PasString", Make<TTxPasSyntax>(), "s := '" + kBody + "''" + kBody + "'; y", ""},
    {"JavaDocComment", Make<TTxJavaSyntax>(), "x /**" + kBody + "*/ y", ""},
    {"JavaString", Make<TTxJavaSyntax>(), "s = \"" + kBody + "\"; y", ""},
    {"JavaLineComment", Make<TTxJavaSyntax>(), "x; //" + kBody, ""},
    {"JScriptComment", Make<TTxJScriptSyntax>(), "x /*" + kBody + "*/ y", ""},
    {"JScriptString", Make<TTxJScriptSyntax>(), "s = '" + kBody + "'; y", ""},
    {"PHPDoubleQuoted", Make<TTxPHPSyntax>(), "$s = \"" + kBody + "\"; $y", "<?php"},
    {"PHPComment", Make<TTxPHPSyntax>(), "x /*" + kBody + "*/ y", "<?php"},
    {"PerlString", Make<TTxPerlSyntax>(), "$s = \"" + kBody + "\"; # " + kBody, ""},
    {"PythonTriple", Make<TTxPythonSyntax>(), "s = '''" + kBody + "''' + x", ""},
    {"PythonString", Make<TTxPythonSyntax>(), "s = \"" + kBody + "\" # " + kBody, ""},
    {"PythonContinued", Make<TTxPythonSyntax>(), kBody + "' + x", "s = 'a\\"},
    {"SQLString", Make<TTxSQLSyntax>(), "select '" + kBody + "' from t -- " + kBody, ""},
    {"SQLComment", Make<TTxSQLSyntax>(), "select /*" + kBody + "*/ x", ""},
    {"SQLQuotedName", Make<TTxSQLSyntax>(), "select \"" + kBody + "\" from t", ""},
    {"XMLComment", Make<TTxXMLSyntax>(), "<a><!--" + kBody + "--> b</a>", ""},
    {"XMLCData", Make<TTxXMLSyntax>(), "<a><![CDATA[" + kBody + "]]> b</a>", ""},
    {"XMLInstruction", Make<TTxXMLSyntax>(), "<?xml " + kBody + "?><a/>", ""},
    {"IniComment", Make<TTxIniSyntax>(), ";" + kBody, ""},
    {"BatRemark", Make<TTxBatSyntax>(), "rem " + kBody, ""},
    {"GalaxyComment", Make<TTxGalaxySyntax>(), "x ;" + kBody, ""},
    {"ADSP21xxLineComment", Make<TTxADSP21xxSyntax>(), "x !" + kBody, ""},
    {"ADSP21xxBraceComment", Make<TTxADSP21xxSyntax>(), "x {" + kBody + "} y", ""},
    {"ADSP21xxString", Make<TTxADSP21xxSyntax>(), "x '" + kBody + "' y", ""},
    {"AWKComment", Make<TTxAWKSyntax>(), "x #" + kBody, ""},
    {"AWKString", Make<TTxAWKSyntax>(), "x \"" + kBody + "\" y", ""},
    {"AWKUnclosedString", Make<TTxAWKSyntax>(), "x '" + kBody, ""},
    {"AsmComment", Make<TTxAsmSyntax>(), "mov ax, 1 ;" + kBody, ""},
    {"AsmString", Make<TTxAsmSyntax>(), "db '" + kBody + "', 0", ""},
    {"BaanDirective", Make<TTxBaanSyntax>(), "#define x " + kBody, ""},
    {"BaanString", Make<TTxBaanSyntax>(), "s = \"" + kBody + "\" y", ""},
    {"CACBlockComment", Make<TTxCACSyntax>(), "x /*" + kBody + "*/ y", ""},
    {"CACLineComment", Make<TTxCACSyntax>(), "x //" + kBody, ""},
    {"CACDirective", Make<TTxCACSyntax>(), "#define X " + kBody + "// c", ""},
    {"CACString", Make<TTxCACSyntax>(), "s := '" + kBody + "' y", ""},
    {"CssComment", Make<TTxCssSyntax>(), "a { /*" + kBody + "*/ b: c }", ""},
    {"CssCommentGoingOn", Make<TTxCssSyntax>(), kBody + "*/ b: c }", "a { /* x"},
    {"CssString", Make<TTxCssSyntax>(), "a { b: \"" + kBody + "\" }", ""},
    {"CssValue", Make<TTxCssSyntax>(), "a { b: " + kBody + "; c: d }", ""},
    {"CssSelector", Make<TTxCssSyntax>(), kRun + " { b: c }", ""},
    {"CssProperty", Make<TTxCssSyntax>(), "a { " + kRun + ": c }", ""},
    {"DfmBinaryData", Make<TTxDfmSyntax>(), "Data = {" + kBody + "} x", ""},
    {"DfmString", Make<TTxDfmSyntax>(), "Caption = '" + kBody + "''" + kBody + "' x", ""},
    {"DmlComment", Make<TTxDmlSyntax>(), "  !" + kBody, ""},
    {"DmlString", Make<TTxDmlSyntax>(), "x = \"" + kBody + "\" y", ""},
    {"FortranComment", Make<TTxFortranSyntax>(), "x = 1 !" + kBody, ""},
    {"FortranString", Make<TTxFortranSyntax>(), "s = \"" + kBody + "\" // y", ""},
    {"FoxproComment", Make<TTxFoxproSyntax>(), "x = 1 &&" + kBody, ""},
    {"FoxproString", Make<TTxFoxproSyntax>(), "s = {" + kBody + "} + y", ""},
    {"GWScriptBlockComment", Make<TTxGWScriptSyntax>(), "x /*" + kBody + "*/ y", ""},
    {"GWScriptLineComment", Make<TTxGWScriptSyntax>(), "x //" + kBody, ""},
    {"GWScriptString", Make<TTxGWScriptSyntax>(), "s = \"" + kBody + "\\\"" + kBody + "\" y", ""},
    {"GeneralAnsiComment", GeneralWithComments, "x (*" + kBody + "*) y", ""},
    {"GeneralLineComment", GeneralWithComments, "x //" + kBody, ""},
    {"GeneralString", GeneralWithComments, "s = '" + kBody + "' y", ""},
    {"IdlBlockComment", Make<TTxIdlSyntax>(), "x /*" + kBody + "*/ y", ""},
    {"IdlLineComment", Make<TTxIdlSyntax>(), "x //" + kBody, ""},
    {"IdlString", Make<TTxIdlSyntax>(), "s = \"" + kBody + "\" y", ""},
    {"KixComment", Make<TTxKixSyntax>(), "x = 1 ;" + kBody, ""},
    {"KixString", Make<TTxKixSyntax>(), "s = '" + kBody + "' y", ""},
    {"M3NestedComment", Make<TTxM3Syntax>(), "x (* a (*" + kBody + "*) b *) y", ""},
    {"M3NestedCommentGoingOn", Make<TTxM3Syntax>(), kBody + "*) b *) y", "(* a (* b"},
    {"M3String", Make<TTxM3Syntax>(), "s := \"" + kBody + "\" y", ""},
    {"M3Char", Make<TTxM3Syntax>(), "c := '" + kBody + "''" + kBody + "' y", ""},
    {"ModelicaBlockComment", Make<TTxModelicaSyntax>(), "x /*" + kBody + "*/ y", ""},
    {"ModelicaLineComment", Make<TTxModelicaSyntax>(), "x //" + kBody, ""},
    {"ModelicaString", Make<TTxModelicaSyntax>(), "s = \"" + kBody + "\\\"" + kBody + "\" y", ""},
    {"ModelicaQuotedName", Make<TTxModelicaSyntax>(), "x = '" + kBody + "' y", ""},
    {"MsgComment", Make<TTxMsgSyntax>(), "x {" + kBody + "} y", ""},
    {"MsgString", Make<TTxMsgSyntax>(), "x '" + kBody + "' y", ""},
    {"SDDComment", Make<TTxSDDSyntax>(), "x {" + kBody + "} y", ""},
    {"SMLComment", Make<TTxSMLSyntax>(), "x (*" + kBody + "*) y", ""},
    {"SMLString", Make<TTxSMLSyntax>(), "s = \"" + kBody + "\\\"" + kBody + "\" y", ""},
    {"TclTkComment", Make<TTxTclTkSyntax>(), "set x 1 #" + kBody, ""},
    {"TclTkString", Make<TTxTclTkSyntax>(), "set s \"" + kBody + "\\\"" + kBody + "\" y", ""},
    {"VBComment", Make<TTxVBSyntax>(), "x = 1 '" + kBody, ""},
    {"VBRem", Make<TTxVBSyntax>(), "x = 1 rem " + kBody, ""},
    {"VBString", Make<TTxVBSyntax>(), "s = \"" + kBody + "\" y", ""},
    {"CPMNestedComment", Make<TTxCPMSyntax>(), "x { a {" + kBody + "} b } y", ""},
    {"CPMNestedCommentGoingOn", Make<TTxCPMSyntax>(), kBody + "} b } y", "{ a {"},
    {"CPMString", Make<TTxCPMSyntax>(), "s = \"" + kBody + "\"\" y", ""},
    {"CacheComment", Make<TTxCacheSyntax>(), " set x=1 ;" + kBody, ""},
    // A '#' after the string is no directive, though only blanks and '#' stood before the string.
    {"CacheString", Make<TTxCacheSyntax>(), "\"" + kBody + "\" #define x", ""},
    {"CacheEmbedded", Make<TTxCacheSyntax>(), " &sql(a (" + kBody + ") b) #x", ""},
    {"HC11Comment", Make<TTxHC11Syntax>(), "\tLDAA\t#$05\t" + kBody, ""},
    {"HC11String", Make<TTxHC11Syntax>(), "\tFCC\t\"" + kBody + "\" x", ""},
    {"HP48RplComment", Make<TTxHP48Syntax>(), "x ( " + kBody + " ) y", ""},
    {"HP48LineComment", Make<TTxHP48Syntax>(), "* " + kBody, ""},
    {"HP48AsmComment", Make<TTxHP48Syntax>(), "x (* " + kBody + " *) y", "CODEM"},
    {"HP48AsmLineComment", Make<TTxHP48Syntax>(), "x % " + kBody, "CODEM"},
    {"HP48SasmComment", Make<TTxHP48Syntax>(), "LABEL OPC ARG " + kBody, "CODE"},
    {"HTMLComment", Make<TTxHTMLSyntax>(), "<!--" + kBody + "--> x", ""},
    {"HTMLCommentGoingOn", Make<TTxHTMLSyntax>(), kBody + "--> x", "<!-- a"},
    {"HTMLText", Make<TTxHTMLSyntax>(), "<p>" + kBody + "&amp;" + kBody + "</p>", ""},
    {"HTMLValue", Make<TTxHTMLSyntax>(), "<a href=\"" + kBody + "\">x</a>", ""},
    {"ProgressNestedComment", Make<TTxProgressSyntax>(), "x /* a /*" + kBody + "*/ b */ y", ""},
    {"ProgressReference", Make<TTxProgressSyntax>(), "x {abc {" + kBody + "} d} y", ""},
    {"ProgressPreprocessor", Make<TTxProgressSyntax>(), "&scoped-define x " + kBody + "~", ""},
    {"ProgressString", Make<TTxProgressSyntax>(), "s = \"" + kBody + "\" y", ""},
};

// A suite of its own, apart from ResumedLongLine, because its lines must pass the stricter demand
// on states inside a token.
class ResumedLongToken : public ::testing::TestWithParam<LongCase> {};

TEST_P(ResumedLongToken, GoesOnFromStatesInsideTheToken)
{
    const LongCase& c = GetParam();
    std::unique_ptr<TTxCustomHighlighter> h(c.make());
    ASSERT_TRUE(h->CanResumeScan());
    h->ClearRange();
    TTxTokenWalk open(*h);
    open.BeginLine(c.opener, 0);
    open.ScanToLineEnd();
    // At least two states have to fall inside a token. Without this a row would pass even if the
    // highlighter gave states only between tokens, and the resuming of its long token would go
    // untested.
    EXPECT_GE(ExpectResumesMatch(*h, c.line, open.RangeState(), 40 * 1024, 1000), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ResumedLongToken, ::testing::ValuesIn(kLongTokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
