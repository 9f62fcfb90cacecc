// The Object Pascal highlighter.
#include "highlighters/TxHighlighterPas.h"
#include "editor/TxEditStrConst.h"

namespace {

using P = TTxPasSyntax;

// A keyword's tag: the first version that knows it, the context it needs, the range it opens.
constexpr int kVersionMask = 0x0F;
// The context and effect flags sit above the low four bits that hold the version, so one int
// carries both: kPropertyOnly | dvDelphi3 is 32 + 2 = 34, and masking with 0x0F gives back 2. A
// new flag needs a free bit above bit 3.
constexpr int kPackageOnly = 1 << 4;
constexpr int kPropertyOnly = 1 << 5;
constexpr int kPropertyOrExports = 1 << 6;
constexpr int kExportsOnly = 1 << 7;
constexpr int kOpensNone = 1 << 8;
constexpr int kOpensAsm = 1 << 9;
constexpr int kOpensProperty = 1 << 10;
constexpr int kOpensExports = 1 << 11;

// Built on first use and shared by the instances. Version, package setting and range are not baked
// in; ScanWord filters on them at lookup, so changing a setting needs no new table.
const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        // ScanWord sums its hash from this same value table; with another one on either side,
        // lookups would miss.
        TTxKeywordTable t(192, FoldedCharValues(), true);
        t.AddList("Absolute, Abstract, And, Array, As, Assembler, Begin, Case, Class, Const, Constructor, "
                  "Default, Destructor, Div, Do, Downto, Dynamic, Else, Except, Export, External, Far, "
                  "File, Finally, For, Forward, Function, Goto, If, Implementation, In, Inherited, "
                  "Initialization, Inline, Interface, Is, Label, Library, Message, Mod, Near, Nil, Not, "
                  "Object, Of, on, Or, Out, Override, Packed, Pascal, Private, Procedure, Program, "
                  "Protected, Public, Published, Raise, Record, Register, Repeat, Set, Shl, Shr, String, "
                  "Then, To, Try, Type, Unit, Until, Uses, Var, Virtual, While, With, Xor",
                  P::tkKeyword);
        // No condition is attached, so an "end" in whatever context returns the range to rsNone;
        // this is how an asm block is left.
        t.Add("End", P::tkKeyword, kOpensNone);
        t.Add("Asm", P::tkKeyword, kOpensAsm);
        t.Add("Property", P::tkKeyword, kOpensProperty);
        t.Add("Exports", P::tkKeyword, kOpensExports);
        // A bare version serves as the tag: dvDelphi2 is 1, so these words stay identifiers while
        // version_ is dvDelphi1.
        t.AddList("Cdecl, Stdcall, Finalization", P::tkKeyword, dvDelphi2);
        t.AddList("Safecall, Dispid, Threadvar, Automated, Dispinterface, Resourcestring, Stringresource",
                  P::tkKeyword, dvDelphi3);
        t.AddList("overload, Reintroduce", P::tkKeyword, dvDelphi4);
        t.AddList("deprecated, platform", P::tkKeyword, dvDelphi6);
        t.AddList("Final, Sealed, Helper, Operator", P::tkKeyword, dvDelphi8);
        t.AddList("package, contains, requires", P::tkKeyword, kPackageOnly);
        t.AddList("Read, Write, Stored, Nodefault", P::tkKeyword, kPropertyOnly);
        t.AddList("Readonly, Writeonly", P::tkKeyword, kPropertyOnly | dvDelphi3);
        t.Add("Implements", P::tkKeyword, kPropertyOnly | dvDelphi4);
        t.Add("Index", P::tkKeyword, kPropertyOrExports);
        t.Add("name", P::tkKeyword, kExportsOnly);
        return t;
    }();
    return table;
}

