// The CSS highlighter: property names from a hash-entry list, everything else by range and byte.
#include "highlighters/TxHighlighterCSS.h"
#include "editor/TxEditStrConst.h"
#include "editor/TxHighlighterHashEntries.h"

namespace {

using C = TTxCssSyntax;

// Names are parted by a comma and a blank. A word looked up and not found here is coloured as an
// undefined property, so a new property needs only an entry in this list.
const char* const kProperties =
    "azimuth, background, background-attachment, background-color, background-image, background-position, "
    "background-repeat, border, border-collapse, border-color, border-spacing, border-style, border-top, "
    "border-right, border-bottom, border-left, border-top-color, border-right-color, border-bottom-color, "
    "border-left-color, border-top-style, border-right-style, border-bottom-style, border-left-style, "
    "border-top-width, border-right-width, border-bottom-width, border-left-width, border-width, bottom, "
    "caption-side, clear, clip, color, content, counter-increment, counter-reset, cue, cue-after, cue-before, "
    "cursor, direction, display, elevation, empty-cells, float, font, font-family, font-size, font-size-adjust, "
    "font-stretch, font-style, font-variant, font-weight, height, left, letter-spacing, line-height, list-style, "
    "list-style-image, list-style-position, list-style-type, margin, margin-top, margin-right, margin-bottom, "
    "margin-left, marker-offset, marks, max-height, max-width, min-height, min-width, orphans, outline, "
    "outline-color, outline-style, outline-width, overflow, padding, padding-top, padding-right, "
    "padding-bottom, padding-left, page, page-break-after, page-break-before, page-break-inside, pause, "
    "pause-after, pause-before, pitch, pitch-range, play-during, position, quotes, richness, right, size, "
    "speak, speak-header, speak-numeral, speak-punctuation, speech-rate, stress, table-layout, text-align, "
    "text-decoration, text-indent, text-shadow, text-transform, top, unicode-bidi, vertical-align, visibility, "
    "voice-family, volume, white-space, widows, width, word-spacing, z-index";

constexpr std::uintptr_t kRangeMask = 0xFF;

// The four ranges that a comment can interrupt and return to. rsComment itself is left out, so a
// comment is not accepted as nested in another.
bool IsBlockRange(std::uintptr_t r)
{
    return r == C::rsDeclaration || r == C::rsSelector || r == C::rsNextDeclaration || r == C::rsValue;
}

// Letters (1..26 in either case) and '-' (0), then digits by value; len gets both runs' length.
unsigned WordHash(const char* p, int& len)
{
    // "top" gives 20 + 15 + 16 = 51, and so does "pot": the order of letters does not count, so a
    // match in the bucket must still be compared by its text. A NUL is neither letter nor digit
    // and ends both runs.
    unsigned h = 0;
    int n = 0;
    for (;; ++n) {
        const auto c = static_cast<unsigned char>(p[n]);
        // The low five bits of an ASCII letter are its place in the alphabet: 'A' (0x41) and 'a'
        // (0x61) both give 1.
        if (IsAsciiLetter(c))
            h += static_cast<unsigned>((c & 0x1F));
        else if (c != '-')
            break;
    }
    // Digits count only after the letters, so "h1" hashes to 8 + 1 = 9 with length 2, and a letter
    // after the digit is no longer part of the word.
    for (; IsAsciiDigit(static_cast<unsigned char>(p[n])); ++n)
        h += static_cast<unsigned>(p[n] - '0');
    len = n;
    return h;
}

const char* const kFilter = "Cascading Stylesheets (*.css)|*.css";

// The bytes that end a selector, a value and a property name.
const TTxCharSet& RunEnds(int run)
{
    // The order follows TRun, whose codes start at 1, hence the run - 1 below. Each set holds the
    // NUL, which is what stops a run at the end of the text. A blank ends a property name but not
    // a selector or a value.
    static const TTxCharSet ends[] = {
        CharRange(0, 31) | CharSetOf("/{"),
        CharRange(0, 0) | CharSetOf("\n\r,;}"),
        CharRange(0, 32) | CharSetOf("\":;}"),
    };
    return ends[run - 1];
}

}  // namespace

