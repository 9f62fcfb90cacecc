// The General highlighter: its settings, the byte dispatch and the configurable scanners.
#include "highlighters/TxHighlighterGeneral.h"
#include "editor/TxEditStrConst.h"
#include "highlighters/TxHighlighterKeyWords.h"
#include "platform/CodePage.h"

namespace {

// Splits text into coloured tokens by rules that can be set at run time: keywords, comment styles,
// string delimiter and preprocessor detection. Scan goes on with an open comment when range_ names
// one, and otherwise lets Dispatch choose a rule by the current byte. OpenComment stores the
// comment's kind in range_, Closer turns it into the matching end text, and ContinueComment resets
// it once that text is found. The setters only change the fields that later scans read.
const TTxCharSet& NumberChars()
{
    static const TTxCharSet set = CharRange('0', '9') | CharSetOf("Ee.");
    return set;
}

const char* Closer(std::uintptr_t range)
{
    // The default serves rsCComment; ContinueComment is reached only with one of the three comment
    // ranges.
    switch (range) {
    case TTxGeneralSyntax::rsAnsiComment:
        return "*)";
    case TTxGeneralSyntax::rsBraceComment:
        return "}";
    default:
        return "*/";
    }
}

}  // namespace

TTxGeneralSyntax::TTxGeneralSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"General", "", tkLineEnd, rsNone, 5, true, true})
{
    // The list is set up but left empty, so no word is a keyword until words are assigned or read
    // from the registry.
    keyWords_.SetSorted(true);
    keyWords_.Duplicates = dupIgnore;
    // The qualified name calls the base version directly, without virtual dispatch.
    identChars_ = TTxCustomHighlighter::IdentifierCharSet();
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol, tkUnknown}, siSymbol},
        {atPreprocessor, "Preprocessor", {tkDirective}},
    });
    FinishConstruction();
}

bool TTxGeneralSyntax::IsReservedWord(const std::string& word) const
{
    // The list's own comparison both keeps it sorted and finds in it.
    return keyWords_.HoldsUpperCased(word);
}

void TTxGeneralSyntax::SetKeyWords(const TStrings* value)
{
    if (!value)
        return;
    AssignUpperCased(keyWords_, *value);
    AttributeChanged(nullptr);
}

void TTxGeneralSyntax::SetComments(TCommentStyles value)
{
    // Setting the same value again returns early and sends no change notice.
    if (value == comments_)
        return;
    comments_ = value;
    AttributeChanged(this);
}

void TTxGeneralSyntax::SetDetectPreprocessor(bool value)
{
    if (value == detectPreprocessor_)
        return;
    detectPreprocessor_ = value;
    AttributeChanged(this);
}

void TTxGeneralSyntax::SetStringDelim(TStringDelim value)
{
    // Stored as the character itself, so Dispatch can compare it with the current byte. Any value
    // other than sdSingleQuote selects the double quote.
    stringDelim_ = value == sdSingleQuote ? '\'' : '"';
}

std::string TTxGeneralSyntax::IdentifierChars() const
{
    std::string s;
    // An int counter can reach 256 and end the loop; an unsigned char would wrap to 0. The result
    // is in byte order without repeats, so setting "baa" reads back as "ab".
    for (int c = 0; c < 256; ++c)
        if (identChars_[static_cast<std::size_t>(c)])
            s += static_cast<char>(c);
    return s;
}

void TTxGeneralSyntax::SetIdentifierChars(const std::string& value)
{
    // The new characters replace the old set and are not added to it.
    identChars_.reset();
    for (char c : value)
        identChars_.set(static_cast<unsigned char>(c));
    // A character that is part of identifiers must not also break words, so the new set is taken
    // out of the break characters.
    ChangeWordBreakChars(WordBreakChars() & ~identChars_);
}

void TTxGeneralSyntax::Scan()
{
    // Any other range is treated as plain text.
    if (range_ == rsAnsiComment || range_ == rsBraceComment || range_ == rsCComment) {
        if (!ScanLineEnd(tkSpace))
            ContinueComment();
        return;
    }
    Dispatch();
}

