// The INI highlighter; most decisions hang on whether a token starts the line.
#include "highlighters/TxHighlighterIni.h"
#include "editor/TxEditStrConst.h"

namespace {

// Colours INI files line by line, without any state that passes from one line to the next. Column
// 0 decides between section, comment and key; further on, the same characters are symbols, text,
// numbers or strings. Each Scan call takes one token by its first byte.
const char* const kFilter = "INI Files (*.ini)|*.ini";

}  // namespace

TTxIniSyntax::TTxIniSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"INI", kFilter, tkLineEnd, 0, 1, false, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, 0x008000, {fsItalic}},
        {atText, "Text", {tkText}},
        {atSection, "Section", {tkSection}, siNone, clNone, {fsBold}},
        {atKey, "Key", {tkKey}, siKeyword},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
    });
    FinishConstruction();
}

// Runs up to the '=' and leaves it for a symbol token; a line without one is a key to its end,
// blanks included.
void TTxIniSyntax::ScanKey()
{
    for (unsigned char c = Cur(); c != 0 && c != '=' && c != '\r' && c != '\n'; c = Cur())
        ++pos_;
    tokenKind_ = tkKey;
}

void TTxIniSyntax::ScanText()
{
    // Taken untested, so that punctuation such as '-' still moves the cursor.
    ++pos_;
    while (IsAsciiLetter(Cur()) || IsAsciiDigit(Cur()))
        ++pos_;
    tokenKind_ = tkText;
}

void TTxIniSyntax::Scan()
{
    const unsigned char c = Cur();
    // An indented line starts with a blank token, so nothing on it is at column 0 and "  Key=1"
    // has no key.
    const bool firstColumn = pos_ == 0;
    if (ScanLineEnd(tkSpace))
        return;
    if (c <= 32) {
        SkipBlanks();
        tokenKind_ = tkSpace;
    } else if (c == '"' || c == '\'') {
        ++pos_;
        // Three quotes in a row are taken together as the opening, so the second doesn't close the
        // string.
        if (Cur() == c && Peek(1) == c)
            pos_ += 2;
        for (unsigned char d = Cur(); d != 0; d = Cur()) {
            ++pos_;
            if (d == c || d == '\r' || d == '\n')
                break;
        }
        tokenKind_ = tkString;
    } else if (firstColumn && c != ';' && c != '=' && c != '[') {
        ScanKey();
    } else if (IsAsciiDigit(c)) {
        ++pos_;
        while (IsAsciiDigit(Cur()) || Cur() == '.' || Cur() == 'E' || Cur() == 'e')
            ++pos_;
        tokenKind_ = tkNumber;
        // Letters right after the digits turn the whole token into text: "12px" is text, "1e5" a
        // number.
        if (IsAsciiLetter(Cur())) {
            while (IsAsciiLetter(Cur()) || IsAsciiDigit(Cur()))
                ++pos_;
            tokenKind_ = tkText;
        }
    } else if (c == ';' && firstColumn) {
        TakeToLineBreak(tkComment);
    } else if (c == '[' && firstColumn) {
        SkipToLineBreak();
        // Cuts the token back to the first ']'; without one the whole line counts as the section.
        for (int i = tokenStart_; i < pos_; ++i)
            if (line_.At(i) == ']') {
                pos_ = i + 1;
                break;
            }
        tokenKind_ = tkSection;
    } else if (c == '=' || c == ';' || c == '[') {
        ++pos_;
        tokenKind_ = c == '=' ? tkSymbol : tkText;
    } else {
        ScanText();
    }
}

std::string TTxIniSyntax::SampleSourceText() const
{
    return "; Syntax highlighting\r\n"
           "[Section]\r\n"
           "Key=value\r\n"
           "String=\"Arial\"\r\n"
           "Number=123456";
}
