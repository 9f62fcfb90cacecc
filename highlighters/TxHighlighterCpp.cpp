// The C/C++ highlighter: keyword table, byte dispatch, directive, string and number scanners.
#include "highlighters/TxHighlighterCpp.h"
#include "editor/TxEditStrConst.h"
#include "platform/CodePage.h"
#include <cstring>

namespace {

using K = TTxCppSyntax::TCppTokenKind;
using R = TTxCppSyntax::TCppRange;

// Splits a line of C or C++ into tokens and carries whatever is still open at its end to the next
// line as one range value. Scan looks at that value first: an open comment, string or directive
// goes on in its own scanner, and other states go through Dispatch, which picks a scanner by the
// current byte. The scanners move pos_ and set tokenKind_ and range_. kRanges splits a range into
// asm context and open construct, and the arrays indexed by context put it together again.
// CurrentTokenKind then recasts tokens inside asm, while LineEndRange finds the end range of
// simple lines without making tokens.
constexpr int kAsmTag = 1;

// Built on the first call and shared by all instances afterwards. The asm words have the same
// token kind as the other keywords; their tag is what makes ScanWord open an asm statement.
const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(207, CaseSensitiveCharValues(), false);
        t.AddList("__asm _asm asm", K::tkKeyword, kAsmTag);
        t.AddList("auto __automated bool break case catch __cdecl _cdecl cdecl char class __classid __closure "
                  "const const_cast continue __declspec default delete __dispid do double dynamic_cast else "
                  "enum __except explicit __export _export extern false __fastcall _fastcall __finally float "
                  "for friend goto if __import _import inline int __int16 __int32 __int64 __int8 interface "
                  "long mutable namespace new operator __pascal _pascal pascal private __property protected "
                  "public __published register reinterpret_cast return __rtti short signed sizeof static "
                  "static_cast __stdcall _stdcall struct switch template this __thread throw true __try try "
                  "typedef typeid typename union unsigned using virtual void volatile wchar_t while",
                  K::tkKeyword);
        return t;
    }();
    return table;
}

// What a range means: the asm context it lies in (0 none, 1 statement, 2 block) and the open
// construct. Directives and continued strings remember the asm context so it survives them.
enum TConstruct { cxNone, cxComment, cxDirectiveComment, cxString, cxDirective, cxUnknown };

// A range value taken apart, so that a scanner can change the construct and keep the asm context.
struct TRangeInfo {
    int context;
    TConstruct construct;
};

// Indexed by the TCppRange value, so the order must follow the enum: entry 13 is {2,
// cxDirectiveComment}, which is rsDirectiveCommentAsmBlock. Unused values hold cxUnknown to keep
// the later entries in place.
constexpr TRangeInfo kRanges[] = {
    {0, cxNone},      {0, cxComment},           {1, cxComment},  {2, cxComment},
    {1, cxNone},      {2, cxNone},              {0, cxUnknown},  {0, cxDirectiveComment},
    {0, cxUnknown},   {0, cxUnknown},           {0, cxString},   {0, cxDirective},
    {1, cxDirectiveComment}, {2, cxDirectiveComment}, {1, cxString}, {2, cxString},
    {1, cxDirective}, {2, cxDirective},
};
constexpr std::uintptr_t kRangeCount = sizeof kRanges / sizeof kRanges[0];

// The way back from kRanges: these five arrays are indexed by the asm context 0, 1 or 2 and give
// the range for one construct in it. A new context needs an entry in each of them.
constexpr R kOuter[] = {R::rsNone, R::rsAsm, R::rsAsmBlock};
constexpr R kCommentIn[] = {R::rsComment, R::rsCommentAsm, R::rsCommentAsmBlock};
constexpr R kDirectiveCommentIn[] = {R::rsDirectiveComment, R::rsDirectiveCommentAsm, R::rsDirectiveCommentAsmBlock};
constexpr R kStringIn[] = {R::rsStringContinued, R::rsStringContinuedAsm, R::rsStringContinuedAsmBlock};
constexpr R kDirectiveIn[] = {R::rsDirectiveContinued, R::rsDirectiveContinuedAsm, R::rsDirectiveContinuedAsmBlock};

