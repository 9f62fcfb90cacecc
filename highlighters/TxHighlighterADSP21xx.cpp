// The ADSP-21xx highlighter; a based number is two tokens, its "#" part scanned from the range.
#include "highlighters/TxHighlighterADSP21xx.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxADSP21xxSyntax;

// Splits ADSP-21xx source into coloured tokens, one per call of Scan. Scan first looks at range_,
// the state left by the token before: an open comment goes on in ScanCommentBody, a pending based
// number in ScanBasedDigits, and the rest goes to Dispatch, which chooses by the first character.
// Words go through ScanWord, which looks them up in one shared table and may itself leave a number
// range behind. Each path moves pos_ past the token and sets tokenKind_, which the constructor's
// table ties to an attribute.
const char* const kFilter = "DSP Files (*.dsp;*.inc)|*.dsp;*.inc";

const char* const kReserved =
    "abstract alt_reg and ar_sat ashift astat aux av_latch bit_rev boot by cache call clear clr clrbit cntl "
    "const define dis Do else ena endif endmacro endmod entry expadj external for global go_mode idle If ifdef "
    "ifndef In include init jump local loop lshift m_mode macro modify module name neg newpage nop norm Of Or "
    "pass pop port push regbank reset rnd rom rti rts sat set setbit shift shl Shr sstat static sts test "
    "testbit tglbit toggle trap true undef Until var xor";
const char* const kRegisters =
    "abs ac af ar av ax0 ax1 ay0 ay1 bm circ cntr divq divs dm DMOVLAY emode exp fl0 fl1 fl2 flag_in flag_out "
    "hi i0 i1 i2 i3 i4 i5 i6 i7 icntl ifc imask io l0 l1 l2 l3 l4 l5 l6 l7 lo m0 m1 m2 m3 m4 m5 m6 m7 mr mr0 "
    "mr1 mr2 mstat mx0 mx1 my0 my1 pc pm ram rx0 rx1 sb sec_reg seg segment si sr sr0 sr1 su timer "
    "topofpcstack tx0 tx1";
const char* const kConditions = "ce eq forever ge gt le lt mf mv ne not ss us uu";

// Hashed by the leading letters and "_" (digits add nothing), compared with letter case folded and
// digits exact; no listed word has a "_" or a letter after its digits, so the table's own hash of
// the whole word files it where the scanner looks.
const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(192, FoldedCharValues(), true);
        t.AddList(kReserved, K::tkKeyword);
        t.AddList(kRegisters, K::tkRegister);
        t.AddList(kConditions, K::tkCondition);
        return t;
    }();
    return table;
}

const TTxCharSet& HexDigits()
{
    static const TTxCharSet set = CharRange('0', '9') | CharRange('A', 'F') | CharRange('a', 'f');
    return set;
}

const TTxCharSet& NumberChars()
{
    // The "X" and "x" let a number such as 0x1F stay one token.
    static const TTxCharSet set = HexDigits() | CharSetOf(".Xx");
    return set;
}

}  // namespace

// The value rsBinaryNumber + 1 is 5, one for each range, and holds only while rsBinaryNumber is
// the last enumerator. The last two attribute rows list no token kind.
TTxADSP21xxSyntax::TTxADSP21xxSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"ADSP21xx", kFilter, tkLineEnd, rsNone, rsBinaryNumber + 1, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, 0x808000, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}, siNone, 0x008080},
        {atRegister, "Register", {tkRegister}, siNone, 0xFF0000},
        {atCondition, "Condition", {tkCondition}, siNone, 0xFF00FF},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atSymbol, STxAttrSymbol, {tkSymbol, tkUnknown}, siSymbol},
        {atString, STxAttrString, {tkString}, siString},
        {atNull, "Null"},
        {atUnknownWord, "Unknown Word"},
    });
    FinishConstruction();
}

