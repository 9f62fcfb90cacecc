// The JavaScript highlighter: the three word lists, byte dispatch, comment, string and number scanners.
#include "highlighters/TxHighlighterJScript.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxJScriptSyntax::TJScriptTokenKind;

// Splits JavaScript text into tokens, one for each call of Scan. Scan looks at the current byte
// and picks the branch that takes the token and sets tokenKind_. Words are looked up in one table
// built from the three lists, and bytes that fit no other branch go to the operator table or end
// as tkUnknown. range_ is the state that outlives a call: it holds rsComment while a block comment
// is open, so Scan tests it before it reads the text as code. The constructor ties the token kinds
// to their attributes.
const char* const kReserved =
    "abstract boolean break byte callee case catch char class const constructor continue debugger default "
    "delete do double else enum export extends false final finally float for function goto if implements "
    "import in instanceof int interface long NaN native new null package private protected prototype public "
    "return short start static super switch synchronized this throw throws transient true try typeof var void "
    "while with";

// The literals are joined with nothing between them, so a row that is followed by another must end
// in a blank. Without it "onLoad" and "onMouseDown" would become the single word
// "onLoadonMouseDown".
const char* const kEvents =
    "onAbort onBlur onChange onClick onDblClick onError onFocus onKeyDown onKeyPress onKeyUp onLoad "
    "onMouseDown onMouseMove onMouseOut onMouseOver onMouseUp onReset onSelect onSubmit onUnload";

const char* const kNonReserved =
    "abs acos action alert align alinkColor All all Anchor anchor anchors appCodeName Applet applets appName "
    "appVersion Area Arguments arguments Array asin atan atan2 back background bgColor big blink blur body bold "
    "Boolean border bottom Button call caller captureEvents ceil charAt charCodeAt Checkbox checked clear "
    "clearInterval clearTimeout click close closed color complete concat confirm cookie cos current Date "
    "defaultChecked defaultSelected defaultStatus defaultValue description display document domain E elements "
    "Embed embeds enabledPlugin encoding escape eval event exp fgColor filename FileUpload find fixed Float "
    "floor focus fontcolor fontsize Form form forms forward Frame frames fromCharCode Function getDate getDay "
    "getElementById getFullYear getHours getMilliseconds getMinutes getMonth getSeconds getTime "
    "getTimezoneOffset getUTCDate getUTCDay getUTCFullYear getUTCHours getUTCMilliseconds getUTCMinutes "
    "getUTCMonth getUTCSeconds getYear Global go handleEvent hash height Hidden History history home host "
    "hostname href hspace Image images index indexOf Infinity innerHeight innerWidth input isFinite isNaN "
    "italics java javaEnabled join lastIndexOf lastModified Layer layers left length Link link linkColor links "
    "LN10 LN2 Location location locationbar log LOG10E LOG2E logon lowsrc match Math max MAX_VALUE menubar "
    "method MimeType mimeTypes min MIN_VALUE moveBy moveTo name Navigator navigator NEGATIVE_INFINITY netscape "
    "next Null Number Object open opener Option options outerHeight outerWidth Packages pageX pageXOffset pageY "
    "pageYOffset parent parse parseFloat parseInt Password pathname personalbar PI platform Plugin plugins port "
    "POSITIVE_INFINITY pow previous print prompt protocol Radio random referrer refresh RegExp releaseEvents "
    "reload replace Reset reset resizeBy resizeTo reverse right round routeEvent screen scroll scrollbars "
    "scrollBy scrollTo search Select select selected selectedIndex self setDate setFullYear setHours "
    "setInterval setMilliseconds setMinutes setMonth setSeconds setTime setTimeout setUTCDate setUTCFullYear "
    "setUTCHours setUTCMilliseconds setUTCMinutes setUTCMonth setUTCSeconds setYear sin slice small sort split "
    "sqrt SQRT1_2 SQRT2 src status statusbar stop strike String style sub Submit submit substr substring "
    "suffixes sup tags taint taintEnabled tan target Text text Textarea title toGMTString toLocaleString "
    "toLowerCase toolbar top toSource toString toUpperCase toUTCString type Undefined undefined unescape "
    "untaint unwatch URL userAgent UTC value valueOf visibility vlinkColor vspace watch width Window window "
    "write writeln zIndex";

// Folded hash, exact comparison: words differing only in case share a slot and stay apart.
const TTxKeywordTable& Keywords()
{
    // Built on the first call and then shared by all instances, so it must stay constant
    // afterwards.
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(253, FoldedCharValues(), false);
        // The list a word stands in decides its kind, and the spelling must match exactly:
        // "boolean" is tkKeyword, "Boolean" is tkNonReservedKey and "BOOLEAN" is a plain
        // identifier.
        t.AddList(kReserved, K::tkKeyword);
        t.AddList(kEvents, K::tkEvent);
        t.AddList(kNonReserved, K::tkNonReservedKey);
        return t;
    }();
    return table;
}

