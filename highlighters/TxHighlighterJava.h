// The Java highlighter: identifiers with '$' and Latin-1 letters, documentation comments of their
// own, '@' and '#' shown as invalid, numbers as one kind.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxJavaSyntax : public TTxFamilyHighlighter {
public:
    enum TJavaTokenKind {
        tkComment,
        tkDocument,
        tkIdentifier,
        tkInvalid,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown
    };
    // 0, which no scan produces, is read as rsNone.
    enum TJavaRange { rsComment = 1, rsDocument = 2, rsNone = 3 };

    explicit TTxJavaSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* DocumentAttri() const { return documentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* InvalidAttri() const { return invalidAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

protected:
    void Scan() override;

private:
    void ScanComment();
    void ScanSlash();
    void ScanNumber();
    void ScanQuoted(char quote);

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* documentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* invalidAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
};
