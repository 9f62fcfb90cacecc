// The Tcl/Tk highlighter: word lists, and the word, number, string and comment scanners.
#include "highlighters/TxHighlighterTclTk.h"
#include "editor/TxEditStrConst.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"
#include <algorithm>

namespace {

using K = TTxTclTkSyntax::TTclTkTokenKind;

const char* const kFilter = "Tcl/Tk Files (*.tcl)|*.tcl";

// Entries are in upper case because Holds compares them byte for byte with an upper-cased word;
// one in lower case would not match.
const char* const kKeyWords[] = {
    "AFTER", "APPEND", "ARRAY", "BELL", "BGERROR", "BINARY", "BIND", "BINDIDPROC", "BINDPROC", "BINDTAGS",
    "BITMAP", "BREAK", "BUTTON", "CANVAS", "CATCH", "CD", "CHECKBUTTON", "CLIPBOARD", "CLOCK", "CLOSE",
    "CONCAT", "CONTINUE", "DESTROY", "ELSE", "ENTRY", "EOF", "ERROR", "EVAL", "EVENT", "EXEC", "EXIT", "EXPR",
    "FBLOCKED", "FCONFIGURE", "FCOPY", "FILE", "FILEEVENT", "FILENAME", "FLUSH", "FOCUS", "FONT", "FOR",
    "FOREACH", "FORMAT", "FRAME", "GETS", "GLOB", "GLOBAL", "GRAB", "GRID", "HISTORY", "HTTP", "IF", "IMAGE",
    "INCR", "INFO", "INTERP", "JOIN", "LABEL", "LAPPEND", "LIBRARY", "LINDEX", "LINSERT", "LIST", "LISTBOX",
    "LLENGTH", "LOAD", "LOADTK", "LOWER", "LRANGE", "LREPLACE", "LSEARCH", "LSORT", "MENU", "MESSAGE",
    "NAMESPACE", "NAMESPUPD", "OPEN", "OPTION", "OPTIONS", "PACK", "PACKAGE", "PHOTO", "PID", "PKG_MKINDEX",
    "PLACE", "PROC", "PUTS", "PWD", "RADIOBUTTON", "RAISE", "READ", "REGEXP", "REGISTRY", "REGSUB", "RENAME",
    "RESOURCE", "RETURN", "RGB", "SAFEBASE", "SCALE", "SCAN", "SEEK", "SELECTION", "SEND", "SENDOUT", "SET",
    "SOCKET", "SOURCE", "SPLIT", "STRING", "SUBST", "SWITCH", "TCL", "TCLVARS", "TELL", "TEXT", "THEN", "TIME",
    "TK", "TK_BISQUE", "TK_CHOOSECOLOR", "TK_DIALOG", "TK_FOCUSFOLLOWSMOUSE", "TK_FOCUSNEXT", "TK_FOCUSPREV",
    "TK_GETOPENFILE", "TK_GETSAVEFILE", "TK_MESSAGEBOX", "TK_OPTIONMENU", "TK_POPUP", "TK_SETPALETTE",
    "TKERROR", "TKVARS", "TKWAIT", "TOPLEVEL", "TRACE", "UNKNOWN", "UNSET", "UPDATE", "UPLEVEL", "UPVAR",
    "VARIABLE", "VWAIT", "WHILE", "WINFO", "WM",
};

std::unique_ptr<TStringList> NewWordList()
{
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    list->Duplicates = dupIgnore;
    return list;
}

// Exact membership of an upper-cased word; the list's own search ignores case.
bool Holds(const TStringList& list, const std::string& word)
{
    int index = 0;
    // Find may stop at an entry that differs in case, so the text is compared again: an entry
    // "set" put in through KeyWords() is found for SET but does not match. index is read after
    // Find has succeeded.
    return list.Find(word, index) && list.Get(index) == word;
}

std::vector<std::string> UpperSorted(const TStrings& list)
{
    std::vector<std::string> words;
    for (int i = 0; i < list.Count(); ++i)
        words.push_back(AnsiUpperCase(list.Get(i)));
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// A digit, then digits, exponent letters and points.
const TTxCharSet& NumberChars()
{
    static const TTxCharSet set = CharRange('0', '9') | CharSetOf("Ee.");
    return set;
}

}  // namespace

TTxTclTkSyntax::TTxTclTkSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Tcl/Tk", kFilter, tkLineEnd, 0, 1, true, true}),
      keyWords_(NewWordList()), secondKeyWords_(NewWordList())
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atSecondKey, "Second Reserved Word", {tkSecondKeyword}, siNone, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol, tkUnknown}, siSymbol},
    });

    keyWords_->BeginUpdate();
    for (const char* w : kKeyWords)
        keyWords_->Add(w);
    keyWords_->EndUpdate();
    FinishConstruction();
}

// Defined here, where TStringList is complete: the header merely declares it, and the unique_ptr
// members need the full type to delete their lists.
TTxTclTkSyntax::~TTxTclTkSyntax() = default;

// The highlighter keeps ownership of the list. Words added through this pointer bypass the
// upper-casing of SetKeyWords, so they have to be in upper case already to match.
TStrings* TTxTclTkSyntax::KeyWords() const
{
    return keyWords_.get();
}

TStrings* TTxTclTkSyntax::SecondKeyWords() const
{
    return secondKeyWords_.get();
}