// Any value is accepted, also one beyond the table; it comes back as cxUnknown instead of being
// read out of bounds.
TRangeInfo InfoOf(std::uintptr_t range)
{
    return range < kRangeCount ? kRanges[range] : TRangeInfo{0, cxUnknown};
}

bool IsLetterOrUnderscore(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Looks for a letter in either case in the half-open span from..to. upper must be an ASCII
// capital, since the small letter is found by adding 32.
bool Holds(const char* from, const char* to, char upper)
{
    const char lower = static_cast<char>(upper + 32);
    for (const char* p = from; p < to; ++p)
        if (*p == upper || *p == lower)
            return true;
    return false;
}

// The scanners read at most three bytes past where they stop (an operator, "0x", "*/").
constexpr int kScanReach = 16;

const char* const kFilter = "C/C++ Files (*.c;*.cpp;*.h;*.hpp)|*.c;*.cpp;*.h;*.hpp";

}  // namespace

// The rows stand in the order of TAttributeRow, and each lists the token kinds drawn with it.
// tkLineEnd has no row, as it carries no text.
TTxCppSyntax::TTxCppSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"C/C++", kFilter, tkLineEnd, rsNone, kRangeCount, true, true, kScanReach})
{
    AddAttributes({
        {atAsm, "Assembler", {tkAsm}},
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atInvalid, "Illegal Char", {tkUnknown}},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atChar, "Character", {tkChar}},
        {atFloat, "Float", {tkFloat}},
        {atHex, "Hexadecimal", {tkHex}},
        {atOctal, "Octal", {tkOctal}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace, clWindow},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atDirec, "Preprocessor", {tkDirective}},
    });
    FinishConstruction();
}

// The kind as shown, which may differ from the scanned one. In "asm mov ax, 1;" the word asm stays
// a keyword through asmKeyword_, "mov" becomes tkAsm, and the ";" stays a symbol because
// ScanSymbol has already set range_ back to rsNone.
int TTxCppSyntax::CurrentTokenKind() const
{
    // Read after the scan, so the "}" closing a block and the ";" ending a statement stay symbols.
    if (!asmKeyword_ && InfoOf(range_).context != 0 && tokenKind_ != tkComment && tokenKind_ != tkLineEnd &&
        tokenKind_ != tkSpace)
        return tkAsm;
    return tokenKind_;
}

TTxCharSet TTxCppSyntax::IdentifierCharSet() const
{
    return LatinIdentChars();
}

// Refuses the gaps 6, 8 and 9 and everything from 18 on.
bool TTxCppSyntax::IsKnownRange(std::uintptr_t value) const
{
    return InfoOf(value).construct != cxUnknown;
}

std::string TTxCppSyntax::SampleSourceText() const
{
    return "// Syntax Highlighting\r\n"
           "void __fastcall TForm1::Button1Click(TObject *Sender)\r\n"
           "{\r\n"
           "  int number = 123456;\r\n"
           "  char c = 'a';\r\n"
           "  Caption = \"The number is \" + IntToStr(i);\r\n"
           "  for (int i = 0; i <= number; i++)\r\n"
           "  {\r\n"
           "    x -= 0xff;\r\n"
           "    x -= 023;\r\n"
           "    x += 1.0;\r\n"
           "    x += @; /* illegal character */\r\n"
           "  }\r\n"
           "  #ifdef USE_ASM\r\n"
           "    asm\r\n"
           "    {\r\n"
           "      ASM MOV AX, 0x1234\r\n"
           "      ASM MOV i, AX\r\n"
           "    }\r\n"
           "  #endif\r\n"
           "}";
}

