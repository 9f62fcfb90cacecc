// The FoxPro highlighter.
#include "highlighters/TxHighlighterFoxpro.h"
#include "editor/TxEditStrConst.h"
#include "platform/CodePage.h"

namespace {

using F = TTxFoxproSyntax;

// Splits FoxPro source into coloured tokens, one for each call of Scan. The current byte chooses
// the rule; the rule moves pos_ past the token and sets tokenKind_, which the constructor has tied
// to a display attribute. Words go through this keyword table, built at first use and shared by
// all instances, and dots go through ScanDot. No rule here sets a range, so nothing is carried
// into the next line.
const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        TTxKeywordTable t(161, FoldedCharValues(), true);
        t.AddList(
            "_msysmenu _screen abs accept acti activate again alias all alltrim alternate and ansi ansitooem "
            "aplabout appe append array asc at atan atline autosave backcolor bar barcount barprompt begin "
            "bell between blan blank blink blocksize bof border bott bottom box brow browse brstatus build "
            "call cancel capslock caption carry case century chr class classlib clear clock clos close "
            "collate color comm command commands compatible confirm console copy create curdir currency "
            "cursor database databases date debug decimals default define dele delete deleted delimite "
            "delimiters development device dim dimension display do dohistory echo edit else empty endcase "
            "enddo endfor endif endproc endscan eof escape event events exact exclusive fclose fcount "
            "fcreate field fields file files fill filter fixed fopen for format fputs from fullpath func "
            "functi function fwrite gath gather get go headings help helpfilter hours if index insert "
            "intensity into key keycomp library local locate lock logerrors macdesktop machelp mackey margin "
            "mark memo memowidth memvar menu message modal modi modify mouse multilocks near next nocptrans "
            "not notify nowait odometer of off on optimize or order otherwise palette para parameter "
            "parameters path pdsetup point printer private proc proced procedure prompt public push quit "
            "read readborder recno refresh region regional rela relati relation release repl repla replace "
            "reprocess resource retu return rgb safety say scan scat scatt scatter scheme schemes scoreboard "
            "screen seek sele select separator set shadows skip space status step sticky store str sysmenu "
            "table tag talk text textmerge this thisform to top topic trbetween typeahead udfparms unique "
            "use val view volume wait while window with xcmdfile year",
            F::tkKeyword);
        return t;
    }();
    return table;
}

const char* const kFilter = "Foxpro Files (*.prg)|*.prg";

}  // namespace

TTxFoxproSyntax::TTxFoxproSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Foxpro", kFilter, tkLineEnd, 0, 1, true, true})
{
    // Bytes no rule takes (tkUnknown) are shown with the identifier attribute.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
    });
    FinishConstruction();
}

void TTxFoxproSyntax::ScanDot()
{
    // The logical literals and operators, letters in either case.
    static const char* const kDotWords[] = {".T.", ".F.", ".AND.", ".NOT.", ".OR."};
    tokenKind_ = tkSymbol;
    for (const char* w : kDotWords) {
        // Starts at 1 because the caller has already seen the dot. The input byte is upper-cased
        // before the comparison, so the words in the table must stay in capitals.
        int i = 1;
        while (w[i] && AnsiUpChar(static_cast<char>(Peek(i))) == w[i])
            ++i;
        // The end of the table word was reached, so all of it matched. For ".t." i runs from 1 to
        // 3 and pos_ moves by 3.
        if (!w[i]) {
            pos_ += i;
            return;
        }
    }
    // No word fits, as in ".5": the dot alone is a symbol, and the next call takes the 5 as a
    // number.
    ++pos_;
}

void TTxFoxproSyntax::Scan()
{
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    // Holds just the one-byte symbols without a rule of their own; the dot, '&', '*', '<', '>',
    // '=' and '@' are handled by earlier branches.
    static const TTxCharSet symbols = CharSetOf("!%()+,-/:;?[]^|~");
    const unsigned char c = Cur();
    if (IsAsciiLetter(c) || c == '_') {
        tokenKind_ = ScanKeywordWord(Keywords(), StdWordChars(), tkIdentifier);
    } else if (IsAsciiDigit(c)) {
        static const TTxCharSet digits = CharRange('0', '9') | CharSetOf(".EeFfXx");
        SkipNumberRun(digits);
        tokenKind_ = tkNumber;
    } else if (c == '\'') {
        // The opener is the same character as the closer, so it has to be stepped over first, or
        // the string would end where it begins.
        ++pos_;
        TakeString('\'', seNone, tkString);
    } else if (c == '"') {
        SkipTripledOpening('"');
        TakeString('"', seNone, tkString);
    } else if (c == '{') {
        ++pos_;
        TakeString('}', seNone, tkString);
    } else if (c == '&') {
        // Two ampersands start a comment anywhere in the line; a single one is a symbol.
        if (Peek(1) == '&') {
            TakeToLineEnd(tkComment);
        } else {
            ++pos_;
            tokenKind_ = tkSymbol;
        }
    } else if (c == '*') {
        // Only a '*' in the very first column starts a comment. After a blank pos_ is no longer 0,
        // and the '*' is a symbol.
        if (pos_ == 0) {
            TakeToLineEnd(tkComment);
        } else {
            ++pos_;
            tokenKind_ = tkSymbol;
        }
    } else if (c == '.') {
        ScanDot();
    } else if (c == '<' || c == '>') {
        ++pos_;
        // pos_ is already past the first character here. "<=" takes one more; for "<<=" Cur() is
        // the second '<' and Peek(1) the '=', so two more are taken, three in all. "<>" fits
        // neither case and comes out as two symbols.
        if (Cur() == '=')
            ++pos_;
        else if (Cur() == c)
            pos_ += Peek(1) == '=' ? 2 : 1;
        tokenKind_ = tkSymbol;
    } else if (c == '=') {
        pos_ += Peek(1) == '=' ? 2 : 1;
        tokenKind_ = tkSymbol;
    } else if (c == '@') {
        // The '@' is a token by itself with the keyword colour; what follows it is scanned
        // separately.
        ++pos_;
        tokenKind_ = tkKeyword;
    } else if (symbols[c]) {
        ++pos_;
        tokenKind_ = tkSymbol;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}