const TTxOperatorTable& Operators()
{
    // Longer operators stand before their own prefixes, as "&&" and "&=" do before "&". Keep that
    // order when adding one, or a search from the front would split "&&" into two symbols.
    static const TTxOperatorTable table{
        "&&", "&=", "&", "--", "-=", "->", "-", "%=", "%", "||", "|=", "|", "++", "+=", "+", "*=", "*", "...",
        ".",  "/=", "/", "!",  "(",  ")",  ",", ":",  ";", "<",  "=",  ">", "?",  "[",  "]", "{",  "}", "~",
    };
    return table;
}

bool IsLetterOrUnderscore(unsigned char c)
{
    // Tests only the first byte of a word. Digits are left out because a token that starts with
    // one belongs to ScanNumber.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

const char* const kFilter = "Javascript Files (*.js)|*.js";

}  // namespace

TTxJScriptSyntax::TTxJScriptSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"JavaScript", kFilter, tkLineEnd, rsNone, 2, true, true})
{
    // Each row names the token kinds drawn with its attribute. tkUnknown shares the identifier
    // row, so a stray byte looks like an identifier although its kind differs.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNonReservedKey, "Non-reserved Keyword", {tkNonReservedKey}},
        {atEvent, "Event", {tkEvent}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
    });
    FinishConstruction();
}

TTxCharSet TTxJScriptSyntax::IdentifierCharSet() const
{
    // Scan walks words with StdWordChars instead, so a change here does not move the point where
    // it ends a keyword or identifier.
    return LatinIdentChars();
}

std::string TTxJScriptSyntax::SampleSourceText() const
{
    // Touches most token kinds: in the last line "body" is a non-reserved key, "onLoad" an event
    // and "printNumber" an identifier. The '@' is there to produce tkUnknown, as it starts no
    // token and is not in the operator table.
    return "// Syntax highlighting\r\n"
           "function printNumber()\r\n"
           "{\r\n"
           "  var number = 1234;\r\n"
           "  var x;\r\n"
           "  document.write(\"The number is \" + number);\r\n"
           "  for (var i = 0; i <= number; i++)\r\n"
           "  {\r\n"
           "    x++;\r\n"
           "    x--;\r\n"
           "    x += 1.0;\r\n"
           "  }\r\n"
           "  i += @; // illegal character\r\n"
           "}\r\n"
           "body.onLoad = printNumber;";
}

void TTxJScriptSyntax::Scan()
{
    // An open comment comes first, since words and quotes inside it must not be read as code.
    if (range_ == rsComment) {
        // Line-break bytes inside the comment belong to it.
        if (Cur() == 0) {
            // range_ stays rsComment here, which carries the comment over to the next line, even
            // across an empty one.
            tokenKind_ = tkLineEnd;
        } else {
            tokenKind_ = tkComment;
            if (SkipPast("*/", rsComment))
                range_ = rsNone;
        }
        return;
    }
    range_ = rsNone;
    const unsigned char c = Cur();
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    if (IsLetterOrUnderscore(c)) {
        // The table supplies the kind of a listed word; tkIdentifier is the fallback for the
        // others.
        tokenKind_ = ScanKeywordWord(Keywords(), StdWordChars(), tkIdentifier);
    } else if (IsAsciiDigit(c)) {
        ScanNumber();
    } else if (c == '"' || c == '\'') {
        ++pos_;
        if (Cur() == c && Peek(1) == c)
            ++pos_;  // the scan starts at the third of three quotes
        // A backslash takes the next byte, so a quote after an odd run of them is escaped.
        TakeString(static_cast<char>(c), seBackslash, tkString);
    } else if (c == '/' && Peek(1) == '/') {
        // Both comment tests must come before the operator table, which holds "/" and would take
        // the first slash as a symbol.
        TakeToLineEnd(tkComment);
    } else if (c == '/' && Peek(1) == '*') {
        pos_ += 2;
        tokenKind_ = tkComment;
        if (SkipPast("*/", rsComment))
            range_ = rsNone;
    } else {
        if (!ScanOperator(Operators(), tkSymbol)) {
            SkipUnknown();
            tokenKind_ = tkUnknown;
        }
    }
}

void TTxJScriptSyntax::ScanNumber()
{
    // Kept because the hexadecimal mark is valid only right after the first digit. For "0x1F" the
    // 'x' is at start + 1, the digit before it is '0' and '1' follows, so hex is set and all four
    // bytes form one number.
    const int start = pos_;
    bool hex = false;
    ++pos_;
    for (;;) {
        const unsigned char c = Cur();
        if (IsAsciiDigit(c)) {
            ++pos_;
        } else if (c == '.') {
            // Two points in a row end the number, so "1..2" gives "1" and leaves the points to the
            // next call.
            if (Peek(1) == '.')
                break;
            ++pos_;
        } else if (c == 'X' || c == 'x') {
            // "10x" and "0xg" stop before the 'x', giving the numbers "10" and "0". The position
            // test also refuses a second 'x' later in the number.
            if (pos_ != start + 1 || line_.At(start) != '0' || !IsHexDigit(Peek(1)))
                break;
            hex = true;
            ++pos_;
        } else if (hex && IsHexDigit(c)) {
            ++pos_;
        } else {
            break;
        }
    }
    tokenKind_ = tkNumber;
}
