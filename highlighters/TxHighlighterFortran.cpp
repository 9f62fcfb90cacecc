// The Fortran highlighter; a "C", "c" or "*" in the first column makes the line a comment.
#include "highlighters/TxHighlighterFortran.h"
#include "editor/TxEditStrConst.h"
#include <cstring>

// Splits Fortran source into coloured tokens. The constructor ties the token kinds to display
// attributes; after that, each call of Scan takes one token at pos_, picks the rule by the current
// byte and leaves the result in tokenKind_. Words are looked up in a table filled from this list,
// and a dot goes on to ScanDot. The keyword, number and operator tables are function-local
// statics, built at first use and shared by all instances.
const char* const TTxFortranSyntax::kKeywords =
    "allocatable allocate call case character common continue cycle data deallocate default dimension do else "
    "elseif end enddo endif entry equivalence exit external format function if include integer interface "
    "logical map open parameter print program read real record return save select stop structure subroutine "
    "then type union value while write";

namespace {

using K = TTxFortranSyntax;

const char* const kFilter = "Fortran Files (*.for)|*.for";

const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(146, FoldedCharValues(), true);
        t.AddList(K::kKeywords, K::tkKeyword);
        return t;
    }();
    return table;
}

const TTxCharSet& NumberChars()
{
    static const TTxCharSet set = CharRange('0', '9') | CharSetOf(".EFXefx");
    return set;
}

const TTxOperatorTable& Symbols()
{
    static const TTxOperatorTable table{
        "%", "(", ")", "+", ",", "-", "/", ";", "*", "<", "<=", "<<", "<<=", ">", ">=", ">>", ">>=", "=", "==",
    };
    return table;
}

// Dot operators, compared regardless of letter case.
const char* const kDotOperators[] = {".GE.", ".GT.", ".LE.", ".LT.", ".NE.", ".EQ.", ".OR.",
                                     ".AND.", ".NOT.", ".TRUE.", ".FALSE."};

}  // namespace

TTxFortranSyntax::TTxFortranSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Fortran", kFilter, tkLineEnd, 0, 1, true, true})
{
    // tkUnknown shares the identifier row, so a byte that no rule takes is painted like an
    // identifier. tkLineEnd has no row.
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

void TTxFortranSyntax::ScanDot()
{
    tokenKind_ = tkSymbol;
    // No entry is the beginning of another, so their order does not matter. For ".ge.5" the first
    // four bytes match ".GE." and pos_ moves by 4; ".5" matches nothing, and the dot alone becomes
    // a symbol.
    for (const char* op : kDotOperators) {
        const int n = static_cast<int>(std::strlen(op));
        if (strncasecmp(Here(), op, static_cast<std::size_t>(n)) == 0) {
            pos_ += n;
            return;
        }
    }
    ++pos_;
}

void TTxFortranSyntax::Scan()
{
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    const unsigned char c = Cur();
    // Has to come before the letter test: at pos_ 0 even "CALL" starts a comment, while the same
    // word after a blank is looked up as a keyword.
    if (c == '!' || (pos_ == 0 && (c == '*' || c == 'C' || c == 'c'))) {
        TakeToLineBreak(tkComment);
    } else if (c == '"' || c == '\'') {
        if (c == '"')
            SkipTripledOpening('"');
        else
            ++pos_;
        TakeQuotedToBreak(static_cast<char>(c), c == '"', tkString);
    } else if (c == '.') {
        ScanDot();
    } else if (IsAsciiDigit(c)) {
        // A ".." stops the run, so 1..5 gives the number 1, two dot symbols and the number 5,
        // while 1.5E3 stays one token.
        for (++pos_; NumberChars()[Cur()] && !(Cur() == '.' && Peek(1) == '.');)
            ++pos_;
        tokenKind_ = tkNumber;
    } else if (IsAsciiLetter(c) || c == '_') {
        tokenKind_ = ScanKeywordWord(Keywords(), StdWordChars(), tkIdentifier);
    } else if (!ScanOperator(Symbols(), tkSymbol)) {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}
