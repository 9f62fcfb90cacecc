// The Python highlighter: keywords and built-in names, system names framed by double underscores,
// a validating number scanner, prefixed and triple-quoted strings, strings continued by a backslash.
#pragma once
#include "highlighters/TxHighlighterFamily.h"
#include "platform/Strings.h"

class TTxPythonSyntax : public TTxFamilyHighlighter {
public:
    enum TPythonTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkNonKeyword,
        tkDocString,
        tkSystemName,
        tkHex,
        tkOctal,
        tkFloat,
        tkSyntaxError
    };
    // A one-line string continued by a backslash keeps its quote in the range, so a line scanned
    // from its stored range alone knows which quote closes it.
    enum TPythonRange {
        rsNone = 2,
        rsTripleSingle = 3,
        rsTripleDouble = 4,
        rsContinuedString = 5,        // opened with a single quote
        rsContinuedStringDouble = 6,  // opened with a double quote
    };

    explicit TTxPythonSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    // The kind of the word at p; len gets its length.
    virtual int WordKind(const char* p, int& len) const;
    // Every instance's words, sorted without regard to case: the keywords and then the
    // non-reserved words, each with its token kind as the object.
    virtual const TStringList& KeywordList() const;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NonKeyAttri() const { return TableAttribute(atNonKey); }
    TTxHighlighterAttributes* SystemAttri() const { return TableAttribute(atSystem); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* HexAttri() const { return TableAttribute(atHex); }
    TTxHighlighterAttributes* OctalAttri() const { return TableAttribute(atOctal); }
    TTxHighlighterAttributes* FloatAttri() const { return TableAttribute(atFloat); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* DocStringAttri() const { return TableAttribute(atDocString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* ErrorAttri() const { return TableAttribute(atError); }

protected:
    void ResumeToken(int resume) override { ScanQuotedString(resume == kResumeSingle ? '\'' : '"', resume); }
    void Scan() override;

private:
    void ScanQuote(char quote);
    void ScanTripleBody(char quote);
    void ScanContinuedBody(char quote);
    void ScanNumber();
    bool EscapedQuoteHere(char quote) const;
    // Up to and past the closing quote (three of them when triple); false at the line's end.
    // resume: the code a long body is marked with (the range's, or one of the two below).
    bool SkipQuotedBody(char quote, bool triple, int resume);
    void ScanQuotedString(char quote, int resume);
    static constexpr int kResumeSingle = 1;
    static constexpr int kResumeDouble = 2;

    // Rows of the attribute table.
    enum TAttributeRow {
        atComment,
        atIdentifier,
        atKey,
        atNonKey,
        atSystem,
        atNumber,
        atHex,
        atOctal,
        atFloat,
        atSpace,
        atString,
        atDocString,
        atSymbol,
        atError
    };
};
