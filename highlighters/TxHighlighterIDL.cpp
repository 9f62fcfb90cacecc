// The CORBA IDL highlighter: word lists, byte dispatch, comment, string and directive scanners.
#include "highlighters/TxHighlighterIDL.h"
#include "editor/TxEditStrConst.h"
#include <cstring>

namespace {

using K = TTxIdlSyntax::TIdlTokenKind;

const TTxCharSet& IdlWordChars()
{
    static const TTxCharSet set = CharRange('A', 'Z') | CharRange('a', 'z') | CharSetOf("_");
    return set;
}

const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        // Case counts: "Object" and "TRUE" are stored in the spelling IDL requires, so "object" is
        // an identifier.
        TTxKeywordTable t(153, CaseSensitiveCharValues(), false);
        t.AddList("any boolean char double fixed float long octet short string void wchar wstring", K::tkDatatype);
        t.AddList("abstract attribute case const context custom default enum exception factory FALSE in inout "
                  "interface local module native Object oneway out private public raises readonly sequence "
                  "struct supports switch TRUE truncatable typedef union unsigned ValueBase valuetype",
                  K::tkKeyword);
        return t;
    }();
    return table;
}

const TTxCharSet& SymbolChars()
{
    // The '/' is left out because it may open a comment; Scan tests it for that and takes it as a
    // symbol itself.
    static const TTxCharSet set = CharSetOf("()*+,-.:;<=>?[\\]{}");
    return set;
}

const TTxCharSet& BlankRun()
{
    // Leaves out 0, so a run of blanks stops at the end of the line.
    static const TTxCharSet set = CharRange(1, 32);
    return set;
}

const char* const kFilter = "CORBA IDL Files (*.idl)|*.idl";

}  // namespace

TTxIdlSyntax::TTxIdlSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"CORBA IDL", kFilter, tkLineEnd, rsNone, 2, true, true})
{
    // Bytes that fit no rule get the kind tkUnknown but share the identifier's attribute, so they
    // don't stand out.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, 0x800000, {fsItalic}},
        {atDatatype, "Data Type", {tkDatatype}, siNone, 0x808000, {fsBold}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}, siNone, 0xFF0000},
        {atPreprocessor, "Preprocessor", {tkPreprocessor}, siNone, 0x0000FF},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString, 0xFF0000},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
    });
    FinishConstruction();
}

// Takes the digits out, in step with IdlWordChars, where a word ends at a digit too: "arg2" scans
// as a word and a number.
TTxCharSet TTxIdlSyntax::IdentifierCharSet() const
{
    TTxCharSet set = LatinIdentChars();
    for (int c = '0'; c <= '9'; ++c)
        set.reset(static_cast<std::size_t>(c));
    return set;
}

std::string TTxIdlSyntax::SampleSourceText() const
{
    return "/* CORBA IDL sample source */\r\n"
           "#include <sample.idl>\r\n"
           "\r\n"
           "const string TestString = \"Hello World\";\r\n"
           "const long TestLong = 10;\r\n"
           "\r\n"
           "module TestModule {\r\n"
           "  interface DemoInterface {\r\n"
           "    boolean HelloWorld(in string Message);\r\n"
           "  }\r\n"
           "}";
}

void TTxIdlSyntax::Scan()
{
    // Comes before everything else, since text inside a comment must not be read as words or
    // strings; ScanComment handles the line ends there itself.
    if (range_ == rsComment) {
        ScanComment();
        return;
    }
    range_ = rsNone;
    const unsigned char c = Cur();
    // Has to come before the blank test: 0 is below 32 as well but not in BlankRun, so it would
    // give a blank token without moving on.
    if (ScanLineEnd(tkSpace))
        return;
    if (c <= 32) {
        SkipWhile(BlankRun());
        tokenKind_ = tkSpace;
    } else if (IdlWordChars()[c]) {
        tokenKind_ = ScanKeywordWord(Keywords(), IdlWordChars(), tkIdentifier);
    } else if (IsAsciiDigit(c)) {
        ++pos_;
        // A '.' belongs to the number unless another one follows, so "1..5" gives 1, two '.'
        // symbols and 5. Signs aren't taken: "1e-5" is "1e", '-' and 5.
        for (unsigned char b; (b = Cur()) != 0; ++pos_)
            if (!(IsAsciiDigit(b) || b == 'E' || b == 'e' || (b == '.' && Peek(1) != '.')))
                break;
        tokenKind_ = tkNumber;
    } else if (c == '"') {
        ++pos_;
        TakeString('"', seBackslash, tkString);
    } else if (c == '\'') {
        ++pos_;
        TakeString('\'', seNone, tkString);
    } else if (c == '#') {
        ScanPreprocessor();
    } else if (c == '/' && Peek(1) == '/') {
        TakeToLineEnd(tkComment);
    } else if (c == '/' && Peek(1) == '*') {
        ++pos_;  // the comment scanner starts at the '*', so "/*/" is a whole comment
        // Set before the scan because ScanComment passes range_ to SkipPast and resets it on a
        // match; a comment left open then carries over to the next line.
        range_ = rsComment;
        ScanComment();
    } else if (c == '/' || SymbolChars()[c]) {
        ++pos_;
        tokenKind_ = tkSymbol;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

// Serves both the opening line and later ones. A line end is a token of its own here and leaves
// the comment open.
void TTxIdlSyntax::ScanComment()
{
    if (ScanLineEnd(tkSpace))
        return;
    tokenKind_ = tkComment;
    if (SkipPast("*/", range_))
        range_ = rsNone;
}

// Takes everything up to a blank or line end as one token and compares it whole. "#include
// <sample.idl>" matches, while "#include<sample.idl>" and "# include" don't and become
// identifiers.
void TTxIdlSyntax::ScanPreprocessor()
{
    for (unsigned char c = Cur(); c != 0 && c != '\t' && c != '\n' && c != '\r' && c != ' '; c = Cur())
        ++pos_;
    const int len = pos_ - tokenStart_;
    const char* word = line_.Data() + tokenStart_;
    auto is = [&](const char* directive) {
        // The lengths are compared first, so memcmp stays within the token and a mere prefix such
        // as "#inc" is no match.
        return len == static_cast<int>(std::strlen(directive)) && std::memcmp(word, directive, len) == 0;
    };
    tokenKind_ = is("#include") || is("#pragma") ? tkPreprocessor : tkIdentifier;
}
