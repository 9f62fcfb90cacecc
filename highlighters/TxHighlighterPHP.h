// The PHP highlighter: keywords, variables, numbers, operators, comments, and strings in which
// double-quoted text is cut at every interpolated variable; strings and comments run over line ends.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxPHPSyntax : public TTxFamilyHighlighter {
public:
    enum TPhpTokenKind {
        tkComment,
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
    enum TPhpRange { rsNone, rsSingleQuoted, rsDoubleQuoted, rsComment, rsInterpolation };

    explicit TTxPHPSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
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
    void ScanByte();
    void ScanString();
    void ScanInterpolation();
    void ScanBraced();
    void ScanBlockComment();
    // Whether the byte at i follows an odd run of backslashes within the current token.
    bool IsEscaped(int i) const;

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* variableAttri_;
};
