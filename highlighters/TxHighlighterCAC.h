// The CA-Clipper highlighter: xBase keywords, preprocessor lines, "//" and block comments, and
// the "*" in the first column that comments out a line.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxCACSyntax : public TTxFamilyHighlighter {
public:
    enum TCACTokenKind {
        tkComment,
        tkDirective,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkOperator,
        tkUnknown
    };
    // 0 is never produced and scans like rsNone.
    enum TCACRange { rsCComment = 1, rsNone = 2 };

    explicit TTxCACSyntax(QObject* owner = nullptr);

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* OperatorAttri() const { return operatorAttri_; }
    TTxHighlighterAttributes* DirecAttri() const { return direcAttri_; }

protected:
    void Scan() override;

private:
    void ScanBlockComment();

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* operatorAttri_;
    TTxHighlighterAttributes* direcAttri_;
};
