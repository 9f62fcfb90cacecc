// The Perl highlighter: word table, operators, and the word, number and string scanners.
#include "highlighters/TxHighlighterPerl.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxPerlSyntax::TPerlTokenKind;

const char* const kFilter = "Perl Files (*.pl;*.pm;*.cgi)|*.pl;*.pm;*.cgi";

const char* const kKeywords =
    "abs accept alarm atan2 bind binmode bless caller chdir chmod chomp chop chown chr chroot close closedir "
    "connect cos crypt dbmclose dbmopen defined delete die do dump each else elsif endgrent endhostent "
    "endnetent endprotoent endpwent endservent eof eval exec exists exit exp fcntl fileno flock for foreach "
    "fork format formline getc getgrent getgrgid getgrnam gethostbyaddr gethostbyname gethostent getlogin "
    "getnetbyaddr getnetbyname getnetent getpeername getpgrp getppid getpriority getprotobyname "
    "getprotobynumber getprotoent getpwent getpwnam getpwuid getservbyname getservbyport getservent "
    "getsockname getsockopt glob gmtime goto grep hex if import index int ioctl join keys kill last lc "
    "lcfirst length link listen local localtime log lstat m map mkdir msgctl msgget msgrcv msgsnd my next no "
    "oct open opendir ord pack package pipe pop pos print push q qq quotemeta qw qx rand read readdir "
    "readlink recv redo ref rename require reset return reverse rewinddir rindex rmdir scalar seek seekdir "
    "select semctl semget semop send setgrent sethostent setnetent setpgrp setpriority setprotoent setpwent "
    "setservent setsockopt shift shmctl shmget shmread shmwrite shutdown sin sleep socket socketpair sort "
    "splice split sprintf sqrt srand stat study sub substr symlink syscall sysread system syswrite tell "
    "telldir tie time times tr truncate uc ucfirst umask undef unless unlink unpack unshift untie use utime "
    "values vec wait waitpid wantarray warn while write";

// These words get tkOperator through the word table. Operators made of punctuation, such as "&&",
// come out as tkSymbol instead.
const char* const kOperators = "and cmp eq ge gt le lt ne not or xor";

// Matched as words wherever they stand, not just after "use".
const char* const kPragmas = "constant diagnostics integer less locale sigtrap strict subs vars";

// The sigil is part of each entry, because the scanner takes '$', '%' and '@' as word characters.
const char* const kVariables =
    "$ACCUMULATOR $ARG $ARGV $BASETIME $CHILD_ERROR $DEBUGGING $EFFECTIVE_GROUP_ID $EFFECTIVE_USER_ID $EGID "
    "$ENV $ERRNO $EUID $EVAL_ERROR $EXECUTABLE_NAME $FORMAT_FORMFEED $FORMAT_LINE_BREAK_CHARACTERS "
    "$FORMAT_LINES_LEFT $FORMAT_LINES_PER_PAGE $FORMAT_NAME $FORMAT_PAGE_NUMBER $FORMAT_TOP_NAME $GID "
    "$INPLACE_EDIT $INPUT_LINE_NUMBER $INPUT_RECORD_SEPARATOR $LAST_PAREN_MATCH $LIST_SEPARATOR $MATCH "
    "$MULTILINE_MATCHING $NR $OFMT $ORS $OS_ERROR $OUTPUT_AUTOFLUSH $OUTPUT_FIELD_SEPARATOR $PERL_VERSION "
    "$PERLDB $PID $POSTMATCH $PREMATCH $PROCESS_ID $PROGRAM_NAME $REAL_GROUP_ID $REAL_USER_ID $RS $SIG "
    "$SUBSCRIPT_SEPARATOR $SUBSEP $SYSTEM_FD_MAX $UID $WARNING %INC @ARGV @INC";

// Every byte counts its own value, so '$', '%' and '@' take part in the hash.
const TTxCharValues& RawByteValues()
{
    static const TTxCharValues table = [] {
        TTxCharValues t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] = i;
        return t;
    }();
    return table;
}

