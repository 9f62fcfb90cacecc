// The Gembase DML highlighter: words whose kind depends on a "/" or "%" right before them,
// command words paired with their preposition (Add ... To, Find ... In) even across lines, and
// "!" comment lines.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxDmlSyntax : public TTxFamilyHighlighter {
public:
    enum TDmlTokenKind {
        tkBlock,
        tkComment,
        tkForm,
        tkFunction,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkQualifier,
        tkSpace,
        tkSpecialVariable,
        tkString,
        tkSymbol,
        tkUnknown,
        tkVariable
    };
    enum TDmlRange { rsAdd = 1, rsFind, rsNone };

    explicit TTxDmlSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }

    TTxHighlighterAttributes* FormAttri() const { return formAttri_; }
    TTxHighlighterAttributes* BlockAttri() const { return blockAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* QualiAttri() const { return qualiAttri_; }
    TTxHighlighterAttributes* FunctionAttri() const { return functionAttri_; }
    TTxHighlighterAttributes* VariableAttri() const { return variableAttri_; }
    TTxHighlighterAttributes* SpecialAttri() const { return specialAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

protected:
    void Scan() override;

private:
    int WordKind();

    TTxHighlighterAttributes* formAttri_;
    TTxHighlighterAttributes* blockAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* qualiAttri_;
    TTxHighlighterAttributes* functionAttri_;
    TTxHighlighterAttributes* variableAttri_;
    TTxHighlighterAttributes* specialAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
};
