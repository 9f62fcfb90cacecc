// The SQL highlighter: its word lists per dialect, the dialect-dependent scanner rules, the
// ranges that cross lines, and the table names that join the words.
#include "highlighters/TxHighlighterSQL.h"
#include "highlighters/TxHighlighterSQLWords.h"
#include "platform/CodePage.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>

namespace {

using S = TTxSQLSyntax;

// Cuts a list at each comma followed by a blank. For "ab, c" the separator is found at 2, "ab" is
// stored and the search goes on at 4; then none is found, so "c" is stored up to the end. An empty
// text gives one empty word, not none, and a trailing separator adds an empty word, so either
// would show in the counts.
std::vector<std::string> SplitList(const char* words)
{
    std::vector<std::string> out;
    std::string all(words);
    for (std::size_t at = 0; at <= all.size();) {
        std::size_t comma = all.find(", ", at);
        // The last word has no separator behind it. Taking the end of the text as its end also
        // moves the position past the end below, which finishes the loop.
        if (comma == std::string::npos)
            comma = all.size();
        out.push_back(all.substr(at, comma - at));
        at = comma + 2;
    }
    return out;
}

// Works on a copy, so the caller can build both case forms from the same listed word.
std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return AnsiUpChar(c); });
    return s;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return AnsiLowChar(c); });
    return s;
}

// Indexed by the dialect's enum value, so the entries have to keep the order of TSQLDialect. The
// names serve only to label failures.
const char* const kDialectNames[] = {"Standard", "Interbase6", "MSSQL7", "MySQL",
                                     "Oracle",   "Sybase",     "Ingres", "MSSQL2K"};

TEST(SQLWordLists, CountsPerDialectAndKind)
{
    // The vectors keep the order of each dialect's lists, which differs: Interbase6 starts with
    // its data types, MSSQL7 with its keywords. Kinds and counts are compared position by
    // position, so moving a list fails here just as changing its words does.
    const std::map<TSQLDialect, std::vector<std::pair<int, int>>> expected = {
        {sqlStandard, {{S::tkKeyword, 306}}},
        {sqlInterbase6, {{S::tkDatatype, 13}, {S::tkFunction, 8}, {S::tkKeyword, 251}}},
        {sqlMSSQL7, {{S::tkKeyword, 197}, {S::tkDatatype, 24}, {S::tkFunction, 139}}},
        {sqlMySQL, {{S::tkKeyword, 181}, {S::tkDatatype, 29}, {S::tkFunction, 149}}},
        {sqlOracle,
         {{S::tkKeyword, 617}, {S::tkDatatype, 46}, {S::tkException, 20}, {S::tkFunction, 371},
          {S::tkComment, 4}, {S::tkDefaultPackage, 181}, {S::tkPLSQL, 163}, {S::tkSQLPlus, 184}}},
        {sqlSybase, {{S::tkKeyword, 373}}},
        {sqlIngres, {{S::tkDatatype, 23}, {S::tkKeyword, 315}, {S::tkFunction, 102}}},
        {sqlMSSQL2K, {{S::tkKeyword, 171}, {S::tkDatatype, 30}, {S::tkFunction, 168}}},
    };
    for (const auto& [dialect, lists] : expected) {
        const std::vector<TSQLWordList>& actual = SQLDialectWordLists(dialect);
        // Stops the test on a wrong number of lists, because the loop below uses one index for
        // both vectors.
        ASSERT_EQ(actual.size(), lists.size()) << kDialectNames[dialect];
        for (std::size_t i = 0; i < lists.size(); ++i) {
            EXPECT_EQ(actual[i].kind, lists[i].first) << kDialectNames[dialect] << " list " << i;
            // The size is cast to int so that it is compared with the signed count without mixing
            // signedness.
            EXPECT_EQ(static_cast<int>(SplitList(actual[i].words).size()), lists[i].second)
                << kDialectNames[dialect] << " list " << i;
        }
    }
}

