// The SQL highlighter.
#include "highlighters/TxHighlighterSQL.h"
#include "editor/TxEditStrConst.h"
#include "highlighters/TxHighlighterSQLWords.h"
#include "platform/CodePage.h"
#include <cstring>

namespace {

using S = TTxSQLSyntax;

// The scanner's identifier bytes: '#' and '$' continue a word in every dialect, Latin-1 letters
// never do.
const TTxCharSet& StandardIdentTable()
{
    static const TTxCharSet set = StdWordChars() | CharSetOf("#$");
    return set;
}

// Adding '@' lets names such as @@ERROR be read as one word. This table and MSSQLValues belong
// together and are chosen together in RebuildKeywords.
const TTxCharSet& MSSQLIdentTable()
{
    static const TTxCharSet set = StandardIdentTable() | CharSetOf("@");
    return set;
}

// Letters of either case count from 2 for A to 27 for Z and the underscore is 1. Every other byte
// stays 0, digits included.
const TTxCharValues& StandardValues()
{
    static const TTxCharValues table = [] {
        TTxCharValues t{};
        for (int c = 'A'; c <= 'Z'; ++c) {
            t[static_cast<std::size_t>(c)] = c - 'A' + 2;
            // In ASCII a lower-case letter lies 32 above its capital, so both cases get the same
            // value and hash alike.
            t[static_cast<std::size_t>(c + 32)] = c - 'A' + 2;
        }
        t['_'] = 1;
        return t;
    }();
    return table;
}

const TTxCharValues& MSSQLValues()
{
    static const TTxCharValues table = [] {
        TTxCharValues t = StandardValues();
        // This is 28, one above Z, so '@' has a hash value of its own in these dialects.
        t['@'] = t['Z'] + 1;
        return t;
    }();
    return table;
}

bool IsMSSQL(TSQLDialect d)
{
    return d == sqlMSSQL7 || d == sqlMSSQL2K;
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Words compare by their bytes' standard values, so letters match regardless of case and
// digits, '#', '$' and '@' all match one another.
bool SameValues(const std::string& keyword, const char* p, int len)
{
    // The caller must already have checked that the keyword is len bytes long, since the loop
    // indexes it without a bound of its own.
    const TTxCharValues& v = StandardValues();
    for (int i = 0; i < len; ++i)
        if (v[static_cast<unsigned char>(keyword[static_cast<std::size_t>(i)])] != v[static_cast<unsigned char>(p[i])])
            return false;
    return true;
}

const char* const kFilter = "SQL Files (*.sql)|*.sql";

}  // namespace

TTxSQLSyntax::TTxSQLSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"SQL", kFilter, tkLineEnd, rsNone, rsRangeCount, true, true}),
      identTable_(&StandardIdentTable()), valueTable_(&StandardValues())
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atConditionalComment, "Conditional Comment", {tkConditionalComment}, siNone, clNone, {fsItalic}},
        {atDataType, "Data Type", {tkDatatype}, siNone, clNone, {fsBold}},
        {atDefaultPackage, "Default Packages", {tkDefaultPackage}, siNone, clNone, {fsBold}},
        {atDelimitedIdentifier, "Delimited Identifier", {tkDelimitedIdentifier}},
        {atException, "Exception", {tkException}, siNone, clNone, {fsItalic}},
        {atFunction, "Function", {tkFunction}, siNone, clNone, {fsBold}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atPLSQL, "PL/SQL Reserved Word", {tkPLSQL}, siNone, clNone, {fsBold}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atSQLPlus, "SQL*Plus Command", {tkSQLPlus}, siNone, clNone, {fsBold}},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atTableName, "Table Name", {tkTableName}},
        {atVariable, "Variable", {tkVariable}},
    });
    FinishConstruction();

    // The handler captures this, so a change to the table names rebuilds the words at once. The
    // direct call below it is still needed to fill the table for the initial dialect.
    tableNames_.OnChange = [this](TObject*) { RebuildKeywords(); };
    RebuildKeywords();
}

TTxSQLSyntax::~TTxSQLSyntax()
{
    // Members are destroyed after this body has run. With the handler detached, a change raised
    // during that time cannot call RebuildKeywords on an object that is partly gone.
    tableNames_.OnChange = nullptr;
}

