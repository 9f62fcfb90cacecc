// The Java highlighter: keyword table, byte dispatch, comment, string and number scanners.
#include "highlighters/TxHighlighterJava.h"
#include "editor/TxEditStrConst.h"
#include "platform/CodePage.h"

namespace {

using K = TTxJavaSyntax::TJavaTokenKind;

// Splits Java text into tokens, one for each call of Scan, which chooses a scanner by the current
// byte. range_ tells an open plain comment from an open documentation comment, so that ScanComment
// can go on with the right kind on the next line. Words are gathered with the character set
// defined here and looked up in a case-sensitive keyword table; other bytes end as symbols,
// invalid or unknown.
const TTxCharSet& JavaWordChars()
{
    static const TTxCharSet set = LatinIdentChars() | CharSetOf("$");
    return set;
}

// Case-sensitive values widened to the Latin-1 letters: the byte minus 95.
const TTxCharValues& JavaCharValues()
{
    static const TTxCharValues table = [] {
        TTxCharValues t = CaseSensitiveCharValues();
        // Gives the upper letters values of their own: byte 192 becomes 97 and byte 255 becomes
        // 160. Bytes outside LatinIdentChars keep the value they had.
        for (int c = 192; c <= 255; ++c)
            if (LatinIdentChars()[static_cast<std::size_t>(c)])
                t[static_cast<std::size_t>(c)] = c - 95;
        return t;
    }();
    return table;
}

const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        // Hashes with the widened values because Scan also looks up words that hold Latin-1
        // letters.
        TTxKeywordTable t(173, JavaCharValues(), false);
        t.AddList("abstract assert boolean break byte case catch char class const continue default do double "
                  "else extends false final finally float for goto if implements import instanceof int "
                  "interface long native new null package private protected public return short static "
                  "strictfp super switch synchronized this throw throws transient true try void volatile while",
                  K::tkKeyword);
        return t;
    }();
    return table;
}

const TTxOperatorTable& Operators()
{
    // Longer forms stand before their prefixes, as in ">>>=", ">>>", ">>=", ">>", ">=", ">". Keep
    // this order so that a search from the front finds the longest one.
    static const TTxOperatorTable table{
        "!=", "!",  "%=", "%",  "&&", "&=",   "&",   "*=",  "*",  "++", "+=", "+",  "--", "-=", "-",  "<<=",
        "<<", "<=", "<",  "==", "=",  ">>>=", ">>>", ">>=", ">>", ">=", ">",  "^=", "^",  "|=", "||", "|",
        "(",  ")",  ",",  ":",  ";",  "?",    "[",   "]",   "{",  "}",  "~",  ".",  "/=", "/",
    };
    return table;
}

// Bytes a number goes on with: digits, '-', '.', the hexadecimal letters, L and X.
bool IsNumberChar(unsigned char c)
{
    // The letters cover suffixes and exponents as well as hexadecimal digits, so "0x1FL" and
    // "1e-5" each stay one token.
    return IsAsciiDigit(c) || c == '-' || c == '.' || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == 'L' ||
           c == 'l' || c == 'X' || c == 'x';
}

const char* const kFilter = "Java Files (*.java)|*.java";

}  // namespace

TTxJavaSyntax::TTxJavaSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Java", kFilter, tkLineEnd, rsNone, 4, true, true})
{
    // tkInvalid and tkUnknown share a row, so they look alike although GetToken-style callers can
    // still tell the kinds apart.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atDocument, "Documentation", {tkDocument}, siNone, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atInvalid, "Invalid Symbol", {tkInvalid, tkUnknown}},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace, clWindow},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
    });
    FinishConstruction();
}

TTxCharSet TTxJavaSyntax::IdentifierCharSet() const
{
    return JavaWordChars();
}