// Every word, alone on a line in lower and in upper case, scans whole to its list's kind.
TEST(SQLWordLists, EveryWordScansToItsKind)
{
    // One highlighter passes through all the dialects, so this also covers the switch between
    // them: a word left over from the previous dialect could surface here with the wrong kind.
    S h;
    // Counts through the enum as integers, which relies on the dialects being numbered without
    // gaps from sqlStandard to sqlMSSQL2K.
    for (int d = sqlStandard; d <= sqlMSSQL2K; ++d) {
        const auto dialect = static_cast<TSQLDialect>(d);
        // If the words cannot be built for a dialect, scanning them would tell nothing more, so
        // the test ends here.
        ASSERT_NO_THROW(h.SetSQLDialect(dialect)) << kDialectNames[d];
        for (const TSQLWordList& list : SQLDialectWordLists(dialect))
            for (const std::string& word : SplitList(list.words)) {
                // A hyphen ends an identifier, so this word cannot come back as one token.
                if (word == "end-exec")
                    continue;  // filed under "end"; pinned below
                for (const std::string& form : {Lower(word), Upper(word)}) {
                    // The expected text is the form as typed: the lookup ignores case, but the
                    // token keeps it.
                    EXPECT_EQ(Tokenize(h, form).tokens, HlTokens({{list.kind, form}})) << kDialectNames[d];
                    // SQL*Plus commands and REM words are no reserved words.
                    const bool reserved = list.kind != S::tkComment && list.kind != S::tkSQLPlus;
                    // The flag depends on the kind of the list, not on the scan result, so words
                    // that are coloured as comments or SQL*Plus commands still have to be reported
                    // as not reserved.
                    EXPECT_EQ(h.IsReservedWord(form), reserved) << kDialectNames[d] << " " << form;
                }
            }
    }
}

// The dialect is part of the input because it decides both the words and the scanner rules. As
// there are no defaults, each row states its start and end range.
struct Case {
    TSQLDialect dialect;
    std::uintptr_t range;
    const char* line;
    HlTokens tokens;
    std::uintptr_t endRange;
};

// Dialect and start range are printed because the line alone is ambiguous: the empty line stands
// in the table once inside a string and once inside a comment.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << kDialectNames[c.dialect] << " [" << c.range << "] " << c.line;
}

class SQLTokens : public ::testing::TestWithParam<Case> {};

TEST_P(SQLTokens, Scan)
{
    const Case& c = GetParam();
    S h;
    // The dialect has to be set before the scan, since it selects the word table and the rules for
    // quotes, variables and comments.
    h.SetSQLDialect(c.dialect);
    HlScan s = Tokenize(h, c.line, c.range);
    EXPECT_EQ(s.tokens, c.tokens);
    // The end range is what the next line would start from, so a token that looks right but leaves
    // a string or comment open still fails.
    EXPECT_EQ(s.range, c.endRange);
}

