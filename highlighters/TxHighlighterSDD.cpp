// The Semanta Data Dictionary highlighter: keyword table, byte dispatch and the comment scanner.
#include "highlighters/TxHighlighterSDD.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxSDDSyntax::TSDDTokenKind;

// The table is built on the first call and then shared by every instance, so it must stay free of
// per-instance state.
const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t = TTxKeywordTable::ByValues(142, FoldedCharValues());
        t.AddList("block database end endblock keys object objects of owner partition partitions primary secondary "
                  "spec superblock superspec var",
                  K::tkKeyword);
        t.AddList("array binarydata byte date integer longint memotext real string time", K::tkDatatype);
        return t;
    }();
    return table;
}

// Bytes 127 to 255 are listed here, so a word with an accented letter is split at that letter,
// although IdentifierCharSet is built from the Latin identifier characters.
const TTxCharSet& UnknownChars()
{
    static const TTxCharSet set = CharSetOf("\"#$'|") | CharRange(127, 255);
    return set;
}

// These bytes only continue a number. Dispatch demands a digit first, so ".5" gives the symbol "."
// and then the number 5.
const TTxCharSet& NumberChars()
{
    static const TTxCharSet set = CharRange('0', '9') | CharSetOf("Ee.");
    return set;
}

const char* const kFilter = "Semanta DD Files (*.sdd)|*.sdd";

const char* const kSample =
    "{ Semanta data dictionary }\r\n"
    "database Sample.001;\r\n"
    "owner = COAS;\r\n"
    "\r\n"
    "objects\r\n"
    "  Test = object\r\n"
    "    Code : string[4];\r\n"
    "    Name : string[80];\r\n"
    "  end;\r\n"
    "keys\r\n"
    "  primary Test.Index = [Code];\r\n"
    "end.";

}  // namespace

TTxSDDSyntax::TTxSDDSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Semanta Data Dictionary", kFilter, tkLineEnd, rsNone, 2, true, true})
{
    // tkUnknown shares the identifier row, so stray bytes look like identifiers. tkLineEnd has no
    // row.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNavy, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clGreen, {fsBold}},
        {atDatatype, "Data Type", {tkDatatype}, siNone, clTeal, {fsBold}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atNumber, STxAttrNumber, {tkNumber}, siNone, clBlue},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
    });
    FinishConstruction();
}

TTxCharSet TTxSDDSyntax::IdentifierCharSet() const
{
    return LatinIdentChars();
}

std::string TTxSDDSyntax::SampleSourceText() const
{
    return kSample;
}

// An open comment comes before everything else, so keywords and digits inside it are not looked at
// until '}' has been found.
void TTxSDDSyntax::Scan()
{
    if (range_ == rsComment) {
        // The line end is tested first, so an empty line inside a comment yields its end and
        // leaves the range open for the next line.
        if (!ScanLineEnd(tkSpace))
            ContinueComment();
        return;
    }
    Dispatch();
}

// The order of the tests matters: the symbol branch at the end takes whatever byte no earlier
// branch claimed. Every branch but the one for the zero byte moves pos_ forward.
void TTxSDDSyntax::Dispatch()
{
    const unsigned char c = Cur();
    if (c == 0) {
        tokenKind_ = tkLineEnd;
    } else if (c <= 32) {
        // Line-break bytes join a blank run here.
        while (Cur() != 0 && Cur() <= 32)
            ++pos_;
        tokenKind_ = tkSpace;
    } else if (IsAsciiLetter(c) || c == '_') {
        tokenKind_ = ScanKeywordWord(Keywords(), StdWordChars(), tkIdentifier);
    } else if (IsAsciiDigit(c)) {
        ++pos_;
        SkipNumberRun(NumberChars());
        tokenKind_ = tkNumber;
    } else if (c == '{') {
        ++pos_;
        // The range is set before the search, so a comment with no '}' on this line is still open
        // when the next one is scanned.
        range_ = rsComment;
        ContinueComment();
    } else if (UnknownChars()[c]) {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    } else {
        ++pos_;
        tokenKind_ = tkSymbol;
    }
}

// Serves both the opening line and the later ones. With "{ a" followed by "b } end", the first
// line leaves rsComment set; the second takes "b }" as comment, returns to rsNone and scans "end"
// as a keyword.
void TTxSDDSyntax::ContinueComment()
{
    tokenKind_ = tkComment;
    if (SkipPast("}", range_))
        range_ = rsNone;
}