void TTxADSP21xxSyntax::ScanCommentBody()
{
    tokenKind_ = tkComment;
    // Until the closing mark is found range_ stays set, so the next Scan continues the comment, on
    // a later line too.
    if (SkipPast(range_ == rsBraceComment ? "}" : "*/", range_))
        range_ = rsNone;
}

void TTxADSP21xxSyntax::ScanBasedDigits()
{
    const bool binary = range_ == rsBinaryNumber;
    range_ = rsNone;
    ++pos_;  // the "#"
    SkipWhile(binary ? CharRange('0', '1') : HexDigits());
    // A hex digit right after the binary digits spoils the number: in b#1012 the token "#101"
    // becomes an identifier and "2" starts a new token.
    tokenKind_ = binary && HexDigits()[Cur()] ? tkIdentifier : tkNumber;
}

void TTxADSP21xxSyntax::ScanWord()
{
    // The compared word is the letter run, then the digits and "_" right after it.
    const TTxCharValues& values = Keywords().Values();
    // Only the first loop adds to the hash: "ax0" is hashed as "ax" but compared over all 3
    // characters.
    unsigned hash = 0;
    int len = 0;
    while (IsAsciiLetter(Peek(len)) || Peek(len) == '_')
        hash += static_cast<unsigned>(values[Peek(len++)]);
    while (IsAsciiDigit(Peek(len)) || Peek(len) == '_')
        ++len;
    const TTxKeywordTable::Entry* e = Keywords().Find(hash, Here(), len);
    tokenKind_ = e ? e->kind : tkIdentifier;
    // Kept now because SkipWhile moves pos_ off the letter that the "#" test needs.
    const unsigned char first = Cur();
    SkipWhile(StdWordChars());
    // For h#1F the "h" alone is this token, already a number, and the range makes the next Scan
    // take "#1F" as the second one.
    if (pos_ - tokenStart_ == 1 && Cur() == '#') {
        if (first == 'h' || first == 'H') {
            tokenKind_ = tkNumber;
            range_ = rsHexNumber;
        } else if (first == 'b' || first == 'B') {
            tokenKind_ = tkNumber;
            range_ = rsBinaryNumber;
        }
    }
}

void TTxADSP21xxSyntax::Dispatch()
{
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    const unsigned char c = Cur();
    if (c == '!') {
        TakeToLineBreak(tkComment);
    } else if (c == '$') {
        ++pos_;
        SkipWhile(HexDigits());
        tokenKind_ = tkNumber;
    } else if (c == '\'') {
        SkipTripledOpening('\'');
        TakeQuotedToBreak('\'', false, tkString);
    } else if (c == '/' && Peek(1) == '*') {
        pos_ += 2;
        range_ = rsCComment;
        ScanCommentBody();
    } else if (c == '{') {
        ++pos_;
        range_ = rsBraceComment;
        ScanCommentBody();
    } else if (IsAsciiDigit(c)) {
        // Two dots in a row end the number, so 0..7 gives "0" first, while 1.5 stays whole.
        for (++pos_; NumberChars()[Cur()] && !(Cur() == '.' && Peek(1) == '.');)
            ++pos_;
        tokenKind_ = tkNumber;
    } else if (c == '/' || c == '>' || c == '}') {
        ++pos_;
        tokenKind_ = tkSymbol;
    } else if (IsAsciiLetter(c) || c == '_') {
        ScanWord();
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

void TTxADSP21xxSyntax::Scan()
{
    switch (range_) {
    case rsBraceComment:
    case rsCComment:
        // A line end inside a comment is a token of its own and leaves range_ as it is.
        if (!ScanLineEnd(tkSpace))
            ScanCommentBody();
        break;
    case rsHexNumber:
    case rsBinaryNumber:
        if (Cur() == '#') {
            ScanBasedDigits();
            break;
        }
        range_ = rsNone;
        Dispatch();
        break;
    default:
        range_ = rsNone;
        Dispatch();
        break;
    }
}
