// The CA-Clipper highlighter.
#include "highlighters/TxHighlighterCAC.h"
#include "editor/TxEditStrConst.h"

namespace {

using C = TTxCACSyntax;

const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(125, FoldedCharValues(), true);
        // AND, OR and NOT are stored without dots because the dot is an operator here: .AND. gives
        // an operator, a keyword and another operator.
        t.AddList("AADD ABS AND ANNOUNCE ASC AT AVERAGE BEGIN BOF BREAK CALL CANCEL CDOW CHR CLEAR CLOSE "
                  "CMONTH COL COMMIT CONTINUE COPY COUNT CREATE CTOD DATE DAY DECLARE DELETE DELETED DEVPOS "
                  "DIR DISPLAY DOW DTOC DTOS EJECT ELSE ELSEIF EMPTY ENDCASE ENDDO ENDIF EOF ERASE EXIT EXP "
                  "EXTERNAL FCOUNT FIELD FIELDNAME FILE FIND FLOCK FOR FOUND FUNCTION GET GO IF IIF INDEX "
                  "INIT INKEY INPUT INT JOIN KEYBOARD LASTREC LEN LIST LOCAL LOCATE LOCK LOG LOWER LTRIM MAX "
                  "MEMVAR MIN MONTH NOT NOTE OR PACK PARAMETERS PCOL PCOUNT PRIVATE PROCEDURE PROMPT PROW "
                  "PUBLIC QUIT READ RECALL RECCOUNT RECNO REINDEX RELEASE RENAME REPLACE REPLICATE REQUEST "
                  "RESTORE RETURN RLOCK ROUND ROW RTRIM RUN SAVE SAY SECONDS SEEK SELECT SEQUENCE SETPOS SKIP "
                  "SORT SPACE SQRT STATIC STORE STR SUBSTR SUM TEXT TIME TOTAL TRANSFORM TRIM TYPE UNLOCK "
                  "UPDATE UPPER USE VAL VALTYPE WAIT WHILE WORD YEAR ZAP",
                  C::tkKeyword);
        return t;
    }();
    return table;
}

const char* const kFilter = "CA-Clipper Files (*.prg;*.ch;*.inc)|*.prg;*.ch;*.inc";

}  // namespace

TTxCACSyntax::TTxCACSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"CA-Clipper", kFilter, tkLineEnd, rsNone, 3, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atOperator, "Operator", {tkOperator, tkUnknown}},
        {atDirec, "Preprocessor", {tkDirective}},
    });
    FinishConstruction();
}

void TTxCACSyntax::ScanBlockComment()
{
    tokenKind_ = tkComment;
    if (SkipPast("*/", range_))
        range_ = rsNone;
}

// Up to a quote or a "//".
void TTxCACSyntax::ScanDirective()
{
    int markFrom = RunMarkFrom(kResumeDirective);
    for (unsigned char d = Cur(); d != 0 && d != '\'' && d != '"' && !(d == '/' && Peek(1) == '/'); d = Cur()) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeDirective, markFrom);
        ++pos_;
    }
    NoteRunEnd(kResumeDirective);
}

void TTxCACSyntax::Scan()
{
    if (range_ == rsCComment) {
        // Even inside a comment the line end is a token of its own, so it is tried before the
        // comment text.
        if (!ScanLineEnd(tkSpace))
            ScanBlockComment();
        return;
    }
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    // Each is taken singly, so ":=" makes two operator tokens. "*", "/" and "#" are missing
    // because they have branches of their own.
    static const TTxCharSet operators = CharSetOf("!$&()+,-.:;<=>?@[]{}");
    const unsigned char c = Cur();
    if (IsAsciiLetter(c)) {
        tokenKind_ = ScanKeywordWord(Keywords(), LatinIdentChars(), tkIdentifier);
        // The kind is settled by the first run; further StdWordChars characters are then joined to
        // the same token without changing it.
        SkipWhile(StdWordChars());
    } else if (IsAsciiDigit(c)) {
        static const TTxCharSet digits = CharRange('0', '9') | CharSetOf(".Ee");
        SkipNumberRun(digits);
        tokenKind_ = tkNumber;
    } else if (c == '\'' || c == '"') {
        SkipTripledOpening(static_cast<char>(c));
        TakeString(static_cast<char>(c), seNone, tkString);
    } else if (c == '#') {
        tokenKind_ = tkDirective;
        ScanDirective();
    } else if (c == '*') {
        // Only a "*" at position 0 comments out the line; after so much as one blank it is an
        // operator.
        if (pos_ == 0) {
            TakeToLineEnd(tkComment);
        } else {
            ++pos_;
            tokenKind_ = tkOperator;
        }
    } else if (c == '/') {
        if (Peek(1) == '*') {
            pos_ += 2;
            range_ = rsCComment;
            ScanBlockComment();
        } else if (Peek(1) == '/') {
            TakeToLineEnd(tkComment);
        } else {
            ++pos_;
            tokenKind_ = tkOperator;
        }
    } else if (operators[c]) {
        ++pos_;
        tokenKind_ = tkOperator;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}
