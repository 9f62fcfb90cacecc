// The Python highlighter: tables, the word lookup, and the string and number scanners.
#include "highlighters/TxHighlighterPython.h"
#include "editor/TxEditStrConst.h"
#include <cstdint>

namespace {

using K = TTxPythonSyntax::TPythonTokenKind;
using R = TTxPythonSyntax::TPythonRange;

const char* const kFilter = "Python Files (*.py)|*.py";

// Adjacent literals join with nothing between them, so each fragment but the last must end in a
// space; without it "is" and "lambda" would become one word. Both lists feed the lookup table in
// Words() and the public KeywordList().
const char* const kKeywords =
    "and assert break class continue def del elif else except exec finally for from global if import in is "
    "lambda not or pass print raise return try while yield";

const char* const kNonKeywords =
    "__future__ __import__ abs apply as buffer callable chr cmp coerce compile complex delattr dict dir divmod "
    "eval execfile False file filter float getattr globals hasattr hash help hex id input int intern isinstance "
    "issubclass iter len list locals long map max min None NotImplemented oct open ord pow range raw_input "
    "reduce reload repr round self setattr slice str True tuple type unichr unicode vars xrange zip";

// Exact comparison; the slot count only needs to hold every word's byte-value sum.
const TTxKeywordTable& Words()
{
    // Built once, on the first call, then shared by every instance of the highlighter.
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(512, CaseSensitiveCharValues(), false);
        t.AddList(kKeywords, K::tkKeyword);
        t.AddList(kNonKeywords, K::tkNonKeyword);
        return t;
    }();
    return table;
}

// Splits a space-separated list and adds each word with its token kind. The kind travels in the
// object slot as a plain integer cast to a pointer, so readers must cast it back and never
// dereference or free it.
void AddWords(TStringList& list, const char* words, int kind)
{
    std::string w;
    for (const char* p = words;; ++p) {
        if (*p == ' ' || *p == 0) {
            // The terminating zero also ends a word, so the last one needs no trailing space. The
            // empty check keeps doubled or trailing spaces from adding blank entries.
            if (!w.empty())
                list.AddObject(w, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(kind)));
            w.clear();
            if (*p == 0)
                return;
        } else {
            w += *p;
        }
    }
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Control bytes count as blanks along with the space. Zero and the line break bytes are left out
// because Scan gives them their own cases.
bool IsBlank(unsigned char c)
{
    return c != 0 && c <= 32 && c != '\r' && c != '\n';
}

}  // namespace

TTxPythonSyntax::TTxPythonSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Python", kFilter, tkLineEnd, rsNone, rsContinuedStringDouble + 1, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, 0x808080, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNonKey, "Non-reserved Keyword", {tkNonKeyword}, siNone, 0x800000, {fsBold}},
        {atSystem, "System Functions and Variables", {tkSystemName}, siNone, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}, siNone, 0xFF0000},
        {atHex, "Hexadecimal", {tkHex}, siNone, 0xFF0000},
        {atOctal, "Octal", {tkOctal}, siNone, 0xFF0000},
        {atFloat, "Float", {tkFloat}, siNone, 0xFF0000},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siNone, 0xFF0000},
        {atDocString, "Documentation", {tkDocString}, siNone, 0x808000},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atError, "Syntax Error", {tkSyntaxError}, siNone, 0x0000FF},
    });
    FinishConstruction();
}

TTxCharSet TTxPythonSyntax::IdentifierCharSet() const
{
    return LatinIdentChars();
}

std::string TTxPythonSyntax::SampleSourceText() const
{
    return "#!/usr/local/bin/python\r\n"
           "import string, sys\r\n"
           "\"\"\" If no arguments were given, print a helpful message \"\"\"\r\n"
           "if len(sys.argv)==1:\r\n"
           "    print 'Usage: celsius temp1 temp2 ...'\r\n"
           "    sys.exit(0)";
}

// The table is asked first, so a listed word such as __import__ keeps its list kind and only
// unlisted names reach the underscore test. len comes from FindWord and is needed after a miss
// too, both for that test and for Scan to step over the word. For example, __init__ is a system
// name, while ____ is too short and ___x__ has a third underscore, so both are identifiers.
int TTxPythonSyntax::WordKind(const char* p, int& len) const
{
    const TTxKeywordTable::Entry* e = Words().FindWord(p, StdWordChars(), len);
    if (e)
        return e->kind;
    // __name__: at least one byte between the framing pairs, and no third underscore on either side.
    if (len >= 5 && p[0] == '_' && p[1] == '_' && p[2] != '_' && p[len - 1] == '_' && p[len - 2] == '_' &&
        p[len - 3] != '_')
        return tkSystemName;
    return tkIdentifier;
}

