// The Standard ML highlighter: keyword table, byte dispatch, strings, character literals, comments.
#include "highlighters/TxHighlighterSml.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxSMLSyntax::TSMLTokenKind;

// Words run over apostrophes too: x' and x'' are one identifier.
const TTxCharSet& WordChars()
{
    static const TTxCharSet set = StdWordChars() | CharSetOf("'");
    return set;
}

const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(146, FoldedCharValues(), false);
        t.AddList("abstype and andalso as case datatype do else end eqtype exception fn fun functor handle if in "
                  "include infix infixr let local nonfix of op open orelse raise rec sharing sig signature struct "
                  "structure then type val where while with withtype",
                  K::tkKeyword);
        return t;
    }();
    return table;
}

const TTxCharSet& NumberChars()
{
    static const TTxCharSet set = CharRange('0', '9') | CharSetOf(".EFLUXeflux");
    return set;
}

const TTxCharSet& OperatorChars()
{
    static const TTxCharSet set = CharSetOf("*+-/<=>~");
    return set;
}

bool IsLineBreakOrEnd(unsigned char c) { return c == 0 || c == '\r' || c == '\n'; }

// The text between the quotes of a character literal: one byte, an escape of a backslash, a
// quote or a control letter, or a backslash and three digits up to 255.
bool IsValidCharBody(const char* p, int len)
{
    if (len == 1)
        return p[0] != '\\';
    // An empty literal arrives here with p[0] being its closing quote, so it is rejected without a
    // length test of its own. So is a plain body of two or more bytes, such as ab.
    if (p[0] != '\\')
        return false;
    if (len == 2)
        return std::char_traits<char>::find("\\\"abnrt", 7, p[1]) != nullptr;
    // The digits are decimal: \065 gives 0 + 60 + 5 = 65 and passes, while \256 gives 256 and
    // fails. A backslash with two digits has length 3 and falls through to false.
    if (len == 4 && IsAsciiDigit(static_cast<unsigned char>(p[1])) && IsAsciiDigit(static_cast<unsigned char>(p[2])) &&
        IsAsciiDigit(static_cast<unsigned char>(p[3])))
        return (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0') <= 255;
    return false;
}

const char* const kFilter = "Standard ML Files (*.sml)|*.sml";

const char* const kSample =
    "(* Syntax highlighting *)\r\n"
    "load \"Real\";\r\n"
    "fun PrintNumber(x: int) =\r\n"
    "  let\r\n"
    "    val Number = real(x) / 10.0;\r\n"
    "    val Text = \"The Number is \" ^ Real.toString(~Number) ^ \"\\n\";\r\n"
    "  in\r\n"
    "    print Text;\r\n"
    "    if x = 0 then () else PrintNumber(x-1)\r\n"
    "  end;";

}  // namespace

TTxSMLSyntax::TTxSMLSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Standard ML", kFilter, tkLineEnd, rsNone, 3, true, true})
{
    AddAttributes({
        {atCharacter, "Character", {tkChar}, siNone, clBlue},
        {atComment, STxAttrComment, {tkComment}, siComment, clNavy, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clGreen, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}, siNone, clRed},
        {atOperator, "Operator", {tkOperator}, siNone, clMaroon},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString, clBlue},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atSyntaxError, "Syntax Error", {tkSyntaxError}, siNone, clRed, {fsBold}},
    });
    FinishConstruction();
}

TTxCharSet TTxSMLSyntax::IdentifierCharSet() const
{
    return LatinIdentChars();
}

std::string TTxSMLSyntax::SampleSourceText() const
{
    return kSample;
}

// Takes one token from pos_. range_ is what one line leaves to the next: an open comment or a
// string cut by a final backslash is continued before Dispatch may read the bytes as code.
void TTxSMLSyntax::Scan()
{
    switch (range_) {
    case rsComment:
        if (!ScanLineEnd(tkSpace))
            ContinueComment();
        return;
    case rsString:
        if (!ScanLineEnd(tkSpace)) {
            // Cleared before the body is read, because ContinueString sets rsString again if this
            // line too ends in a backslash and otherwise leaves range_ alone.
            range_ = rsNone;
            tokenKind_ = tkString;
            ContinueString();
        }
        return;
    default:
        range_ = rsNone;
        Dispatch();
    }
}

