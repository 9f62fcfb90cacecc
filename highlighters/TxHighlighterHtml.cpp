// The HTML highlighter: a range per tag position, tag names from a hashed table, named entities
// compared exactly.
#include "highlighters/TxHighlighterHtml.h"
#include "editor/TxEditStrConst.h"
#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using H = TTxHTMLSyntax;

// Colours HTML one token per Scan call; range_ holds what the next token is to be read as. Text,
// comments and quoted values have scanners of their own, while the other ranges go through
// ScanByte, which picks by the byte at the cursor. A '<' leads to a tag name, the name to
// attributes, '=' to a value and '>' back to text. The text scan stops before a reference and
// leaves a named one's length in entityLen_ for the token that follows. A line end leaves range_
// as it is, so tags, comments and quoted values go on over lines.
constexpr int kTagSlots = 251;

// Letters 1..26 in either case, '!' 123, '/' 122, and the digits by value: a tag name's hash is
// the sum over its letters, then over the digits that follow them.
const TTxCharValues& TagCharValues()
{
    // Built on the first call and then shared by all highlighters; the language makes that first
    // initialisation happen once.
    static const TTxCharValues table = [] {
        TTxCharValues t = FoldedCharValues();
        t['_'] = 0;
        t['!'] = 123;
        t['/'] = 122;
        // Digits count by value so that the headings get different sums: H1 is 8 + 1 = 9 and H6 is
        // 8 + 6 = 14.
        for (int d = 0; d <= 9; ++d)
            t[static_cast<std::size_t>('0' + d)] = d;
        return t;
    }();
    return table;
}

// Names are split at single spaces, so each literal but the last has to end in one; without it the
// last name of a line and the first of the next would join into one word.
const char* const kOpeningTags =
    "!DOCTYPE A ABBR ACRONYM ADDRESS APPLET AREA B BASE BASEFONT BDO BGSOUND BIG BLINK BLOCKQUOTE BODY BR "
    "BUTTON CAPTION CENTER CITE CODE COL COLGROUP COMMENT DD DEL DFN DIR DIV DL DT EM EMBED FIELDSET FONT "
    "FORM FRAME FRAMESET H1 H2 H3 H4 H5 H6 HEAD HR HTML I IFRAME ILAYER IMG INPUT INS ISINDEX KBD KEYGEN "
    "LABEL LAYER LEGend LI LINK LISTING MAP MARQUEE MENU META MULTICOL NEXTID NOBR NOEMBED NOFRAMES "
    "NOLAYER NOSCRIPT object OL OPTGROUP OPTION P PARAM PLAINTEXT PRE Q S SAMP SCRIPT SELECT SERVER SMALL "
    "SPACER SPAN STRIKE STRONG STYLE SUB SUP TABLE TBODY TD TEXTAREA TFOOT TH THEAD TITLE TR TT U UL var "
    "WBR XMP";

// Each preceded by '/'.
const char* const kClosingTags =
    "A ABBR ACRONYM ADDRESS APPLET B BDO BIG BLINK BLOCKQUOTE BODY BUTTON CAPTION CENTER CITE CODE "
    "COLGROUP COMMENT DD DEL DFN DIR DIV DL DT EM EMBED FIELDSET FONT FORM FRAMESET H1 H2 H3 H4 H5 H6 HEAD "
    "HTML I IFRAME ILAYER INS KBD LABEL LAYER LEGend LI LISTING MAP MARQUEE MENU MULTICOL NOBR NOEMBED "
    "NOFRAMES NOLAYER NOSCRIPT object OL OPTGROUP OPTION P PRE Q S SAMP SCRIPT SELECT SERVER SMALL SPAN "
    "STRIKE STRONG STYLE SUB SUP TABLE TBODY TD TEXTAREA TFOOT TH THEAD TITLE TR TT U UL var XMP";

