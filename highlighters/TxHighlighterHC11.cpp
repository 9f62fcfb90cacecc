// The 68HC11 assembler highlighter; whether a word takes an operand decides where comments start.
#include "highlighters/TxHighlighterHC11.h"
#include "editor/TxEditStrConst.h"
#include "editor/TxHighlighterHashEntries.h"
#include <array>

namespace {

// Splits 68HC11 assembler lines into tokens, with operand_ deciding whether a blank is plain space
// or the start of a comment. Scan picks a branch by the first character. ScanWord looks words up
// in a shared table and on a hit sets operand_ to 1 or 3; the next blank then turns 1 into 2, or
// starts the comment. Line ends and comments set it back to 0, so tokens have to be scanned in
// order, from the line start or from a restored operand_.
const char* const kFilter = "68HC11 Assembler Files (*.hc11;*.asm;*.asc)|*.hc11;*.asm;*.asc";

// A trailing "_" marks a word that takes an operand; it is not part of the word.
const char* const kMnemonics =
    "ABA ABX ABY ADCA_ ADCB_ ADDA_ ADDB_ ADDD_ ANDA_ ANDB_ ASLA ASLB ASL_ ASLD ASRA ASRB ASR_ BCC_ BCLR_ "
    "BCS_ BEQ_ BGE_ BGT_ BHI_ BHS_ BITA_ BITB_ BLE_ BLO_ BLS_ BLT_ BMI_ BNE_ BPL_ BRA_ BRCLR_ BRN_ BRSET_ "
    "BSET_ BSR_ BVC_ BVS_ CBA CLC CLI CLRA CLRB CLR_ CLV CMPA_ CMPB_ COMA COMB COM_ CPD_ CPX_ CPY_ DAA DECA "
    "DECB DEC_ DES DEX DEY EORA_ EORB_ FDIV IDIV INCA INCB INC_ INS INX INY JMP_ JSR_ LDAA_ LDAB_ LDD_ LDS_ "
    "LDX_ LDY_ LSLA LSLB LSL_ LSLD LSRA LSRB LSR_ LSRD MUL NEGA NEGB NEG_ NOP ORAA_ ORAB_ PSHA PSHB PSHX PSHY "
    "PULA PULB PULX PULY ROLA ROLB ROL_ RORA RORB ROR_ RTI RTS SBA SBCA_ SBCB_ SEC SEI SEV STAA_ STAB_ STD_ "
    "STOP STS_ STX_ STY_ SUBA_ SUBB_ SUBD_ SWI TAB TAP TBA TEST TPA TSTA TSTB TST_ TSX TSY TXS TYS WAI XGDX "
    "XGDY FCC_ FCB_ BSZ_ FDB_";
const char* const kDirectives = "EQU_ OPT_ PAGE ORG_ RMB_ END";

struct Word {
    std::string text;
    int kind;
    bool takesOperand;
};

// Chains by the byte sum of the word modulo 256, in the order the words were added.
class WordTable {
public:
    WordTable()
    {
        AddList(kMnemonics, TTxHC11Syntax::tkKeyword);
        AddList(kDirectives, TTxHC11Syntax::tkDirective);
    }
    static unsigned Hash(const char* p, int len)
    {
        // LDAA sums to 76 + 68 + 65 + 65 = 274, and 274 & 0xFF gives chain 18. Words made of the
        // same letters share a chain: TSX and TXS both land in 255.
        unsigned h = 0;
        for (int i = 0; i < len; ++i)
            h += static_cast<unsigned char>(p[i]);
        return h & 0xFF;
    }
    const Word* Find(const char* p, int len) const
    {
        // The match is exact and case-sensitive, so "ldaa" is not found. The returned pointer
        // stays valid because nothing changes the table after its constructor.
        for (const Word& w : chains_[Hash(p, len)])
            if (static_cast<int>(w.text.size()) == len && w.text.compare(0, w.text.size(), p, len) == 0)
                return &w;
        return nullptr;
    }

private:
    void AddList(const char* list, int kind)
    {
        ForEachKeyword(kind, list, StdWordChars(), [&](const std::string& word, int k) {
            std::string w = word;
            const bool operand = w.back() == '_';
            // The marker has to go before hashing, since lookups use the bare word: BRA_ is stored
            // as BRA with takesOperand true.
            if (operand)
                w.pop_back();
            const unsigned h = Hash(w.data(), static_cast<int>(w.size()));
            chains_[h].push_back(Word{w, k, operand});
        });
    }
    std::array<std::vector<Word>, 256> chains_;
};

const WordTable& Words()
{
    static const WordTable table;
    return table;
}

const TTxCharSet& HexDigits()
{
    static const TTxCharSet set = CharRange('0', '9') | CharRange('A', 'F') | CharRange('a', 'f');
    return set;
}

}  // namespace