TTxCssSyntax::TTxCssSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Cascading Style Sheet", kFilter, tkLineEnd, rsSelector, 0, false, true}),
      keywords_(std::make_unique<TTxHashEntryList>())
{
    // The Text row names no token kind, so no kind in this table is tied to it; TextAttri still
    // reaches it.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment},
        {atProperty, "Property", {tkProperty}, siNone, clNone, {fsBold}},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, 0xFF0080, {fsBold}},
        {atUndefProperty, "Undefined Property", {tkUndefProperty}, siNone, 0xFF0080, {fsBold}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atColor, "Color Value", {tkColor}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}},
        {atText, "Text"},
        {atValue, "Value", {tkValue}, siNone, 0xFF8000},
    });
    // The constructor hashes with the same WordHash that ScanWord uses for lookups; change one
    // side alone and known properties would land in buckets that are not searched. The length is
    // not needed here.
    ForEachKeyword(tkProperty, kProperties, IdentifierCharSet(), [this](const std::string& word, int kind) {
        int len = 0;
        keywords_->AddToBucket(static_cast<int>(WordHash(word.c_str(), len)), new TTxHashEntry(word, kind));
    });
    FinishConstruction();
}

// Defined here because the header only forward-declares TTxHashEntryList, and the unique_ptr needs
// the complete type to delete it.
TTxCssSyntax::~TTxCssSyntax() = default;

TTxCharSet TTxCssSyntax::IdentifierCharSet() const
{
    // The hyphen keeps names such as "font-size" in one piece, also when the constructor splits
    // the property list.
    return StdWordChars() | CharSetOf("-");
}

bool TTxCssSyntax::IsKnownRange(std::uintptr_t value) const
{
    // A comment opened inside a value is stored as 5 << 8 | 0 = 0x500 and is known. 0x502 is
    // refused, because only a comment may carry a second range. The shift is not masked, so stray
    // higher bits make the value unknown too.
    const std::uintptr_t low = value & kRangeMask, before = value >> 8;
    // A bare comment range (restored from outside) is known too: it closes to the selector range.
    return low == rsComment ? before == 0 || IsBlockRange(before) : IsBlockRange(low) && before == 0;
}

std::string TTxCssSyntax::SampleSourceText() const
{
    return "/* Syntax Highlighting */\r\n"
           "body { font-family: Tahoma, Verdana, Arial, Helvetica, sans-serif; font-size: 8pt }\r\n"
           "H1 { font-size: 18pt; color: #000099; made-up-property: 1 }";
}

// The range picks the scanner: a comment carried in goes on, a selector is taken as a run, and
// declarations and values go byte by byte through ScanByte. Its symbols move the range on: '{'
// opens a declaration, ':' a value, ';' the next declaration, and '}' returns to selectors.
void TTxCssSyntax::Scan()
{
    switch (range_ & kRangeMask) {
    case rsComment:
        // At the end of the text there is no comment byte left to take, so the line end is
        // reported and the range stays a comment for the next line.
        if (Cur() == 0)
            tokenKind_ = tkLineEnd;
        else
            ScanCommentBody();
        break;
    case rsSelector:
        ScanSelector();
        break;
    default:
        ScanByte();
    }
}