// The order of the branches matters: the two-byte openers #" and (* are tested before a lone # or
// (, which would otherwise take the first byte and leave the quote or star to start another token.
void TTxSMLSyntax::Dispatch()
{
    const unsigned char c = Cur();
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    if (IsAsciiLetter(c) || c == '_') {
        tokenKind_ = ScanKeywordWord(Keywords(), WordChars(), tkIdentifier);
    } else if (IsAsciiDigit(c)) {
        ++pos_;
        SkipNumberRun(NumberChars());
        tokenKind_ = tkNumber;
    } else if (c == '"') {
        ++pos_;
        tokenKind_ = tkString;
        ContinueString();
    } else if (c == '#' && Peek(1) == '"') {
        ScanCharLiteral();
    } else if (c == '(' && Peek(1) == '*') {
        // The closer is looked for from the '*', so "(*)" is a whole comment.
        ++pos_;
        // Set before the call, since ContinueComment resets range_ when it finds the closer and
        // otherwise leaves it, so that rsComment stands for the next line.
        range_ = rsComment;
        ContinueComment();
    } else if (c == '#' || c == '(') {
        ++pos_;
        tokenKind_ = tkIdentifier;
    } else if (c == ':') {
        // The token's length decides its kind on the next line. With basis_ on, :: is one two-byte
        // operator; with it off, the same text is two tkSymbol tokens. In := the colon is a symbol
        // and = a separate operator.
        pos_ += (basis_ && Peek(1) == ':') ? 2 : 1;
        tokenKind_ = pos_ - tokenStart_ == 2 ? tkOperator : tkSymbol;
    } else if (c == '@' || c == '^') {
        ++pos_;
        tokenKind_ = basis_ ? tkOperator : tkIdentifier;
    } else if (OperatorChars()[c]) {
        ++pos_;
        tokenKind_ = tkOperator;
    } else if (c == ',' || c == '.' || c == ';') {
        ++pos_;
        tokenKind_ = tkSymbol;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

// Entered past the opening quote, at the start of a continued line, or from ResumeToken in
// mid-string. Marks are placed at the top of the loop, hence not between a backslash and the quote
// it escapes, so pos_ is enough to go on from.
void TTxSMLSyntax::ContinueString()
{
    int markFrom = RunMarkFrom(kResumeStringBody);
    for (unsigned char c; !IsLineBreakOrEnd(c = Cur());) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeStringBody, markFrom);
        if (c == '\\') {
            if (Peek(1) == 0) {
                ++pos_;
                range_ = rsString;
                return;
            }
            // These two pairs are skipped whole so that their second byte is not examined: in
            // "a\\" the last quote closes the string, in "a\"b" the middle one does not. Other
            // escapes need no such care, as their second byte cannot close it.
            if (Peek(1) == '"' || Peek(1) == '\\') {
                pos_ += 2;
                continue;
            }
        }
        ++pos_;
        if (c == '"')
            return;
    }
    NoteRunEnd(kResumeStringBody);
}

// The body is judged from the opening quote on, so nothing before the line is read; a backslash
// takes the byte after it along, so #"\"" is one literal.
void TTxSMLSyntax::ScanCharLiteral()
{
    pos_ += 2;
    const int body = pos_;
    while (!IsLineBreakOrEnd(Cur()) && Cur() != '"')
        pos_ += (Cur() == '\\' && !IsLineBreakOrEnd(Peek(1))) ? 2 : 1;
    if (Cur() != '"') {
        tokenKind_ = tkSyntaxError;
        return;
    }
    tokenKind_ = IsValidCharBody(line_.Data() + body, pos_ - body) ? tkChar : tkSyntaxError;
    // The closing quote belongs to the token even when the body is invalid, so #"ab" is one error
    // token and its last quote does not open a string.
    ++pos_;
}

void TTxSMLSyntax::ContinueComment()
{
    tokenKind_ = tkComment;
    if (SkipPast("*)", range_))
        range_ = rsNone;
}