void TTxPythonSyntax::Scan()
{
    // A string left open by an earlier line takes precedence over whatever the current byte would
    // otherwise start. Its quote character is recovered from the range alone.
    switch (range_) {
    case rsTripleSingle:
        return ScanTripleBody('\'');
    case rsTripleDouble:
        return ScanTripleBody('"');
    case rsContinuedString:
        return ScanContinuedBody('\'');
    case rsContinuedStringDouble:
        return ScanContinuedBody('"');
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
        TakeToLineEnd(tkComment);
        return;
    case '\'':
    case '"':
        return ScanQuote(static_cast<char>(c));
    case 'U':
    case 'u':
        // Steps onto the r of a ur prefix so that the case below sees the same layout as for a
        // plain r. The token still starts at the u, so the prefix is coloured with its string.
        if ((Peek(1) == 'R' || Peek(1) == 'r') && (Peek(2) == '\'' || Peek(2) == '"'))
            ++pos_;
        [[fallthrough]];
    case 'R':
    case 'r':
        if (Peek(1) == '\'' || Peek(1) == '"') {
            ++pos_;
            return ScanQuote(static_cast<char>(Cur()));
        }
        break;  // a word
    // A point comes here too, as it may open a fraction such as .5; ScanNumber turns it into a
    // symbol when no digit follows.
    case '.':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
        return ScanNumber();
    case '<':
        pos_ += (Peek(1) == '=' || Peek(1) == '>') ? 2 : 1;
        tokenKind_ = tkSymbol;
        return;
    case '>':
        pos_ += Peek(1) == '=' ? 2 : 1;
        tokenKind_ = tkSymbol;
        return;
    case '$':
    case '?':
    case '@':
        SkipUnknown();
        tokenKind_ = tkSyntaxError;
        return;
    default:
        break;
    }
    if (IsLetter(c) || c == '_') {
        // A 'u' that prefixed nothing is a word from its own byte.
        pos_ = tokenStart_;
        int len = 0;
        tokenKind_ = WordKind(Here(), len);
        pos_ += len;
    } else if (IsBlank(c)) {
        SkipBlanks();
        tokenKind_ = tkSpace;
    } else if (c >= 127) {
        SkipUnknown();
        tokenKind_ = tkSyntaxError;
    } else {
        // What remains is punctuation, taken one byte at a time, so == gives two symbol tokens.
        ++pos_;
        tokenKind_ = tkSymbol;
    }
}

// Tells whether pos_ is on a backslash that escapes the quote after it, by counting the
// backslashes directly before pos_. With two backslashes and a quote, the second has one before
// it, an odd run, so the quote closes the string. With three, the last has two before it and the
// quote is escaped.
bool TTxPythonSyntax::EscapedQuoteHere(char quote) const
{
    // A backslash before the quote escapes it unless it is itself escaped by the run before it.
    if (Cur() != '\\' || Peek(1) != static_cast<unsigned char>(quote))
        return false;
    int run = 0;
    while (pos_ - run - 1 >= 0 && line_.At(pos_ - run - 1) == '\\')
        ++run;
    return run % 2 == 0;
}

// Moves from inside a string to just past its closing quote and returns true, or stops at the
// line's zero byte and returns false. Callers decide from that result what happens to range_. The
// resume value goes only to the run-marking calls and has no part in the tests that find the
// closing quote.
bool TTxPythonSyntax::SkipQuotedBody(char quote, bool triple, int resume)
{
    const auto q = static_cast<unsigned char>(quote);
    int markFrom = RunMarkFrom(resume);
    for (unsigned char c = Cur(); c != 0; c = Cur()) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(resume, markFrom);
        // Must come before the quote tests: stepping over both bytes keeps an escaped quote from
        // closing the string or counting as the first of a closing three.
        if (EscapedQuoteHere(quote)) {
            pos_ += 2;
        } else if (c != q) {
            ++pos_;
        } else if (!triple) {
            ++pos_;
            return true;
        } else if (Peek(1) == q && Peek(2) == q) {
            pos_ += 3;
            return true;
        } else {
            // One or two quotes inside a triple-quoted body are ordinary text.
            ++pos_;
        }
    }
    NoteRunEnd(resume);
    return false;
}

