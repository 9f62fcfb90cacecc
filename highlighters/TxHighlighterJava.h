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

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* DocumentAttri() const { return TableAttribute(atDocument); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* InvalidAttri() const { return TableAttribute(atInvalid); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;

private:
    void ScanComment();
    void ScanSlash();
    void ScanNumber();
    void ScanQuoted(char quote);

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atDocument, atIdentifier, atInvalid, atKey, atNumber, atSpace, atString, atSymbol };
};
