// The Cache Object Script highlighter.
#include "highlighters/TxHighlighterCache.h"
#include "editor/TxEditStrConst.h"

namespace {

using K = TTxCacheSyntax;

// Letters 1..26 regardless of case; "$", "&", "^" and digits belong to a hashed word but weigh 0.
const TTxCharValues& CacheValues()
{
    // Built once, on first use. Adding 32 to an ASCII capital gives its small letter, so both
    // cases weigh the same; bytes not set here keep 0.
    static const TTxCharValues table = [] {
        TTxCharValues t{};
        for (int c = 'A'; c <= 'Z'; ++c) {
            t[static_cast<std::size_t>(c)] = c - 'A' + 1;
            t[static_cast<std::size_t>(c + 32)] = c - 'A' + 1;
        }
        return t;
    }();
    return table;
}

const TTxCharSet& WordChars()
{
    // Unlike HashedChars, this set has '%' but neither '$' nor '&'. A lookup therefore stops at
    // '%', and the callers skip the rest of the name with this set afterwards.
    static const TTxCharSet set = CharSetOf("%^") | CharRange('0', '9') | CharRange('A', 'Z') | CharRange('a', 'z');
    return set;
}

const TTxCharSet& HashedChars()
{
    static const TTxCharSet set = CharSetOf("$&^") | CharRange('0', '9') | CharRange('A', 'Z') | CharRange('a', 'z');
    return set;
}

const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t = TTxKeywordTable::ByValues(152, CacheValues());
        // Commands and "$" functions share one kind. Which of the two a word is follows from its
        // first byte: ScanWord keeps the keyword kind, ScanDollar turns it into a function.
        t.AddList(
            "$a $ascii $c $char $d $data $device $e $ec $ecode $es $estack $et $etrap $extract $f $find $fn "
            "$fnumber $g $get $h $horolog $i $in $increment $inumber $io $j $job $justify $k $key $l $lb $ld "
            "$length $lf $lg $li $list $listbuild $listdata $listfind $listget $listlength $ll $n $na $name "
            "$next $o $order $p $piece $principal $q $ql $qlength $qs $qsubscript $query $quit $r $random $re "
            "$reverse $s $select $st $stack $storage $t $test $text $tl $tlevel $tr $translate $vi $view $x $y "
            "$za $zabs $zarccos $zarcsin $zarctan $zb $zbitand $zbitcount $zbitfind $zbitget $zbitlen $zbitnot "
            "$zbitor $zbitset $zbitstr $zbitxor $zboolean $zc $zchild $zconvert $zcos $zcot $zcrc $zcsc $zcvt "
            "$zcyc $zdate $zdateh $zdatetime $zdatetimeh $ze $zeof $zerr $zerror $zexp $zf $zh $zhex $zhorolog "
            "$zi $zincr $zincrement $zio $zis $ziswide $zjob $zla $zlascii $zlc $zlchar $zln $zlog $zmode $zn "
            "$zname $znext $znspace $zo $zorder $zp $zparent $zpi $zpos $zposition $zpower $zprevious $zr "
            "$zreference $zs $zse $zsearch $zsec $zseek $zsin $zsort $zsqr $zstorage $zstrip $zt $ztan $zth "
            "$ztime $ztimeh $ztimestamp $ztrap $zts $zu $zutil $zv $zversion $zw $zwa $zwascii $zwbp $zwbpack "
            "$zwbunp $zwbunpack $zwc $zwchar $zwidth $zwp $zwpack $zwunp $zwunpack $zz $zzdec $zzenkaku $zzhex "
            "^$g ^$global ^$j ^$job ^$l ^$lock ^$r ^$routine b break c close d do e else f for g goto h halt "
            "hang i if j job k kill l lock m merge n new o open p print q quit r read s set tc tcommint tro "
            "trollback ts tstart u use vi view w write x xecute zb zbreak zi zinsert zk zkill zl zload zn "
            "znspace zp zprint zq zquit zr zremove zs zsave zsync ztrap zw zwrite zzdump",
            K::tkKeyword);
        // The third argument is the range the word opens; ScanAmpersand copies it from the entry's
        // tag into range_.
        t.Add("&sql", K::tkEmbedded, K::rsEmbeddedSQL);
        t.Add("&html", K::tkEmbedded, K::rsEmbeddedHTML);
        return t;
    }();
    return table;
}

