// The URI highlighter: scheme prefixes found by a hash of their letters, link bodies cut at
// trailing punctuation, and bare e-mail addresses.
#include "highlighters/TxHighlighterURI.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxURISyntax::TURITokenKind;

// Letter values for the scheme hash, equal for both cases because u + 32 is the lower-case letter.
// They run from (65 * 65 - 64) / 771 = 5 for A to 10 for Z, so ':' gets 11 and '/' gets 12; other
// bytes stay zero.
const TTxCharValues& UriCharValues()
{
    static const TTxCharValues table = [] {
        TTxCharValues t{};
        for (int u = 'A'; u <= 'Z'; ++u) {
            int v = (u * u - 64) / 771;
            t[static_cast<std::size_t>(u)] = v;
            t[static_cast<std::size_t>(u + 32)] = v;
        }
        t[':'] = t['Z'] + 1;
        t['/'] = t['Z'] + 2;
        return t;
    }();
    return table;
}

// Built on the same values ScanWord adds up, since a sum made from another table would miss the
// entries. The keys include their colon and slashes, so http:/ with a single slash finds no
// scheme.
const TTxKeywordTable& Schemes()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(98, UriCharValues(), true);
        t.Add("www", K::tkWebLink);
        t.Add("news:", K::tkNewsLink);
        t.Add("mailto:", K::tkMailtoLink);
        t.Add("ftp://", K::tkFtpLink);
        t.Add("wais://", K::tkWaisLink);
        t.Add("nntp://", K::tkNntpLink);
        t.Add("http://", K::tkHttpLink);
        t.Add("https://", K::tkHttpsLink);
        t.Add("gopher://", K::tkGopherLink);
        t.Add("telnet://", K::tkTelnetLink);
        t.Add("prospero://", K::tkProsperoLink);
        return t;
    }();
    return table;
}

// Bytes a link body may hold, and those cut from its end.
const TTxCharSet& LinkChars()
{
    static const TTxCharSet set = CharSetOf("!=_~") | CharRange('#', ';') | CharRange('?', 'Z') | CharRange('a', 'z');
    return set;
}

const TTxCharSet& TrailingChars()
{
    // The range stops before '/', so a link keeps its final slash while a closing parenthesis or
    // full stop is cut.
    static const TTxCharSet set = CharSetOf("!#%&:;=?@_~") | CharRange('(', '.');
    return set;
}

const TTxCharSet& MailChars()
{
    static const TTxCharSet set = CharSetOf("-.@_") | CharRange('0', '9') | CharRange('A', 'Z') | CharRange('a', 'z');
    return set;
}

const char* const kFilter = "All Files (*.*)|*.*";

}  // namespace

TTxURISyntax::TTxURISyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"URI", kFilter, tkLineEnd, 0, 1, true, true})
{
    AddAttributes({
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace, clNone, {}, clNone, false},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier, clNone, {}, clNone, false},
        {atURI,
         "URI",
         {tkFtpLink, tkGopherLink, tkHttpLink, tkHttpsLink, tkMailtoLink, tkNewsLink, tkNntpLink, tkProsperoLink,
          tkTelnetLink, tkWaisLink, tkWebLink},
         siURI,
         0xFF0000,
         {fsUnderline}},
        {atVisitedURI, "Visited URI", {}, siVisitedURI, 0x800080, {fsUnderline}},
    });
    MapKind(tkNullChar, nullptr);
    FinishConstruction();
}

TTxHighlighterAttributes* TTxURISyntax::CurrentTokenAttribute() const
{
    // The test relies on the link kinds lying together in the enum, from tkFtpLink to tkWebLink;
    // one placed outside would not get the visited attribute. Without a visitedCheck_ callback,
    // links count as unvisited.
    if (tokenKind_ >= tkFtpLink && tokenKind_ <= tkWebLink)
        return visitedCheck_ && visitedCheck_(CurrentTokenText()) ? VisitedURIAttri() : URIAttri();
    return TTxFamilyHighlighter::CurrentTokenAttribute();
}

TTxCharSet TTxURISyntax::IdentifierCharSet() const
{
    TTxCharSet set = LatinIdentChars();
    set.set(0);
    return set;
}

std::string TTxURISyntax::SampleSourceText() const
{
    return "Universal Resource Identifier highlighting\r\n"
           "\r\n"
           "http://www.example.com/index.html\r\n"
           "ftp://ftp.example.com/downloads/tools.zip\r\n"
           "www.example.org\r\n"
           "mailto:someone@example.com\r\n"
           "info@example.net\r\n"
           "news:comp.lang.pascal";
}

void TTxURISyntax::SetURIAttri(const TTxHighlighterAttributes* value)
{
    if (value)
        URIAttri()->CopyColorsAndStyle(*value);
}

void TTxURISyntax::SetVisitedURIAttri(const TTxHighlighterAttributes* value)
{
    if (value)
        VisitedURIAttri()->CopyColorsAndStyle(*value);
}