// The range a comment or directive opens from the context it starts in, and the one it closes to.
struct CommentRanges {
    std::uintptr_t context, ansi, brace, directive;
};
// Contexts without a row, rsNone among them, use the plain rsAnsiComment, rsBraceComment and
// rsDirective. A new context needs a row here, its three ranges in the enum and their cases in
// Scan.
const CommentRanges kCommentRanges[] = {
    {P::rsAsm, P::rsAnsiCommentAsm, P::rsBraceCommentAsm, P::rsDirectiveAsm},
    {P::rsProperty, P::rsAnsiCommentProperty, P::rsBraceCommentProperty, P::rsDirectiveProperty},
    {P::rsExports, P::rsAnsiCommentExports, P::rsBraceCommentExports, P::rsDirectiveExports},
};

// Reads kCommentRanges backwards: rsDirectiveAsm gives rsAsm, so code after the closing brace is
// assembler again. The plain comment and directive ranges match no row and fall through to rsNone.
std::uintptr_t ContextAfter(std::uintptr_t comment)
{
    for (const CommentRanges& r : kCommentRanges)
        if (comment == r.ansi || comment == r.brace || comment == r.directive)
            return r.context;
    return P::rsNone;
}

const char* const kFilter =
    "Pascal Files (*.pas;*.pp;*.dpr;*.dpk;*.inc)|*.pas;*.pp;*.dpr;*.dpk;*.inc";

}  // namespace

TTxPasSyntax::TTxPasSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Object Pascal", kFilter, tkLineEnd, rsNone, rsRangeCount, true, true})
{
    AddAttributes({
        {atAsm, "Assembler", {tkAsm}},
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atDirective, "Preprocessor", {tkDirective}, siNone, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atFloat, "Float", {tkFloat}},
        {atHex, "Hexadecimal", {tkHex}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atChar, "Character", {tkChar}},
        {atSymbol, STxAttrSymbol, {tkSymbol, tkUnknown}, siSymbol},
    });
    FinishConstruction();
}

// Keeps the rule that package source needs at least dvDelphi3: setting dvDelphi2 clears
// packageSource_, and raising the version later does not set it again. The field is written
// directly, so one change gives one AttributeChanged call.
void TTxPasSyntax::SetDelphiVersion(TDelphiVersion value)
{
    if (value == version_)
        return;
    version_ = value;
    if (version_ < dvDelphi3)
        packageSource_ = false;
    AttributeChanged(this);
}

// The other half of that rule: turning package source on under dvDelphi2 lifts the version to
// dvDelphi3, while turning it off leaves the version alone.
void TTxPasSyntax::SetPackageSource(bool value)
{
    if (value == packageSource_)
        return;
    packageSource_ = value;
    if (value && version_ < dvDelphi3)
        version_ = dvDelphi3;
    AttributeChanged(this);
}

// tokenKind_ stays as scanned; the change to tkAsm happens on reading. Comments need their
// exemption because closing one has already set range_ back to rsAsm, and asmKeyword_ exempts the
// word "asm", whose scan has just entered that range.
int TTxPasSyntax::CurrentTokenKind() const
{
    // Inside an asm block everything but comments, directives and blanks is assembler; the
    // range is read after the token, so the closing end stays a keyword.
    if (range_ == rsAsm && !asmKeyword_ && tokenKind_ != tkComment && tokenKind_ != tkLineEnd &&
        tokenKind_ != tkSpace && tokenKind_ != tkDirective)
        return tkAsm;
    return tokenKind_;
}

