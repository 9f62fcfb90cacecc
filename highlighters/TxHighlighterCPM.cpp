// The COAS Product Manager report highlighter.
#include "highlighters/TxHighlighterCPM.h"
#include "editor/TxEditStrConst.h"

namespace {

using M = TTxCPMSyntax;

// One table serves four token kinds, so a word must appear in just one of the lists for its colour
// to be clear.
const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(292, FoldedCharValues(), true);
        // "SKIPEMTPTY" is stored as it always was.
        t.AddList("ALLENTITIES ALLPRODUCTS ALLPROPERTIES ALLQUALITYPROPERTIES ALLSUPPLIERS BEGIN BLOCK CASE "
                  "CATEGORY CLIENT CONSTANTS CONTINUE COUNTRY DEFINITION DISTINCT_EXECUTE ELSE EMPTYSHEET END "
                  "ENTITYCODE EXECUTE FLOW FOLD GLOBALCONSTANTS GLOBALS GLOBALVARIABLES GROUPDOWN GROUPFOOTER "
                  "GROUPHEADER GROUPKEY GROUPUP IF INCLUDE LANGUAGE LOOP LOWERLEVELSTOO MATCHING MEMBER MERGE "
                  "METAFLOW OF OPTIONS ORGANISATION OUTPUT PARAM PARENT PARSEINC PDRIVER PRINTER PRINTFILE "
                  "PROPERTYGROUP REPEAT REPORTLEVEL SKIPEMTPTY SORTDOWN SORTKEY SORTUP STROPTIONS SUPPLIER "
                  "SUPPLIESOFMEMBERS THEN USEDBY VARIABLES VAROPTIONS WHILE",
                  M::tkKeyword);
        t.AddList("SQL_ADD SQL_ASFLOAT SQL_ASSTRING SQL_CREATE SQL_DUMP SQL_EOF SQL_EXECUTE SQL_FREE SQL_MLADD "
                  "SQL_MLMULTIADD SQL_NEXT SQL_SETVAR",
                  M::tkSQLKeyword);
        // These must be listed, or the prefix rule in Scan would turn them into ordinary
        // variables: V_TIME is special, V_COUNT is not.
        t.AddList("V_DATE V_FALSE V_NONEREAL V_PAR_LANGUAGE V_PAR_LANGUAGE_COUNT V_PAR_LANGUAGE_FIELDS V_TIME "
                  "V_TRUE",
                  M::tkSpecialVariable);
        t.AddList("ASSIGN CENTERSTR CHARREPLACESTR CHARRLENSTR CHARRLLENSTR CHR COPYFILE DECR DIVIDE EQUALSTRING "
                  "EQUALVALUE FILEAPPEND FILEASSIGN FILECLOSE FILECOPY FILEDATE FILEDELETE FILEEND FILEEXISTS "
                  "FILEREADLN FILERESET FILEREWRITE FILESIZE FILESORT FILETIME FILEWRITELN FILTERSTR "
                  "FIRSTINSTANCE FOREIGN INCR LASTINSTANCE LEFTSTR LENGTH LLENSTR LOCAL LOCASESTR LTRUNC "
                  "MESSAGEDLG MIDSTR MULTIPLY NEXTINSTANCE NEXTREPEATINSTANCE PREVINSTANCE PREVREPEATINSTANCE "
                  "RASTR RAVAL READINSTANCE READREPEATINSTANCE REPEATCOUNT RIGHTSTR RLENSTR ROOT ROUND "
                  "SHOWMESSAGE SQR STRIPSTR STRPOS SUBTRACT SUM TRUNC UPCASESTR ZERORLENSTR",
                  M::tkSystem);
        return t;
    }();
    return table;
}

const char* const kFilter = "CPM Reports (*.rdf;*.rif;*.rmf;*.rxf)|*.rdf;*.rif;*.rmf;*.rxf";

}  // namespace

TTxCPMSyntax::TTxCPMSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner,
                           TTxLanguageInfo{"COAS Product Manager Report", kFilter, tkLineEnd, rsNone, 0, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, 0x800000, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, 0x008000, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atSQLKey, "SQL Keyword", {tkSQLKeyword}, siNone, 0x808000, {fsBold}},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atSpecialVar, "Special Variable", {tkSpecialVariable}, siNone, clNone, {fsBold}},
        {atSystem, "System Functions and Variables", {tkSystem}, siNone, 0x0080FF, {fsBold}},
        {atVariable, "Variable", {tkVariable}, siNone, 0x000080},
    });
    FinishConstruction();
}

std::uintptr_t TTxCPMSyntax::RangeState() const
{
    // The nesting depth sits above bit 15 and the range below it, so a comment two braces deep is
    // stored as 0x20000 plus range_. Lines that differ only in depth therefore have different
    // states.
    return (static_cast<std::uintptr_t>(static_cast<unsigned>(braceDepth_)) << 16) + range_;
}

void TTxCPMSyntax::RestoreRange(std::uintptr_t value)
{
    // Undoes the shift in RangeState: 0x20000 plus the range divides back to depth 2.
    braceDepth_ = static_cast<int>(value / 65536);
    range_ = value & 0xFF;
}

void TTxCPMSyntax::ClearRange()
{
    // Both parts have to be reset together, because IsKnownRange accepts rsNone only with depth 0.
    range_ = rsNone;
    braceDepth_ = 0;
}