// Holds opening and closing names in one table. ScanWord looks up sums below kTagSlots and no
// others, so a name added here must stay under 251: "/BLOCKQUOTE" comes to 122 + 121 = 243.
const TTxKeywordTable& TagNames()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(kTagSlots, TagCharValues(), true);
        t.AddList(kOpeningTags, H::tkKeyword);
        std::string_view list(kClosingTags);
        std::size_t i = 0;
        while (i < list.size()) {
            // The last name has no space after it, so find answers npos; capping it at the list's
            // size makes the i = end + 1 below end the loop. Uncapped, npos + 1 would wrap to 0
            // and the list would start over.
            std::size_t end = std::min(list.find(' ', i), list.size());
            // The slash is stored as part of the name because ScanWord reads it as one: "</b>"
            // gives '<' and then "/b", with the sum 122 + 2 = 124.
            std::string name(1, '/');
            name.append(list.substr(i, end - i));
            t.Add(name, H::tkKeyword);
            i = end + 1;
        }
        return t;
    }();
    return table;
}

// Named entities, compared with regard to case.
const char* const kEntities[] = {
    "Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa", "Lambda", "Mu",
    "Nu", "Xi", "Omicron", "Pi", "Rho", "Sigma", "Tau", "Upsilon", "Phi", "Chi", "Psi", "Omega", "alpha",
    "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda", "mu", "nu", "xi",
    "omicron", "pi", "rho", "sigmaf", "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega", "thetasym",
    "upsih", "piv", "bull", "hellip", "prime", "Prime", "oline", "frasl", "weierp", "image", "real", "trade",
    "alefsym", "larr", "uarr", "rarr", "darr", "harr", "crarr", "lArr", "uArr", "rArr", "dArr", "hArr",
    "forall", "part", "exist", "empty", "nabla", "isin", "notin", "ni", "prod", "sum", "minus", "lowast",
    "radic", "prop", "infin", "ang", "and", "or", "cap", "cup", "int", "there4", "sim", "cong", "asymp",
    "ne", "equiv", "le", "ge", "sub", "sup", "nsub", "sube", "supe", "oplus", "otimes", "perp", "sdot",
    "lceil", "rceil", "lfloor", "rfloor", "lang", "rang", "loz", "spades", "clubs", "hearts", "diams",
    "lsquo", "rsquo", "sbquo", "ldquo", "rdquo", "bdquo", "dagger", "Dagger", "permil", "lsaquo", "rsaquo",
    "quot", "amp", "lt", "gt", "ndash", "mdash", "nbsp", "thinsp", "ensp", "emsp", "iexcl", "cent", "pound",
    "curren", "yen", "brvbar", "brkbar", "sect", "uml", "die", "copy", "ordf", "laquo", "not", "shy", "reg",
    "macr", "hibar", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot", "cedil", "sup1",
    "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde", "Auml",
    "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml",
    "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave", "Uacute",
    "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring",
    "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth",
    "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute", "ucirc",
    "uuml", "yacute", "thorn", "yuml", "euro", "OElig", "oelig", "scaron", "Scaron", "fnof", "circ",
};

// Length of the named entity at p ('&', name, ';'), 0 when none matches. Every name is letters and
// digits, so the one candidate is the run before the ';'.
int EntityLengthAt(const char* p)
{
    // Starts behind the '&', which the caller has already seen. The terminating 0 is neither
    // letter nor digit, so the run can't leave the line.
    int n = 1;
    while (IsAsciiLetter(static_cast<unsigned char>(p[n])) || IsAsciiDigit(static_cast<unsigned char>(p[n])))
        ++n;
    // "&copy 2001" and "&;" both fail here and stay text; for "&copy;" n is 5 and the answer is 6,
    // with '&' and ';' counted.
    if (p[n] != ';' || n == 1)
        return 0;
    std::string_view name(p + 1, static_cast<std::size_t>(n - 1));
    for (const char* e : kEntities)
        if (name == e)
            return n + 1;
    return 0;
}