void TTxPasSyntax::Scan()
{
    // rsAsm, rsProperty and rsExports take the default branch. They are scanned as ordinary code
    // and matter later: in ScanWord, at ';', when a comment opens and in CurrentTokenKind.
    switch (range_) {
    case rsAnsiComment:
    case rsAnsiCommentAsm:
    case rsAnsiCommentProperty:
    case rsAnsiCommentExports:
        ScanAnsiComment();
        return;
    case rsBraceComment:
    case rsBraceCommentAsm:
    case rsBraceCommentProperty:
    case rsBraceCommentExports:
    case rsDirective:
    case rsDirectiveAsm:
    case rsDirectiveProperty:
    case rsDirectiveExports:
        ScanBraceComment();
        return;
    default:
        break;
    }

    const unsigned char c = Cur();
    switch (c) {
    case 0:
        tokenKind_ = tkLineEnd;
        return;
    case '\r':
    case '\n':
        SkipLineBreak();
        tokenKind_ = tkSpace;
        return;
    case '#':
        ++pos_;
        // Accepting '$' keeps #$0D in one token. The next '#' stops the loop, so #13#10 gives two.
        while (Cur() == '$' || IsHexDigit(Cur()))
            ++pos_;
        tokenKind_ = tkChar;
        return;
    case '$':
        ++pos_;
        while (IsHexDigit(Cur()))
            ++pos_;
        tokenKind_ = tkHex;
        return;
    case '\'':
        ++pos_;
        TakeString('\'', seDoubled, tkString);
        return;
    case '(':
        if (Peek(1) == '*') {
            std::uintptr_t open = rsAnsiComment;
            for (const CommentRanges& r : kCommentRanges)
                if (range_ == r.context)
                    open = r.ansi;
            // Set before the scan, which closes the comment through ContextAfter(range_).
            range_ = open;
            // Both bytes are passed first; otherwise the '*' of "(*)" would serve as opening and
            // closing star at once.
            pos_ += 2;
            tokenKind_ = tkComment;
            // With nothing after "(*" on the line, ScanAnsiComment would hand the token to
            // ScanLineEnd instead of leaving it a comment.
            if (Cur() != 0 && Cur() != '\r' && Cur() != '\n')
                ScanAnsiComment();
            return;
        }
        pos_ += Peek(1) == '.' ? 2 : 1;
        tokenKind_ = tkSymbol;
        return;
    case '.':
        pos_ += (Peek(1) == ')' || Peek(1) == '.') ? 2 : 1;
        tokenKind_ = tkSymbol;
        return;
    case '/':
        if (Peek(1) == '/' && version_ >= dvDelphi2) {
            TakeToLineEnd(tkComment);
            return;
        }
        ++pos_;
        tokenKind_ = tkSymbol;
        return;
    case ':':
    case '>':
        pos_ += Peek(1) == '=' ? 2 : 1;
        tokenKind_ = tkSymbol;
        return;
    case ';':
        ++pos_;
        // The semicolon ends the declaration, so a "read" after it is an identifier again. rsAsm
        // is not touched and waits for "end".
        if (range_ == rsProperty || range_ == rsExports)
            range_ = rsNone;
        tokenKind_ = tkSymbol;
        return;
    case '<':
        pos_ += (Peek(1) == '=' || Peek(1) == '>') ? 2 : 1;
        tokenKind_ = tkSymbol;
        return;
    case '@':
        pos_ += Peek(1) == '@' ? 2 : 1;
        tokenKind_ = tkSymbol;
        return;
    case '{': {
        const bool directive = Peek(1) == '$';
        std::uintptr_t open = directive ? rsDirective : rsBraceComment;
        for (const CommentRanges& r : kCommentRanges)
            if (range_ == r.context)
                open = directive ? r.directive : r.brace;
        range_ = open;
        // pos_ still stands on '{', so ScanBraceComment meets no line end even when the brace is
        // the last byte of the line.
        ScanBraceComment();
        return;
    }
    case '|':
        SkipUnknown();
        tokenKind_ = tkUnknown;
        return;
    default:
        break;
    }
    if (c <= 32) {
        SkipBlanks();
        tokenKind_ = tkSpace;
    } else if (IsAsciiDigit(c)) {
        ScanNumber();
    } else if (IsAsciiLetter(c) || c == '_') {
        tokenKind_ = ScanWord();
    } else if (c >= 127) {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    } else {
        ++pos_;
        tokenKind_ = tkSymbol;
    }
}

// Runs right after "(*" and again on continued lines. If the line holds no "*)", range_ stays as
// it is and the next line goes on inside the comment.
void TTxPasSyntax::ScanAnsiComment()
{
    if (ScanLineEnd(tkSpace))
        return;
    tokenKind_ = tkComment;
    if (SkipPast("*)", range_))
        range_ = ContextAfter(range_);
}

