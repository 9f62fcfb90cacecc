// The PHP highlighter: keyword table, operators, and the string and interpolation scanners.
#include "highlighters/TxHighlighterPHP.h"
#include "editor/TxEditStrConst.h"
#include "platform/CodePage.h"

namespace {

using P = TTxPHPSyntax;

const char* const kFilter = "PHP Files (*.php;*.php3;*.phtml;*.inc)|*.php;*.php3;*.phtml;*.inc";

const char* const kKeywords =
    "__FILE__ __LINE__ and array break case cfunction class const continue default die do double echo else "
    "elseif empty endfor endif endswitch endwhile eval exit extends false float for foreach function global "
    "highlight_file highlight_string if include int integer isset list new object old_function or print real "
    "require return show_source static string switch true unset var while xor";

const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(207, FoldedCharValues(), true);
        t.AddList(kKeywords, P::tkKeyword);
        return t;
    }();
    return table;
}

const TTxOperatorTable& Operators()
{
    static const TTxOperatorTable table{
        "!=", "%=", "&&", "&=", "*=", "++", "+=", "--", "-=", "->", "/=", "<<=", "<<", "<=", "==", "=>",
        ">=", ">>", "^=", "||", "|=", "!",  "%",  "&",  "*",  "+",  "-",  "/",   "<",  "=",  ">",  "^",
        "|",  "(",  ")",  ",",  ".",  ":",  ";",  "?",  "@",  "[",  "]",  "{",   "}",  "~",
    };
    return table;
}

const TTxCharSet& NumberChars()
{
    static const TTxCharSet set = CharSetOf("-.LlXx") | CharRange('0', '9') | CharRange('A', 'F') | CharRange('a', 'f');
    return set;
}

bool IsWordChar(unsigned char c)
{
    return c != 0 && StdWordChars()[c];
}

}  // namespace

TTxPHPSyntax::TTxPHPSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"PHP", kFilter, tkLineEnd, rsNone, rsInterpolation + 1, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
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

TTxCharSet TTxPHPSyntax::IdentifierCharSet() const
{
    return LatinIdentChars();
}

std::string TTxPHPSyntax::SampleSourceText() const
{
    return "// Syntax highlighting\r\n"
           "function printNumber()\r\n"
           "{\r\n"
           "  $number = 1234;\r\n"
           "  print \"The number is $number\";\r\n"
           "  for ($i = 0; $i <= $number; $i++)\r\n"
           "  {\r\n"
           "    $x++;\r\n"
           "    $x--;\r\n"
           "    $x += 1.0;\r\n"
           "  }\r\n"
           "}";
}

void TTxPHPSyntax::Scan()
{
    switch (range_) {
    case rsSingleQuoted:
    case rsDoubleQuoted:
        ScanString();
        break;
    case rsComment:
        if (!ScanLineEnd(tkSpace))
            ScanBlockComment();
        break;
    case rsInterpolation:
        ScanInterpolation();
        break;
    default:
        range_ = rsNone;
        ScanByte();
    }
}

void TTxPHPSyntax::ScanByte()
{
    if (ScanLineEnd(tkSpace))
        return;
    const unsigned char c = Cur();
    if (c <= 32) {
        SkipBlanks();
        tokenKind_ = tkSpace;
    } else if (IsAsciiLetter(c) || c == '_') {
        tokenKind_ = ScanKeywordWord(Keywords(), StdWordChars(), tkIdentifier);
    } else if (IsAsciiDigit(c)) {
        ++pos_;
        while (Cur() != 0 && NumberChars()[Cur()] && !(Cur() == '.' && Peek(1) == '.'))
            ++pos_;
        tokenKind_ = tkNumber;
    } else if (c == '$') {
        ++pos_;
        SkipWhile(StdWordChars());
        tokenKind_ = tkVariable;
    } else if (c == '\'' || c == '"') {
        range_ = c == '"' ? rsDoubleQuoted : rsSingleQuoted;
        ++pos_;
        ScanString();
    } else if (c == '#' || (c == '/' && Peek(1) == '/')) {
        TakeToLineEnd(tkComment);
    } else if (c == '/' && Peek(1) == '*') {
        pos_ += 2;
        range_ = rsComment;
        ScanBlockComment();
    } else if (c == '\\' || c == '`' || c >= 127) {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    } else if (!ScanOperator(Operators(), tkSymbol)) {
        ++pos_;
        tokenKind_ = tkSymbol;
    }
}