// Blanks as the space scanner takes them: 1..32 without the line-break bytes.
bool IsBlank(unsigned char c)
{
    return c != 0 && c <= 32 && c != '\r' && c != '\n';
}

const char* const kFilter = "Cache Files (*.mac;*.inc;*.int)|*.mac;*.inc;*.int";

}  // namespace

TTxCacheSyntax::TTxCacheSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Cache Object Script", kFilter, tkLineEnd, rsNone, 0, true, true})
{
    // Unknown bytes share the identifier row, so they are drawn like identifiers.
    AddAttributes({
        {atClass, "Class", {tkClass}},
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atFunction, "Function", {tkFunction}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atPreprocesor, "Direction", {tkDirective}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atIndirect, "Indirect", {tkIndirect}},
        {atLabel, "Label", {tkLabel}},
        {atMacro, "Macro", {tkMacro}},
        {atUserFunction, "User Functions", {tkUserFunction}},
        {atEmbededSQLandHTML, "Embedded SQL", {tkEmbedded}},
        {atEmbededText, "Embedded Text", {tkEmbeddedText}},
    });
    FinishConstruction();
}

TTxCharSet TTxCacheSyntax::IdentifierCharSet() const
{
    // The high letters serve the identifier set only. The scanner tests words with WordChars, so
    // such a byte outside strings, comments and embedded blocks ends up as tkUnknown.
    return WordChars() | CharRange(192, 214) | CharRange(216, 246) | CharRange(248, 255);
}

std::uintptr_t TTxCacheSyntax::RangeState() const
{
    // Outside a block the bare range is returned, so equal states compare equal whatever the
    // bracket fields hold. An SQL block at depth 2, past its first bracket, gives 1 + 2 * 65536 =
    // 131073.
    if (range_ != rsEmbeddedSQL && range_ != rsEmbeddedHTML)
        return range_;
    return range_ | (firstBracket_ ? 0x100u : 0u) | (static_cast<std::uintptr_t>(bracketDepth_) << 16);
}

void TTxCacheSyntax::RestoreRange(std::uintptr_t value)
{
    range_ = value & 0xFF;
    firstBracket_ = (value & 0x100) != 0;
    // The mask keeps the depth within a non-negative int on platforms with wider pointers.
    bracketDepth_ = static_cast<int>((value >> 16) & 0x7FFFFFFF);
    // Bracket data means nothing outside a block, so it is dropped rather than kept as stale
    // state.
    if (range_ != rsEmbeddedSQL && range_ != rsEmbeddedHTML) {
        firstBracket_ = false;
        bracketDepth_ = 0;
    }
}

void TTxCacheSyntax::ClearRange()
{
    range_ = rsNone;
    firstBracket_ = false;
    bracketDepth_ = 0;
}

bool TTxCacheSyntax::IsKnownRange(std::uintptr_t value) const
{
    const std::uintptr_t range = value & 0xFF;
    // An open block has a depth of at least 1, since ScanEmbedded leaves the range at 0. Bits 9 to
    // 15 are unused and must be clear.
    if (range == rsEmbeddedSQL || range == rsEmbeddedHTML)
        return (value & 0xFE00) == 0 && (value >> 16) >= 1 && (value >> 16) <= 0x7FFFFFFF;
    return value == rsNone || value == rsCommand;
}

void TTxCacheSyntax::ResetLineState()
{
    // A word at the line start is a label, so no command position carries in from the line before;
    // and a line break ends "just after a command word", which would otherwise keep a single blank
    // at the start of the next line from opening a command position.
    commandPosition_ = false;
    leading_ = true;
    // Only the command range is dropped. An embedded range stays, or a block could not go on over
    // the line break.
    if (range_ == rsCommand)
        range_ = rsNone;
}

void TTxCacheSyntax::SaveLineState(std::intptr_t (&extra)[2]) const
{
    // Inside a token leading_ is as it was before it; every token marked inside holds a byte
    // other than blanks and '#', so after it none is leading.
    const bool leading = leading_ && pos_ == tokenStart_;
    extra[0] = bracketDepth_;
    // Three flags share one slot: 1 for the first bracket, 2 for the command position, 4 for
    // leading. A value of 6 is thus a command position with only blanks and '#' before it.
    // RestoreLineState tests the same bits.
    extra[1] = (firstBracket_ ? 1 : 0) | (commandPosition_ ? 2 : 0) | (leading ? 4 : 0);
}