const TTxKeywordTable& Words()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(2168, RawByteValues(), false);
        t.AddList(kKeywords, K::tkKeyword);
        t.AddList(kOperators, K::tkOperator);
        t.AddList(kPragmas, K::tkPragma);
        t.AddList(kVariables, K::tkVariable);
        return t;
    }();
    return table;
}

const TTxCharSet& PerlWordChars()
{
    // The range from '@' to 'Z' is 64 to 90, so it brings in '@' along with the capitals.
    static const TTxCharSet set = CharSetOf("$%_") | CharRange('0', '9') | CharRange('@', 'Z') | CharRange('a', 'z');
    return set;
}

// Bytes that make "$" and them a punctuation variable.
const TTxCharSet& PunctuationVariableChars()
{
    // The first two ranges are 33 to 43 and 45 to 64, which leave out the comma and take in the
    // digits, so $1 matches as well as $_ and $&. '^' is left out because ScanWord treats "$^"
    // separately.
    static const TTxCharSet set = CharRange('!', '+') | CharRange('-', '@') | CharSetOf("[\\]_`|~");
    return set;
}

const TTxCharSet& NumberChars()
{
    // '.' and '-' are members, but ScanNumberOrDot accepts them under conditions. The 'e' of an
    // exponent comes in with the hex letters.
    static const TTxCharSet set =
        CharSetOf("-._Xx") | CharRange('0', '9') | CharRange('A', 'F') | CharRange('a', 'f');
    return set;
}

const TTxOperatorTable& Operators()
{
    // Longer operators stand before their own prefixes, as in "**=", "**", "*=", "*"; keep that
    // order when adding one. '%', 'x' and '.' are missing because ScanWord and ScanNumberOrDot
    // deal with them.
    static const TTxOperatorTable table{
        "!=", "!~", "!",  "&&=", "&&", "&=", "&",  "**=", "**",  "*=",  "*",   "++", "+=", "+",
        "--", "-=", "->", "-",   "/=", "/",  "::", ":",   "<<=", "<<",  "<=>", "<=", "<",  "==",
        "=>", "=~", "=",  ">>=", ">>", ">=", ">",  "^=",  "^",   "||=", "||",  "|=", "|",
    };
    return table;
}

bool EndsLine(unsigned char c)
{
    return c == 0 || c == '\r' || c == '\n';
}

}  // namespace

TTxPerlSyntax::TTxPerlSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Perl", kFilter, tkLineEnd, 0, 1, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atInvalid, "Illegal Char", {tkUnknown}},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atOperator, "Operator", {tkOperator}},
        {atPragma, "Pragma", {tkPragma}, siNone, clNone, {fsBold}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace, clWindow},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atVariable, "Variable", {tkVariable}, siNone, clNone, {fsBold}},
    });
    FinishConstruction();
}

TTxCharSet TTxPerlSyntax::IdentifierCharSet() const
{
    // Wider than the scanner's PerlWordChars by the Latin-1 letters; 215 and 247, the
    // multiplication and division signs, are left out. Scan itself treats bytes from 127 up as
    // unknown.
    static const TTxCharSet set = CharSetOf("$%_") | CharRange('0', '9') | CharRange('@', 'Z') | CharRange('a', 'z') |
                                  CharRange(192, 214) | CharRange(216, 246) | CharRange(248, 255);
    return set;
}

std::string TTxPerlSyntax::SampleSourceText() const
{
    return "#!/bin/perl\r\n"
           "require \"cgi-lib.pl\";\r\n"
           "use sigtrap;\r\n"
           "do 'envars.pl';\r\n"
           "$_ = $password1;\r\n"
           "sub WriteBack {\r\n"
           "        while ($_ ne \"fred\")    {\r\n"
           "                sleep 5;\r\n"
           "        }\r\n"
           "}";
}