const char* const kFilter = "HTML Documents (*.htm;*.html)|*.htm;*.html";

}  // namespace

TTxHTMLSyntax::TTxHTMLSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"HTML", kFilter, tkLineEnd, rsText, 9, false, true})
{
    // Each row ties one attribute to the token kinds drawn with it. Of the kinds in
    // THtmlTokenKind, tkLineEnd alone has no row; a new kind needs a place in one.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier, clNone, {fsBold}},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, 0xFF0080, {fsBold}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol, clNone, {fsBold}},
        {atText, "Text", {tkText}},
        {atUndefKey, "Unknown Word", {tkUnknownTag}, siNone, 0x0000FF, {fsBold}},
        {atValue, "Value", {tkValue}, siNone, 0xFF8000},
        {atAnd, "Escape Ampersand", {tkReference}, siNone, 0x00FF00, {fsBold}},
    });
    FinishConstruction();
}

TTxCharSet TTxHTMLSyntax::IdentifierCharSet() const
{
    return LatinIdentChars();
}

// Accepts the values of THtmlRange, 0 to 8 without the gap at 5. The bound is rsSingleQuoted + 1,
// which is rsDoubleQuoted, so a range added at the end means changing it here too.
bool TTxHTMLSyntax::IsKnownRange(std::uintptr_t value) const
{
    return value <= rsSingleQuoted + 1 && value != 5;
}

// The sample exercises the less common paths: a quoted value that runs over a line end, a tag name
// missing from the table and a named reference.
std::string TTxHTMLSyntax::SampleSourceText() const
{
    return "<!-- Syntax highlighting -->\r\n"
           "\r\n"
           "<html>\r\n"
           "<body bgcolor=\"red\">\r\n"
           "  <form name=\"frmLogin\" action=\"doSomething.asp\">\r\n"
           "    <input name=\"user\" value='any\r\n"
           "      value'>\r\n"
           "  </form>\r\n"
           "  <invalid>Sample HTML code &copy; 2001</invalid>\r\n"
           "</body>\r\n"
           "</html>";
}

void TTxHTMLSyntax::Scan()
{
    // The ranges without a case (reference, tag name, inside a tag, value due) share the byte
    // dispatch and are told apart later, in ScanReference, ScanWord and ScanValue.
    switch (range_) {
    case rsComment:
        ScanComment();
        break;
    case rsText:
        ScanText();
        break;
    case rsSingleQuoted:
    case rsDoubleQuoted:
        // Line ends inside a quoted value become tokens of their own with the range untouched.
        // Other bytes must not reach ScanByte here, or a '>' within the quotes would close the
        // tag.
        if (Cur() == 0 || Cur() == '\n' || Cur() == '\r')
            ScanByte();
        else
            ScanValue();
        break;
    default:
        ScanByte();
    }
}

// Reads one token by its first byte. The scanners for text and comments also come here at a line
// end, and neither that case nor blanks change range_.
void TTxHTMLSyntax::ScanByte()
{
    const unsigned char c = Cur();
    switch (c) {
    case 0:
        tokenKind_ = tkLineEnd;
        break;
    case '\r':
    case '\n':
        SkipLineBreak();
        tokenKind_ = tkSpace;
        break;
    case '"':
    case '\'':
        ScanValue();
        break;
    case '&':
        ScanReference();
        break;
    case '<':
        ScanOpenTag();
        break;
    case '=':
        ++pos_;
        // Blanks between the '=' and the value keep this range, so in "a = b" the b is still read
        // as a value.
        range_ = rsValue;
        tokenKind_ = tkSymbol;
        break;
    case '>':
        ++pos_;
        range_ = rsText;
        tokenKind_ = tkSymbol;
        break;
    default:
        // 0, CR and LF were taken by the cases above, so this leaves the other control bytes and
        // the space.
        if (c <= 32)
            ScanSpace();
        else
            ScanWord();
    }
}

