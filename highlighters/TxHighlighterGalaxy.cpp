// The Galaxy highlighter: the keyword list, byte dispatch and the message block.
#include "highlighters/TxHighlighterGalaxy.h"
#include "editor/TxEditStrConst.h"
#include "highlighters/TxHighlighterKeyWords.h"
#include "platform/CodePage.h"

namespace {

// Splits Galaxy order and report files into coloured tokens, with '@' in the first column
// switching message blocks on and off. Scan sends text inside a block to ContinueMessage and the
// rest to Dispatch, which hands words to ScanWord. Both sides change range_, and LineEndRange
// works out the same switch from the text of a line alone, so the three must agree. Words are
// upper-cased for the lookup in keyWords_, which starts with this list and can be replaced.
const char* const kKeywords =
    "#END,#GALAXY,A,ANONYMOUS,AUTOUNLOAD,B,BATTLEPROTOCOL,C,CAP,CARGO,COL,COMPRESS,D,DRIVE,E,EMP,F,FLEET,"
    "FLEETTABLES,G,GALAXYTV,GPLUS,GROUPFORECAST,H,I,J,L,M,MACHINEREPORT,MAT,N,NAMECASE,NO,O,OPTIONS,P,"
    "PLANETFORECAST,PRODTABLE,PRODUCE,Q,R,ROUTESFORECAST,S,SEND,SHIELDS,SHIPTYPEFORECAST,SORTGROUPS,T,TWOCOL,U,"
    "UNDERSCORES,V,W,WAR,WEAPONS,X,Y,Z";

const TTxCharSet& WordChars()
{
    // With '#' added, "#END" is scanned as one word and can match its entry in the list.
    static const TTxCharSet set = StdWordChars() | CharSetOf("#");
    return set;
}

const char* const kFilter = "Galaxy Files (*.gtv;*.galrep;*.txt)|*.gtv;*.galrep;*.txt";

}  // namespace

TTxGalaxySyntax::TTxGalaxySyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Galaxy", kFilter, tkLineEnd, rsNone, 2, true, true})
{
    // Sorted and searched by the same byte-wise comparison, so words with '#' or '_' are found.
    keyWords_.CaseSensitive = true;
    // Order and duplicate handling are set before the words are loaded, so that they apply while
    // the list is filled.
    keyWords_.SetSorted(true);
    keyWords_.Duplicates = dupIgnore;
    keyWords_.SetCommaText(kKeywords);
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atMessage, "Message", {tkMessage}},
        {atSymbol, STxAttrSymbol, {tkUnknown}, siSymbol},
    });
    FinishConstruction();
}

bool TTxGalaxySyntax::IsReservedWord(const std::string& word) const
{
    // The word is upper-cased for the search, so "fleet" finds FLEET; an entry with small letters
    // could not be found.
    return keyWords_.HoldsUpperCased(word);
}

bool TTxGalaxySyntax::LineEndRange(std::string_view line, std::uintptr_t range, std::uintptr_t& end) const
{
    // Only an '@' in the first column opens or closes a message block.
    if (range != rsNone && range != rsMessage)
        return false;
    end = range;
    // From rsNone, a line "@@" gives rsMessage: only the first byte counts. Scan agrees, since its
    // second '@' is met at pos_ 1.
    if (!line.empty() && line.front() == '@')
        end = range == rsNone ? rsMessage : rsNone;
    return true;
}

void TTxGalaxySyntax::SetKeyWords(const TStrings* value)
{
    if (!value)
        return;
    AssignUpperCased(keyWords_, *value);
    AttributeChanged(nullptr);
}

void TTxGalaxySyntax::Scan()
{
    if (range_ == rsMessage) {
        if (!ScanLineEnd(tkSpace))
            ContinueMessage();
        return;
    }
    Dispatch();
}

void TTxGalaxySyntax::Dispatch()
{
    const unsigned char c = Cur();
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    if (c == '#' || IsAsciiLetter(c) || c == '_') {
        ScanWord();
    } else if (c == ';') {
        TakeToLineEnd(tkComment);
    } else if (c == '@' && pos_ == 0) {
        // Takes just the '@'. The next call finds rsMessage and takes the rest of the line as
        // message text.
        ++pos_;
        range_ = rsMessage;
        tokenKind_ = tkMessage;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

// The word from the token's start or from inside it, where a long one was marked.
void TTxGalaxySyntax::ScanWord()
{
    SkipWhile(WordChars(), kResumeWord);
    // Measured from tokenStart_ and not from where this call began, so a word scanned in several
    // pieces is still looked up whole.
    const std::string_view word(line_.Data() + tokenStart_, static_cast<std::size_t>(pos_ - tokenStart_));
    tokenKind_ = keyWords_.HoldsUpperCased(word) ? tkKeyword : tkIdentifier;
}

void TTxGalaxySyntax::ResumeToken(int)
{
    // ScanWord passes the only resume mark this class defines, so the argument needs no test.
    ScanWord();
}

// An '@' in the first column closes the block; the rest of its line is scanned normally.
void TTxGalaxySyntax::ContinueMessage()
{
    tokenKind_ = tkMessage;
    if (Cur() == '@' && pos_ == 0) {
        ++pos_;
        range_ = rsNone;
        return;
    }
    TakeToLineEnd(tkMessage);
}

bool TTxGalaxySyntax::ReadFromRegistry(TTxRegistryRoot root, const std::string& keyPath)
{
    // The keywords are read first; if that fails, the attributes are not read and the result is
    // false.
    return ReadKeyWordsFromRegistry(keyWords_, root, keyPath) && TTxFamilyHighlighter::ReadFromRegistry(root, keyPath);
}

bool TTxGalaxySyntax::WriteToRegistry(TTxRegistryRoot root, const std::string& keyPath)
{
    return WriteKeyWordsToRegistry(keyWords_, root, keyPath) && TTxFamilyHighlighter::WriteToRegistry(root, keyPath);
}
