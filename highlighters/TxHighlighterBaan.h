// The Baan 4GL highlighter: keywords that may contain "$" and ".", so dotted names are looked up
// whole; "|" comments and "#" directives to the end of the line. Nothing carries between lines.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxBaanSyntax : public TTxFamilyHighlighter {
public:
    enum TBaanTokenKind {
        tkComment,
        tkDirective,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown,
        tkVariable
    };

    explicit TTxBaanSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* DirectiveAttri() const { return directiveAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* VariableAttri() const { return variableAttri_; }

protected:
    void Scan() override;

private:
    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* directiveAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* variableAttri_;
};