// The copy is finished before target is touched, so value may be the very list being replaced.
void TTxTclTkSyntax::AssignUpperCased(TStringList& target, const TStrings& value)
{
    TStringList upper;
    for (int i = 0; i < value.Count(); ++i)
        upper.Add(AnsiUpperCase(value.Get(i)));
    target.Assign(upper);
}

void TTxTclTkSyntax::SetKeyWords(const TStrings& value)
{
    AssignUpperCased(*keyWords_, value);
    AttributeChanged(nullptr);
}

void TTxTclTkSyntax::SetSecondKeyWords(const TStrings& value)
{
    AssignUpperCased(*secondKeyWords_, value);
    AttributeChanged(nullptr);
}

bool TTxTclTkSyntax::StoresKeyWords() const
{
    // Both sides go through UpperSorted because kKeyWords is not in byte order: it has TK_POPUP
    // before TKERROR, while std::sort puts E before the underscore.
    TStringList builtIn;
    for (const char* w : kKeyWords)
        builtIn.Add(w);
    return UpperSorted(*keyWords_) != UpperSorted(builtIn);
}

// Looks in the first list alone; a word of the second list gives false, though ScanWord makes it a
// tkSecondKeyword.
bool TTxTclTkSyntax::IsReservedWord(const std::string& word) const
{
    return Holds(*keyWords_, AnsiUpperCase(word));
}

// A key that cannot be opened returns false with nothing changed. A missing KeyWords value keeps
// the current words and goes on to the base class; a stored one passes through SetKeyWords, which
// upper-cases it again.
bool TTxTclTkSyntax::ReadFromRegistry(TTxRegistryRoot root, const std::string& keyPath)
{
    TTxRegistry reg(root);
    if (!reg.OpenKeyReadOnly(keyPath))
        return false;
    if (reg.ValueExists("KeyWords")) {
        TStringList words;
        words.SetText(reg.ReadString("KeyWords"));
        SetKeyWords(words);
    }
    return TTxFamilyHighlighter::ReadFromRegistry(root, keyPath);
}

// The true lets OpenKey create a missing key. The words are written as the list's text, one per
// line, which is the form ReadFromRegistry hands to SetText; the second list is not saved here.
bool TTxTclTkSyntax::WriteToRegistry(TTxRegistryRoot root, const std::string& keyPath)
{
    TTxRegistry reg(root);
    if (!reg.OpenKey(keyPath, true))
        return false;
    reg.WriteString("KeyWords", keyWords_->Text());
    return TTxFamilyHighlighter::WriteToRegistry(root, keyPath);
}

std::string TTxTclTkSyntax::SampleSourceText() const
{
    return "#!/usr/local/bin/tclsh\r\n"
           "if {$argc < 2} {\r\n"
           "\tputs stderr \"Usage: $argv0 infile outfile\"\r\n"
           "\texit 1\r\n"
           "}";
}

// Each line stands on its own: range_ is not consulted, and a comment or an unclosed string ends
// with its line.
void TTxTclTkSyntax::Scan()
{
    const unsigned char c = Cur();
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    if (IsAsciiLetter(c) || c == '_') {
        ScanWord();
    } else if (IsAsciiDigit(c)) {
        ++pos_;
        SkipNumberRun(NumberChars());
        tokenKind_ = tkNumber;
    } else if (c == '"') {
        ScanString();
    } else if (c == '#' || c == '/') {
        // Either byte starts a comment wherever it stands, unless a '*' follows.
        if (Peek(1) == '*') {
            ++pos_;
            tokenKind_ = tkSymbol;
        } else {
            TakeToLineEnd(tkComment);
        }
    } else if (c == '(' || c == ';' || c == '{') {
        ++pos_;
        tokenKind_ = tkSymbol;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

void TTxTclTkSyntax::ScanWord()
{
    word_.clear();
    for (unsigned char c = Cur(); StdWordChars()[c]; c = Cur()) {
        word_ += AnsiUpChar(static_cast<char>(c));
        ++pos_;
    }
    // The first list wins for a word in both. The letters were upper-cased as they were read, as
    // Holds needs.
    if (Holds(*keyWords_, word_))
        tokenKind_ = tkKeyword;
    else if (Holds(*secondKeyWords_, word_))
        tokenKind_ = tkSecondKeyword;
    else
        tokenKind_ = tkIdentifier;
}

void TTxTclTkSyntax::ScanString()
{
    // The body scan has to begin past the opening quote, which it would otherwise take for the
    // closing one.
    SkipTripledOpening('"');
    tokenKind_ = tkString;
    ScanStringBody();
}

void TTxTclTkSyntax::ScanStringBody()
{
    // Only the byte right before a quote counts: a backslash there escapes it, even a doubled one.
    int markFrom = RunMarkFrom(kResumeStringBody);
    for (unsigned char c = Cur(); c != 0; c = Cur()) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeStringBody, markFrom);
        // pos_ moves past c first, so pos_ - 2 is the byte before the quote. In "a\"b" the quote
        // at 3 is tested with pos_ at 4, finds the backslash at 2 and does not close. Reading that
        // byte from line_ instead of remembering it lets ResumeToken enter in mid-string.
        ++pos_;
        if (c == '"' && line_.At(pos_ - 2) != '\\')
            return;
    }
    NoteRunEnd(kResumeStringBody);
}