// Rows often come in pairs that differ only in dialect: "#" starts a comment in MySQL and is an
// unknown byte in the standard dialect, and "[" opens a delimited identifier in MSSQL7 but is a
// symbol in the standard. Unclosed strings and comments carry over the line end, whereas "[open"
// ends with range 0. Operators take the longest listed form, so "<<=<=<><" gives "<<=" and "<=",
// but "<>" is no such form and falls apart into two symbols.
const Case kCases[] = {
    // Strings: doubled quotes are two strings; MySQL's backslash escapes a quote, even a
    // backslash's; a continuation closes at a quote in the first column.
    {sqlStandard, 0, "'It''s'", {{S::tkString, "'It'"}, {S::tkString, "'s'"}}, 0},
    {sqlMySQL, 0, "'It\\'s'", {{S::tkString, "'It\\'s'"}}, 0},
    {sqlMySQL, 0, "'a\\\\' b", {{S::tkString, "'a\\\\' b"}}, S::rsString},
    {sqlStandard, 0, "'a\\' b", {{S::tkString, "'a\\'"}, {S::tkSpace, " "}, {S::tkIdentifier, "b"}}, 0},
    {sqlStandard, 0, "x = 'open", {{S::tkIdentifier, "x"}, {S::tkSpace, " "}, {S::tkSymbol, "="},
                                   {S::tkSpace, " "}, {S::tkString, "'open"}}, S::rsString},
    {sqlStandard, S::rsString, "still' AND", {{S::tkString, "still'"}, {S::tkSpace, " "},
                                              {S::tkKeyword, "AND"}}, 0},
    {sqlMySQL, S::rsString, "'x", {{S::tkString, "'"}, {S::tkIdentifier, "x"}}, 0},
    {sqlStandard, S::rsString, "", {}, S::rsString},
    {sqlStandard, S::rsComment, "", {}, S::rsComment},
    // Numbers take '-' and single dots; letters end them.
    {sqlStandard, 0, "1..5", {{S::tkNumber, "1"}, {S::tkSymbol, "."}, {S::tkSymbol, "."}, {S::tkNumber, "5"}}, 0},
    {sqlStandard, 0, "10-20 1.5", {{S::tkNumber, "10-20"}, {S::tkSpace, " "}, {S::tkNumber, "1.5"}}, 0},
    {sqlStandard, 0, "1e5", {{S::tkNumber, "1"}, {S::tkIdentifier, "e5"}}, 0},
    // A Latin-1 letter is no identifier byte: it splits the word.
    {sqlStandard, 0, "caf\xE9s", {{S::tkIdentifier, "caf"}, {S::tkUnknown, "\xE9"}, {S::tkIdentifier, "s"}}, 0},
    {sqlStandard, 0, "END-EXEC", {{S::tkKeyword, "END"}, {S::tkSymbol, "-"}, {S::tkIdentifier, "EXEC"}}, 0},
    {sqlStandard, 0, "a#b$c $", {{S::tkIdentifier, "a#b$c"}, {S::tkSpace, " "}, {S::tkUnknown, "$"}}, 0},
    // Comments.
    {sqlStandard, 0, "x -- note", {{S::tkIdentifier, "x"}, {S::tkSpace, " "}, {S::tkComment, "-- note"}}, 0},
    {sqlStandard, 0, "/* a */b", {{S::tkComment, "/* a */"}, {S::tkIdentifier, "b"}}, 0},
    {sqlStandard, 0, "/*/", {{S::tkComment, "/*/"}}, S::rsComment},
    {sqlStandard, S::rsComment, "*/x", {{S::tkComment, "*/"}, {S::tkIdentifier, "x"}}, 0},
    {sqlMySQL, 0, "/*!32302 TEMPORARY */ t", {{S::tkConditionalComment, "/*!32302 TEMPORARY */"},
                                               {S::tkSpace, " "}, {S::tkIdentifier, "t"}}, 0},
    {sqlMySQL, 0, "/*! open", {{S::tkConditionalComment, "/*! open"}}, S::rsConditionalComment},
    {sqlMySQL, S::rsConditionalComment, "x */", {{S::tkConditionalComment, "x */"}}, 0},
    {sqlStandard, 0, "/*! x */", {{S::tkComment, "/*! x */"}}, 0},
    {sqlMySQL, 0, "a # rest", {{S::tkIdentifier, "a"}, {S::tkSpace, " "}, {S::tkComment, "# rest"}}, 0},
    {sqlStandard, 0, "# x", {{S::tkUnknown, "#"}, {S::tkSpace, " "}, {S::tkIdentifier, "x"}}, 0},
    // Delimited identifiers by dialect.
    {sqlStandard, 0, "\"a \"\"b\"\"\" x", {{S::tkDelimitedIdentifier, "\"a \"\"b\"\"\""}, {S::tkSpace, " "},
                                             {S::tkIdentifier, "x"}}, 0},
    {sqlMySQL, 0, "`my col`", {{S::tkDelimitedIdentifier, "`my col`"}}, 0},
    {sqlStandard, 0, "`a", {{S::tkUnknown, "`"}, {S::tkIdentifier, "a"}}, 0},
    {sqlMSSQL7, 0, "[Order Lines]]x] y", {{S::tkDelimitedIdentifier, "[Order Lines]]x]"}, {S::tkSpace, " "},
                                           {S::tkIdentifier, "y"}}, 0},
    {sqlMSSQL2K, 0, "[open", {{S::tkDelimitedIdentifier, "[open"}}, 0},
    {sqlStandard, 0, "[a]", {{S::tkSymbol, "["}, {S::tkIdentifier, "a"}, {S::tkSymbol, "]"}}, 0},
    // Variables and at-at words.
    {sqlMSSQL7, 0, "@@ROWCOUNT @@nothing @id", {{S::tkFunction, "@@ROWCOUNT"}, {S::tkSpace, " "},
                                                {S::tkIdentifier, "@@nothing"}, {S::tkSpace, " "},
                                                {S::tkVariable, "@id"}}, 0},
    {sqlMSSQL2K, 0, "a@b", {{S::tkIdentifier, "a@b"}}, 0},
    {sqlStandard, 0, "@a@ :b", {{S::tkVariable, "@a"}, {S::tkVariable, "@"}, {S::tkSpace, " "},
                                {S::tkSymbol, ":"}, {S::tkIdentifier, "b"}}, 0},
    {sqlMySQL, 0, "@a :b", {{S::tkSymbol, "@"}, {S::tkIdentifier, "a"}, {S::tkSpace, " "}, {S::tkSymbol, ":"},
                            {S::tkIdentifier, "b"}}, 0},
    {sqlOracle, 0, ":name @x", {{S::tkVariable, ":name"}, {S::tkSpace, " "}, {S::tkSymbol, "@"},
                                {S::tkIdentifier, "x"}}, 0},
    {sqlIngres, 0, ":a @b", {{S::tkVariable, ":a"}, {S::tkSpace, " "}, {S::tkVariable, "@b"}}, 0},
    // Oracle's REM words run to the line end wherever they stand; their prefixes beyond REM do not.
    {sqlOracle, 0, "x REMAR a 'b", {{S::tkIdentifier, "x"}, {S::tkSpace, " "}, {S::tkComment, "REMAR a 'b"}}, 0},
    {sqlOracle, 0, "remarks", {{S::tkIdentifier, "remarks"}}, 0},
    {sqlStandard, 0, "REM x", {{S::tkIdentifier, "REM"}, {S::tkSpace, " "}, {S::tkIdentifier, "x"}}, 0},
    // A word longer than 32 bytes still finds its bucket.
    {sqlOracle, 0, "DBMS_AQ_EXP_SUBSCRIBER_TABLES CONVERT_ANYDATA_TO_LCR_ROW",
     {{S::tkDefaultPackage, "DBMS_AQ_EXP_SUBSCRIBER_TABLES"}, {S::tkSpace, " "},
      {S::tkFunction, "CONVERT_ANYDATA_TO_LCR_ROW"}}, 0},
    // Digits compare equal by value: an unlisted INT5 matches the listed INT1.
    {sqlMySQL, 0, "INT5", {{S::tkKeyword, "INT5"}}, 0},
    // Operators.
    {sqlStandard, 0, "<<=<=<><", {{S::tkSymbol, "<<="}, {S::tkSymbol, "<="}, {S::tkSymbol, "<"},
                                  {S::tkSymbol, ">"}, {S::tkSymbol, "<"}}, 0},
    {sqlStandard, 0, "=>>=++&&||!=%=*=^=/=+=", {{S::tkSymbol, "=>"}, {S::tkSymbol, ">="}, {S::tkSymbol, "++"},
                                              {S::tkSymbol, "&&"}, {S::tkSymbol, "||"}, {S::tkSymbol, "!="},
                                              {S::tkSymbol, "%="}, {S::tkSymbol, "*="}, {S::tkSymbol, "^="},
                                              {S::tkSymbol, "/="}, {S::tkSymbol, "+="}}, 0},
    {sqlStandard, 0, "(),.;?]{}~\\\x7F", {{S::tkSymbol, "("}, {S::tkSymbol, ")"}, {S::tkSymbol, ","},
                                         {S::tkSymbol, "."}, {S::tkSymbol, ";"}, {S::tkSymbol, "?"},
                                         {S::tkSymbol, "]"}, {S::tkSymbol, "{"}, {S::tkSymbol, "}"},
                                         {S::tkSymbol, "~"}, {S::tkUnknown, "\\"}, {S::tkUnknown, "\x7F"}}, 0},
    {sqlStandard, 0, "\t a\r\nb", {{S::tkSpace, "\t "}, {S::tkIdentifier, "a"}, {S::tkSpace, "\r\n"},
                                   {S::tkIdentifier, "b"}}, 0},
};

