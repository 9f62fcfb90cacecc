// The MS-DOS batch highlighter.
#include "highlighters/TxHighlighterBat.h"
#include "editor/TxEditStrConst.h"

namespace {

using B = TTxBatSyntax;

const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(131, FoldedCharValues(), true);
        // rem is not listed because Scan makes it a comment before any lookup. When a character
        // such as ":" follows it directly, the word does reach this table and comes out as an
        // identifier.
        t.AddList("call, cd, cls, copy, del, do, echo, errorlevel, exist, for, goto, if, in, not, off, on, "
                  "pause, set, shift, start, title",
                  B::tkKeyword);
        return t;
    }();
    return table;
}

const char* const kFilter = "MS-DOS Batch Files (*.bat;*.cmd)|*.bat;*.cmd";

}  // namespace

TTxBatSyntax::TTxBatSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"MS-DOS Batch", kFilter, tkLineEnd, 0, 1, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, 0x800000, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, "Key", {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}, siNone, 0xFF0000},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atVariable, "Variable", {tkVariable}, siNone, 0x008000},
    });
    FinishConstruction();
}

void TTxBatSyntax::Scan()
{
    const unsigned char c = Cur();
    if (ScanLineEnd(tkSpace))
        return;
    if (c <= 32) {
        SkipBlanks();
        tokenKind_ = tkSpace;
    } else if (c == '%') {
        ++pos_;
        // The loop ends after a closing "%" or before the first character that cannot belong to a
        // name. %PATH% is thus one token with both signs, while in "%1 %2" the first token is %1
        // and stops at the blank.
        for (unsigned char d = Cur(); IsAsciiLetter(d) || IsAsciiDigit(d) || d == '_' || d == '%'; d = Cur()) {
            ++pos_;
            if (d == '%')
                break;
        }
        tokenKind_ = tkVariable;
    } else if (IsAsciiDigit(c)) {
        ++pos_;
        // Dots are taken without counting them, so 1.2.3 is a single number.
        while (IsAsciiDigit(Cur()) || Cur() == '.')
            ++pos_;
        tokenKind_ = tkNumber;
    } else if (c == ':') {
        // A double colon makes the rest of the line a comment wherever it stands. A single one is
        // a token by itself, and the label name after it is scanned by the next call.
        if (Peek(1) == ':') {
            TakeToLineBreak(tkComment);
        } else {
            ++pos_;
            tokenKind_ = tkIdentifier;
        }
    } else if ((c == 'R' || c == 'r') && (Peek(1) == 'E' || Peek(1) == 'e') && (Peek(2) == 'M' || Peek(2) == 'm') &&
               Peek(3) < '!') {
        // The character after rem must be below '!', which means a blank, a control character or
        // 0. So "rem" alone on a line is a comment, but remove goes on to the word branch.
        TakeToLineBreak(tkComment);
    } else if (IsAsciiLetter(c) || c == '_') {
        tokenKind_ = ScanKeywordWord(Keywords(), StdWordChars(), tkIdentifier);
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

std::string TTxBatSyntax::SampleSourceText() const
{
    // The second line, a bare rem, shows the case where a line break follows the word directly.
    return "rem MS-DOS batch file\r\n"
           "rem\r\n"
           "@echo off\r\n"
           "cls\r\n"
           "echo The command line is: %1 %2 %3 %4 %5\r\n"
           "rem\r\n"
           "rem now wait for the user ...\r\n"
           "pause\r\n"
           "copy c:\\*.pas d:\\\r\n"
           "if errorlevel 1 echo Error in copy action!";
}