// Outside asm, a line of code and comments alone ends in a range that the comment marks tell:
// only strings, characters, directives, asm and double-byte characters (whose second byte may be
// a '/') need the scanner. Directives without a comment opener or a final backslash end in none.
bool TTxCppSyntax::LineEndRange(std::string_view line, std::uintptr_t range, std::uintptr_t& end) const
{
    // Bytes the loop below must look at; the rest are passed with one lookup each. The table is
    // built once.
    static const auto stops = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : std::string_view("/#\"'a"))
            t[c] = true;
        for (int c = 0x80; c < 0x100; ++c)
            t[static_cast<std::size_t>(c)] = true;
        return t;
    }();
    // The other ranges lie in asm, a string or a directive, where comment marks alone do not tell
    // the end.
    if (range != rsNone && range != rsComment)
        return false;
    if (std::memchr(line.data(), 0, line.size()))
        return false;  // the scanner ends there
    const std::size_t n = line.size();
    std::size_t i = 0;
    if (range == rsComment) {
        // An open comment hides everything up to its closer, quotes and "#" included, so the
        // closer is sought before any other byte is judged.
        const std::size_t close = line.find("*/");
        if (close == std::string_view::npos) {
            end = rsComment;
            return true;
        }
        i = close + 2;
    }
    for (; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (!stops[c])
            continue;
        if (c == 'a') {
            // Matches inside longer words too, which catches "_asm" and "__asm". A word such as
            // "plasma" also ends the shortcut, at the cost of a full scan but with no wrong
            // answer.
            if (line.compare(i, 3, "asm") == 0)
                return false;
        } else if (c == '/') {
            const char next = i + 1 < n ? line[i + 1] : 0;
            if (next == '/')
                break;  // the rest is a comment
            if (next == '*') {
                const std::size_t close = line.find("*/", i + 2);
                if (close == std::string_view::npos) {
                    end = rsComment;
                    return true;
                }
                i = close + 1;
            }
        } else if (c == '#') {
            // The same test as in ScanHash: a "#" opens a directive when nothing but blanks and
            // control bytes stand before it. The two must agree, or the shortcut and the scanner
            // would give different end ranges.
            if (std::any_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(i),
                            [](char b) { return static_cast<unsigned char>(b) > 32; }))
                continue;  // not a directive: a symbol of its own
            // The directive takes the line up to a comment: "//" ends it in no range.
            const std::size_t comment = std::min(line.find("//", i + 1), line.find("/*", i + 1));
            if (comment == std::string_view::npos ? line.back() == '\\' : line[comment + 1] == '*')
                return false;
            break;
        } else if (c < 0x80 || IsLeadByte(c)) {
            // Quotes and lead bytes end the shortcut; a high byte that is no lead byte is ordinary
            // text.
            return false;
        }
    }
    end = rsNone;
    return true;
}

// Makes one token from the current position. The range decides before the byte does, because a
// quote or "/" inside an open construct has no meaning of its own. An unknown range is dropped to
// rsNone, so a bad stored value costs the context but not the scan.
void TTxCppSyntax::Scan()
{
    switch (InfoOf(range_).construct) {
    case cxComment:
    case cxDirectiveComment:
        ScanComment();
        break;
    case cxString:
        ScanStringContinued();
        break;
    case cxDirective:
        ScanDirectiveContinued();
        break;
    case cxUnknown:
        range_ = rsNone;
        Dispatch();
        break;
    case cxNone:
        Dispatch();
        break;
    }
}

// Picks the scanner by the first byte, for text outside any open construct; asm text comes through
// here as well.
void TTxCppSyntax::Dispatch()
{
    const unsigned char c = Cur();
    switch (c) {
    // The position stays on the NUL, which marks the end of the line.
    case 0:
        tokenKind_ = tkLineEnd;
        return;
    case '\r':
    case '\n':
        SkipLineBreak();
        tokenKind_ = tkSpace;
        return;
    case '"':
        ++pos_;
        ScanStringBody();
        return;
    case '\'':
        ++pos_;
        ScanCharBody();
        return;
    case '#':
        ScanHash();
        return;
    case '@':
        ++pos_;
        tokenKind_ = tkUnknown;
        return;
    case '/':
        ScanSlash();
        return;
    case '.':
        // ".5" is a number, while "." before anything else is left to the operator table.
        if (IsAsciiDigit(Peek(1)))
            ScanNumber();
        else
            ScanSymbol();
        return;
    default:
        break;
    }
    if (c <= 32) {
        SkipBlanks();
        tokenKind_ = tkSpace;
    } else if (IsAsciiDigit(c)) {
        ScanNumber();
    } else if (IsLetterOrUnderscore(c)) {
        ScanWord();
    } else {
        ScanSymbol();
    }
}