void TTxPythonSyntax::ScanQuote(char quote)
{
    const auto q = static_cast<unsigned char>(quote);
    // Tested before the single-quote path, which would otherwise read three quotes as an empty
    // string followed by a new opening one. An empty string has only two, fails this test and is
    // closed at once by SkipQuotedBody.
    if (Peek(1) == q && Peek(2) == q) {
        pos_ += 3;
        // Set before the body is scanned, because ScanTripleBody only clears it on finding the
        // closing quotes. If the line ends first, the value stays and the next line continues the
        // string.
        range_ = quote == '\'' ? rsTripleSingle : rsTripleDouble;
        return ScanTripleBody(quote);
    }
    ++pos_;
    // No string range is set at this point, so the resume value has to tell the two quotes apart.
    // The bodies scanned under a range share one value, since range_ already names the quote.
    ScanQuotedString(quote, quote == '\'' ? kResumeSingle : kResumeDouble);
}

void TTxPythonSyntax::ScanQuotedString(char quote, int resume)
{
    tokenKind_ = tkString;
    // An unclosed string carries on to the next line only if this line's last byte is a backslash;
    // otherwise range_ is left as it was. The opening quote has been consumed, so there is a byte
    // at pos_ - 1.
    if (!SkipQuotedBody(quote, false, resume) && line_.At(pos_ - 1) == '\\')
        range_ = quote == '\'' ? rsContinuedString : rsContinuedStringDouble;
}

void TTxPythonSyntax::ScanTripleBody(char quote)
{
    // The line end check applies only when the token starts here. Coming from ScanQuote, the
    // opening quotes are already part of the token, and a line that ends right after them must
    // still give a documentation token.
    if (pos_ == tokenStart_ && ScanLineEnd(tkSpace))
        return;
    tokenKind_ = tkDocString;
    if (SkipQuotedBody(quote, true, kResumeInRange))
        range_ = rsNone;
}

void TTxPythonSyntax::ScanContinuedBody(char quote)
{
    if (ScanLineEnd(tkSpace))
        return;
    tokenKind_ = tkString;
    if (SkipQuotedBody(quote, false, kResumeInRange) || line_.At(pos_ - 1) != '\\')
        range_ = rsNone;
}

