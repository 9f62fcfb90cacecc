// The AWK highlighter: word list, and the word, string, field and operator scanners.
#include "highlighters/TxHighlighterAWK.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxAWKSyntax::TAwkTokenKind;

const char* const kFilter = "AWK Scripts (*.awk)|*.awk";

// "next" has a kind of its own in the list: it is shown as a keyword but may take "file" along.
constexpr int kNext = 10;

const TTxKeywordTable& Words()
{
    static const TTxKeywordTable table = [] {
        // Exact comparison; the slot count only needs to hold every word's value sum.
        TTxKeywordTable t(512, CaseSensitiveCharValues(), false);
        t.AddList("BEGIN END break continue do else exit for function getline if print return while", K::tkKeyword);
        t.Add("next", kNext);
        t.AddList("atan2 close cos delete exp gsub index int jindex jlength jsubstr length log match printf rand "
                  "sin split sprintf sqrt srand strftime sub substr system systime tolower toupper",
                  K::tkInternalFunction);
        t.AddList("ARGC ARGIND ARGV CONVFMT ENVIRON ERRNO FIELDWIDTH FILENAME FNR FS IGNORECASE NF NR OFMT OFS "
                  "ORS RLENGTH RS RSTART SUBSEP",
                  K::tkSystemValue);
        return t;
    }();
    return table;
}

const TTxCharSet& Letters()
{
    static const TTxCharSet set = CharRange('A', 'Z') | CharRange('a', 'z');
    return set;
}

}  // namespace

TTxAWKSyntax::TTxAWKSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"AWK", kFilter, tkLineEnd, 0, 1, false, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, 0xFF0000},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}},
        {atInterFunc, "Internal Function", {tkInternalFunction}, siNone, 0x408080, {fsBold}},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, 0xFF0080, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siNone, 0x808000},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol, clNone, {fsBold}},
        {atSysVar, "System Value", {tkSystemValue}, siNone, 0x0080FF, {fsBold}},
    });
    FinishConstruction();
}

TTxCharSet TTxAWKSyntax::IdentifierCharSet() const
{
    static const TTxCharSet set = LatinIdentChars() & ~CharSetOf("_");
    return set;
}

void TTxAWKSyntax::Scan()
{
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    const unsigned char c = Cur();
    if (IsAsciiLetter(c)) {
        ScanWord();
    } else if (IsAsciiDigit(c)) {
        while (IsAsciiDigit(Cur()))
            ++pos_;
        tokenKind_ = tkNumber;
    } else if (c == '"' || c == '\'') {
        ScanString();
    } else if (c == '#') {
        TakeToLineEnd(tkComment);
    } else if (c == '$') {
        const bool field = IsAsciiDigit(Peek(1)) && !IsAsciiDigit(Peek(2)) && !IsAsciiLetter(Peek(2));
        pos_ += field ? 2 : 1;
        tokenKind_ = field ? tkSymbol : tkIdentifier;
    } else {
        ScanOperator(c);
    }
}

void TTxAWKSyntax::ScanOperator(unsigned char c)
{
    const unsigned char next = Peek(1);
    ++pos_;
    tokenKind_ = tkSymbol;
    switch (c) {
    case '(': case ')': case '[': case ']':
        tokenKind_ = tkIdentifier;
        break;
    case '!':
        pos_ += (next == '=' || next == '~') ? 1 : 0;
        break;
    case '%': case '*': case '/': case '<': case '=': case '>': case '^':
        pos_ += next == '=' ? 1 : 0;
        break;
    case '+': case '-':
        pos_ += (next == c || next == '=') ? 1 : 0;
        break;
    case '&': case '|':
        if (next == c)
            ++pos_;
        else
            tokenKind_ = tkIdentifier;
        break;
    case '?':
        if (next == ':')
            ++pos_;
        else
            tokenKind_ = tkIdentifier;
        break;
    default:
        break;
    }
}

void TTxAWKSyntax::ScanWord()
{
    int len = 0;
    const TTxKeywordTable::Entry* e = Words().FindWord(Here(), Letters(), len);
    pos_ += len;
    tokenKind_ = e ? e->kind : tkIdentifier;
    if (tokenKind_ != kNext)
        return;
    tokenKind_ = tkKeyword;
    // "next file" is one statement when "file" stands alone after one or more blanks.
    if (Cur() != ' ')
        return;
    int at = pos_;
    while (line_.At(at) == ' ')
        ++at;
    const char* p = line_.Data() + at;
    const unsigned char after = line_.At(at + 4);
    if (p[0] == 'f' && p[1] == 'i' && p[2] == 'l' && p[3] == 'e' && (after <= 32 || after == ';'))
        pos_ = at + 4;
}

void TTxAWKSyntax::ScanString()
{
    ++pos_;
    ScanStringBody();
}

// Either quote opens a string, and only an unescaped double quote closes it. An unclosed one is no
// string: its kind rests on its end, so a long one is marked but never handed out cut.
void TTxAWKSyntax::ScanStringBody()
{
    int markFrom = RunMarkFrom(kResumeStringBody);
    for (unsigned char c = Cur(); c >= 32; c = Cur()) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeStringBody, markFrom);
        ++pos_;
        if (c == '"' && line_.At(pos_ - 2) != '\\') {
            tokenKind_ = tkString;
            return;
        }
    }
    tokenKind_ = tkIdentifier;
}
