// The KiXtart highlighter: keyword table and scanners.
#include "highlighters/TxHighlighterKix.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxKixSyntax::TKixTokenKind;

// Splits KiXtart script text into tokens, one for each call of Scan, which decides by the first
// byte. Words go through the keyword table, while the marks '$', '@', '?' and '#' decide the kind
// without a lookup. Scan keeps no range, so a line never depends on the one before it. The
// constructor assigns the kinds to attribute rows.
const char* const kFilter = "KiXtart Scripts (*.kix)|*.kix";

// A row followed by another needs its trailing blank, or the last word and the next row's first
// would merge, as in "BOXBREAK".
const char* const kKeywords =
    "ADDKEY ADDPRINTERCONNECTION ADDPROGRAMGROUP ADDPROGRAMITEM ADDRESS ASC AT BACKUPEVENTLOG BEEP BIG BOX "
    "BREAK CALL CASE CD CHR CLEAREVENTLOG CLOSE CLS COLOR COMMENT COMPAREFILETIMES COOKIE1 COPY CURDIR DATE "
    "DAY DECTOHEX DEL DELKEY DELPRINTERCONNECTION DELPROGRAMGROUP DELPROGRAMITEM DELTREE DELVALUE DIM DIR "
    "DISPLAY DO DOMAIN DOS ELSE ENDIF ENDSELECT ENUMGROUP ENUMKEY ENUMLOCALGROUP ENUMVALUE ERROR EXECUTE EXIST "
    "EXISTKEY EXIT EXPANDENVIRONMENTVARS FLUSHKB FULLNAME GET GETDISKSPACE GETFILEATTR GETFILESIZE GETFILETIME "
    "GETFILEVERSION GETS GLOBAL GO GOSUB GOTO HOMEDIR HOMEDRIVE HOMESHR HOSTNAME IF INGROUP INSTR INWIN "
    "IPADDRESS KIX LANROOT LCASE LDOMAIN LDRIVE LEN LM LOADHIVE LOADKEY LOGEVENT LOGOFF LONGHOMEDIR LOOP "
    "LSERVER LTRIM MAXPWAGE MD MDAYNO MESSAGEBOX MONTH MONTHNO OLECALLFUNC OLECALLPROC OLECREATEOBJECT "
    "OLEENUMOBJECT OLEGETOBJECT OLEGETPROPERTY OLEGETSUBOBJECT OLEPUTPROPERTY OLERELEASEOBJECT OPEN PASSWORD "
    "PLAY PRIMARYGROUP PRIV PWAGE QUIT RAS RD READLINE READPROFILESTRING READTYPE READVALUE REDIRECTOUTPUT "
    "RETURN RND RSERVER RTRIM RUN SAVEKEY SCRIPTDIR SELECT SENDKEYS SENDMESSAGE SERROR SET SETASCII "
    "SETCONSOLE SETDEFAULTPRINTER SETFILEATTR SETFOCUS SETL SETM SETTIME SETWALLPAPER SHELL SHOWPROGRAMGROUP "
    "SHUTDOWN SID SITE SLEEP SMALL SRND STARTDIR SUBSTR SYSLANG TIME UCASE UNLOADHIVE UNTIL USE USERID "
    "USERLANG VAL WDAYNO WHILE WKSTA WRITELINE WRITEPROFILESTRING WRITEVALUE WUSERID YDAYNO YEAR";

// Compared by character values, so case never matters and any digit matches any digit.
const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        // Matching by value makes "cookie7" a keyword too, through the entry COOKIE1.
        TTxKeywordTable t = TTxKeywordTable::ByValues(274, FoldedCharValues());
        t.AddList(kKeywords, K::tkKeyword);
        return t;
    }();
    return table;
}

const TTxCharSet& MacroChars()
{
    // Has no underscore, so "@AB_C" gives the macro "@AB" and then the word "_C".
    static const TTxCharSet set = CharRange('0', '9') | CharRange('A', 'Z') | CharRange('a', 'z');
    return set;
}

// A digit, then digits, exponent letters and points.
const TTxCharSet& NumberChars()
{
    static const TTxCharSet set = CharRange('0', '9') | CharSetOf("Ee.");
    return set;
}

}  // namespace

TTxKixSyntax::TTxKixSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"KiXtart", kFilter, tkLineEnd, 0, 1, true, true})
{
    // tkUnknown is drawn as an identifier, so the brackets in "AT(1, 30)" look like plain text.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, "Key", {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atMiscellaneous, "Miscellaneous", {tkMacro}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atVariable, "Variable", {tkVariable}},
    });
    FinishConstruction();
}

std::string TTxKixSyntax::SampleSourceText() const
{
    // Shows a variable and a macro of the same name, "$USERID" and "@USERID", which differ only by
    // the leading mark.
    return "; KiXtart sample source\r\n"
           "break on\r\n"
           "color b/n\r\n"
           "\r\n"
           "AT(1, 30) \"Hello World!\"\r\n"
           "$USERID = @USERID\r\n"
           "AT(1, 30) $USERID";
}

void TTxKixSyntax::Scan()
{
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    const unsigned char c = Cur();
    if (IsAsciiLetter(c) || c == '_') {
        // Comes before the number test, so the 'E' in the number set cannot turn a word such as
        // "E5" into a number.
        tokenKind_ = ScanKeywordWord(Keywords(), StdWordChars(), tkIdentifier);
    } else if (c == '$') {
        // A lone '$' is still tkVariable, as the run after it may be empty.
        ++pos_;
        SkipWhile(StdWordChars());
        tokenKind_ = tkVariable;
    } else if (c == '@') {
        ++pos_;
        SkipWhile(MacroChars());
        tokenKind_ = tkMacro;
    } else if (c == '?') {
        ++pos_;
        // Set directly, because '?' is no word and is never looked up in the table.
        tokenKind_ = tkKeyword;
    } else if (c == '#') {
        // '#' and the digits after it form one token of the string kind, so "#13" is taken whole;
        // without digits the '#' stands alone.
        ++pos_;
        while (IsAsciiDigit(Cur()))
            ++pos_;
        tokenKind_ = tkString;
    } else if (IsAsciiDigit(c)) {
        ++pos_;
        // The first byte is known to be a digit, so the points and exponent letters in the set can
        // only follow one. "1.5E3" stays one token.
        SkipNumberRun(NumberChars());
        tokenKind_ = tkNumber;
    } else if (c == '"' || c == '\'') {
        ++pos_;
        // With seNone a backslash is an ordinary character, so a path that ends in one still
        // closes at the next matching quote.
        TakeString(static_cast<char>(c), seNone, tkString);
    } else if (c == ';') {
        TakeToLineEnd(tkComment);
    } else {
        // Takes whatever no branch claimed, such as '(' or '/', so that the scan moves on.
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}