INSTANTIATE_TEST_SUITE_P(Lines, SQLTokens, ::testing::ValuesIn(kCases), CaseName());

TEST(SQLSyntax, NulEndsTheLine)
{
    S h;
    // The length is passed explicitly because building the string from the literal alone would
    // stop at the NUL and lose the case being tested.
    EXPECT_EQ(Tokenize(h, std::string("a\0b", 3)).tokens, HlTokens({{S::tkIdentifier, "a"}}));
    // The closing quote stands behind the NUL and is not seen, so the string counts as open and
    // its range goes on to the next line.
    EXPECT_EQ(Tokenize(h, std::string("'a\0'", 4)), (HlScan{{{S::tkString, "'a"}}, S::rsString}));
}

TEST(SQLSyntax, LeadByteTakesItsTrailByte)
{
    std::bitset<256> lead;
    lead.set(0x81);
    // Makes 0x81 a lead byte whatever code page the machine uses, so the test does not depend on
    // the system's settings.
    SetFakeLeadBytesForTest(lead);
    S h;
    // 0x40 is "@" on its own, but after the lead byte it joins it in one unknown token. The x ends
    // the hex escape because it is no hex digit. The last 0x81 has no byte behind it and stands
    // alone, so the scan must not step past the end of the line.
    EXPECT_EQ(Tokenize(h, "\x81\x40x\x81").tokens,
              HlTokens({{S::tkUnknown, "\x81\x40"}, {S::tkIdentifier, "x"}, {S::tkUnknown, "\x81"}}));
    // The setting is made by a free function and not held by the highlighter, so it has to be
    // undone here or later tests would see it. The check above is an EXPECT, so a failure still
    // reaches this line.
    ClearFakeLeadBytesForTest();
}

