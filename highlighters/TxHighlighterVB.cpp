// The Visual Basic highlighter and the Basic scanner it shares with VBScript.
#include "highlighters/TxHighlighterVB.h"
#include "editor/TxEditStrConst.h"

namespace {

// Splits one line of Basic source into tokens and gives each a kind, for two dialects that share a
// scanner. A dialect hands over its word table and the kind for unknown bytes, and the constructor
// keeps the table by reference. Each Scan call takes one token from pos_ on, first trying line
// ends and blanks, then symbols and delimited literals, then numbers and words. A word found with
// kind tkComment turns the rest of the line into a comment.
const char* const kKeywords =
    "abs and appactivate array as asc atn attribute base beep begin boolean byte call case cbool cbyte ccur "
    "cdate cdbl chdir chdrive chr cint circle class clear clng close command compare const cos createobject "
    "csng cstr curdir currency cvar cverr date dateadd datediff datepart dateserial datevalue ddb deftype dim "
    "dir do doevents double each else elseif empty end environ eof eqv erase err error exit exp explicit "
    "fileattr filecopy filedatetime filelen fix for form format freefile function fv get getattr getobject "
    "gosub goto hex hour if iif imp input instr int integer ipmt irr is isarray isdate isempty iserror "
    "ismissing isnull isnumeric isobject kill lbound lcase left len let line loc lock lof log long loop lset "
    "ltrim me mid minute mirr mkdir mod module month msgbox name new next not nothing now nper npv object oct "
    "on open option or pmt ppmt print private property pset public put pv qbcolor raise randomize rate redim "
    "reset resume return rgb right rmdir rnd rset rtrim second seek select sendkeys set setattr sgn shell sin "
    "single sln space spc sqr static stop str strcomp strconv string sub switch syd system tab tan then time "
    "timer timeserial timevalue to trim typename ubound ucase unlock until val variant vartype version "
    "weekday wend while width with write xor";

const TTxKeywordTable& Words()
{
    // Built on the first call and kept until the program ends, which matters because the
    // highlighters hold only a reference to the table.
    static const TTxKeywordTable table = [] { return TTxBasicSyntax::MakeWords(kKeywords, "rem"); }();
    return table;
}

// A digit, then digits, exponent letters and points.
const TTxCharSet& NumberChars()
{
    // Signs are not in the set, so "1.5E3" is one number, while "1E+5" becomes the number "1E",
    // the symbol "+" and the number "5".
    static const TTxCharSet set = CharRange('0', '9') | CharSetOf("Ee.");
    return set;
}

}  // namespace

// The comment word goes into the same table as the keywords but under its own kind, so one lookup
// in Scan tells a keyword, a comment start and a plain identifier apart.
TTxKeywordTable TTxBasicSyntax::MakeWords(const char* keywords, const char* commentWord)
{
    TTxKeywordTable t(134, FoldedCharValues(), true);
    t.AddList(keywords, tkKeyword);
    t.Add(commentWord, tkComment);
    return t;
}

TTxBasicSyntax::TTxBasicSyntax(QObject* owner, const TTxLanguageInfo& info, const TTxKeywordTable& words,
                               int unknownKind)
    : TTxFamilyHighlighter(owner, info), words_(words), unknownKind_(unknownKind)
{
    // tkUnknown shares the identifier row, so an unknown byte looks the same in both dialects even
    // though the reported kind differs.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
    });
    FinishConstruction();
}

void TTxBasicSyntax::Scan()
{
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    const unsigned char c = Cur();
    // Preset for the symbol cases below, which then only move pos_. The other branches overwrite
    // it.
    tokenKind_ = tkSymbol;
    switch (c) {
    case '"':
        return ScanDelimited('"', true);
    case '#':
        return ScanDelimited('#', false);
    // '&' is a symbol by itself, so in "&h4c" the scan after it starts a word at "h".
    case '&': case '(': case ')': case '*': case '+': case ',': case '-': case '.':
    case '/': case ':': case ';': case '=': case '^': case '{': case '}':
        ++pos_;
        return;
    case '\'':
        TakeToLineBreak(tkComment);
        return;
    case '<':
        // The longest operator wins: "<=" and "<>" are one token of two bytes, while "<5" gives
        // "<" alone.
        pos_ += (Peek(1) == '=' || Peek(1) == '>') ? 2 : 1;
        return;
    case '>':
        pos_ += Peek(1) == '=' ? 2 : 1;
        return;
    default:
        break;
    }
    if (IsAsciiDigit(c)) {
        ++pos_;
        SkipWhile(NumberChars());
        tokenKind_ = tkNumber;
    } else if (IsAsciiLetter(c) || c == '_') {
        tokenKind_ = ScanKeywordWord(words_, StdWordChars(), tkIdentifier);
        // The comment word comments out the rest of the line, itself included.
        if (tokenKind_ == tkComment)
            TakeToLineBreak(tkComment);
    } else {
        // The kind comes from the dialect: tkUnknown for Visual Basic, tkIdentifier for VBScript.
        SkipUnknown();
        tokenKind_ = unknownKind_;
    }
}

// The flag changes only how the opening is passed; '#' steps over exactly one byte. Both literals
// finish through the same call, so a date gets the string kind and colour.
void TTxBasicSyntax::ScanDelimited(char delimiter, bool tripled)
{
    if (tripled)
        SkipTripledOpening(delimiter);
    else
        ++pos_;
    // A line break byte ends the literal and belongs to it.
    TakeQuotedToBreak(delimiter, false, tkString);
}

TTxVBSyntax::TTxVBSyntax(QObject* owner)
    : TTxBasicSyntax(owner,
                     TTxLanguageInfo{"Visual Basic", "Visual Basic Files (*.bas)|*.bas", tkLineEnd, 0, 1, true, true},
                     Words(), tkUnknown)
{
}

std::string TTxVBSyntax::SampleSourceText() const
{
    // The '@' near the end has no branch of its own in Scan and so shows the unknown kind.
    return "' Syntax highlighting\r\n"
           "Function PrintNumber\r\n"
           "  Dim Number\r\n"
           "  Dim X\r\n"
           "\r\n"
           "  Number = 123456\r\n"
           "  Response.Write \"The number is \" & number\r\n"
           "\r\n"
           "  For I = 0 To Number\r\n"
           "    X = X + &h4c\r\n"
           "    X = X - &o8\r\n"
           "    X = X + 1.0\r\n"
           "  Next\r\n"
           "\r\n"
           "  I = I + @;  ' illegal character\r\n"
           "End Function";
}
