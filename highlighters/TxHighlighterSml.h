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

    TTxHighlighterAttributes* CharacterAttri() const { return TableAttribute(atCharacter); }
    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* OperatorAttri() const { return TableAttribute(atOperator); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* SyntaxErrorAttri() const { return TableAttribute(atSyntaxError); }

protected:
    void Scan() override;
    void ResumeToken(int) override { ContinueString(); }

private:
    void Dispatch();
    void ScanCharLiteral();
    static constexpr int kResumeStringBody = 1;
    // The string's bytes from the position up to its closing quote, the line's end or a final
    // backslash, which carries it to the next line.
    void ContinueString();
    void ContinueComment();

    bool basis_ = true;
    // Rows of the attribute table.
    enum TAttributeRow {
        atCharacter,
        atComment,
        atIdentifier,
        atKey,
        atNumber,
        atOperator,
        atSpace,
        atString,
        atSymbol,
        atSyntaxError
    };
};