void TTxHTMLSyntax::ScanSpace()
{
    SkipBlankRun();
    tokenKind_ = tkSpace;
}

// Takes "<!--" as the first comment token, four bytes in all, or the '<' alone as a symbol. In
// "<!DOCTYPE" the '!' is left for ScanWord, as it belongs to the stored name.
void TTxHTMLSyntax::ScanOpenTag()
{
    ++pos_;
    if (Cur() == '!' && Peek(1) == '-' && Peek(2) == '-') {
        pos_ += 3;
        tokenKind_ = tkComment;
        range_ = rsComment;
    } else {
        tokenKind_ = tkSymbol;
        range_ = rsTagName;
    }
}

// Reads the comment up to "-->" or to the end of the line; in the latter case range_ stays
// rsComment and the next line comes back here.
void TTxHTMLSyntax::ScanComment()
{
    const unsigned char c = Cur();
    if (c == 0 || c == '\n' || c == '\r') {
        ScanByte();
        return;
    }
    tokenKind_ = tkComment;
    // The closing '>' needs two dashes before it on this line; the cursor answers 0 before the
    // line's start, so a '>' at the start of a continuation line never closes.
    int markFrom = RunMarkFrom(kResumeInRange);
    for (unsigned char b; (b = Cur()) != 0; ++pos_) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        // Looks back instead of ahead, so the dashes of the opening count as well: in "<!-->" the
        // '>' closes the comment at once.
        if (b == '>' && line_.At(pos_ - 1) == '-' && line_.At(pos_ - 2) == '-') {
            ++pos_;
            range_ = rsText;
            return;
        }
    }
    NoteRunEnd(kResumeInRange);
}

// Expects the cursor on an '&' with '#' behind it and leaves it on the byte after the digits, on
// the ';' and not past it. For "&#169;" it moves five bytes and answers true. Digits aren't
// required, so "&#;" passes too.
bool TTxHTMLSyntax::SkipNumericReference()
{
    pos_ += 2;  // '&' '#'
    if (Cur() == 'X' || Cur() == 'x') {
        ++pos_;
        while (IsHexDigit(Cur()))
            ++pos_;
    } else {
        while (IsAsciiDigit(Cur()))
            ++pos_;
    }
    return Cur() == ';';
}

// Takes text up to a '<', a control byte or a reference. A reference isn't part of this token: the
// scan stops before its '&' and sets rsReference, and the next call takes it through ScanByte to
// ScanReference.
void TTxHTMLSyntax::ScanText()
{
    const unsigned char first = Cur();
    // The space (32) counts as text, while a tab is below 32 and becomes a blank token; a '>'
    // outside a tag is plain text.
    if (first < 32 || first == '<') {
        ScanByte();
        return;
    }
    tokenKind_ = tkText;
    int markFrom = RunMarkFrom(kResumeInRange);
    for (;;) {
        const unsigned char c = Cur();
        if (c < 32 || c == '<') {
            NoteRunEnd(kResumeInRange);
            return;
        }
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        if (c != '&') {
            ++pos_;
        } else if (Peek(1) == '#') {
            // Without its ';' the reference is text, and the token ends after its digits.
            const int amp = pos_;
            if (SkipNumericReference()) {
                // The check moved the cursor to the ';'; it goes back so that the text token ends
                // before the '&' and ScanReference can read the same bytes again.
                pos_ = amp;
                range_ = rsReference;
            }
            return;
        } else if (int len = EntityLengthAt(Here())) {
            // Kept so that ScanReference needn't search the names again; above 0 it also marks the
            // reference as a named one.
            entityLen_ = len;
            range_ = rsReference;
            return;
        } else {
            // An '&' that starts no reference, as in "a & b", stays inside the text run.
            ++pos_;
        }
    }
}