TEST(SQLSyntax, DialectChangeRebuildsOnlyOnADifference)
{
    S h;
    int changes = 0;
    // Counts the notifications, which the checks below use as the sign of a rebuild.
    h.HookAttributeChange(TTxNotifyMethod(&changes, &changes, [&changes](TObject*) { ++changes; }));
    // A new highlighter already has the standard dialect, so this call must not notify.
    h.SetSQLDialect(sqlStandard);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Tokenize(h, "GETDATE").tokens, HlTokens({{S::tkIdentifier, "GETDATE"}}));
    h.SetSQLDialect(sqlMSSQL2K);
    EXPECT_EQ(changes, 1);
    // The same word changes from identifier to function, which shows that the new word table is in
    // use and not just the dialect value.
    EXPECT_EQ(Tokenize(h, "GETDATE").tokens, HlTokens({{S::tkFunction, "GETDATE"}}));
    h.SetSQLDialect(sqlMSSQL2K);
    EXPECT_EQ(changes, 1);

    // The identifier characters follow the dialect too: "@" belongs to words in MSSQL2K, whereas
    // Oracle takes "$" but not "@".
    EXPECT_TRUE(h.IdentifierCharSet().test('@'));
    h.SetSQLDialect(sqlOracle);
    EXPECT_TRUE(h.IdentifierCharSet().test('$'));
    EXPECT_FALSE(h.IdentifierCharSet().test('@'));
}

