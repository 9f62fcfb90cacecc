// The Borland Forms highlighter: byte dispatch, the four keywords and the binary-data block.
#include "highlighters/TxHighlighterDfm.h"
#include "editor/TxEditStrConst.h"

namespace {

// Splits the text form of form files into tokens, with one state that outlives a line: being
// inside a { } block. Scan tests that state first and hands the line to ContinueBlock; otherwise
// Dispatch chooses by the first byte, and ScanWord tells the keywords from identifiers. A "{" sets
// the range and a "}" clears it.
const char* const kFilter = "Borland Form Files (*.dfm;*.xfm)|*.dfm;*.xfm";

const char* const kSample =
    "{ Delphi/C++ Builder Form Definitions }\r\n"
    "object TestForm: TTestForm\r\n"
    "  Left = 273\r\n"
    "  Top = 103\r\n"
    "  Caption = 'TxEdit sample source'\r\n"
    "end";

// Whether the bytes at p spell word (lower case) in either case and no word byte follows.
bool IsWordAt(const char* p, const char* word)
{
    int i = 0;
    // Setting bit 0x20 folds ASCII capitals to small letters. A NUL becomes a space, which matches
    // no letter, so the loop stops at the line's end.
    for (; word[i]; ++i)
        if ((static_cast<unsigned char>(p[i]) | 0x20) != static_cast<unsigned char>(word[i]))
            return false;
    // Keeps "ending" from being read as "end".
    return !StdWordChars()[static_cast<unsigned char>(p[i])];
}

const TTxCharSet& SymbolChars()
{
    static const TTxCharSet set = CharSetOf("(),./<=>[]");
    return set;
}

const TTxCharSet& NumberChars()
{
    // "1e5" is one token; a sign is not in the set, so "1e-5" breaks after "1e".
    static const TTxCharSet set = CharRange('0', '9') | CharSetOf("Ee");
    return set;
}

}  // namespace

TTxDfmSyntax::TTxDfmSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Borland Forms", kFilter, tkLineEnd, rsNone, 3, true, true})
{
    // tkUnknown shares the identifier row, so stray bytes look like plain names.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, "Key", {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
    });
    FinishConstruction();
}

TTxCharSet TTxDfmSyntax::IdentifierCharSet() const
{
    return LatinIdentChars();
}

std::string TTxDfmSyntax::SampleSourceText() const
{
    return kSample;
}

void TTxDfmSyntax::Scan()
{
    if (range_ == rsBinaryData) {
        // Inside a block every byte but the line's end belongs to it, so a '}' first closes it.
        if (Cur() == 0)
            tokenKind_ = tkLineEnd;
        else
            ContinueBlock();
        return;
    }
    Dispatch();
}

void TTxDfmSyntax::Dispatch()
{
    const unsigned char c = Cur();
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    if (IsAsciiLetter(c) || c == '_') {
        ScanWord();
    } else if (IsAsciiDigit(c)) {
        // No digits are taken after the dot, so "1.5" gives two number tokens, "1." and "5".
        SkipWhile(NumberChars());
        // A dot ends the number and belongs to it, unless a second dot follows (1..2).
        if (Cur() == '.' && Peek(1) != '.')
            ++pos_;
        tokenKind_ = tkNumber;
    } else if (c == '#') {
        // A character code counts as string text: "#13#10" gives two string tokens.
        ++pos_;
        SkipWhile(CharRange('0', '9'));
        tokenKind_ = tkString;
    } else if (c == '$') {
        ++pos_;
        while (IsHexDigit(Cur()))
            ++pos_;
        tokenKind_ = tkNumber;
    } else if (c == '\'') {
        ++pos_;
        TakeString('\'', seDoubled, tkString);
    } else if (c == '{') {
        ++pos_;
        // Set before the call, because ContinueBlock passes range_ on as the state of a block left
        // open.
        range_ = rsBinaryData;
        ContinueBlock();
    } else if (c == '}') {
        // A "}" with no open block is a token of one byte.
        ++pos_;
        range_ = rsNone;
        tokenKind_ = tkIdentifier;
    } else if (SymbolChars()[c]) {
        ++pos_;
        tokenKind_ = tkSymbol;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

void TTxDfmSyntax::ScanWord()
{
    static const char* const kWords[] = {"end", "object", "inherited", "inline"};
    const unsigned char first = Cur() | 0x20;
    for (const char* w : kWords) {
        // The first letter is a cheap filter. "inherited" and "inline" share theirs, so a failed
        // match must go on to the next word.
        if (static_cast<unsigned char>(w[0]) == first && IsWordAt(Here(), w)) {
            pos_ += static_cast<int>(std::char_traits<char>::length(w));
            tokenKind_ = tkKeyword;
            return;
        }
    }
    // Dispatch has already accepted the first byte, so the token is not empty.
    ++pos_;
    SkipWhile(StdWordChars());
    tokenKind_ = tkIdentifier;
}

// Takes the text through the closing "}" or to the line's end; without a closer range_ stays
// rsBinaryData, and the next line goes on in the block.
void TTxDfmSyntax::ContinueBlock()
{
    tokenKind_ = tkComment;
    if (SkipPast("}", range_))
        range_ = rsNone;
}
