// The Perl highlighter: keywords, word operators, pragmas and special variables in one table
// hashed by raw byte values, punctuation variables, numbers, strings, comments and operators.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxPerlSyntax : public TTxFamilyHighlighter {
public:
    enum TPerlTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkOperator,
        tkPragma,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown,
        tkVariable
    };

    explicit TTxPerlSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* InvalidAttri() const { return invalidAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* OperatorAttri() const { return operatorAttri_; }
    TTxHighlighterAttributes* PragmaAttri() const { return pragmaAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* VariableAttri() const { return variableAttri_; }

protected:
    void Scan() override;

private:
    void ScanWord();
    void ScanNumberOrDot();

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* invalidAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* operatorAttri_;
    TTxHighlighterAttributes* pragmaAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* variableAttri_;
};