// A state machine that consumes the first byte or two to choose a state, then loops until a rule
// stops it. tokenKind_ is updated along the way, so 12 stays a number, 12.5 turns float at the
// point, and 1.2.3 becomes one syntax error at the second point.
void TTxPythonSyntax::ScanNumber()
{
    enum State { nsDecimal, nsFraction, nsLeadingZero, nsHex, nsOctal, nsExponent };
    auto threeDots = [this] { return Peek(1) == '.' && Peek(2) == '.'; };
    const unsigned char first = Cur();
    ++pos_;
    tokenKind_ = tkNumber;
    State state = nsDecimal;
    if (first == '.') {
        if (!IsDigit(Cur())) {
            // The first point is already consumed, so two more make ... a single symbol, while ..
            // gives two separate ones.
            pos_ += (Cur() == '.' && Peek(1) == '.') ? 2 : 0;
            tokenKind_ = tkSymbol;
            return;
        }
        ++pos_;
        tokenKind_ = tkFloat;
        state = nsFraction;
    } else if (first == '0') {
        const unsigned char c = Cur();
        if (c == 'X' || c == 'x') {
            ++pos_;
            tokenKind_ = tkHex;
            state = nsHex;
        } else if (c == '.') {
            ++pos_;
            tokenKind_ = tkFloat;
            state = nsFraction;
        } else if (IsDigit(c)) {
            ++pos_;
            // An 8 or 9 cannot be octal, so the digits are provisionally a float that still needs
            // a point, an exponent or a j to be valid.
            const bool high = c == '8' || c == '9';
            tokenKind_ = high ? tkFloat : tkOctal;
            state = high ? nsLeadingZero : nsOctal;
        }
    }

    // The rules the states share; each answers whether the scan goes on.
    auto error = [this] {
        tokenKind_ = tkSyntaxError;
        // Swallows the rest of the malformed word, so 12abc.5 is one error token and not an error
        // followed by valid pieces.
        for (unsigned char c = Cur(); c == '.' || c == '_' || IsDigit(c) || IsLetter(c); c = Cur())
            ++pos_;
        return false;
    };
    auto exponent = [&] {
        ++pos_;
        tokenKind_ = tkFloat;
        state = nsExponent;
        if (Cur() == '+' || Cur() == '-')
            ++pos_;
        // At least one digit is required after the optional sign: 1e+5 goes on as a float, while
        // 1e at the end of the line is an error.
        if (IsDigit(Cur())) {
            ++pos_;
            return true;
        }
        // Step over the offending byte, never over the line's end.
        if (Cur() != 0)
            SkipUnknown();
        return error();
    };
    auto point = [&] {
        // Leaves an ellipsis whole for the next token, so 1... reads as a number and then one
        // symbol.
        if (threeDots())
            return false;
        ++pos_;
        tokenKind_ = tkFloat;
        state = nsFraction;
        return true;
    };
    auto take = [this] {
        ++pos_;
        return true;
    };
    auto takeAndStop = [this] {
        ++pos_;
        return false;
    };

    // Each pass that continues has consumed at least one byte, and the zero at the line's end
    // matches no continuing rule, so the loop ends there at the latest.
    for (bool more = true; more;) {
        const unsigned char c = Cur();
        const bool digit = IsDigit(c);
        const bool wordByte = IsLetter(c) || c == '_';
        switch (state) {
        case nsDecimal:
            if (digit) more = take();
            else if (c == 'E' || c == 'e') more = exponent();
            else if (c == 'J' || c == 'j') { tokenKind_ = tkFloat; more = takeAndStop(); }
            else if (c == '.') more = point();
            else if (wordByte) more = error();
            else more = false;
            break;
        case nsFraction:
        case nsExponent:
            // Only a fraction may take an exponent; in 1e5e3 the second e falls through to the
            // word byte rule and makes an error.
            if (state == nsFraction && (c == 'E' || c == 'e')) more = exponent();
            else if (digit) more = take();
            else if (c == 'J' || c == 'j') more = takeAndStop();
            else if (c == '.') more = threeDots() ? false : error();
            else if (wordByte) more = error();
            else more = false;
            break;
        case nsLeadingZero:
            // The digits so far are not a number by themselves, so anything that does not complete
            // them is an error, including the end of the line and an ellipsis. 08.5 is a float, 08
            // alone is not.
            if (c == 'E' || c == 'e') more = exponent();
            else if (digit) more = take();
            else if (c == '.') more = threeDots() ? error() : point();
            else if (c == 'J' || c == 'j') more = takeAndStop();
            else more = error();
            break;
        case nsHex:
            // Hex digits are tested first, so the E in 0xE5 is a digit and never starts an
            // exponent.
            if (IsHexDigit(c)) more = take();
            else if (c == 'L' || c == 'l') more = takeAndStop();
            else if (c == '.') more = threeDots() ? false : error();
            else if (wordByte) more = error();
            else more = false;
            break;
        case nsOctal:
            if (digit) {
                // A late 8 or 9 withdraws the octal reading: 0779 moves to the leading zero state
                // at the 9, and 0779.5 then ends as a float.
                if (c == '8' || c == '9') {
                    tokenKind_ = tkFloat;
                    state = nsLeadingZero;
                }
                more = take();
            } else if (c == 'L' || c == 'l') more = takeAndStop();
            else if (c == 'E' || c == 'e') more = exponent();
            else if (c == 'J' || c == 'j') { tokenKind_ = tkFloat; more = takeAndStop(); }
            else if (c == '.') more = point();
            else if (wordByte) more = error();
            else more = false;
            break;
        }
    }
}

// Returns one shared list, built on the first call from the same two literals as the lookup table,
// so both hold the same words and kinds. Each entry's object slot holds the kind as an integer.
const TStringList& TTxPythonSyntax::KeywordList() const
{
    static const TStringList list = [] {
        TStringList l;
        l.SetSorted(true);
        l.Duplicates = dupAccept;
        AddWords(l, kKeywords, K::tkKeyword);
        AddWords(l, kNonKeywords, K::tkNonKeyword);
        return l;
    }();
    return list;
}