void TTxCacheSyntax::RestoreLineState(const std::intptr_t (&extra)[2])
{
    bracketDepth_ = static_cast<int>(extra[0]);
    firstBracket_ = (extra[1] & 1) != 0;
    commandPosition_ = (extra[1] & 2) != 0;
    leading_ = (extra[1] & 4) != 0;
}

void TTxCacheSyntax::ScanSpace()
{
    const int start = pos_;
    SkipBlanks();
    tokenKind_ = tkSpace;
    // After a command word one blank leads to its argument, while two or more mean it has none and
    // the next word is a command. So in "set x" the "x" is not looked up, but in "quit  set" the
    // "set" is. After other tokens a single blank is enough.
    commandPosition_ = range_ != rsCommand || pos_ - start > 1;
}

void TTxCacheSyntax::ScanWord()
{
    // A word in the first column is a label even if it is spelled like a command.
    if (pos_ == 0) {
        SkipWhile(WordChars());
        tokenKind_ = tkLabel;
        return;
    }
    const bool caret = Cur() == '^';
    // A name such as "^$job" is in the keyword table but also stands in arguments, so the caret
    // forces the lookup.
    if (caret)
        commandPosition_ = true;
    range_ = rsNone;
    // Without this test the variable "x" in "set x" would be taken for the command of the same
    // name.
    if (!commandPosition_) {
        SkipWhile(WordChars());
        tokenKind_ = tkIdentifier;
        return;
    }
    int len = 0;
    const TTxKeywordTable::Entry* e = Keywords().FindWord(Here(), HashedChars(), len);
    // Only the "&" path knows the embedded-block words.
    tokenKind_ = e && e->kind == tkKeyword ? tkKeyword : tkIdentifier;
    // Set whether or not the word was found, because the rule about blanks in ScanSpace depends on
    // it.
    range_ = rsCommand;
    pos_ += len;
    // A command must be followed by the line's end, a blank or the ':' of a condition, so "set("
    // becomes an identifier. Caret names are exempt, as a bracket may follow them.
    if (!caret && Cur() != 0 && !IsBlank(Cur()) && Cur() != ':')
        tokenKind_ = tkIdentifier;
    SkipWhile(WordChars());
}

void TTxCacheSyntax::ScanHash()
{
    if (Peek(1) == '#') {
        tokenKind_ = tkClass;
    } else {
        // Past the leading part of the line a single '#' is only a symbol, while "##" opens a
        // class reference anywhere.
        if (!leading_) {
            ++pos_;
            tokenKind_ = tkSymbol;
            return;
        }
        tokenKind_ = tkDirective;
    }
    ++pos_;
    for (unsigned char c = Cur(); WordChars()[c] || c == '#'; c = Cur())
        ++pos_;
    range_ = rsNone;
}

void TTxCacheSyntax::ScanDollar()
{
    if (Peek(1) == '$') {
        // "$$$name" is a macro and "$$name" a user function. Nothing is skipped yet: the loop
        // below accepts '$' and takes the prefix along with the name.
        tokenKind_ = Peek(2) == '$' ? tkMacro : tkUserFunction;
    } else {
        int len = 0;
        const TTxKeywordTable::Entry* e = Keywords().FindWord(Here(), HashedChars(), len);
        tokenKind_ = e && e->kind == tkKeyword ? tkFunction : tkIdentifier;
        pos_ += len;
    }
    for (unsigned char c = Cur(); WordChars()[c] || c == '$'; c = Cur())
        ++pos_;
    range_ = rsNone;
}

void TTxCacheSyntax::ScanAmpersand()
{
    int len = 0;
    const TTxKeywordTable::Entry* e = Keywords().FindWord(Here(), HashedChars(), len);
    if (e && e->kind == tkEmbedded) {
        pos_ += len;
        tokenKind_ = tkEmbedded;
        range_ = static_cast<std::uintptr_t>(e->tag);
        // The depth starts at 1 before any bracket has been read, because a depth of 0 means the
        // block is over and Dispatch would not enter it. The flag makes the first opening bracket
        // stand for that 1 instead of adding to it.
        bracketDepth_ = 1;
        firstBracket_ = true;
    } else {
        ++pos_;
        tokenKind_ = tkSymbol;
    }
}

