// The Modelica highlighter: keyword table, byte dispatch and the three continuation scanners.
#include "highlighters/TxHighlighterModelica.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxModelicaSyntax::TModelicaTokenKind;

const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(138, CaseSensitiveCharValues(), false);
        t.AddList("algorithm and annotation assert block Boolean class connect connector constant der discrete "
                  "else elseif end equation extends external false final flow for function if in input Integer "
                  "loop model nondiscrete not or output package parameter partial protected public Real record "
                  "redeclare replaceable terminate then true type when while",
                  K::tkKeyword);
        return t;
    }();
    return table;
}

const TTxOperatorTable& Operators()
{
    static const TTxOperatorTable table{
        "/=", "/", "!=", "!",  "%=", "%", "*=",  "*", "==", "=", "^=",  "^",  "&&", "&=", "&",   "++",
        "+=", "+", "--", "-=", "->", "-", "...", ".", "::", ":", "<<=", "<<", "<=", "<",  ">>=", ">>",
        ">=", ">", "|=", "||", "|",  "(", ")",   ",", ";",  "@", "[",   "]",  "{",  "}",  "~",
    };
    return table;
}

bool IsLetterOrUnderscore(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

const TTxCharSet& NumberChars()
{
    static const TTxCharSet set = CharRange('0', '9') | CharSetOf(".EFLUXeflux");
    return set;
}

const char* const kFilter = "Modelica Files (*.mo)|*.mo";

}  // namespace

TTxModelicaSyntax::TTxModelicaSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Modelica", kFilter, tkLineEnd, rsNone, 4, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atDirective, "Directive", {tkDirective}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
    });
    FinishConstruction();
}

TTxCharSet TTxModelicaSyntax::IdentifierCharSet() const
{
    return LatinIdentChars();
}

bool TTxModelicaSyntax::AtLineBreakOrEnd() const
{
    const unsigned char c = Cur();
    return c == 0 || c == '\r' || c == '\n';
}

void TTxModelicaSyntax::Scan()
{
    switch (range_) {
    case rsString:
        if (!ScanLineEnd(tkSpace))
            ContinueString();
        return;
    case rsQuotedName:
        if (!ScanLineEnd(tkSpace))
            ContinueQuotedName();
        return;
    case rsComment:
        if (!ScanLineEnd(tkSpace))
            ContinueComment();
        return;
    default:
        range_ = rsNone;
        Dispatch();
    }
}

void TTxModelicaSyntax::Dispatch()
{
    const unsigned char c = Cur();
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    if (IsLetterOrUnderscore(c)) {
        tokenKind_ = ScanKeywordWord(Keywords(), StdWordChars(), tkIdentifier);
    } else if (IsAsciiDigit(c)) {
        ++pos_;
        for (unsigned char b; (b = Cur()) != 0 && NumberChars()[b]; ++pos_)
            if (b == '.' && Peek(1) == '.')
                break;
        tokenKind_ = tkNumber;
    } else if (c == '"') {
        ++pos_;
        range_ = rsString;
        tokenKind_ = tkString;
        if (!AtLineBreakOrEnd())
            ContinueString();
    } else if (c == '\'') {
        ++pos_;
        range_ = rsQuotedName;
        tokenKind_ = tkString;
        ContinueQuotedName();
    } else if (c == '#') {
        TakeToLineEnd(tkDirective);
    } else if (c == '/' && Peek(1) == '/') {
        TakeToLineEnd(tkComment);
    } else if (c == '/' && Peek(1) == '*') {
        pos_ += 2;
        range_ = rsComment;
        tokenKind_ = tkComment;
        if (!AtLineBreakOrEnd())
            ContinueComment();
    } else {
        if (!ScanOperator(Operators(), tkSymbol)) {
            SkipUnknown();
            tokenKind_ = tkUnknown;
        }
    }
}

// A backslash takes a double quote after it along, any other byte it leaves alone.
void TTxModelicaSyntax::ContinueString()
{
    tokenKind_ = tkString;
    int markFrom = RunMarkFrom(kResumeInRange);
    for (unsigned char c; (c = Cur()) != 0;) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        ++pos_;
        if (c == '\\' && Cur() == '"') {
            ++pos_;
        } else if (c == '"') {
            range_ = rsNone;
            return;
        }
    }
    NoteRunEnd(kResumeInRange);
}

void TTxModelicaSyntax::ContinueQuotedName()
{
    tokenKind_ = tkString;
    if (SkipPast("'", range_))
        range_ = rsNone;
}

void TTxModelicaSyntax::ContinueComment()
{
    tokenKind_ = tkComment;
    if (SkipPast("*/", range_))
        range_ = rsNone;
}