// This set differs from the scanner's identTable_: it is built on the Latin identifier characters,
// and '#' and '$' join it only for Oracle. RebuildKeywords also uses it to split the word lists,
// so a change here affects which keywords are stored.
TTxCharSet TTxSQLSyntax::IdentifierCharSet() const
{
    TTxCharSet set = LatinIdentChars();
    if (IsMSSQL(dialect_))
        set |= CharSetOf("@");
    else if (dialect_ == sqlOracle)
        set |= CharSetOf("#$");
    return set;
}

// The early return spares a full rebuild when nothing changes. A real change needs one, because
// the words, the identifier bytes and the hash values all depend on the dialect.
void TTxSQLSyntax::SetSQLDialect(TSQLDialect value)
{
    if (value == dialect_)
        return;
    dialect_ = value;
    RebuildKeywords();
}

// A source of another highlighter class fails the cast and leaves the dialect as it is. The table
// names are not copied in this body.
void TTxSQLSyntax::Assign(const TObject* source)
{
    TTxFamilyHighlighter::Assign(source);
    if (auto* src = dynamic_cast<const TTxSQLSyntax*>(source))
        SetSQLDialect(src->SQLDialect());
}

// Reads the identifier run at p and hashes it as it goes, doubling the sum before each byte's
// value is added. For "END" the values 6, 15 and 5 give 6, then 27, then 59, and "end" gives the
// same. If the first byte is no identifier byte, len and the hash are both 0.
unsigned TTxSQLSyntax::WordHash(const char* p, int& len) const
{
    // Unsigned and masked: the doubling passes 32 bits on Oracle's longest words.
    unsigned h = 0;
    int n = 0;
    for (unsigned char c; (c = static_cast<unsigned char>(p[n])) != 0 && (*identTable_)[c]; ++n)
        h = 2 * h + static_cast<unsigned>((*valueTable_)[c]);
    len = n;
    return h & 0xFF;
}

// Sets len to the whole identifier run even when no word matches, which ScanIdentifier relies on
// to step over plain identifiers.
int TTxSQLSyntax::KeywordKind(const char* p, int& len) const
{
    const unsigned h = WordHash(p, len);
    for (const TTxHashEntry* e = keywords_.BucketAt(static_cast<int>(h)); e; e = e->Next) {
        // Stopping here relies on each bucket being kept in order of rising length: once an entry
        // is longer than the word, none after it can fit.
        if (e->KeyLen > len)
            break;
        if (e->KeyLen == len && SameValues(e->Keyword, p, len))
            return e->Kind;
    }
    return tkIdentifier;
}

void TTxSQLSyntax::AddKeyword(const std::string& word, int kind)
{
    // Filed under the hash of the word's leading identifier run but kept at its full length, so a
    // list word such as "end-exec" is stored and never matches a scanned word.
    int run = 0;
    keywords_.AddToBucket(static_cast<int>(WordHash(word.c_str(), run)), new TTxHashEntry(word, kind));
}

// Must run whenever the dialect or the table names change. The identifier and value tables are
// switched before any word is added, because WordHash reads them; words filed with one pair of
// tables and looked up with another would land in the wrong buckets.
void TTxSQLSyntax::RebuildKeywords()
{
    keywords_.Clear();
    identTable_ = IsMSSQL(dialect_) ? &MSSQLIdentTable() : &StandardIdentTable();
    valueTable_ = IsMSSQL(dialect_) ? &MSSQLValues() : &StandardValues();

    TTxCharSet split = IdentifierCharSet();
    // The hyphen is a word byte for the splitter here, so "end-exec" stays one entry and does not
    // add "end" and "exec" separately.
    if (dialect_ == sqlStandard)
        split |= CharSetOf("-");
    const auto add = [this](const std::string& word, int kind) { AddKeyword(word, kind); };
    for (const TSQLWordList& list : SQLDialectWordLists(dialect_))
        ForEachKeyword(list.kind, list.words, split, add);

    // A table name that is already a word of the bucket would raise the duplicate error: skip it.
    for (int i = 0; i < tableNames_.Count(); ++i) {
        const std::string name = tableNames_.Get(i);
        int run = 0;
        // Only the leading identifier run is hashed, but the entry keeps the full name. A table
        // called "order lines" is filed under "order" with length 11, and so never equals a
        // scanned word of length 5.
        const unsigned h = WordHash(name.c_str(), run);
        const std::string upper = AnsiUpperCase(name);
        bool known = false;
        // The dialect's own words are added first, so they win over a table name spelled the same.
        // The comparison ignores case, and it also drops a table name listed twice.
        for (const TTxHashEntry* e = keywords_.BucketAt(static_cast<int>(h)); e && !known; e = e->Next)
            known = AnsiUpperCase(e->Keyword) == upper;
        if (!known)
            keywords_.AddToBucket(static_cast<int>(h), new TTxHashEntry(name, tkTableName));
    }
    // No attribute has changed, but the kinds of words may have, so the change is announced in the
    // same way.
    AttributeChanged(this);
}

