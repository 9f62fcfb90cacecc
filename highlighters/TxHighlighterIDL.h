// The CORBA IDL highlighter: reserved words and data types, #include and #pragma, comments,
// strings and numbers; digits are not word characters.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxIdlSyntax : public TTxFamilyHighlighter {
public:
    enum TIdlTokenKind {
        tkComment,
        tkDatatype,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkPreprocessor,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown
    };
    enum TIdlRange { rsNone, rsComment };

    explicit TTxIdlSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* DatatypeAttri() const { return datatypeAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* PreprocessorAttri() const { return preprocessorAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

protected:
    void Scan() override;

private:
    void ScanComment();
    void ScanPreprocessor();

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* datatypeAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* preprocessorAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
};
