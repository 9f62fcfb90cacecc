// The Fortran highlighter (fixed layout): column-one comment lines, "!" comments, dot operators.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxFortranSyntax : public TTxFamilyHighlighter {
public:
    enum TFortranTokenKind {
        tkComment, tkIdentifier, tkKeyword, tkLineEnd, tkNumber, tkSpace, tkString, tkSymbol, tkUnknown
    };

    explicit TTxFortranSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }

    // The keywords, separated by blanks.
    static const char* const kKeywords;

protected:
    void Scan() override;

private:
    void ScanDot();

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* keyAttri_;
};
