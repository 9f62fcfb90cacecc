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

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NonKeyAttri() const { return nonKeyAttri_; }
    TTxHighlighterAttributes* SystemAttri() const { return systemAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* HexAttri() const { return hexAttri_; }
    TTxHighlighterAttributes* OctalAttri() const { return octalAttri_; }
    TTxHighlighterAttributes* FloatAttri() const { return floatAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* DocStringAttri() const { return docStringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* ErrorAttri() const { return errorAttri_; }

protected:
    void Scan() override;

private:
    void ScanQuote(char quote);
    void ScanTripleBody(char quote);
    void ScanContinuedBody(char quote);
    void ScanNumber();
    bool EscapedQuoteHere(char quote) const;
    // Up to and past the closing quote (three of them when triple); false at the line's end.
    bool SkipQuotedBody(char quote, bool triple);

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* nonKeyAttri_;
    TTxHighlighterAttributes* systemAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* hexAttri_;
    TTxHighlighterAttributes* octalAttri_;
    TTxHighlighterAttributes* floatAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* docStringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* errorAttri_;
};
