// The Baan 4GL highlighter.
#include "highlighters/TxHighlighterBaan.h"
#include "editor/TxEditStrConst.h"

namespace {

using B = TTxBaanSyntax;

// With "$" and "." counted as word characters, strip$ and sql.close reach the keyword lookup in
// one piece instead of breaking at the sign.
const TTxCharSet& WordChars()
{
    static const TTxCharSet set = StdWordChars() | CharSetOf("$.");
    return set;
}

const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        // Compared by value: digits, "$" and "." weigh nothing and match one another.
        TTxKeywordTable t = TTxKeywordTable::ByValues(184, FoldedCharValues());
        // The shortened words ("__declspe", "reinterpr" ...) are stored as they always were.
        t.AddList("__based __cdecl __declspe __except __export __far __fastcal __fortran __import __int16 "
                  "__int32 __int64 __int8 __interrup __loadds __near __pascal __rtti __segment __segname "
                  "__self __stdcall __thread __try _cdecl _export _fastcall _import _pascal _stdcall auto "
                  "bool break case catch cdecl char class const continue default defined delete do domain "
                  "double else endif endselect enum explicit export extern false fastcall finally float for "
                  "friend from function goto if import inline int interrupt long mutable namespace new null "
                  "operator pascal private protected public register reinterpr return select selectdo short "
                  "signed sizeof sql.close static static_ca stdcall string strip$ struct switch table "
                  "template this throw true try typedef typeid typename union unsigned using virtual void "
                  "volatile wchar_t where while",
                  B::tkKeyword);
        // These two share the table with the keywords, so a single lookup decides between
        // tkKeyword, tkVariable and the identifier fallback.
        t.AddList("brp.open date.num", B::tkVariable);
        return t;
    }();
    return table;
}

const TTxOperatorTable& Operators()
{
    // "|" and "#" are left out because Scan has already taken them as the start of a comment or
    // directive, and "." and "$" because they start words.
    static const TTxOperatorTable table = {
        "!",  "!=", "%",  "%=",  "*", "*=", "/",  "/=", "^", "^=", "=", "==", "&",  "&&",
        "&=", "+",  "++", "+=",  "-", "--", "-=", "->", ":", "::", "<", "<=", "<<", "<<=",
        ">",  ">=", ">>", ">>=", "(", ")",  ",",  ";",  "@", "[",  "]", "{",  "}",  "~",
    };
    return table;
}

const char* const kFilter = "Baan 4GL Files (*.cln)|*.cln";

}  // namespace

TTxBaanSyntax::TTxBaanSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Baan 4GL", kFilter, tkLineEnd, 0, 1, true, true})
{
    // tkUnknown shares the identifier row, so stray characters look like identifiers. Directives,
    // numbers and variables answer no standard attribute.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atDirective, "Directive", {tkDirective}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atVariable, "Variable", {tkVariable}},
    });
    FinishConstruction();
}

TTxCharSet TTxBaanSyntax::IdentifierCharSet() const
{
    // Built on a different base from WordChars, which does the scanning, but both add "$" and ".";
    // a new word character has to go into both to keep them in step.
    return LatinIdentChars() | CharSetOf("$.");
}

void TTxBaanSyntax::Scan()
{
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    const unsigned char c = Cur();
    // A leading dot starts a word, so .5 goes to the keyword lookup and not to the number branch.
    if (IsAsciiLetter(c) || c == '_' || c == '$' || c == '.') {
        tokenKind_ = ScanKeywordWord(Keywords(), WordChars(), tkIdentifier);
    } else if (IsAsciiDigit(c)) {
        // Besides digits and the dot, the set lets in exponent, "x" and suffix letters, so 0x1F
        // and 10UL consist wholly of its characters.
        static const TTxCharSet digits = CharRange('0', '9') | CharSetOf(".EFLUXeflux");
        SkipNumberRun(digits);
        tokenKind_ = tkNumber;
    } else if (c == '"') {
        SkipTripledOpening('"');
        TakeString('"', seNone, tkString);
    } else if (c == '\'') {
        // The opening quote is stepped over first, as TakeString would otherwise meet it as the
        // closing one.
        ++pos_;
        TakeString('\'', seNone, tkString);
    } else if (c == '#' || c == '|') {
        // Both forms swallow the rest of the line, so quotes and keywords after the mark are not
        // coloured separately.
        TakeToLineEnd(c == '#' ? tkDirective : tkComment);
    } else if (!ScanOperator(Operators(), tkSymbol)) {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}