// Pass a single word: the lookup stops at the first byte that cannot belong to an identifier, and
// the length it found is dropped here. Table names, SQL*Plus commands and Oracle's REM words do
// not count as reserved.
bool TTxSQLSyntax::IsReservedWord(const std::string& word) const
{
    int len = 0;
    switch (KeywordKind(word.c_str(), len)) {
    case tkDatatype:
    case tkDefaultPackage:
    case tkException:
    case tkFunction:
    case tkKeyword:
    case tkPLSQL:
        return true;
    default:
        return false;
    }
}

// Takes one token per call, setting tokenKind_ and moving pos_ past it. A range left open by an
// earlier line is dealt with before the byte is looked at, so text inside a comment or string is
// not taken for code.
void TTxSQLSyntax::Scan()
{
    switch (range_) {
    case rsComment:
    case rsConditionalComment:
        // At the zero byte the range is left alone, so an empty line does not close the comment.
        if (Cur() == 0)
            tokenKind_ = tkLineEnd;
        else
            ScanBlockComment(pos_);
        return;
    case rsString:
        if (Cur() == 0)
            tokenKind_ = tkLineEnd;
        else
            ScanString();
        return;
    default:
        break;
    }

    if (ScanLineEnd(tkSpace))
        return;
    const unsigned char c = Cur();
    switch (c) {
    case '\'':
        ++pos_;
        ScanString();
        return;
    case '"':
        ++pos_;
        // The opening quote has already been passed; otherwise it would be taken for the closing
        // one.
        TakeString('"', seDoubled, tkDelimitedIdentifier);
        return;
    case '`':
        ++pos_;
        if (dialect_ == sqlMySQL) {
            TakeString('`', seDoubled, tkDelimitedIdentifier);
        } else {
            tokenKind_ = tkUnknown;
        }
        return;
    case '[':
        ++pos_;
        // Brackets delimit names only in the two SQL Server dialects. Elsewhere '[' is a symbol on
        // its own and the text after it is scanned as usual.
        if (IsMSSQL(dialect_)) {
            TakeString(']', seDoubled, tkDelimitedIdentifier);
        } else {
            tokenKind_ = tkSymbol;
        }
        return;
    case '#':
        // This applies only where a token starts. Inside a word '#' is an identifier byte, so
        // "a#b" is one word, in MySQL too.
        if (dialect_ == sqlMySQL) {
            TakeToLineEnd(tkComment);
        } else {
            ++pos_;
            tokenKind_ = tkUnknown;
        }
        return;
    case '@':
        // In the SQL Server dialects "@@" goes through the keyword lookup, while "@name" is a
        // variable and is not looked up. In MySQL and Oracle '@' is a lone symbol and the name
        // after it is a token of its own.
        if (IsMSSQL(dialect_) && Peek(1) == '@')
            ScanIdentifier();
        else if (dialect_ != sqlMySQL && dialect_ != sqlOracle)
            ScanVariable();
        else
            ScanJoined("");
        return;
    case ':':
        if (dialect_ == sqlOracle || dialect_ == sqlIngres)
            ScanVariable();
        else
            ScanJoined("");
        return;
    case '-':
        if (Peek(1) == '-') {
            TakeToLineEnd(tkComment);
        } else {
            ScanJoined("");
        }
        return;
    case '/':
        if (Peek(1) == '*') {
            range_ = dialect_ == sqlMySQL && Peek(2) == '!' ? rsConditionalComment : rsComment;
            ScanBlockComment(pos_ + 2);
        } else {
            ScanJoined("=");
        }
        return;
    case '<':
        // Takes "<<=", "<<", "<=" or "<", whichever is longest. "<>" is not joined: it comes out
        // as two symbol tokens of one byte each.
        if (Peek(1) == '<')
            pos_ += Peek(2) == '=' ? 3 : 2;
        else
            pos_ += Peek(1) == '=' ? 2 : 1;
        tokenKind_ = tkSymbol;
        return;
    case '=':
    case '>':
        // The second byte may be '=' or '>', so "=>", ">=" and ">>" are each one token, while
        // ">>=" gives ">>" and then "=".
        ScanJoined("=>");
        return;
    case '+':
        ScanJoined("+=");
        return;
    case '&':
        ScanJoined("&=");
        return;
    case '|':
        ScanJoined("|=");
        return;
    case '!':
    case '%':
    case '*':
    case '^':
        ScanJoined("=");
        return;
    case '$':
    case '\\':
        SkipUnknown();
        tokenKind_ = tkUnknown;
        return;
    default:
        break;
    }
    if (c <= 32) {
        SkipBlanks();
        tokenKind_ = tkSpace;
    } else if (IsDigit(c)) {
        ScanNumber();
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
        ScanIdentifier();
    } else if (c >= 127) {
        // Bytes from 127 up cannot start or continue a word here, so an accented letter splits a
        // name into several tokens. tkUnknown shares the identifier row, so the pieces keep one
        // look.
        SkipUnknown();
        tokenKind_ = tkUnknown;
    } else {
        ScanJoined("");
    }
}