bool TTxCPMSyntax::IsKnownRange(std::uintptr_t value) const
{
    const std::uintptr_t range = value & 0xFFFF, depth = value >> 16;
    if (range == rsNone)
        return depth == 0;
    // A bare 0 is a comment whose first closing brace ends it.
    return range == rsBraceComment && depth <= 0x7FFFFFFF;
}

// Takes comment text up to the brace that balances the first one, or as far as the text goes. In
// "{a{b}c}" the depth runs 1, 2, 1, 0 and the token ends at the last brace. The depth lives in a
// member, so a comment continued later keeps its count.
void TTxCPMSyntax::ScanBraceComment()
{
    if (ScanLineEnd(tkSpace))
        return;
    tokenKind_ = tkComment;
    int markFrom = RunMarkFrom(kResumeInRange);
    for (unsigned char c = Cur(); c != 0; c = Cur()) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        ++pos_;
        if (c == '{') {
            // The opening brace is counted here too, since Scan leaves it unread; stepping over it
            // there would start the depth one too low.
            ++braceDepth_;
        } else if (c == '}' && --braceDepth_ < 1) {
            // The decrement happens only on a closing brace. A comment restored with depth 0 drops
            // to -1 at its first one, which also ends it, and the depth is put back to 0.
            range_ = rsNone;
            braceDepth_ = 0;
            return;
        }
    }
    // Reached when the text runs out first: range_ and braceDepth_ stay as they are, so the next
    // line is still comment.
    NoteRunEnd(kResumeInRange);
}

// A quote right after the closing one belongs to the string.
void TTxCPMSyntax::ScanStringBody()
{
    // In S_Query = ""; the second quote closes the string and a semicolon follows, so the token is
    // just the two quotes. The extra step applies only after a real close, not when the text ran
    // out.
    if (SkipString('"', seNone, kResumeStringBody) == sxClosed && Cur() == '"')
        ++pos_;
}

void TTxCPMSyntax::Scan()
{
    // An open comment takes precedence over everything, line ends included; ScanBraceComment deals
    // with those itself.
    if (range_ == rsBraceComment) {
        ScanBraceComment();
        return;
    }
    if (ScanLineEnd(tkSpace))
        return;
    const unsigned char c = Cur();
    // "$", "#", "'", "|" and bytes from 127 up are unknown and look like identifiers. Punctuation
    // not caught by any branch falls to the last one as a symbol, including a closing brace
    // outside a comment.
    static const TTxCharSet unknown = CharSetOf("#$'|") | CharRange(127, 255);
    if (c <= 32) {
        // Here the run takes every byte up to 32, line breaks included.
        while (Cur() != 0 && Cur() <= 32)
            ++pos_;
        tokenKind_ = tkSpace;
    } else if (IsAsciiLetter(c) || c == '_') {
        int len = 0;
        // The entry itself is needed here, because a miss still has to pass the prefix test before
        // it counts as a plain identifier.
        const TTxKeywordTable::Entry* e = Keywords().FindWord(Here(), StdWordChars(), len);
        tokenKind_ = e ? e->kind : tkIdentifier;
        // Applies only to words not in the table, in either case: s_query and V_OraErr become
        // variables. Peek counts from the start of the word, so pos_ may move only after this
        // test.
        if (!e && (c == 'S' || c == 's' || c == 'V' || c == 'v') && Peek(1) == '_')
            tokenKind_ = tkVariable;
        pos_ += len;
    } else if (IsAsciiDigit(c)) {
        static const TTxCharSet digits = CharRange('0', '9') | CharSetOf(".Ee");
        SkipNumberRun(digits);
        tokenKind_ = tkNumber;
    } else if (c == '"') {
        // ScanStringBody expects to start inside the string, so the opening quote has to be
        // consumed first.
        ++pos_;
        tokenKind_ = tkString;
        ScanStringBody();
    } else if (c == '{') {
        range_ = rsBraceComment;
        ScanBraceComment();
    } else if (unknown[c]) {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    } else {
        ++pos_;
        tokenKind_ = tkSymbol;
    }
}

std::string TTxCPMSyntax::SampleSourceText() const
{
    // Shows the word kinds side by side: LANGUAGE is a keyword, LOCAL and ASSIGN are system words,
    // SQL_CREATE an SQL keyword, V_NONEREAL a special variable, and S_Query and V_Count variables
    // by prefix.
    return "{ COAS Product Manager report (RDF) }\r\n"
           "PARAM\r\n"
           "  LANGUAGE;\r\n"
           "  CONTINUE;\r\n"
           "END; { Param }\r\n"
           "\r\n"
           "GLOBALS\r\n"
           "  LANGUAGE = LOCAL;\r\n"
           "END; { Globals }\r\n"
           "\r\n"
           "DEFINITION BLOCK \"MAIN\"\r\n"
           "VARIABLES\r\n"
           "  S_Query = \"\";\r\n"
           "  V_OraErr = -1;\r\n"
           "  V_Count;\r\n"
           "BEGIN\r\n"
           "  ASSIGN(S_Query, \"SELECT * FROM EXAMPLE\");\r\n"
           "  SQL_CREATE(V_OraErr, S_Query);\r\n"
           "  ASSIGN(V_Count, V_NONEREAL);\r\n"
           "END;";
}
