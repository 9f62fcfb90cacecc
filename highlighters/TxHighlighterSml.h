// The Standard ML highlighter: reserved words, (* *) comments over lines, strings continued by a
// final backslash, #"c" character literals checked for validity, numbers and operators; Basis
// decides whether "@", "^" and "::" of the basis library count as operators.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxSMLSyntax : public TTxFamilyHighlighter {
public:
    enum TSMLTokenKind {
        tkChar,
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkOperator,
        tkSpace,
        tkString,
        tkSymbol,
        tkSyntaxError,
        tkUnknown
    };
    enum TSMLRange { rsNone, rsComment, rsString };

    explicit TTxSMLSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    // A plain setting: changing it notifies no editor.
    bool Basis() const { return basis_; }
    void SetBasis(bool value) { basis_ = value; }

    TTxHighlighterAttributes* CharacterAttri() const { return characterAttri_; }
    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* OperatorAttri() const { return operatorAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* SyntaxErrorAttri() const { return syntaxErrorAttri_; }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ScanCharLiteral();
    // The string's bytes from the position up to its closing quote, the line's end or a final
    // backslash, which carries it to the next line.
    void ContinueString();
    void ContinueComment();

    bool basis_ = true;
    TTxHighlighterAttributes* characterAttri_;
    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* operatorAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* syntaxErrorAttri_;
};