// Takes the byte at pos_ and at most one more, if it is among joiners. With an empty string the
// symbol is always one byte long.
void TTxSQLSyntax::ScanJoined(const char* joiners)
{
    ++pos_;
    // The zero test is needed because strchr also finds the string's terminator; without it a
    // symbol at the end of the line would push pos_ past that end.
    if (Cur() != 0 && std::strchr(joiners, Cur()))
        ++pos_;
    tokenKind_ = tkSymbol;
}

// Callers come here only on a byte that identTable_ holds, so len is at least 1 and the scan
// always moves on.
void TTxSQLSyntax::ScanIdentifier()
{
    int len = 0;
    tokenKind_ = KeywordKind(Here(), len);
    pos_ += len;
    // Only Oracle's REM words have the comment kind: the rest of the line is the remark.
    if (tokenKind_ == tkComment)
        SkipToLineEnd();
}

// The prefix byte is taken without a test, so a ':' or '@' with no name after it is still a
// variable token of length 1.
void TTxSQLSyntax::ScanVariable()
{
    ++pos_;
    while (Cur() != 0 && (*identTable_)[Cur()])
        ++pos_;
    tokenKind_ = tkVariable;
}

void TTxSQLSyntax::ScanNumber()
{
    // '-' continues a number (10-20 is one token); ".." ends it so ranges read 1..5.
    ++pos_;
    // Looking one byte ahead decides about the dot: in "1.5" it is followed by a digit and stays
    // in the number, while in "1..5" the token ends after the 1.
    for (unsigned char c = Cur(); IsDigit(c) || c == '-' || (c == '.' && Peek(1) != '.'); c = Cur())
        ++pos_;
    tokenKind_ = tkNumber;
}

void TTxSQLSyntax::ScanString()
{
    // From the byte after the opening quote, or from the line start when continued. In MySQL a
    // quote right after a backslash is escaped, whatever stands before that backslash.
    tokenKind_ = tkString;
    // The string counts as open until its closing quote is found, so a line that ends first hands
    // rsString to the next one.
    range_ = rsString;
    int markFrom = RunMarkFrom(kResumeInRange);
    for (unsigned char c = Cur(); c != 0; c = Cur()) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        ++pos_;
        // pos_ is already past the quote, so the byte before the quote is at -2. A doubled quote
        // needs no case of its own: 'it''s' closes after "it" and the next quote opens a second
        // string token, which looks the same.
        if (c == '\'' && !(dialect_ == sqlMySQL && Peek(-2) == '\\')) {
            range_ = rsNone;
            return;
        }
    }
    // Reached only at the zero byte, with the range still rsString.
    NoteRunEnd(kResumeInRange);
}