void TTxPHPSyntax::ScanBlockComment()
{
    tokenKind_ = tkComment;
    if (SkipPast("*/", range_))
        range_ = rsNone;
}

bool TTxPHPSyntax::IsEscaped(int i) const
{
    // Backslashes before the token belong to other tokens (or to the line before), never to it.
    int n = 0;
    while (i - n - 1 >= tokenStart_ && line_.At(i - n - 1) == '\\')
        ++n;
    return n % 2 == 1;
}

void TTxPHPSyntax::ScanString()
{
    const unsigned char c0 = Cur();
    if ((c0 == 0 || c0 == '\n' || c0 == '\r') && pos_ == tokenStart_) {
        ScanByte();  // an empty continuation: the string stays open
        return;
    }
    const bool doubled = range_ == rsDoubleQuoted;
    const unsigned char quote = doubled ? '"' : '\'';
    tokenKind_ = tkString;
    int markFrom = RunMarkFrom(kResumeInRange);
    for (unsigned char c; (c = Cur()) != 0;) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        if (c == quote && !IsEscaped(pos_)) {
            ++pos_;
            range_ = rsNone;
            return;
        }
        if (doubled && c == '$' && (Peek(1) == '{' || IsWordChar(Peek(1)))) {
            // A '{' right before the '$' opens the braced form; it is never sought before the token.
            const int at = pos_ > tokenStart_ && line_.At(pos_ - 1) == '{' ? pos_ - 1 : pos_;
            if (!IsEscaped(at)) {
                pos_ = at;
                range_ = rsInterpolation;
                return;
            }
        }
        // A double-byte character stays whole: its trail byte is neither a quote nor a '$'.
        pos_ += IsLeadByte(c) && Peek(1) != 0 ? 2 : 1;
    }
    NoteRunEnd(kResumeInRange);
}

void TTxPHPSyntax::ScanInterpolation()
{
    range_ = rsDoubleQuoted;
    if ((Cur() == '{' && Peek(1) == '$') || (Cur() == '$' && Peek(1) == '{')) {
        pos_ += 2;
        ScanBraced();
        return;
    }
    if (Cur() != '$') {
        ScanString();  // only a range restored by hand stands here without a variable
        return;
    }
    tokenKind_ = tkVariable;
    ++pos_;
    SkipWhile(StdWordChars());
    // Indexes and members extend the variable only when complete.
    for (;;) {
        int q = pos_;
        if (Cur() == '[' && Peek(1) == '\'') {
            q += 2;
            while (line_.At(q) != 0 && line_.At(q) != '\'')
                ++q;
            if (line_.At(q) != '\'' || line_.At(q + 1) != ']')
                return;
            pos_ = q + 2;
        } else if (Cur() == '[' && IsWordChar(Peek(1))) {
            ++q;
            while (IsWordChar(line_.At(q)))
                ++q;
            if (line_.At(q) != ']')
                return;
            pos_ = q + 1;
        } else if (Cur() == '-' && Peek(1) == '>' && IsWordChar(Peek(2))) {
            pos_ += 2;
            SkipWhile(StdWordChars());
        } else {
            return;
        }
    }
}

void TTxPHPSyntax::ScanBraced()
{
    tokenKind_ = tkVariable;
    for (int depth = 1; Cur() != 0;) {
        const unsigned char c = Cur();
        pos_ += IsLeadByte(c) && Peek(1) != 0 ? 2 : 1;
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return;
    }
}