TEST(SQLSyntax, TableNamesSkipKeywordsAndRepeats)
{
    S h;
    int changes = 0;
    h.HookAttributeChange(TTxNotifyMethod(&changes, &changes, [&changes](TObject*) { ++changes; }));
    // Two of the names must be passed over without an error: "select" is already a keyword, and
    // "ORDERS" repeats "Orders" when case is ignored.
    TStringList names{"Orders", "select", "ORDERS", "order lines", "Planets"};
    ASSERT_NO_THROW(h.SetTableNames(names));
    // The whole list counts as one change, not one for each of its five names.
    EXPECT_EQ(changes, 1);
    // "order" stays a keyword although a table name begins with it, and table names match in any
    // case.
    EXPECT_EQ(Tokenize(h, "orders SELECT planets order").tokens,
              HlTokens({{S::tkTableName, "orders"}, {S::tkSpace, " "}, {S::tkKeyword, "SELECT"}, {S::tkSpace, " "},
                        {S::tkTableName, "planets"}, {S::tkSpace, " "}, {S::tkKeyword, "order"}}));
    // Table names share the lookup with the dialect's words but do not become reserved.
    EXPECT_FALSE(h.IsReservedWord("orders"));
    EXPECT_TRUE(h.IsReservedWord("select"));

    // Every change of the owned list rebuilds, and a dialect change keeps the names.
    h.TableNames().Add("Moons");
    // Adding through the returned reference has to notify as well, so a caller needs no second
    // call to SetTableNames.
    EXPECT_EQ(changes, 2);
    h.SetSQLDialect(sqlOracle);
    EXPECT_EQ(Tokenize(h, "moons").tokens, HlTokens({{S::tkTableName, "moons"}}));

    // Assign copies the dialect but not the names.
    S other;
    // The source holds names at this point, so the empty list below shows that they were left out
    // and were not simply missing.
    other.Assign(&h);
    EXPECT_EQ(other.SQLDialect(), sqlOracle);
    EXPECT_EQ(other.TableNames().Count(), 0);
}

TEST(SQLSyntax, CommentOverLines)
{
    S h;
    // The empty middle line has no tokens and must pass the comment state on, or "two" would be
    // scanned as an identifier.
    std::vector<HlScan> scans = TokenizeLines(h, {"a /* one", "", "two */ b"});
    ASSERT_EQ(scans.size(), 3u);
    EXPECT_EQ(scans[0], (HlScan{{{S::tkIdentifier, "a"}, {S::tkSpace, " "}, {S::tkComment, "/* one"}}, S::rsComment}));
    EXPECT_EQ(scans[1], (HlScan{{}, S::rsComment}));
    EXPECT_EQ(scans[2], (HlScan{{{S::tkComment, "two */"}, {S::tkSpace, " "}, {S::tkIdentifier, "b"}}, 0}));
}

TEST(SQLSyntax, AttributesAndSamples)
{
    S h;
    EXPECT_EQ(h.AttributeCount(), 17);
    EXPECT_EQ(h.LanguageTitle(), "SQL");
    EXPECT_EQ(h.DefaultFilter(), "SQL Files (*.sql)|*.sql");
    EXPECT_TRUE(h.CommentAttri()->Style().Contains(fsItalic));
    EXPECT_TRUE(h.PLSQLAttri()->Style().Contains(fsBold));
    EXPECT_EQ(h.StandardAttribute(siKeyword), h.KeyAttri());
    EXPECT_EQ(h.StandardAttribute(6), nullptr);
    // A backslash has the kind tkUnknown, and unknown bytes are drawn with the identifier
    // attribute here.
    h.BeginLine("\\", 0);
    EXPECT_EQ(h.CurrentTokenAttribute(), h.IdentifierAttri());

    // Indexed by the dialect's value like kDialectNames, so both arrays have to follow the enum's
    // order.
    const char* const firstLines[] = {"-- ANSI SQL sample source",
                                      "/* Interbase sample source */",
                                      "/* SQL Server 7 example source */",
                                      "/* MySQL sample source*/",
                                      "PROMPT Oracle sample source",
                                      "/* SyBase example source */",
                                      "/* Ingres example source */",
                                      "/* SQL Server2000 example source */"};
    for (int d = sqlStandard; d <= sqlMSSQL2K; ++d) {
        h.SetSQLDialect(static_cast<TSQLDialect>(d));
        const std::vector<std::string> lines = SplitLines(h.SampleSourceText());
        // Protects the access to the first line, which would be invalid on an empty sample.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], firstLines[d]);
        // The highlighter is reused, so the range is reset before it is read as the start state;
        // otherwise a string or comment left open by the previous dialect's input could run into
        // this sample.
        h.ClearRange();
        EXPECT_EQ(CheckLines(h, lines, h.RangeState()), "") << kDialectNames[d];
        // The second argument is fixed for each dialect, from 11 for the first to 18 for the
        // eighth, so no two dialects are given the same one.
        EXPECT_EQ(CheckRandomInput(h, static_cast<unsigned>(d) + 11, 60), "") << kDialectNames[d];
    }
}

}  // namespace