// Also used for continued lines, where searchFrom is simply pos_. The kind is read before the
// search because finding the end resets the range; after that, a conditional comment would be
// marked as a plain one.
void TTxSQLSyntax::ScanBlockComment(int searchFrom)
{
    tokenKind_ = range_ == rsConditionalComment ? tkConditionalComment : tkComment;
    pos_ = searchFrom;
    if (SkipPast("*/", range_))
        range_ = rsNone;
}

std::string TTxSQLSyntax::SampleSourceText() const
{
    switch (dialect_) {
    case sqlInterbase6:
        return "/* Interbase sample source */\r\n"
               "SET TERM !! ;\r\n"
               "\r\n"
               "CREATE PROCEDURE HelloWorld(P_MSG VARCHAR(80)) AS\r\n"
               "BEGIN\r\n"
               "  EXECUTE PROCEDURE WriteMessage(:P_MSG);\r\n"
               "END !!\r\n"
               "\r\n"
               "SET TERM ; !!";
    case sqlMSSQL7:
    case sqlMSSQL2K:
        // Both SQL Server dialects share one text apart from the first line. That line is made a
        // std::string because two plain literals cannot be joined with + at run time.
        return std::string(dialect_ == sqlMSSQL7 ? "/* SQL Server 7 example source */\r\n"
                                                 : "/* SQL Server2000 example source */\r\n") +
               "SET QUOTED_IDENTIFIER ON\r\n"
               "GO\r\n"
               "\r\n"
               "/* Example procedure */\r\n"
               "CREATE PROCEDURE AddOrder\r\n"
               "  @Customer int, @Item nvarchar(40), @Amount money\r\n"
               "AS\r\n"
               "INSERT INTO [Order Lines] (Customer, Item, Amount, Created)\r\n"
               "  VALUES (@Customer, @Item, @Amount, GetDate())\r\n"
               "SELECT SCOPE_IDENTITY()\r\n"
               "GO";
    case sqlMySQL:
        return "/* MySQL sample source*/\r\n"
               "SET @variable = 1;\r\n"
               "\r\n"
               "CREATE /*!32302 TEMPORARY */ TABLE IF NOT EXISTS `log` (\r\n"
               "  id INT NOT NULL AUTO_INCREMENT,\r\n"
               "  note VARCHAR(80) DEFAULT 'none',\r\n"
               "  PRIMARY KEY (id),\r\n"
               "  INDEX (note)\r\n"
               ");\r\n"
               "\r\n"
               "SELECT DATE_ADD('1997-12-31 23:59:59', INTERVAL 1 SECOND);\r\n"
               "\r\n"
               "# End of sample";
    case sqlOracle:
        return "PROMPT Oracle sample source\r\n"
               "declare\r\n"
               "  x varchar2(2000);\r\n"
               "begin -- Sample source code\r\n"
               "  select to_char(count(*)) into x\r\n"
               "  from tab;\r\n"
               "\r\n"
               "  dbms_output.put_line('Hello World: ' || x);\r\n"
               "exception\r\n"
               "  when others then\r\n"
               "    null;\r\n"
               "end;";
    case sqlSybase:
        return "/* SyBase example source */\r\n"
               "declare @Integer int\r\n"
               "\r\n"
               "/* Good practice */\r\n"
               "select @Integer = 1\r\n"
               "select \"Result\" = @Integer * 5 + 3,\r\n"
               "  \"Stars\" = replicate('*', @Integer),\r\n"
               "  \"Text\" = convert(varchar(10), @Integer),\r\n"
               "  \"Part\" = substring('abcdef', 2, 3),\r\n"
               "  \"Sign\" = sign(-@Integer)\r\n"
               "go";
    case sqlIngres:
        return "/* Ingres example source */\r\n"
               "DELETE\r\n"
               "FROM t1\r\n"
               "WHERE EXISTS\r\n"
               "(SELECT t2.column1, t2.column2\r\n"
               "FROM t2\r\n"
               "WHERE t1.column1 = t2.column1 and\r\n"
               "t1.column2 = t2.column2)";
    case sqlStandard:
    // Sharing the standard text with the default means that every dialect value returns a sample.
    default:
        return "-- ANSI SQL sample source\r\n"
               "SELECT *\r\n"
               "FROM planets\r\n"
               "WHERE diameter < 10000 AND name <> 'Earth';";
    }
}