// The meaning of an '&' depends on the range: a reference that ScanText has found, stray text
// right after '<', or else part of an attribute name or value, which ScanWord reads.
void TTxHTMLSyntax::ScanReference()
{
    if (range_ == rsReference) {
        if (entityLen_ > 0) {
            pos_ += entityLen_;
            tokenKind_ = tkReference;
        } else if (Peek(1) == '#') {
            const bool closed = SkipNumericReference();
            // An unclosed reference ends after its digits and is drawn as text; a closed one takes
            // its ';' along, six bytes for "&#169;".
            pos_ += closed ? 1 : 0;
            tokenKind_ = closed ? tkReference : tkText;
        } else {
            // Only a restored range can stand here without a reference: the '&' alone is text.
            ++pos_;
            tokenKind_ = tkText;
        }
        // Cleared so that a numeric reference after a named one isn't taken for it: in
        // "&copy;&#169;" a leftover 6 would be tested before the '#'.
        entityLen_ = 0;
        range_ = rsText;
    } else if (range_ == rsTagName) {
        ++pos_;
        tokenKind_ = tkText;
        range_ = rsText;
    } else {
        ScanWord();
    }
}

// Reads a tag name, an unquoted value or an attribute name, as range_ says. After the first two
// the range is rsInTag, so the words that follow up to '=' or '>' are attributes.
void TTxHTMLSyntax::ScanWord()
{
    if (range_ == rsTagName) {
        range_ = rsInTag;
        const TTxCharValues& values = TagCharValues();
        const int start = pos_;
        unsigned hash = 0;
        while (IsAsciiLetter(Cur()) || Cur() == '!' || Cur() == '/')
            hash += static_cast<unsigned>(values[Cur()]), ++pos_;
        // Digits count at the end of the name only, as in "h1"; a letter after them starts the
        // next token.
        while (IsAsciiDigit(Cur()))
            hash += static_cast<unsigned>(values[Cur()]), ++pos_;
        // Sums past the table can't be stored names, so they skip the lookup and show as
        // identifiers, not as unknown tags. Below that the text goes along with the sum, since
        // names can share one: "H1" and "I" both give 9.
        if (hash >= kTagSlots)
            tokenKind_ = tkIdentifier;
        else
            tokenKind_ = TagNames().Find(hash, line_.Data() + start, pos_ - start) ? tkKeyword : tkUnknownTag;
    } else if (range_ == rsValue) {
        range_ = rsInTag;
        tokenKind_ = tkValue;
        ++pos_;
        // An unquoted value ends at a blank or '>' and nothing else, so "a=b" after "href=" is one
        // value.
        while (Cur() > 32 && Cur() != '>')
            ++pos_;
    } else {
        tokenKind_ = tkIdentifier;
        // The first byte is taken untested because it can be a '"' that ScanValue passed on; the
        // loop stops at that byte and would make no progress.
        ++pos_;
        for (unsigned char c = Cur(); c > 32 && c != '"' && c != '=' && c != '>'; c = Cur())
            ++pos_;
    }
}

// Starts a quoted value after '=', goes on with one from an earlier line, or leaves a quote in
// another place to ScanWord.
void TTxHTMLSyntax::ScanValue()
{
    char quote;
    if (range_ == rsValue) {
        quote = static_cast<char>(Cur());
        // The quote is remembered through the range, so that a later line knows which one closes
        // the value.
        range_ = quote == '"' ? rsDoubleQuoted : rsSingleQuoted;
        ++pos_;
    } else if (range_ == rsSingleQuoted || range_ == rsDoubleQuoted) {
        quote = range_ == rsDoubleQuoted ? '"' : '\'';
    } else {
        ScanWord();
        return;
    }
    tokenKind_ = tkValue;
    // Without a closing quote on this line the range keeps its quoted value and the next line
    // resumes here.
    if (SkipString(quote, seNone, kResumeInRange) == sxClosed)
        range_ = rsInTag;
}