void TTxCssSyntax::ScanByte()
{
    const unsigned char c = Cur();
    if (ScanLineEnd(tkSpace))
        return;
    // Takes a one-byte symbol and sets the range in which the next token is read.
    auto symbol = [this](std::uintptr_t next) {
        ++pos_;
        tokenKind_ = tkSymbol;
        range_ = next;
    };
    switch (c) {
    case '"':
        ++pos_;
        TakeString('"', seNone, tkString);
        break;
    // Reached outside selectors only; there "#id" is part of the selector run. The digits are not
    // counted, so a lone '#' is a colour token too.
    case '#':
        ++pos_;
        while (IsHexDigit(Cur()))
            ++pos_;
        tokenKind_ = tkColor;
        break;
    // A comma reopens the value range because ScanWord leaves it after each value. Without it,
    // "Verdana" in "Tahoma, Verdana" would be looked up as a property name.
    case ',':
    case ':':
        symbol(rsValue);
        break;
    case ';':
        symbol(rsNextDeclaration);
        break;
    case '{':
        symbol(rsDeclaration);
        break;
    case '}':
        symbol(rsSelector);
        break;
    case '/':
        if (Peek(1) == '*') {
            // range_ is a bare range here, so the shift keeps it whole: a comment in a declaration
            // gives 2 << 8 = 0x200. If the line ends right after the opening, the token is just
            // these two bytes.
            range_ = rsComment | (range_ << 8);
            pos_ += 2;
            tokenKind_ = tkComment;
            if (Cur() != 0)
                ScanCommentBody();
        } else {
            symbol(range_);
        }
        break;
    default:
        if (c <= 32) {
            SkipBlankRun();
            tokenKind_ = tkSpace;
        } else if (c == '.' || IsAsciiDigit(c)) {
            ++pos_;
            // A dot is taken only if no second dot follows, so "1.5" is one token while "1..2"
            // stops after "1". Units are not part of the number: in "18pt" the "pt" becomes a
            // value token of its own.
            while (IsAsciiDigit(Cur()) || (Cur() == '.' && Peek(1) != '.'))
                ++pos_;
            tokenKind_ = tkNumber;
        } else {
            ScanWord();
        }
    }
}

void TTxCssSyntax::ScanSelector()
{
    // ScanByte handles the bytes that end a selector, among them control characters and '/', which
    // may open a comment. A blank is not one of them and stays in the keyword token.
    if (RunEnds(ruSelector)[Cur()]) {
        ScanByte();
        return;
    }
    tokenKind_ = tkKeyword;
    ScanRun(ruSelector);
}

// The token kind and the next range must be set before the call: ResumeToken comes straight here
// with the run code and sets neither.
void TTxCssSyntax::ScanRun(int run)
{
    const TTxCharSet& ends = RunEnds(run);
    int markFrom = RunMarkFrom(run);
    for (unsigned char c = Cur(); !ends[c]; c = Cur()) {
        // Marks are places where a later scan can resume inside a long run; MarkInRun gets
        // markFrom so that the next one can be set further on.
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(run, markFrom);
        ++pos_;
    }
    NoteRunEnd(run);
}

void TTxCssSyntax::ScanCommentBody()
{
    tokenKind_ = tkComment;
    if (SkipPast("*/", range_)) {
        // With 0x500 the value range comes back, so text after the comment is still a value. A
        // comment range with nothing stored above it falls back to the selector range.
        const std::uintptr_t before = range_ >> 8;
        range_ = IsBlockRange(before) ? before : std::uintptr_t{rsSelector};
    }
}

void TTxCssSyntax::ScanWord()
{
    const std::uintptr_t range = range_ & kRangeMask;
    if (range == rsValue) {
        // The value range lasts for one run only, and it is left before the run is scanned so that
        // a resumed run needs no further step.
        range_ = rsDeclaration;
        tokenKind_ = tkValue;
        ++pos_;
        ScanRun(ruValue);
        return;
    }
    int len = 0;
    const unsigned hash = WordHash(Here(), len);
    // A word that starts with neither letter, hyphen nor digit has length 0 and is undefined
    // without a lookup.
    tokenKind_ = len > 0 && FindHashEntry(*keywords_, hash, Here(), len, true) ? tkProperty : tkUndefProperty;
    // ScanByte has already dealt with the bytes that end a property name, so the first byte
    // belongs to the word, and taking it here guarantees progress.
    ++pos_;
    ScanRun(ruProperty);
}