// Takes an operator, then lets the single-byte ones drive the asm state. A byte that starts no
// operator becomes tkUnknown.
void TTxCppSyntax::ScanSymbol()
{
    const unsigned char c = Cur();
    if (!ScanOperator(COperators(), tkSymbol)) {
        SkipUnknown();
        tokenKind_ = tkUnknown;
        return;
    }
    // The asm marks are one byte long, so a longer operator cannot change the range.
    if (pos_ - tokenStart_ != 1)
        return;
    // A ";" ends an asm statement but not an asm block, where range_ is rsAsmBlock and the test
    // fails.
    if (c == ';' && range_ == rsAsm) {
        range_ = rsNone;
    } else if (c == '{' && range_ == rsAsm) {
        // The brace right after asm turns the statement into a block. The flag keeps the brace
        // itself a symbol, as range_ already lies in asm when its kind is asked for.
        range_ = rsAsmBlock;
        asmKeyword_ = true;
    } else if (c == '}' && range_ == rsAsmBlock) {
        range_ = rsNone;
    }
}

// FindWord reports the word's length through len whether or not it finds an entry, so one lookup
// both measures and classifies the word.
void TTxCppSyntax::ScanWord()
{
    int len = 0;
    const TTxKeywordTable::Entry* e = Keywords().FindWord(Here(), StdWordChars(), len);
    pos_ += len;
    tokenKind_ = e ? e->kind : tkIdentifier;
    if (e && e->tag == kAsmTag) {
        range_ = rsAsm;
        asmKeyword_ = true;
    }
}

void TTxCppSyntax::ScanSlash()
{
    if (Peek(1) == '/') {
        TakeToLineEnd(tkComment);
        return;
    }
    if (Peek(1) == '*') {
        const int context = InfoOf(range_).context;
        pos_ += 2;
        tokenKind_ = tkComment;
        if (SkipPast("*/", kCommentIn[context]))
            range_ = kOuter[context];
        return;
    }
    ScanSymbol();
}

// Goes on with a comment that is already open, either from an earlier line or from a directive
// that stopped before it on this line. An unclosed comment keeps its range.
void TTxCppSyntax::ScanComment()
{
    if (ScanLineEnd(tkSpace))
        return;
    tokenKind_ = tkComment;
    if (pos_ == directiveCommentAt_)
        pos_ += 2;  // the opener the directive stopped before: "/*/" does not close
    // Passed for good: the states saved from here on hold no place that an edit before it moves,
    // so they are met again in the same state.
    directiveCommentAt_ = -1;
    if (!SkipPast("*/", range_))
        return;
    const TRangeInfo info = InfoOf(range_);
    if (info.construct == cxDirectiveComment && Cur() != 0)
        range_ = kDirectiveIn[info.context];
    else
        range_ = kOuter[info.context];
}

void TTxCppSyntax::ScanHash()
{
    // Walks back to the line's start. Any byte above 32 before the "#" makes it a lone tkUnknown,
    // as in "a # b"; "  #ifdef" passes.
    for (int i = pos_ - 1; i >= 0; --i) {
        const unsigned char b = line_.At(i);
        if (b == 0 || b > 32) {
            ++pos_;
            tokenKind_ = tkUnknown;
            return;
        }
    }
    ScanDirectiveBody(kOuter[InfoOf(range_).context]);
}