// In "&sql(f(x))" the first '(' only clears the flag, the second raises the depth to 2, and the
// two ')' bring it to 0, which ends the block. If the text ends first, depth and range stay as
// they are and the next line goes on from there.
void TTxCacheSyntax::ScanEmbedded()
{
    const unsigned char open = range_ == rsEmbeddedSQL ? '(' : '<';
    const unsigned char close = range_ == rsEmbeddedSQL ? ')' : '>';
    tokenKind_ = tkEmbedded;
    int markFrom = RunMarkFrom(kResumeInRange);
    for (unsigned char c = Cur(); c != 0 && bracketDepth_ != 0; c = Cur()) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        if (c == open) {
            if (firstBracket_)
                firstBracket_ = false;
            else
                ++bracketDepth_;
        } else if (c == close) {
            --bracketDepth_;
        }
        // The step comes after the count, so the bracket that closes the block is still part of
        // its token.
        ++pos_;
    }
    NoteRunEnd(kResumeInRange);
    if (bracketDepth_ == 0) {
        range_ = rsNone;
        firstBracket_ = false;
    }
}

// Each call takes one token through Dispatch and then updates leading_ from the bytes just taken.
// In "  #define" the blanks keep it true, so ScanHash sees a directive, and the 'd' then clears it
// for the rest of the line. The loop stops at the first such byte.
void TTxCacheSyntax::Scan()
{
    Dispatch();
    for (int i = tokenStart_; leading_ && i < pos_; ++i)
        leading_ = IsBlank(line_.At(i)) || line_.At(i) == '#';
}

void TTxCacheSyntax::Dispatch()
{
    const unsigned char c = Cur();
    if (c == 0) {
        tokenKind_ = tkLineEnd;
        return;
    }
    // Tested before the other bytes, so quotes, semicolons and '$' inside a block have no meaning
    // of their own. The NUL above comes first, so the line end is still reported inside a block.
    if ((range_ == rsEmbeddedSQL || range_ == rsEmbeddedHTML) && bracketDepth_ > 0) {
        ScanEmbedded();
        return;
    }
    if (c == '\n') {
        ++pos_;
        tokenKind_ = tkSpace;
        commandPosition_ = true;
        return;
    }
    if (c == '\r') {
        SkipLineBreak();
        tokenKind_ = tkSpace;
        range_ = rsNone;
        return;
    }
    if (c <= 32) {
        ScanSpace();
        return;
    }
    static const TTxCharSet symbols = CharSetOf("!'()*+,-./:<=>?[\\]_");
    if (c == '%' || c == '^' || IsAsciiLetter(c)) {
        ScanWord();
    } else if (IsAsciiDigit(c)) {
        // A label may be a number; letters directly after the digits belong to it.
        if (pos_ == 0) {
            SkipWhile(WordChars());
            tokenKind_ = tkLabel;
            commandPosition_ = false;
        } else {
            static const TTxCharSet digits = CharRange('0', '9') | CharSetOf(".Ee");
            SkipNumberRun(digits);
            tokenKind_ = tkNumber;
            range_ = rsNone;
        }
    } else if (c == '"') {
        SkipTripledOpening('"');
        range_ = rsNone;
        TakeString('"', seNone, tkString);
    } else if (c == ';') {
        // Two semicolons mark embedded text, one an ordinary comment; both take the rest of the
        // line.
        TakeToLineEnd(Peek(1) == ';' ? tkEmbeddedText : tkComment);
    } else if (c == '#') {
        ScanHash();
    } else if (c == '$') {
        ScanDollar();
    } else if (c == '@') {
        ++pos_;
        SkipWhile(WordChars());
        tokenKind_ = tkIndirect;
        range_ = rsNone;
    } else if (c == '&') {
        ScanAmpersand();
    } else if (symbols[c]) {
        ++pos_;
        tokenKind_ = tkSymbol;
        // A symbol ends the command range, so in "write ! quit" the single blank after '!' is
        // enough to make "quit" a command.
        range_ = rsNone;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}