void TTxURISyntax::Scan()
{
    unsigned char c = Cur();
    if (c == 0) {
        // A NUL before the line's length is a byte of the text and must be stepped over; at the
        // length it is the end, and pos_ stays.
        if (pos_ < LineLength()) {
            ++pos_;
            tokenKind_ = tkNullChar;
        } else {
            tokenKind_ = tkLineEnd;
        }
    } else if (c == '\r' || c == '\n') {
        SkipLineBreak();
        tokenKind_ = tkSpace;
    } else if (c <= 32) {
        SkipBlanks();
        tokenKind_ = tkSpace;
    } else if (IsAsciiLetter(c)) {
        // The address test comes first because ScanWord reads just the leading letters and would
        // split an address; a failed test leaves pos_ where it was. A mailto: prefix still reaches
        // ScanWord, as ':' is no mail byte and ends the run before any '@'.
        tokenKind_ = ScanEmailAddress() ? tkMailtoLink : ScanWord();
    } else if (ScanEmailAddress()) {
        tokenKind_ = tkMailtoLink;
    } else {
        SkipUnknown();
        tokenKind_ = tkIdentifier;
    }
}

int TTxURISyntax::ScanWord()
{
    const int start = pos_;
    const TTxCharValues& values = UriCharValues();
    unsigned hash = 0;
    while (IsAsciiLetter(Cur()))
        hash += static_cast<unsigned>(values[Cur()]), ++pos_;
    if (Cur() == ':') {
        hash += static_cast<unsigned>(values[':']), ++pos_;
        for (int slash = 0; slash < 2 && Cur() == '/'; ++slash)
            hash += static_cast<unsigned>(values['/']), ++pos_;
    }
    prefixLen_ = pos_ - start;
    const TTxKeywordTable::Entry* scheme = Schemes().Find(hash, line_.Data() + start, prefixLen_);
    if (!scheme)
        return tkIdentifier;
    return ScanLinkBody(scheme->kind == tkWebLink) ? scheme->kind : tkIdentifier;
}

bool TTxURISyntax::ScanLinkBody(bool web)
{
    const int body = pos_;
    const TTxCharSet& linkChars = LinkChars();
    int firstDot = -1, secondDot = -1;
    int end = body;
    for (unsigned char c; (c = line_.At(end)) != 0 && linkChars[c]; ++end) {
        if (c != '.')
            continue;
        // A second dot in a row ends the body unless slashes enclose the pair, as in a/../b. In
        // a..b the scan stops at the second dot and the trimming below removes the first, leaving
        // a.
        if (end > body && line_.At(end - 1) == '.' && !(line_.At(end - 2) == '/' && line_.At(end + 1) == '/'))
            break;
        if (firstDot < 0)
            firstDot = end;
        else if (secondDot < 0)
            secondDot = end;
    }
    while (end > body && TrailingChars()[line_.At(end - 1)])
        --end;
    bool ok = end > body;
    // After www the body must open with a dot, hold at least one byte before the second dot, and
    // go on after it. With body at 3, dots at 3 and 5 and end at 7 pass; if nothing follows the
    // second dot, trimming moves end to 5 and the last test fails.
    if (web)
        ok = ok && firstDot == body && secondDot >= firstDot + 2 && secondDot < end;
    pos_ = ok ? end : body;
    return ok;
}

bool TTxURISyntax::ScanEmailAddress()
{
    const int start = pos_;
    if (Cur() == '.')
        return false;  // an address never starts with a dot; keep the recorded run
    // A start inside the run found last ends where that run ended, sees the same '@' and dots
    // (unless they lie before it), so the answer follows from what was recorded; a line of
    // thousands of digits would otherwise be rescanned at every one of them.
    if (!(start > mailRunStart_ && start < mailRunEnd_)) {
        const TTxCharSet& mailChars = MailChars();
        int end = start;
        int lastAt = -1;
        for (unsigned char c; (c = line_.At(end)) != 0 && mailChars[c]; ++end) {
            if (c == '@')
                lastAt = end;
            else if (c == '.' && line_.At(end - 1) == '.')
                break;
        }
        int cut = end;
        while (cut > start && (line_.At(cut - 1) == '.' || line_.At(cut - 1) == '@'))
            --cut;
        int lastDot = cut - 1;
        while (lastDot >= start && line_.At(lastDot) != '.')
            --lastDot;
        // Positions in line_, kept for later starts inside the same run; they mean nothing once
        // the line changes.
        mailRunStart_ = start;
        mailRunEnd_ = end;
        mailCutEnd_ = cut;
        mailLastAt_ = lastAt;
        mailLastDot_ = lastDot >= start ? lastDot : -1;
    }
    const int at = mailLastAt_;
    // The '@' needs a byte before it and another between it and the last dot: with '@' at 4 the
    // dot must be at 6 or later. A byte after that dot is certain, since trailing dots were cut. A
    // start at or past the recorded '@' fails the first test.
    if (at > start && at < mailCutEnd_ - 1 && mailLastDot_ >= at + 2) {
        pos_ = mailCutEnd_;
        return true;
    }
    return false;
}