// The order of the tests matters. Words come first but leave digits to the number branch, and '$',
// '%' and '@' start words, so they do not reach the operator table. No range is read, so a line is
// scanned without regard to the one before.
void TTxPerlSyntax::Scan()
{
    const unsigned char c = Cur();
    if (c == 0) {
        tokenKind_ = tkLineEnd;
    } else if (c == '\r' || c == '\n') {
        SkipLineBreak();
        tokenKind_ = tkSpace;
    } else if (c <= 32) {
        SkipBlanks();
        tokenKind_ = tkSpace;
    } else if (PerlWordChars()[c] && !(c >= '0' && c <= '9')) {
        ScanWord();
    } else if ((c >= '0' && c <= '9') || c == '.') {
        ScanNumberOrDot();
    } else if (c == '#') {
        // The '#' of "$#" does not get here, since ScanWord has taken it as part of a variable.
        TakeToLineEnd(tkComment);
    } else if (c == '"') {
        SkipTripledOpening('"');
        TakeString('"', seBackslash, tkString);
    } else if (c == '\'') {
        ++pos_;
        TakeString('\'', seNone, tkString);
    } else if (c == '`' || c >= 127) {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    } else {
        const int n = Operators().Match(Here());
        // Where no operator fits, as with '(', one byte is still taken; without that the scan
        // would stand still.
        pos_ += n > 0 ? n : 1;
        tokenKind_ = tkSymbol;
    }
}

void TTxPerlSyntax::ScanWord()
{
    const unsigned char c = Cur();
    const unsigned char next = Peek(1);
    // The kind for the early returns of '%' and 'x' below; the other paths overwrite it.
    tokenKind_ = tkSymbol;
    if (c == '$') {
        // Takes two bytes, as in "$$" or "$1". A letter after '$' is not in the set, so "$ARG"
        // goes on to the word table.
        if (PunctuationVariableChars()[next]) {
            pos_ += 2;
            tokenKind_ = tkVariable;
            return;
        }
        if (next == '^') {
            const unsigned char third = Peek(2);
            if (EndsLine(third)) {
                pos_ += 2;
                tokenKind_ = tkVariable;
                return;
            }
            // "$^W" is one token of three bytes. With a third byte outside this list, nothing is
            // taken here and the word lookup at the end decides.
            if (std::string_view("ADFILPTWX").find(static_cast<char>(third)) != std::string_view::npos) {
                pos_ += 3;
                tokenKind_ = tkVariable;
                return;
            }
        }
    } else if (c == '%' || c == 'x') {
        // At a line end or before '=' these two are operators, as in "%=" and "x=". Otherwise they
        // begin a word such as "%INC" or "xor".
        if (EndsLine(next)) {
            ++pos_;
            return;
        }
        if (next == '=') {
            pos_ += 2;
            return;
        }
    }
    tokenKind_ = ScanKeywordWord(Words(), PerlWordChars(), tkIdentifier);
}

// Sorts out the dot first: "..", "...", ".=" and a dot before a name are symbols, while .5 falls
// through to the number loop.
void TTxPerlSyntax::ScanNumberOrDot()
{
    if (Cur() == '.') {
        const unsigned char next = Peek(1);
        tokenKind_ = tkSymbol;
        if (next == '.') {
            pos_ += Peek(2) == '.' ? 3 : 2;
            return;
        }
        if (next == '=') {
            pos_ += 2;
            return;
        }
        if ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || next == '_') {
            ++pos_;
            return;
        }
    }
    tokenKind_ = tkNumber;
    ++pos_;
    for (unsigned char c = Cur(); NumberChars()[c]; c = Cur()) {
        // In 1..5 the number is 1, and the dots are left for the next call.
        if (c == '.' && Peek(1) == '.')
            break;
        // A minus belongs to the number right after an exponent letter: 1e-5 is one token, 3-1
        // stops after the 3.
        if (c == '-' && line_.At(pos_ - 1) != 'e' && line_.At(pos_ - 1) != 'E')
            break;
        ++pos_;
    }
}