// From the position to the line's end, or before a comment; a final backslash continues the
// directive on the next line. The asm context the directive lies in is kept throughout.
void TTxCppSyntax::ScanDirectiveBody(TCppRange outer)
{
    const int context = InfoOf(outer).context;
    tokenKind_ = tkDirective;
    // Set before the loop so that each early exit leaves a valid state, and so that ResumeToken
    // can hand range_ back in as outer.
    range_ = outer;
    int markFrom = RunMarkFrom(kResumeDirective);
    for (unsigned char c; (c = Cur()) != 0; ++pos_) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeDirective, markFrom);
        // Stops before the comment, which becomes a token of its own; with range_ outside the
        // directive, the next Scan reaches ScanSlash.
        if (c == '/' && Peek(1) == '/')
            return;
        if (c == '/' && Peek(1) == '*') {
            // The range tells ScanComment to return to the directive after the closer, and the
            // position tells it that the opener is still ahead.
            range_ = kDirectiveCommentIn[context];
            directiveCommentAt_ = pos_;
            return;
        }
    }
    NoteRunEnd(kResumeDirective);
    // The length test keeps an empty token from looking at the byte before it, which is not its
    // own. "#define A \" outside asm ends in rsDirectiveContinued.
    if (pos_ > tokenStart_ && line_.At(pos_ - 1) == '\\')
        range_ = kDirectiveIn[context];
}

void TTxCppSyntax::ScanDirectiveContinued()
{
    if (ScanLineEnd(tkSpace))
        return;
    ScanDirectiveBody(kOuter[InfoOf(range_).context]);
    // The body took nothing, and an empty token would leave the caller standing still. Scan cannot
    // come back here, since range_ now names the outer state or a directive comment.
    if (pos_ == tokenStart_)
        Scan();  // the line goes on with a comment at once: that is the token
}

void TTxCppSyntax::ScanStringContinued()
{
    if (ScanLineEnd(tkSpace))
        return;
    // ScanStringBody expects the range outside the string; if the string closes on this line, that
    // is also the right end state.
    range_ = kOuter[InfoOf(range_).context];
    ScanStringBody();
}

// The body of a string from inside it, the range outside any string: a long one is marked inside
// and goes on from there.
void TTxCppSyntax::ScanStringBody()
{
    // The range changes when the string runs on to the next line; otherwise it stays as it was on
    // entry.
    if (SkipString('"', seBackslash, kResumeString) == sxContinued)
        range_ = kStringIn[InfoOf(range_).context];
    tokenKind_ = tkString;
}

void TTxCppSyntax::ScanCharBody()
{
    // The result is dropped on purpose of state: a character literal leaves range_ alone and so
    // does not continue on the next line.
    SkipString('\'', seBackslash, kResumeChar);
    tokenKind_ = tkChar;
}

// Re-enters a long token in its middle. The body scanners are called rather than Dispatch, because
// the opening quote or "#" is already behind. A new resume code needs its case here.
void TTxCppSyntax::ResumeToken(int resume)
{
    switch (resume) {
    case kResumeString:
        ScanStringBody();
        break;
    case kResumeChar:
        ScanCharBody();
        break;
    case kResumeDirective:
        ScanDirectiveBody(static_cast<TCppRange>(range_));
        break;
    default:
        break;
    }
}