std::string TTxJavaSyntax::SampleSourceText() const
{
    return "/* Java syntax highlighting */\r\n"
           "import java.util.*;\r\n"
           "\r\n"
           "/** Example class */\r\n"
           "public class Sample {\r\n"
           "  public static void main(String[] args) {\r\n"
           "    int i = 0;\r\n"
           "    for(i = 0; i < 10; i++)\r\n"
           "      System.out.println(\"Hello world\");\r\n"
           "  }\r\n"
           "}";
}

void TTxJavaSyntax::Scan()
{
    // Must come before the blank test, as blanks inside a comment belong to the comment token.
    if (range_ == rsComment || range_ == rsDocument) {
        ScanComment();
        return;
    }
    if (ScanLineEndOrBlanks(tkSpace))
        return;  // leaves the range as it came, so an empty line passes any value through
    range_ = rsNone;
    const unsigned char c = Cur();
    // A point starts a number only when a digit follows; otherwise it falls through to the
    // operator table.
    if (IsAsciiDigit(c) || (c == '.' && IsAsciiDigit(Peek(1)))) {
        ScanNumber();
    } else if (JavaWordChars()[c]) {
        // A double-byte character stays whole, even where its lead byte is a letter here.
        int end = pos_;
        // A lead byte takes its second byte along without testing it against the set. When the
        // line ends right after the lead byte the step is 1, so the loop cannot run past the
        // terminating zero.
        for (unsigned char b; (b = line_.At(end)) != 0 && JavaWordChars()[b];)
            end += (b >= 0x80 && IsLeadByte(b) && line_.At(end + 1) != 0) ? 2 : 1;
        const int len = end - pos_;
        const TTxKeywordTable& table = Keywords();
        // The table holds a single list, so any hit means tkKeyword.
        tokenKind_ = table.Find(table.HashOf(Here(), len), Here(), len) ? tkKeyword : tkIdentifier;
        // Moved only after the lookup, because Here() has to point at the start of the word until
        // then.
        pos_ = end;
    } else if (c == '"' || c == '\'') {
        ScanQuoted(static_cast<char>(c));
    } else if (c == '/') {
        ScanSlash();
    } else if (c == '@' || c == '#') {
        ++pos_;
        tokenKind_ = tkInvalid;
    } else {
        if (!ScanOperator(Operators(), tkSymbol)) {
            SkipUnknown();
            tokenKind_ = tkUnknown;
        }
    }
}

void TTxJavaSyntax::ScanNumber()
{
    // For ".5" both bytes are taken at once, since Scan has already seen the digit after the
    // point.
    pos_ += Cur() == '.' ? 2 : 1;
    // "1..2" stops after the "1", leaving both points for later tokens.
    for (unsigned char c; (c = Cur()) != 0 && IsNumberChar(c); ++pos_)
        if (c == '.' && Peek(1) == '.')
            break;
    tokenKind_ = tkNumber;
}

void TTxJavaSyntax::ScanQuoted(char quote)
{
    ++pos_;
    if (quote == '"' && Cur() == '"' && Peek(1) == '"')
        ++pos_;  // the scan starts at the third of three quotes
    TakeString(quote, seBackslash, tkString);
}

void TTxJavaSyntax::ScanSlash()
{
    if (Peek(1) == '/') {
        TakeToLineEnd(tkComment);
    } else if (Peek(1) == '*') {
        const bool doc = Peek(2) == '*' && Peek(3) != '/';
        pos_ += doc ? 3 : 2;
        tokenKind_ = doc ? tkDocument : tkComment;
        if (SkipPast("*/", doc ? rsDocument : rsComment))
            range_ = rsNone;
    } else {
        // Reached for "/" and "/=", both of which are in the table.
        ScanOperator(Operators(), tkSymbol);
    }
}

void TTxJavaSyntax::ScanComment()
{
    // Read before SkipPast and the reset below, which can change range_.
    const int kind = range_ == rsDocument ? tkDocument : tkComment;
    // Returns with range_ untouched, so the comment goes on in the next line.
    if (ScanLineEnd(tkSpace))
        return;
    tokenKind_ = kind;
    if (SkipPast("*/", range_))
        range_ = rsNone;
}
