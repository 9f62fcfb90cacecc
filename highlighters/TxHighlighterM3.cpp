// The Modula 3 highlighter: word lists, byte dispatch, numbers and the nesting scanner.
#include "highlighters/TxHighlighterM3.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxM3Syntax::TM3TokenKind;

const char* const kKeywords =
    "AS,AND,ANY,ARRAY,BEGIN,BITS,BRANDED,BY,CASE,CONST,DIV,DO,ELSE,ELSIF,END,EVAL,EXCEPT,EXCEPTION,"
    "EXIT,EXPORTS,FINALLY,FOR,FROM,GENERIC,IF,IMPORT,IN,INTERFACE,LOCK,LOOP,METHODS,MOD,MODULE,NOT,"
    "OBJECT,OF,OR,OVERRIDES,PROCEDURE,RAISE,RAISES,READONLY,RECORD,REF,REPEAT,RETURN,REVEAL,ROOT,SET,"
    "THEN,TO,TRY,TYPE,TYPECASE,UNSAFE,UNTIL,UNTRACED,VALUE,VAR,WHILE,WITH";
const char* const kReserved =
    "ABS,ADDRESS,ADR,ADRSIZE,BITSIZE,BOOLEAN,BYTESIZE,CARDINAL,CEILING,CHAR,DEC,DISPOSE,FALSE,FIRST,"
    "FLOAT,FLOOR,INC,INTEGER,ISTYPE,LAST,LONGFLOAT,LONGREAL,LOOPHOLE,MAX,MIN,MUTEX,NARROW,NEW,NIL,NULL,"
    "NUMBER,ORD,REAL,REFANY,ROUND,SUBARRAY,TEXT,TRUE,TRUNC,TYPECODE,VAL";

constexpr unsigned kMaxDepth = 0xFFFF;

// Letters 1..26 in either case, '_' 27, digits 28..37.
const TTxCharValues& M3Values()
{
    static const TTxCharValues table = [] {
        TTxCharValues t{};
        for (int c = 'A'; c <= 'Z'; ++c)
            t[static_cast<std::size_t>(c)] = t[static_cast<std::size_t>(c + 32)] = c - 64;
        t['_'] = 27;
        for (int c = '0'; c <= '9'; ++c)
            t[static_cast<std::size_t>(c)] = c - '0' + 28;
        return t;
    }();
    return table;
}

unsigned WordHash(const char* p, int& len)
{
    unsigned h = 0;
    int n = 0;
    for (unsigned char c; (c = static_cast<unsigned char>(p[n])) != 0 && StdWordChars()[c]; ++n)
        h = h * 7 + static_cast<unsigned>(M3Values()[c]);
    len = n;
    return h & 0xFF;
}

bool IsWordChar(unsigned char c) { return StdWordChars()[c]; }

bool IsDigitOfBase(unsigned char c, int base)
{
    int v = -1;
    if (IsAsciiDigit(c))
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v >= 0 && v < base;
}

const char* const kFilter = "Modula-3 Files (*.m3)|*.m3";

}  // namespace

TTxM3Syntax::TTxM3Syntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Modula 3", kFilter, tkLineEnd, rsNone, 0, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, "Key", {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atPragma, "Preprocessor", {tkPragma}, siNone, clNone, {fsBold}},
        {atReserved, STxAttrReservedWord, {tkReserved}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atSyntaxError, "Syntax Error", {tkSyntaxError}, siNone, clRed},
    });

    const auto add = [this](const std::string& word, int kind) {
        int len = 0;
        keywords_.AddToBucket(static_cast<int>(WordHash(word.c_str(), len)), new TTxHashEntry(word, kind));
    };
    ForEachKeyword(tkKeyword, kKeywords, IdentifierCharSet(), add);
    ForEachKeyword(tkReserved, kReserved, IdentifierCharSet(), add);
    FinishConstruction();
}

TTxCharSet TTxM3Syntax::IdentifierCharSet() const
{
    return LatinIdentChars();
}

bool TTxM3Syntax::IsKnownRange(std::uintptr_t value) const
{
    const std::uintptr_t kind = value & 0xFFFF, depth = value >> 16;
    if (kind == rsNone)
        return depth == 0;
    return kind <= rsPragma && depth <= kMaxDepth;
}

void TTxM3Syntax::Scan()
{
    switch (range_ & 0xFFFF) {
    case rsComment:
        if (!ScanLineEnd(tkSpace))
            ContinueNested('(', ')');
        return;
    case rsPragma:
        if (!ScanLineEnd(tkSpace))
            ContinueNested('<', '>');
        return;
    default:
        range_ = rsNone;  // an unknown value carries no depth either
        Dispatch();
    }
}