void TTxGeneralSyntax::Dispatch()
{
    const unsigned char c = Cur();
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    // The default for the branches that only move pos_, such as "(." and a lone '(' or '/'.
    tokenKind_ = tkSymbol;
    // Tested first, so the chosen delimiter wins over all the later rules.
    if (c == static_cast<unsigned char>(stringDelim_)) {
        ScanString();
    } else if (IsAsciiLetter(c) || c == '_') {
        const int start = pos_;
        SkipWhile(StdWordChars());
        tokenKind_ = keyWords_.HoldsUpperCased(std::string_view(line_.Data() + start, static_cast<std::size_t>(pos_ - start)))
                         ? tkKeyword
                         : tkIdentifier;
    } else if (IsAsciiDigit(c)) {
        ScanNumber();
    } else if (c == '$') {
        // "$1F" is one number token; a '$' with no hexadecimal digit after it is a number token
        // too.
        ++pos_;
        while (IsHexDigit(Cur()))
            ++pos_;
        tokenKind_ = tkNumber;
    } else if (c == '#') {
        ++pos_;
        // With detection on, a '#' at any column takes the rest of the line as a directive. With
        // it off, the '#' and the digits after it form a string token, as in #13.
        if (detectPreprocessor_) {
            TakeToLineBreak(tkDirective);
        } else {
            SkipWhile(CharRange('0', '9'));
            tokenKind_ = tkString;
        }
    } else if (c == '(' && comments_.Contains(csAnsiStyle) && Peek(1) == '*') {
        OpenComment(2, rsAnsiComment);
    } else if (c == '(' && comments_.Contains(csAnsiStyle) && Peek(1) == '.') {
        pos_ += 2;
    } else if (c == '/' && comments_.Contains(csCStyle) && Peek(1) == '*') {
        OpenComment(2, rsCComment);
    } else if (c == '/' && comments_.Contains(csCPPStyle) && Peek(1) == '/') {
        TakeToLineEnd(tkComment);
    } else if (c == '{' && comments_.Contains(csPasStyle)) {
        OpenComment(1, rsBraceComment);
    } else if (c == ';' && (comments_.Contains(csAsmStyle) || comments_.Contains(csBasStyle))) {
        TakeToLineEnd(tkComment);
    } else if (c == '(' || c == '/' || c == '{' || c == ';') {
        // Reached when the matching comment style is off or the second byte does not fit. With
        // csAnsiStyle off, "(*" gives a symbol for '(' and leaves the '*' to the last branch.
        ++pos_;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

// Digits, 'E', 'e' and '.', up to a "..": 1..9 is two numbers; an 'x' goes on in hexadecimal.
void TTxGeneralSyntax::ScanNumber()
{
    tokenKind_ = tkNumber;
    ++pos_;
    SkipNumberRun(NumberChars());
    // In 0x1F the run above takes the 0 and stops, as 'x' is not in NumberChars; the 'x' and then
    // 1F are added here, making one token.
    if (Cur() == 'x') {
        ++pos_;
        while (IsHexDigit(Cur()))
            ++pos_;
    }
}

// Up to the next delimiter; a line-break byte ends the string and belongs to it.
void TTxGeneralSyntax::ScanString()
{
    SkipTripledOpening(stringDelim_);
    TakeQuotedToBreak(stringDelim_, false, tkString);
}

// The closer is looked for after the opener, so "(*)" opens a comment and does not close it.
void TTxGeneralSyntax::OpenComment(int openerLength, TGeneralRange range)
{
    pos_ += openerLength;
    // Has to be set before ContinueComment, which chooses the closer from range_.
    range_ = range;
    ContinueComment();
}

void TTxGeneralSyntax::ContinueComment()
{
    tokenKind_ = tkComment;
    // If the closer is not found, range_ stays as it is and the comment goes on in the next line.
    if (SkipPast(Closer(range_), range_))
        range_ = rsNone;
}

bool TTxGeneralSyntax::ReadFromRegistry(TTxRegistryRoot root, const std::string& keyPath)
{
    // The && stops at the first failure: without the keywords, the attributes are not read. If the
    // attributes fail, the keywords have already been read.
    return ReadKeyWordsFromRegistry(keyWords_, root, keyPath) && TTxFamilyHighlighter::ReadFromRegistry(root, keyPath);
}

bool TTxGeneralSyntax::WriteToRegistry(TTxRegistryRoot root, const std::string& keyPath)
{
    // The keywords are written first, so they may already be stored when writing the attributes
    // fails.
    return WriteKeyWordsToRegistry(keyWords_, root, keyPath) && TTxFamilyHighlighter::WriteToRegistry(root, keyPath);
}