TTxHC11Syntax::TTxHC11Syntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"68HC11 Assembler", kFilter, tkLineEnd, 0, 1, true, true})
{
    // No token kind is tied to atInvalid; tkUnknown sits in the identifier row, so unknown
    // characters are coloured as identifiers.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atInvalid, "Illegal Char"},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atDirec, "Preprocessor", {tkDirective}},
    });
    FinishConstruction();
}

void TTxHC11Syntax::ScanToComment()
{
    // pos_ is not moved first, so the blank or '*' that led here becomes part of the comment.
    operand_ = 0;
    TakeToLineBreak(tkComment);
}

void TTxHC11Syntax::ScanStringBody(char quote, int body)
{
    SkipQuotedToBreak(quote, false, quote == '\'' ? kResumeSingle : kResumeDouble);
    // An unclosed single-quoted string that reaches the end of the line ends the operand: 'AB
    // leaves B before the end and clears operand_, while 'AB' keeps it. The pos_ == body test
    // covers a lone opening quote, which would otherwise pass for the closing one.
    if (quote == '\'' && Cur() == 0 && (pos_ == body || line_.At(pos_ - 1) != '\''))
        operand_ = 0;
}

void TTxHC11Syntax::ScanWord()
{
    const char* start = Here();
    SkipWhile(StdWordChars());
    tokenKind_ = tkIdentifier;
    // A word not in the table leaves operand_ alone. That keeps state 2 while "loop" is read in
    // "BRA loop", and state 0 after a label.
    if (const Word* w = Words().Find(start, pos_ - tokenStart_)) {
        tokenKind_ = w->kind;
        operand_ = w->takesOperand ? 1 : 3;
    }
}

void TTxHC11Syntax::Scan()
{
    // Must come before the blank test: line-break characters are also <= 32 and would start a
    // comment in states 2 and 3.
    if (ScanLineEnd(tkSpace)) {
        operand_ = 0;
        return;
    }
    const unsigned char c = Cur();
    if (c <= 32) {
        // In "LDAA #$05 note" the first blank moves 1 to 2 and the second, met in state 2, starts
        // the comment. After RTS, which is state 3, the first blank already does.
        if (operand_ == 2 || operand_ == 3) {
            ScanToComment();
            return;
        }
        if (operand_ == 1)
            operand_ = 2;
        SkipBlanks();
        tokenKind_ = tkSpace;
    } else if (c == '*') {
        // Inside an operand '*' is a value, as in "EQU *"; in the other states it opens a comment.
        if (operand_ == 2) {
            ++pos_;
            tokenKind_ = tkSymbol;
        } else {
            ScanToComment();
        }
    } else if (c == '"' || c == '\'') {
        SkipTripledOpening(static_cast<char>(c));
        tokenKind_ = tkString;
        ScanStringBody(static_cast<char>(c), pos_);
    } else if (c == '$' || c == '%') {
        // The prefix alone already makes a number token. "%102" gives "%10" and then the decimal
        // number "2".
        ++pos_;
        SkipWhile(c == '$' ? HexDigits() : CharRange('0', '1'));
        tokenKind_ = tkNumber;
    } else if (IsAsciiDigit(c)) {
        SkipWhile(CharRange('0', '9'));
        tokenKind_ = tkNumber;
    } else if (IsAsciiLetter(c) || c == '_') {
        ScanWord();
    } else if (c == '#' || c == '(' || c == ')' || c == ',' || c == ':' || c == ';') {
        // ';' is a plain symbol here. Text after it becomes a comment through the blank that
        // precedes it in state 2 or 3.
        ++pos_;
        tokenKind_ = tkSymbol;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

std::string TTxHC11Syntax::SampleSourceText() const
{
    return "* TX.ASM\r\n"
           "MAINORG EQU_    $F800\r\n"
           "        ORG     $F800\r\n"
           "MAIN    EQU     *        ;Start assembling here\r\n"
           "        STAA    SCCR2\r\n"
           "loop:\r\n"
           "        LDAA    #$05\r\n"
           "\tBRA\tloop\t\t;Do it again\r\n"
           "\tORG\t$FFFE\t\t;Reset vector interrupt setup\r\n"
           "\tEND";
}