void TTxM3Syntax::Dispatch()
{
    const unsigned char c = Cur();
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    if (IsAsciiLetter(c) || c == '_') {
        int len = 0;
        const unsigned h = WordHash(Here(), len);
        const TTxHashEntry* e = FindHashEntry(keywords_, h, Here(), len, false);
        pos_ += len;
        tokenKind_ = e ? e->Kind : tkIdentifier;
    } else if (IsAsciiDigit(c)) {
        ScanNumber();
    } else if (c == '"' || c == '\'') {
        ScanQuoted(static_cast<char>(c));
    } else if ((c == '(' || c == '<') && Peek(1) == '*') {
        pos_ += 2;
        const bool comment = c == '(';
        SetRange(comment ? rsComment : rsPragma, 1);
        tokenKind_ = comment ? tkComment : tkPragma;
        if (Cur() != 0 && Cur() != '\r' && Cur() != '\n')
            ContinueNested(static_cast<char>(c), comment ? ')' : '>');
    } else if (c == '(' && Peek(1) == '.') {
        pos_ += 2;
        tokenKind_ = tkSymbol;
    } else if (c == '`' || c == '~' || c >= 127) {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    } else {
        ++pos_;
        tokenKind_ = tkSymbol;
    }
}

void TTxM3Syntax::ContinueNested(char opener, char closer)
{
    tokenKind_ = (range_ & 0xFFFF) == rsComment ? tkComment : tkPragma;
    const unsigned kind = static_cast<unsigned>(range_ & 0xFFFF);
    unsigned depth = Depth();
    int markFrom = RunMarkFrom(kResumeInRange);
    for (unsigned char c; (c = Cur()) != 0 && c != '\r' && c != '\n';) {
        if (pos_ >= markFrom) [[unlikely]] {
            SetRange(kind, depth);  // the state holds the depth reached
            MarkInRun(kResumeInRange, markFrom);
        }
        if (c == static_cast<unsigned char>(opener) && Peek(1) == '*') {
            pos_ += 2;
            if (depth < kMaxDepth)
                ++depth;
        } else if (c == '*' && Peek(1) == static_cast<unsigned char>(closer)) {
            pos_ += 2;
            if (depth > 0)
                --depth;
            if (depth == 0) {
                SetRange(rsNone, 0);
                return;
            }
        } else {
            ++pos_;
        }
    }
    NoteRunEnd(kResumeInRange);
    SetRange(kind, depth);
}

// Strings and character literals end at their quote or the line's end; a backslash escapes the
// quote or another backslash, and in character literals a doubled quote stands for one.
void TTxM3Syntax::ScanQuoted(char quote)
{
    tokenKind_ = tkString;
    ++pos_;
    ScanQuotedBody(quote);
}

void TTxM3Syntax::ScanQuotedBody(char quote)
{
    const auto q = static_cast<unsigned char>(quote);
    const int resume = quote == '\'' ? kResumeChar : kResumeText;
    int markFrom = RunMarkFrom(resume);
    for (unsigned char c; (c = Cur()) != 0;) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(resume, markFrom);
        if (c == '\\' && (Peek(1) == q || Peek(1) == '\\')) {
            pos_ += 2;
        } else if (c == q) {
            ++pos_;
            if (quote == '\'' && Cur() == q)
                ++pos_;
            else
                return;
        } else {
            ++pos_;
        }
    }
    NoteRunEnd(resume);
}

void TTxM3Syntax::ScanNumber()
{
    tokenKind_ = tkNumber;
    const int start = pos_;
    while (Cur() == '0')
        ++pos_;
    bool fraction = false;
    if (pos_ > start && !IsWordChar(Cur())) {
        // Zeros end the number unless a real literal goes on: 0.5 is one number.
        if (Cur() != '.' || !IsAsciiDigit(Peek(1)))
            return;
        fraction = true;
    }
    const unsigned char c = Cur();
    int base = 0;
    if (!fraction && c >= '2' && c <= '9' && Peek(1) == '_') {
        base = c - '0';
        pos_ += 2;
    } else if (!fraction && c == '1' && Peek(1) >= '0' && Peek(1) <= '6' && Peek(2) == '_') {
        base = 10 + (Peek(1) - '0');
        pos_ += 3;
    }
    if (base) {
        if (!IsDigitOfBase(Cur(), base))
            tokenKind_ = tkSyntaxError;
        while (IsDigitOfBase(Cur(), base))
            ++pos_;
    } else {
        if (!fraction)
            ++pos_;  // whatever word byte it is
        while (IsAsciiDigit(Cur()))
            ++pos_;
        if (Cur() == '.') {
            ++pos_;
            if (!IsAsciiDigit(Cur()))
                tokenKind_ = tkSyntaxError;
            while (IsAsciiDigit(Cur()))
                ++pos_;
        }
        const unsigned char e = Cur();
        if (e == 'D' || e == 'E' || e == 'X' || e == 'd' || e == 'e' || e == 'x') {
            ++pos_;
            if (Cur() == '+' || Cur() == '-')
                ++pos_;
            if (!IsAsciiDigit(Cur()))
                tokenKind_ = tkSyntaxError;
            while (IsAsciiDigit(Cur()))
                ++pos_;
        }
    }
    if (IsWordChar(Cur())) {
        tokenKind_ = tkSyntaxError;
        SkipWhile(StdWordChars());
    }
}
