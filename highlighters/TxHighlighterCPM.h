// The COAS Product Manager report highlighter: four keyword kinds, S_ and V_ variables, and
// brace comments that nest across lines with their depth carried in the range value.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxCPMSyntax : public TTxFamilyHighlighter {
public:
    enum TCPMTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkSpace,
        tkSQLKeyword,
        tkString,
        tkSymbol,
        tkSpecialVariable,
        tkSystem,
        tkVariable,
        tkNumber,
        tkUnknown
    };
    enum TCPMRange { rsBraceComment, rsNone };

    explicit TTxCPMSyntax(QObject* owner = nullptr);

    // The brace depth times 65536 plus the range byte.
    std::uintptr_t RangeState() const override;
    void RestoreRange(std::uintptr_t value) override;
    void ClearRange() override;
    bool IsKnownRange(std::uintptr_t value) const override;
    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* SQLKeyAttri() const { return sqlKeyAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* SpecialVarAttri() const { return specialVarAttri_; }
    TTxHighlighterAttributes* SystemAttri() const { return systemAttri_; }
    TTxHighlighterAttributes* VariableAttri() const { return variableAttri_; }

protected:
    void Scan() override;

private:
    void ScanBraceComment();

    int braceDepth_ = 0;

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* sqlKeyAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* specialVarAttri_;
    TTxHighlighterAttributes* systemAttri_;
    TTxHighlighterAttributes* variableAttri_;
};