// Takes the longest run that can still be a number and refines kind on the way. A bad form becomes
// tkUnknown, and most of them stop before the offending byte, which then starts the next token.
void TTxCppSyntax::ScanNumber()
{
    const char* const start = Here();
    int kind = Cur() == '.' ? tkFloat : tkNumber;
    // The first byte is taken unseen, so before() has a byte of this number to look at in each
    // round.
    ++pos_;
    bool stopped = true;  // ended before a byte that may make the number malformed
    auto before = [this]() { return static_cast<unsigned char>(Here()[-1]); };
    for (bool more = true; more;) {
        const unsigned char c = Cur();
        const int length = static_cast<int>(Here() - start);
        switch (c) {
        case '.':
            // In "1..2" the number is "1" and the dots are left for the next token.
            if (Peek(1) == '.') {
                more = false;
            } else if (kind == tkHex) {
                // "0x1.5" gives "0x1" as tkUnknown and then ".5" as a float.
                kind = tkUnknown;
                stopped = more = false;
            } else {
                kind = tkFloat;
                ++pos_;
            }
            break;
        case '+':
        case '-':
            // A sign belongs to the number right after an exponent letter: "1e+5" is one float,
            // "1+5" stops at "1". "1e+x" takes the sign and ends as the malformed "1e+".
            if (kind == tkFloat && (before() == 'E' || before() == 'e')) {
                ++pos_;
                const unsigned char n = Cur();
                if (n != '+' && n != '-' && !IsAsciiDigit(n)) {
                    kind = tkUnknown;
                    stopped = more = false;
                }
            } else {
                more = false;
            }
            break;
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
            // Decided at the second byte, so "023" is octal but a plain "0" stays tkNumber.
            if (length == 1 && start[0] == '0')
                kind = tkOctal;
            ++pos_;
            break;
        case '8':
        case '9':
            // "08" is no octal number, but scanning goes on, because a later dot or exponent mends
            // it: "08.5" ends as tkFloat.
            if (start[0] == '0' && kind != tkHex && kind != tkFloat)
                kind = tkUnknown;
            ++pos_;
            break;
        case 'A': case 'B': case 'C': case 'D': case 'a': case 'b': case 'c': case 'd':
            if (kind == tkHex)
                ++pos_;
            else
                more = false;
            break;
        case 'E':
        case 'e':
            if (kind == tkHex) {
                ++pos_;
            } else if (!IsAsciiDigit(before())) {
                // The exponent letter must follow a digit, may occur once and needs a sign or
                // digit after it. "1e5e" ends as a malformed "1e5".
                more = false;
            } else if (Holds(start, Here(), 'E')) {
                kind = tkUnknown;
                stopped = more = false;
            } else if (Peek(1) == '+' || Peek(1) == '-' || IsAsciiDigit(Peek(1))) {
                kind = tkFloat;
                ++pos_;
            } else {
                more = false;
            }
            break;
        case 'F':
        case 'f':
            // A digit in hex, a suffix elsewhere: "1f" becomes a float even without a dot.
            if (kind == tkHex) {
                ++pos_;
            } else if (Holds(start, Here(), 'F')) {
                kind = tkUnknown;
                stopped = more = false;
            } else if (kind == tkFloat && (before() == 'L' || before() == 'l')) {
                more = false;
            } else {
                kind = tkFloat;
                ++pos_;
            }
            break;
        case 'L':
        case 'l':
            // The byte just before is left out of the search, so "1LL" passes. At the third L the
            // span "1L" holds one, and the number is malformed.
            if (Holds(start, Here() - 1, 'L')) {
                kind = tkUnknown;  // LL is allowed, a third L is not
                stopped = more = false;
            } else if (kind == tkFloat && (before() == 'F' || before() == 'f')) {
                more = false;
            } else {
                ++pos_;
            }
            break;
        case 'U':
        case 'u':
            // A float takes no U; the letter left standing makes the number malformed at the end.
            if (kind == tkFloat) {
                more = false;
            } else if (Holds(start, Here(), 'U')) {
                kind = tkUnknown;
                stopped = more = false;
            } else {
                ++pos_;
            }
            break;
        case 'X':
        case 'x':
            // The prefix needs a hex digit behind it: "0x1F" turns to tkHex here, while "0xg"
            // stops after "0" and leaves "xg" as a word.
            if (length == 1 && start[0] == '0' && IsHexDigit(Peek(1))) {
                kind = tkHex;
                ++pos_;
            } else if (StdWordChars()[Peek(1)]) {
                more = false;
            } else if (start[1] == 'X' || start[1] == 'x') {
                // "0x" with no digit is malformed, and ends here: "0x.1" is not one float
                ++pos_;
                kind = tkUnknown;
                stopped = more = false;
            } else {
                more = false;
            }
            break;
        default:
            more = false;
            break;
        }
    }
    // A letter or underscore directly behind spoils the number: "12ab" gives "12" as tkUnknown and
    // then the identifier "ab".
    if (stopped && IsLetterOrUnderscore(Cur()))
        kind = tkUnknown;
    tokenKind_ = kind;
}
