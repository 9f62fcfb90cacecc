// The GW-TEL highlighter: keyword and operator tables, byte dispatch and the comment scanner.
#include "highlighters/TxHighlighterGWS.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxGWScriptSyntax::TGWScriptTokenKind;

// Splits GW-TEL scripts into coloured tokens and carries open block comments from line to line.
// Scan looks at range_ first: inside a comment it goes to ContinueComment, otherwise to Dispatch,
// which chooses a rule by the current byte. Dispatch sets range_ when a comment opens, and
// ContinueComment resets it when the closer is found. Each rule moves pos_ and sets tokenKind_.
const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(207, CaseSensitiveCharValues(), false);
        t.AddList("bool break char do else false for if int return string true while", K::tkKeyword);
        return t;
    }();
    return table;
}

const TTxCharSet& NumberChars()
{
    // Hexadecimal digits, 'x' and the suffix letters are all in one set, so 0x1F and 10UL are each
    // a single token.
    static const TTxCharSet set = CharRange('0', '9') | CharRange('A', 'F') | CharRange('a', 'f') | CharSetOf(".LlUuXx");
    return set;
}

const char* const kFilter = "GW-TEL Scripts (*.gws)|*.gws";

}  // namespace

TTxGWScriptSyntax::TTxGWScriptSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"GW-TEL", kFilter, tkLineEnd, rsNone, 2, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atInvalid, "Illegal Char", {tkUnknown}},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace, clWindow},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
    });
    FinishConstruction();
}

TTxCharSet TTxGWScriptSyntax::IdentifierCharSet() const
{
    return LatinIdentChars();
}

void TTxGWScriptSyntax::Scan()
{
    if (range_ == rsComment) {
        // The line end is tested first so that it stays a token of its own inside a comment;
        // range_ is left alone and the comment goes on in the next line.
        if (!ScanLineEnd(tkSpace))
            ContinueComment();
        return;
    }
    range_ = rsNone;
    Dispatch();
}

void TTxGWScriptSyntax::Dispatch()
{
    const unsigned char c = Cur();
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    if (IsAsciiLetter(c) || c == '_') {
        tokenKind_ = ScanKeywordWord(Keywords(), StdWordChars(), tkIdentifier);
    } else if (IsAsciiDigit(c)) {
        ++pos_;
        SkipNumberRun(NumberChars());
        tokenKind_ = tkNumber;
    } else if (c == '"') {
        ScanString();
    } else if (c == '\'') {
        ++pos_;
        TakeString('\'', seBackslash, tkString);
    } else if (c == '/' && Peek(1) == '/') {
        // Both comment openers have to be tested before the operator table gets to see the '/'.
        TakeToLineEnd(tkComment);
    } else if (c == '/' && Peek(1) == '*') {
        pos_ += 2;
        range_ = rsComment;
        ContinueComment();
    } else if (c == '@') {
        ++pos_;
        tokenKind_ = tkUnknown;
    } else if (!ScanOperator(COperators(), tkSymbol)) {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

// A backslash escapes a double quote or a backslash (taking any other byte along changes nothing);
// an unclosed string ends with its line.
void TTxGWScriptSyntax::ScanString()
{
    SkipTripledOpening('"');
    TakeString('"', seBackslash, tkString);
}

void TTxGWScriptSyntax::ContinueComment()
{
    tokenKind_ = tkComment;
    // Without a closer range_ keeps rsComment, and the next call of Scan comes back here.
    if (SkipPast("*/", range_))
        range_ = rsNone;
}