void TTxPasSyntax::ScanBraceComment()
{
    if (ScanLineEnd(tkSpace))
        return;
    // The kind comes from the range, since "{$" is no longer in view on the second line of a
    // directive.
    const bool directive = range_ == rsDirective || range_ == rsDirectiveAsm || range_ == rsDirectiveProperty ||
                           range_ == rsDirectiveExports;
    tokenKind_ = directive ? tkDirective : tkComment;
    if (SkipPast("}", range_))
        range_ = ContextAfter(range_);
}

// Takes 1.5e-3 as one tkFloat. A sign is accepted when the byte before it is 'E' or 'e', so 2-1
// stops after the 2.
void TTxPasSyntax::ScanNumber()
{
    tokenKind_ = tkNumber;
    ++pos_;
    for (;;) {
        const unsigned char c = Cur();
        if (IsAsciiDigit(c)) {
            ++pos_;
        } else if (c == 'E' || c == 'e') {
            ++pos_;
            tokenKind_ = tkFloat;
        } else if (c == '.') {
            // In 1..5 the number ends before the dots, which the next call takes as one symbol.
            if (Peek(1) == '.')
                return;
            ++pos_;
            tokenKind_ = tkFloat;
        } else if (c == '+' || c == '-') {
            if (tokenKind_ != tkFloat || (Peek(-1) != 'E' && Peek(-1) != 'e'))
                return;
            ++pos_;
        } else {
            return;
        }
    }
}

int TTxPasSyntax::ScanWord()
{
    // The hash covers the letters only; a digit or '_' right after them counts in the length, so
    // End1 or End_ never equals a keyword.
    const TTxCharValues& values = FoldedCharValues();
    const int start = pos_;
    unsigned hash = 0;
    int len = 0;
    while (IsAsciiLetter(line_.At(start + len)))
        hash += static_cast<unsigned>(values[line_.At(start + len)]), ++len;
    const unsigned char after = line_.At(start + len);
    if (IsAsciiDigit(after) || after == '_')
        ++len;
    pos_ = start + len;
    SkipWhile(StdWordChars());

    // An entry must pass each test against the state before the word. "Implements" carries
    // kPropertyOnly and dvDelphi4, so it is a keyword inside a property declaration from that
    // version on and an identifier elsewhere.
    const auto accept = [this](const TTxKeywordTable::Entry& e) {
        if ((e.tag & kVersionMask) > version_)
            return false;
        if ((e.tag & kPackageOnly) && !packageSource_)
            return false;
        if ((e.tag & kPropertyOnly) && range_ != rsProperty)
            return false;
        if ((e.tag & kPropertyOrExports) && range_ != rsProperty && range_ != rsExports)
            return false;
        if ((e.tag & kExportsOnly) && range_ != rsExports)
            return false;
        return true;
    };
    const TTxKeywordTable::Entry* e = Keywords().Find(hash, line_.Data() + start, len, accept);
    if (!e)
        return tkIdentifier;
    if (e->tag & kOpensNone) {
        range_ = rsNone;
    } else if (e->tag & kOpensAsm) {
        range_ = rsAsm;
        // range_ is already rsAsm when the kind of this word is read; without the flag the word
        // itself would show as assembler.
        asmKeyword_ = true;
    } else if (e->tag & kOpensProperty) {
        range_ = rsProperty;
    } else if (e->tag & kOpensExports) {
        range_ = rsExports;
    }
    return tkKeyword;
}

std::string TTxPasSyntax::SampleSourceText() const
{
    return "{ Syntax highlighting }\r\n"
           "procedure TForm1.Button1Click(Sender: TObject);\r\n"
           "var\r\n"
           "  Number, I, X: Integer;\r\n"
           "begin\r\n"
           "  Number := 123456;\r\n"
           "  Caption := 'The Number is' + #32 + IntToStr(Number);\r\n"
           "  for I := 0 to Number do\r\n"
           "  begin\r\n"
           "    Inc(X);\r\n"
           "    Dec(X);\r\n"
           "    X := X + 1.0;\r\n"
           "    X := X - $5E;\r\n"
           "  end;\r\n"
           "  {$R+}\r\n"
           "  asm\r\n"
           "    mov AX, 1234H\r\n"
           "    mov Number, AX\r\n"
           "  end;\r\n"
           "  {$R-}\r\n"
           "end;";
}
