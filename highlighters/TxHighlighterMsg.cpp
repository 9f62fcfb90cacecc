// The TxGen Msg highlighter: keyword table, byte dispatch and the comment scanner.
#include "highlighters/TxHighlighterMsg.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxMsgSyntax::TMsgTokenKind;

// Digits are no word bytes here: KEYS2 is the keyword KEYS and a 2.
const TTxCharSet& WordChars()
{
    static const TTxCharSet set = CharRange('A', 'Z') | CharRange('a', 'z') | CharSetOf("_");
    return set;
}

const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(151, FoldedCharValues(), true);
        t.AddList("BeginProc CHARS ENCLOSEDBY EndProc KEYS SAMPLESOURCE TOKENTYPES", K::tkKeyword);
        return t;
    }();
    return table;
}

const TTxCharSet& SymbolChars()
{
    static const TTxCharSet set = CharSetOf("\"*+,-/:;[\\]");
    return set;
}

const char* const kFilter = "Msg Files (*.msg)|*.msg";

const char* const kSample =
    "TTxSampleSyntax   {first identifier is the class name }\r\n"
    "tk              {second identifier is the prefix }\r\n"
    "IdentStart 'a'..'z':: 'a'..'z'::\r\n"
    "KEYS\r\n"
    "Sample\r\n"
    "Source\r\n"
    "|><|";

}  // namespace

TTxMsgSyntax::TTxMsgSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"TxGen Msg", kFilter, tkLineEnd, rsNone, 2, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNavy, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atTerminator, "Terminator", {tkTerminator}},
    });
    FinishConstruction();
}

TTxCharSet TTxMsgSyntax::IdentifierCharSet() const
{
    return LatinIdentChars() & ~CharRange('0', '9');
}

std::string TTxMsgSyntax::SampleSourceText() const
{
    return kSample;
}

void TTxMsgSyntax::Scan()
{
    if (range_ == rsComment) {
        if (!ScanLineEnd(tkSpace))
            ContinueComment();
        return;
    }
    range_ = rsNone;
    Dispatch();
}

void TTxMsgSyntax::Dispatch()
{
    const unsigned char c = Cur();
    if (ScanLineEnd(tkSpace))
        return;
    if (c <= 32) {
        // A blank run here takes every byte up to 32, line-break bytes included.
        while (Cur() != 0 && Cur() <= 32)
            ++pos_;
        tokenKind_ = tkSpace;
    } else if (WordChars()[c]) {
        tokenKind_ = ScanKeywordWord(Keywords(), WordChars(), tkIdentifier);
    } else if (c == '{') {
        ++pos_;
        range_ = rsComment;
        tokenKind_ = tkComment;
        if (Cur() != 0 && Cur() != '\r' && Cur() != '\n')
            ContinueComment();
    } else if (c == '\'') {
        ++pos_;
        TakeString('\'', seNone, tkString);
    } else if (c == '|' && Peek(1) == '>' && Peek(2) == '<' && Peek(3) == '|') {
        pos_ += 4;
        tokenKind_ = tkTerminator;
    } else if (c == '|' || SymbolChars()[c]) {
        ++pos_;
        tokenKind_ = tkSymbol;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

void TTxMsgSyntax::ContinueComment()
{
    tokenKind_ = tkComment;
    if (SkipPast("}", range_))
        range_ = rsNone;
}
